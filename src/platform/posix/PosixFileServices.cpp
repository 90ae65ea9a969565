#include "platform/posix/PosixFileServices.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif

#include "platform/PartialName.h"
#include "platform/posix/PosixFileErrors.h"
#include "platform/posix/Signals.h"

namespace question {

namespace {

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the file carries an access control list, which a new file would
// not have. A list that cannot be read counts as there.
bool hasAccessList(int handle) {
#if defined(__linux__)
    if (::fgetxattr(handle, "system.posix_acl_access", nullptr, 0) >= 0) return true;
    return errno != ENODATA && errno != ENOTSUP;
#else
    (void)handle;
    return false;
#endif
}

// The user's own extended attributes of a file (user.*), name and value. A
// file system that keeps none gives none.
FileResult userAttributes(int handle, std::vector<std::pair<std::string, std::string>>& attributes) {
    attributes.clear();
#if defined(__linux__)
    std::vector<char> names;
    for (;;) {
        ssize_t size = ::flistxattr(handle, nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? FileResult() : posixFailure(errno);
        names.resize(static_cast<std::size_t>(size));
        size = ::flistxattr(handle, names.data(), names.size());
        if (size >= 0) {
            names.resize(static_cast<std::size_t>(size));
            break;
        }
        if (errno != ERANGE) return posixFailure(errno);  // ERANGE: the list grew meanwhile
    }
    for (std::size_t at = 0; at < names.size();) {
        std::string name(names.data() + at);
        at += name.size() + 1;
        if (!name.starts_with("user.")) continue;
        std::string value;
        for (;;) {
            ssize_t size = ::fgetxattr(handle, name.c_str(), nullptr, 0);
            if (size < 0 && errno == ENODATA) break;  // removed meanwhile
            if (size < 0) return posixFailure(errno);
            value.resize(static_cast<std::size_t>(size));
            size = ::fgetxattr(handle, name.c_str(), value.data(), value.size());
            if (size >= 0) {
                value.resize(static_cast<std::size_t>(size));
                attributes.emplace_back(std::move(name), std::move(value));
                break;
            }
            if (errno != ERANGE) return posixFailure(errno);
        }
    }
#else
    (void)handle;
#endif
    return {};
}

// Whether the file is the root of a mount of its own (a file bound over its
// name, which no rename can replace). Where the system does not say, it is
// taken as none, and a rename over it fails at the end instead.
bool isMountRoot(int handle) {
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
    struct statx status {};
    if (::statx(handle, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &status) != 0) return false;
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
    (void)handle;
    return false;
#endif
}

// Puts a terminal's settings back once its output has drained; a signal
// that ends the run cuts the wait for a terminal that does not read, and
// the settings are put back at once.
void putBackSettings(int handle, const termios& settings) {
    if (retryUnlessEnding([&] { return tcsetattr(handle, TCSADRAIN, &settings); }) < 0 && errno == EINTR)
        tcsetattr(handle, TCSANOW, &settings);
}

// Six bytes that no other run is likely to choose.
PartialNameBytes randomBytes() {
    PartialNameBytes bytes{};
    if (::getentropy(bytes.data(), bytes.size()) != 0) {
        // No entropy to be had: the clock and a counter still differ from run to run.
        static unsigned counter = 0;
        unsigned seed = static_cast<unsigned>(std::time(nullptr)) ^ (++counter * 2654435761U);
        for (auto& byte : bytes) byte = static_cast<unsigned char>(seed >>= 3);
    }
    return bytes;
}

// Waits until the file's bytes are on the disk; 0 or the errno of the failure.
int syncErrno(int handle) {
    int result;
    do result = ::fsync(handle);
    while (result < 0 && errno == EINTR);
    return result < 0 ? errno : 0;
}

FileIdentity identityOf(const struct stat& status) {
    return FileIdentity{
        .device = static_cast<std::uint64_t>(status.st_dev),
        .fileId = static_cast<std::uint64_t>(status.st_ino),
        .size = static_cast<std::uint64_t>(status.st_size),
        .modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// A new file of the user's own, readable and writable by them only; 0 or the
// errno of the failure. A name taken (by another run) is tried again with
// other random bytes.
int createPrivate(const std::string& directory, const std::string& name, bool forReading,
                  std::string (*naming)(std::string_view, unsigned long, const PartialNameBytes&), int& fd,
                  std::string& created) {
    const int access = forReading ? O_RDWR : O_WRONLY;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = (directory == "/" ? "" : directory) + "/" +
                                 naming(name, static_cast<unsigned long>(::getpid()), randomBytes());
        do fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            created = path;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The user may not make a file there (or the directory is not one): another
// place is tried. Any other failure (no room, no inode, no handle) is the
// failure of the whole.
bool refusedThere(int e) { return e == EACCES || e == EPERM || e == EROFS || e == ENOENT || e == ENOTDIR; }

// Whether a file system keeps nothing across a restart.
bool lostAtRestart(int handle) {
#if defined(__linux__)
    struct statfs facts {};
    if (::fstatfs(handle, &facts) != 0) return false;
    return facts.f_type == TMPFS_MAGIC || facts.f_type == RAMFS_MAGIC;
#else
    (void)handle;
    return false;
#endif
}

// The directories for temporary files, in the order a user expects them
// used: TMPDIR, then the system's own.
std::vector<std::string> temporaryDirectories() {
    std::vector<std::string> directories;
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') directories.emplace_back(tmp);
    directories.emplace_back("/var/tmp");
    directories.emplace_back("/tmp");
    return directories;
}

}  // namespace

PosixFileServices::~PosixFileServices() {
    for (auto& [handle, settings] : rawTerminals_) putBackSettings(handle, settings);
}

// An open may wait (a FIFO with no reader, a serial line without carrier);
// a signal that ends the run ends the wait, as FileFailure::Interrupted.
FileResult PosixFileServices::openExisting(const std::string& path) {
    long fd = retryUnlessEnding([&] { return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    return fd < 0 ? posixFailure(errno) : FileResult(fd);
}

FileResult PosixFileServices::create(const std::string& path) {
    long fd = retryUnlessEnding(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666); });
    return fd < 0 ? posixFailure(errno) : FileResult(fd);
}

FileResult PosixFileServices::probeNewFile(const std::string& path) {
    // What open(O_CREAT | O_EXCL) would say, asked of the directory with the
    // effective ids, as the open is: the name taken, the directory missing,
    // read-only or closed to new files.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return posixFailure(EEXIST);
    if (errno != ENOENT) return posixFailure(errno);
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return posixFailure(errno);
    return FileResult();
}

FileResult PosixFileServices::write(int handle, const std::uint8_t* bytes, std::size_t count) {
    // One write for the block; a partial write is retried once so that a
    // signal cannot pass for a full disk, and what the system then refuses
    // shows as the short count. A blocked write that a signal ending the run
    // cuts short is Interrupted, however much of the block went out.
    std::size_t done = 0;
    while (done < count) {
        long written = retryUnlessEnding([&] { return ::write(handle, bytes + done, count - done); });
        if (written < 0) {
            if (errno == EINTR) return posixFailure(EINTR);
            if (done > 0) return static_cast<long>(done);
            return posixFailure(errno);
        }
        if (written == 0) break;
        done += static_cast<std::size_t>(written);
    }
    return static_cast<long>(done);
}

FileResult PosixFileServices::truncateHere(int handle) {
    off_t position = ::lseek(handle, 0, SEEK_CUR);
    if (position < 0) return posixFailure(errno);
    // A file that holds nothing past the position (the new file a run
    // creates) is left as it is: the cut would change nothing, and a file
    // system such as ext4 takes a cut to zero as a file being rewritten and
    // starts writing all of it out at its close.
    struct stat facts {};
    if (::fstat(handle, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size == position) return {};
    if (::ftruncate(handle, position) < 0) return posixFailure(errno);
    return {};
}

FileResult PosixFileServices::seekToEnd(int handle) {
    off_t position = ::lseek(handle, 0, SEEK_END);
    if (position < 0) return posixFailure(errno);
    return static_cast<long>(position);
}

FileResult PosixFileServices::close(int handle) {
    if (auto raw = rawTerminals_.find(handle); raw != rawTerminals_.end()) {
        putBackSettings(handle, raw->second);
        rawTerminals_.erase(raw);
    }
    // POSIX leaves the descriptor closed even when close reports an error.
    if (::close(handle) < 0 && errno != EINTR) return posixFailure(errno);
    return {};
}

FileResult PosixFileServices::deviceInfo(int handle, DeviceInfo& info) {
    struct stat status {};
    if (::fstat(handle, &status) < 0) return posixFailure(errno);
    info.isCharacterDevice = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode);
    info.isBlockDevice = S_ISBLK(status.st_mode);
    info.isTerminal = ::isatty(handle) == 1;
    return {};
}

FileResult PosixFileServices::setRawOutput(int handle) {
    termios settings{};
    if (tcgetattr(handle, &settings) < 0) return posixFailure(errno);
    termios raw = settings;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(handle, TCSADRAIN, &raw) < 0) return posixFailure(errno);
    rawTerminals_.emplace(handle, settings);
    return {};
}

std::vector<std::string> PosixFileServices::portPaths(Port port, int number) const {
    // A USB printer takes the place of a parallel one of the same number
    // where the system has one.
    const std::string unit = std::to_string(number - 1);
    if (port == Port::Printer) return {"/dev/usb/lp" + unit, "/dev/lp" + unit};
    return {"/dev/ttyS" + unit};
}

FileResult PosixFileServices::currentDirectory(std::string& directory) {
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return posixFailure(errno);
    directory = buffer.data();
    return {};
}

FileResult PosixFileServices::readWhole(const std::string& path, std::string& bytes) {
    // Not blocking: a FIFO opened for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return posixFailure(errno);
    FileResult result;
    struct stat status {};
    if (::fstat(fd, &status) < 0)
        result = posixFailure(errno);
    else if (S_ISDIR(status.st_mode))
        result = posixFailure(EISDIR);
    else if (!S_ISREG(status.st_mode))
        result = FileResult(FileFailure::Other, "not a regular file");
    else if (static_cast<std::uint64_t>(status.st_size) > largestWholeRead)
        result = FileResult(FileFailure::Other, std::string(pastLargestWholeRead));
    bytes.clear();
    try {
        if (!result.failed()) bytes.reserve(static_cast<std::size_t>(status.st_size));
        char buffer[65536];
        while (!result.failed()) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) result = posixFailure(errno);
            if (count <= 0) break;
            if (bytes.size() + static_cast<std::size_t>(count) > largestWholeRead) {
                result = FileResult(FileFailure::Other, std::string(pastLargestWholeRead));
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        result = FileResult(FileFailure::Other, std::string(wholeReadOutOfMemory));
    }
    if (result.failed()) std::string().swap(bytes);
    ::close(fd);  // read only: nothing to lose at the close
    return result;
}

FileResult PosixFileServices::fileFacts(int handle, FileFacts& facts) {
    struct stat status {};
    if (::fstat(handle, &status) < 0) return posixFailure(errno);
    facts.owner = status.st_uid;
    facts.group = status.st_gid;
    facts.mode = status.st_mode & 07777;
    facts.links = static_cast<unsigned>(status.st_nlink);
    facts.hasAccessList = hasAccessList(handle);
    facts.mountRoot = isMountRoot(handle);
    facts.identity = identityOf(status);
    return userAttributes(handle, facts.attributes);
}

FileResult PosixFileServices::resolveLink(const std::string& path, std::string& target) {
    // The directory by its real path, as it is now: the new file is made
    // there, and a message about it names that directory, even if a link on
    // the way is changed during the run.
    struct stat status {};
    if (::lstat(path.c_str(), &status) < 0) return posixFailure(errno);
    const bool link = S_ISLNK(status.st_mode);
    char* resolved = ::realpath(link ? path.c_str() : directoryOf(path).c_str(), nullptr);
    if (resolved == nullptr) return posixFailure(errno);
    target = resolved;
    std::free(resolved);
    if (!link) {
        if (target != "/") target += '/';
        target += path.substr(path.find_last_of('/') + 1);
    }
    return {};
}

FileResult PosixFileServices::createBeside(const std::string& target, std::string& created) {
    std::string directory = directoryOf(target);
    const std::string name = target.substr(target.find_last_of('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path =
            directory + "/" + partialName(name, static_cast<unsigned long>(::getpid()), randomBytes());
        int fd;
        do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            created = path;
            return static_cast<long>(fd);
        }
        if (errno != EEXIST) return posixFailure(errno);
    }
    return posixFailure(EEXIST);
}

FileResult PosixFileServices::setOwnerAndMode(int handle, const FileFacts& facts) {
    // The attributes while the file is still the user's to write.
#if defined(__linux__)
    for (const auto& [name, value] : facts.attributes)
        if (::fsetxattr(handle, name.c_str(), value.data(), value.size(), 0) < 0) return posixFailure(errno);
#endif
    // The owner next: changing it clears the set-id bits the mode then sets.
    // An owner the user may not give, or that the system cannot name, is
    // one that cannot be kept.
    if (::fchown(handle, facts.owner, facts.group) < 0)
        return errno == EINVAL ? FileResult(FileFailure::AccessRefused, std::strerror(errno)) : posixFailure(errno);
    if (::fchmod(handle, static_cast<mode_t>(facts.mode)) < 0) return posixFailure(errno);
    return {};
}

FileResult PosixFileServices::sync(int handle) {
    if (int e = syncErrno(handle)) return posixFailure(e);
    return {};
}

FileResult PosixFileServices::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) < 0) return posixFailure(errno);
    return {};
}

FileResult PosixFileServices::syncDirectory(const std::string& path) {
    int fd;
    do fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    // A directory that may be written but not read cannot be opened to sync;
    // the rename stands all the same.
    if (fd < 0) return errno == EACCES ? FileResult(0L) : posixFailure(errno);
    int e = syncErrno(fd);
    ::close(fd);  // opened only to sync: result not checked
    // A file system that cannot sync a directory keeps it as it can.
    if (e == 0 || e == EINVAL || e == ENOTSUP) return {};
    return posixFailure(e);
}

FileResult PosixFileServices::remove(const std::string& path) {
    if (::unlink(path.c_str()) < 0) return posixFailure(errno);
    return {};
}

FileResult PosixFileServices::pathIdentity(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) < 0) return posixFailure(errno);
    identity = identityOf(status);
    return {};
}

