// The questionnaire channel on real Windows files (run under wine): names
// with their drive, the board holding the file, read-only files, missing
// directories and drives, and the replacement of an existing file whole.

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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
    for (char c : channels.keptFile().substr(channels.keptFile().find_last_of('\\') + 1)) kept.push_back(c);
    EXPECT_TRUE(kept.starts_with(L"board.que.partial-")) << channels.keptFile();
    EXPECT_EQ(read(kept), questionnaire);
    EXPECT_EQ(count(), 1);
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
    if (access == DELETE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, access, share, security, disposition, flags, model);
}

TEST_F(WindowsFiles, AFileTheUserMayNotDeleteIsWrittenInPlaceAndSaysSo) {
    write(L"kept.que", std::string(3000, 'x'));
    files.calls.openForDelete = deleteRefused;
    std::string during;
    int filesDuring = 0;
    EXPECT_EQ(writeQuestionnaire("kept.que",
                                 [&] {
                                     during = read(L"kept.que");
                                     filesDuring = count();
                                 }),
              0);
    EXPECT_EQ(during, std::string(3000, 'x')) << "written in place: kept until the first flush cuts it";
    EXPECT_EQ(filesDuring, 1) << "nothing beside it";
    EXPECT_EQ(read(L"kept.que"), questionnaire);
    ASSERT_EQ(process.diagnostics.size(), 1u);
    EXPECT_NE(process.diagnostics[0].find("written in place: its access list does not let this user delete it"),
              std::string::npos)
        << process.diagnostics[0];
}

// The old file is replaced with what the system keeps of it: its
// attributes (a hidden questionnaire stays hidden), and no backup is left.
TEST_F(WindowsFiles, TheReplacementKeepsTheOldFilesAttributes) {
    // wine's ReplaceFileW moves the file without its attributes; Windows
    // gives the new file the old one's.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "wine does not carry the attributes over";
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
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT, err::pathFileAccessError, err::pathFileAccessError},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, err::pathFileAccessError, err::pathFileAccessError},
        {ERROR_UNABLE_TO_REMOVE_REPLACED, err::pathFileAccessError, err::pathFileAccessError},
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

}  // namespace
}  // namespace question::test
