#pragma once
// The process on POSIX: its standard streams, environment, and the terminal
// the display is presented on (when there is one).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/TextDisplay.h"
#include "platform/posix/TerminalSession.h"
#include "platform/vt/TerminalPresenter.h"

namespace question {

// Whether two descriptors are open on the same file (the same terminal).
bool sameFile(int first, int second);

class PosixProcess : public Process {
public:
    // terminal: the session the display is drawn on, or null when standard
    // output is redirected or the terminal is a dumb one, and no terminal is
    // used. With a dumb terminal (capabilities.lineMode) the standard streams
    // count as redirected even where they are that terminal.
    PosixProcess(TextDisplay& display, TerminalSession* terminal, TerminalCapabilities capabilities);
    ~PosixProcess() override;

    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }
    bool inputIsLineTerminal() const override { return inputIsLineTerminal_; }
    bool inputEchoedOnOutput() const override { return inputEchoedOnOutput_; }
    void echoedLineEnd(int columns) override;
    std::optional<std::string> environment(const std::string& name) const override;
    void writeOutput(std::string_view bytes) override;
    void writeDiagnostic(const ErrorLine& line) override;
    void writeNotice(const ErrorLine& line) override;
    void bell() override;
    void present() override;
    void hold(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }

    // Sends what standard output holds.
    void flushOutput();
    // The terminal changed size, or was stopped and continued: repaint.
    void repaint();
    // Brings the terminal up to date and leaves it as it was found.
    void finish();

    TerminalSession* terminal() { return terminal_; }

private:
    void writeTerminal(const std::string& bytes);
    // Writes to fd unless a write to it was cut short by an ending signal.
    void send(int fd, const char* bytes, std::size_t count);
    bool isCut(int fd) const;

    TextDisplay& display_;
    TerminalSession* terminal_;
    TerminalPresenter presenter_;
    bool inputRedirected_;
    bool outputRedirected_;
    bool inputIsLineTerminal_;
    bool inputEchoedOnOutput_;
    // Standard output is a dumb terminal: the bytes are shown as glyphs of its
    // character set, but for the line ends, tabs and bells it acts on.
    std::optional<GlyphBytes> outputGlyphs_;
    LineModeOutput lineOutput_;  // what that terminal's output settings do to CR and LF
    int outputColumn_ = 0;       // columns written on its row since the last line end, about
    // After the echo of a typed line end without its CR: the columns to come
    // back over, written before anything else that is not a line end itself
    // (or before the next wait, and at the end).
    std::optional<int> returnOwed_;
    void payReturnOwed(std::string& out);
    // The bytes that bring that terminal from `columns` along its row back
    // to column 1: CR, or BS for each column where no CR gets through.
    void appendReturn(std::string& out, int columns, bool afterEcho) const;
    ErrorCharacters errorCharacters_;  // what standard error shows as it is
    bool errorsOnScreen_ = false;      // standard error is the terminal the screen is drawn on
    // Standard error is a terminal, but not the screen's: its lines wait for
    // the end, after the terminal is restored, so that each starts at column
    // 1 below what the display left (the echo of the keys, with standard
    // output redirected) and the display's picture stays as it was drawn.
    bool errorsAfterRestore_ = false;
    std::string pendingErrors_;
    // Notices for standard error when that is the screen's terminal: after
    // the restore, below what the screen left.
    std::string pendingNotices_;
    // Standard output's bytes not yet sent: a block of fixed room, sent
    // whenever it is full, so that the many short pieces of a batch run are
    // copied in without a string's checks. Its pages are touched only as
    // bytes arrive.
    void appendOutput(const char* bytes, std::size_t count);
    static constexpr std::size_t outputRoom = 65536;
    std::unique_ptr<char[]> output_;
    std::size_t outputFill_ = 0;
    std::string glyphText_;  // a dumb terminal's glyph bytes of one piece
    bool finished_ = false;
    std::vector<int> cut_;  // descriptors given up after a blocked write was cut short
};

}  // namespace question
