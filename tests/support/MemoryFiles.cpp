/*
 * Keeps a file tree in maps keyed by path and answers file operations from it. An open handle is
 * only a path and a position, so handles on one path share its content, and a write is visible to
 * the others at once. Many operations first add a line to the log and then pass through failNow,
 * which counts the call and may replace its outcome with a failure chosen by the test. Files made
 * for staging and backups get repeatable names from one shared counter, and file identities are
 * built from an assigned number, the size and a count of changes.
 */
#include "support/MemoryFiles.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/PartialName.h"

namespace question::test {

std::string failureName(FileFailure failure) {
    // Indexed by the enum's value, so the names must stand in the order of FileFailure; a value
    // past the end makes at() throw std::out_of_range.
    static constexpr std::array names{
        "None",          "NotFound",     "PathNotFound", "Exists",   "AccessRefused", "IsDirectory",   "ReadOnly",
        "InUse",         "NoFreeHandle", "BadName",      "NoDevice", "NotReady",      "UnknownMedium", "DiskFull",
        "QuotaExceeded", "TooLarge",     "TimedOut",     "IoError",  "Interrupted",   "Unsupported",   "Other"};
    return names.at(static_cast<std::size_t>(failure));
}

FileResult MemoryFiles::failure(FileFailure why) { return {why, failureName(why)}; }

MemoryFiles::MemoryFiles() = default;

// Counts the call and fails it when its number is failAt: with failAt 3, the third counted call
// gets failWith. With failWith None nothing fails here, and write and writeAt take that setting as
// a short write instead. Adding or removing a call to this method shifts the numbers that tests
// rely on.
bool MemoryFiles::failNow(FileResult& result) {
    ++calls;
    if (calls == failAt && failWith != FileFailure::None) {
        result = failure(failWith);
        return true;
    }
    return false;
}

namespace {

// A name beside `path` as a file service makes it (namer: partialName or
// backupName), for process 1, with the name's six random bytes standing
// for the count `made` instead, so that each run of a test names alike.
std::string madeBeside(const std::string& directory, const std::string& path, int made,
                       std::string (*namer)(std::string_view, unsigned long, const PartialNameBytes&)) {
    PartialNameBytes bytes{};
    // Writes the count in base 36, last byte first: 37 gives 1 in the last byte and 1 in the one
    // before it, the rest 0.
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, made /= 36)
        *byte = static_cast<unsigned char>(made % 36);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The directory is joined as it is, so it must bring its own trailing slash.
    return directory + namer(name, 1, bytes);
}

}  // namespace

