#pragma once
// Windows programs under wine, as runProgram starts them: wrapper scripts
// that run wine with the private prefix and without its dialogs.

#include <string>

namespace question::test {

// Runs the Windows question.exe with no arguments.
const std::string& windowsQuestion();

// Runs the pseudo-console driver on question.exe with the script "script"
// and the report "report" of the directory it runs in.
const std::string& consoleDriver();

}  // namespace question::test
