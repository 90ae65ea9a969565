// The floor of a batch run: standard input copied to standard output in
// large writes and to a file in the 512-byte blocks the questionnaire
// channel writes, one write per block, as tee would copy it but for the
// block size. With --replace the file is written beside the target and put
// in its place as the program replaces an existing questionnaire: fsync,
// then rename.
//
//   CopyFloor [--replace] FILE < input > output

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    const bool replace = argc == 3 && std::strcmp(argv[1], "--replace") == 0;
    if (argc != (replace ? 3 : 2)) {
        std::fprintf(stderr, "usage: CopyFloor [--replace] FILE\n");
        return 2;
    }
    const std::string target = argv[argc - 1];
    const std::string path = replace ? target + ".new" : target;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return 1;

    static char input[65536];
    char block[512];
    std::size_t fill = 0;
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, input, sizeof input);
        if (count <= 0) break;
        if (!writeAll(STDOUT_FILENO, input, static_cast<std::size_t>(count))) return 1;
        for (ssize_t i = 0; i < count;) {
            const std::size_t piece = std::min(sizeof block - fill, static_cast<std::size_t>(count - i));
            std::memcpy(block + fill, input + i, piece);
            fill += piece;
            i += static_cast<ssize_t>(piece);
            if (fill == sizeof block) {
                if (!writeAll(file, block, fill)) return 1;
                fill = 0;
            }
        }
    }
    if (fill > 0 && !writeAll(file, block, fill)) return 1;
    if (replace && fsync(file) != 0) return 1;
    if (close(file) != 0) return 1;
    if (replace && rename(path.c_str(), target.c_str()) != 0) return 1;
    return 0;
}
