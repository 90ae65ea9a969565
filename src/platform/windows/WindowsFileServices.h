#pragma once
// File services over CreateFileW, WriteFile, SetEndOfFile, ReplaceFileW and
// CloseHandle. Names arrive as the console's bytes (CP437) in the system's
// own form, with their drive or share ("C:\tk\work\tknewu.que",
// "\\server\share\tknewu.que"), and directories go out in the same form.
// The system makes each a full name (GetFullPathNameW), and one too long for
// the plain form goes to the calls as \\?\ or \\?\UNC\. The printers and
// serial ports are the Windows devices LPT1-LPT3 and COM1-COM2 (\\.\LPT1).

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/FileServices.h"

namespace question {

// The system calls whose failures the tests bring about, each as the
// system's own function unless a test puts another in its place.
struct WindowsFileCalls {
    // The look at the old file, at the open, for the right to delete it.
    HANDLE(WINAPI* openForDelete)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = CreateFileW;
    BOOL(WINAPI* replaceFile)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) = ReplaceFileW;
    BOOL(WINAPI* moveFile)(LPCWSTR, LPCWSTR, DWORD) = MoveFileExW;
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

    // The name the calls are given for a path the console gives.
    std::wstring systemName(const std::string& path) const;

    WindowsFileCalls calls;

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
    // Each directory handed out, as handed out and as the system spells it:
    // a character CP437 lacks goes back as the system's own.
    std::vector<std::pair<std::string, std::wstring>> spellings_;
};

// The UTF-16 form of CP437 bytes, and back; a character with no CP437 code
// becomes "?".
std::wstring wideFromCp437(std::string_view bytes);
std::string cp437FromWide(std::wstring_view text);

}  // namespace question
