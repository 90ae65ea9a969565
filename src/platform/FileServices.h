#pragma once
// The operating system's file calls as the questionnaire channel needs them.
// Every call gives a FileResult: its value, or the failure as one of the
// program's own classes with the system's words for it; the console turns
// the classes into its run-time error numbers. FileFailure::Interrupted is
// no failure of the file: an open or a write that waited was cut short by a
// signal that ends the run, and the run ends as that signal ends it.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace question {

// Why a file call failed, in the terms the run-time errors are told apart
// by. Each platform maps its own errors onto these.
enum class FileFailure : std::uint8_t {
    None,
    NotFound,       // no file of that name
    PathNotFound,   // a directory on the way is missing or is no directory
    Exists,         // the name of a new file is taken
    AccessRefused,  // the system refuses the file to this user
    IsDirectory,    // the name is a directory's
    ReadOnly,       // a write-protected disk or a read-only file system
    InUse,          // another program holds the file, or a lock on it
    NoFreeHandle,   // no handle left, for the program or the system
    BadName,        // a name too long, or too many links on the way
    NoDevice,       // no such device or unit
    NotReady,       // a drive with no medium in it, or a device not ready
    UnknownMedium,  // a medium the drive cannot read
    DiskFull,       // no room left on the disk (a printer: no paper)
    QuotaExceeded,  // the user's share of the disk is used up
    TooLarge,       // larger than the system lets a file grow
    TimedOut,       // a device that did not answer in time
    IoError,        // the disk or the device failed
    Interrupted,    // a wait cut short by a signal that ends the run
    Unsupported,    // the system's services do not do this: the caller does without
    Other,          // any other refusal
};

// What a file call gives: its value (a handle, a count of bytes, a position)
// when it worked, or its failure with the system's own reason, for the line
// a script reads on standard error.
struct FileResult {
    FileResult() = default;
    FileResult(long result) : value(result) {}  // NOLINT(google-explicit-constructor): a call that worked
    FileResult(FileFailure why, std::string text) : value(-1), failure(why), reason(std::move(text)) {}

    bool failed() const { return failure != FileFailure::None; }
    int handle() const { return static_cast<int>(value); }

    long value = 0;
    FileFailure failure = FileFailure::None;
    std::string reason;
};

struct DeviceInfo {
    bool isCharacterDevice = false;  // a character device or a FIFO: written byte by byte
    bool isTerminal = false;
    bool isBlockDevice = false;  // a disk itself, never to be written as a file
};

// What tells one file from another, and a file from itself changed: the file
// system it is on and its number there (the inode; the file ID on Windows),
// its size and the time of its last change, in the system's own units.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t fileId = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Where the staged copy of a file written in place could be made: beside the
// file, elsewhere on its file system, or only on another one (a private file
// under the directory for temporary files).
enum class StagedPlace : std::uint8_t { Beside, SameFileSystem, Elsewhere };

struct StagedCopy {
    std::string path;
    StagedPlace place = StagedPlace::Beside;
    // Its file system keeps nothing across a restart (a tmpfs).
    bool lostAtRestart = false;
};

// Who owns an open file and who may read it: what a file written to take its
// place must keep.
struct FileFacts {
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0644;  // permission bits, set-id and sticky bits included
    unsigned links = 1;
    bool hasAccessList = false;  // an access control list beyond the mode bits, or no way to tell
    // The file is a mount of its own (a file bound over its name): no other
    // file can be put in its place.
    bool mountRoot = false;
    // The user's own extended attributes (name, value), which a new file
    // carries too.
    std::vector<std::pair<std::string, std::string>> attributes;
    // Where the system says who may use a file by a list of its own
    // (Windows), that list in the system's text form; a new file must get it.
    std::string access;
    // The user may write the file but its access list lets them not delete
    // it (Windows), which putting another file in its place does.
    bool deleteRefused = false;
    // Which file it is, as it is now; all zero where the system does not say.
    FileIdentity identity;
};

// The PC's printer and serial ports, each numbered from 1.
enum class Port : std::uint8_t { Printer, Serial };

// The most bytes readWhole takes, and what is said of a file past it. A
// questionnaire is a few kilobytes; the bound keeps a file that never ends
// from taking all memory.
inline constexpr std::uint64_t largestWholeRead = std::uint64_t{1} << 30;
inline constexpr std::string_view pastLargestWholeRead = "larger than 1 GiB, the most a file is read up to";
inline constexpr std::string_view wholeReadOutOfMemory = "not enough memory to read it";

class FileServices {
public:
    virtual ~FileServices() = default;

    // The names of a port's device, in the order to try: the next is tried
    // when one is not there.
    virtual std::vector<std::string> portPaths(Port port, int number) const = 0;