// A name without a slash lies in cwd, and "/x" lies in "/"; otherwise the last slash and what
// follows are cut, so "/a/b" gives "/a".
std::string MemoryFiles::parentOf(const std::string& path) const {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return cwd;
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows one link only; a link to another link gives that second link's path.
std::string MemoryFiles::followed(const std::string& path) const {
    auto link = links.find(path);
    return link == links.end() ? path : link->second;
}

// The order of the checks decides which failure is reported: a directory first, then a missing
// parent or path, then the path's own entry in openErrors, and readOnly last. The log keeps the
// name as given, before the link is followed. Opening leaves the content alone and starts at
// position 0.
FileResult MemoryFiles::openExisting(const std::string& named) {
    log.push_back("open " + named);
    FileResult result;
    if (failNow(result)) return result;
    const std::string path = followed(named);
    if (directories.contains(path)) return failure(FileFailure::IsDirectory);
    if (!directories.contains(parentOf(path))) return failure(FileFailure::NotFound);
    if (!files.contains(path) && !characterDevices.contains(path) && !blockDevices.contains(path))
        return failure(FileFailure::NotFound);
    if (auto refused = openErrors.find(path); refused != openErrors.end()) return failure(refused->second);
    if (readOnly.contains(path)) return failure(FileFailure::AccessRefused);
    int handle = nextHandle_++;
    open_[handle] = OpenFile{path, 0};
    return static_cast<long>(handle);
}

FileResult MemoryFiles::create(const std::string& path) {
    log.push_back("create " + path);
    FileResult result;
    if (failNow(result)) return result;
    if (!directories.contains(parentOf(path))) return failure(FileFailure::NotFound);
    // The path is not followed here: a link counts as existing even if its target does not. This
    // comes before the closed directory check, so an existing file in a closed directory gives
    // Exists.
    if (files.contains(path) || links.contains(path)) return failure(FileFailure::Exists);
    if (closedDirectories.contains(parentOf(path))) return failure(FileFailure::AccessRefused);
    files[path] = "";
    int handle = nextHandle_++;
    open_[handle] = OpenFile{path, 0};
    return static_cast<long>(handle);
}

FileResult MemoryFiles::write(int handle, const std::uint8_t* bytes, std::size_t count) {
    log.push_back("write " + std::to_string(count));
    FileResult result;
    // A short write: this call is not counted yet, hence the + 1. With failAt 4, failWith None and
    // shortCount 10, a fourth call writing 128 bytes stores 10 and returns 10, as a success.
    if (calls + 1 == failAt && failWith == FileFailure::None) {
        ++calls;
        count = std::min(count, shortCount);
    } else if (failNow(result)) {
        return result;
    }
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    writes.push_back(count);
    // A character device has no position: what is sent to it is appended, and its change count
    // stays as it was.
    if (characterDevices.contains(found->second.path)) {
        files[found->second.path].append(reinterpret_cast<const char*>(bytes), count);
        return static_cast<long>(count);
    }
    std::string& content = files[found->second.path];
    std::size_t& position = found->second.position;
    // Bytes beyond the written range stay: two bytes written at position 0 of a six-byte file
    // leave the last four, until truncateHere cuts them off.
    if (content.size() < position + count) content.resize(position + count);
    content.replace(position, count, reinterpret_cast<const char*>(bytes), count);
    position += count;
    ++changes[found->second.path];
    return static_cast<long>(count);
}

FileResult MemoryFiles::truncateHere(int handle) {
    log.push_back("truncate");
    FileResult result;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    // The handle's position becomes the file's size: after three bytes written from the start of a
    // ten-byte file, three remain.
    files[found->second.path].resize(found->second.position);
    ++changes[found->second.path];
    return {};
}

FileResult MemoryFiles::seekToEnd(int handle) {
    log.push_back("seek");
    FileResult result;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    found->second.position = files[found->second.path].size();
    return static_cast<long>(found->second.position);
}

FileResult MemoryFiles::close(int handle) {
    log.push_back("close");
    FileResult result;
    bool failed = failNow(result);
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    // Raw mode is kept by path, not by handle, and ends with this close.
    rawPaths.erase(found->second.path);
    open_.erase(found);
    return failed ? result : FileResult();  // a failed close still gives up the handle, as POSIX does
}

// Neither logged nor counted, so asking about a device does not move the call that failAt picks.
FileResult MemoryFiles::deviceInfo(int handle, DeviceInfo& info) {
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    info.isCharacterDevice = characterDevices.contains(found->second.path);
    info.isTerminal = terminals.contains(found->second.path);
    info.isBlockDevice = blockDevices.contains(found->second.path);
    return {};
}

// Logged but not counted: failAt cannot reach it, and rawOutputFailure is the setting that makes
// it fail on a terminal.
FileResult MemoryFiles::setRawOutput(int handle) {
    log.push_back("raw");
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    if (!terminals.contains(found->second.path)) return failure(FileFailure::Other);
    if (rawOutputFailure != FileFailure::None) return failure(rawOutputFailure);
    rawPaths.insert(found->second.path);
    return {};
}

std::vector<std::string> MemoryFiles::portPaths(Port port, int number) const {
    // The memory tree names its devices as Linux does.
    const std::string unit = std::to_string(number - 1);
    if (port == Port::Printer) return {"/dev/usb/lp" + unit, "/dev/lp" + unit};
    return {"/dev/ttyS" + unit};
}

FileResult MemoryFiles::currentDirectory(std::string& directory) {
    if (currentDirectoryFailure != FileFailure::None) return failure(currentDirectoryFailure);
    directory = cwd;
    return {};
}

FileResult MemoryFiles::readWhole(const std::string& path, std::string& bytes) {
    // Counted without failNow: the call takes up a number, but failAt does not make it fail. On a
    // failure the caller's bytes are left as they were.
    ++calls;
    log.push_back("read " + path);
    if (directories.contains(path)) return failure(FileFailure::IsDirectory);
    if (characterDevices.contains(path) || blockDevices.contains(path)) return failure(FileFailure::Other);
    auto found = files.find(path);
    if (found == files.end()) return failure(FileFailure::NotFound);
    bytes = found->second;
    return {};
}

FileResult MemoryFiles::driveDirectory(char drive, std::string& directory) {
    auto found = driveDirectories.find(drive);
    if (found == driveDirectories.end()) return failure(FileFailure::NoDevice);
    directory = found->second;
    return {};
}

FileResult MemoryFiles::fileFacts(int handle, FileFacts& result) {
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    auto known = facts.find(found->second.path);
    result = known == facts.end() ? FileFacts{} : known->second;
    // With staging on, the identity is worked out from the file's present state and replaces one
    // set in facts; the other facts stay as set.
    if (staging && files.contains(found->second.path)) result.identity = identityOf(found->second.path);
    return {};
}

FileResult MemoryFiles::resolveLink(const std::string& path, std::string& target) {
    log.push_back("resolve " + path);
    FileResult result;
    if (failNow(result)) return result;
    target = followed(path);
    return {};
}

FileResult MemoryFiles::createBeside(const std::string& target, std::string& created) {
    log.push_back("create beside " + target);
    FileResult result;
    if (failNow(result)) return result;
    if (closedDirectories.contains(parentOf(target))) return failure(FileFailure::AccessRefused);
    created = madeBeside(target.substr(0, target.find_last_of('/') + 1), target, nextPartial_++, partialName);
    // Called for its effect: the new file is given its id now, and rename can carry that id to the
    // target.
    identityOf(created);
    files[created] = "";
    facts[created] = FileFacts{.mode = 0600};
    int handle = nextHandle_++;
    open_[handle] = OpenFile{created, 0};
    return static_cast<long>(handle);
}

FileResult MemoryFiles::setOwnerAndMode(int handle, const FileFacts& wanted) {
    log.push_back("owner and mode");
    FileResult result;
    if (failNow(result)) return result;
    if (ownerFailure != FileFailure::None) return failure(ownerFailure);
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    // Only these four fields are taken over; an identity inside wanted is ignored.
    FileFacts& kept = facts[found->second.path];
    kept.owner = wanted.owner;
    kept.group = wanted.group;
    kept.mode = wanted.mode;
    kept.attributes = wanted.attributes;
    return {};
}

FileResult MemoryFiles::sync(int handle) {
    log.push_back("sync");
    FileResult result;
    if (failNow(result)) return result;
    // Writes reach the tree at once, so there is nothing to flush and only the handle is checked.
    return open_.contains(handle) ? FileResult() : failure(FileFailure::Other);
}

FileResult MemoryFiles::rename(const std::string& from, const std::string& to) {
    log.push_back("rename " + from + " " + to);
    FileResult result;
    if (failNow(result)) return result;
    if (!files.contains(from)) return failure(FileFailure::NotFound);
    // The id and change count move with the content, so the target path then shows the identity of
    // the file moved there, not of the one it replaced. This must come before the old entries are
    // erased.
    fileIds[to] = identityOf(from).fileId;
    changes[to] = changes[from];
    fileIds.erase(from);
    files[to] = files[from];
    files.erase(from);
    if (auto moved = facts.find(from); moved != facts.end()) {
        facts[to] = moved->second;
        facts.erase(moved);
    }
    return {};
}

FileResult MemoryFiles::syncDirectory(const std::string& path) {
    log.push_back("sync directory of " + path);
    FileResult result;
    if (failNow(result)) return result;
    // The path is that of a file; it is the directory holding it that must exist.
    return directories.contains(parentOf(path)) ? FileResult() : failure(FileFailure::NotFound);
}

FileResult MemoryFiles::remove(const std::string& path) {
    log.push_back("remove " + path);
    FileResult result;
    if (failNow(result)) return result;
    return files.erase(path) == 1 ? FileResult() : failure(FileFailure::NotFound);
}

FileIdentity MemoryFiles::identityOf(const std::string& path) {
    auto id = fileIds.find(path);
    // An id is given out at the first question about a path and found again later. The change
    // count stands in for a modification time, so a rewrite of equal size still changes the
    // identity.
    if (id == fileIds.end()) id = fileIds.emplace(path, nextId_++).first;
    auto content = files.find(path);
    const std::size_t size = content == files.end() ? 0 : content->second.size();
    return FileIdentity{.device = 1, .fileId = id->second, .size = size, .modified = changes[path]};
}

FileResult MemoryFiles::pathIdentity(const std::string& named, FileIdentity& identity) {
    if (!staging) return unsupported();
    // A link and its target therefore give the same identity.
    const std::string path = followed(named);
    if (!files.contains(path)) return failure(FileFailure::NotFound);
    identity = identityOf(path);
    return {};
}

FileResult MemoryFiles::reopenForReading(int handle) {
    log.push_back("reopen");
    FileResult result;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    // The second handle has its own position and must be closed separately; the first stays open.
    int reader = nextHandle_++;
    open_[reader] = OpenFile{found->second.path, 0};
    return static_cast<long>(reader);
}

FileResult MemoryFiles::readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    log.push_back("read at " + std::to_string(offset));
    FileResult result;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    const std::string& content = files[found->second.path];
    // Reading at or past the end gives 0 bytes, not a failure, and the check keeps the subtraction
    // below from wrapping. With 10 bytes, offset 8 and count 5, two bytes are read.
    if (offset >= content.size()) return 0L;
    const std::size_t n = std::min<std::size_t>(count, content.size() - offset);
    std::copy_n(content.data() + offset, n, bytes);
    return static_cast<long>(n);
}

