#pragma once
// The text display as the program prints on it: the scrolling view of rows
// 1..24 with the soft-key row below it, the deferred wrap at the right edge,
// the control bytes, and the stream mode used when standard output is not
// the terminal.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files/ScreenDevice.h"
#include "platform/Process.h"
#include "platform/TextDisplay.h"

namespace question {

class Screen final : public ScreenDevice {
public:
    Screen(TextDisplay& display, Process& process);

    const int screenWidth;
    const int screenRows;
    const int viewTop;
    const int viewBottom;
    const std::uint8_t attribute = 0x07;
    const bool outputRedirected;
    int width() const override { return screenWidth; }

    int cursorRow() const { return cursorRow_; }
    // 1..screenWidth + 1; screenWidth + 1 means a wrap is pending.
    int cursorColumn() const { return cursorColumn_; }
    int streamColumn() const { return streamColumn_; }

    void clearScreen();
    // One byte of console output: drawn on the display, or written to
    // standard output in stream mode.
    void putChar(std::uint8_t byte) override;
    void putText(std::string_view text);
    // putText for a text with no byte below 20h: on standard output it goes
    // out whole, without looking for them.
    void putPlainText(std::string_view text);
    // A screen line end on the console output.
    void newLine() override;
    // In stream mode: the terminal itself has ended the line (echoing the
    // Enter of a typed line), so the next line end written is that one.
    // echoColumns: the most columns the echo of the typed text can take.
    void streamLineEnded(int echoColumns = 0);

    // The column the fit rule counts from, starting at 0.
    int fitColumn() const { return outputRedirected ? streamColumn_ - 1 : cursorColumn_ - 1; }
    // One print item: ends the line first when it does not fit the rest of it.
    void printItem(std::string_view text) override;

    // Display-only operations for the line editor's echo: they draw on the
    // display whether or not standard output is redirected, and show control
    // bytes as glyphs instead of acting on them.
    void drawGlyph(std::uint8_t byte);
    // drawGlyph for each byte, a row's span at a time, in the screen's
    // attribute or the one given.
    void drawGlyphs(std::string_view bytes) { drawGlyphs(bytes, attribute); }
    void drawGlyphs(std::string_view bytes, std::uint8_t cellAttribute);
    void displayLineEnd();
    void setCursor(int row, int column);
    // How many times the view has scrolled; the editor follows its origin by it.
    long scrollCount() const { return scrollCount_; }

    // The function-key legend on the soft-key row.
    bool legendShown() const { return legendShown_; }
    void setLegendShown(bool shown);

    // The console bell (code 7). At most one in bellInterval reaches the
    // terminal: a paste refused group by group would otherwise ring for
    // every group.
    void bell();
    static constexpr std::chrono::milliseconds bellInterval{250};

    // Direct console output, as the run-time reports use it: on the display a
    // carriage return goes to column 1 and a line feed one row down (scrolling
    // at the bottom); in stream mode the bytes go to standard output as they are.
    void writeDirect(std::string_view text) override;

    TextDisplay& display() { return display_; }

private:
    void drawPrintable(std::uint8_t byte);
    void lineEndOnDisplay();
    void drawLegend();
    void syncCursor();

    TextDisplay& display_;
    Process& process_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int streamColumn_ = 1;
    bool streamLineEnded_ = false;
    bool legendShown_ = false;
    long scrollCount_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastBell_;
};

}  // namespace question
