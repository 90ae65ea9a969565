#pragma once
// The POSIX program's own options and help lines (platform/ProgramWords.h).

#include <cstddef>
#include <string_view>

#include "platform/ProgramWords.h"

namespace question {

// The terminal's character set, in place of its locale's: a name
// charsetNamed() knows.
inline constexpr std::string_view charsetOption = "--charset";

// The stack a run needs at its deepest, with room to spare. Below it the run
// would fault half way through the interview, so it does not start (the
// help text names the limit).
inline constexpr std::size_t stackNeeded = 256 * 1024;

}  // namespace question
