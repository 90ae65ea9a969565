#include "support/MemoryFiles.h"

#include <cerrno>

namespace question::test {

MemoryFiles::MemoryFiles() = default;

bool MemoryFiles::failNow(int& result) {
    ++calls;
    if (calls == failAt && failErrno != 0) {
        result = -failErrno;
        return true;
    }
    return false;
}

std::string MemoryFiles::parentOf(const std::string& path) const {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return cwd;
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int MemoryFiles::openExisting(const std::string& path) {
    log.push_back("open " + path);
    int result = 0;
    if (failNow(result)) return result;
    if (directories.contains(path)) return -EISDIR;
    if (!directories.contains(parentOf(path))) return -ENOENT;
    if (!files.contains(path) && !characterDevices.contains(path)) return -ENOENT;
    if (auto refused = openErrors.find(path); refused != openErrors.end()) return -refused->second;
    if (readOnly.contains(path)) return -EACCES;
    int handle = nextHandle_++;
    open_[handle] = OpenFile{path, 0};
    return handle;
}

int MemoryFiles::create(const std::string& path) {
    log.push_back("create " + path);
    int result = 0;
    if (failNow(result)) return result;
    if (!directories.contains(parentOf(path))) return -ENOENT;
    if (files.contains(path)) return -EEXIST;
    files[path] = "";
    int handle = nextHandle_++;
    open_[handle] = OpenFile{path, 0};
    return handle;
}

long MemoryFiles::write(int handle, const std::uint8_t* bytes, std::size_t count) {
    log.push_back("write " + std::to_string(count));
    int result = 0;
    if (calls + 1 == failAt && failErrno == 0) {
        ++calls;
        count = std::min(count, shortCount);
    } else if (failNow(result)) {
        return result;
    }
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    writes.push_back(count);
    if (characterDevices.contains(found->second.path)) {
        files[found->second.path].append(reinterpret_cast<const char*>(bytes), count);
        return static_cast<long>(count);
    }
    std::string& content = files[found->second.path];
    std::size_t& position = found->second.position;
    if (content.size() < position + count) content.resize(position + count);
    content.replace(position, count, reinterpret_cast<const char*>(bytes), count);
    position += count;
    return static_cast<long>(count);
}

int MemoryFiles::truncateHere(int handle) {
    log.push_back("truncate");
    int result = 0;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    files[found->second.path].resize(found->second.position);
    return 0;
}

long MemoryFiles::seekToEnd(int handle) {
    log.push_back("seek");
    int result = 0;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    found->second.position = files[found->second.path].size();
    return static_cast<long>(found->second.position);
}

int MemoryFiles::close(int handle) {
    log.push_back("close");
    int result = 0;
    bool failed = failNow(result);
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    rawPaths.erase(found->second.path);
    open_.erase(found);
    return failed ? result : 0;  // a failed close still gives up the handle, as POSIX does
}

int MemoryFiles::deviceInfo(int handle, DeviceInfo& info) {
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    info.isCharacterDevice = characterDevices.contains(found->second.path);
    info.isTerminal = terminals.contains(found->second.path);
    return 0;
}

int MemoryFiles::setRawOutput(int handle) {
    log.push_back("raw");
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    if (!terminals.contains(found->second.path)) return -ENOTTY;
    if (rawOutputErrno != 0) return -rawOutputErrno;
    rawPaths.insert(found->second.path);
    return 0;
}

int MemoryFiles::currentDirectory(std::string& directory) {
    if (currentDirectoryErrno != 0) return -currentDirectoryErrno;
    directory = cwd;
    return 0;
}

}  // namespace question::test
