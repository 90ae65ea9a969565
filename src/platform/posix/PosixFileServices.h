#pragma once
// File services over open, write, lseek, close and fstat.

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

private:
    // Terminals switched to raw output, with the settings to give back.
    std::map<int, termios> rawTerminals_;
};

}  // namespace question
