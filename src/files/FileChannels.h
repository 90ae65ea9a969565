#pragma once
// The file channels (the program only ever opens channel 1, the
// questionnaire): their buffers, the safe replacement of an existing file
// (or, where that cannot keep who may read it, a staged copy written over it
// in place at the end), the check that the file is still the one opened,
// line ends per device, and every failure as its run-time error.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/OutputNames.h"
#include "files/ScreenDevice.h"
#include "platform/FileServices.h"
#include "platform/Process.h"

namespace question {

struct ChannelRecord {
    int number = 0;
    ChannelKind kind = ChannelKind::DiskFile;
    int handle = -1;
    int width = 255;  // 255: unlimited
    LineEnd lineEnd = LineEnd::CrLf;
    bool isCharacterDevice = false;
    std::size_t bufferSize = 512;
    std::vector<std::uint8_t> buffer;
    std::size_t fill = 0;
    std::uint8_t column = 0;  // bytes of 20h and above since the last carriage return
    bool truncatePending = false;
    std::string pathName;
    std::string typedName;  // the name as the sysop typed it, for the report on standard error
    // An existing file being replaced: the run writes `replacementPath`
    // beside it, and only its own close renames that over `replacedPath`
    // (the file itself, or a link's target). Both empty when written in place.
    std::string replacementPath;
    std::string replacedPath;
    // The file must be written in place: `replacementPath` is its staged
    // copy, which the run's close writes over it through `liveHandle`.
    bool staged = false;
    int liveHandle = -1;  // the live file, open for writing since the open
    // The live file as the open found it, checked at the run's close
    // before anything takes its place. `liveReader` reads its bytes (-1
    // where the system or its mode gives no way); `watched` is false where
    // the system cannot tell a file's identity.
    bool watched = false;
    FileIdentity liveIdentity;
    int liveReader = -1;
    std::uint64_t liveDigest = 0;
    // The file opened is not the one the run read before its open.
    bool changedBeforeOpen = false;
    std::uint64_t bytesWritten = 0;  // bytes that reached the file
};

// Why the file a run wrote was kept rather than put in place.
enum class KeptBecause : std::uint8_t {
    None,
    EndedEarly,        // the run ended before its close, or its last step failed
    ScriptMisfit,      // the answers on redirected input did not fit the interview
    ChangedMeanwhile,  // the file at the path is no longer the one the run opened
};

// What a run left where the sysop must be told of it: the new questionnaire
// it kept instead of putting it in place, the copy of the old bytes kept
// while a failed last step wrote over the live file, or a replacement whose
// directory the disk did not confirm.
struct KeptFiles {
    std::string newCopy;       // "" when none
    std::string oldCopy;       // "" when none
    std::string name;          // the questionnaire as the sysop typed it
    std::string path;          // ... as the run opened it
    std::string target;        // the file a rename would have replaced (a link's target)
    bool inPlace = false;      // it is put in place by a copy over the file, not a rename
    bool complete = false;     // newCopy holds the whole new questionnaire
    bool liveDamaged = false;  // the last step failed while writing over the live file
    std::string unconfirmed;   // a replaced questionnaire whose directory entry is not confirmed
    KeptBecause because = KeptBecause::None;
};

class FileChannels {
public:
    // Channels are numbered 1 to maxChannel.
    static constexpr int maxChannel = 255;

    FileChannels(FileServices& files, ScreenDevice& screen, Process& process);

    void openForOutput(std::string_view name, int number);
    // The run's own close: writes out what is buffered and closes; a file
    // being replaced is synced and renamed over the old one, or a staged
    // copy written over it in place, unless the file at its path is no
    // longer the one opened. With `putInPlace` false (a script that did not
    // fit the interview) the new file is kept beside the old one instead;
    // a new file is written all the same. A channel that is not open is
    // ignored.
    void closeChannel(int number, bool putInPlace = true);
    // Every line of the run has been handed to the channels: a file kept by
    // an early end from now on is complete.
    void markComplete() { complete_ = true; }
    // The file a run started from, as it was read before the path prompt:
    // should the run open that path, the file must still be that one (the
    // same identity and bytes), or its close replaces nothing.
    struct ReadFile {
        std::string pathName;
        FileIdentity identity;
        std::uint64_t digest = 0;
    };
    void expectAtOpen(ReadFile file) { expected_ = std::move(file); }
    // The close of a run that ends early: every open channel is closed as
    // closeChannel does, except that a file being replaced is left as it was
    // and the new one is kept beside it. When one fails, it is released all
    // the same, the error is raised, and the channels after it stay open for
    // the next call.
    void closeAllChannels();
    bool anyOpen() const { return firstOpen() != 0; }

