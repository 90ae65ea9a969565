#pragma once
// File services over CreateFileW, WriteFile, SetEndOfFile and CloseHandle.
// Names arrive as the console's bytes (CP437) with their drive
// ("C:/tk/work/tknewu.que"; a share's have none), and the current directory
// goes out in the same form. The printers and serial ports are the Windows
// devices LPT1-LPT3 and COM1-COM2 (\\.\LPT1).

#include <string>
#include <vector>

#include "platform/FileServices.h"

namespace question {

class WindowsFileServices : public FileServices {
public:
    WindowsFileServices();
    ~WindowsFileServices() override;

    int openExisting(const std::string& path) override;
    int create(const std::string& path) override;
    long write(int handle, const std::uint8_t* bytes, std::size_t count) override;
    int truncateHere(int handle) override;
    long seekToEnd(int handle) override;
    int close(int handle) override;
    int deviceInfo(int handle, DeviceInfo& info) override;
    int setRawOutput(int handle) override;
    int currentDirectory(std::string& directory) override;
    std::vector<std::string> portPaths(Port port, int number) const override;
    int fileFacts(int handle, FileFacts& facts) override;
    int resolveLink(const std::string& path, std::string& target) override;
    int createBeside(const std::string& target, std::string& created) override;
    int setOwnerAndMode(int handle, const FileFacts& facts) override;
    int sync(int handle) override;
    int rename(const std::string& from, const std::string& to) override;
    int syncDirectory(const std::string& path) override;
    int remove(const std::string& path) override;

    // The Windows name of a path the console gives (for tests).
    std::wstring systemName(const std::string& path) const;

private:
    int open(const std::string& path, unsigned long disposition);
    int adopt(void* handle);
    void* handleOf(int handle) const;

    std::vector<void*> handles_;  // a slot per handle number; null when free
    std::wstring drive_;          // "C:", or a share's root: where the current directory is
    std::string directoryBytes_;  // the current directory as handed out
    std::wstring directoryWide_;  // ... and as the system spells it
};

// The UTF-16 form of CP437 bytes, and back; a character with no CP437 code
// becomes "?".
std::wstring wideFromCp437(std::string_view bytes);
std::string cp437FromWide(std::wstring_view text);

}  // namespace question
