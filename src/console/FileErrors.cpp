/*
 * Turns an errno value into the run-time error number for the operation that failed. Opening and
 * writing each settle the codes that mean something particular to them and pass device codes on to
 * a shared translation; creating falls back on opening, and closing on writing. So one errno can
 * give different errors: ENOSPC is too many files on create but a full disk on write.
 */
#include "console/FileErrors.h"

#include <cerrno>

#include "console/RunTimeError.h"

namespace question {

int translateDeviceFailure(int e, bool onPrinter, bool onCharacterDevice) {
    switch (e) {
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return err::permissionDenied;  // sharing or lock violation
    case EROFS: return err::permissionDenied;   // write-protected
    case ENXIO:
    case ENODEV: return err::deviceUnavailable;  // unknown unit
#ifdef ENOMEDIUM
    case ENOMEDIUM: return err::diskNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return err::diskMediaError;
#endif
    case ETIMEDOUT: return onCharacterDevice ? err::deviceTimeout : err::diskNotReady;
    default: break;
    }
    // writeErrorNumber settles ENOSPC before it gets here, so this result needs a direct call with
    // onPrinter set.
    if (onPrinter && e == ENOSPC) return err::outOfPaper;
    if (onCharacterDevice && e == EIO) return err::deviceFault;  // write fault on a device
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
    case EROFS:
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
#endif
        // Only the codes listed above go on; ETIMEDOUT, not among them, ends as tooManyFiles here
        // but reaches the device translation from a write.
        return translateDeviceFailure(e);
    default: return err::tooManyFiles;  // any other refusal
    }
}

int createErrorNumber(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT: return err::tooManyFiles;  // no directory entry could be made
    default: return openErrorNumber(e);
    }
}

int writeErrorNumber(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::diskFull;
    case EACCES:
    case EPERM: return err::pathFileAccessError;
    case EIO: return err::deviceIoError;
    default: return translateDeviceFailure(e);
    }
}

// Delayed writes can fail as late as the close, so ENOSPC here is still diskFull.
int closeErrorNumber(int e) { return writeErrorNumber(e); }

}  // namespace question
