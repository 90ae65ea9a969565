// The line editor: the key table and its insert-mode effects, the pending
// groups of typed-ahead characters and the 255 limit, the echo on the grid
// (wrap, scroll, blanks over a shortened text), ending the line, the break,
// the end of redirected input and the four echo combinations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/LineEditor.h"
#include "console/RunTimeError.h"
#include "console/Screen.h"
#include "support/FakeProcess.h"
#include "support/ScreenText.h"
#include "support/ScriptedKeys.h"

namespace question::test {
namespace {

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

struct EditorFixture {
    explicit EditorFixture(Arrival arrival = Arrival::OneAtATime, bool inputRedirected = false,
                           bool outputRedirected = false)
        : keys(arrival), process(inputRedirected, outputRedirected), screen(display, process),
          editor(screen, keys, process) {
        screen.clearScreen();
    }
    // Prints a prompt, so the read starts where it stops.
    void prompt(std::string_view text) {
        for (char c : text) screen.drawGlyph(static_cast<std::uint8_t>(c));
    }
    std::string edit() { return editor.editLine(); }

    TextDisplay display;
    ScriptedKeys keys;
    FakeProcess process;
    Screen screen;
    LineEditor editor;
};

TEST(LineEditorBasics, TypingAndEnterReturnTheText) {
    EditorFixture f;
    f.prompt("Name: ");
    f.keys.type("Alice\r");
    EXPECT_EQ(f.edit(), "Alice");
    EXPECT_EQ(rowText(f.display, 1), "Name: Alice");
    EXPECT_EQ(f.screen.cursorRow(), 1);
    EXPECT_EQ(f.screen.cursorColumn(), 12);
}

}  // namespace
}  // namespace question::test
