#pragma once
// The operating system's file calls as the questionnaire channel needs them.
// Every call returns a non-negative result, or a negated errno value; the
// console turns errno values into its run-time error numbers. -EINTR is no
// failure: an open or a write that waited was cut short by a signal that ends
// the run, and the run ends as that signal ends it.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace question {

// errno values a C library may lack (Windows' names no empty drive, unknown
// medium or exceeded quota); file services there report these numbers.
#ifdef ENOMEDIUM
inline constexpr int errnoNoMedium = ENOMEDIUM;
inline constexpr int errnoMediumType = EMEDIUMTYPE;
inline constexpr int errnoQuota = EDQUOT;
#else
inline constexpr int errnoNoMedium = 200;
inline constexpr int errnoMediumType = 201;
inline constexpr int errnoQuota = 202;
#endif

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
    // Where the system says who may use a file by a list of its own
    // (Windows), that list in the system's text form; a new file must get it.
    std::string access;
};

// The PC's printer and serial ports, each numbered from 1.
enum class Port : std::uint8_t { Printer, Serial };

class FileServices {
public:
    virtual ~FileServices() = default;

    // The names of a port's device, in the order to try: the next is tried
    // when one is not there.
    virtual std::vector<std::string> portPaths(Port port, int number) const = 0;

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
    // Gives an open file an owner, a group, permission bits and access list.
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
