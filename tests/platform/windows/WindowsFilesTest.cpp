// The questionnaire channel on real Windows files (run under wine): names
// with their drive, the board holding the file, read-only files, missing
// directories and drives, and the replacement of an existing file whole.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/PrintStatement.h"
#include "console/RunTimeError.h"
#include "files/FileChannels.h"
#include "files/FileErrors.h"
#include "platform/windows/Win32Errors.h"
#include "platform/windows/WindowsFileServices.h"
#include "support/FakeProcess.h"

namespace question::test {
namespace {

// A fresh directory under the temporary one, made the current directory for
// the test and removed after it.
class WindowsFiles : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temporary[MAX_PATH];
        GetTempPathW(MAX_PATH, temporary);
        directory_ = std::wstring(temporary) + L"question-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(directory_.c_str(), nullptr));
        GetCurrentDirectoryW(MAX_PATH, previous_);
        SetCurrentDirectoryW(directory_.c_str());
    }
    void TearDown() override {
        SetCurrentDirectoryW(previous_);
        for (const std::wstring& name : made_) {
            SetFileAttributesW((directory_ + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((directory_ + L"\\" + name).c_str());
        }
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((directory_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do DeleteFileW((directory_ + L"\\" + found.cFileName).c_str());
            while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(directory_.c_str());
    }

    std::wstring path(const std::wstring& name) const { return directory_ + L"\\" + name; }

    void write(const std::wstring& name, const std::string& bytes) {
        std::ofstream out(std::filesystem::path(path(name)), std::ios::binary);
        out << bytes;
        made_.push_back(name);
    }

    std::string read(const std::wstring& name) const {
        std::ifstream in(std::filesystem::path(path(name)), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    bool exists(const std::wstring& name) const {
        return GetFileAttributesW(path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // The files of the directory.
    int count() const {
        int files = 0;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((directory_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        do files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        while (FindNextFileW(search, &found));
        FindClose(search);
        return files;
    }

    // The channel as the interview uses it: open, two lines, close. Returns
    // the number of the run-time error, or 0.
    int writeQuestionnaire(
        const std::string& name, const std::function<void()>& beforeClose = [] {}) {
        try {
            channels.openForOutput(name, 1);
            print.selectChannel(1);
            print.printTextLine(":Please enter your FULL name: ");
            print.selectChannel(1);
            print.printTextLine("+");
            beforeClose();
            channels.closeChannel(1);
        } catch (const RunTimeError& error) {
            channels.closeAllChannels();
            return error.number();
        }
        return 0;
    }

    std::wstring directory_;
    wchar_t previous_[MAX_PATH]{};
    std::vector<std::wstring> made_;

    WindowsFileServices files;
    TextDisplay display;
    FakeProcess process;
    Screen screen{display, process};
    FileChannels channels{files, screen, process};
    PrintStatement print{screen, channels};
};

const std::string questionnaire = ":Please enter your FULL name: \r\n+\r\n";

TEST_F(WindowsFiles, ANewFileHoldsExactlyTheLines) {
    EXPECT_EQ(writeQuestionnaire("tknewu.que"), 0);
    EXPECT_EQ(read(L"tknewu.que"), questionnaire);
}

TEST_F(WindowsFiles, TheDriveTypedIsTheDriveWritten) {
    // The directory's full name, typed in DOS form with its drive.
    std::string typed;
    for (wchar_t c : path(L"dos.que")) typed.push_back(static_cast<char>(c));
    EXPECT_EQ(writeQuestionnaire(typed), 0);
    EXPECT_EQ(read(L"dos.que"), questionnaire);
}

TEST_F(WindowsFiles, AnExistingFileStaysWholeUntilTheCloseReplacesIt) {
    write(L"old.que", std::string(3000, 'x'));
    std::string during;
    int filesDuring = 0;
    EXPECT_EQ(writeQuestionnaire("old.que",
                                 [&] {
                                     during = read(L"old.que");
                                     filesDuring = count();
                                 }),
              0);
    EXPECT_EQ(during, std::string(3000, 'x'));
    EXPECT_EQ(filesDuring, 2) << "the new file is written beside it";
    EXPECT_EQ(read(L"old.que"), questionnaire);
    EXPECT_EQ(count(), 1) << "nothing is left beside it";
}

TEST_F(WindowsFiles, TheBoardHoldingTheFileForItselfIsAPermissionError) {
    write(L"held.que", "the board's");
    HANDLE board = CreateFileW(path(L"held.que").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(board, INVALID_HANDLE_VALUE);
    EXPECT_EQ(writeQuestionnaire("held.que"), err::permissionDenied);
    CloseHandle(board);
    EXPECT_EQ(read(L"held.que"), "the board's");
    EXPECT_EQ(count(), 1);
}

TEST_F(WindowsFiles, AReplacementRefusedAtTheCloseIsKeptBesideTheOldFile) {
    // While the run writes, the board puts a directory where the file was
    // (wine lets a rename replace a file that is open or read-only, which
    // Windows refuses; a directory it refuses too): the replacement is
    // refused at the close, and the complete new file is kept under the name
    // the sysop is told.
    write(L"board.que", "the board's");
    int error = writeQuestionnaire("board.que", [&] {
        DeleteFileW(path(L"board.que").c_str());
        CreateDirectoryW(path(L"board.que").c_str(), nullptr);
    });
    RemoveDirectoryW(path(L"board.que").c_str());
    EXPECT_EQ(error, err::pathFileAccessError);
    ASSERT_FALSE(channels.keptFile().empty());
    std::wstring kept;
    for (char c : channels.keptFile().substr(channels.keptFile().find_last_of('/') + 1)) kept.push_back(c);
    EXPECT_TRUE(kept.starts_with(L"board.que.partial-")) << channels.keptFile();
    EXPECT_EQ(read(kept), questionnaire);
    EXPECT_EQ(count(), 1);
}

TEST_F(WindowsFiles, RefusedNamesAreTheirRunTimeErrors) {
    write(L"ro.que", "keep");
    SetFileAttributesW(path(L"ro.que").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW(path(L"sub").c_str(), nullptr);
    struct Case {
        const char* name;
        int error;
    };
    for (const Case& c : {Case{"ro.que", err::pathFileAccessError}, Case{"sub", err::pathFileAccessError},
                          Case{"nowhere\\q.que", err::pathNotFound}}) {
        EXPECT_EQ(writeQuestionnaire(c.name), c.error) << c.name;
    }
    RemoveDirectoryW(path(L"sub").c_str());
    SetFileAttributesW(path(L"ro.que").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read(L"ro.que"), "keep");
}

TEST_F(WindowsFiles, ADriveThatIsNotThereIsPathNotFound) {
    // The first letter from the end that names no drive.
    DWORD drives = GetLogicalDrives();
    char letter = 0;
    for (char candidate = 'Y'; candidate > 'C' && !letter; --candidate)
        if (!(drives & (1u << (candidate - 'A')))) letter = candidate;
    ASSERT_NE(letter, 0);
    EXPECT_EQ(writeQuestionnaire(std::string(1, letter) + ":\\tk\\tknewu.que"), err::pathNotFound);
}

TEST_F(WindowsFiles, APortIsTheWindowsDeviceOfThatNumber) {
    EXPECT_EQ(files.portPaths(Port::Printer, 2), std::vector<std::string>{"\\\\.\\LPT2"});
    EXPECT_EQ(files.portPaths(Port::Serial, 1), std::vector<std::string>{"\\\\.\\COM1"});
    HANDLE printer = CreateFileW(L"\\\\.\\LPT3", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (printer != INVALID_HANDLE_VALUE) {
        CloseHandle(printer);
        GTEST_SKIP() << "LPT3 opens: a printer is attached, and it would print";
    }
    EXPECT_EQ(writeQuestionnaire("LPT3:"), err::deviceUnavailable);
}

// Each Win32 error as the run-time error of an open and of a write.
struct ErrorRow {
    DWORD win32;
    int open;
    int write;
};

TEST(Win32Errors, EachRefusalIsTheRunTimeErrorOfTheSameRefusalOnThePc) {
    const ErrorRow rows[] = {
        {ERROR_FILE_NOT_FOUND, err::pathNotFound, err::deviceIoError},
        {ERROR_PATH_NOT_FOUND, err::pathNotFound, err::deviceIoError},
        {ERROR_INVALID_DRIVE, err::pathNotFound, err::deviceIoError},
        {ERROR_ACCESS_DENIED, err::pathFileAccessError, err::pathFileAccessError},
        {ERROR_SHARING_VIOLATION, err::permissionDenied, err::permissionDenied},
        {ERROR_LOCK_VIOLATION, err::permissionDenied, err::permissionDenied},
        {ERROR_WRITE_PROTECT, err::permissionDenied, err::permissionDenied},
        {ERROR_NOT_READY, err::diskNotReady, err::diskNotReady},
        {ERROR_UNRECOGNIZED_MEDIA, err::diskMediaError, err::diskMediaError},
        {ERROR_DISK_FULL, err::tooManyFiles, err::diskFull},
        {ERROR_HANDLE_DISK_FULL, err::tooManyFiles, err::diskFull},
        {ERROR_TOO_MANY_OPEN_FILES, err::tooManyFiles, err::deviceIoError},
        {ERROR_INVALID_NAME, err::badFileName, err::deviceIoError},
        {ERROR_FILENAME_EXCED_RANGE, err::badFileName, err::deviceIoError},
        {ERROR_BAD_UNIT, err::deviceUnavailable, err::deviceUnavailable},
        {ERROR_DEV_NOT_EXIST, err::deviceUnavailable, err::deviceUnavailable},
        {ERROR_WRITE_FAULT, err::deviceIoError, err::deviceIoError},
        {ERROR_CRC, err::deviceIoError, err::deviceIoError},
        {ERROR_INVALID_PARAMETER, err::tooManyFiles, err::deviceIoError},  // one the rules do not name
    };
    for (const ErrorRow& row : rows) {
        const FileFailure e = fileFailureForWin32(row.win32);
        // An open that finds nothing creates; what creating meets counts.
        const int open = row.win32 == ERROR_DISK_FULL || row.win32 == ERROR_HANDLE_DISK_FULL ? createErrorNumber(e)
                                                                                             : openErrorNumber(e);
        EXPECT_EQ(open, row.open) << row.win32;
        EXPECT_EQ(writeErrorNumber(e), row.write) << row.win32;
    }
}

TEST(Win32Errors, APrinterOutOfPaperAndADeviceThatTimesOut) {
    EXPECT_EQ(translateDeviceFailure(fileFailureForWin32(ERROR_OUT_OF_PAPER), true, true), err::outOfPaper);
    EXPECT_EQ(translateDeviceFailure(fileFailureForWin32(ERROR_SEM_TIMEOUT), false, true), err::deviceTimeout);
    EXPECT_EQ(translateDeviceFailure(fileFailureForWin32(ERROR_GEN_FAILURE), false, true), err::deviceFault);
}

// A refusal carries the system's own words for it, for standard error, on
// one line.
TEST(Win32Errors, EachFailureCarriesTheSystemsReason) {
    for (DWORD error : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_DISK_FULL}}) {
        const FileResult failed = win32Failure(error);
        EXPECT_EQ(failed.failure, fileFailureForWin32(error)) << error;
        EXPECT_FALSE(failed.reason.empty()) << error;
        EXPECT_EQ(failed.reason.find_first_of("\r\n"), std::string::npos) << failed.reason;
    }
}

}  // namespace
}  // namespace question::test
