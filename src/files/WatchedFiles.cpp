#include "files/WatchedFiles.h"

#include <algorithm>

namespace question {

void WatchedFiles::noteOpened(const std::string& path, bool existed) {
    if (!openedPath_.empty()) return;  // the questionnaire is the run's first open
    openedPath_ = path;
    existed_ = existed;
    if (!existed) return;
    std::string bytes;
    if (const FileResult read = files_.readWhole(path, bytes); read.failed())
        oldReason_ = read.reason;
    else
        oldBytes_ = std::move(bytes);
}

int WatchedFiles::standIn(const std::string& path) {
    const int handle = nextStandIn_++;
    buffers_[handle];
    madeFiles_[path] = handle;
    return handle;
}

FileResult WatchedFiles::probe(const std::string& path) {
    FileResult probed = files_.probeNewFile(path);
    // A system that cannot tell without creating: the check cannot either.
    if (probed.failure == FileFailure::Unsupported) return FileResult();
    return probed;
}

FileResult WatchedFiles::openExisting(const std::string& path) {
    // Opening for writing without truncating changes nothing: a check makes
    // the open as the run would, so that a read-only file or a board holding
    // it is refused as the run would refuse it.
    FileResult opened = files_.openExisting(path);
    if (opened.failed()) return opened;
    noteOpened(path, true);
    if (checking() && liveHandle_ < 0) liveHandle_ = opened.handle();
    return opened;
}

FileResult WatchedFiles::create(const std::string& path) {
    if (!checking()) {
        FileResult created = files_.create(path);
        if (!created.failed()) noteOpened(path, false);
        return created;
    }
    if (FileResult probed = probe(path); probed.failed()) return probed;
    noteOpened(path, false);
    const int handle = standIn(path);
    if (liveHandle_ < 0) liveHandle_ = handle;
    return FileResult(handle);
}

FileResult WatchedFiles::write(int handle, const std::uint8_t* bytes, std::size_t count) {
    if (!checking()) return files_.write(handle, bytes, count);
    buffers_[handle].append(reinterpret_cast<const char*>(bytes), count);
    return FileResult(static_cast<long>(count));
}

FileResult WatchedFiles::truncateHere(int handle) {
    // The run's writes start at the beginning: what it wrote is all there is.
    if (!checking()) return files_.truncateHere(handle);
    return FileResult();
}

FileResult WatchedFiles::seekToEnd(int handle) {
    if (!checking()) return files_.seekToEnd(handle);
    return FileResult(static_cast<long>(buffers_[handle].size()));
}

FileResult WatchedFiles::close(int handle) {
    if (checking() && isStandIn(handle)) return FileResult();
    return files_.close(handle);
}

FileResult WatchedFiles::deviceInfo(int handle, DeviceInfo& info) {
    if (checking() && isStandIn(handle)) {
        info = DeviceInfo{};
        return FileResult();
    }
    return files_.deviceInfo(handle, info);
}

FileResult WatchedFiles::setRawOutput(int handle) {
    if (checking()) return FileResult();
    return files_.setRawOutput(handle);
}

FileResult WatchedFiles::fileFacts(int handle, FileFacts& facts) {
    if (checking() && isStandIn(handle)) {
        facts = FileFacts{};
        return FileResult();
    }
    return files_.fileFacts(handle, facts);
}

FileResult WatchedFiles::createBeside(const std::string& target, std::string& created) {
    if (!checking()) return files_.createBeside(target, created);
    // The directory is asked whether it takes a new file, by a name no file has.
    if (FileResult probed = probe(target + ".question-check"); probed.failed() && probed.failure != FileFailure::Exists)
        return probed;
    created = target + ".question-check";
    replacement_ = standIn(created);
    return FileResult(replacement_);
}

FileResult WatchedFiles::setOwnerAndMode(int handle, const FileFacts& facts) {
    if (checking()) return FileResult();
    return files_.setOwnerAndMode(handle, facts);
}

FileResult WatchedFiles::sync(int handle) {
    if (checking()) return FileResult();
    return files_.sync(handle);
}

FileResult WatchedFiles::rename(const std::string& from, const std::string& to) {
    if (!checking()) return files_.rename(from, to);
    return FileResult();
}

FileResult WatchedFiles::syncDirectory(const std::string& path) {
    if (checking()) return FileResult();
    return files_.syncDirectory(path);
}

FileResult WatchedFiles::remove(const std::string& path) {
    if (checking()) return FileResult();
    return files_.remove(path);
}

FileResult WatchedFiles::reopenForReading(int handle) {
    if (checking() && isStandIn(handle)) return unsupported();
    return files_.reopenForReading(handle);
}

FileResult WatchedFiles::readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    if (!checking() || (!isStandIn(handle) && buffers_.count(handle) == 0))
        return files_.readAt(handle, offset, bytes, count);
    const std::string& buffer = buffers_[handle];
    if (offset >= buffer.size()) return FileResult(0L);
    const std::size_t taken = std::min<std::size_t>(count, buffer.size() - offset);
    std::copy_n(buffer.data() + offset, taken, bytes);
    return FileResult(static_cast<long>(taken));
}

FileResult WatchedFiles::writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
    if (!checking()) return files_.writeAt(handle, offset, bytes, count);
    std::string& buffer = buffers_[handle];
    if (buffer.size() < offset + count) buffer.resize(offset + count);
    std::copy_n(bytes, count, buffer.data() + offset);
    return FileResult(static_cast<long>(count));
}

FileResult WatchedFiles::setSize(int handle, std::uint64_t size) {
    if (!checking()) return files_.setSize(handle, size);
    buffers_[handle].resize(size);
    return FileResult();
}

FileResult WatchedFiles::createStaged(const std::string& target, StagedCopy& staged) {
    if (!checking()) return files_.createStaged(target, staged);
    // The check writes in memory: the staged copy need not be made.
    return unsupported();
}

FileResult WatchedFiles::createBackup(const std::string& target, const std::string& staged, std::string& created) {
    if (!checking()) return files_.createBackup(target, staged, created);
    created = staged + ".question-check-old";
    return FileResult(standIn(created));
}

std::string WatchedFiles::writtenBytes() const {
    // The new file made beside the old one, which would take its place; else
    // the questionnaire itself, written in place or made new.
    if (auto buffer = buffers_.find(replacement_ >= 0 ? replacement_ : liveHandle_); buffer != buffers_.end())
        return buffer->second;
    return {};
}

}  // namespace question
