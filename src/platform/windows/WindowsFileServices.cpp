#include "platform/windows/WindowsFileServices.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include "platform/vt/Cp437.h"
#include "platform/windows/Win32Errors.h"

namespace question {

namespace {

FileResult lastError() { return win32Failure(GetLastError()); }

// A handle this program never gave out.
FileResult badHandle() { return win32Failure(ERROR_INVALID_HANDLE); }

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
    std::string rest = path;
    std::wstring name;
    // The current directory goes back in the spelling the system gave, even
    // where CP437 has no code for one of its characters.
    if (!directoryBytes_.empty() && path.starts_with(directoryBytes_) &&
        (path.size() == directoryBytes_.size() || path[directoryBytes_.size()] == '/')) {
        name = directoryWide_;
        rest = path.substr(directoryBytes_.size());
    } else if (path.size() < 2 || path[1] != ':') {
        name = drive_;  // a share's root, or the current drive's
    }
    for (wchar_t c : wideFromCp437(rest)) name.push_back(c == L'/' ? L'\\' : c);
    return name;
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
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return win32Failure(ERROR_ACCESS_DENIED);
    // Others may read and write meanwhile, as on DOS without SHARE: the board
    // may have the file open.
    // READ_CONTROL: whether the file has an access list of its own is asked.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    return static_cast<long>(adopt(handle));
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
            if (done > 0) return static_cast<long>(done);
            return lastError();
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

FileResult WindowsFileServices::currentDirectory(std::string& directory) {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return lastError();
    std::wstring wide(length, L'\0');
    length = GetCurrentDirectoryW(length, wide.data());
    if (length == 0) return lastError();
    wide.resize(length);
    while (wide.size() > 1 && wide.back() == L'\\') wide.pop_back();
    // "C:\tk\work" is "C:/tk/work", a path on drive C:. A share
    // (\\server\name\dir) has no letter: its root stands in for the drive,
    // and the directory is "/dir".
    std::size_t rootLength = 0;
    if (wide.starts_with(L"\\\\")) {
        std::size_t share = wide.find(L'\\', 2);
        rootLength = share == std::wstring::npos ? wide.size() : std::min(wide.find(L'\\', share + 1), wide.size());
        drive_ = wide.substr(0, rootLength);
    } else {
        drive_ = wide.substr(0, 2);
    }
    directoryWide_ = wide;
    std::string bytes = cp437FromWide(wide.substr(rootLength));
    for (char& c : bytes)
        if (c == '\\') c = '/';
    if (rootLength == 0 && bytes.size() >= 2 && bytes[0] >= 'a' && bytes[0] <= 'z')
        bytes[0] = static_cast<char>(bytes[0] - 'a' + 'A');
    // A root ("C:/", a share's "/") is no prefix to substitute: names there
    // are spelt out.
    directoryBytes_ = bytes;
    if (bytes.empty() || (bytes.size() == 2 && bytes[1] == ':')) {
        bytes.push_back('/');
        directoryBytes_.clear();
    }
    directory = bytes;
    return {};
}

FileResult WindowsFileServices::fileFacts(int handle, FileFacts& facts) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return lastError();
    facts.owner = 0;
    facts.group = 0;
    facts.mode = information.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0644;
    facts.links = information.nNumberOfLinks;
    // Who may use the file: its access list, which a file made to take its
    // place is given. A list that cannot be read is no way to tell.
    facts.hasAccessList = true;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return {};
    LPWSTR text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        facts.access = cp437FromWide(text);
        facts.hasAccessList = false;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return {};
}

FileResult WindowsFileServices::resolveLink(const std::string& path, std::string& target) {
    // Links are rare on Windows and their targets need not be in this
    // tree's spelling: the path is replaced itself.
    target = path;
    return {};
}

FileResult WindowsFileServices::createBeside(const std::string& target, std::string& created) {
    // NAME.partial-PID-N: whose copy it is, and which run left it.
    const std::string tail = ".partial-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string path = target + tail + std::to_string((GetTickCount() + attempt * 7919u) % 1000000u);
        HANDLE file = CreateFileW(systemName(path).c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC | DELETE,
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

FileResult WindowsFileServices::setOwnerAndMode(int handle, const FileFacts& facts) {
    // The owner is whoever makes the file, as it was for the old one; the
    // access list is the old file's. A read-only file was never opened for
    // writing.
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    if (facts.access.empty()) return {};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wideFromCp437(facts.access).c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return lastError();
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    // Protected: the list is the old file's as it stands, not merged with
    // what the directory passes on.
    DWORD result =
        SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, list, nullptr);
    LocalFree(descriptor);
    if (result != ERROR_SUCCESS) return win32Failure(result);
    return {};
}

FileResult WindowsFileServices::sync(int handle) {
    HANDLE file = handleOf(handle);
    if (!file) return badHandle();
    if (!FlushFileBuffers(file)) return lastError();
    return {};
}

FileResult WindowsFileServices::rename(const std::string& from, const std::string& to) {
    // One step, and not reported done before it is on the disk. Where the
    // board holds the old file open, Windows refuses.
    if (!MoveFileExW(systemName(from).c_str(), systemName(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    return {};
}

FileResult WindowsFileServices::syncDirectory(const std::string&) {
    // The write-through move has put the directory entry on the disk.
    return {};
}

FileResult WindowsFileServices::remove(const std::string& path) {
    if (!DeleteFileW(systemName(path).c_str())) return lastError();
    return {};
}

}  // namespace question
