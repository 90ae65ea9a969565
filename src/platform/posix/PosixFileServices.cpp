#include "platform/posix/PosixFileServices.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/posix/Signals.h"

namespace question {

PosixFileServices::~PosixFileServices() {
    for (auto& [handle, settings] : rawTerminals_) tcsetattr(handle, TCSADRAIN, &settings);
}

// An open may wait (a FIFO with no reader, a serial line without carrier);
// a signal that ends the run ends the wait, as -EINTR.
int PosixFileServices::openExisting(const std::string& path) {
    long fd = retryUnlessEnding([&] { return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    return fd < 0 ? -errno : static_cast<int>(fd);
}

int PosixFileServices::create(const std::string& path) {
    long fd = retryUnlessEnding(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666); });
    return fd < 0 ? -errno : static_cast<int>(fd);
}

long PosixFileServices::write(int handle, const std::uint8_t* bytes, std::size_t count) {
    // One write for the block; a partial write is retried once so that a
    // signal cannot pass for a full disk, and what the system then refuses
    // shows as the short count. A blocked write that a signal ending the run
    // cuts short is -EINTR, however much of the block went out.
    std::size_t done = 0;
    while (done < count) {
        long written = retryUnlessEnding([&] { return ::write(handle, bytes + done, count - done); });
        if (written < 0) {
            if (errno == EINTR) return -EINTR;
            if (done > 0) return static_cast<long>(done);
            return -errno;
        }
        if (written == 0) break;
        done += static_cast<std::size_t>(written);
    }
    return static_cast<long>(done);
}

int PosixFileServices::truncateHere(int handle) {
    off_t position = ::lseek(handle, 0, SEEK_CUR);
    if (position < 0) return -errno;
    return ::ftruncate(handle, position) < 0 ? -errno : 0;
}

long PosixFileServices::seekToEnd(int handle) {
    off_t position = ::lseek(handle, 0, SEEK_END);
    return position < 0 ? -errno : static_cast<long>(position);
}

int PosixFileServices::close(int handle) {
    if (auto raw = rawTerminals_.find(handle); raw != rawTerminals_.end()) {
        tcsetattr(handle, TCSADRAIN, &raw->second);
        rawTerminals_.erase(raw);
    }
    // POSIX leaves the descriptor closed even when close reports an error.
    return ::close(handle) < 0 && errno != EINTR ? -errno : 0;
}

int PosixFileServices::deviceInfo(int handle, DeviceInfo& info) {
    struct stat status {};
    if (::fstat(handle, &status) < 0) return -errno;
    info.isCharacterDevice = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode);
    info.isTerminal = ::isatty(handle) == 1;
    return 0;
}

int PosixFileServices::setRawOutput(int handle) {
    termios settings{};
    if (tcgetattr(handle, &settings) < 0) return -errno;
    termios raw = settings;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(handle, TCSADRAIN, &raw) < 0) return -errno;
    rawTerminals_.emplace(handle, settings);
    return 0;
}

int PosixFileServices::currentDirectory(std::string& directory) {
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return -errno;
    directory = buffer.data();
    return 0;
}

}  // namespace question
