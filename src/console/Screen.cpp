/*
 * Turns console output into cells and cursor moves on a text display, or into bytes on standard
 * output when that is redirected. putChar and putText branch on outputRedirected: the display side
 * acts on certain control bytes and draws the rest through drawPrintable, while the stream side
 * writes bytes and counts columns. The display operations share one stored cursor and pass it on
 * with syncCursor. The stream side keeps its own column and a flag that lets one line end be
 * dropped after streamLineEnded.
 */
#include "console/Screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ByteScan.h"
#include "platform/Key.h"

namespace question {

Screen::Screen(TextDisplay& display, Process& process)
    : screenWidth(display.columns()),
      screenRows(display.rows()),
      viewTop(1),
      viewBottom(display.rows() - 1),
      outputRedirected(process.outputRedirected()),
      display_(display),
      process_(process) {
    // Start where the display's cursor stands, but never on the soft-key row.
    cursorRow_ = std::min(display.cursorRow(), viewBottom);
    cursorColumn_ = display.cursorColumn();
    syncCursor();
}

// The stored column may be screenWidth + 1 while a wrap is pending. Only the value handed to the
// display is clamped, so the pending wrap survives.
void Screen::syncCursor() { display_.setCursor(cursorRow_, std::min(cursorColumn_, screenWidth)); }

void Screen::clearScreen() {
    display_.clearRows(viewTop, viewBottom, attribute);
    drawLegend();
    cursorRow_ = viewTop;
    cursorColumn_ = 1;
    syncCursor();
}

void Screen::lineEndOnDisplay() {
    cursorColumn_ = 1;
    // The row can be below viewBottom, since setCursor may place it on the soft-key row; a line
    // end there scrolls the view and returns to viewBottom.
    if (cursorRow_ >= viewBottom) {
        display_.scrollUp(viewTop, viewBottom, attribute);
        ++scrollCount_;
        cursorRow_ = viewBottom;
    } else {
        ++cursorRow_;
    }
    syncCursor();
}

void Screen::drawPrintable(std::uint8_t byte) {
    // The wrap waits for the next character: on 80 columns the 80th leaves the column at 81, and a
    // line end arriving then moves down one row, not two.
    if (cursorColumn_ > screenWidth) lineEndOnDisplay();
    display_.put(cursorRow_, cursorColumn_, Cell{byte, attribute});
    ++cursorColumn_;
    syncCursor();
}

void Screen::putChar(std::uint8_t byte) {
    if (outputRedirected) {
        // Reading the flag clears it, so only a line end directly after the terminal's own is
        // dropped; a second one is written.
        const bool lineEnded = std::exchange(streamLineEnded_, false);
        if (byte == ctrl('M') || byte == ctrl('J')) {
            if (!lineEnded) process_.writeOutput("\r\n");
            streamColumn_ = 1;
            return;
        }
        const char character = static_cast<char>(byte);
        process_.writeOutput(std::string_view(&character, 1));
        // Tab stops are columns 1, 9, 17: from column 10, (9 / 8 + 1) * 8 + 1 gives 17.
        if (byte == ctrl('I'))
            streamColumn_ = ((streamColumn_ - 1) / 8 + 1) * 8 + 1;
        else
            ++streamColumn_;
        return;
    }
    switch (byte) {
    case ctrl('G'): bell(); return;
    case ctrl('I'):
        // Draws at least one blank, so a tab on a stop moves to the next one; a pending wrap is
        // carried out first.
        do drawPrintable(' ');
        while ((cursorColumn_ - 1) % 8 != 0 && cursorColumn_ <= screenWidth);
        return;
    case ctrl('J'):
    case ctrl('M'): lineEndOnDisplay(); return;
    case ctrl('K'):
        cursorRow_ = viewTop;
        cursorColumn_ = 1;
        syncCursor();
        return;
    case ctrl('L'): clearScreen(); return;
    // Cursor moves inside the view, never scrolling.
    case ctrl('\\'):
        cursorColumn_ = std::min(cursorColumn_ + 1, screenWidth);
        syncCursor();
        return;
    case ctrl(']'):
        // Clamping before subtracting makes a pending wrap at 81 of 80 go to 79, one left of where
        // the cursor shows.
        cursorColumn_ = std::max(std::min(cursorColumn_, screenWidth) - 1, 1);
        syncCursor();
        return;
    case ctrl('^'):
        cursorRow_ = std::max(cursorRow_ - 1, viewTop);
        syncCursor();
        return;
    case ctrl('_'):
        cursorRow_ = std::min(cursorRow_ + 1, viewBottom);
        syncCursor();
        return;
    default: drawPrintable(byte); return;
    }
}

void Screen::putText(std::string_view text) {
    if (!outputRedirected) {
        for (char c : text) putChar(static_cast<std::uint8_t>(c));
        return;
    }
    // The printable stretches go out whole; the bytes below 20h between them
    // one at a time, as putChar treats them.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = start + bytescan::printableLength(text.substr(start));
        if (end > start) {
            streamLineEnded_ = false;
            process_.writeOutput(text.substr(start, end - start));
            streamColumn_ += static_cast<int>(end - start);
        }
        if (end == text.size()) return;
        putChar(static_cast<std::uint8_t>(text[end]));
        start = end + 1;
    }
}

