#pragma once
// How the operating system's errno values become the program's run-time
// error numbers, for each kind of file call.

namespace question {

// Opening an existing file for writing failed.
int openErrorNumber(int errnoValue);
// Creating the file (after the open found none) failed.
int createErrorNumber(int errnoValue);
// A write of a disk file's buffer, or the close of a disk file, failed.
int writeErrorNumber(int errnoValue);
int closeErrorNumber(int errnoValue);
// A hard failure of a disk or device that the other rules do not name.
// onPrinter: the channel is a printer; onCharacterDevice: not a disk.
int translateDeviceFailure(int errnoValue, bool onPrinter = false, bool onCharacterDevice = false);

}  // namespace question
