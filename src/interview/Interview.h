#pragma once
// The program: one fixed sequence of screens from the title to the credits.

#include "console/Console.h"

namespace question {

// The whole interview; returns normally only after the questionnaire is closed.
void runInterview(Console& console);

// Start-up checks, the interview, and whichever end the run comes to;
// returns the process's exit status.
int runProgram(Console& console);

}  // namespace question
