#include "platform/posix/PosixKeys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/PosixEnding.h"
#include "platform/posix/Signals.h"

namespace question {

namespace {

PosixProcess* stoppedProcess = nullptr;

void suspendTerminal() {
    if (stoppedProcess && stoppedProcess->terminal()) stoppedProcess->terminal()->suspend();
}

}  // namespace

std::optional<Key> PosixKeySource::takeSignals() {
    while (int signal = takeSignal()) {
        switch (signal) {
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

std::optional<Key> PosixKeySource::waitReadable(int timeoutMs, bool& readable) {
    readable = false;
    for (;;) {
        if (auto key = takeSignals()) return key;
        pollfd waits[2] = {{fd_, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
        int count = poll(waits, signalWakeDescriptor() >= 0 ? 2 : 1, timeoutMs);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::nullopt;  // timed out
        if (waits[1].revents & POLLIN) {
            drainSignalWake();
            continue;
        }
        readable = true;  // also on a hang-up or error: the read will tell
        return std::nullopt;
    }
}

TerminalKeySource::TerminalKeySource(int fd, PosixProcess& process, DecoderSettings settings)
    : PosixKeySource(fd, process), decoder_(settings) {}

bool TerminalKeySource::readAvailable() {
    char buffer[256];
    for (;;) {
        pollfd wait{fd_, POLLIN, 0};
        if (poll(&wait, 1, 0) <= 0) return true;
        ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;  // hang-up (0) or EIO: the terminal is gone
        if (TerminalSession* terminal = process_.terminal()) {
            std::size_t lineMode = terminal->takeLineModeInput(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < lineMode; ++i)
                if (buffer[i] == '\n') buffer[i] = '\r';
        }
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), KeyDecoder::Clock::now(), keys_);
        if (count < static_cast<ssize_t>(sizeof buffer)) return true;
    }
}

Key TerminalKeySource::waitKey() {
    process_.present();
    for (;;) {
        if (auto key = takeSignals()) return *key;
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
        if (auto key = waitReadable(timeoutMs, readable)) return *key;
        if (!readable) {
            decoder_.tick(KeyDecoder::Clock::now(), keys_);
            continue;
        }
        if (!readAvailable()) ended_ = true;
        process_.present();
    }
}

bool TerminalKeySource::keyWaiting() {
    if (!ended_ && !readAvailable()) ended_ = true;
    return next_ < keys_.size() || ended_;
}

void TerminalKeySource::discardTypeAhead() {
    if (!ended_ && !readAvailable()) ended_ = true;
    keys_.clear();
    next_ = 0;
}

bool StreamKeySource::fill(bool block) {
    if (ended_) return false;
    if (position_ == size_) {
        size_ = 0;
        position_ = 0;
    } else if (size_ == bufferCapacity && position_ > 0) {
        // Full, with the start of a character at its end: the rest is read
        // after it.
        std::memmove(buffer_.get(), buffer_.get() + position_, size_ - position_);
        size_ -= position_;
        position_ = 0;
    }
    if (size_ == bufferCapacity) return true;  // full: nothing more to read yet
    if (!block) {
        pollfd wait{fd_, POLLIN, 0};
        if (poll(&wait, 1, 0) <= 0) return false;
    } else {
        bool readable = false;
        while (!readable) {
            if (auto key = waitReadable(-1, readable)) {
                signalKeys_.push_back(*key);
                return false;
            }
        }
    }
    // The buffer is not cleared first: a short input touches only the
    // memory its bytes need.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(bufferCapacity);
    for (;;) {
        ssize_t count = read(fd_, buffer_.get() + size_, bufferCapacity - size_);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ended_ = true;
            return false;
        }
        size_ += static_cast<std::size_t>(count);
        return true;
    }
}

std::optional<Key> StreamKeySource::nextBuffered() {
    while (position_ < size_) {
        const auto byte = static_cast<std::uint8_t>(buffer_[position_]);
        if (lineCharset_ && byte >= 0x80) {
            // A character of the terminal's set; one cut off by the end of
            // what was read waits for the rest.
            const DecodedCharacter character =
                decodeCharacter(std::string_view(buffer_.get() + position_, size_ - position_), *lineCharset_);
            if (character.length == 0) return std::nullopt;
            position_ += character.length;
            translator_ = RedirectedInput{};  // the line end it may have followed is over
            return character.key;
        }
        ++position_;
        if (auto key = translator_.translate(byte)) return key;
    }
    return std::nullopt;
}

Key StreamKeySource::waitKey() {
    for (;;) {
        if (auto key = takeSignals()) return *key;
        if (!signalKeys_.empty()) {
            Key key = signalKeys_.front();
            signalKeys_.pop_front();
            return key;
        }
        if (auto key = nextBuffered()) return *key;
        if (ended_) return namedKey(keyEndOfInput);
        // Only a wait that may block needs the terminal and the transcript
        // up to date; bytes already read are keys without waiting.
        process_.present();
        fill(true);
    }
}

bool StreamKeySource::keyWaiting() {
    // Bytes already read, or bytes the stream can give without waiting.
    if (position_ < size_) return true;
    if (!signalKeys_.empty()) return true;
    return fill(false) && position_ < size_;
}

std::string_view StreamKeySource::takePlainRun() {
    // A signal that arrived is taken before the next key, as waitKey does.
    if (!signalKeys_.empty() || signalWaiting()) return {};
    const std::string_view waiting(buffer_.get() + position_, size_ - position_);
    std::size_t length = RedirectedInput::plainLength(waiting);
    // A terminal's characters beyond ASCII are its set's, one key each.
    if (lineCharset_)
        length = std::find_if(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(length),
                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
                 waiting.begin();
    if (length == 0) return {};
    position_ += length;
    translator_.tookPlainRun();
    return waiting.substr(0, length);
}

std::optional<std::string_view> StreamKeySource::takePlainLine() {
    // A terminal's characters beyond ASCII are its set's, one key each: a
    // person types those lines, key by key is fast enough.
    if (lineCharset_ || !signalKeys_.empty() || signalWaiting()) return std::nullopt;
    const std::string_view waiting(buffer_.get() + position_, size_ - position_);
    const auto line = translator_.takePlainLine(waiting);
    if (!line) return std::nullopt;
    position_ += line->taken();
    return waiting.substr(line->start, line->length);
}

void StreamKeySource::discardTypeAhead() {
    // Redirected input is a script of answers, not keys typed in haste: the
    // bytes already in hand are kept.
}

}  // namespace question
