#include "platform/windows/Win32Errors.h"

#include <array>
#include <string>
#include <windows.h>

namespace question {

namespace {

// ERROR_NO_SUCH_DEVICE ("A device which does not exist was specified"),
// which mingw-w64's headers do not name.
constexpr DWORD errorNoSuchDevice = 433;

// What each refusal is on the PC: a missing file or directory, a refused
// access, another program's lock, a write-protected or empty drive, a full
// disk, a device that is not there or not ready; and a call the break cut
// short. Every row names its code: the codes are numbers that would read as
// the run-time errors' own. A code no row names is FileFailure::Other, which
// an open reports as "Too many files" and a write as "Device I/O error".
constexpr std::array errorTable{
    Win32ErrorRow{ERROR_FILE_NOT_FOUND, FileFailure::NotFound},
    Win32ErrorRow{ERROR_PATH_NOT_FOUND, FileFailure::PathNotFound},
    Win32ErrorRow{ERROR_INVALID_DRIVE, FileFailure::PathNotFound},
    Win32ErrorRow{ERROR_BAD_NETPATH, FileFailure::PathNotFound},
    Win32ErrorRow{ERROR_BAD_NET_NAME, FileFailure::PathNotFound},
    Win32ErrorRow{ERROR_ACCESS_DENIED, FileFailure::AccessRefused},
    Win32ErrorRow{ERROR_DIRECTORY, FileFailure::IsDirectory},
    Win32ErrorRow{ERROR_FILE_EXISTS, FileFailure::Exists},
    Win32ErrorRow{ERROR_ALREADY_EXISTS, FileFailure::Exists},
    Win32ErrorRow{ERROR_TOO_MANY_OPEN_FILES, FileFailure::NoFreeHandle},
    Win32ErrorRow{ERROR_INVALID_NAME, FileFailure::BadName},
    Win32ErrorRow{ERROR_BAD_PATHNAME, FileFailure::BadName},
    Win32ErrorRow{ERROR_FILENAME_EXCED_RANGE, FileFailure::BadName},
    Win32ErrorRow{ERROR_SHARING_VIOLATION, FileFailure::InUse},
    Win32ErrorRow{ERROR_LOCK_VIOLATION, FileFailure::InUse},
    Win32ErrorRow{ERROR_WRITE_PROTECT, FileFailure::ReadOnly},
    Win32ErrorRow{ERROR_NOT_READY, FileFailure::NotReady},
    Win32ErrorRow{ERROR_UNRECOGNIZED_MEDIA, FileFailure::UnknownMedium},
    Win32ErrorRow{ERROR_DISK_FULL, FileFailure::DiskFull},
    Win32ErrorRow{ERROR_HANDLE_DISK_FULL, FileFailure::DiskFull},
    Win32ErrorRow{ERROR_OUT_OF_PAPER, FileFailure::DiskFull},
    Win32ErrorRow{ERROR_FILE_TOO_LARGE, FileFailure::TooLarge},
    Win32ErrorRow{ERROR_BAD_UNIT, FileFailure::NoDevice},
    Win32ErrorRow{ERROR_DEV_NOT_EXIST, FileFailure::NoDevice},
    Win32ErrorRow{ERROR_DEVICE_NOT_CONNECTED, FileFailure::NoDevice},
    // CON with no console, AUX, COMn or LPTn with no port behind it: the
    // named device is not there.
    Win32ErrorRow{ERROR_INVALID_HANDLE, FileFailure::NoDevice},
    Win32ErrorRow{ERROR_INVALID_FUNCTION, FileFailure::NoDevice},
    Win32ErrorRow{errorNoSuchDevice, FileFailure::NoDevice},
    // A share that refuses this user is the PC network's refusal, "Permission
    // denied", not a file's access list.
    Win32ErrorRow{ERROR_NETWORK_ACCESS_DENIED, FileFailure::InUse},
    // A share that went away or a network that failed under a write.
    Win32ErrorRow{ERROR_NETNAME_DELETED, FileFailure::IoError},
    Win32ErrorRow{ERROR_UNEXP_NET_ERR, FileFailure::IoError},
    Win32ErrorRow{ERROR_SEM_TIMEOUT, FileFailure::TimedOut},
    Win32ErrorRow{ERROR_WRITE_FAULT, FileFailure::IoError},
    Win32ErrorRow{ERROR_READ_FAULT, FileFailure::IoError},
    Win32ErrorRow{ERROR_GEN_FAILURE, FileFailure::IoError},
    Win32ErrorRow{ERROR_CRC, FileFailure::IoError},
    Win32ErrorRow{ERROR_SECTOR_NOT_FOUND, FileFailure::IoError},
    Win32ErrorRow{ERROR_IO_DEVICE, FileFailure::IoError},
    // The file could not take the old one's place: a refused rename.
    Win32ErrorRow{ERROR_UNABLE_TO_REMOVE_REPLACED, FileFailure::AccessRefused},
    Win32ErrorRow{ERROR_UNABLE_TO_MOVE_REPLACEMENT, FileFailure::AccessRefused},
    Win32ErrorRow{ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, FileFailure::AccessRefused},
    // A wait cut short by Ctrl-C or Ctrl-Break (the control handler cancels
    // the blocked call): the run ends as the break ends it.
    Win32ErrorRow{ERROR_OPERATION_ABORTED, FileFailure::Interrupted},
};

}  // namespace

std::span<const Win32ErrorRow> win32ErrorRows() { return errorTable; }

FileFailure fileFailureForWin32(std::uint32_t error) {
    for (const Win32ErrorRow& row : errorTable)
        if (row.win32 == error) return row.failure;
    return FileFailure::Other;
}

FileResult win32Failure(std::uint32_t error) {
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    if (reason.empty()) reason = "error " + std::to_string(error);
    return {fileFailureForWin32(error), reason};
}

}  // namespace question
