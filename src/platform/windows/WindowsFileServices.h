#pragma once
// File services over CreateFileW, WriteFile, SetEndOfFile, ReplaceFileW and
// CloseHandle. Names arrive as the console's bytes (CP437) in the system's
// own form, with their drive or share ("C:\tk\work\tknewu.que",
// "\\server\share\tknewu.que"), and directories go out in the same form.
// The system makes each a full name (GetFullPathNameW), and one too long for
// the plain form goes to the calls as \\?\ or \\?\UNC\. The printers and
// serial ports are the Windows devices LPT1-LPT3 and COM1-COM2 (\\.\LPT1).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
// After windows.h, whose types it uses.
#include <aclapi.h>

#include "platform/ErrorLine.h"
#include "platform/FileServices.h"

namespace question {

// The system calls the file services make, each as the system's own function
// unless a test puts another in its place: to bring their failures about,
// and to see every name and the order they are called in.
struct WindowsFileCalls {
    // The look at the old file, at the open, for what replacing it needs.
    HANDLE(WINAPI* probe)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = CreateFileW;
    HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = CreateFileW;
    DWORD(WINAPI* getFileAttributes)(LPCWSTR) = GetFileAttributesW;
    BOOL(WINAPI* flushFileBuffers)(HANDLE) = FlushFileBuffers;
    DWORD(WINAPI* getFinalPathName)(HANDLE, LPWSTR, DWORD, DWORD) = GetFinalPathNameByHandleW;
    BOOL(WINAPI* replaceFile)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) = ReplaceFileW;
    BOOL(WINAPI* moveFile)(LPCWSTR, LPCWSTR, DWORD) = MoveFileExW;
    BOOL(WINAPI* deleteFile)(LPCWSTR) = DeleteFileW;
    // The owner of an open file (OWNER_SECURITY_INFORMATION).
    DWORD(WINAPI* getSecurityInfo)
    (HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR*) = GetSecurityInfo;
};

class WindowsFileServices : public FileServices {
public:
    WindowsFileServices();
    ~WindowsFileServices() override;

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
    std::size_t longestPath() const override;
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
    FileResult probeNewFile(const std::string& path) override;

    // The name the calls are given for a path the console gives.
    std::wstring systemName(const std::string& path) const;

    WindowsFileCalls calls;
    // Where a line for standard error goes: what the system does to the file
    // that the sysop should know (another owner, a backup left behind).
    std::function<void(const ErrorLine&)> notice = [](const ErrorLine&) {};

private:
    FileResult open(const std::string& path, unsigned long disposition);
    int adopt(void* handle);
    void* handleOf(int handle) const;
    // A directory the system gave, as handed out.
    std::string handOut(std::wstring directory);

    std::vector<void*> handles_;  // a slot per handle number; null when free
    // Handles of files the user may write but not replace (the access list
    // refuses deleting the old file).
    std::set<int> notReplaceable_;
    // An existing file as the open found it: the name it finally has (every
    // link and mount on the way followed, in the directory's own spelling),
    // its attributes and its owner, for the file that will take its place.
    struct OpenedFile {
        std::string finalName;
        DWORD attributes = 0;
        std::vector<unsigned char> owner;  // the owner's SID; empty when unknown
    };
    std::map<std::string, OpenedFile> opened_;  // by the path opened
    std::map<int, std::string> replacing_;      // a new file's handle: the path of the one it replaces
    void noteOpened(const std::string& path, HANDLE handle, DWORD attributes);
    std::vector<unsigned char> ownerOf(HANDLE handle) const;
    const OpenedFile* openedAt(const std::string& finalName) const;
    // A new file in `directory` (ending in a backslash) under the name
    // `nameOf` gives for each try, open with `access`; `created` is its path.
    FileResult createUnique(const std::string& directory, std::string (*nameOf)(std::string_view name),
                            std::string_view name, unsigned long access, std::string& created);
    void removeBackup(const std::wstring& backup, const std::string& backupPath, const std::string& replacedPath);
    // Each directory handed out, as handed out and as the system spells it:
    // a character CP437 lacks goes back as the system's own.
    std::vector<std::pair<std::string, std::wstring>> spellings_;
};

// The UTF-16 form of CP437 bytes, and back; a character with no CP437 code
// becomes "?".
std::wstring wideFromCp437(std::string_view bytes);
std::string cp437FromWide(std::wstring_view text);

}  // namespace question
