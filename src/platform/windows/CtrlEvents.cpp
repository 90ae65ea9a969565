#include "platform/windows/CtrlEvents.h"

#include <atomic>
#include <windows.h>

namespace question {

namespace {

std::atomic<int> pendingBreaks{0};
std::atomic<int> pendingEnd{0};  // a CtrlEvent, or 0
std::atomic<bool> held{false};   // a handler waits for the end of the run
HANDLE wake = nullptr;
HANDLE released = nullptr;
HANDLE mainThread = nullptr;

BOOL WINAPI onCtrlEvent(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        pendingBreaks.fetch_add(1);
        SetEvent(wake);
        // A read of redirected input would not wake otherwise.
        CancelSynchronousIo(mainThread);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process would end when this returns: it is held until the
        // questionnaire is closed and the console put back, and the main
        // flow ends it then (endHeldProcess). The system allows a few
        // seconds.
        held.store(true);
        pendingEnd.store(static_cast<int>(type == CTRL_CLOSE_EVENT ? CtrlEvent::Close : CtrlEvent::Shutdown));
        SetEvent(wake);
        CancelSynchronousIo(mainThread);
        WaitForSingleObject(released, INFINITE);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void installCtrlHandler() {
    wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(onCtrlEvent, TRUE);
}

void* ctrlEventWake() { return wake; }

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

void endHeldProcess(int status) {
    // An event that ends the process came: its handler is held (or about to
    // wait). The process ends now, with every other thread, the handler's
    // among them.
    if (held.load()) ExitProcess(static_cast<UINT>(status));
    if (released) SetEvent(released);
}

}  // namespace question
