#pragma once
// POSIX signals for a program that waits on a terminal. Handlers only record
// the signal and wake the key wait through a self-pipe; all the work happens
// in the main flow. Every signal whose default action ends the process is
// taken that way, so that the run ends cleanly; the crash signals restore the
// terminal and then take their default action.

#include <cerrno>

namespace question {

// Installs the handlers and unblocks the signals they take, whatever mask
// the program was started with. SIGPIPE is ignored, so a closed standard
// output never ends the run, and SIGXFSZ too, so that a write past the
// file-size limit fails as a full disk does. An ending signal that the
// program was started with ignored (nohup) stays ignored.
void installSignalHandlers();

// The read end of the self-pipe: readable while a signal waits to be taken.
int signalWakeDescriptor();

// The next signal that arrived and was not yet taken, or 0; signals that end
// the run come in the order they arrived.
int takeSignal();

// True when a signal arrived and was not yet taken.
bool signalWaiting();

// Takes a resize (SIGWINCH) that arrived, ahead of any other signal waiting:
// for a wait that repaints but takes no other signal. True when there was one.
bool takeResize();

// Empties the self-pipe once it has woken a wait; the signals it stood for
// are then taken with takeSignal().
void drainSignalWake();

// True once a signal that ends the run (SIGINT, SIGTERM, SIGHUP, SIGUSR1 ...)
// has arrived, whether or not it was taken yet.
bool endingSignalArrived();

// Around a call that may block. While one runs, an ending signal interrupts
// it (and keeps interrupting it every 20 ms, so that even a signal that came
// just before the call began ends the wait); once an ending signal has
// arrived, every such call is interrupted after 20 ms without progress.
void beginBlockingCall();
void endBlockingCall();

// Runs call (an open, a write: a result below 0 with errno on failure) until
// it succeeds or fails, trying it again after an interruption unless a signal
// that ends the run has arrived. Cut short, it gives -1 with errno EINTR.
template <class Call>
long retryUnlessEnding(Call call) {
    for (;;) {
        beginBlockingCall();
        long result = static_cast<long>(call());
        int error = errno;
        endBlockingCall();
        errno = error;
        if (result >= 0 || error != EINTR || endingSignalArrived()) return result;
    }
}

// A stop from outside (SIGTSTP): the terminal is left as found by `suspend`
// and the process stops. The SIGCONT that continues it is taken like any
// other continue. False when the system discarded the stop (an orphaned
// process group): the process went on at once, and no SIGCONT follows.
bool stopProcess(void (*suspend)());

// Called from the crash handlers before the default action; must be
// async-signal-safe.
using EmergencyRestore = void (*)();
void setEmergencyRestore(EmergencyRestore restore);

}  // namespace question
