#pragma once
// The operating system's file calls as the questionnaire channel needs them.
// Every call returns a non-negative result, or a negated errno value; the
// console turns errno values into its run-time error numbers. -EINTR is no
// failure: an open or a write that waited was cut short by a signal that ends
// the run, and the run ends as that signal ends it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace question {

struct DeviceInfo {
    bool isCharacterDevice = false;  // a character device or a FIFO: written byte by byte
    bool isTerminal = false;
};

class FileServices {
public:
    virtual ~FileServices() = default;

    // Opens an existing file for writing, without truncating it. Returns a handle.
    virtual int openExisting(const std::string& path) = 0;
    // Creates a new file (it must not exist) with normal permissions, open for writing.
    virtual int create(const std::string& path) = 0;
    // Returns the number of bytes written, which may be fewer than asked.
    virtual long write(int handle, const std::uint8_t* bytes, std::size_t count) = 0;
    // Cuts the file at its current position.
    virtual int truncateHere(int handle) = 0;
    virtual long seekToEnd(int handle) = 0;
    virtual int close(int handle) = 0;
    virtual int deviceInfo(int handle, DeviceInfo& info) = 0;
    // Switches a terminal device to raw output for as long as it stays open.
    virtual int setRawOutput(int handle) = 0;
    // The current directory; returns 0 or a negated errno.
    virtual int currentDirectory(std::string& directory) = 0;
};

}  // namespace question
