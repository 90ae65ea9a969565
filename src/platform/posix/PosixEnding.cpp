#include "platform/posix/PosixEnding.h"

#include <csignal>

namespace question {

namespace {

// A shell reports a process ended by a signal as 128 plus its number.
constexpr int signalBase = 128;

}  // namespace

Ending endingForSignal(int signal) {
    switch (signal) {
    case SIGINT: return {EndingCause::Break};
    case SIGHUP: return {EndingCause::HangUp};
    case SIGTERM: return {EndingCause::Terminate};
    case SIGQUIT: return {EndingCause::Quit};
    default: return {EndingCause::OtherSignal, signal};
    }
}

int endingStatus(const Ending& ending) {
    switch (ending.cause) {
    case EndingCause::None: return 0;
    case EndingCause::Break: return signalBase + SIGINT;
    case EndingCause::TerminalGone:  // as the hang-up that ends a terminal's session
    case EndingCause::HangUp: return signalBase + SIGHUP;
    case EndingCause::Terminate: return signalBase + SIGTERM;
    case EndingCause::Quit: return signalBase + SIGQUIT;
    case EndingCause::OtherSignal: return signalBase + ending.signal;
    }
    return signalBase + ending.signal;
}

}  // namespace question
