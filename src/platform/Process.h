#pragma once
// The process around the console: its standard streams, its environment and
// the parts of the real terminal that are not the text grid.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ErrorLine.h"

namespace question {

class Process {
public:
    virtual ~Process() = default;

    // A standard stream counts as redirected when it is not a terminal.
    virtual bool inputRedirected() const = 0;
    virtual bool outputRedirected() const = 0;

    // Standard input is a terminal left in its own line mode (a dumb one): it
    // is read as redirected input is, and a key wait takes a whole line.
    virtual bool inputIsLineTerminal() const { return false; }
    // ... and that terminal is standard output too: it has shown each typed
    // line and its line end already, so the program writes neither again.
    virtual bool inputEchoedOnOutput() const { return false; }

    // That terminal has echoed a typed line and its line end. columns: the
    // most columns of its row the prompt and the echo can have taken. A
    // terminal whose echo of the line end does not return to column 1 (no
    // ONLCR) is brought there, so that the next text starts in column 1.
    virtual void echoedLineEnd(int columns) { (void)columns; }

    virtual std::optional<std::string> environment(const std::string& name) const = 0;

    // Bytes for standard output, in order. They reach it before the next wait
    // for a key and at the end of the run.
    virtual void writeOutput(std::string_view bytes) = 0;

    // One line for a script on standard error, escaped for standard error's
    // character set (ErrorLine::shown) and ended there. Left out when
    // standard error is the terminal that shows the screen, where the report
    // stands already.
    virtual void writeDiagnostic(const ErrorLine& line) = 0;
    // A line for the user that the screen never showed (why a file is
    // written in place and where its copy is, an input line refused or left
    // unread, a script that does not fit, a file changed meanwhile): on
    // standard error as writeDiagnostic writes it, and where that is the
    // terminal the screen is drawn on, after the terminal is restored, on a
    // row of its own. Anything the run has to say once the screen is done
    // with goes this way.
    virtual void writeNotice(const ErrorLine& line) { writeDiagnostic(line); }

    // Sounds the terminal's bell (after bringing the terminal up to date).
    virtual void bell() = 0;

    // Brings the real terminal up to date with the display now.
    virtual void present() = 0;

    // A monotonic clock, for the pace of the bell.
    virtual std::chrono::steady_clock::time_point now() const = 0;

    // Shows the display and holds it for a wall-clock time; keys typed
    // meanwhile stay typed ahead.
    virtual void hold(std::chrono::milliseconds duration) = 0;
};

}  // namespace question
