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

std::string MemoryFiles::followed(const std::string& path) const {
    auto link = links.find(path);
    return link == links.end() ? path : link->second;
}

int MemoryFiles::openExisting(const std::string& named) {
    log.push_back("open " + named);
    int result = 0;
    if (failNow(result)) return result;
    const std::string path = followed(named);
    if (directories.contains(path)) return -EISDIR;
    if (!directories.contains(parentOf(path))) return -ENOENT;
    if (!files.contains(path) && !characterDevices.contains(path) && !blockDevices.contains(path)) return -ENOENT;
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
    if (files.contains(path) || links.contains(path)) return -EEXIST;
    if (closedDirectories.contains(parentOf(path))) return -EACCES;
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
    info.isBlockDevice = blockDevices.contains(found->second.path);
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

int MemoryFiles::fileFacts(int handle, FileFacts& result) {
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    auto known = facts.find(found->second.path);
    result = known == facts.end() ? FileFacts{} : known->second;
    return 0;
}

int MemoryFiles::resolveLink(const std::string& path, std::string& target) {
    log.push_back("resolve " + path);
    int result = 0;
    if (failNow(result)) return result;
    target = followed(path);
    return 0;
}

int MemoryFiles::createBeside(const std::string& target, std::string& created) {
    log.push_back("create beside " + target);
    int result = 0;
    if (failNow(result)) return result;
    if (closedDirectories.contains(parentOf(target))) return -EACCES;
    created = target + ".partial-" + std::to_string(nextPartial_++);
    files[created] = "";
    facts[created] = FileFacts{.mode = 0600};
    int handle = nextHandle_++;
    open_[handle] = OpenFile{created, 0};
    return handle;
}

int MemoryFiles::setOwnerAndMode(int handle, const FileFacts& wanted) {
    log.push_back("owner and mode");
    int result = 0;
    if (failNow(result)) return result;
    if (ownerErrno != 0) return -ownerErrno;
    auto found = open_.find(handle);
    if (found == open_.end()) return -EBADF;
    FileFacts& kept = facts[found->second.path];
    kept.owner = wanted.owner;
    kept.group = wanted.group;
    kept.mode = wanted.mode;
    return 0;
}

int MemoryFiles::sync(int handle) {
    log.push_back("sync");
    int result = 0;
    if (failNow(result)) return result;
    return open_.contains(handle) ? 0 : -EBADF;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
    log.push_back("rename " + from + " " + to);
    int result = 0;
    if (failNow(result)) return result;
    if (!files.contains(from)) return -ENOENT;
    files[to] = files[from];
    files.erase(from);
    if (auto moved = facts.find(from); moved != facts.end()) {
        facts[to] = moved->second;
        facts.erase(moved);
    }
    return 0;
}

int MemoryFiles::syncDirectory(const std::string& path) {
    log.push_back("sync directory of " + path);
    int result = 0;
    if (failNow(result)) return result;
    return directories.contains(parentOf(path)) ? 0 : -ENOENT;
}

int MemoryFiles::remove(const std::string& path) {
    log.push_back("remove " + path);
    int result = 0;
    if (failNow(result)) return result;
    return files.erase(path) == 1 ? 0 : -ENOENT;
}

}  // namespace question::test
