#pragma once
// POSIX signals for a program that waits on a terminal. Handlers only record
// the signal and wake the key wait through a self-pipe; all the work happens
// in the main flow. The crash signals restore the terminal and then take
// their default action.

namespace question {

// Installs the handlers; SIGPIPE is ignored, so a closed standard output
// never ends the run.
void installSignalHandlers();

// The read end of the self-pipe: readable while a signal waits to be taken.
int signalWakeDescriptor();

// The next signal that arrived and was not yet taken, or 0.
int takeSignal();

// True when a signal arrived and was not yet taken.
bool signalWaiting();

// Empties the self-pipe once it has woken a wait; the signals it stood for
// are then taken with takeSignal().
void drainSignalWake();

// A stop from outside (SIGTSTP): the terminal is left as found by `suspend`,
// the process stops, and on continuing `resume` runs.
void stopProcess(void (*suspend)(), void (*resume)());

// Called from the crash handlers before the default action; must be
// async-signal-safe.
using EmergencyRestore = void (*)();
void setEmergencyRestore(EmergencyRestore restore);

}  // namespace question