FileResult MemoryFiles::writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
    log.push_back("write at " + std::to_string(offset) + " " + std::to_string(count));
    FileResult result;
    // The same short write as in write. Unlike there, the handle's position is neither used nor
    // moved, and nothing is added to writes.
    if (calls + 1 == failAt && failWith == FileFailure::None) {
        ++calls;
        count = std::min(count, shortCount);
    } else if (failNow(result)) {
        return result;
    }
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    std::string& content = files[found->second.path];
    // A gap before the offset is filled with zero bytes: two bytes at offset 5 of a three-byte
    // file make it seven long, with zeros at 3 and 4.
    if (content.size() < offset + count) content.resize(offset + count);
    content.replace(offset, count, reinterpret_cast<const char*>(bytes), count);
    ++changes[found->second.path];
    return static_cast<long>(count);
}

FileResult MemoryFiles::setSize(int handle, std::uint64_t size) {
    log.push_back("size " + std::to_string(size));
    FileResult result;
    if (failNow(result)) return result;
    auto found = open_.find(handle);
    if (found == open_.end()) return failure(FileFailure::Other);
    // Growing adds zero bytes and shrinking drops the tail; positions of open handles are not
    // adjusted.
    files[found->second.path].resize(size);
    ++changes[found->second.path];
    return {};
}

