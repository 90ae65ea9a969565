#include "platform/posix/PosixProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Key.h"
#include "platform/posix/Signals.h"

namespace question {

namespace {

// Writes all of bytes. An error gives up on this write (standard output
// closed: the run goes on, the questionnaire still counts); false when a
// signal that ends the run cut a blocked write short, after which nothing
// more goes to that descriptor.
bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        long written = retryUnlessEnding([&] { return ::write(fd, bytes, count); });
        if (written < 0) {
            bool ending = errno == EINTR || (errno == EAGAIN && endingSignalArrived());
            if (ending) return false;
            if (errno != EAGAIN) return true;
            pollfd wait{fd, POLLOUT, 0};
            poll(&wait, 1, 100);
            continue;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool sameFile(int first, int second) {
    struct stat a {};
    struct stat b {};
    if (fstat(first, &a) != 0 || fstat(second, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

PosixProcess::PosixProcess(TextDisplay& display, TerminalSession* terminal, TerminalCapabilities capabilities)
    : display_(display),
      terminal_(terminal),
      presenter_(capabilities),
      inputRedirected_(capabilities.lineMode || !isatty(STDIN_FILENO)),
      outputRedirected_(capabilities.lineMode || !isatty(STDOUT_FILENO)),
      inputIsLineTerminal_(capabilities.lineMode && isatty(STDIN_FILENO)),
      inputEchoedOnOutput_(inputIsLineTerminal_ && isatty(STDOUT_FILENO)),
      errorCharacters_(errorCharacters(capabilities.charset)),
      output_(std::make_unique_for_overwrite<char[]>(outputRoom)) {
    if (capabilities.lineMode && isatty(STDOUT_FILENO)) {
        outputGlyphs_.emplace(capabilities.charset);
        lineOutput_ = lineModeOutput(STDOUT_FILENO);
        // A dumb terminal shows the report itself, in the stream.
        errorsOnScreen_ = sameFile(STDERR_FILENO, STDOUT_FILENO);
    }
    if (terminal_) {
        int rows = 25, columns = 80;
        terminal_->size(rows, columns);
        presenter_.setSize(rows, columns);
        terminal_->setRestoreBytes(presenter_.restore());
        // The report stands on the screen only when standard output is
        // the screen; with it redirected, the screen shows the echo alone.
        errorsOnScreen_ = !outputRedirected_ && sameFile(STDERR_FILENO, terminal_->fd());
        errorsAfterRestore_ = !errorsOnScreen_ && isatty(STDERR_FILENO) == 1;
    }
}

PosixProcess::~PosixProcess() { finish(); }

std::optional<std::string> PosixProcess::environment(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void PosixProcess::writeOutput(std::string_view bytes) {
    if (!outputGlyphs_) {
        // Nearly every piece fits in the room left.
        if (bytes.size() < outputRoom - outputFill_) {
            std::memcpy(output_.get() + outputFill_, bytes.data(), bytes.size());
            outputFill_ += bytes.size();
            return;
        }
        appendOutput(bytes.data(), bytes.size());
        return;
    }
    glyphText_.clear();
    // A CR that comes next goes to column 1 itself, where it gets through.
    if (returnOwed_ && lineOutput_.returnPassesAfterEcho && !bytes.empty() &&
        bytes.front() == static_cast<char>(ctrl('M')))
        returnOwed_.reset();
    payReturnOwed(glyphText_);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == ctrl('M')) {
            // The terminal makes the LF of a line end CR LF itself.
            const bool lineEnd = at + 1 < bytes.size() && bytes[at + 1] == ctrl('J');
            if (!(lineEnd && lineOutput_.lineFeedReturns)) appendReturn(glyphText_, outputColumn_, false);
            outputColumn_ = 0;
        } else if (byte == ctrl('J')) {
            glyphText_.push_back(c);
            if (lineOutput_.lineFeedReturns) outputColumn_ = 0;
        } else if (byte == ctrl('I')) {
            glyphText_.push_back(c);
            outputColumn_ = (outputColumn_ / 8 + 1) * 8;
        } else if (byte == ctrl('G')) {
            glyphText_.push_back(c);
        } else {
            outputGlyphs_->append(glyphText_, byte);
            ++outputColumn_;
        }
    }
    appendOutput(glyphText_.data(), glyphText_.size());
}

void PosixProcess::appendReturn(std::string& out, int columns, bool afterEcho) const {
    if (afterEcho ? lineOutput_.returnPassesAfterEcho : lineOutput_.returnPasses) {
        out.push_back(static_cast<char>(ctrl('M')));
        return;
    }
    // Back over every column: BS stops at column 1.
    out.append(static_cast<std::size_t>(std::max(columns, 0)), static_cast<char>(ctrl('H')));
}

void PosixProcess::echoedLineEnd(int columns) {
    if (!outputGlyphs_ || !inputEchoedOnOutput_) return;
    outputColumn_ = 0;
    if (!lineOutput_.lineFeedReturns) returnOwed_ = columns;
}

void PosixProcess::payReturnOwed(std::string& out) {
    if (!returnOwed_) return;
    appendReturn(out, *returnOwed_, true);
    returnOwed_.reset();
}

void PosixProcess::appendOutput(const char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t piece = std::min(count, outputRoom - outputFill_);
        std::memcpy(output_.get() + outputFill_, bytes, piece);
        outputFill_ += piece;
        bytes += piece;
        count -= piece;
        if (outputFill_ == outputRoom) flushOutput();
    }
}

bool PosixProcess::isCut(int fd) const { return std::find(cut_.begin(), cut_.end(), fd) != cut_.end(); }

void PosixProcess::send(int fd, const char* bytes, std::size_t count) {
    if (isCut(fd)) return;
    if (!writeAll(fd, bytes, count)) cut_.push_back(fd);
}

void PosixProcess::flushOutput() {
    if (outputFill_ == 0) return;
    send(STDOUT_FILENO, output_.get(), outputFill_);
    outputFill_ = 0;
}

void PosixProcess::writeDiagnostic(const ErrorLine& line) {
    if (errorsOnScreen_) return;
    std::string text = line.shown(errorCharacters_);
    text += '\n';
    if (errorsAfterRestore_ && !finished_) {
        pendingErrors_ += text;
        return;
    }
    writeAll(STDERR_FILENO, text.data(), text.size());
}

void PosixProcess::writeNotice(const ErrorLine& line) {
    if (!errorsOnScreen_) {
        writeDiagnostic(line);
        return;
    }
    std::string text = line.shown(errorCharacters_);
    text += '\n';
    if (finished_) {
        writeAll(STDERR_FILENO, text.data(), text.size());
        return;
    }
    pendingNotices_ += text;
}

void PosixProcess::writeTerminal(const std::string& bytes) {
    if (!terminal_ || bytes.empty()) return;
    send(terminal_->fd(), bytes.data(), bytes.size());
}

void PosixProcess::present() {
    if (returnOwed_) {
        std::string owed;
        payReturnOwed(owed);
        appendOutput(owed.data(), owed.size());
    }
    flushOutput();
    if (!terminal_) return;
    presenter_.setLineFeedAddsReturn(terminal_->lineFeedAddsReturn());
    writeTerminal(presenter_.update(display_));
    terminal_->setRestoreBytes(presenter_.restore());
}

void PosixProcess::bell() {
    if (outputGlyphs_) writeOutput("\a");
    if (!terminal_) return;
    present();
    writeTerminal("\a");
}

void PosixProcess::hold(std::chrono::milliseconds duration) {
    present();
    // A signal wakes the wait. A resize is repainted at once, and the hold
    // goes on for the rest of its time; every other signal is taken at the
    // next key wait, but one that ends the run ends the hold too.
    const auto end = now() + duration;
    while (!endingSignalArrived()) {
        if (takeResize()) repaint();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now()).count();
        if (left <= 0) return;
        pollfd wake{signalWakeDescriptor(), POLLIN, 0};
        if (poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(left)) > 0) drainSignalWake();
    }
}

void PosixProcess::repaint() {
    if (!terminal_) return;
    int rows = 25, columns = 80;
    terminal_->size(rows, columns);
    presenter_.setSize(rows, columns);
    presenter_.invalidate();
    present();
}

void PosixProcess::finish() {
    if (finished_) return;
    finished_ = true;
    present();
    if (terminal_) {
        terminal_->setRestoreBytes(presenter_.restore());
        terminal_->restore();
    }
    flushOutput();
    if (!pendingErrors_.empty()) writeAll(STDERR_FILENO, pendingErrors_.data(), pendingErrors_.size());
    pendingErrors_.clear();
    if (!pendingNotices_.empty()) {
        // The terminal is back in its own mode, which ends each line feed's
        // line; a row of their own, below where the screen left the cursor.
        if (display_.cursorColumn() != 1) pendingNotices_.insert(0, "\n");
        writeAll(STDERR_FILENO, pendingNotices_.data(), pendingNotices_.size());
    }
    pendingNotices_.clear();
}

}  // namespace question
