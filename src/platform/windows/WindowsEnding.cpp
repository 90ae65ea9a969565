#include "platform/Ending.h"

namespace question {

namespace {

// The console's events give the statuses a POSIX shell reports for the same
// ends (128 plus the signal's number), so that one script reads both builds.
constexpr int signalBase = 128;
constexpr int breakStatus = signalBase + 2;
constexpr int hangUpStatus = signalBase + 1;
constexpr int terminateStatus = signalBase + 15;
constexpr int quitStatus = signalBase + 3;

}  // namespace

int endingStatus(const Ending& ending) {
    switch (ending.cause) {
    case EndingCause::None: return 0;
    case EndingCause::Break: return breakStatus;          // Ctrl-C or Ctrl-Break
    case EndingCause::TerminalGone: return hangUpStatus;  // the console window closed
    case EndingCause::Terminate:
        return terminateStatus;  // shut-down
    // The console gives none of these; they keep the statuses POSIX gives them.
    case EndingCause::HangUp: return hangUpStatus;
    case EndingCause::Quit: return quitStatus;
    case EndingCause::OtherSignal: return signalBase + ending.signal;
    }
    return signalBase + ending.signal;
}

// The console's events by what the user did. The causes the console never
// gives have words all the same, naming no POSIX signal.
std::string endingWords(const Ending& ending) {
    switch (ending.cause) {
    case EndingCause::Break: return "ended by Ctrl-C or Ctrl-Break";
    case EndingCause::TerminalGone: return "ended: the console was closed";
    case EndingCause::Terminate: return "ended by shut-down";
    case EndingCause::HangUp: return "ended: the console went away";
    case EndingCause::Quit: return "ended by a request to quit";
    case EndingCause::None:
    case EndingCause::OtherSignal: break;
    }
    return "ended by signal " + std::to_string(ending.signal);
}

}  // namespace question
