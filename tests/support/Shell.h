#pragma once

// Shell commands run by the tests: quoting a word, and running a command
// for its status and output.

#include <string>

namespace question::test {

// The text as one word for sh, whatever it holds.
std::string shellQuoted(const std::string& text);

struct ShellRun {
    int status = -1;     // exit status, or 128 + the signal that ended it
    std::string output;  // standard output, and standard error where asked for
};

// Runs the command with sh; its standard error joins the output when
// withErrors is set.
ShellRun runShell(const std::string& command, bool withErrors = true);

// The command's standard output alone.
std::string shellOutput(const std::string& command);

}  // namespace question::test
