#pragma once
// The real terminal for the length of a run: its settings saved at the start
// and put back on every way out, raw mode while keys are read from it, and
// the bytes that undo the presenter's modes.

#include <cstdint>
#include <string>
#include <termios.h>

namespace question {

// Whether the terminal on fd makes each LF it is sent CR LF (OPOST with
// ONLCR, as a terminal in its line mode usually does).
bool lineFeedAddsReturn(int fd);

// What the output settings of a terminal left in its line mode do to the
// bytes that go to column 1 (OPOST, ONLCR, OCRNL, ONLRET, ONOCR).
struct LineModeOutput {
    // A LF goes to column 1 by itself, and so does the echo of a typed line
    // end (OPOST with ONLCR).
    bool lineFeedReturns = true;
    // A CR reaches the terminal as CR (not with OPOST and OCRNL, which make
    // it a LF).
    bool returnPasses = true;
    // ... also just after the echo of a line end, which ONLRET counts as
    // column 1 already, where ONOCR drops a CR.
    bool returnPassesAfterEcho = true;
};
LineModeOutput lineModeOutput(tcflag_t outputFlags);
LineModeOutput lineModeOutput(int fd);

class TerminalSession {
public:
    // drawFd: the terminal the screen is drawn on. keyFd: the terminal keys
    // are read from, which goes into raw mode, or -1 when keys come from
    // elsewhere. Both are usually the same terminal. keypadApplication: raw
    // mode puts the keypad into application mode too.
    TerminalSession(int drawFd, int keyFd, bool keypadApplication = true);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    int fd() const { return fd_; }
    std::uint8_t eraseCharacter() const { return erase_; }
    // Whether the screen's terminal makes each LF CR LF now: outside raw
    // mode, when keys come from elsewhere.
    bool lineFeedAddsReturn() const { return lineFeedAddsReturn_; }

    // Rows and columns; 25x80 when the terminal does not say.
    void size(int& rows, int& columns) const;

    // Raw mode, set at once (TCSANOW), so that keys typed before stay typed
    // ahead.
    void enterRaw();
    // Writes the bytes that leave the terminal's modes as found and restores
    // the saved settings, throwing away keys typed ahead. Once the run is
    // ending, a terminal that does not read is not waited for. Safe to call
    // twice.
    void restore();

    // The bytes restore() writes before the settings; kept current by the
    // owner of the presenter, so that a crash handler can use them too.
    void setRestoreBytes(const std::string& bytes);

    // Around a stop: the terminal as found while stopped (after SIGTSTP),
    // raw again after any continue, however the stop came about.
    void suspend();
    void resume();

    // Of the next count bytes read from the keys' terminal, how many were
    // typed while it was still in its line mode, where Enter became LF.
    std::size_t takeLineModeInput(std::size_t count);

private:
    int fd_;
    int keyFd_;
    int settingsFd_;
    bool saved_ = false;
    bool raw_ = false;
    bool restored_ = false;
    bool keypadApplication_;
    bool lineFeedAddsReturn_ = false;
    std::size_t lineModeInput_ = 0;
    std::uint8_t erase_ = 127;
    termios original_{};
};

}  // namespace question
