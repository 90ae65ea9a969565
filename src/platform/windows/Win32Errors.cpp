#include "platform/windows/Win32Errors.h"

#include <array>
#include <cerrno>
#include <windows.h>

#include "platform/FileServices.h"

namespace question {

namespace {

struct ErrorRow {
    DWORD win32;
    int errnoValue;
};

// What each refusal is on the PC: a missing file or directory, a refused
// access, another program's lock, a write-protected or empty drive, a full
// disk, a device that is not there or not ready.
constexpr std::array errorTable{
    ErrorRow{ERROR_FILE_NOT_FOUND, ENOENT},
    ErrorRow{ERROR_PATH_NOT_FOUND, ENOENT},
    ErrorRow{ERROR_INVALID_DRIVE, ENOENT},
    ErrorRow{ERROR_BAD_NETPATH, ENOENT},
    ErrorRow{ERROR_BAD_NET_NAME, ENOENT},
    ErrorRow{ERROR_ACCESS_DENIED, EACCES},
    ErrorRow{ERROR_DIRECTORY, EISDIR},
    ErrorRow{ERROR_FILE_EXISTS, EEXIST},
    ErrorRow{ERROR_ALREADY_EXISTS, EEXIST},
    ErrorRow{ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    ErrorRow{ERROR_INVALID_NAME, ENAMETOOLONG},
    ErrorRow{ERROR_BAD_PATHNAME, ENAMETOOLONG},
    ErrorRow{ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    ErrorRow{ERROR_SHARING_VIOLATION, EBUSY},
    ErrorRow{ERROR_LOCK_VIOLATION, EBUSY},
    ErrorRow{ERROR_WRITE_PROTECT, EROFS},
    ErrorRow{ERROR_NOT_READY, errnoNoMedium},
    ErrorRow{ERROR_UNRECOGNIZED_MEDIA, errnoMediumType},
    ErrorRow{ERROR_DISK_FULL, ENOSPC},
    ErrorRow{ERROR_HANDLE_DISK_FULL, ENOSPC},
    ErrorRow{ERROR_OUT_OF_PAPER, ENOSPC},
    ErrorRow{ERROR_FILE_TOO_LARGE, EFBIG},
    ErrorRow{ERROR_BAD_UNIT, ENODEV},
    ErrorRow{ERROR_DEV_NOT_EXIST, ENODEV},
    ErrorRow{ERROR_DEVICE_NOT_CONNECTED, ENXIO},
    ErrorRow{ERROR_SEM_TIMEOUT, ETIMEDOUT},
    ErrorRow{ERROR_WRITE_FAULT, EIO},
    ErrorRow{ERROR_READ_FAULT, EIO},
    ErrorRow{ERROR_GEN_FAILURE, EIO},
    ErrorRow{ERROR_CRC, EIO},
    ErrorRow{ERROR_SECTOR_NOT_FOUND, EIO},
    ErrorRow{ERROR_IO_DEVICE, EIO},
};

}  // namespace

int errnoForWin32(std::uint32_t error) {
    for (const ErrorRow& row : errorTable)
        if (row.win32 == error) return row.errnoValue;
    return EINVAL;
}

}  // namespace question
