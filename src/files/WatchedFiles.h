#pragma once
// The file services of a run, watched: which questionnaire the run opens and
// what it held before, so that the end of the run can say what it changed.
// In a check (--check) the run writes nothing and creates nothing: every
// open is tested as the run would make it (an existing file opened, and
// closed again untouched; a new one asked of its directory without making
// it), and every byte the run writes goes to memory instead.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileServices.h"

namespace question {

class WatchedFiles final : public FileServices {
public:
    enum class Mode { Watch, Check };
    WatchedFiles(FileServices& files, Mode mode) : files_(files), mode_(mode) {}
    // How a run watches its files: a check writes nothing; a run at the
    // keyboard watches the file it replaces, to say what it changed; any
    // other run is not watched.
    static std::optional<Mode> modeOfRun(bool check, bool atKeyboard) {
        if (check) return Mode::Check;
        if (atKeyboard) return Mode::Watch;
        return std::nullopt;
    }

    // The path of the questionnaire the run opened (its first open), empty
    // when it opened none; whether a file was there; its bytes then, or
    // nothing with the reason when they could not be read.
    const std::string& openedPath() const { return openedPath_; }
    bool existed() const { return existed_; }
    const std::optional<std::string>& oldBytes() const { return oldBytes_; }
    const std::string& oldBytesReason() const { return oldReason_; }
    // A check: the bytes the run wrote to the questionnaire (to the file
    // put in its place, where the run replaces it).
    std::string writtenBytes() const;

    std::vector<std::string> portPaths(Port port, int number) const override { return files_.portPaths(port, number); }
    FileResult openExisting(const std::string& path) override;
    FileResult create(const std::string& path) override;
    FileResult write(int handle, const std::uint8_t* bytes, std::size_t count) override;
    FileResult truncateHere(int handle) override;
    FileResult seekToEnd(int handle) override;
    FileResult close(int handle) override;
    FileResult deviceInfo(int handle, DeviceInfo& info) override;
    FileResult setRawOutput(int handle) override;
    FileResult currentDirectory(std::string& directory) override { return files_.currentDirectory(directory); }
    FileResult readWhole(const std::string& path, std::string& bytes) override { return files_.readWhole(path, bytes); }
    FileResult driveDirectory(char drive, std::string& directory) override {
        return files_.driveDirectory(drive, directory);
    }
    std::size_t longestPath() const override { return files_.longestPath(); }
    FileResult fileFacts(int handle, FileFacts& facts) override;
    FileResult resolveLink(const std::string& path, std::string& target) override {
        return files_.resolveLink(path, target);
    }
    FileResult createBeside(const std::string& target, std::string& created) override;
    FileResult setOwnerAndMode(int handle, const FileFacts& facts) override;
    FileResult sync(int handle) override;
    FileResult rename(const std::string& from, const std::string& to) override;
    FileResult syncDirectory(const std::string& path) override;
    FileResult remove(const std::string& path) override;
    FileResult pathIdentity(const std::string& path, FileIdentity& identity) override {
        return files_.pathIdentity(path, identity);
    }
    FileResult reopenForReading(int handle) override;
    FileResult readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override;
    FileResult writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override;
    FileResult setSize(int handle, std::uint64_t size) override;
    FileResult createStaged(const std::string& target, StagedCopy& staged) override;
    FileResult createBackup(const std::string& target, const std::string& staged, std::string& created) override;
    FileResult probeNewFile(const std::string& path) override { return files_.probeNewFile(path); }

private:
    bool checking() const { return mode_ == Mode::Check; }
    // A handle of the check's own, which stands for a file it did not make.
    int standIn(const std::string& path);
    bool isStandIn(int handle) const { return handle >= firstStandIn; }
    void noteOpened(const std::string& path, bool existed);
    // A check asks the directory in place of creating.
    FileResult probe(const std::string& path);

    static constexpr int firstStandIn = 1 << 28;

    FileServices& files_;
    Mode mode_;
    std::string openedPath_;
    bool existed_ = false;
    std::optional<std::string> oldBytes_;
    std::string oldReason_;
    // A check: what the run wrote to each handle it wrote to, the names of
    // the stand-ins it made, the handle of the questionnaire itself, and
    // that of the new file made to take its place, if one was.
    std::map<int, std::string> buffers_;
    std::map<std::string, int> madeFiles_;
    int liveHandle_ = -1;
    int replacement_ = -1;
    int nextStandIn_ = firstStandIn;
};

}  // namespace question
