#pragma once
// File services over open, write, lseek, close and fstat, and the
// replacement of a whole file by fsync and rename.

#include <map>
#include <termios.h>

#include "platform/FileServices.h"

namespace question {

class PosixFileServices : public FileServices {
public:
    ~PosixFileServices() override;

    int openExisting(const std::string& path) override;
    int create(const std::string& path) override;
    long write(int handle, const std::uint8_t* bytes, std::size_t count) override;
    int truncateHere(int handle) override;
    long seekToEnd(int handle) override;
    int close(int handle) override;
    int deviceInfo(int handle, DeviceInfo& info) override;
    int setRawOutput(int handle) override;
    int currentDirectory(std::string& directory) override;
    int fileFacts(int handle, FileFacts& facts) override;
    int resolveLink(const std::string& path, std::string& target) override;
    int createBeside(const std::string& target, std::string& created) override;
    int setOwnerAndMode(int handle, const FileFacts& facts) override;
    int sync(int handle) override;
    int rename(const std::string& from, const std::string& to) override;
    int syncDirectory(const std::string& path) override;
    int remove(const std::string& path) override;

private:
    // Terminals switched to raw output, with the settings to give back.
    std::map<int, termios> rawTerminals_;
};

}  // namespace question
