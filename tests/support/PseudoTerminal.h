#pragma once
// The program on a pseudo-terminal of the test's own: every byte it writes
// to the terminal is kept, raw, and keys are written to the other side as a
// terminal sends them. The terminal is not the program's controlling
// terminal, so closing this side sends no SIGHUP: only a failing read tells.

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace question::test {

struct TerminalRunOptions {
    std::map<std::string, std::string> environment = {{"TERM", "xterm"}};  // set in the program's environment
    std::vector<std::string> unset;                                       // variables removed
    std::vector<std::string> arguments;                                   // after the program's name
};

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Starts the program on the terminal in `directory`; its process id.
    pid_t start(const std::string& binary, const std::string& directory, const TerminalRunOptions& options = {});

    // Reads what the program wrote until text has appeared after the first
    // `from` bytes of the output; false after the deadline.
    bool waitForOutput(const std::string& text, std::size_t from = 0);
    // Reads what is left once the program has ended: up to the end of the
    // terminal, or until nothing more comes for a while.
    void readRest();
    void send(const std::string& bytes);
    void hangUp();

    // Everything the terminal received, from the start.
    const std::string& output() const { return output_; }

private:
    int master_ = -1;
    std::string name_;
    std::string output_;
};

// Waits for a child to end: its exit status, 128 + the signal that ended it,
// or -1 (after killing it) when it did not end in time.
int waitForChild(pid_t child, int timeoutSeconds = 10);

}  // namespace question::test
