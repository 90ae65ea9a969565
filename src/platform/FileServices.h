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
    bool isBlockDevice = false;  // a disk itself, never to be written as a file
};

// Who owns an open file and who may read it: what a file written to take its
// place must keep.
struct FileFacts {
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0644;  // permission bits, set-id and sticky bits included
    unsigned links = 1;
    bool hasAccessList = false;  // an access control list beyond the mode bits, or no way to tell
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

    // Replacing a file whole: a new file is written beside it and renamed
    // over it at the end, so that a reader sees the old file or the new one,
    // never a part.

    virtual int fileFacts(int handle, FileFacts& facts) = 0;
    // The file a path names, symbolic links followed (the path itself when it
    // is no link); returns 0 or a negated errno.
    virtual int resolveLink(const std::string& path, std::string& target) = 0;
    // Creates a new file in the directory of `target`, under a unique name
    // made from target's own that says what it is, readable and writable by
    // its owner only, open for writing. Returns a handle; `created` is its path.
    virtual int createBeside(const std::string& target, std::string& created) = 0;
    // Gives an open file an owner, a group and permission bits.
    virtual int setOwnerAndMode(int handle, const FileFacts& facts) = 0;
    // Waits until the file's bytes are on the disk.
    virtual int sync(int handle) = 0;
    // Puts `from` in the place of `to` in one step.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // Waits until the directory entry of `path` is on the disk.
    virtual int syncDirectory(const std::string& path) = 0;
    virtual int remove(const std::string& path) = 0;
};

}  // namespace question
