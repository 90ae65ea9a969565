#pragma once
// The checks before the interview's first statement.

#include "console/Console.h"

namespace question {

// Returns when every check has passed; a failed check throws a start-up
// RunTimeError.
void startupChecks(Console& console);

}  // namespace question
