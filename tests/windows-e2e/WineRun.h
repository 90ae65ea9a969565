#pragma once
// Windows programs under wine, as runProgram starts them: wrapper scripts
// that run wine with the private prefix and without its dialogs.

#include <string>

#include "support/ProgramRun.h"

namespace question::test {

// Runs the Windows question.exe with the arguments it is given.
const std::string& windowsQuestion();

// Runs wine on a Windows program that is not there: a run that fails in
// wine before any program starts.
const std::string& wineOnAMissingProgram();

// Runs the pseudo-console driver on question.exe with the script "script"
// and the report "report" of the directory it runs in. The program is the
// build that counts its bells into the file "bells" there, since a pseudo
// console shows none.
const std::string& consoleDriver();
// The same driver on question.exe as shipped: its real clock, no bells
// counted.
const std::string& shippedConsoleDriver();

// Empty for a run in which the Windows program ran; otherwise says that wine
// failed before the program did anything, with wine's status and standard
// error, so that such a failure is not taken for the program's. A run of
// question.exe that fails still writes its screen text to standard output or
// a line of its own ("question: ...") to standard error.
std::string wineFailure(const RunResult& run);

// The launcher (tests/windows/driver/Launcher.cpp), which takes its own
// options before "--" and the Windows program to start after it.
const std::string& launcher();

// A path of this file tree as wine names it: its drive Z: is the root.
std::string windowsPath(std::string path);

// The Windows question.exe as a Windows program names it.
std::string windowsQuestionPath();

// A program given with its arguments, as one that runProgram can start.
std::string withArguments(const std::string& program, const std::string& arguments);

}  // namespace question::test
