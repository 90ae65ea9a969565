#pragma once
// The console's control events: Ctrl-C and Ctrl-Break, the closing of the
// console window, log-off and shut-down. The handler (on a thread of the
// system's) only records the event and wakes the key wait; the main flow
// takes it. For the events that end the process once the handler returns,
// the handler holds the process until the main flow has closed its channels
// and put the console back, and the main flow then ends the process.

namespace question {

enum class CtrlEvent { None, Break, Close, Shutdown };

void installCtrlHandler();

// An event object that is set while a control event waits to be taken.
void* ctrlEventWake();

CtrlEvent takeCtrlEvent();

// Whether an event waits to be taken (without taking it).
bool ctrlEventWaiting();

// The run's files are closed and the console is as found. When the system
// asked the program to end (its window closed, log-off, shut-down), the
// handler is still held, and the process ends here with the run's status:
// were the handler to return, the system would end the process itself, with
// a status of its own, racing the program's exit. Otherwise it returns.
void endHeldProcess(int status);

}  // namespace question
