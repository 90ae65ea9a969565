// rand_s, for the partial's name.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier): the C run-time's own switch for it
#include "platform/windows/WindowsFileServices.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <new>
#include <windows.h>

#include "platform/PartialName.h"
#include "platform/vt/Cp437.h"
#include "platform/windows/Win32Errors.h"

namespace question {

namespace {

FileResult lastError() { return win32Failure(GetLastError()); }

// A handle this program never gave out.
FileResult badHandle() { return win32Failure(ERROR_INVALID_HANDLE); }

// From this length a full name goes to the calls in the \\?\ form: the
// plain form stops at MAX_PATH, and some calls a few characters before it.
constexpr std::size_t longForm = MAX_PATH - 12;
// The longest name the \\?\UNC\ form takes, less what a partial's name
// adds to it.
constexpr std::size_t longestName = 32767 - 8 - 32;

// Six bytes, different from run to run.
PartialNameBytes randomBytes() {
    static unsigned counter = 0;
    PartialNameBytes bytes{};
    for (auto& byte : bytes) {
        unsigned value = 0;
        if (rand_s(&value) != 0) value = (GetTickCount() ^ GetCurrentProcessId()) + ++counter * 2654435761U;
        byte = static_cast<unsigned char>(value);
    }
    return bytes;
}

// The system's full name of a name (the drive's or the share's root, ".."
// and ".", the trailing dots and blanks it drops); the name itself when it
// has none.
std::wstring fullName(const std::wstring& name) {
    DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) return name;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return name;
    full.resize(length);
    return full;
}

// The form the calls take a full name in.
std::wstring callName(std::wstring full) {
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\") || full.size() < longForm) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// An open handle on the old file with the right to delete it, every other
// program's access shared: refused when another program holds the file
// without letting it be deleted, so that it could not be replaced.
DWORD deleteAccessRefusal(const WindowsFileCalls& calls, const std::wstring& name) {
    HANDLE probe = calls.openForDelete(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(probe);
    return ERROR_SUCCESS;
}

}  // namespace

std::wstring wideFromCp437(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        // Plain ASCII stays itself; the PC's pictures for the control codes
        // never reach a name (the path rules refuse them).
        text.push_back(byte < 0x80 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(cp437ToUnicode(byte)));
    }
    return text;
}

std::string cp437FromWide(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        auto code = unicodeToCp437(static_cast<char32_t>(c));
        bytes.push_back(code ? static_cast<char>(*code) : '?');
    }
    return bytes;
}

WindowsFileServices::WindowsFileServices() {
    std::string ignored;
    currentDirectory(ignored);
}

WindowsFileServices::~WindowsFileServices() {
    for (void* handle : handles_)
        if (handle) CloseHandle(handle);
}

std::wstring WindowsFileServices::systemName(const std::string& path) const {
    // A device (\\.\LPT1) is named as the system names it.
    if (path.starts_with("\\\\.\\")) return wideFromCp437(path);
    // A directory handed out goes back in the spelling the system gave, even
    // where CP437 has no code for one of its characters.
    const std::pair<std::string, std::wstring>* spelt = nullptr;
    for (const auto& spelling : spellings_) {
        const std::string& bytes = spelling.first;
        const bool whole = path.size() == bytes.size() || path[bytes.size()] == '\\' || bytes.ends_with('\\');
        if (path.starts_with(bytes) && whole && (!spelt || bytes.size() > spelt->first.size())) spelt = &spelling;
    }
    std::wstring name = spelt ? spelt->second : std::wstring();
    for (wchar_t c : wideFromCp437(std::string_view(path).substr(spelt ? spelt->first.size() : 0)))
        name.push_back(c == L'/' ? L'\\' : c);
    return callName(fullName(name));
}

void* WindowsFileServices::handleOf(int handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return nullptr;
    return handles_[static_cast<std::size_t>(handle)];
}

FileResult WindowsFileServices::open(const std::string& path, unsigned long disposition) {
    std::wstring name = systemName(path);
    // Windows refuses to write a read-only file; so does this, also where
    // the file system would let its owner write it.
    DWORD attributes = GetFileAttributesW(name.c_str());
    const bool plainFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !name.starts_with(L"\\\\.\\");
    if (plainFile && (attributes & FILE_ATTRIBUTE_READONLY)) return win32Failure(ERROR_ACCESS_DENIED);
    // An existing file is replaced at the end: a board that holds it without
    // letting it be deleted would make that fail after the whole interview,
    // so it is refused now. It is a look at this moment; the end still
    // reports a board that opens the file later.
    DWORD deleteRefused = ERROR_SUCCESS;
    if (disposition == OPEN_EXISTING && plainFile) {
        deleteRefused = deleteAccessRefusal(calls, name);
        if (deleteRefused == ERROR_SHARING_VIOLATION)
            return FileResult(FileFailure::InUse,
                              "another program holds the file open and keeps it from being replaced");
    }
    // Others may read and write meanwhile, as on DOS without SHARE: the board
    // may have the file open.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    const int number = adopt(handle);
    // The user may write the file but not delete it: it can be written only
    // in place.
    if (deleteRefused == ERROR_ACCESS_DENIED) notReplaceable_.insert(number);
    return static_cast<long>(number);
}

