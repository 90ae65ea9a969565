#pragma once
// Key sources on POSIX: the keyboard of a terminal in raw mode, or the bytes
// of redirected standard input. Both bring the terminal up to date before
// they wait, and both take the signals that arrived meanwhile: a SIGINT from
// outside is a Ctrl-Break, SIGTERM, SIGHUP and every other ending signal end
// the run, SIGWINCH repaints, SIGCONT puts raw mode back and repaints, SIGTSTP
// stops with the terminal left as found.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/KeySource.h"
#include "platform/RedirectedInput.h"
#include "platform/posix/PosixProcess.h"
#include "platform/vt/KeyDecoder.h"

namespace question {

// The signals a key wait takes, for both sources.
class SignalWaits {
public:
    explicit SignalWaits(PosixProcess& process) : process_(process) {}

    // Waits until fd has bytes, a signal arrives, or the timeout (ms, -1 for
    // none) passes. Returns a key when a signal made one.
    std::optional<Key> waitReadable(int fd, int timeoutMs, bool& readable);
    // Takes the signals waiting; a key when one of them is one.
    std::optional<Key> takeSignals();

private:
    PosixProcess& process_;
};

class TerminalKeySource : public KeySource {
public:
    TerminalKeySource(int fd, PosixProcess& process, DecoderSettings settings);

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

private:
    // Reads what the terminal has; false when it ended (hang-up, EIO).
    bool readAvailable();

    int fd_;
    PosixProcess& process_;
    SignalWaits signals_;
    bool ended_ = false;
    KeyDecoder decoder_;
    std::vector<Key> keys_;
    std::size_t next_ = 0;
};

// Redirected standard input, or a terminal in its own line mode, as the
// reader of redirected input reads it.
class StreamBytes : public InputBytes {
public:
    StreamBytes(int fd, PosixProcess& process) : fd_(fd), signals_(process) {}

    std::optional<std::size_t> read(std::span<char> room) override;
    std::optional<Key> waitReadable() override;
    bool readable() override;
    bool readableWithin(int milliseconds) override;
    std::optional<Key> takeEvents() override { return signals_.takeSignals(); }
    bool eventWaiting() override;

private:
    int fd_;
    SignalWaits signals_;
};

// The key source of redirected standard input. lineCharset: standard input
// is a terminal in its own line mode, whose characters 80h..FFh are those
// of this set; otherwise the bytes are the PC's codes as they stand.
std::unique_ptr<RedirectedInput> streamKeySource(int fd, PosixProcess& process,
                                                 std::optional<Charset> lineCharset = std::nullopt);

}  // namespace question
