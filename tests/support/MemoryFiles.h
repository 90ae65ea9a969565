#pragma once
// File services over an in-memory file tree, with faults on demand: the Nth
// call (counting every call but the two that only look, deviceInfo and
// fileFacts, and setRawOutput and currentDirectory) fails with a chosen errno, or a write is cut short.
// Directories are the paths listed in `directories`; a path whose parent is
// not listed does not exist. A symbolic link is followed by every call but
// resolveLink; one to a path that is not there is dangling.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileServices.h"

namespace question::test {

class MemoryFiles : public FileServices {
public:
    MemoryFiles();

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

    // The tree.
    std::map<std::string, std::string> files;   // path -> content
    std::set<std::string> directories{"/", "/work"};
    std::set<std::string> characterDevices;     // paths that report as character devices
    std::set<std::string> readOnly;              // existing files that refuse writing
    std::string cwd = "/work";
    // Owner, mode, links and access list by path (missing: FileFacts' defaults).
    std::map<std::string, FileFacts> facts;
    std::map<std::string, std::string> links;  // symbolic links: path -> the path they name
    std::set<std::string> blockDevices;
    std::set<std::string> closedDirectories;   // directories that refuse a new file
    int ownerErrno = 0;                        // the errno setOwnerAndMode fails with (0: it works)

    // Devices: character devices that are also terminals; paths whose open
    // fails with a chosen errno (a printer that is busy or not attached); the
    // errno a raw-output switch fails with (0: it works); the errno of
    // reading the current directory (0: it works).
    std::set<std::string> terminals;
    std::map<std::string, int> openErrors;
    int rawOutputErrno = 0;
    int currentDirectoryErrno = 0;
    std::set<std::string> rawPaths;              // paths switched to raw output, while open

    // Faults: call number failAt (1-based, over all calls) returns -failErrno,
    // or for a write with failErrno 0 writes only shortCount bytes.
    int failAt = 0;
    int failErrno = 0;
    std::size_t shortCount = 0;

    int calls = 0;                       // every call so far
    std::vector<std::string> log;        // "open /work/x", "write 512", ...
    int openHandles() const { return static_cast<int>(open_.size()); }
    // Bytes each write call delivered, in order.
    std::vector<std::size_t> writes;

private:
    struct OpenFile {
        std::string path;
        std::size_t position = 0;
    };
    bool failNow(int& result);
    std::string parentOf(const std::string& path) const;
    std::string followed(const std::string& path) const;

    std::map<int, OpenFile> open_;
    int nextHandle_ = 5;
    int nextPartial_ = 1;
};

}  // namespace question::test
