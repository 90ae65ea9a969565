#pragma once
// Win32 error codes as the program's classes of file failure, so that a
// refused file call on Windows reports what the same refusal reports on
// POSIX.

#include <cstdint>
#include <span>

#include "platform/FileServices.h"

namespace question {

struct Win32ErrorRow {
    std::uint32_t win32;
    FileFailure failure;
};

// Every code the program names, with its class.
std::span<const Win32ErrorRow> win32ErrorRows();

// An unknown code is FileFailure::Other: a refusal the rules do not name.
FileFailure fileFailureForWin32(std::uint32_t error);
// The failed call's result: the class of the code and the system's words for it.
FileResult win32Failure(std::uint32_t error);

}  // namespace question
