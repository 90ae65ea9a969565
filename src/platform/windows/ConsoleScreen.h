#pragma once
// The Windows console for the length of a run: its modes, code pages and
// cursor saved at the start and put back on every way out (the user's cursor
// shape too), and the display's grid written into it as cells with the PC's
// attribute bytes (the console keeps the PC's bit layout), with the cursor's
// place, size and visibility. The grid stands at the top left of the
// console's window, whatever its size; the rest of the window is blank.

#include <cstdint>
#include <vector>

#include "platform/TextDisplay.h"

namespace question {

class ConsoleScreen {
public:
    // output: the console screen buffer drawn on. input: the console keys are
    // read from, or null when keys come from elsewhere.
    ConsoleScreen(void* output, void* input);
    ~ConsoleScreen();
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;

    // Key records for every key, Ctrl-C among them, and resize events.
    void enterRaw();
    // Safe to call twice, and from the crash filter.
    void restore();

    // Brings the console up to date with the grid: only when a cell or the
    // cursor changed.
    void present(const TextDisplay& display);
    // The next present writes everything (after a resize).
    void invalidate();
    void bell();

    void* input() const { return input_; }

private:
    void* output_;
    void* input_;
    bool saved_ = false;
    unsigned long inputMode_ = 0;
    unsigned long outputMode_ = 0;
    unsigned inputCodePage_ = 0;
    unsigned outputCodePage_ = 0;
    unsigned long cursorSize_ = 25;
    bool cursorVisible_ = true;

    // Writes a virtual-terminal sequence to the console, with the console's
    // processing of them turned on for the moment; false where the console
    // has none.
    bool writeSequence(const wchar_t* sequence);
    // Whether the console acts on the sequences it is written, rather than
    // showing them.
    static bool sequencesTaken();

    // The console takes virtual-terminal sequences: the cursor's shape also
    // goes as one, for Windows Terminal, which ignores the console's cursor
    // size, and for a terminal beyond a pseudo console (OpenSSH).
    bool shapesBySequence_ = false;
    bool cursorChanged_ = false;  // the cursor's size or shape was set: the user's goes back at the end

    std::vector<Cell> shown_;  // what the console shows, for the region below
    int shownTop_ = 0;
    // The rows of the screen buffer the interview is drawn on: where the
    // window stood at the first present. A window scrolled away from them
    // is brought back, as writing brings a console's window to its cursor.
    int regionTop_ = -1;
    int windowTop_ = -1, windowLeft_ = -1;  // where the console's window stood
    int windowRows_ = 0, windowColumns_ = 0;
    int shownRows_ = 0;
    int shownColumns_ = 0;
    int cursorRow_ = -1, cursorColumn_ = -1;
    unsigned long shownCursorSize_ = 0;
    bool shownCursorVisible_ = false;
};

}  // namespace question
