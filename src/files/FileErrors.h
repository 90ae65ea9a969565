#pragma once
// How the classes of file failure become the program's run-time error
// numbers, for each kind of file call.

#include "platform/FileServices.h"

namespace question {

// Opening an existing file for writing failed.
int openErrorNumber(FileFailure failure);
// Creating the file (after the open found none) failed.
int createErrorNumber(FileFailure failure);
// A write of a disk file's buffer, or the close of a disk file, failed.
int writeErrorNumber(FileFailure failure);
int closeErrorNumber(FileFailure failure);
// A hard failure of a disk or device that the other rules do not name.
// onPrinter: the channel is a printer; onCharacterDevice: not a disk.
int translateDeviceFailure(FileFailure failure, bool onPrinter = false, bool onCharacterDevice = false);

}  // namespace question
