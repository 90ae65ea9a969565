#pragma once
// The console's control events: Ctrl-C and Ctrl-Break, the closing of the
// console window and shut-down; a log-off, which does not say whose it is,
// never ends a run. The handler (on a thread of the
// system's) only records the event and wakes the key wait; the main flow
// takes it. For the events that end the process once the handler returns,
// the handler holds the process until the main flow has closed its channels
// and put the console back, and the main flow then ends the process.

#include <windows.h>

namespace question {

enum class CtrlEvent { None, Break, Close, Shutdown };

// Installs the handler, once, and takes the calling thread as the main flow,
// whose blocked calls an event cancels.
void installCtrlHandler();

// The handler as the system calls it, on a thread of its own.
BOOL WINAPI handleCtrlEvent(DWORD type);

// An event object that is set while a control event waits to be taken.
void* ctrlEventWake();

CtrlEvent takeCtrlEvent();

// An event object that is set once an event came that ends the process (the
// window closed, shut-down): a wait that is no key wait (the title's hold)
// ends for it.
void* ctrlEndingWake();

// Whether an event waits to be taken (without taking it).
bool ctrlEventWaiting();

// The run's files are closed and the console is as found. When the system
// asked the program to end (its window closed, log-off, shut-down), the
// handler is still held, and the process ends here with the run's status:
// were the handler to return, the system would end the process itself, with
// a status of its own, racing the program's exit. Otherwise it returns.
// endProcess: what ends the process (ExitProcess when null); one that
// returns lets the held handler return too.
void endHeldProcess(int status, void (*endProcess)(unsigned) = nullptr);

}  // namespace question
