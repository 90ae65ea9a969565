#pragma once
// The system's errno values as the program's classes of file failure.

#include "platform/FileServices.h"

namespace question {

FileFailure fileFailureForErrno(int errnoValue);
// The failed call's result: the class of errnoValue and the system's words for it.
FileResult posixFailure(int errnoValue);

}  // namespace question
