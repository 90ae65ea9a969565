#pragma once
// The program on a pseudo-terminal that is not its controlling terminal: the
// raw bytes it sends are read from the other side, keys are written there,
// and closing that side is a terminal that goes away without a SIGHUP.

#include <map>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace question::test {

struct TerminalRunOptions {
    std::map<std::string, std::string> environment = {{"TERM", "xterm"}};  // set in the program's environment
    std::vector<std::string> unset;                                       // variables removed
    std::vector<std::string> arguments;                                   // after the program's name
    // Standard output and error go to this file instead: the terminal is
    // standard input only.
    std::string outputFile;
};

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Starts binary in directory with the terminal as its three standard
    // streams (TERM=xterm unless the options say otherwise); returns its
    // process id.
    pid_t start(const std::string& binary, const std::string& directory, const TerminalRunOptions& options = {});

    // Reads what the program wrote until text has appeared after the first
    // `from` bytes of the output; false after the deadline.
    bool waitForOutput(const std::string& text, std::size_t from = 0);
    // Reads what is left once the program has ended: up to the end of the
    // terminal, or until nothing more comes for a while.
    void readRest();
    // Writes bytes as typed (or pasted) keys, reading the output meanwhile.
    void send(const std::string& bytes);
    // Writes bytes as typed keys and reads nothing: false once the terminal
    // has taken no more of them for `patienceMs` (the program reads no keys).
    bool sendUnread(const std::string& bytes, int patienceMs = 2000);
    // The program's side of the terminal: its settings now.
    termios settings() const;
    void hangUp();
    // Sets the terminal's size, as a terminal window does when resized. No
    // SIGWINCH comes with it: the terminal is not the program's controlling
    // terminal.
    void resize(int rows, int columns);

    // Everything the terminal received, from the start.
    const std::string& output() const { return output_; }

private:
    int master_ = -1;
    std::string name_;
    std::string output_;
};

// Waits for the child to end: its exit status, or 128 + its signal; -1
// (after killing it) when it has not ended in time.
int waitForChild(pid_t child, int timeoutSeconds = 10);

}  // namespace question::test
