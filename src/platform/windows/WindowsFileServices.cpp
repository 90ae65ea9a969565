// rand_s, for the partial's name.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier): the C run-time's own switch for it
#include "platform/windows/WindowsFileServices.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <new>
#include <windows.h>

#include <cwchar>
#include <iterator>
#include <sddl.h>

#include "platform/PartialName.h"
#include "platform/vt/Cp437.h"
#include "platform/windows/CtrlEvents.h"
#include "platform/windows/Win32Errors.h"

namespace question {

namespace {

FileResult lastError() { return win32Failure(GetLastError()); }

// A handle this program never gave out: the program's own fault, no device's.
FileResult badHandle() { return {FileFailure::Other, "no such handle"}; }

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

// Opens the old file for a moment with `access`, sharing everything as
// ReplaceFileW does when it opens the file it replaces (GENERIC_READ, DELETE
// and SYNCHRONIZE): the error of that open, or ERROR_SUCCESS.
DWORD probeRefusal(const WindowsFileCalls& calls, const std::wstring& name, DWORD access) {
    HANDLE probe = calls.probe(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(probe);
    return ERROR_SUCCESS;
}

// The waits between the tries of the last step, about a second in all: a
// virus scanner or the search indexer that opens a file just closed lets it
// go within that.
constexpr DWORD retryWaits[] = {50, 100, 150, 200, 250, 250};

// A refusal that another program's passing look at a file brings about; the
// others would only come again. ERROR_UNABLE_TO_REMOVE_REPLACED, and
// ERROR_UNABLE_TO_MOVE_REPLACEMENT when a backup name is given (as here),
// leave both files with their own names, so another try is safe.
bool worthAnotherTry(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// Waits before the next try; false when a control event came meanwhile: the
// run is ending, and tries no more.
bool waitBeforeRetry(DWORD milliseconds) {
    auto* wake = static_cast<HANDLE>(ctrlEventWake());
    if (!wake) {
        Sleep(milliseconds);
        return true;
    }
    return WaitForSingleObject(wake, milliseconds) == WAIT_TIMEOUT;
}

// An account as the sysop knows it (DOMAIN\name), else its SID's text.
std::string accountName(const std::vector<unsigned char>& sid) {
    auto* id = const_cast<unsigned char*>(sid.data());
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = std::size(name);
    DWORD domainLength = std::size(domain);
    SID_NAME_USE use{};
    if (LookupAccountSidW(nullptr, id, name, &nameLength, domain, &domainLength, &use))
        return cp437FromWide(domainLength > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name));
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(id, &text)) return "an unknown account";
    std::string named = cp437FromWide(text);
    LocalFree(text);
    return named;
}

// Which file a handle's information names, and as what it is now.
FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    FileIdentity identity;
    identity.device = information.dwVolumeSerialNumber;
    identity.fileId = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    identity.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    identity.modified = static_cast<std::int64_t>((std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                                                  information.ftLastWriteTime.dwLowDateTime);
    return identity;
}

// The place of a file's bytes for a read or write there.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

// The most one ReadFile or WriteFile takes.
DWORD pieceOf(std::size_t count) { return static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)); }

