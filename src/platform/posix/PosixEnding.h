#pragma once
// The POSIX signals as the program's causes of an end.

#include "platform/Ending.h"

namespace question {

Ending endingForSignal(int signal);

}  // namespace question
