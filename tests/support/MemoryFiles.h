#pragma once
// File services over an in-memory file tree, with faults on demand: the Nth
// call (counting every call but the two that only look, deviceInfo and
// fileFacts, and setRawOutput, currentDirectory and driveDirectory) fails with a chosen
// class of failure, or a write is cut short. A failure's reason is the name
// of its class.
// Directories are the paths listed in `directories`; a path whose parent is
// not listed does not exist. A symbolic link is followed by every call but
// resolveLink; one to a path that is not there is dangling.

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/FileServices.h"

namespace question::test {

// The name of a class of failure ("DiskFull"): the reason the memory tree
// gives for it.
std::string failureName(FileFailure failure);

class MemoryFiles : public FileServices {
public:
    MemoryFiles();

    FileResult openExisting(const std::string& path) override;
    FileResult create(const std::string& path) override;
    FileResult write(int handle, const std::uint8_t* bytes, std::size_t count) override;
    FileResult truncateHere(int handle) override;
    FileResult seekToEnd(int handle) override;
    FileResult close(int handle) override;
    FileResult deviceInfo(int handle, DeviceInfo& info) override;
    FileResult setRawOutput(int handle) override;
    FileResult currentDirectory(std::string& directory) override;
    FileResult readWhole(const std::string& path, std::string& bytes) override;
    FileResult driveDirectory(char drive, std::string& directory) override;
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

    // The tree.
    std::map<std::string, std::string> files;  // path -> content
    std::set<std::string> directories{"/", "/work"};
    std::set<std::string> characterDevices;  // paths that report as character devices
    std::set<std::string> readOnly;          // existing files that refuse writing
    std::string cwd = "/work";
    // The current directories of drives other than the current one, as a
    // system with drives keeps them (drive letter -> "D:\\boards"); a drive
    // not listed is not there.
    std::map<char, std::string> driveDirectories;
    // Owner, mode, links and access list by path (missing: FileFacts' defaults).
    std::map<std::string, FileFacts> facts;
    std::map<std::string, std::string> links;  // symbolic links: path -> the path they name
    std::set<std::string> blockDevices;
    std::set<std::string> closedDirectories;       // directories that refuse a new file
    FileFailure ownerFailure = FileFailure::None;  // how setOwnerAndMode fails (None: it works)
    // Whether the tree stages a file written in place and tells a file's
    // identity (false: as a system whose services say Unsupported to them).
    bool staging = true;
    // Where a staged copy goes when its file's directory takes no new file.
    std::string stagingDirectory = "/tmp";
    // Each file's number (its inode), given at its first look; a file put
    // in another's place by a rename takes its own along. Its size and its
    // count of changes (its modification time) make up the rest of its
    // identity.
    std::map<std::string, std::uint64_t> fileIds;
    std::map<std::string, std::int64_t> changes;

    // Devices: character devices that are also terminals; paths whose open
    // fails in a chosen way (a printer that is busy or not attached); how a
    // raw-output switch fails (None: it works); how reading the current
    // directory fails (None: it works).
    std::set<std::string> terminals;
    std::map<std::string, FileFailure> openErrors;
    FileFailure rawOutputFailure = FileFailure::None;
    FileFailure currentDirectoryFailure = FileFailure::None;
    std::set<std::string> rawPaths;  // paths switched to raw output, while open

    // Faults: call number failAt (1-based, over all calls) fails with
    // failWith, or for a write with failWith None writes only shortCount bytes.
    int failAt = 0;
    FileFailure failWith = FileFailure::None;
    std::size_t shortCount = 0;

    int calls = 0;                 // every call so far
    std::vector<std::string> log;  // "open /work/x", "write 512", ...
    int openHandles() const { return static_cast<int>(open_.size()); }
    // Bytes each write call delivered, in order.
    std::vector<std::size_t> writes;

private:
    struct OpenFile {
        std::string path;
        std::size_t position = 0;
    };
    static FileResult failure(FileFailure why);
    bool failNow(FileResult& result);
    std::string parentOf(const std::string& path) const;
    std::string followed(const std::string& path) const;
    FileIdentity identityOf(const std::string& path);

    std::map<int, OpenFile> open_;
    int nextHandle_ = 5;
    int nextPartial_ = 1;
    std::uint64_t nextId_ = 100;
};

}  // namespace question::test

namespace question {

// Failures by their names in test messages.
inline std::ostream& operator<<(std::ostream& out, FileFailure failure) { return out << test::failureName(failure); }

}  // namespace question
