#include "platform/posix/TerminalSession.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix/Signals.h"

namespace question {

namespace {

// The sequences the session sends itself, around the presenter's:
constexpr std::string_view keypadApplication = "\x1b=";  // DECKPAM: the keypad sends SS3 forms, told apart
                                                         // from the digits, with raw mode
constexpr std::string_view keypadNumeric = "\x1b>";      // DECKPNM: the keypad as found, at restore

// Cannot fail in a way that matters: a terminal that takes no more bytes
// is gone, and the settings are restored all the same.
void writeSequence(int fd, std::string_view sequence) {
    [[maybe_unused]] ssize_t ignored = write(fd, sequence.data(), sequence.size());
}

// What the crash handlers need, in plain static storage: they may only call
// write() and tcsetattr().
struct Emergency {
    int fd = -1;
    int settingsFd = -1;
    bool haveSettings = false;
    termios settings{};
    char bytes[256] = {};
    std::size_t length = 0;
    bool keypadSet = false;
};
Emergency emergency;

void emergencyRestore() {
    if (emergency.fd < 0) return;
    if (emergency.length > 0) {
        [[maybe_unused]] ssize_t ignored = write(emergency.fd, emergency.bytes, emergency.length);  // best effort
    }
    if (emergency.keypadSet) writeSequence(emergency.fd, keypadNumeric);
    if (emergency.haveSettings) tcsetattr(emergency.settingsFd, TCSAFLUSH, &emergency.settings);
}

}  // namespace

TerminalSession::TerminalSession(int drawFd, int keyFd)
    : fd_(drawFd), keyFd_(keyFd), settingsFd_(keyFd >= 0 ? keyFd : drawFd) {
    if (tcgetattr(settingsFd_, &original_) == 0) {
        saved_ = true;
        erase_ = original_.c_cc[VERASE] == 8 ? 8 : 127;
        emergency.fd = fd_;
        emergency.settingsFd = settingsFd_;
        emergency.settings = original_;
        emergency.haveSettings = true;
        setEmergencyRestore(emergencyRestore);
    }
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::size(int& rows, int& columns) const {
    winsize window{};
    if (ioctl(fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        rows = window.ws_row;
        columns = window.ws_col;
    } else {
        rows = 25;
        columns = 80;
    }
}

void TerminalSession::enterRaw() {
    if (!saved_ || keyFd_ < 0) return;
    termios raw = original_;
    // No echo, no line editing, no signals from keys, no flow control, no
    // translation: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O, Ctrl-Z and
    // Ctrl-backslash all arrive as bytes.
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(keyFd_, TCSAFLUSH, &raw) == 0) raw_ = true;
    if (raw_) {
        writeSequence(fd_, keypadApplication);
        emergency.keypadSet = true;
    }
}

void TerminalSession::setRestoreBytes(const std::string& bytes) {
    std::size_t length = std::min(bytes.size(), sizeof emergency.bytes);
    // Never half-updated for a handler: the fences keep the compiler from
    // moving the copy out from between the two stores of the length.
    emergency.length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(emergency.bytes, bytes.data(), length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    emergency.length = length;
}

void TerminalSession::restore() {
    if (emergency.fd != fd_) return;  // already done
    if (emergency.length > 0) {
        [[maybe_unused]] ssize_t ignored = write(fd_, emergency.bytes, emergency.length);  // nothing to do if it fails
    }
    if (emergency.keypadSet) writeSequence(fd_, keypadNumeric);
    emergency.keypadSet = false;
    if (saved_) tcsetattr(settingsFd_, TCSAFLUSH, &original_);
    raw_ = false;
    emergency.fd = -1;
}

}  // namespace question

namespace question {

void TerminalSession::suspend() {
    if (emergency.length > 0) {
        [[maybe_unused]] ssize_t ignored = write(fd_, emergency.bytes, emergency.length);  // best effort
    }
    if (emergency.keypadSet) writeSequence(fd_, keypadNumeric);
    emergency.keypadSet = false;
    if (saved_) tcsetattr(settingsFd_, TCSAFLUSH, &original_);
}

void TerminalSession::resume() { enterRaw(); }

}  // namespace question
