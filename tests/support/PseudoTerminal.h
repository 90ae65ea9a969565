#pragma once
// The program on a pseudo-terminal that is not its controlling terminal: the
// raw bytes it sends are read from the other side, keys are written there,
// and closing that side is a terminal that goes away without a SIGHUP.

#include <string>
#include <sys/types.h>

namespace question::test {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Starts binary in directory with the terminal as its three standard
    // streams (TERM=xterm); returns its process id.
    pid_t start(const std::string& binary, const std::string& directory);

    // Reads what the program wrote until text has appeared; false after the deadline.
    bool waitForOutput(const std::string& text);
    // Writes bytes as typed (or pasted) keys, reading the output meanwhile.
    void send(const std::string& bytes);
    void hangUp();

    const std::string& output() const { return output_; }

private:
    int master_ = -1;
    std::string name_;
    std::string output_;
};

// Waits for the child to end: its exit status, or 128 + its signal; -1
// (after killing it) when it has not ended within ten seconds.
int waitForChild(pid_t child);

}  // namespace question::test
