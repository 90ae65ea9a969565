#include "platform/posix/PosixKeys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/PosixEnding.h"
#include "platform/posix/Signals.h"

namespace question {

namespace {

// The callback given to stopProcess takes no argument, so it finds its process here; takeSignals
// sets this just before each stop.
PosixProcess* stoppedProcess = nullptr;

void suspendTerminal() {
    if (stoppedProcess && stoppedProcess->terminal()) stoppedProcess->terminal()->suspend();
}

}  // namespace

std::optional<Key> SignalWaits::takeSignals() {
    while (int signal = takeSignal()) {
        switch (signal) {
        // Returns at once; signals still waiting are left for the next call.
        case SIGINT: return namedKey(keyBreak);
        case SIGWINCH: process_.repaint(); break;
        case SIGTSTP:
            stoppedProcess = &process_;
            if (stopProcess(suspendTerminal)) break;
            // The system discarded the stop: the terminal is put back at once.
            [[fallthrough]];
        case SIGCONT:
            // However the stop came about (SIGSTOP, SIGTTIN, SIGTTOU, SIGTSTP),
            // the shell may have set the terminal back to its line mode.
            if (process_.terminal()) process_.terminal()->resume();
            process_.repaint();
            break;
        default: return Key{keyTerminate, 0, endingForSignal(signal)};  // every other signal taken ends the run
        }
    }
    return std::nullopt;
}

std::optional<Key> SignalWaits::waitReadable(int fd, int timeoutMs, bool& readable) {
    readable = false;
    for (;;) {
        if (auto key = takeSignals()) return key;
        pollfd waits[2] = {{fd, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
        int count = poll(waits, signalWakeDescriptor() >= 0 ? 2 : 1, timeoutMs);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::nullopt;  // timed out
        if (waits[1].revents & POLLIN) {
            // Drained before the next pass takes the signals: in the other order, a signal
            // arriving between the two steps would lose its wake-up.
            drainSignalWake();
            continue;
        }
        readable = true;  // also on a hang-up or error: the read will tell
        return std::nullopt;
    }
}

TerminalKeySource::TerminalKeySource(int fd, PosixProcess& process, DecoderSettings settings)
    : fd_(fd), process_(process), signals_(process), decoder_(settings) {}

bool TerminalKeySource::readAvailable() {
    char buffer[256];
    for (;;) {
        pollfd wait{fd_, POLLIN, 0};
        // The zero timeout keeps the read below from blocking when nothing has been typed.
        if (poll(&wait, 1, 0) <= 0) return true;
        ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;  // hang-up (0) or EIO: the terminal is gone
        if (TerminalSession* terminal = process_.terminal()) {
            std::size_t lineMode = terminal->takeLineModeInput(static_cast<std::size_t>(count));
            // In line mode the terminal turns the CR of Enter into LF, which would decode as
            // another key, so the leading bytes counted as line-mode input get their CR back.
            for (std::size_t i = 0; i < lineMode; ++i)
                if (buffer[i] == '\n') buffer[i] = '\r';
        }
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), KeyDecoder::Clock::now(), keys_);
        // A full buffer may have left more behind: 256 bytes cause another pass, 255 end the
        // reading.
        if (count < static_cast<ssize_t>(sizeof buffer)) return true;
    }
}

Key TerminalKeySource::waitKey() {
    // The terminal is brought up to date once, before the wait: nothing in
    // the wait changes the display but a repaint, which presents itself.
    process_.present();
    for (;;) {
        if (auto key = signals_.takeSignals()) return *key;
        if (next_ < keys_.size()) {
            Key key = keys_[next_++];
            if (next_ == keys_.size()) {
                keys_.clear();
                next_ = 0;
            }
            return key;
        }
        if (ended_) return Key{keyTerminate, 0, {EndingCause::TerminalGone}};
        // Unfinished bytes wait for the rest of their key until the decoder's
        // deadline, rounded up to whole milliseconds so the wait never ends early.
        int timeoutMs = -1;
        if (auto deadline = decoder_.deadline()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
            timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        bool readable = false;
        if (auto key = signals_.waitReadable(fd_, timeoutMs, readable)) return *key;
        if (!readable) {
            decoder_.tick(KeyDecoder::Clock::now(), keys_);
            continue;
        }
        if (!readAvailable()) ended_ = true;
    }
}

bool TerminalKeySource::keyWaiting() {
    if (!ended_ && !readAvailable()) ended_ = true;
    // An ended terminal counts as a waiting key, since waitKey then answers without blocking.
    return next_ < keys_.size() || ended_;
}

void TerminalKeySource::discardTypeAhead() {
    // Pending bytes are read first, so that they are discarded along with the keys already queued.
    if (!ended_ && !readAvailable()) ended_ = true;
    keys_.clear();
    next_ = 0;
}

std::optional<std::size_t> StreamBytes::read(std::span<char> room) {
    for (;;) {
        ssize_t count = ::read(fd_, room.data(), room.size());
        if (count < 0 && errno == EINTR) continue;
        // Room must not be empty, because a count of 0 means the end of input.
        return count <= 0 ? 0 : static_cast<std::size_t>(count);  // an error ends the input as its end does
    }
}

std::optional<Key> StreamBytes::waitReadable() {
    bool readable = false;
    while (!readable)
        if (auto key = signals_.waitReadable(fd_, -1, readable)) return key;
    return std::nullopt;
}

bool StreamBytes::readable() {
    pollfd wait{fd_, POLLIN, 0};
    // A hang-up or error counts as readable too, and the read then reports the end.
    return poll(&wait, 1, 0) > 0;
}

bool StreamBytes::readableWithin(int milliseconds) {
    // A signal cuts the wait short; the key wait takes it.
    pollfd wait{fd_, POLLIN, 0};
    return poll(&wait, 1, milliseconds) > 0;
}

bool StreamBytes::eventWaiting() { return signalWaiting(); }

std::unique_ptr<RedirectedInput> streamKeySource(int fd, PosixProcess& process, std::optional<Charset> lineCharset) {
    LineCharacters lineCharacters;
    if (lineCharset) lineCharacters = charactersOfSet(*lineCharset);
    return std::make_unique<RedirectedInput>(std::make_unique<StreamBytes>(fd, process), process,
                                             std::move(lineCharacters));
}

}  // namespace question
