#pragma once
// Why a run is ended from outside, in the program's own terms, and the exit
// status and the words each platform gives for it.

#include <cstdint>
#include <string>

namespace question {

enum class EndingCause : std::uint8_t {
    None,
    Break,         // Ctrl-C or Ctrl-Break
    TerminalGone,  // the terminal or the console itself went away
    HangUp,        // the line was hung up
    Terminate,     // the system asked the program to end
    Quit,          // the quit key of a terminal
    OtherSignal,   // another signal whose default ends the process: Ending::signal names it
};

struct Ending {
    EndingCause cause = EndingCause::None;
    int signal = 0;  // with OtherSignal: the signal's number

    friend bool operator==(const Ending&, const Ending&) = default;
};

// The exit status of a run that ended so, as a script on the platform reads
// it. Each platform defines it.
int endingStatus(const Ending& ending);

// What standard error says of a run that ended so, after "question: ": the
// end as a user of the platform knows it ("ended by SIGTERM", "ended: the
// console was closed"). Each platform defines it.
std::string endingWords(const Ending& ending);

}  // namespace question
