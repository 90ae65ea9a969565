#pragma once
// Brings a real terminal up to date with the TextDisplay: a diff against what
// the terminal last showed, built in one buffer and sent in one write.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextDisplay.h"
#include "platform/vt/Charset.h"
#include "platform/vt/KeyDecoder.h"

namespace question {

struct TerminalCapabilities {
    bool cursorShapes = false;        // DECSCUSR is understood (told by TERM)
    bool linuxConsoleCursor = false;  // the Linux console's CSI ? n c cursor size
    Charset charset = Charset::utf8;  // the bytes that show the PC's glyphs
    // A dumb terminal (TERM=dumb, empty or unset): no escape sequence at all.
    // The screen goes to it as a stream of lines, and it stays in its own
    // line mode, echoing what is typed.
    bool lineMode = false;
    // The keys' sequences of its family, and whether its keypad is put into
    // application mode (DECKPAM). The Linux console's numeric keypad sends
    // digits, operators and CR already, so it stays as it is.
    KeyFamily keys = KeyFamily::xterm;
    bool keypadApplication = true;
};

// What a terminal understands, from the value of TERM (null when unset): which
// cursor-shape sequence it takes, whether it takes any sequence at all, and
// which keys its sequences are.
TerminalCapabilities capabilitiesForTerm(const char* term);

class TerminalPresenter {
public:
    explicit TerminalPresenter(TerminalCapabilities capabilities = {});

    // The terminal's size in rows and columns; a change repaints fully. A
    // size of 0 or less (the size could not be read) counts as 80x25.
    void setSize(int rows, int columns);

    // The bytes that bring the terminal from what it last showed to the
    // display. The first call turns autowrap off and clears the terminal.
    // A terminal smaller than the display shows the part of it that holds
    // the cursor, as near the top-left as it can; a larger one shows the
    // display at its top-left.
    std::string update(const TextDisplay& display);

    // The next update repaints everything (after a stop and continue, or
    // whenever the terminal may have been written to by someone else).
    void invalidate();

    // The terminal makes each LF it is sent CR LF (a terminal left in its
    // line mode): the cursor goes to the next row's start with LF alone.
    void setLineFeedAddsReturn(bool adds) { lineFeedAddsReturn_ = adds; }

    // The bytes that leave the terminal's modes as they were found: default
    // colours, no scroll region, the terminal's own cursor shape, cursor
    // shown, autowrap on; the cursor then goes to column 1 of the row below
    // the display's cursor, so a shell prompt follows below the last output,
    // as after a program on the PC. Empty when nothing was ever sent. Call
    // invalidate() before the next update.
    std::string restore() const;

    // restore() into a caller's buffer, without allocating: safe in a signal
    // handler. Returns the number of bytes written (at most capacity; 64
    // bytes always suffice).
    std::size_t restoreInto(char* buffer, std::size_t capacity) const noexcept;

private:
    // A cell of the terminal's area that shows the display, 1-based.
    Cell& shown(int row, int column);
    void start(std::string& out, int rows, int columns);
    void scrollIfCheaper(std::string& out, const TextDisplay& display, int rowOffset, int columnOffset);
    void drawRow(std::string& out, const TextDisplay& display, int row, int rowOffset, int columnOffset);
    void moveTo(std::string& out, int row, int column);
    void setPen(std::string& out, std::uint8_t attribute);
    void scrollRegion(std::string& out, int top, int bottom, int count);

    TerminalCapabilities capabilities_;
    GlyphBytes glyphs_;
    int terminalRows_ = 25;
    int terminalColumns_ = 80;
    bool initialized_ = false;  // the terminal holds our modes and shown_ is what it shows
    bool modesSet_ = false;     // something was sent, so restore has work
    bool shapeSent_ = false;    // a cursor shape was set and must be given back
    bool lineFeedAddsReturn_ = false;

    // What the terminal shows in the area that holds the display, in
    // terminal cells, and the terminal's state as far as it is known.
    int shownRows_ = 0;
    int shownColumns_ = 0;
    std::vector<Cell> shown_;
    int cursorRow_ = 0;                // where the terminal's cursor stands; 0 = not known
    int cursorColumn_ = 0;             // 0 = not known
    std::optional<std::uint8_t> pen_;  // the attribute the terminal draws with
    std::optional<bool> cursorVisible_;
    std::optional<CursorShape> cursorShape_;
    // Scratch of the scroll search, kept between updates.
    std::vector<int> differences_;
    std::vector<std::uint64_t> rowHashes_;
    std::vector<Cell> blankRow_;
    int displayCursorRow_ = 0;       // terminal row of the display's cursor at the last update
    bool displayLineEnded_ = false;  // that cursor stood at the start of a blank row
};

}  // namespace question