FileResult MemoryFiles::createStaged(const std::string& target, StagedCopy& staged) {
    // Returns before the log and the count, so with staging off this call leaves no mark on
    // either.
    if (!staging) return unsupported();
    log.push_back("stage " + target);
    FileResult result;
    if (failNow(result)) return result;
    const std::string name = target.substr(target.find_last_of('/') + 1);
    // The target's own directory is preferred. If it is closed, the copy goes to stagingDirectory,
    // which must exist: for "/a/x" with "/a" closed and "/tmp" as stagingDirectory, the copy is
    // made in "/tmp/" and marked Elsewhere.
    const bool beside = !closedDirectories.contains(parentOf(target));
    if (!beside && !directories.contains(stagingDirectory)) return failure(FileFailure::AccessRefused);
    staged.path = madeBeside(beside ? target.substr(0, target.find_last_of('/') + 1) : stagingDirectory + "/", name,
                             nextPartial_++, partialName);
    staged.place = beside ? StagedPlace::Beside : StagedPlace::Elsewhere;
    files[staged.path] = "";
    facts[staged.path] = FileFacts{.mode = 0600};
    int handle = nextHandle_++;
    open_[handle] = OpenFile{staged.path, 0};
    return static_cast<long>(handle);
}

FileResult MemoryFiles::createBackup(const std::string& target, const std::string& staged, std::string& created) {
    log.push_back("backup " + target);
    FileResult result;
    if (failNow(result)) return result;
    // The backup lies in the staged copy's directory, which may not be the target's, but its name
    // is made from the target's.
    created = madeBeside(parentOf(staged) + "/", target, nextPartial_++, backupName);
    files[created] = "";
    facts[created] = FileFacts{.mode = 0600};
    int handle = nextHandle_++;
    open_[handle] = OpenFile{created, 0};
    return static_cast<long>(handle);
}

}  // namespace question::test
