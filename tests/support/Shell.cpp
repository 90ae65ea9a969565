/*
 * Runs commands through popen, gathering their output until it ends and then their status.
 */
#include "support/Shell.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace question::test {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote can't stand inside single quotes, so it's's written as close, escaped
        // quote, reopen: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

ShellRun runShell(const std::string& command, bool withErrors) {
    ShellRun result;
    // The parentheses make 2>&1 cover the whole command, not just its last part.
    FILE* pipe = popen((withErrors ? "(" + command + ") 2>&1" : command).c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string shellOutput(const std::string& command) { return runShell(command, false).output; }

}  // namespace question::test
