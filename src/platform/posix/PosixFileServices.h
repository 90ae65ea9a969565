#pragma once
// File services over open, write, lseek, close and fstat, and the
// replacement of a whole file by fsync and rename, and the staged copy of a
// file that must be written in place.

#include <map>
#include <termios.h>

#include "platform/FileServices.h"

namespace question {

class PosixFileServices : public FileServices {
public:
    ~PosixFileServices() override;

    FileResult openExisting(const std::string& path) override;
    FileResult create(const std::string& path) override;
    FileResult probeNewFile(const std::string& path) override;
    FileResult write(int handle, const std::uint8_t* bytes, std::size_t count) override;
    FileResult truncateHere(int handle) override;
    FileResult seekToEnd(int handle) override;
    FileResult close(int handle) override;
    FileResult deviceInfo(int handle, DeviceInfo& info) override;
    FileResult setRawOutput(int handle) override;
    FileResult currentDirectory(std::string& directory) override;
    FileResult readWhole(const std::string& path, std::string& bytes) override;
    std::vector<std::string> portPaths(Port port, int number) const override;
    FileResult fileFacts(int handle, FileFacts& facts) override;
    FileResult resolveLink(const std::string& path, std::string& target) override;
    FileResult createBeside(const std::string& target, std::string& created) override;
    FileResult setOwnerAndMode(int handle, const FileFacts& facts) override;
    FileResult sync(int handle) override;
    FileResult rename(const std::string& from, const std::string& to) override;
    FileResult syncDirectory(const std::string& path) override;
    FileResult remove(const std::string& path) override;
    FileResult pathIdentity(const std::string& path, FileIdentity& identity) override;
    FileResult reopenForReading(int handle) override;
    FileResult readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override;
    FileResult writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override;
    FileResult setSize(int handle, std::uint64_t size) override;
    FileResult createStaged(const std::string& target, StagedCopy& staged) override;
    FileResult createBackup(const std::string& target, const std::string& staged, std::string& created) override;

private:
    // Terminals switched to raw output, with the settings to give back.
    std::map<int, termios> rawTerminals_;
};

}  // namespace question
