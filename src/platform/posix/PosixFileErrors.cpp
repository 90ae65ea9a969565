/*
 * Sorts errno values into the coarser classes of failure the program works with, and pairs a class
 * with the system's own text. The value comes in as an argument and errno itself is not read, so a
 * caller can pass one that no call has set, as readWhole does with EISDIR.
 */
#include "platform/posix/PosixFileErrors.h"

#include <cerrno>
#include <cstring>

namespace question {

FileFailure fileFailureForErrno(int e) {
    switch (e) {
    case ENOENT: return FileFailure::NotFound;
    case ENOTDIR: return FileFailure::PathNotFound;
    case EEXIST: return FileFailure::Exists;
    case EACCES:
    case EPERM: return FileFailure::AccessRefused;
    case EISDIR: return FileFailure::IsDirectory;
    case EROFS: return FileFailure::ReadOnly;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:  // a lock held on the file
    case EDEADLK:
    case ENOLCK: return FileFailure::InUse;
    case EMFILE:
    case ENFILE: return FileFailure::NoFreeHandle;
    case ENAMETOOLONG:
    case ELOOP: return FileFailure::BadName;
    case ENXIO:
    case ENODEV: return FileFailure::NoDevice;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return FileFailure::NotReady;  // an empty drive
    case EMEDIUMTYPE: return FileFailure::UnknownMedium;
#endif
    case ENOSPC: return FileFailure::DiskFull;
    case EDQUOT: return FileFailure::QuotaExceeded;
    case EFBIG: return FileFailure::TooLarge;
    case ETIMEDOUT: return FileFailure::TimedOut;
    case EIO: return FileFailure::IoError;
    case EINTR: return FileFailure::Interrupted;
    // A value not listed, such as EINVAL, loses its number here; in posixFailure's result the text
    // still tells it apart.
    default: return FileFailure::Other;
    }
}

FileResult posixFailure(int errnoValue) { return {fileFailureForErrno(errnoValue), std::strerror(errnoValue)}; }

}  // namespace question