int WindowsFileServices::adopt(void* handle) {
    for (std::size_t slot = 0; slot < handles_.size(); ++slot)
        if (!handles_[slot]) {
            handles_[slot] = handle;
            return static_cast<int>(slot);
        }
    handles_.push_back(handle);
    return static_cast<int>(handles_.size() - 1);
}

FileResult WindowsFileServices::openExisting(const std::string& path) { return open(path, OPEN_EXISTING); }

FileResult WindowsFileServices::create(const std::string& path) { return open(path, CREATE_NEW); }

FileResult WindowsFileServices::write(int handle, const std::uint8_t* bytes, std::size_t count) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    std::size_t done = 0;
    while (done < count) {
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, static_cast<DWORD>(count - done), &written, nullptr)) {
            // A blocked write the break cut short ends the run as the break
            // does, however much of the block went out.
            const DWORD error = GetLastError();
            if (done > 0 && error != ERROR_OPERATION_ABORTED) return static_cast<long>(done);
            return win32Failure(error);
        }
        if (written == 0) break;
        done += written;
    }
    return static_cast<long>(done);
}

FileResult WindowsFileServices::truncateHere(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    if (!SetEndOfFile(file)) return lastError();
    return {};
}

FileResult WindowsFileServices::seekToEnd(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_END)) return lastError();
    return static_cast<long>(position.QuadPart);
}

FileResult WindowsFileServices::close(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    handles_[static_cast<std::size_t>(handle)] = nullptr;
    notReplaceable_.erase(handle);
    // The handle is gone even when the close reports an error.
    if (!CloseHandle(file)) return lastError();
    return {};
}

FileResult WindowsFileServices::deviceInfo(int handle, DeviceInfo& info) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    DWORD type = GetFileType(file);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return lastError();
    info.isCharacterDevice = type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
    DWORD mode = 0;
    info.isTerminal = GetConsoleMode(file, &mode) != 0;
    return {};
}

FileResult WindowsFileServices::setRawOutput(int) {
    // A console opened as a file (CON) writes bytes as they come already.
    return {};
}

std::vector<std::string> WindowsFileServices::portPaths(Port port, int number) const {
    return {std::string(port == Port::Printer ? "\\\\.\\LPT" : "\\\\.\\COM") + std::to_string(number)};
}

FileResult WindowsFileServices::readWhole(const std::string& path, std::string& bytes) {
    // BACKUP_SEMANTICS: a directory opens too, and is then refused as one.
    HANDLE file = CreateFileW(systemName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    FileResult result;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK)
        result = FileResult(FileFailure::Other, "not a regular file");
    else if (!GetFileInformationByHandle(file, &information))
        result = lastError();
    else if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        result = win32Failure(ERROR_DIRECTORY);
    else if (((std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow) > largestWholeRead)
        result = FileResult(FileFailure::Other, std::string(pastLargestWholeRead));
    bytes.clear();
    try {
        if (!result.failed()) bytes.reserve(static_cast<std::size_t>(information.nFileSizeLow));
        char buffer[65536];
        while (!result.failed()) {
            DWORD count = 0;
            if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) result = lastError();
            if (result.failed() || count == 0) break;
            if (bytes.size() + count > largestWholeRead) {
                result = FileResult(FileFailure::Other, std::string(pastLargestWholeRead));
                break;
            }
            bytes.append(buffer, count);
        }
    } catch (const std::bad_alloc&) {
        result = FileResult(FileFailure::Other, std::string(wholeReadOutOfMemory));
    }
    if (result.failed()) std::string().swap(bytes);
    CloseHandle(file);  // read only: nothing to lose at the close
    return result;
}