void Screen::putPlainText(std::string_view text) {
    // An empty text must not reach the code below, which would clear streamLineEnded_ although
    // nothing was written.
    if (!outputRedirected || text.empty()) {
        putText(text);
        return;
    }
    streamLineEnded_ = false;
    process_.writeOutput(text);
    streamColumn_ += static_cast<int>(text.size());
}

void Screen::newLine() { putChar(ctrl('M')); }

void Screen::streamLineEnded(int echoColumns) {
    process_.echoedLineEnd(streamColumn_ - 1 + echoColumns);
    streamColumn_ = 1;
    streamLineEnded_ = true;
}

void Screen::printItem(std::string_view text) {
    int column = fitColumn();
    // With 80 columns and 70 used, 10 bytes fit and 11 start a new line. At column 0 an oversized
    // text is printed where it is and wraps.
    bool fits = text.size() <= 255 && static_cast<int>(text.size()) <= screenWidth - column;
    if (!fits && column != 0) newLine();
    putText(text);
}

void Screen::drawGlyph(std::uint8_t byte) { drawPrintable(byte); }

void Screen::drawGlyphs(std::string_view bytes, std::uint8_t cellAttribute) {
    while (!bytes.empty()) {
        // The wrap is deferred as drawPrintable defers it.
        if (cursorColumn_ > screenWidth) lineEndOnDisplay();
        // At least 1 after the wrap check, so each pass consumes something: 10 bytes from column
        // 75 of 80 go out as 6, then 4.
        const auto room = static_cast<std::size_t>(screenWidth - cursorColumn_ + 1);
        const std::size_t span = std::min(bytes.size(), room);
        display_.putCharacters(cursorRow_, cursorColumn_, bytes.substr(0, span), cellAttribute);
        cursorColumn_ += static_cast<int>(span);
        bytes.remove_prefix(span);
    }
    syncCursor();
}

void Screen::displayLineEnd() { lineEndOnDisplay(); }

void Screen::setCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, screenRows);
    cursorColumn_ = std::clamp(column, 1, screenWidth + 1);
    syncCursor();
}

void Screen::setLegendShown(bool shown) {
    legendShown_ = shown;
    drawLegend();
}

void Screen::drawLegend() {
    display_.clearRows(screenRows, screenRows, attribute);
    if (!legendShown_) return;
    // One field of eight columns per function key: its number, then its
    // (empty) text padded with blanks.
    for (int key = 1; key <= screenWidth / 8; ++key) {
        std::string number = std::to_string(key);
        // Key 10 starts at column (10 - 1) * 8 + 1 = 73.
        for (std::size_t i = 0; i < number.size(); ++i)
            display_.put(screenRows, (key - 1) * 8 + 1 + static_cast<int>(i),
                         Cell{static_cast<std::uint8_t>(number[i]), attribute});
    }
}

void Screen::bell() {
    const auto now = process_.now();
    // A suppressed bell leaves lastBell_ alone, so calls at 0, 200 and 300 ms ring at 0 and 300.
    if (lastBell_ && now - *lastBell_ < bellInterval) return;
    lastBell_ = now;
    process_.bell();
}

void Screen::writeDirect(std::string_view text) {
    if (outputRedirected) {
        streamLineEnded_ = false;
        process_.writeOutput(text);
        return;
    }
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte == ctrl('M')) {
            cursorColumn_ = 1;
            syncCursor();
        } else if (byte == ctrl('J')) {
            // lineEndOnDisplay resets the column to 1, so it is saved and put back: a line feed
            // here only moves down.
            int column = cursorColumn_;
            lineEndOnDisplay();
            cursorColumn_ = column;
            syncCursor();
        } else if (byte == ctrl('G')) {
            bell();
        } else {
            drawPrintable(byte);
        }
    }
}

}  // namespace question
