// The floor of a batch run: standard input copied to standard output in
// large writes and to a file in the 512-byte blocks the questionnaire
// channel writes, one write per block, as tee would copy it but for the
// block size. With --replace the file is written beside the target and put
// in its place as the program replaces an existing questionnaire: fsync,
// then rename.
//
// With --lines the copy is the least any program can do that writes what
// the questionnaire and the screen text hold: each line of the input is found
// and copied on its own, ended by a carriage return and a line feed, to both
// (standard output still in large writes, the file in 512-byte blocks).
//
//   CopyFloor [--replace] [--lines] FILE < input > output

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Bytes gathered into blocks of a fixed size, each sent in one write when
// one more byte arrives for it (or at the end).
template <std::size_t Size>
class Blocks {
public:
    explicit Blocks(int fd) : fd_(fd) {}

    bool put(const char* bytes, std::size_t count) {
        while (count > 0) {
            if (fill_ == Size) {
                if (!writeAll(fd_, block_, fill_)) return false;
                fill_ = 0;
            }
            const std::size_t piece = std::min(Size - fill_, count);
            std::memcpy(block_ + fill_, bytes, piece);
            fill_ += piece;
            bytes += piece;
            count -= piece;
        }
        return true;
    }
    bool finish() { return fill_ == 0 || writeAll(fd_, block_, fill_); }

private:
    int fd_;
    char block_[Size];
    std::size_t fill_ = 0;
};

char input[65536];
Blocks<65536> screenText(STDOUT_FILENO);

// The input as it stands.
bool copyBytes(Blocks<512>& file) {
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, input, sizeof input);
        if (count < 0) return false;
        if (count == 0) return true;
        if (!writeAll(STDOUT_FILENO, input, static_cast<std::size_t>(count))) return false;
        if (!file.put(input, static_cast<std::size_t>(count))) return false;
    }
}

// The input line by line, each line ended by CR LF; a line cut off by the
// end of a read waits for the rest.
bool copyLines(Blocks<512>& file) {
    std::size_t size = 0;
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, input + size, sizeof input - size);
        if (count < 0) return false;
        size += static_cast<std::size_t>(count);
        std::string_view waiting(input, size);
        for (;;) {
            const std::size_t end = waiting.find('\n');
            if (end == std::string_view::npos) break;
            const std::string_view line = waiting.substr(0, end);
            if (!screenText.put(line.data(), line.size()) || !screenText.put("\r\n", 2)) return false;
            if (!file.put(line.data(), line.size()) || !file.put("\r\n", 2)) return false;
            waiting.remove_prefix(end + 1);
        }
        if (count == 0 || waiting.size() == sizeof input) {
            // The end, or a line longer than the buffer: what is left goes as it stands.
            if (!screenText.put(waiting.data(), waiting.size()) || !file.put(waiting.data(), waiting.size()))
                return false;
            waiting = {};
        }
        if (!waiting.empty()) std::memmove(input, waiting.data(), waiting.size());
        size = waiting.size();
        if (count == 0) return screenText.finish();
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool replace = false;
    bool lines = false;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        if (std::strcmp(argv[arg], "--replace") == 0)
            replace = true;
        else if (std::strcmp(argv[arg], "--lines") == 0)
            lines = true;
        else
            break;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: CopyFloor [--replace] [--lines] FILE\n");
        return 2;
    }
    const std::string target = argv[arg];
    const std::string path = replace ? target + ".new" : target;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;

    Blocks<512> file(fd);
    if (!(lines ? copyLines(file) : copyBytes(file))) return 1;
    if (!file.finish()) return 1;
    if (replace && fsync(fd) != 0) return 1;
    if (close(fd) != 0) return 1;
    if (replace && rename(path.c_str(), target.c_str()) != 0) return 1;
    return 0;
}
