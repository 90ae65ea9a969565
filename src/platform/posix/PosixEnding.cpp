#include "platform/posix/PosixEnding.h"

#include <csignal>

namespace question {

namespace {

// A shell reports a process ended by a signal as 128 plus its number.
constexpr int signalBase = 128;

// The signal whose default action ends a run as it ended, or 0.
int signalOf(const Ending& ending) {
    switch (ending.cause) {
    case EndingCause::None: return 0;
    case EndingCause::Break: return SIGINT;
    case EndingCause::TerminalGone:  // as the hang-up that ends a terminal's session
    case EndingCause::HangUp: return SIGHUP;
    case EndingCause::Terminate: return SIGTERM;
    case EndingCause::Quit: return SIGQUIT;
    case EndingCause::OtherSignal: return ending.signal;
    }
    return ending.signal;
}

struct SignalName {
    int signal;
    const char* name;
};

// Every signal by the name kill(1) and a shell's trap know it by.
const SignalName signalNames[] = {
    {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},   {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"},     {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},     {SIGFPE, "SIGFPE"},
    {SIGKILL, "SIGKILL"},     {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"},   {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"},     {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},   {SIGCHLD, "SIGCHLD"},
    {SIGCONT, "SIGCONT"},     {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"},   {SIGTTIN, "SIGTTIN"},
    {SIGTTOU, "SIGTTOU"},     {SIGURG, "SIGURG"},   {SIGXCPU, "SIGXCPU"},   {SIGXFSZ, "SIGXFSZ"},
    {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGWINCH, "SIGWINCH"}, {SIGIO, "SIGIO"},
    {SIGSYS, "SIGSYS"},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
};

}  // namespace

std::string signalName(int signal) {
    for (const SignalName& entry : signalNames)
        if (entry.signal == signal) return entry.name;
#ifdef SIGRTMIN
    // The real-time signals as a shell lists them: the lower half from
    // SIGRTMIN up, the upper half from SIGRTMAX down.
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
        const int fromMin = signal - SIGRTMIN;
        const int fromMax = SIGRTMAX - signal;
        if (fromMin == 0) return "SIGRTMIN";
        if (fromMax == 0) return "SIGRTMAX";
        if (fromMin <= (SIGRTMAX - SIGRTMIN) / 2) return "SIGRTMIN+" + std::to_string(fromMin);
        return "SIGRTMAX-" + std::to_string(fromMax);
    }
#endif
    return "signal " + std::to_string(signal);
}

Ending endingForSignal(int signal) {
    switch (signal) {
    case SIGINT: return {EndingCause::Break};
    case SIGHUP: return {EndingCause::HangUp};
    case SIGTERM: return {EndingCause::Terminate};
    case SIGQUIT: return {EndingCause::Quit};
    default: return {EndingCause::OtherSignal, signal};
    }
}

int endingStatus(const Ending& ending) { return ending.cause == EndingCause::None ? 0 : signalBase + signalOf(ending); }

std::string endingWords(const Ending& ending) {
    if (ending.cause == EndingCause::TerminalGone) return "ended: the terminal went away";
    return "ended by " + signalName(signalOf(ending));
}

}  // namespace question
