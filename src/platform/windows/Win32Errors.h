#pragma once
// Win32 error codes as the errno values the console turns into its run-time
// errors, so that a refused file call on Windows reports what the same
// refusal reports on POSIX.

#include <cstdint>

namespace question {

// An unknown code is EINVAL: a refusal the rules do not name.
int errnoForWin32(std::uint32_t error);

}  // namespace question
