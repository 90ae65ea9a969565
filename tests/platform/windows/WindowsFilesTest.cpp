// The questionnaire channel on real Windows files (run under wine): names
// with their drive, the board holding the file, read-only files, missing
// directories and drives, and the replacement of an existing file whole.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "console/PrintStatement.h"
#include "errors/RunTimeError.h"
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
        files.notice = [this](const ErrorLine& line) { notices.push_back(line.text()); };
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
    // The full name as the console's bytes (the test's names are ASCII).
    std::string systemPath(const std::wstring& name) const {
        std::string bytes;
        for (wchar_t c : path(name)) bytes.push_back(static_cast<char>(c));
        return bytes;
    }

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
    std::vector<std::string> notices;  // the file services' lines for standard error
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

// What --check asks before a new file: whether the run's create would
// make it, making nothing. (wine keeps no access lists: the folder's
// refusal is brought about in place of the system's.)
HANDLE WINAPI folderRefusesNewFiles(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE model) {
    if (access == FILE_ADD_FILE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, access, share, security, disposition, flags, model);
}

TEST_F(WindowsFiles, ANewFileIsProbedWithoutBeingMade) {
    auto bytes = [&](const std::wstring& name) {
        std::string typed;
        for (wchar_t c : path(name)) typed.push_back(static_cast<char>(c));
        return typed;
    };
    EXPECT_FALSE(files.probeNewFile(bytes(L"new.que")).failed());
    EXPECT_EQ(count(), 0) << "nothing made";
    EXPECT_EQ(files.probeNewFile(bytes(L"nodir\\x.que")).failure, win32Failure(ERROR_PATH_NOT_FOUND).failure);
    write(L"taken.que", "old");
    EXPECT_EQ(files.probeNewFile(bytes(L"taken.que")).failure, win32Failure(ERROR_FILE_EXISTS).failure);
    files.calls.createFile = folderRefusesNewFiles;
    EXPECT_EQ(files.probeNewFile(bytes(L"new.que")).failure, win32Failure(ERROR_ACCESS_DENIED).failure);
    EXPECT_EQ(count(), 1) << "only the file written before";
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

TEST_F(WindowsFiles, AFileTakenAwayMeanwhileIsNotReplacedAndTheNewOneIsKept) {
    // While the run writes, the board moves its file away and puts a
    // directory in its place: what the name leads to is no longer the file
    // opened, so nothing takes its place, and the complete new file is kept
    // under the name the sysop is told.
    write(L"board.que", "the board's");
    int error = writeQuestionnaire("board.que", [&] {
        ASSERT_TRUE(MoveFileW(path(L"board.que").c_str(), path(L"board.old").c_str()));
        ASSERT_TRUE(CreateDirectoryW(path(L"board.que").c_str(), nullptr));
    });
    RemoveDirectoryW(path(L"board.que").c_str());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(channels.kept().because, KeptBecause::ChangedMeanwhile);
    ASSERT_FALSE(channels.keptFile().empty());
    std::wstring kept;
    for (char c : channels.keptFile().substr(channels.keptFile().find_last_of('\\') + 1)) kept.push_back(c);
    EXPECT_TRUE(kept.starts_with(L"board.que.partial-")) << channels.keptFile();
    EXPECT_EQ(read(kept), questionnaire);
    EXPECT_EQ(read(L"board.old"), "the board's");
    EXPECT_EQ(count(), 2) << "the board's file and the new one";
}

// The partial's name: the file's, ".partial-", the process, six letters or
// digits.
TEST_F(WindowsFiles, ThePartialsNameEndsInSixLettersOrDigits) {
    write(L"six.que", "old");
    std::string partial;
    EXPECT_EQ(writeQuestionnaire("six.que",
                                 [&] {
                                     WIN32_FIND_DATAW found;
                                     HANDLE search = FindFirstFileW(path(L"six.que.partial-*").c_str(), &found);
                                     ASSERT_NE(search, INVALID_HANDLE_VALUE);
                                     for (wchar_t* c = found.cFileName; *c; ++c)
                                         partial.push_back(static_cast<char>(*c));
                                     FindClose(search);
                                 }),
              0);
    const std::string prefix = "six.que.partial-" + std::to_string(GetCurrentProcessId()) + "-";
    ASSERT_TRUE(partial.starts_with(prefix)) << partial;
    const std::string token = partial.substr(prefix.size());
    EXPECT_EQ(token.size(), 6u) << partial;
    EXPECT_EQ(token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << partial;
}

// The board holds the file open while the sysop answers the path: whether
// it lets the file be deleted (and so replaced) decides at the open. A
// refusal is "Permission denied" with the reason for standard error, the old
// file untouched and nothing made beside it.
TEST_F(WindowsFiles, TheBoardHoldingTheFileIsJudgedByItsSharingAtTheOpen) {
    struct ShareCase {
        const char* name;
        DWORD share;
        int error;
    };
    const ShareCase cases[] = {
        {"no sharing", 0, err::permissionDenied},
        {"reading shared", FILE_SHARE_READ, err::permissionDenied},
        {"reading and writing shared", FILE_SHARE_READ | FILE_SHARE_WRITE, err::permissionDenied},
        // Nothing keeps the file from being written and deleted, but the
        // replacement reads it too.
        {"writing and deleting shared", FILE_SHARE_WRITE | FILE_SHARE_DELETE, err::permissionDenied},
        {"everything shared", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0},
    };
    for (const ShareCase& c : cases) {
        write(L"held.que", "the board's");
        HANDLE board =
            CreateFileW(path(L"held.que").c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(board, INVALID_HANDLE_VALUE) << c.name;
        std::string reason;
        int error = 0;
        try {
            channels.openForOutput("held.que", 1);
        } catch (const RunTimeError& refused) {
            error = refused.number();
            reason = refused.place().reason;
        }
        const bool opened = channels.anyOpen();
        if (opened) channels.closeAllChannels();
        CloseHandle(board);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(opened, c.error == 0) << c.name;
        EXPECT_EQ(read(L"held.que"), "the board's") << c.name;
        EXPECT_EQ(count(), 1) << c.name << ": nothing beside it";
        if (c.error == err::permissionDenied && c.share != 0) {
            EXPECT_NE(reason.find("another program holds the file"), std::string::npos) << c.name << ": " << reason;
        }
    }
}

// ReplaceFileW's own failures, brought about in place of the system's call.
// The old file went to the backup name and the new one could not follow: the
// old one is put back and the new one kept beside it. The others leave both
// where they were. Each is reported as a refused rename.
struct ReplaceFault {
    const char* name;
    DWORD error;
    bool movesOldAway;  // the system moved the old file to the backup name before it failed
};

const ReplaceFault* currentFault = nullptr;

BOOL WINAPI failingReplace(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
    if (currentFault->movesOldAway) MoveFileExW(replaced, backup, 0);
    SetLastError(currentFault->error);
    return FALSE;
}

TEST_F(WindowsFiles, AReplacementTheSystemCannotFinishLeavesTheOldFileInItsPlace) {
    const ReplaceFault faults[] = {
        {"the new file could not be moved, the old one at the backup name", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true},
        {"the new file could not be moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false},
        {"the old file could not be removed", ERROR_UNABLE_TO_REMOVE_REPLACED, false},
    };
    files.calls.replaceFile = failingReplace;
    for (const ReplaceFault& fault : faults) {
        currentFault = &fault;
        write(L"old.que", "the board's");
        int error = 0;
        std::string reason;
        try {
            channels.openForOutput("old.que", 1);
            print.selectChannel(1);
            print.printTextLine("+");
            channels.closeChannel(1);
        } catch (const RunTimeError& refused) {
            error = refused.number();
            reason = refused.place().reason;
        }
        EXPECT_EQ(error, err::pathFileAccessError) << fault.name;
        EXPECT_EQ(read(L"old.que"), "the board's") << fault.name;
        ASSERT_FALSE(channels.keptFile().empty()) << fault.name;
        std::wstring kept;
        for (char c : channels.keptFile().substr(channels.keptFile().find_last_of('\\') + 1)) kept.push_back(c);
        EXPECT_EQ(read(kept), "+\r\n") << fault.name;
        EXPECT_EQ(count(), 2) << fault.name << ": the old file and the new one, no backup";
        if (fault.movesOldAway) {
            EXPECT_NE(reason.find("the old file was put back"), std::string::npos) << reason;
        }
        DeleteFileW(path(kept).c_str());
    }
}

// A file whose access list lets the user write it but not delete it cannot
// be replaced: it is written in place, and standard error says why. (wine
// keeps no access lists: the refusal is brought about in place of the look.)
HANDLE WINAPI deleteRefused(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                            DWORD flags, HANDLE model) {
    if (access & DELETE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, access, share, security, disposition, flags, model);
}

TEST_F(WindowsFiles, AFileTheUserMayNotDeleteIsWrittenInPlaceAndSaysSo) {
    write(L"kept.que", std::string(3000, 'x'));
    files.calls.probe = deleteRefused;
    std::string during;
    int filesDuring = 0;
    EXPECT_EQ(writeQuestionnaire("kept.que",
                                 [&] {
                                     during = read(L"kept.que");
                                     filesDuring = count();
                                 }),
              0);
    EXPECT_EQ(during, std::string(3000, 'x')) << "the live file is untouched until the end";
    EXPECT_EQ(filesDuring, 2) << "the staged copy beside it";
    EXPECT_EQ(read(L"kept.que"), questionnaire);
    EXPECT_EQ(count(), 1) << "neither the staged copy nor the old bytes' copy is left";
    ASSERT_GE(process.diagnostics.size(), 1u);
    EXPECT_NE(process.diagnostics[0].find("written in place: its access list does not let this user delete it"),
              std::string::npos)
        << process.diagnostics[0];
}

// The old file is replaced with what the system keeps of it: its
// attributes (a hidden questionnaire stays hidden), and no backup is left.
TEST_F(WindowsFiles, TheReplacementKeepsTheOldFilesAttributes) {
    // Windows' ReplaceFileW gives the new file the old one's attributes;
    // wine's does not, and the new file has them from the start anyway.
    write(L"hidden.que", "old");
    SetFileAttributesW(path(L"hidden.que").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(writeQuestionnaire("hidden.que"), 0);
    EXPECT_EQ(read(L"hidden.que"), questionnaire);
    EXPECT_TRUE(GetFileAttributesW(path(L"hidden.que").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(count(), 1);
}

// A drive's own current directory, which the system keeps in the
// environment as "=D:" for every drive but the current one.
TEST_F(WindowsFiles, ADriveWithoutItsLetterIsInItsOwnCurrentDirectory) {
    const wchar_t letter = directory_[0];
    const std::wstring variable = std::wstring(L"=") + letter + L":";
    CreateDirectoryW(path(L"sub").c_str(), nullptr);
    // Another drive made current, so that this one's is the environment's.
    wchar_t windows[MAX_PATH];
    GetSystemDirectoryW(windows, MAX_PATH);
    SetCurrentDirectoryW(letter == windows[0] ? L"Z:\\" : windows);
    ASSERT_TRUE(SetEnvironmentVariableW(variable.c_str(), path(L"sub").c_str()));
    std::string directory;
    EXPECT_FALSE(files.driveDirectory(static_cast<char>(letter), directory).failed());
    std::string expected;
    for (wchar_t c : path(L"sub")) expected.push_back(static_cast<char>(c));
    expected[0] = static_cast<char>(std::toupper(expected[0]));
    EXPECT_EQ(directory, expected);
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    SetCurrentDirectoryW(directory_.c_str());
    RemoveDirectoryW(path(L"sub").c_str());
}

// The sysop is told the system's names, with backslashes.
TEST_F(WindowsFiles, PathsAreNamedWithBackslashes) {
    channels.openForOutput("named.que", 1);
    std::string expected;
    for (wchar_t c : path(L"named.que")) expected.push_back(static_cast<char>(c));
    expected[0] = static_cast<char>(std::toupper(expected[0]));
    EXPECT_EQ(channels.channel(1)->pathName, expected);
    channels.closeAllChannels();
    made_.push_back(L"named.que");
}

TEST_F(WindowsFiles, ANameTooLongForThePlainFormGoesToTheCallsInTheLongForm) {
    EXPECT_EQ(files.systemName("C:\\" + std::string(300, 'a')), L"\\\\?\\C:\\" + std::wstring(300, L'a'));
    EXPECT_EQ(files.systemName("\\\\server\\share\\" + std::string(300, 'b')),
              L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'b'));
    EXPECT_EQ(files.systemName("C:\\tk\\x.que"), L"C:\\tk\\x.que");
    // The system's own full name: what it drops from a name stays dropped.
    EXPECT_EQ(files.systemName("C:\\tk\\x.que."), L"C:\\tk\\x.que");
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

// Each Win32 error as the run-time error of an open and of a write; "the
// break" where the run ends as Ctrl-C ends it.
constexpr int theBreak = -1;

struct ErrorRow {
    DWORD win32;
    int open;
    int write;
};

int openNumber(DWORD win32) {
    const FileFailure e = fileFailureForWin32(win32);
    if (e == FileFailure::Interrupted) return theBreak;
    // An open that finds nothing creates; what creating meets counts.
    return win32 == ERROR_DISK_FULL || win32 == ERROR_HANDLE_DISK_FULL ? createErrorNumber(e) : openErrorNumber(e);
}

int writeNumber(DWORD win32) {
    const FileFailure e = fileFailureForWin32(win32);
    return e == FileFailure::Interrupted ? theBreak : writeErrorNumber(e);
}

const ErrorRow errorRows[] = {
    {ERROR_FILE_NOT_FOUND, err::pathNotFound, err::deviceIoError},
    {ERROR_PATH_NOT_FOUND, err::pathNotFound, err::deviceIoError},
    {ERROR_INVALID_DRIVE, err::pathNotFound, err::deviceIoError},
    {ERROR_BAD_NETPATH, err::pathNotFound, err::deviceIoError},
    {ERROR_BAD_NET_NAME, err::pathNotFound, err::deviceIoError},
    {ERROR_ACCESS_DENIED, err::pathFileAccessError, err::pathFileAccessError},
    {ERROR_DIRECTORY, err::pathFileAccessError, err::deviceIoError},
    {ERROR_FILE_EXISTS, err::tooManyFiles, err::deviceIoError},
    {ERROR_ALREADY_EXISTS, err::tooManyFiles, err::deviceIoError},
    {ERROR_TOO_MANY_OPEN_FILES, err::tooManyFiles, err::deviceIoError},
    {ERROR_INVALID_NAME, err::badFileName, err::deviceIoError},
    {ERROR_BAD_PATHNAME, err::badFileName, err::deviceIoError},
    {ERROR_FILENAME_EXCED_RANGE, err::badFileName, err::deviceIoError},
    {ERROR_SHARING_VIOLATION, err::permissionDenied, err::permissionDenied},
    {ERROR_LOCK_VIOLATION, err::permissionDenied, err::permissionDenied},
    {ERROR_WRITE_PROTECT, err::permissionDenied, err::permissionDenied},
    {ERROR_NOT_READY, err::diskNotReady, err::diskNotReady},
    {ERROR_UNRECOGNIZED_MEDIA, err::diskMediaError, err::diskMediaError},
    {ERROR_DISK_FULL, err::tooManyFiles, err::diskFull},
    {ERROR_HANDLE_DISK_FULL, err::tooManyFiles, err::diskFull},
    {ERROR_OUT_OF_PAPER, err::tooManyFiles, err::diskFull},
    {ERROR_FILE_TOO_LARGE, err::tooManyFiles, err::diskFull},
    {ERROR_BAD_UNIT, err::deviceUnavailable, err::deviceUnavailable},
    {ERROR_DEV_NOT_EXIST, err::deviceUnavailable, err::deviceUnavailable},
    {ERROR_DEVICE_NOT_CONNECTED, err::deviceUnavailable, err::deviceUnavailable},
    // CON without a console, AUX, COMn, LPTn without a port.
    {ERROR_INVALID_HANDLE, err::deviceUnavailable, err::deviceUnavailable},
    {ERROR_INVALID_FUNCTION, err::deviceUnavailable, err::deviceUnavailable},
    {433 /* ERROR_NO_SUCH_DEVICE */, err::deviceUnavailable, err::deviceUnavailable},
    {ERROR_NETWORK_ACCESS_DENIED, err::permissionDenied, err::permissionDenied},
    {ERROR_NETNAME_DELETED, err::deviceIoError, err::deviceIoError},
    {ERROR_UNEXP_NET_ERR, err::deviceIoError, err::deviceIoError},
    {ERROR_SEM_TIMEOUT, err::deviceIoError, err::deviceIoError},
    {ERROR_WRITE_FAULT, err::deviceIoError, err::deviceIoError},
    {ERROR_READ_FAULT, err::deviceIoError, err::deviceIoError},
    {ERROR_GEN_FAILURE, err::deviceIoError, err::deviceIoError},
    {ERROR_CRC, err::deviceIoError, err::deviceIoError},
    {ERROR_SECTOR_NOT_FOUND, err::deviceIoError, err::deviceIoError},
    {ERROR_IO_DEVICE, err::deviceIoError, err::deviceIoError},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, err::pathFileAccessError, err::pathFileAccessError},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, err::pathFileAccessError, err::pathFileAccessError},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, err::pathFileAccessError, err::pathFileAccessError},
    {ERROR_OPERATION_ABORTED, theBreak, theBreak},
    // Codes no row names: an open's "Too many files", a write's "Device I/O error".
    {ERROR_INVALID_PARAMETER, err::tooManyFiles, err::deviceIoError},
    {ERROR_NOT_SUPPORTED, err::tooManyFiles, err::deviceIoError},
};

TEST(Win32Errors, EachRefusalIsTheRunTimeErrorOfTheSameRefusalOnThePc) {
    for (const ErrorRow& row : errorRows) {
        EXPECT_EQ(openNumber(row.win32), row.open) << row.win32;
        EXPECT_EQ(writeNumber(row.win32), row.write) << row.win32;
    }
}

// A code the program names and the test does not is a row nobody checked.
TEST(Win32Errors, EveryCodeTheProgramNamesHasItsRowHere) {
    for (const Win32ErrorRow& named : win32ErrorRows()) {
        const bool tested = std::any_of(std::begin(errorRows), std::end(errorRows),
                                        [&](const ErrorRow& row) { return row.win32 == named.win32; });
        EXPECT_TRUE(tested) << named.win32;
    }
}

// A blocked call that Ctrl-C or Ctrl-Break cut short is no failure of the
// file: the run ends as the break ends it.
TEST(Win32Errors, ACallTheBreakCutShortIsInterrupted) {
    EXPECT_EQ(fileFailureForWin32(ERROR_OPERATION_ABORTED), FileFailure::Interrupted);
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

// The calls the file services make, in order, with the name each was given
// (or the final name of the handle it was given): every name-taking call of
// the table and FlushFileBuffers, each passed on to the system's own.
std::vector<std::pair<std::string, std::wstring>> recorded;

std::wstring nameOfHandle(HANDLE handle) {
    wchar_t name[2048];
    const DWORD length = GetFinalPathNameByHandleW(handle, name, 2048, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return length > 0 && length < 2048 ? std::wstring(name, length) : L"?";
}

HANDLE WINAPI recordedProbe(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                            DWORD flags, HANDLE model) {
    recorded.emplace_back("probe", name);
    return CreateFileW(name, access, share, security, disposition, flags, model);
}
HANDLE WINAPI recordedCreate(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                             DWORD flags, HANDLE model) {
    recorded.emplace_back("create", name);
    return CreateFileW(name, access, share, security, disposition, flags, model);
}
DWORD WINAPI recordedAttributes(LPCWSTR name) {
    recorded.emplace_back("attributes", name);
    return GetFileAttributesW(name);
}
BOOL WINAPI recordedFlush(HANDLE file) {
    recorded.emplace_back("flush", nameOfHandle(file));
    return FlushFileBuffers(file);
}
BOOL WINAPI recordedReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                            LPVOID reserved) {
    recorded.emplace_back("replace", replaced);
    recorded.emplace_back("replacement", replacement);
    recorded.emplace_back("backup", backup);
    return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}
BOOL WINAPI recordedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    recorded.emplace_back("move", from);
    recorded.emplace_back("move to", to);
    return MoveFileExW(from, to, flags);
}
BOOL WINAPI recordedDelete(LPCWSTR name) {
    recorded.emplace_back("delete", name);
    return DeleteFileW(name);
}

void recordEveryCall(WindowsFileCalls& calls) {
    recorded.clear();
    calls.probe = recordedProbe;
    calls.createFile = recordedCreate;
    calls.getFileAttributes = recordedAttributes;
    calls.flushFileBuffers = recordedFlush;
    calls.replaceFile = recordedReplace;
    calls.moveFile = recordedMove;
    calls.deleteFile = recordedDelete;
}

std::size_t indexOf(const std::string& call) {
    for (std::size_t i = 0; i < recorded.size(); ++i)
        if (recorded[i].first == call) return i;
    return recorded.size();
}

std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The new file's bytes are on the disk before it takes the old one's place:
// a power cut after the replacement must not leave the board an empty file.
TEST_F(WindowsFiles, TheNewFileIsFlushedBeforeItTakesTheOldOnesPlace) {
    write(L"old.que", "old");
    recordEveryCall(files.calls);
    EXPECT_EQ(writeQuestionnaire("old.que"), 0);
    const std::size_t flush = indexOf("flush");
    const std::size_t replace = indexOf("replace");
    ASSERT_LT(replace, recorded.size()) << "no ReplaceFileW";
    ASSERT_LT(flush, replace) << "no FlushFileBuffers before ReplaceFileW";
    EXPECT_EQ(lowered(recorded[flush].second).substr(recorded[flush].second.find_last_of(L'\\') + 1),
              lowered(recorded[replace + 1].second).substr(recorded[replace + 1].second.find_last_of(L'\\') + 1))
        << "the file flushed is the one that takes the old one's place";
    EXPECT_EQ(read(L"old.que"), questionnaire);
}

// Past 259 characters every call that takes a name gets it in the \\?\
// form, which the plain calls need on a Windows without long paths
// switched on (wine has no such limit: only the names show it).
TEST_F(WindowsFiles, EveryNamedCallGetsTheLongFormPastTheLimit) {
    std::wstring deep = directory_;
    while (deep.size() < 300) {
        deep += L"\\" + std::wstring(40, L'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    const std::wstring oldName = deep + L"\\old.que";
    {
        HANDLE old = CreateFileW((L"\\\\?\\" + oldName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(old, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(old, "old", 3, &written, nullptr);
        CloseHandle(old);
    }
    std::string typed;
    for (wchar_t c : oldName) typed.push_back(static_cast<char>(c));
    recordEveryCall(files.calls);
    std::string bytes;
    EXPECT_FALSE(files.readWhole(typed, bytes).failed());
    EXPECT_EQ(bytes, "old");
    EXPECT_EQ(writeQuestionnaire(typed), 0);
    std::set<std::string> kinds;
    for (const auto& [call, name] : recorded) {
        if (call == "flush") continue;  // a handle, not a name
        kinds.insert(call);
        EXPECT_TRUE(name.starts_with(L"\\\\?\\")) << call << ": " << std::string(name.begin(), name.end());
    }
    EXPECT_EQ(kinds,
              (std::set<std::string>{"attributes", "probe", "create", "replace", "replacement", "backup", "delete"}));
    // Tidy up the deep tree, innermost first.
    DeleteFileW((L"\\\\?\\" + oldName).c_str());
    while (deep.size() > directory_.size()) {
        RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
        deep.erase(deep.find_last_of(L'\\'));
    }
}

// The file keeps the name its directory holds: replacing TKNEWU.QUE typed
// as tknewu.que leaves TKNEWU.QUE (wine's directories are case-sensitive,
// so a board that opens TKNEWU.QUE would lose it).
TEST_F(WindowsFiles, TheFileKeepsTheNameItsDirectoryHolds) {
    write(L"TKNEWU.QUE", "old");
    EXPECT_EQ(writeQuestionnaire("tknewu.que"), 0);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path(L"*.que").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"TKNEWU.QUE");
    EXPECT_FALSE(FindNextFileW(search, &found)) << "only one file";
    FindClose(search);
    EXPECT_EQ(read(L"TKNEWU.QUE"), questionnaire);
    // A new file takes the name as typed.
    EXPECT_EQ(writeQuestionnaire("New.Que"), 0);
    search = FindFirstFileW(path(L"new.que").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"New.Que");
    FindClose(search);
}

// The name the file finally has decides what is replaced: a link is
// followed to its target, which is replaced beside itself, and the link
// stays as it is. (The final name is the system's; here another file's.)
std::wstring finalNameGiven;

DWORD WINAPI finalNameElsewhere(HANDLE, LPWSTR name, DWORD size, DWORD) {
    if (size <= finalNameGiven.size()) return static_cast<DWORD>(finalNameGiven.size() + 1);
    std::copy(finalNameGiven.begin(), finalNameGiven.end(), name);
    name[finalNameGiven.size()] = L'\0';
    return static_cast<DWORD>(finalNameGiven.size());
}

TEST_F(WindowsFiles, TheFileTheNameLeadsToIsReplacedAndTheLinkStays) {
    CreateDirectoryW(path(L"target").c_str(), nullptr);
    write(L"target\\real.que", "the board's");
    write(L"link.que", "the link");
    finalNameGiven = L"\\\\?\\" + path(L"target\\real.que");
    files.calls.getFinalPathName = finalNameElsewhere;
    EXPECT_EQ(writeQuestionnaire("link.que"), 0);
    EXPECT_EQ(read(L"target\\real.que"), questionnaire);
    EXPECT_EQ(read(L"link.que"), "the link");
    EXPECT_EQ(count(), 1) << "nothing left beside the link";
    DeleteFileW(path(L"target\\real.que").c_str());
    RemoveDirectoryW(path(L"target").c_str());
}

// A board that holds the file without sharing reading it: ReplaceFileW
// reads the old file, so the open refuses it now, not the end.
TEST_F(WindowsFiles, AFileTheUserMayWriteButNotReadIsRefusedAtTheOpen) {
    write(L"wo.que", "the board's");
    files.calls.probe = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                           DWORD flags, HANDLE model) -> HANDLE {
        if (access & GENERIC_READ) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(name, access, share, security, disposition, flags, model);
    };
    std::string reason;
    int error = 0;
    try {
        channels.openForOutput("wo.que", 1);
    } catch (const RunTimeError& refused) {
        error = refused.number();
        reason = refused.place().reason;
    }
    EXPECT_EQ(error, err::pathFileAccessError);
    EXPECT_NE(reason.find("write the file but not read it"), std::string::npos) << reason;
    EXPECT_FALSE(channels.anyOpen());
    EXPECT_EQ(read(L"wo.que"), "the board's");
    EXPECT_EQ(count(), 1);
}

// The owner is what ReplaceFileW does not keep: where the new file's owner
// is another than the old one's, the open says so, and the file is still
// replaced (who may use it comes from its access list, which is kept).
int ownersAsked = 0;

DWORD WINAPI anotherOwnerAtFirst(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID* owner,
                                 PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
    if (++ownersAsked > 1) return GetSecurityInfo(handle, type, what, owner, group, dacl, sacl, descriptor);
    // The old file's: the local Administrators group.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                             &administrators);
    const DWORD length = GetLengthSid(administrators);
    *descriptor = LocalAlloc(LMEM_FIXED, length);
    CopySid(length, *descriptor, administrators);
    FreeSid(administrators);
    *owner = *descriptor;
    return ERROR_SUCCESS;
}

TEST_F(WindowsFiles, AnotherOwnerForTheNewFileIsSaid) {
    write(L"owned.que", "old");
    // As found: the same owner, nothing said.
    EXPECT_EQ(writeQuestionnaire("owned.que"), 0);
    EXPECT_TRUE(notices.empty()) << notices[0];
    ownersAsked = 0;
    files.calls.getSecurityInfo = anotherOwnerAtFirst;
    EXPECT_EQ(writeQuestionnaire("owned.que"), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("owned.que: the new questionnaire will be owned by "), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("not by "), std::string::npos) << notices[0];
    EXPECT_EQ(read(L"owned.que"), questionnaire);
    EXPECT_EQ(count(), 1);
}

// Another program that glances at the file just closed (a virus scanner,
// the indexer) is waited out: here it holds the new file open, sharing
// nothing, for half a second from the first try.
HANDLE glancer = INVALID_HANDLE_VALUE;
int replaceTries = 0;

BOOL WINAPI replaceWhileGlanced(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                                LPVOID reserved) {
    if (++replaceTries == 1) {
        glancer = CreateFileW(replacement, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        std::thread([held = glancer] {
            Sleep(500);
            CloseHandle(held);
        }).detach();
    }
    return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

TEST_F(WindowsFiles, AProgramThatGlancesAtTheFileIsWaitedOut) {
    write(L"live.que", "old");
    replaceTries = 0;
    files.calls.replaceFile = replaceWhileGlanced;
    EXPECT_EQ(writeQuestionnaire("live.que"), 0);
    ASSERT_NE(glancer, INVALID_HANDLE_VALUE) << "the glance took place";
    EXPECT_GT(replaceTries, 1) << "wine let the file be replaced while it was held";
    EXPECT_EQ(read(L"live.que"), questionnaire);
    EXPECT_EQ(count(), 1);
}

// The new file held just as the system came to move it: ReplaceFileW has
// moved the old file to the backup name and fails. The old file is put
// back, and the next try replaces it.
int heldTries = 0;
BOOL WINAPI replacementHeldOnce(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                                LPVOID reserved) {
    if (++heldTries == 1) {
        MoveFileExW(replaced, backup, 0);
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        return FALSE;
    }
    return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

TEST_F(WindowsFiles, ANewFileHeldAsItWasMovedIsTriedAgainWithTheOldOnePutBack) {
    write(L"live.que", "old");
    heldTries = 0;
    files.calls.replaceFile = replacementHeldOnce;
    EXPECT_EQ(writeQuestionnaire("live.que"), 0);
    EXPECT_EQ(heldTries, 2);
    EXPECT_EQ(read(L"live.que"), questionnaire);
    EXPECT_EQ(count(), 1) << "the new file in place, no backup left";
}

// One that never lets go: after about a second the run reports it as
// before, the new file kept beside the old one.
BOOL WINAPI alwaysShared(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    ++replaceTries;
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
}

TEST_F(WindowsFiles, AFileHeldForGoodIsReportedAfterTheTries) {
    write(L"live.que", "old");
    replaceTries = 0;
    files.calls.replaceFile = alwaysShared;
    EXPECT_EQ(writeQuestionnaire("live.que"), err::permissionDenied);
    EXPECT_GT(replaceTries, 3);
    EXPECT_EQ(read(L"live.que"), "old");
    ASSERT_FALSE(channels.keptFile().empty());
    EXPECT_EQ(count(), 2) << "the old file and the new one kept beside it";
}

// The old questionnaire, moved to the backup name by ReplaceFileW, cannot
// be removed: the file is replaced, and the backup is named.
BOOL WINAPI backupRefused(LPCWSTR name) {
    if (std::wstring(name).find(L".backup-") != std::wstring::npos) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return DeleteFileW(name);
}

TEST_F(WindowsFiles, ABackupThatCannotBeRemovedIsNamed) {
    write(L"live.que", "old");
    files.calls.deleteFile = backupRefused;
    EXPECT_EQ(writeQuestionnaire("live.que"), 0);
    EXPECT_EQ(read(L"live.que"), questionnaire);
    ASSERT_EQ(notices.size(), 1u);
    const std::size_t at = notices[0].find("the old questionnaire is left in ");
    ASSERT_NE(at, std::string::npos) << notices[0];
    std::string backup = notices[0].substr(at + 33);
    backup = backup.substr(0, backup.find(','));
    std::wstring name(backup.begin(), backup.end());
    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "old") << backup;
}

// Ctrl-C during the last step (the handler cancels the blocked call) ends
// the run as the break does, not as a failing disk, and the complete new
// file is kept and named.
BOOL WINAPI replaceCancelled(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    SetLastError(ERROR_OPERATION_ABORTED);
    return FALSE;
}

TEST_F(WindowsFiles, ABreakDuringTheReplacementIsTheBreak) {
    write(L"live.que", "old");
    files.calls.replaceFile = replaceCancelled;
    bool interrupted = false;
    try {
        writeQuestionnaire("live.que");
    } catch (const InterruptedCall&) {
        interrupted = true;
    }
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(read(L"live.que"), "old");
    ASSERT_FALSE(channels.keptFile().empty());
    EXPECT_EQ(count(), 2);
}

// What tells one file from another, and a file from itself once changed:
// the handle's and the name's identity agree, another file's differs, and
// a write changes the size and the time of the last change.
TEST_F(WindowsFiles, AFilesIdentityIsItsOwnAndChangesWithIt) {
    write(L"one.que", "one");
    write(L"two.que", "two");
    const FileResult opened = files.openExisting("one.que");
    ASSERT_FALSE(opened.failed()) << opened.reason;
    FileFacts facts;
    ASSERT_FALSE(files.fileFacts(opened.handle(), facts).failed());
    FileIdentity byName, other;
    ASSERT_FALSE(files.pathIdentity("one.que", byName).failed());
    ASSERT_FALSE(files.pathIdentity("two.que", other).failed());
    EXPECT_EQ(facts.identity, byName);
    EXPECT_NE(facts.identity.fileId, 0u);
    EXPECT_EQ(facts.identity.size, 3u);
    EXPECT_NE(other.fileId, byName.fileId);
    EXPECT_EQ(other.device, byName.device);
    Sleep(20);
    write(L"one.que", "one, and more");
    FileIdentity changed;
    ASSERT_FALSE(files.pathIdentity("one.que", changed).failed());
    EXPECT_EQ(changed.fileId, byName.fileId);
    EXPECT_EQ(changed.size, 13u);
    EXPECT_NE(changed.modified, byName.modified);
    files.close(opened.handle());
    FileIdentity none;
    EXPECT_EQ(files.pathIdentity("gone.que", none).failure, FileFailure::NotFound);
    EXPECT_EQ(files.pathIdentity("nowhere\\gone.que", none).failure, FileFailure::NotFound);
}

// Reads and writes at a place leave the handle's own position alone; the
// size is set whole.
TEST_F(WindowsFiles, ReadsAndWritesAtAPlaceLeaveThePositionAlone) {
    const FileResult made = files.create("at.que");
    ASSERT_FALSE(made.failed()) << made.reason;
    made_.push_back(L"at.que");
    const int handle = made.handle();
    auto textOf = [](const char* text) { return reinterpret_cast<const std::uint8_t*>(text); };
    ASSERT_EQ(files.write(handle, textOf("hello world"), 11).value, 11);
    std::uint8_t bytes[16] = {};
    ASSERT_EQ(files.readAt(handle, 6, bytes, 5).value, -1) << "a handle open for writing only reads nothing";
    const FileResult reader = files.reopenForReading(handle);
    ASSERT_FALSE(reader.failed()) << reader.reason;
    ASSERT_EQ(files.readAt(reader.handle(), 6, bytes, 16).value, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "world");
    EXPECT_EQ(files.writeAt(handle, 0, textOf("J"), 1).value, 1);
    ASSERT_EQ(files.write(handle, textOf("!"), 1).value, 1);
    EXPECT_EQ(read(L"at.que"), "Jello world!") << "the write went on where the handle was";
    EXPECT_EQ(files.readAt(reader.handle(), 40, bytes, 16).value, 0) << "past the end";
    EXPECT_FALSE(files.setSize(handle, 5).failed());
    EXPECT_EQ(read(L"at.que"), "Jello");
    files.close(reader.handle());
    files.close(handle);
}

// The second handle on the live file shares everything: the board may go
// on writing it, and ReplaceFileW may still replace it.
TEST_F(WindowsFiles, TheReadersHandleLetsTheFileBeReplaced) {
    write(L"live.que", "old");
    const FileResult opened = files.openExisting("live.que");
    ASSERT_FALSE(opened.failed()) << opened.reason;
    const FileResult reader = files.reopenForReading(opened.handle());
    ASSERT_FALSE(reader.failed()) << reader.reason;
    files.close(opened.handle());
    write(L"new.que", "new");
    EXPECT_FALSE(files.rename("new.que", "live.que").failed());
    EXPECT_EQ(read(L"live.que"), "new");
    files.close(reader.handle());
}

// The staged copy of a file written in place: beside it, or where its
// folder takes no new file from the user, among the user's temporary
// files; the copy of the old bytes beside the staged copy.
HANDLE WINAPI folderClosed(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                           DWORD flags, HANDLE model) {
    if (disposition == CREATE_NEW && std::wstring(name).find(L"\\closed\\") != std::wstring::npos) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, access, share, security, disposition, flags, model);
}

TEST_F(WindowsFiles, TheStagedCopyIsBesideTheFileOrAmongTheTemporaryFiles) {
    write(L"live.que", "old");
    StagedCopy staged;
    FileResult made = files.createStaged("live.que", staged);
    ASSERT_FALSE(made.failed()) << made.reason;
    EXPECT_EQ(staged.place, StagedPlace::Beside);
    EXPECT_TRUE(staged.path.starts_with("live.que.partial-")) << staged.path;
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(files.write(made.handle(), bytes, 3).value, 3);
    std::uint8_t back[3] = {};
    EXPECT_EQ(files.readAt(made.handle(), 0, back, 3).value, 3) << "open for reading too";
    std::string backup;
    const FileResult old = files.createBackup("live.que", staged.path, backup);
    ASSERT_FALSE(old.failed()) << old.reason;
    EXPECT_TRUE(backup.starts_with("live.que.old-")) << backup;
    files.close(old.handle());
    files.close(made.handle());
    files.remove(backup);
    files.remove(staged.path);

    CreateDirectoryW(path(L"closed").c_str(), nullptr);
    write(L"closed\\live.que", "old");
    files.calls.createFile = folderClosed;
    made = files.createStaged(systemPath(L"closed\\live.que"), staged);
    ASSERT_FALSE(made.failed()) << made.reason;
    EXPECT_NE(staged.place, StagedPlace::Beside);
    wchar_t temporary[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temporary);
    std::string inTemporary;
    for (wchar_t* c = temporary; *c; ++c) inTemporary.push_back(static_cast<char>(*c));
    EXPECT_EQ(lowered(std::wstring(staged.path.begin(), staged.path.end()))
                  .find(lowered(std::wstring(inTemporary.begin(), inTemporary.end()))),
              0u)
        << staged.path;
    // The temporary files are on the test's own drive here.
    EXPECT_EQ(staged.place, StagedPlace::SameFileSystem);
    files.close(made.handle());
    files.remove(staged.path);
    DeleteFileW(path(L"closed\\live.que").c_str());
    RemoveDirectoryW(path(L"closed").c_str());
}

// A rewrite of the same size, in the same moment as far as the clock can
// tell: the bytes read at the open through the second handle tell it, and
// the other program's file stays.
TEST_F(WindowsFiles, ARewriteOfTheSameSizeMeanwhileIsSeen) {
    write(L"live.que", "the board's");
    FILETIME written{};
    {
        HANDLE file = CreateFileW(path(L"live.que").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        GetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
    int error = writeQuestionnaire("live.que", [&] {
        HANDLE board = CreateFileW(path(L"live.que").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(board, INVALID_HANDLE_VALUE);
        DWORD count = 0;
        WriteFile(board, "THE BOARD'S", 11, &count, nullptr);
        // The old time of the last write, as a clock too coarse to tell.
        SetFileTime(board, nullptr, nullptr, &written);
        CloseHandle(board);
    });
    EXPECT_EQ(error, 0);
    EXPECT_EQ(channels.kept().because, KeptBecause::ChangedMeanwhile);
    EXPECT_EQ(read(L"live.que"), "THE BOARD'S");
    ASSERT_FALSE(channels.keptFile().empty());
    EXPECT_EQ(count(), 2);
}

}  // namespace
}  // namespace question::test
