#include "files/FileErrors.h"

#include "errors/RunTimeError.h"

namespace question {

int translateDeviceFailure(FileFailure f, bool onPrinter, bool onCharacterDevice) {
    // The hard-error conditions, tested in order; the first that holds wins.
    using enum FileFailure;
    if (f == InUse) return err::permissionDenied;      // sharing or lock violation
    if (f == ReadOnly) return err::permissionDenied;   // write-protected
    if (f == NoDevice) return err::deviceUnavailable;  // unknown unit
    if (onPrinter && f == DiskFull) return err::outOfPaper;
    if (onCharacterDevice && f == IoError) return err::deviceFault;     // write fault on a device
    if (f == NotReady) return err::diskNotReady;                        // an empty drive
    if (f == UnknownMedium) return err::diskMediaError;                 // unknown media
    if (onCharacterDevice && f == TimedOut) return err::deviceTimeout;  // a device that is not ready
    return err::deviceIoError;
}

int openErrorNumber(FileFailure f) {
    switch (f) {
    case FileFailure::NotFound:
    case FileFailure::PathNotFound: return err::pathNotFound;
    case FileFailure::AccessRefused:
    case FileFailure::IsDirectory: return err::pathFileAccessError;
    case FileFailure::NoFreeHandle: return err::tooManyFiles;
    case FileFailure::BadName: return err::badFileName;
    case FileFailure::IoError: return err::deviceIoError;
    case FileFailure::InUse:
    case FileFailure::ReadOnly:
    case FileFailure::TimedOut:
    case FileFailure::NoDevice:
    case FileFailure::NotReady:
    case FileFailure::UnknownMedium: return translateDeviceFailure(f);
    default: return err::tooManyFiles;  // any other refusal
    }
}

int createErrorNumber(FileFailure f) {
    switch (f) {
    case FileFailure::DiskFull:
    case FileFailure::QuotaExceeded: return err::tooManyFiles;  // no directory entry could be made
    default: return openErrorNumber(f);
    }
}

int writeErrorNumber(FileFailure f) {
    switch (f) {
    case FileFailure::DiskFull:
    case FileFailure::QuotaExceeded:
    case FileFailure::TooLarge: return err::diskFull;
    case FileFailure::AccessRefused: return err::pathFileAccessError;
    case FileFailure::IoError: return err::deviceIoError;
    default: return translateDeviceFailure(f);
    }
}

int closeErrorNumber(FileFailure f) { return writeErrorNumber(f); }

}  // namespace question