    // The file left beside a questionnaire that was not replaced, holding
    // what the run wrote; empty when there is none.
    const std::string& keptFile() const { return kept_.newCopy; }
    // The questionnaire that file was to replace.
    const std::string& keptFileFor() const { return kept_.path; }
    // A questionnaire replaced by the run's close whose directory could not
    // be synced: the new file is in place, not known to be on the disk.
    const std::string& unconfirmedReplacement() const { return kept_.unconfirmed; }
    const KeptFiles& kept() const { return kept_; }
    // The name of the channel opened last, as the sysop typed it.
    const std::string& lastOpened() const { return lastOpened_; }

    // The open channel of that number, or null (also for a number out of range).
    ChannelRecord* channel(int number);

    // The print statement's pieces on a channel.
    void printItem(ChannelRecord& channel, std::string_view text);
    void lineEnd(ChannelRecord& channel);

private:
    void openDevice(const OutputName& name, ChannelRecord& record);
    void openPath(const std::string& path, ChannelRecord& record);
    void replaceOrWriteInPlace(ChannelRecord& record);
    // Notes the live file's identity and bytes, for the check at the end.
    void watch(ChannelRecord& record);
    // Sets the record up to write a staged copy of a file that must be
    // written in place; as today (in place from the first flush) where the
    // system cannot.
    void stageInPlace(ChannelRecord& record);
    // Whether the file at the record's path is no longer the one the open
    // found (another file, none, or other bytes).
    bool changedSinceOpen(const ChannelRecord& record);
    // Closes the handles the record keeps on the live file; results not
    // checked (never written).
    void dropLive(ChannelRecord& record);
    // Sets the record up to write a new file beside the old one; or why the
    // old one is written in place instead. Raises the open's error when the
    // new file cannot be made.
    std::string_view replaceBeside(ChannelRecord& record);
    // The new file cannot be made: the old one is closed as it was and the
    // open fails as a create does.
    [[noreturn]] void refuseReplacement(ChannelRecord& record, const FileResult& result);
    void writeByte(ChannelRecord& channel, std::uint8_t byte);
    // A disk file, whose bytes go into its buffer as they stand: runs of
    // them are copied in whole.
    static bool takesBlocks(const ChannelRecord& channel) {
        return channel.kind != ChannelKind::Screen && channel.kind != ChannelKind::Console &&
               !channel.isCharacterDevice;
    }
    void putBlock(ChannelRecord& channel, const std::uint8_t* bytes, std::size_t count);
    // The lowest number of an open channel, or 0.
    int firstOpen() const;
    void erase(int number);
    // `column` after these bytes went out (a carriage return sets it to 0).
    static void advanceColumn(ChannelRecord& channel, const std::uint8_t* bytes, std::size_t count);
    void flush(ChannelRecord& channel);
    void close(int number, bool runFinished, bool putInPlace);
    void replace(ChannelRecord& channel);
    void writeOverLive(ChannelRecord& record);
    // The run's close that keeps the complete new file beside the old one.
    void keepComplete(ChannelRecord& record, KeptBecause because);
    // `complete`: the run's close made it whole, so it is kept even empty.
    void keepReplacement(const ChannelRecord& channel, bool complete, KeptBecause because = KeptBecause::EndedEarly);
    void release(ChannelRecord& channel);
    [[noreturn]] void failAndRelease(ChannelRecord& channel, int number, const std::string& reason);

    FileServices& files_;
    ScreenDevice& screen_;
    Process& process_;  // its standard error, for a file written in place
    // The open channels by their number; a record stays where it is until
    // its channel is closed. The interview opens only #1, but the channels
    // are the print statement's own, numbered as the PC's are: any number
    // from 1 to 255 opens a channel of its own (another is error 52, one
    // open already error 55), and the close of a run that ends early walks
    // them in number order. A slot per number keeps those rules plain, for
    // 2 kB of null pointers.
    std::array<std::unique_ptr<ChannelRecord>, maxChannel + 1> channels_;
    KeptFiles kept_;
    bool complete_ = false;
    std::optional<ReadFile> expected_;
    std::string lastOpened_;
};

}  // namespace question
