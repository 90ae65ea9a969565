#include "platform/posix/Signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace question {

namespace {

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t pendingMask = 0;
EmergencyRestore emergencyRestore = nullptr;

// The crash handlers run on a stack of their own, so that a stack that has
// run out can still have its terminal put back.
alignas(16) char crashStack[64 * 1024];

// The signals taken in the main flow, by bit.
constexpr int takenSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGQUIT};

int bitOf(int signal) {
    for (int i = 0; i < static_cast<int>(sizeof takenSignals / sizeof takenSignals[0]); ++i)
        if (takenSignals[i] == signal) return 1 << i;
    return 0;
}

void recordSignal(int signal) {
    int saved = errno;
    pendingMask = pendingMask | bitOf(signal);
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe already wakes the wait
    errno = saved;
}

void crashSignal(int signal) {
    if (emergencyRestore) emergencyRestore();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int signal : takenSignals) handle(signal, recordSignal, SA_RESTART);
    handle(SIGPIPE, SIG_IGN, 0);
    stack_t alternate{};
    alternate.ss_sp = crashStack;
    alternate.ss_size = sizeof crashStack;
    int onStack = sigaltstack(&alternate, nullptr) == 0 ? SA_ONSTACK : 0;
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) handle(signal, crashSignal, SA_RESETHAND | onStack);
}

int signalWakeDescriptor() { return wakePipe[0]; }

int takeSignal() {
    // Called before every key: no system call unless a signal is there.
    if (pendingMask == 0) return 0;
    for (int signal : takenSignals) {
        int bit = bitOf(signal);
        if (pendingMask & bit) {
            pendingMask = pendingMask & ~bit;
            return signal;
        }
    }
    return 0;
}

bool signalWaiting() { return pendingMask != 0; }

void drainSignalWake() {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {}
}

void stopProcess(void (*suspend)(), void (*resume)()) {
    suspend();
    handle(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);
    // Continued.
    handle(SIGTSTP, recordSignal, SA_RESTART);
    resume();
}

void setEmergencyRestore(EmergencyRestore restore) { emergencyRestore = restore; }

}  // namespace question
