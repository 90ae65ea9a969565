#include "files/FileChannels.h"

#include <algorithm>
#include <cstring>

#include "errors/RunTimeError.h"
#include "files/FileDigest.h"
#include "files/FileErrors.h"
#include "platform/ByteScan.h"

namespace question {

namespace {

// Raises a run-time error of the channel, naming it and the system's reason
// for the line on standard error.
[[noreturn]] void fail(const ChannelRecord& record, int number, std::string reason = {}) {
    throw RunTimeError(number, record.typedName, std::move(reason));
}

// A refused write on a device: the hard-error conditions the system names
// (out of paper, write fault, not ready, unplugged); a printer that refuses
// for any other reason counts as not available.
int deviceWriteErrorNumber(FileFailure failure, ChannelKind kind) {
    bool printer = kind == ChannelKind::Printer;
    int number = translateDeviceFailure(failure, printer, true);
    if (printer && number == err::deviceIoError) return err::deviceUnavailable;
    return number;
}

void useAsCharacterDevice(FileServices& files, ChannelRecord& record, const DeviceInfo& info) {
    // Every byte goes out at once, and nothing is ever cut.
    record.isCharacterDevice = true;
    record.bufferSize = 1;
    if (FileResult result = info.isTerminal ? files.setRawOutput(record.handle) : FileResult(); result.failed()) {
        files.close(record.handle);  // already failing: result not checked
        fail(record, err::deviceIoError, result.reason);
    }
}

// A printer or serial port: its device, where the system keeps it, written
// byte by byte.
void openPort(FileServices& files, Port port, int number, ChannelRecord& record) {
    std::vector<std::string> paths = files.portPaths(port, number);
    std::string path;
    FileResult opened(FileFailure::NotFound, {});
    for (const std::string& candidate : paths) {
        path = candidate;
        opened = files.openExisting(path);
        if (opened.failure != FileFailure::NotFound && opened.failure != FileFailure::PathNotFound) break;
    }
    if (opened.failure == FileFailure::Interrupted) throw InterruptedCall{};
    // Not there, or refused by the system: either way the device cannot be had.
    if (opened.failed()) fail(record, err::deviceUnavailable, opened.reason);
    record.handle = opened.handle();
    record.pathName = path;

    DeviceInfo info;
    if (files.deviceInfo(record.handle, info).failed()) info = DeviceInfo{};
    useAsCharacterDevice(files, record, info);
}

}  // namespace

FileChannels::FileChannels(FileServices& files, ScreenDevice& screen, Process& process)
    : files_(files), screen_(screen), process_(process) {}

ChannelRecord* FileChannels::channel(int number) {
    if (number < 1 || number > maxChannel) return nullptr;
    return channels_[number].get();
}

int FileChannels::firstOpen() const {
    for (int number = 1; number <= maxChannel; ++number)
        if (channels_[number]) return number;
    return 0;
}

void FileChannels::erase(int number) { channels_[number].reset(); }

void FileChannels::openForOutput(std::string_view name, int number) {
    if (name.empty()) raiseError(err::badFileNameOrNumber);
    ChannelRecord record;
    record.number = number;
    record.typedName = name;
    OutputName resolved;
    try {
        resolved = resolveOutputName(name, files_);
    } catch (RunTimeError& error) {
        error.place().name = record.typedName;
        error.place().advice = shellExpansionAdvice(name);
        throw;
    }
    if (number < 1 || number > maxChannel) raiseError(err::badFileNameOrNumber);
    if (channels_[number]) raiseError(err::fileAlreadyOpen);

    if (resolved.device) {
        openDevice(resolved, record);
    } else {
        try {
            openPath(resolved.pathName, record);
        } catch (RunTimeError& error) {
            error.place().advice = shellExpansionAdvice(name);
            throw;
        }
    }
    record.buffer.resize(record.bufferSize);
    lastOpened_ = record.typedName;
    channels_[number] = std::make_unique<ChannelRecord>(std::move(record));
}

void FileChannels::openPath(const std::string& path, ChannelRecord& record) {
    // The open of the existing file decides every refusal, as it always did,
    // before anything is created.
    FileResult opened = files_.openExisting(path);
    bool existed = true;
    if (opened.failure == FileFailure::NotFound) {
        existed = false;
        opened = files_.create(path);
        if (opened.failure == FileFailure::Exists) {
            // Made meanwhile, or a symbolic link to a file that is not there.
            opened = files_.openExisting(path);
            existed = !opened.failed();
            if (opened.failure == FileFailure::NotFound) fail(record, err::fileNotFound, opened.reason);
        }
        if (opened.failure == FileFailure::Interrupted) throw InterruptedCall{};
        if (opened.failed()) fail(record, createErrorNumber(opened.failure), opened.reason);
    } else if (opened.failure == FileFailure::Interrupted) {
        throw InterruptedCall{};
    } else if (opened.failed()) {
        fail(record, openErrorNumber(opened.failure), opened.reason);
    }
    const int handle = opened.handle();
    record.kind = ChannelKind::DiskFile;
    record.handle = handle;
    record.width = 255;
    record.pathName = path;

    DeviceInfo info;
    if (files_.deviceInfo(handle, info).failed()) info = DeviceInfo{};
    if (info.isBlockDevice) {
        // A whole disk: written as a file it would lose what it holds.
        files_.close(handle);  // nothing written: result not checked
        fail(record, err::pathFileAccessError, "a block device, a whole disk: it is never written as a file");
    }
    if (info.isCharacterDevice)
        useAsCharacterDevice(files_, record, info);
    else if (existed)
        replaceOrWriteInPlace(record);
    else
        record.truncatePending = true;
}

namespace {

// Why an existing file is written in place rather than replaced: what the
// board's file has that a new one put in its place could not keep. Each is
// told on standard error.
constexpr std::string_view secondLink = "it has another link, which a new file would not be";
constexpr std::string_view ownAccessList = "it has an access list, which a new file would not get";
constexpr std::string_view notDeletable = "its access list does not let this user delete it, as replacing it would";
constexpr std::string_view mountedOnItsName = "it is mounted on its name, where no other file can be put";
constexpr std::string_view ownerNotKept = "a new file cannot be given its owner, group and mode";
constexpr std::string_view directoryAccessList = "a new file would get the directory's access list";
constexpr std::string_view directoryClosed = "the directory takes no new file from this user";

}  // namespace

// An existing file is replaced whole at the run's close: until then it stays
// as it is, for the board and its callers. Only where a new file could not
// keep what the old one has (a second link, an access list, its owner, its
// own mount) or the directory takes no new file from the user is the file
// written in place, and standard error says why; even then the run writes a
// staged copy, and the live file is written only at the run's close. Any
// other failure to make the new file (no handle, no room, no inode, an I/O
// error) is the open's failure: writing in place then would lose the old
// file to a run that ends early.
void FileChannels::replaceOrWriteInPlace(ChannelRecord& record) {
    watch(record);
    std::string_view inPlace = replaceBeside(record);
    if (inPlace.empty()) return;
    process_.writeNotice(ErrorLine::about(record.typedName, "written in place: " + std::string(inPlace)));
    stageInPlace(record);
}

namespace {

constexpr std::size_t blockSize = 65536;  // the bytes a copy or a digest reads at once

// The digest of a file's bytes, read through a handle from its start; false
// when they cannot be read.
bool digestOf(FileServices& files, int handle, std::uint64_t& digest) {
    // Room for a block, its pages touched only as bytes arrive.
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
    FileDigest bytes;
    std::uint64_t offset = 0;
    for (;;) {
        FileResult got = files.readAt(handle, offset, block.get(), blockSize);
        if (got.failed()) return false;
        if (got.value == 0) break;
        const auto count = static_cast<std::size_t>(got.value);
        bytes.add(block.get(), count);
        offset += count;
    }
    digest = bytes.value();
    return true;
}

}  // namespace

void FileChannels::watch(ChannelRecord& record) {
    FileFacts facts;
    FileIdentity now;
    if (files_.fileFacts(record.handle, facts).failed()) return;
    // A system that cannot say what a path leads to cannot be checked.
    if (files_.pathIdentity(record.pathName, now).failure == FileFailure::Unsupported) return;
    record.watched = true;
    record.liveIdentity = facts.identity;
    FileResult reader = files_.reopenForReading(record.handle);
    if (!reader.failed()) {
        record.liveReader = reader.handle();
        if (!digestOf(files_, record.liveReader, record.liveDigest)) {
            files_.close(record.liveReader);  // read only: result not checked
            record.liveReader = -1;
        }
    }
    // The file the run started from, read before the path prompt: the one
    // opened must still be it (a link put at its name, or another write,
    // would send the run's answers over a file they were not read from).
    if (expected_ && expected_->pathName == record.pathName)
        record.changedBeforeOpen =
            facts.identity != expected_->identity || (record.liveReader >= 0 && record.liveDigest != expected_->digest);
}

bool FileChannels::changedSinceOpen(const ChannelRecord& record) {
    if (!record.watched) return false;
    if (record.changedBeforeOpen) return true;
    FileIdentity now;
    if (files_.pathIdentity(record.pathName, now).failed() || now != record.liveIdentity) return true;
    // Bytes that cannot be read again leave the identity alone to tell.
    std::uint64_t digest = 0;
    return record.liveReader >= 0 && digestOf(files_, record.liveReader, digest) && digest != record.liveDigest;
}

void FileChannels::dropLive(ChannelRecord& record) {
    if (record.liveHandle >= 0) files_.close(record.liveHandle);  // never written: result not checked
    if (record.liveReader >= 0) files_.close(record.liveReader);  // read only: result not checked
    record.liveHandle = -1;
    record.liveReader = -1;
}

void FileChannels::stageInPlace(ChannelRecord& record) {
    std::string target;
    if (FileResult result = files_.resolveLink(record.pathName, target); result.failed())
        refuseReplacement(record, result);
    StagedCopy staged;
    FileResult made = files_.createStaged(target, staged);
    if (made.failure == FileFailure::Unsupported) {
        // In place from the first flush, as the PC wrote it.
        record.truncatePending = true;
        return;
    }
    if (made.failed()) refuseReplacement(record, made);
    record.staged = true;
    record.liveHandle = record.handle;
    record.handle = made.handle();
    record.replacementPath = staged.path;
    record.replacedPath = target;
    if (staged.place == StagedPlace::Beside && !staged.lostAtRestart) return;
    std::string words = "the new questionnaire is written first to " + staged.path;
    if (staged.place == StagedPlace::SameFileSystem) words += ", on the same file system";
    if (staged.place == StagedPlace::Elsewhere) words += ", on another file system";
    if (staged.lostAtRestart) words += ", which keeps no file across a restart";
    process_.writeNotice(ErrorLine::about(record.typedName, words));
}

std::string_view FileChannels::replaceBeside(ChannelRecord& record) {
    FileFacts old;
    if (FileResult result = files_.fileFacts(record.handle, old); result.failed()) refuseReplacement(record, result);
    if (old.links != 1) return secondLink;
    if (old.hasAccessList) return ownAccessList;
    if (old.deleteRefused) return notDeletable;
    if (old.mountRoot) return mountedOnItsName;
    std::string target;
    if (FileResult result = files_.resolveLink(record.pathName, target); result.failed())
        refuseReplacement(record, result);
    std::string created;
    FileResult made = files_.createBeside(target, created);
    if (made.failure == FileFailure::AccessRefused) return directoryClosed;
    if (made.failed()) refuseReplacement(record, made);
    const int handle = made.handle();
    FileResult given = files_.setOwnerAndMode(handle, old);
    FileFacts fresh;
    if (!given.failed()) given = files_.fileFacts(handle, fresh);
    // The system may take the call and not all of it (a set-group-id bit).
    const bool kept = !given.failed() && fresh.owner == old.owner && fresh.group == old.group &&
                      fresh.mode == old.mode && fresh.access == old.access;
    std::string_view inPlace;
    if (given.failure == FileFailure::AccessRefused || (!given.failed() && !kept))
        inPlace = ownerNotKept;
    else if (kept && fresh.hasAccessList)
        inPlace = directoryAccessList;
    if (given.failed() || !inPlace.empty()) {
        files_.close(handle);  // never written: results not checked
        files_.remove(created);
        if (inPlace.empty()) refuseReplacement(record, given);
        return inPlace;
    }
    files_.close(record.handle);  // only opened, never written: result not checked
    record.handle = handle;
    record.replacementPath = created;
    record.replacedPath = target;
    return {};
}

void FileChannels::refuseReplacement(ChannelRecord& record, const FileResult& result) {
    files_.close(record.handle);  // the old file, only opened: result not checked
    dropLive(record);
    if (result.failure == FileFailure::Interrupted) throw InterruptedCall{};
    fail(record, createErrorNumber(result.failure), result.reason);
}

void FileChannels::openDevice(const OutputName& name, ChannelRecord& record) {
    const DeviceRow& row = deviceRow(*name.device);
    if (row.refusal != 0) fail(record, row.refusal);
    record.kind = row.kind;
    record.width = row.width == 0 ? screen_.width() : row.width;
    record.lineEnd = row.lineEnd;
    if (row.port) openPort(files_, *row.port, row.portNumber, record);
}

void FileChannels::printItem(ChannelRecord& channel, std::string_view text) {
    if (channel.kind == ChannelKind::Screen) {
        screen_.printItem(text);
        return;
    }
    if (channel.width != 255) {
        int column = channel.column;
        bool fits = text.size() <= 255 && static_cast<int>(text.size()) <= channel.width - column;
        if (!fits && column != 0) lineEnd(channel);
    }
    if (!takesBlocks(channel)) {
        for (char c : text) writeByte(channel, static_cast<std::uint8_t>(c));
        return;
    }
    putBlock(channel, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void FileChannels::putBlock(ChannelRecord& channel, const std::uint8_t* bytes, std::size_t count) {
    // A disk file takes the bytes in pieces that fill its buffer, flushed at
    // the same points as byte by byte: when a byte arrives at a full buffer.
    while (count > 0) {
        if (channel.fill == channel.bufferSize) flush(channel);
        const std::size_t piece = std::min(count, channel.bufferSize - channel.fill);
        std::memcpy(channel.buffer.data() + channel.fill, bytes, piece);
        channel.fill += piece;
        advanceColumn(channel, bytes, piece);
        bytes += piece;
        count -= piece;
    }
}

void FileChannels::lineEnd(ChannelRecord& channel) {
    static constexpr std::uint8_t crLf[] = {0x0D, 0x0A};
    switch (channel.lineEnd) {
    case LineEnd::ScreenLine: screen_.newLine(); return;
    case LineEnd::Cr: writeByte(channel, 0x0D); break;
    case LineEnd::CrLf:
        if (takesBlocks(channel) && channel.bufferSize - channel.fill >= sizeof crLf) {
            // Both bytes fit without a flush: the line end of nearly every line.
            std::memcpy(channel.buffer.data() + channel.fill, crLf, sizeof crLf);
            channel.fill += sizeof crLf;
            channel.column = 0;
        } else if (takesBlocks(channel)) {
            putBlock(channel, crLf, sizeof crLf);
        } else {
            writeByte(channel, crLf[0]);
            writeByte(channel, crLf[1]);
        }
        break;
    }
    if (channel.isCharacterDevice) flush(channel);
}

void FileChannels::advanceColumn(ChannelRecord& channel, const std::uint8_t* bytes, std::size_t count) {
    // Mostly there is no byte below 20h (so no carriage return either), and
    // each byte adds one: one test over the blocks tells, the last block
    // taken where it ends, over bytes already tested.
    const auto* text = reinterpret_cast<const char*>(bytes);
    unsigned column = channel.column;
    if (count >= bytescan::blockSize) {
        bytescan::Block below = bytescan::load(text + count - bytescan::blockSize) < 0x20;
        for (std::size_t i = 0; i + bytescan::blockSize <= count; i += bytescan::blockSize)
            below |= bytescan::load(text + i) < 0x20;
        if (bytescan::bitsOf(below) == 0) {
            channel.column = static_cast<std::uint8_t>(column + count);
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == 0x0D)
            column = 0;
        else if (bytes[i] >= 0x20)
            ++column;
    }
    channel.column = static_cast<std::uint8_t>(column);
}

void FileChannels::writeByte(ChannelRecord& channel, std::uint8_t byte) {
    switch (channel.kind) {
    case ChannelKind::Screen: screen_.putChar(byte); return;
    case ChannelKind::Console:
        // Direct console output: standard output when that is redirected,
        // else drawn on the display, so the terminal's picture stays whole.
        if (byte != 0xFF) screen_.writeDirect(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        break;
    default:
        if (channel.isCharacterDevice && byte == 0x1A) return;
        if (channel.fill == channel.bufferSize) flush(channel);
        channel.buffer[channel.fill++] = byte;
        break;
    }
    if (byte == 0x0D)
        channel.column = 0;
    else if (byte >= 0x20)
        ++channel.column;
}

void FileChannels::flush(ChannelRecord& channel) {
    if (channel.handle < 0) return;
    // The buffer counts as empty before anything is tried, so that bytes
    // whose flush failed are never written again by a later one.
    std::size_t count = channel.fill;
    channel.fill = 0;
    if (channel.truncatePending) {
        channel.truncatePending = false;
        if (FileResult result = files_.truncateHere(channel.handle); result.failed())
            fail(channel, writeErrorNumber(result.failure), result.reason);
    }
    if (count == 0) return;
    FileResult written = files_.write(channel.handle, channel.buffer.data(), count);
    if (!written.failed() && written.value > 0) channel.bytesWritten += static_cast<std::uint64_t>(written.value);
    if (!written.failed() && written.value == static_cast<long>(count)) return;
    if (written.failure == FileFailure::Interrupted) {
        // Nothing more goes to a descriptor that stopped moving: not even
        // the close-time flush.
        release(channel);
        throw InterruptedCall{};
    }
    bool cutShort = !written.failed();
    int number;
    if (channel.isCharacterDevice)
        number = cutShort ? err::deviceIoError : deviceWriteErrorNumber(written.failure, channel.kind);
    else
        number = cutShort ? err::diskFull : writeErrorNumber(written.failure);
    // A write cut short (a full disk) also gives up the file; a refused one
    // leaves it open with an empty buffer for the termination to close.
    if (cutShort || number == err::diskFull) failAndRelease(channel, number, written.reason);
    fail(channel, number, written.reason);
}

// A file being replaced that will not be: it stays beside the old one, which
// is left as it was, and the sysop is told its name. One that never got a
// byte is removed, unless the run's close made it complete.
void FileChannels::keepReplacement(const ChannelRecord& channel, bool complete, KeptBecause because) {
    if (channel.replacementPath.empty()) return;
    if (channel.bytesWritten == 0 && !complete && !complete_) {
        files_.remove(channel.replacementPath);  // holds nothing: result not checked
        return;
    }
    kept_.newCopy = channel.replacementPath;
    kept_.name = channel.typedName;
    kept_.path = channel.pathName;
    kept_.target = channel.replacedPath;
    kept_.inPlace = channel.staged;
    kept_.complete = complete || complete_;
    kept_.because = because;
}

void FileChannels::release(ChannelRecord& channel) {
    if (channel.handle >= 0) files_.close(channel.handle);  // already failing: result not checked
    dropLive(channel);
    // A flush that failed lost bytes: what is kept is not all of it.
    keepReplacement(channel, false);
    kept_.complete = false;
    erase(channel.number);
}

void FileChannels::failAndRelease(ChannelRecord& channel, int number, const std::string& reason) {
    RunTimeError error(number, channel.typedName, reason);
    release(channel);
    throw error;
}

void FileChannels::closeChannel(int number, bool putInPlace) { close(number, true, putInPlace); }

void FileChannels::closeAllChannels() {
    for (int number = firstOpen(); number != 0; number = firstOpen()) close(number, false, false);
}

void FileChannels::close(int number, bool runFinished, bool putInPlace) {
    ChannelRecord* found = channel(number);
    if (!found) return;
    ChannelRecord& record = *found;
    if (record.handle < 0) {  // the screen and the console hold no handle
        erase(number);
        return;
    }
    try {
        flush(record);
    } catch (const RunTimeError&) {
        if (channel(number)) release(record);
        throw;
    }
    if (!record.replacementPath.empty() && runFinished) {
        if (!putInPlace) {
            keepComplete(record, KeptBecause::ScriptMisfit);
            return;
        }
        replace(record);
        return;
    }
    if (!record.isCharacterDevice) files_.seekToEnd(record.handle);
    int handle = record.handle;
    bool device = record.isCharacterDevice;
    bool printer = record.kind == ChannelKind::Printer;
    std::string typedName = record.typedName;
    dropLive(record);
    keepReplacement(record, false);
    erase(number);
    if (FileResult result = files_.close(handle); result.failed())
        throw RunTimeError(
            device ? translateDeviceFailure(result.failure, printer, true) : closeErrorNumber(result.failure),
            typedName, result.reason);
}

void FileChannels::keepComplete(ChannelRecord& channel, KeptBecause because) {
    ChannelRecord record = std::move(channel);
    erase(record.number);
    dropLive(record);
    // Kept whole on the disk, so that the command that puts it in place
    // puts the whole of it there.
    FileResult result = files_.sync(record.handle);
    FileResult closed = files_.close(record.handle);
    if (!result.failed()) result = closed;
    keepReplacement(record, !result.failed(), because);
    if (result.failed()) fail(record, closeErrorNumber(result.failure), result.reason);
}

// The end of a run that wrote a replacement: its bytes on the disk, then the
// one rename that swaps it in. Before the rename, any failure leaves the old
// file as it was and keeps the complete new one under its own name; after
// it, a failure says the new one is in place.
void FileChannels::replace(ChannelRecord& channel) {
    if (channel.staged) {
        writeOverLive(channel);
        return;
    }
    ChannelRecord record = std::move(channel);
    erase(record.number);
    // A wait the break cut short (a flush or a rename on a slow share) ends
    // the run as the break does; the complete new file is kept all the same.
    const auto keepAndFail = [&](const FileResult& failed, int number) {
        keepReplacement(record, true);
        if (failed.failure == FileFailure::Interrupted) throw InterruptedCall{};
        fail(record, number, failed.reason);
    };
    FileResult result = files_.sync(record.handle);
    if (result.failed()) {
        files_.close(record.handle);  // already failing: result not checked
        dropLive(record);
        keepAndFail(result, writeErrorNumber(result.failure));
    }
    if (result = files_.close(record.handle); result.failed()) {
        dropLive(record);
        keepAndFail(result, closeErrorNumber(result.failure));
    }
    // Nothing takes the place of a file that is no longer the one opened.
    // (Between this look and the rename a window of a moment remains.)
    const bool changed = changedSinceOpen(record);
    dropLive(record);
    if (changed) {
        keepReplacement(record, true, KeptBecause::ChangedMeanwhile);
        return;
    }
    if (result = files_.rename(record.replacementPath, record.replacedPath); result.failed())
        keepAndFail(result, closeErrorNumber(result.failure));
    // After the rename the new questionnaire is in place, whatever follows:
    // only its directory entry may not be on the disk yet.
    if (result = files_.syncDirectory(record.replacedPath); result.failed()) {
        kept_.unconfirmed = record.pathName;
        fail(record, closeErrorNumber(result.failure), result.reason);
    }
}

namespace {

// Copies `from` (from its start) to `to` at the same offsets, and returns the
// bytes copied, or the failure: of the read (`readFailed`) or of the write,
// where a write cut short is DiskFull.
FileResult copyAt(FileServices& files, int from, int to, std::uint64_t& copied, bool& readFailed) {
    // Room for a block, its pages touched only as bytes arrive.
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
    copied = 0;
    for (;;) {
        FileResult got = files.readAt(from, copied, block.get(), blockSize);
        readFailed = got.failed();
        if (got.failed()) return got;
        if (got.value == 0) return {};
        const auto count = static_cast<std::size_t>(got.value);
        FileResult put = files.writeAt(to, copied, block.get(), count);
        if (put.failed()) return put;
        if (put.value != got.value) return {FileFailure::DiskFull, put.reason.empty() ? "written short" : put.reason};
        copied += count;
    }
}

}  // namespace

// The end of a run whose file must be written in place. The staged copy is
// on the disk first, then a copy of the old bytes beside it; only then is
// the live file written over, through the handle of the open (so it keeps
// its inode, owner, links, access list and mount), and synced; and only then
// are the two copies removed. At every moment one whole questionnaire, old
// or new, is on the disk, and a failure names where each one is.
void FileChannels::writeOverLive(ChannelRecord& channel) {
    ChannelRecord record = std::move(channel);
    erase(record.number);
    // Before the live file changes: the staged copy whole on the disk.
    auto keepStaged = [&](const FileResult& result, int number) {
        files_.close(record.handle);  // already failing: result not checked
        dropLive(record);
        keepReplacement(record, true);
        fail(record, number, result.reason);
    };
    if (FileResult result = files_.sync(record.handle); result.failed())
        keepStaged(result, writeErrorNumber(result.failure));
    if (FileResult result = files_.syncDirectory(record.replacementPath); result.failed())
        keepStaged(result, closeErrorNumber(result.failure));
    if (changedSinceOpen(record)) {
        files_.close(record.handle);  // synced already: result not checked
        dropLive(record);
        keepReplacement(record, true, KeptBecause::ChangedMeanwhile);
        return;
    }
    // The old bytes beside the staged copy, where the live file can be read.
    std::string backup;
    if (record.liveReader >= 0) {
        FileResult made = files_.createBackup(record.replacedPath, record.replacementPath, backup);
        if (made.failed()) keepStaged(made, createErrorNumber(made.failure));
        const int handle = made.handle();
        std::uint64_t copied = 0;
        bool readFailed = false;
        FileResult result = copyAt(files_, record.liveReader, handle, copied, readFailed);
        if (!result.failed()) result = files_.sync(handle);
        FileResult closed = files_.close(handle);
        if (!result.failed()) result = closed;
        if (!result.failed()) result = files_.syncDirectory(backup);
        if (result.failed()) {
            files_.remove(backup);  // not whole: result not checked
            keepStaged(result, readFailed ? err::deviceIoError : writeErrorNumber(result.failure));
        }
    }
    // The live file written over from the staged copy, and cut to its size.
    std::uint64_t copied = 0;
    bool readFailed = false;
    FileResult result = copyAt(files_, record.handle, record.liveHandle, copied, readFailed);
    if (!result.failed()) result = files_.setSize(record.liveHandle, copied);
    if (!result.failed()) result = files_.sync(record.liveHandle);
    if (!result.failed()) {
        const int live = record.liveHandle;
        record.liveHandle = -1;
        result = files_.close(live);
    }
    if (result.failed()) {
        files_.close(record.handle);  // on the disk already: result not checked
        dropLive(record);
        keepReplacement(record, true);
        kept_.oldCopy = backup;
        kept_.liveDamaged = true;
        fail(record, readFailed ? err::deviceIoError : writeErrorNumber(result.failure), result.reason);
    }
    dropLive(record);
    files_.close(record.handle);            // read only since its sync: result not checked
    files_.remove(record.replacementPath);  // the live file holds it now: result not checked
    if (!backup.empty()) files_.remove(backup);
}

}  // namespace question
