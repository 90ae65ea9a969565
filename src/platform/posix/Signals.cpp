#include "platform/posix/Signals.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace question {

namespace {

enum SignalKind : unsigned char { notTaken, ending, takenInFlow };

int wakePipe[2] = {-1, -1};
EmergencyRestore emergencyRestore = nullptr;

// Per signal number: what it is, and when it arrived (0: not waiting). The
// handlers mask every taken signal while they run, so they never nest and the
// arrival count needs no atomic step.
SignalKind kinds[NSIG] = {};
volatile std::sig_atomic_t arrival[NSIG] = {};
volatile std::sig_atomic_t arrivals = 0;
volatile std::sig_atomic_t anyWaiting = 0;
volatile std::sig_atomic_t endingArrived = 0;
volatile std::sig_atomic_t continues = 0;  // SIGCONTs that arrived
sigset_t takenMask;

// The signals whose default action ends the process (SIGPIPE and SIGXFSZ
// aside, which are ignored, and the crash signals, which keep their action).
constexpr int endingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef __linux__
    SIGIO,  SIGPWR, SIGSTKFLT,  // ending by default on Linux, ignored elsewhere
#endif
};
constexpr int flowSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// The crash handlers run on a stack of their own, so that a stack that has
// run out can still have its terminal put back.
alignas(16) char crashStack[64 * 1024];

// A blocked call that an ending signal must end is interrupted again and
// again by a timer's SIGURG (ignored by default, so nothing else means it):
// a signal that came just before the call began cannot leave it blocked.
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
#define QUESTION_HAVE_KICK 1
timer_t kickTimer{};
bool haveKick = false;
#endif
volatile std::sig_atomic_t inBlockingCall = 0;
volatile std::sig_atomic_t kickRunning = 0;

void setKick(bool running) {
#ifdef QUESTION_HAVE_KICK
    if (!haveKick) return;
    itimerspec period{};
    if (running) period.it_value.tv_nsec = period.it_interval.tv_nsec = 20L * 1000 * 1000;
    timer_settime(kickTimer, 0, &period, nullptr);
    kickRunning = running ? 1 : 0;
#else
    (void)running;
#endif
}

void kicked(int) {}

void recordSignal(int signal) {
    int saved = errno;
    if (signal > 0 && signal < NSIG) {
        if (arrival[signal] == 0) {
            arrivals = arrivals + 1;
            arrival[signal] = arrivals;
        }
        anyWaiting = 1;
        if (signal == SIGCONT) continues = continues + 1;
        if (kinds[signal] == ending) {
            endingArrived = 1;
            if (inBlockingCall && !kickRunning) setKick(true);
        }
    }
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe already wakes the wait
    errno = saved;
}

void crashSignal(int signal) {
    // The run ends here: the restore's writes give up on a terminal that
    // does not read, as after an ending signal.
    endingArrived = 1;
    if (emergencyRestore) emergencyRestore();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void handle(int signal, void (*handler)(int), int flags, const sigset_t* mask = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    if (mask)
        action.sa_mask = *mask;
    else
        sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

bool ignoredAtStart(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandlers() {
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
#ifdef QUESTION_HAVE_KICK
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGURG;
    haveKick = timer_create(CLOCK_MONOTONIC, &event, &kickTimer) == 0;
#endif
    // No SA_RESTART for the kick and the ending signals: they interrupt a
    // blocked open or write, which then gives up (retryUnlessEnding).
    handle(SIGURG, kicked, 0);

    sigemptyset(&takenMask);
    for (int signal : endingSignals)
        if (!ignoredAtStart(signal)) kinds[signal] = ending;
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        if (!ignoredAtStart(signal)) kinds[signal] = ending;
#endif
    for (int signal : flowSignals) kinds[signal] = takenInFlow;
    for (int signal = 1; signal < NSIG; ++signal)
        if (kinds[signal] != notTaken) sigaddset(&takenMask, signal);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (kinds[signal] == ending) handle(signal, recordSignal, 0, &takenMask);
        if (kinds[signal] == takenInFlow) handle(signal, recordSignal, SA_RESTART, &takenMask);
    }
    handle(SIGPIPE, SIG_IGN, 0);
    handle(SIGXFSZ, SIG_IGN, 0);

    stack_t alternate{};
    alternate.ss_sp = crashStack;
    alternate.ss_size = sizeof crashStack;
    int onStack = sigaltstack(&alternate, nullptr) == 0 ? SA_ONSTACK : 0;
    for (int signal : crashSignals) handle(signal, crashSignal, SA_RESETHAND | onStack);

    // A mask inherited from the parent (a blocked SIGTERM) would leave the
    // signals taken here waiting forever: they are unblocked, now that their
    // handlers are in place, and with them the kick and the crash signals.
    sigset_t unblocked = takenMask;
    sigaddset(&unblocked, SIGURG);
    for (int signal : crashSignals) sigaddset(&unblocked, signal);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
}

int signalWakeDescriptor() { return wakePipe[0]; }

int takeSignal() {
    // Called before every key: no system call unless a signal is there.
    if (anyWaiting == 0) return 0;
    anyWaiting = 0;  // before the scan: a signal arriving during it sets it again
    int first = 0;
    for (int signal = 1; signal < NSIG; ++signal)
        if (arrival[signal] != 0 && (first == 0 || arrival[signal] < arrival[first])) first = signal;
    if (first == 0) return 0;
    arrival[first] = 0;
    anyWaiting = 1;  // there may be more
    return first;
}

bool signalWaiting() { return anyWaiting != 0; }

bool takeResize() {
    if (arrival[SIGWINCH] == 0) return false;
    // A resize that arrives meanwhile is taken too: the repaint reads the size after.
    arrival[SIGWINCH] = 0;
    return true;
}

void drainSignalWake() {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {}
}

bool endingSignalArrived() { return endingArrived != 0; }

void beginBlockingCall() {
    inBlockingCall = 1;
    if (endingArrived && !kickRunning) setKick(true);
}

void endBlockingCall() {
    inBlockingCall = 0;
    if (kickRunning) setKick(false);
}

bool stopProcess(void (*suspend)()) {
    suspend();
    const std::sig_atomic_t continuesBefore = continues;
    handle(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);
    handle(SIGTSTP, recordSignal, SA_RESTART, &takenMask);
    // Stopped and continued, the SIGCONT's handler has run before raise
    // returns, and the SIGCONT is taken next. The system discards a stop of
    // a process group that no shell of its session can continue (the
    // terminal's own command): then nothing stopped, and no SIGCONT comes.
    return continues != continuesBefore;
}

void setEmergencyRestore(EmergencyRestore restore) { emergencyRestore = restore; }

}  // namespace question
