#pragma once
// Brings a real terminal up to date with the TextDisplay: a diff against what
// the terminal last showed, built in one buffer and sent in one write.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/TextDisplay.h"

namespace question {

struct TerminalCapabilities {
    bool cursorShapes = false;         // DECSCUSR is understood (told by TERM)
    bool linuxConsoleCursor = false;   // the Linux console's CSI ? n c cursor size
};

// Which terminals take which cursor-shape sequence, from the value of TERM.
TerminalCapabilities capabilitiesForTerm(const char* term);

class TerminalPresenter {
public:
    explicit TerminalPresenter(TerminalCapabilities capabilities = {});

    // The terminal's size in rows and columns; a change repaints fully.
    void setSize(int rows, int columns);

    // The bytes that bring the terminal from what it last showed to the
    // display. The first call clears the terminal.
    std::string update(const TextDisplay& display);

    // The next update repaints everything (after a stop and continue).
    void invalidate();

    // The bytes that leave the terminal's modes as they were found: cursor
    // shown, default shape, autowrap on, default colours, cursor below the
    // last row drawn.
    std::string restore() const;

private:
    TerminalCapabilities capabilities_;
    int terminalRows_ = 25;
    int terminalColumns_ = 80;
    bool initialized_ = false;
    std::vector<Cell> shown_;  // what the terminal shows, in terminal cells
};

}  // namespace question
