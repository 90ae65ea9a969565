#pragma once
// The POSIX signals as the program's causes of an end, and their names.

#include <string>

#include "platform/Ending.h"

namespace question {

Ending endingForSignal(int signal);

// A signal's name as kill(1) and a shell know it ("SIGUSR1", "SIGRTMIN+3"),
// or "signal N" for a number that names none.
std::string signalName(int signal);

}  // namespace question
