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
    std::vector<std::string> portPaths(Port port, int number) const override;
    FileResult fileFacts(int handle, FileFacts& facts) override;
    FileResult resolveLink(const std::string& path, std::string& target) override;
    FileResult createBeside(const std::string& target, std::string& created) override;
    FileResult setOwnerAndMode(int handle, const FileFacts& facts) override;
    FileResult sync(int handle) override;
    FileResult rename(const std::string& from, const std::string& to) override;
    FileResult syncDirectory(const std::string& path) override;
    FileResult remove(const std::string& path) override;

    // The Windows name of a path the console gives (for tests).
    std::wstring systemName(const std::string& path) const;

private:
    FileResult open(const std::string& path, unsigned long disposition);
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
