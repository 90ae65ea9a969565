#include "platform/posix/TerminalSession.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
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
constexpr std::string_view keypadNumeric = "\x1b>";      // DECKPNM at restore: no terminal can be asked
                                                         // which mode it was in, and numeric is the usual

// Writes what the terminal takes. Once the run is ending (an ending signal
// arrived, or a crash), a terminal that takes nothing for 20 ms is given
// up, so that a way out never waits on one that does not read. Cannot fail
// in a way that matters: the settings are restored all the same. Safe in a
// signal handler.
void writeBounded(int fd, const char* bytes, std::size_t count) {
    beginBlockingCall();
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR && !endingSignalArrived()) {
            continue;
        } else {
            break;
        }
    }
    endBlockingCall();
}

void writeSequence(int fd, std::string_view sequence) { writeBounded(fd, sequence.data(), sequence.size()); }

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

// Puts the saved settings back at once, not after the output has drained
// (a terminal that does not read never drains), and throws away the keys
// typed ahead, so that they never reach the shell. Safe in a signal handler.
void setSettings(int fd, const termios& settings) {
    for (int attempt = 0; attempt < 3 && tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR; ++attempt) {}
    tcflush(fd, TCIFLUSH);
}

void emergencyRestore() {
    if (emergency.fd < 0) return;
    writeBounded(emergency.fd, emergency.bytes, emergency.length);
    if (emergency.keypadSet) writeSequence(emergency.fd, keypadNumeric);
    if (emergency.haveSettings) setSettings(emergency.settingsFd, emergency.settings);
}

}  // namespace

bool lineFeedAddsReturn(int fd) {
    termios settings{};
    return tcgetattr(fd, &settings) == 0 && (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
}

LineModeOutput lineModeOutput(tcflag_t outputFlags) {
    LineModeOutput output;
    if ((outputFlags & OPOST) == 0) {
        output.lineFeedReturns = false;
        return output;
    }
    output.lineFeedReturns = (outputFlags & ONLCR) != 0;
    output.returnPasses = (outputFlags & OCRNL) == 0;
    const bool dropsReturnAfterEcho = (outputFlags & ONOCR) != 0 && (outputFlags & ONLRET) != 0;
    output.returnPassesAfterEcho = output.returnPasses && !dropsReturnAfterEcho;
    return output;
}

LineModeOutput lineModeOutput(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return LineModeOutput{};
    return lineModeOutput(settings.c_oflag);
}

TerminalSession::TerminalSession(int drawFd, int keyFd, bool keypadApplication)
    : fd_(drawFd), keyFd_(keyFd), settingsFd_(keyFd >= 0 ? keyFd : drawFd), keypadApplication_(keypadApplication) {
    if (tcgetattr(settingsFd_, &original_) == 0) {
        saved_ = true;
        erase_ = original_.c_cc[VERASE] == 8 ? 8 : 127;
        emergency.fd = fd_;
        emergency.settingsFd = settingsFd_;
        emergency.settings = original_;
        emergency.haveSettings = true;
        setEmergencyRestore(emergencyRestore);
    }
    lineFeedAddsReturn_ = question::lineFeedAddsReturn(fd_);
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
    if (!saved_ || keyFd_ < 0 || restored_) return;
    // Bytes queued in a line mode that turns CR into LF end their line with LF.
    termios current{};
    bool lineMode = tcgetattr(keyFd_, &current) == 0 && (current.c_iflag & ICRNL) != 0;
    termios raw = original_;
    // No echo, no line editing, no signals from keys, no flow control, no
    // translation: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O, Ctrl-Z and
    // Ctrl-backslash all arrive as bytes.
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(keyFd_, TCSANOW, &raw) != 0) return;
    raw_ = true;
    lineFeedAddsReturn_ = question::lineFeedAddsReturn(fd_);
    if (keypadApplication_) {
        writeSequence(fd_, keypadApplication);
        emergency.keypadSet = true;
    }
    // Now out of the line mode, the whole of a half-typed line is queued too.
    int queued = 0;
    if (lineMode && ioctl(keyFd_, FIONREAD, &queued) == 0 && queued > 0)
        lineModeInput_ = static_cast<std::size_t>(queued);
}

std::size_t TerminalSession::takeLineModeInput(std::size_t count) {
    std::size_t taken = std::min(count, lineModeInput_);
    lineModeInput_ -= taken;
    return taken;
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
    writeBounded(fd_, emergency.bytes, emergency.length);
    if (emergency.keypadSet) writeSequence(fd_, keypadNumeric);
    emergency.keypadSet = false;
    if (saved_) setSettings(settingsFd_, original_);
    raw_ = false;
    restored_ = true;
    emergency.fd = -1;
}

}  // namespace question

namespace question {

void TerminalSession::suspend() {
    writeBounded(fd_, emergency.bytes, emergency.length);
    if (emergency.keypadSet) writeSequence(fd_, keypadNumeric);
    emergency.keypadSet = false;
    if (saved_) setSettings(settingsFd_, original_);
    lineModeInput_ = 0;
}

void TerminalSession::resume() { enterRaw(); }

}  // namespace question
