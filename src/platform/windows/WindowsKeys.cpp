#include "platform/windows/WindowsKeys.h"

#include <windows.h>

#include "platform/windows/CtrlEvents.h"

namespace question {

std::optional<Key> keyForCtrlEvent() {
    switch (takeCtrlEvent()) {
    case CtrlEvent::Break: return namedKey(keyBreak);
    case CtrlEvent::Close: return Key{keyTerminate, 0, {EndingCause::TerminalGone}};
    case CtrlEvent::Shutdown: return Key{keyTerminate, 0, {EndingCause::Terminate}};
    case CtrlEvent::None: break;
    }
    return std::nullopt;
}

std::optional<Key> ConsoleKeySource::readRecords(bool wait) {
    for (;;) {
        if (auto key = keyForCtrlEvent()) return key;
        if (ended_) return std::nullopt;
        // The wait reports the lowest signalled handle, so input wins when both are signalled; the
        // control event is then found at the next keyForCtrlEvent call.
        HANDLE waits[2] = {input_, ctrlEventWake()};
        DWORD woken = WaitForMultipleObjects(2, waits, FALSE, wait ? INFINITE : 0);
        if (woken == WAIT_OBJECT_0 + 1) continue;
        if (woken == WAIT_TIMEOUT) return std::nullopt;
        if (woken != WAIT_OBJECT_0) {
            ended_ = true;
            return std::nullopt;
        }
        INPUT_RECORD records[64];
        DWORD count = 0;
        if (!ReadConsoleInputW(input_, records, 64, &count)) {
            ended_ = true;
            return std::nullopt;
        }
        bool gotKey = false;
        for (DWORD index = 0; index < count; ++index) {
            const INPUT_RECORD& record = records[index];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                process_.repaint();
                continue;
            }
            if (record.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
            KeyRecord keyRecord{event.bKeyDown != 0, event.wVirtualKeyCode, event.wVirtualScanCode,
                                static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState};
            if (auto key = translator_.translate(keyRecord)) {
                // A held key can come as one record with a count: 3 queues three keys, and 0 still
                // queues one.
                for (WORD repeat = 0; repeat < std::max<WORD>(event.wRepeatCount, 1); ++repeat) keys_.push_back(*key);
                gotKey = true;
            }
        }
        // An empty result means "look in keys_ and ended_", not "nothing came". A waiting call
        // goes round again when its records made no key, as after a resize.
        if (gotKey || !wait) return std::nullopt;
    }
}

Key ConsoleKeySource::waitKey() {
    // The console is brought up to date once, before the wait: nothing in
    // the wait changes the display but a repaint, which presents itself.
    process_.present();
    for (;;) {
        if (auto key = keyForCtrlEvent()) return *key;
        if (!keys_.empty()) {
            Key key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (ended_) return Key{keyTerminate, 0, {EndingCause::TerminalGone}};
        if (auto key = readRecords(true)) return *key;
    }
}

// A control event's key goes in front of the typed ones. An ended source counts as having a key,
// because waitKey then answers at once with the terminate key.
bool ConsoleKeySource::keyWaiting() {
    if (auto key = readRecords(false)) keys_.push_front(*key);
    return !keys_.empty() || ended_;
}

void ConsoleKeySource::discardTypeAhead() {
    if (auto key = readRecords(false)) {
        keys_.clear();
        keys_.push_back(*key);  // a break or an end is no key typed ahead
        return;
    }
    keys_.clear();
}

std::optional<std::size_t> StreamBytes::read(std::span<char> room) {
    DWORD count = 0;
    if (!ReadFile(input_, room.data(), static_cast<DWORD>(room.size()), &count, nullptr)) {
        // A control event cancels the read; the key wait takes it.
        if (GetLastError() == ERROR_OPERATION_ABORTED) return std::nullopt;
        return 0;  // the end of a pipe, or a failure: no more input
    }
    return count;
}

bool StreamBytes::readable() {
    // A pipe says what it holds; a file always has its next bytes at hand.
    if (GetFileType(input_) == FILE_TYPE_PIPE) {
        DWORD available = 0;
        // A failed peek counts as readable, so that the read which follows meets the end or the
        // error and reports it as 0 bytes.
        if (PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) && available == 0) return false;
    }
    return true;
}

bool StreamBytes::eventWaiting() { return ctrlEventWaiting(); }

std::unique_ptr<RedirectedInput> streamKeySource(void* input, WindowsProcess& process) {
    return std::make_unique<RedirectedInput>(std::make_unique<StreamBytes>(input), process);
}

}  // namespace question