    // Opens an existing file for writing, without truncating it. Returns a handle.
    virtual FileResult openExisting(const std::string& path) = 0;
    // Creates a new file (it must not exist) with normal permissions, open for writing.
    virtual FileResult create(const std::string& path) = 0;
    // Returns the number of bytes written, which may be fewer than asked.
    virtual FileResult write(int handle, const std::uint8_t* bytes, std::size_t count) = 0;
    // Cuts the file at its current position.
    virtual FileResult truncateHere(int handle) = 0;
    virtual FileResult seekToEnd(int handle) = 0;
    virtual FileResult close(int handle) = 0;
    virtual FileResult deviceInfo(int handle, DeviceInfo& info) = 0;
    // Switches a terminal device to raw output for as long as it stays open.
    virtual FileResult setRawOutput(int handle) = 0;
    // The current directory. Where the system keeps drives of its own
    // (Windows), it begins with its root, a drive ("C:\\tk\\work") or a
    // network share ("\\\\server\\share\\dir"), in the system's spelling.
    virtual FileResult currentDirectory(std::string& directory) = 0;
    // Reads a whole file (symbolic links followed) into `bytes`; a directory
    // or a device is refused, as it holds no file's bytes, and so is a file
    // of more than largestWholeRead bytes, or one that keeps giving bytes
    // past it (a /proc file, whose size says 0), or one that memory cannot hold.
    virtual FileResult readWhole(const std::string& path, std::string& bytes) = 0;
    // The current directory of a drive, where the system keeps one for each
    // (Windows): `drive` is its letter in capitals. No other system is asked.
    virtual FileResult driveDirectory(char drive, std::string& directory) {
        (void)drive;
        (void)directory;
        return {FileFailure::NoDevice, {}};
    }
    // The longest path the system opens.
    virtual std::size_t longestPath() const { return PATH_MAX - 1; }

    // Replacing a file whole: a new file is written beside it and renamed
    // over it at the end, so that a reader sees the old file or the new one,
    // never a part.

    virtual FileResult fileFacts(int handle, FileFacts& facts) = 0;
    // The file a path names, every symbolic link on the way followed: the
    // real path of its directory and its own name, or for a link the real
    // path of the file it names.
    virtual FileResult resolveLink(const std::string& path, std::string& target) = 0;
    // Creates a new file in the directory of `target`, under a unique name
    // made from target's own that says what it is, readable and writable by
    // its owner only, open for writing. Returns a handle; `created` is its path.
    virtual FileResult createBeside(const std::string& target, std::string& created) = 0;
    // Gives an open file the attributes, owner, group, permission bits and
    // access list of `facts`. AccessRefused: the owner or group cannot be
    // given.
    virtual FileResult setOwnerAndMode(int handle, const FileFacts& facts) = 0;
    // Waits until the file's bytes are on the disk.
    virtual FileResult sync(int handle) = 0;
    // Puts `from` in the place of `to` in one step.
    virtual FileResult rename(const std::string& from, const std::string& to) = 0;
    // Waits until the directory entry of `path` is on the disk.
    virtual FileResult syncDirectory(const std::string& path) = 0;
    virtual FileResult remove(const std::string& path) = 0;

    // Keeping a live file safe where it must be written in place: the run
    // writes a staged copy, and only its normal end writes that over the
    // live file through the handle of the open, after checking that the
    // file is still the one it opened. A system whose services say
    // Unsupported to these gets what it had without them: the file written
    // in place from the first flush, and no check at the end.

    // The identity of the file a path leads to now, every symbolic link on
    // the way followed. NotFound: nothing is there.
    virtual FileResult pathIdentity(const std::string& path, FileIdentity& identity) {
        (void)path;
        (void)identity;
        return unsupported();
    }
    // Opens the file an open handle names once more, for reading, with a
    // handle of its own. Returns that handle.
    virtual FileResult reopenForReading(int handle) {
        (void)handle;
        return unsupported();
    }
    // Reads up to `count` bytes from `offset`, without moving the handle's
    // position. Returns the number read, 0 at the end.
    virtual FileResult readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
        (void)handle, (void)offset, (void)bytes, (void)count;
        return unsupported();
    }
    // Writes `count` bytes at `offset`, without moving the handle's position.
    // Returns the number written, which may be fewer than asked.
    virtual FileResult writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
        (void)handle, (void)offset, (void)bytes, (void)count;
        return unsupported();
    }
    // Makes an open file `size` bytes long.
    virtual FileResult setSize(int handle, std::uint64_t size) {
        (void)handle, (void)size;
        return unsupported();
    }
    // Creates the staged copy of `target` (a real path, links resolved),
    // under the name createBeside would give it: in its directory where
    // that takes a new file from the user, else elsewhere on its file
    // system, else a private file under the directory for temporary files.
    // Readable and writable by its owner only, open for reading and writing.
    // Returns a handle; `staged` says where it is.
    virtual FileResult createStaged(const std::string& target, StagedCopy& staged) {
        (void)target, (void)staged;
        return unsupported();
    }
    // Creates the file that keeps `target`'s old bytes while they are
    // written over, in the directory of `staged` (the staged copy's path),
    // under a name made from target's own that says what it is; readable
    // and writable by its owner only, open for writing. Returns a handle;
    // `created` is its path.
    virtual FileResult createBackup(const std::string& target, const std::string& staged, std::string& created) {
        (void)target, (void)staged, (void)created;
        return unsupported();
    }

    // Whether `create(path)` would make a new file there, making nothing:
    // the failure create would give (the name taken, a missing or read-only
    // directory, one that refuses new files to this user), or success.
    // Unsupported: the system cannot tell without creating.
    virtual FileResult probeNewFile(const std::string& path) {
        (void)path;
        return unsupported();
    }

protected:
    static FileResult unsupported() { return {FileFailure::Unsupported, "not supported here"}; }
};

}  // namespace question
