#pragma once
// Key sources on POSIX: the keyboard of a terminal in raw mode, or the bytes
// of redirected standard input. Both bring the terminal up to date before
// they wait, and both take the signals that arrived meanwhile: a SIGINT from
// outside is a Ctrl-Break, SIGTERM, SIGHUP and every other ending signal end
// the run, SIGWINCH repaints, SIGCONT puts raw mode back and repaints, SIGTSTP
// stops with the terminal left as found.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeySource.h"
#include "platform/RedirectedInput.h"
#include "platform/posix/PosixProcess.h"
#include "platform/vt/KeyDecoder.h"

namespace question {

class PosixKeySource : public KeySource {
public:
    PosixKeySource(int fd, PosixProcess& process) : fd_(fd), process_(process) {}

protected:
    // Waits until fd has bytes, a signal arrives, or the timeout (ms, -1 for
    // none) passes. Returns a key when a signal made one.
    std::optional<Key> waitReadable(int timeoutMs, bool& readable);
    // Takes the signals waiting; a key when one of them is one.
    std::optional<Key> takeSignals();

    int fd_;
    PosixProcess& process_;
    bool ended_ = false;
};

class TerminalKeySource : public PosixKeySource {
public:
    TerminalKeySource(int fd, PosixProcess& process, DecoderSettings settings);

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

private:
    // Reads what the terminal has; false when it ended (hang-up, EIO).
    bool readAvailable();

    KeyDecoder decoder_;
    std::vector<Key> keys_;
    std::size_t next_ = 0;
};

class StreamKeySource : public PosixKeySource {
public:
    // lineCharset: standard input is a terminal in its own line mode, whose
    // characters 80h..FFh are those of this set; otherwise the bytes are the
    // PC's codes as they stand.
    StreamKeySource(int fd, PosixProcess& process, std::optional<Charset> lineCharset = std::nullopt)
        : PosixKeySource(fd, process), lineCharset_(lineCharset) {}

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;
    std::string_view takePlainRun() override;
    std::optional<std::string_view> takePlainLine() override;

private:
    bool fill(bool block);
    std::optional<Key> nextBuffered();

    std::optional<Charset> lineCharset_;
    RedirectedInput translator_;
    static constexpr std::size_t bufferCapacity = 65536;
    std::unique_ptr<char[]> buffer_;  // bytes read and not yet taken: position_..size_
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    std::deque<Key> signalKeys_;
};

}  // namespace question