// The root of the volume a name is on ("C:\\", "\\\\server\\share\\"); empty
// when the system cannot say.
std::wstring volumeOf(const std::wstring& name) {
    std::wstring root(name.size() + 2, L'\0');
    if (!GetVolumePathNameW(name.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
    root.resize(std::wcslen(root.c_str()));
    return root;
}

std::string partialNameNow(std::string_view name) { return partialName(name, GetCurrentProcessId(), randomBytes()); }

std::string backupNameNow(std::string_view name) { return backupName(name, GetCurrentProcessId(), randomBytes()); }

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
    DWORD attributes = calls.getFileAttributes(name.c_str());
    const bool plainFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !name.starts_with(L"\\\\.\\");
    if (plainFile && (attributes & FILE_ATTRIBUTE_READONLY)) return win32Failure(ERROR_ACCESS_DENIED);
    // An existing file is replaced at the end, and ReplaceFileW then opens it
    // to read and delete it: a board that holds it without sharing either,
    // or an access list that refuses this user reading it, would make that
    // fail after the whole interview, so it is refused now. It is a look at
    // this moment; the end still reports a board that opens the file later.
    bool deleteRefused = false;
    if (disposition == OPEN_EXISTING && plainFile) {
        const DWORD refused = probeRefusal(calls, name, GENERIC_READ | DELETE | SYNCHRONIZE);
        if (refused == ERROR_SHARING_VIOLATION)
            return FileResult(FileFailure::InUse,
                              "another program holds the file open and keeps it from being replaced");
        if (refused == ERROR_ACCESS_DENIED) {
            // A file the user may not delete is written in place, which
            // reads nothing; one the user may delete but not read cannot be
            // replaced and is refused, unless writing is refused as well.
            deleteRefused = probeRefusal(calls, name, DELETE) == ERROR_ACCESS_DENIED;
            if (!deleteRefused && probeRefusal(calls, name, GENERIC_WRITE) != ERROR_ACCESS_DENIED)
                return FileResult(
                    FileFailure::AccessRefused,
                    "its access list lets this user write the file but not read it, as replacing it needs");
        }
    }
    // Others may read and write meanwhile, as on DOS without SHARE: the board
    // may have the file open.
    HANDLE handle = calls.createFile(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        FileResult failed = lastError();
        // One of the system's device names (CON, AUX, COM9, LPT2) with no
        // device behind it: the device is not there, not a file.
        if (name.starts_with(L"\\\\.\\") &&
            (failed.failure == FileFailure::NotFound || failed.failure == FileFailure::PathNotFound))
            failed.failure = FileFailure::NoDevice;
        return failed;
    }
    const int number = adopt(handle);
    // The user may write the file but not delete it: it can be written only
    // in place.
    if (deleteRefused)
        notReplaceable_.insert(number);
    else if (disposition == OPEN_EXISTING && plainFile)
        noteOpened(path, handle, attributes);
    return static_cast<long>(number);
}

void WindowsFileServices::noteOpened(const std::string& path, HANDLE handle, DWORD attributes) {
    OpenedFile file;
    file.finalName = path;
    file.attributes = attributes;
    file.owner = ownerOf(handle);
    // The name the file finally has: where a link or a mount point leads, in
    // the letters and the long name its directory holds. The file there is
    // the one replaced, and it keeps that name.
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = calls.getFinalPathName(handle, final.data(), static_cast<DWORD>(final.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final.size()) {
        final.resize(length + 1);
        length = calls.getFinalPathName(handle, final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length > 0 && length < final.size()) {
        final.resize(length);
        // Its directory and itself go back to the calls in the system's
        // spelling, even where CP437 lacks one of their characters.
        const std::size_t slash = final.find_last_of(L'\\');
        if (slash != std::wstring::npos) handOut(final.substr(0, slash));
        file.finalName = handOut(final);
    }
    opened_[path] = std::move(file);
}

std::vector<unsigned char> WindowsFileServices::ownerOf(HANDLE handle) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (calls.getSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return {};
    std::vector<unsigned char> sid;
    if (owner && IsValidSid(owner)) {
        const auto* bytes = static_cast<const unsigned char*>(owner);
        sid.assign(bytes, bytes + GetLengthSid(owner));
    }
    LocalFree(descriptor);
    return sid;
}

const WindowsFileServices::OpenedFile* WindowsFileServices::openedAt(const std::string& finalName) const {
    for (const auto& [path, file] : opened_)
        if (file.finalName == finalName) return &file;
    return nullptr;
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
    HANDLE file = calls.createFile(systemName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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
    facts.identity = identityOf(information);
    return {};
}

FileResult WindowsFileServices::resolveLink(const std::string& path, std::string& target) {
    // The name the open found the file under at last (noteOpened).
    const auto found = opened_.find(path);
    target = found != opened_.end() ? found->second.finalName : path;
    return {};
}

FileResult WindowsFileServices::createUnique(const std::string& directory, std::string (*nameOf)(std::string_view name),
                                             std::string_view name, unsigned long access, std::string& created) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string path = directory + nameOf(name);
        HANDLE file =
            calls.createFile(systemName(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            created = path;
            return static_cast<long>(adopt(file));
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return lastError();
    }
    return win32Failure(ERROR_FILE_EXISTS);
}

namespace {

// A path's directory, with its backslash, and its own name.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    const std::string directory = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
    return {directory, path.substr(directory.size())};
}

}  // namespace

FileResult WindowsFileServices::createBeside(const std::string& target, std::string& created) {
    const auto [directory, name] = splitPath(target);
    FileResult made = createUnique(directory, partialNameNow, name, GENERIC_WRITE | DELETE, created);
    if (!made.failed()) replacing_[made.handle()] = target;
    return made;
}

FileResult WindowsFileServices::createStaged(const std::string& target, StagedCopy& staged) {
    const auto [directory, name] = splitPath(target);
    const unsigned long access = GENERIC_READ | GENERIC_WRITE | DELETE;
    // Beside the file, where its directory takes a new file from the user.
    FileResult made = createUnique(directory, partialNameNow, name, access, staged.path);
    staged.place = StagedPlace::Beside;
    staged.lostAtRestart = false;
    if (made.failure != FileFailure::AccessRefused) return made;
    // Else among the user's own temporary files (%TEMP%, which the user's
    // profile keeps private), on the file's volume or not.
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) return made;
    const std::wstring temporaryName(temporary, length);
    std::string place = handOut(temporaryName);
    if (!place.ends_with('\\')) place += '\\';
    made = createUnique(place, partialNameNow, name, access, staged.path);
    if (made.failed()) return made;
    const std::wstring volume = volumeOf(systemName(target));
    staged.place =
        !volume.empty() && volume == volumeOf(temporaryName) ? StagedPlace::SameFileSystem : StagedPlace::Elsewhere;
    return made;
}

FileResult WindowsFileServices::createBackup(const std::string& target, const std::string& staged,
                                             std::string& created) {
    return createUnique(splitPath(staged).first, backupNameNow, splitPath(target).second, GENERIC_WRITE | DELETE,
                        created);
}

FileResult WindowsFileServices::setOwnerAndMode(int handle, const FileFacts&) {
    // The replacement takes the old file's access list, attributes and
    // creation time from the system as it takes its place (ReplaceFileW); a
    // read-only file was never opened for writing.
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    const auto replaced = replacing_.find(handle);
    const OpenedFile* old = replaced != replacing_.end() ? openedAt(replaced->second) : nullptr;
    if (!old) return {};
    // The attributes go now as well, so that the new file is hidden or left
    // out of the index from the start, as the old one is.
    FILE_BASIC_INFO basic{};  // times of 0: left as they are
    basic.FileAttributes = old->attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);  // ReplaceFileW gives them too: not checked
    // The owner is the one thing ReplaceFileW does not keep: the new file is
    // whoever made it. Who may use it still comes from the old file's access
    // list, so the file is replaced, and the sysop is told.
    const std::vector<unsigned char> owner = ownerOf(file);
    if (!old->owner.empty() && !owner.empty() && owner != old->owner)
        notice(ErrorLine::about(replaced->second, "the new questionnaire will be owned by " + accountName(owner) +
                                                      ", not by " + accountName(old->owner) +
                                                      " as the old one is; its access list, attributes and "
                                                      "creation time are kept"));
    return {};
}

FileResult WindowsFileServices::sync(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    if (!calls.flushFileBuffers(file)) return lastError();
    return {};
}

FileResult WindowsFileServices::rename(const std::string& from, const std::string& to) {
    const std::wstring replacement = systemName(from);
    const std::wstring replaced = systemName(to);
    // The old file gone meanwhile: the new one simply takes its name. A
    // directory in its place is not replaced.
    const DWORD attributes = calls.getFileAttributes(replaced.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) {
        if (!calls.moveFile(replacement.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
        return {};
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return win32Failure(ERROR_ACCESS_DENIED);
    // The new file takes the old one's place, and with it the old one's
    // access list, attributes and creation time. A passing look at either
    // file by another program is waited out; where the system cannot
    // finish, the old file is at the backup name: it is put back.
    const std::string token = nameToken(randomBytes());
    const std::string backupPath = to + ".backup-" + token;
    const std::wstring backup = replaced + wideFromCp437(".backup-" + token);
    // A new file held by another program when the system came to move it
    // (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) leaves the old one at the backup
    // name: it is put back at once, and then the step is tried again too.
    DWORD error = ERROR_SUCCESS;
    bool oldPutBack = false;
    bool oldAtBackup = false;
    for (std::size_t attempt = 0;; ++attempt) {
        if (calls.replaceFile(replaced.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            oldAtBackup = !calls.moveFile(backup.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH);
            if (oldAtBackup) break;
            oldPutBack = true;
        }
        const bool again = worthAnotherTry(error) || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
        if (!again || attempt == std::size(retryWaits)) break;
        if (!waitBeforeRetry(retryWaits[attempt])) {
            error = ERROR_OPERATION_ABORTED;
            break;
        }
    }
    if (error == ERROR_SUCCESS) {
        removeBackup(backup, backupPath, to);
        return {};
    }
    FileResult failed = win32Failure(error);
    if (oldAtBackup)
        failed.reason += "; the old file is in " + backupPath;
    else if (oldPutBack)
        failed.reason += "; the old file was put back";
    return failed;
}

void WindowsFileServices::removeBackup(const std::wstring& backup, const std::string& backupPath,
                                       const std::string& replacedPath) {
    // The old questionnaire, no longer wanted. One that stays is named: it
    // holds the board's old file, and the sysop may remove it.
    DWORD error = ERROR_SUCCESS;
    for (std::size_t attempt = 0;; ++attempt) {
        if (calls.deleteFile(backup.c_str())) return;
        error = GetLastError();
        if (!worthAnotherTry(error) || attempt == std::size(retryWaits) || !waitBeforeRetry(retryWaits[attempt])) break;
    }
    notice(ErrorLine::about(replacedPath, "replaced; the old questionnaire is left in " + backupPath +
                                              ", which could not be removed (" + win32Failure(error).reason + ")"));
}

FileResult WindowsFileServices::probeNewFile(const std::string& path) {
    // What CreateFileW(CREATE_NEW) would say, asked without creating: the
    // name taken, the folder missing, or a folder that refuses new files to
    // this user (FILE_ADD_FILE, the right a new file needs, asked of it).
    const std::wstring name = systemName(path);
    if (calls.getFileAttributes(name.c_str()) != INVALID_FILE_ATTRIBUTES) return win32Failure(ERROR_FILE_EXISTS);
    if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) return win32Failure(error);
    std::wstring folder = name.substr(0, name.find_last_of(L'\\'));
    if (folder.ends_with(L':')) folder.push_back(L'\\');  // a drive's root
    HANDLE opened =
        calls.createFile(folder.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return lastError();
    CloseHandle(opened);
    return FileResult();
}

FileResult WindowsFileServices::pathIdentity(const std::string& path, FileIdentity& identity) {
    // Every link and mount on the way followed; the attributes alone asked
    // for, so that any board's sharing lets it be seen.
    HANDLE file = calls.createFile(systemName(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FileResult failed = lastError();
        if (failed.failure == FileFailure::PathNotFound) failed.failure = FileFailure::NotFound;
        return failed;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    FileResult result;
    if (GetFileInformationByHandle(file, &information))
        identity = identityOf(information);
    else
        result = lastError();
    CloseHandle(file);  // only looked at: nothing to lose at the close
    return result;
}

FileResult WindowsFileServices::reopenForReading(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    // The same file, not the name: sharing everything, so that the board
    // and ReplaceFileW (which reads and deletes the file) still may.
    HANDLE again = ReOpenFile(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (again == INVALID_HANDLE_VALUE) return lastError();
    return static_cast<long>(adopt(again));
}

namespace {

// A read or write at a place of an open file, with its position put back:
// `transfer` is ReadFile or WriteFile's call, given the place, and says how
// many bytes went. The end of the file is a read of none.
template <typename Transfer>
FileResult transferAt(HANDLE file, std::uint64_t offset, Transfer transfer) {
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) return lastError();
    OVERLAPPED place = at(offset);
    DWORD done = 0;
    FileResult result = static_cast<long>(0);
    if (transfer(place, done))
        result = static_cast<long>(done);
    else if (GetLastError() != ERROR_HANDLE_EOF)
        result = lastError();
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);  // where it was: not checked
    return result;
}

}  // namespace

FileResult WindowsFileServices::readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    return transferAt(file, offset, [&](OVERLAPPED& place, DWORD& done) {
        return ReadFile(file, bytes, pieceOf(count), &done, &place) != 0;
    });
}

FileResult WindowsFileServices::writeAt(int handle, std::uint64_t offset, const std::uint8_t* bytes,
                                        std::size_t count) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    return transferAt(file, offset, [&](OVERLAPPED& place, DWORD& done) {
        return WriteFile(file, bytes, pieceOf(count), &done, &place) != 0;
    });
}

FileResult WindowsFileServices::setSize(int handle, std::uint64_t size) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) return lastError();
    return {};
}

FileResult WindowsFileServices::syncDirectory(const std::string&) {
    // The system offers no wait for a directory entry: the new file's bytes
    // were flushed before it took the old one's place.
    return {};
}

FileResult WindowsFileServices::remove(const std::string& path) {
    if (!calls.deleteFile(systemName(path).c_str())) return lastError();
    return {};
}

}  // namespace question
