#pragma once
// The checks before the interview's first statement, and the low-level
// start-up failures that end a run before there is a console at all.

#include <string>
#include <string_view>

#include "console/Console.h"

namespace question {

// Returns when every check has passed; a failed check throws a start-up
// RunTimeError.
void startupChecks(Console& console);

// A failure met before the console exists; it ends the run with its own
// form and the low-level exit status.
struct LowLevelFailure {
    std::string_view code;
    std::string_view text;
};

// The stack does not fit: the one low-level failure this platform can meet.
inline constexpr LowLevelFailure stackOverflow{"R6000", "- stack overflow"};

// CR LF, "run-time error ", the code, CR LF, the text, CR LF.
std::string lowLevelReport(const LowLevelFailure& failure);

}  // namespace question
