#include "platform/windows/CtrlEvents.h"

#include <atomic>
#include <windows.h>

namespace question {

namespace {

std::atomic<int> pendingBreaks{0};
std::atomic<int> pendingEnd{0};  // a CtrlEvent, or 0
std::atomic<bool> held{false};   // a handler waits for the end of the run
HANDLE wake = nullptr;           // set while an event waits to be taken
HANDLE ending = nullptr;         // set once an event that ends the process came
HANDLE released = nullptr;
HANDLE mainThread = nullptr;

// How often a held handler cancels the main thread's blocked call again: a
// call that began after the first cancel would otherwise hold the end until
// the system ends the process itself.
constexpr DWORD cancelAgainEvery = 100;

}  // namespace

BOOL WINAPI handleCtrlEvent(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        pendingBreaks.fetch_add(1);
        SetEvent(wake);
        // A read of redirected input would not wake otherwise.
        CancelSynchronousIo(mainThread);
        return TRUE;
    case CTRL_LOGOFF_EVENT:
        // Some user is logging off, and the event does not say who. The
        // system ends an interactive program at its own user's log-off by
        // itself; the event reaches a program only where it outlives a
        // log-off (started by a service, or beside another user's session
        // on a terminal server), and there it is somebody else's: the run
        // goes on. Handled, so that the default handler does not end it.
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process would end when this returns: it is held until the
        // questionnaire is closed and the console put back, and the main
        // flow ends it then (endHeldProcess). The system allows a few
        // seconds (about five for a closed window): a blocked call is
        // cancelled, and cancelled again while the main flow is not done.
        held.store(true);
        pendingEnd.store(static_cast<int>(type == CTRL_CLOSE_EVENT ? CtrlEvent::Close : CtrlEvent::Shutdown));
        SetEvent(wake);
        SetEvent(ending);
        do CancelSynchronousIo(mainThread);
        while (WaitForSingleObject(released, cancelAgainEvery) == WAIT_TIMEOUT);
        return TRUE;
    default: return FALSE;
    }
}

void installCtrlHandler() {
    if (!wake) {
        wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Set once the run is done; it lets one held handler go.
        released = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        SetConsoleCtrlHandler(handleCtrlEvent, TRUE);
    }
    if (mainThread) CloseHandle(mainThread);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
}

void* ctrlEventWake() { return wake; }

void* ctrlEndingWake() { return ending; }

CtrlEvent takeCtrlEvent() {
    if (int end = pendingEnd.exchange(0); end != 0) {
        pendingBreaks.store(0);
        return static_cast<CtrlEvent>(end);
    }
    if (pendingBreaks.load() > 0) {
        pendingBreaks.fetch_sub(1);
        return CtrlEvent::Break;
    }
    if (wake) ResetEvent(wake);
    // One may have come between the checks and the reset.
    if (pendingEnd.load() != 0 || pendingBreaks.load() > 0) SetEvent(wake);
    return CtrlEvent::None;
}

bool ctrlEventWaiting() { return pendingEnd.load() != 0 || pendingBreaks.load() > 0; }

void endHeldProcess(int status, void (*endProcess)(unsigned)) {
    // An event that ends the process came: its handler is held (or about to
    // wait). The process ends now, with every other thread, the handler's
    // among them.
    if (held.exchange(false)) {
        if (!endProcess) ExitProcess(static_cast<UINT>(status));
        // The process goes on (the tests'): the next event starts afresh.
        endProcess(static_cast<unsigned>(status));
        ResetEvent(ending);
    }
    if (released) SetEvent(released);
}

}  // namespace question