FileResult PosixFileServices::reopenForReading(int handle) {
    // The file itself, whatever its name leads to now: through the
    // descriptor's own entry, where the system keeps one.
    struct stat open {};
    if (::fstat(handle, &open) < 0) return posixFailure(errno);
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    int fd;
    do fd = ::open(self.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENOENT ? unsupported() : posixFailure(errno);
    struct stat again {};
    if (::fstat(fd, &again) < 0 || again.st_dev != open.st_dev || again.st_ino != open.st_ino) {
        ::close(fd);  // read only: nothing to lose
        return unsupported();
    }
    return static_cast<long>(fd);
}

FileResult PosixFileServices::readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    ssize_t got;
    do got = ::pread(handle, bytes, count, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    return got < 0 ? posixFailure(errno) : FileResult(static_cast<long>(got));
}

FileResult PosixFileServices::writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
    // As write: a partial write is tried again, and what the system then
    // refuses shows as the short count.
    std::size_t done = 0;
    while (done < count) {
        ssize_t written;
        do written = ::pwrite(handle, bytes + done, count - done, static_cast<off_t>(offset + done));
        while (written < 0 && errno == EINTR);
        if (written < 0) return done > 0 ? FileResult(static_cast<long>(done)) : posixFailure(errno);
        if (written == 0) break;
        done += static_cast<std::size_t>(written);
    }
    return static_cast<long>(done);
}

