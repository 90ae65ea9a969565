// The line editor fed random keys, read after read, with its invariants
// checked after every key: the text holds at most 255 characters, the
// cursor stands within it, the pending group holds at most 16; the screen
// shows the text from the read's origin on, blanks where a longer text
// stood, and the cursor on the cell of the cursor index.
//
// Input: byte 0 chooses the redirections (bits 0-1) and the length of the
// first prompt (bits 2-7); byte 1 the row the first read starts on. Then
// each byte is a key:
//   00h-DFh   that character code
//   E0h-FDh   a named key (keyUp + n mod 27), Shift/Alt/Ctrl from the next byte
//   FEh       a pause in typing: the pending group goes into the text
//   FFh       character code (next byte) with modifiers (the byte after)
// Enter ends a read; the next one starts after a line end and a prompt whose
// length is the next byte mod 100. A break ends a read the same way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "console/LineEditor.h"
#include "console/Screen.h"
#include "errors/RunTimeError.h"
#include "platform/TextDisplay.h"
#include "support/FakeProcess.h"
#include "support/ScriptedKeys.h"

using namespace question;
using question::fuzz::escaped;

namespace {

class EditorRun {
public:
    EditorRun(bool inputRedirected, bool outputRedirected)
        : process_(inputRedirected, outputRedirected),
          screen_(display_, process_),
          editor_(screen_, keys_, process_),
          echoes_(!(inputRedirected && outputRedirected)) {}

    void startRead(int promptLength) {
        screen_.putText(std::string(static_cast<std::size_t>(promptLength), 'P'));
        editor_.begin();
        originRow_ = screen_.cursorRow();
        originColumn_ = screen_.cursorColumn();
        originScrolls_ = screen_.scrollCount();
        longest_ = 0;
        checkInvariants("start of a read");
    }

    void moveTo(int row) { screen_.setCursor(row, 1); }

    // One key; true when the read ended (Enter or a break).
    bool key(Key key) {
        bool ended = false;
        try {
            ended = editor_.step(key);
        } catch (const BreakRequest&) {
            FUZZ_CHECK(editor_.line().cursor == editor_.line().text.size(), "a break moves the cursor to the end");
            ended = true;
        }
        checkInvariants(ended ? "end of a read" : "a key");
        return ended;
    }

    void pause() {
        editor_.settle();
        FUZZ_CHECK(editor_.line().pending.empty(), "a pause puts the pending group into the text");
        checkInvariants("a pause");
    }

    void lineEnd() { screen_.newLine(); }

private:
    // The cell of the linear position counted from column 1 of the view's
    // top row, with the origin moving up as the view scrolls.
    long linearOf(std::size_t index) const {
        const long row = originRow_ - (screen_.scrollCount() - originScrolls_);
        return (row - screen_.viewTop) * screen_.screenWidth + (originColumn_ - 1) + static_cast<long>(index);
    }
    bool visible(long linear) const {
        return linear >= 0 &&
               linear < static_cast<long>(screen_.viewBottom - screen_.viewTop + 1) * screen_.screenWidth;
    }
    int rowOf(long linear) const { return screen_.viewTop + static_cast<int>(linear / screen_.screenWidth); }
    int columnOf(long linear) const { return 1 + static_cast<int>(linear % screen_.screenWidth); }

    std::string state() const {
        const EditLine& line = editor_.line();
        std::string rows;
        for (int row = 1; row <= display_.rows(); ++row)
            rows += "\n    " + std::to_string(row) + ": \"" + escaped(display_.rowBytes(row)) + "\"";
        return "text \"" + escaped(line.text) + "\" (" + std::to_string(line.text.size()) + "), cursor " +
               std::to_string(line.cursor) + ", origin " + std::to_string(originRow_) + "," +
               std::to_string(originColumn_) + ", scrolled " + std::to_string(screen_.scrollCount() - originScrolls_) +
               ", display cursor " + std::to_string(display_.cursorRow()) + "," +
               std::to_string(display_.cursorColumn()) + rows;
    }

    void checkInvariants(const char* when) {
        const EditLine& line = editor_.line();
        const std::string where = std::string("after ") + when;
        FUZZ_CHECK(line.text.size() <= maxLineLength, "the text holds at most 255 characters", where);
        FUZZ_CHECK(line.cursor <= line.text.size(), "the cursor stands within the text", where);
        FUZZ_CHECK(line.pending.size() <= maxGroupSize, "the pending group holds at most 16 characters", where);
        longest_ = std::max(longest_, line.text.size());
        if (!echoes_) return;

        for (std::size_t i = 0; i < longest_; ++i) {
            const long linear = linearOf(i);
            if (!visible(linear)) {
                FUZZ_CHECK(linear < 0, "the text never runs below the view",
                           where + ": index " + std::to_string(i) + ", " + state());
                continue;
            }
            const Cell& cell = display_.at(rowOf(linear), columnOf(linear));
            const std::uint8_t expected = i < line.text.size() ? static_cast<std::uint8_t>(line.text[i]) : ' ';
            FUZZ_CHECK(cell.character == expected && cell.attribute == 0x07,
                       i < line.text.size() ? "the screen shows the text from the origin on"
                                            : "the screen shows blanks where a longer text stood",
                       where + ": index " + std::to_string(i) + ", " + state());
        }

        // The cursor: on the cell of its index, or, at the end of a text that
        // fills its last row, on that row's last column (the wrap pending).
        const long linear = linearOf(line.cursor);
        if (linear < 0) return;  // its cell has scrolled away
        const int row = display_.cursorRow();
        const int column = display_.cursorColumn();
        const bool onCell = visible(linear) && row == rowOf(linear) && column == columnOf(linear);
        const bool wrapPending = line.cursor == line.text.size() && linear > 0 && linear % screen_.screenWidth == 0 &&
                                 row == rowOf(linear - 1) && column == screen_.screenWidth;
        FUZZ_CHECK(onCell || wrapPending, "the cursor stands on the cell of the cursor index", where + ", " + state());
    }

    TextDisplay display_{80, 25};
    test::FakeProcess process_;
    test::ScriptedKeys keys_;
    Screen screen_;
    LineEditor editor_;
    bool echoes_;
    int originRow_ = 1;
    int originColumn_ = 1;
    long originScrolls_ = 0;
    std::size_t longest_ = 0;
};

constexpr int namedKeyCount = keyBreak - keyUp + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 8192) return 0;
    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };

    const std::uint8_t mode = next();
    EditorRun run((mode & 2) != 0, (mode & 1) != 0);
    run.moveTo(1 + next() % 24);
    run.startRead((mode >> 2) * 2);

    while (i < size) {
        const std::uint8_t b = next();
        bool ended = false;
        if (b < 0xE0) {
            ended = run.key(characterKey(b));
        } else if (b < 0xFE) {
            const auto code = static_cast<KeyCode>(keyUp + (b - 0xE0) % namedKeyCount);
            ended = run.key(namedKey(code, next() & 7));
        } else if (b == 0xFE) {
            run.pause();
        } else {
            const std::uint8_t code = next();
            ended = run.key(characterKey(code, next() & 7));
        }
        if (ended) {
            run.lineEnd();
            run.startRead(next() % 100);
        }
    }
    return 0;
}
