#include "files/FileErrors.h"

#include <cerrno>

#include "console/RunTimeError.h"
#include "platform/FileServices.h"

namespace question {

int translateDeviceFailure(int e, bool onPrinter, bool onCharacterDevice) {
    // The hard-error conditions, tested in order; the first that holds wins.
    if (e == EBUSY || e == ETXTBSY || e == EAGAIN || e == EDEADLK || e == ENOLCK)
        return err::permissionDenied;                              // sharing or lock violation
    if (e == EROFS) return err::permissionDenied;                  // write-protected
    if (e == ENXIO || e == ENODEV) return err::deviceUnavailable;  // unknown unit
    if (onPrinter && e == ENOSPC) return err::outOfPaper;
    if (onCharacterDevice && e == EIO) return err::deviceFault;          // write fault on a device
    if (e == errnoNoMedium) return err::diskNotReady;                    // an empty drive
    if (e == errnoMediumType) return err::diskMediaError;                // unknown media
    if (onCharacterDevice && e == ETIMEDOUT) return err::deviceTimeout;  // a device that is not ready
    return err::deviceIoError;
}

int openErrorNumber(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR: return err::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return err::pathFileAccessError;
    case EMFILE:
    case ENFILE: return err::tooManyFiles;
    case ENAMETOOLONG:
    case ELOOP: return err::badFileName;
    case EIO: return err::deviceIoError;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:  // a lock held on the file
    case EDEADLK:
    case ENOLCK:
    case EROFS:
    case ETIMEDOUT:
    case ENXIO:
    case ENODEV:
    case errnoNoMedium:
    case errnoMediumType: return translateDeviceFailure(e);
    default: return err::tooManyFiles;  // any other refusal
    }
}

int createErrorNumber(int e) {
    switch (e) {
    case ENOSPC:
    case errnoQuota: return err::tooManyFiles;  // no directory entry could be made
    default: return openErrorNumber(e);
    }
}

int writeErrorNumber(int e) {
    switch (e) {
    case ENOSPC:
    case errnoQuota:
    case EFBIG: return err::diskFull;
    case EACCES:
    case EPERM: return err::pathFileAccessError;
    case EIO: return err::deviceIoError;
    default: return translateDeviceFailure(e);
    }
}

int closeErrorNumber(int e) { return writeErrorNumber(e); }

}  // namespace question