FileResult PosixFileServices::setSize(int handle, std::uint64_t size) {
    int result;
    do result = ::ftruncate(handle, static_cast<off_t>(size));
    while (result < 0 && errno == EINTR);
    return result < 0 ? posixFailure(errno) : FileResult();
}

FileResult PosixFileServices::createStaged(const std::string& target, StagedCopy& staged) {
    const std::string name = target.substr(target.find_last_of('/') + 1);
    const std::string directory = directoryOf(target);
    int fd = -1;
    std::string created;
    int e = createPrivate(directory, name, true, partialName, fd, created);
    StagedPlace place = StagedPlace::Beside;
    if (e != 0 && refusedThere(e)) {
        // The directory takes no new file from this user: a directory for
        // temporary files on the same file system, else the first one that
        // takes it.
        struct stat home {};
        const bool known = ::stat(directory.c_str(), &home) == 0;
        const std::vector<std::string> candidates = temporaryDirectories();
        for (const std::string& candidate : candidates) {
            struct stat there {};
            if (!known || ::stat(candidate.c_str(), &there) != 0 || there.st_dev != home.st_dev) continue;
            e = createPrivate(candidate, name, true, partialName, fd, created);
            place = StagedPlace::SameFileSystem;
            if (e == 0 || !refusedThere(e)) break;
        }
        for (std::size_t i = 0; e != 0 && refusedThere(e) && i < candidates.size(); ++i) {
            e = createPrivate(candidates[i], name, true, partialName, fd, created);
            place = StagedPlace::Elsewhere;
        }
    }
    if (e != 0) return posixFailure(e);
    staged.path = created;
    staged.place = place;
    staged.lostAtRestart = lostAtRestart(fd);
    return static_cast<long>(fd);
}

FileResult PosixFileServices::createBackup(const std::string& target, const std::string& staged, std::string& created) {
    int fd = -1;
    const std::string name = target.substr(target.find_last_of('/') + 1);
    if (int e = createPrivate(directoryOf(staged), name, false, backupName, fd, created); e != 0)
        return posixFailure(e);
    return static_cast<long>(fd);
}

}  // namespace question