std::string WindowsFileServices::handOut(std::wstring directory) {
    // The long forms are the calls' own, not the sysop's.
    if (directory.starts_with(L"\\\\?\\UNC\\"))
        directory = L"\\" + directory.substr(7);
    else if (directory.starts_with(L"\\\\?\\"))
        directory.erase(0, 4);
    // A drive's root keeps its backslash ("C:\\"); no other directory ends in one.
    while (directory.size() > 3 && directory.back() == L'\\') directory.pop_back();
    if (directory.size() == 2 && directory[1] == L':') directory.push_back(L'\\');
    if (directory.size() >= 2 && directory[1] == L':') directory[0] = static_cast<wchar_t>(std::towupper(directory[0]));
    std::string bytes = cp437FromWide(directory);
    if (std::find_if(spellings_.begin(), spellings_.end(), [&](const auto& s) { return s.first == bytes; }) ==
        spellings_.end())
        spellings_.emplace_back(bytes, directory);
    return bytes;
}

FileResult WindowsFileServices::currentDirectory(std::string& directory) {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return lastError();
    std::wstring wide(length, L'\0');
    length = GetCurrentDirectoryW(length, wide.data());
    if (length == 0) return lastError();
    wide.resize(length);
    directory = handOut(wide);
    return {};
}

FileResult WindowsFileServices::driveDirectory(char drive, std::string& directory) {
    // The system keeps the current directory of each drive that is not the
    // current one in the environment ("=D:"); a drive without one is at its
    // root.
    const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    const std::wstring full = fullName(root);
    if (full == root) return lastError();
    directory = handOut(full);
    return {};
}

std::size_t WindowsFileServices::longestPath() const { return longestName; }

FileResult WindowsFileServices::fileFacts(int handle, FileFacts& facts) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return lastError();
    facts.owner = 0;
    facts.group = 0;
    facts.mode = information.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0644;
    facts.links = information.nNumberOfLinks;
    // Who may use the file stays with it: the replacement takes the old
    // file's access list and attributes as it takes its place. Only a list
    // that refuses deleting the old file keeps it from being replaced.
    facts.hasAccessList = false;
    facts.access.clear();
    facts.deleteRefused = notReplaceable_.contains(handle);
    return {};
}

FileResult WindowsFileServices::resolveLink(const std::string& path, std::string& target) {
    // Links are rare on Windows and their targets need not be in this
    // tree's spelling: the path is replaced itself.
    target = path;
    return {};
}

FileResult WindowsFileServices::createBeside(const std::string& target, std::string& created) {
    const std::size_t slash = target.find_last_of('\\');
    const std::string directory = target.substr(0, slash == std::string::npos ? 0 : slash + 1);
    const std::string name = target.substr(directory.size());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string path = directory + partialName(name, GetCurrentProcessId(), randomBytes());
        HANDLE file = CreateFileW(systemName(path).c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            created = path;
            return static_cast<long>(adopt(file));
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return lastError();
    }
    return win32Failure(ERROR_FILE_EXISTS);
}

FileResult WindowsFileServices::setOwnerAndMode(int handle, const FileFacts&) {
    // The replacement takes the old file's access list and attributes from
    // the system as it takes its place (ReplaceFileW); a read-only file was
    // never opened for writing.
    if (!handleOf(handle)) return badHandle();
    return {};
}

FileResult WindowsFileServices::sync(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    if (!FlushFileBuffers(file)) return lastError();
    return {};
}

FileResult WindowsFileServices::rename(const std::string& from, const std::string& to) {
    const std::wstring replacement = systemName(from);
    const std::wstring replaced = systemName(to);
    // The old file gone meanwhile: the new one simply takes its name. A
    // directory in its place is not replaced.
    const DWORD attributes = GetFileAttributesW(replaced.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) {
        if (!calls.moveFile(replacement.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
        return {};
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return win32Failure(ERROR_ACCESS_DENIED);
    // The new file takes the old one's place, and with it the old one's
    // access list, attributes and creation time. Where the system cannot
    // finish, the old file is at the backup name: it is put back.
    const std::string backupPath = to + ".backup-" + nameToken(randomBytes());
    const std::wstring backup = systemName(backupPath);
    if (calls.replaceFile(replaced.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());  // the old questionnaire, no longer wanted: result not checked
        return {};
    }
    const DWORD error = GetLastError();
    FileResult failed = win32Failure(error);
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        if (calls.moveFile(backup.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH))
            failed.reason += "; the old file was put back";
        else
            failed.reason += "; the old file is in " + backupPath;
    }
    return failed;
}

FileResult WindowsFileServices::syncDirectory(const std::string&) {
    // The system offers no wait for a directory entry: the new file's bytes
    // were flushed before it took the old one's place.
    return {};
}

FileResult WindowsFileServices::remove(const std::string& path) {
    if (!DeleteFileW(systemName(path).c_str())) return lastError();
    return {};
}

}  // namespace question
