// The screen on the grid: the print statement's fit rule, the deferred wrap,
// the scrolling view above the soft-key row, the control bytes, stream mode.

#include <gtest/gtest.h>

#include <functional>

#include "console/Screen.h"
#include "support/FakeProcess.h"
#include "support/ScreenText.h"

namespace question::test {
namespace {

// Puts a real Screen on an in-memory display and a fake process, so a test can read back cells,
// cursor, bells and output bytes. Passing true redirects the output and puts the screen in stream
// mode, where text goes to process.output and the display stays blank. Each test starts just after
// a clear, at row 1, column 1; in stream mode that clear writes no bytes, so the output starts
// empty.
struct ScreenFixture {
    explicit ScreenFixture(bool redirected = false) : process(false, redirected), screen(display, process) {
        screen.clearScreen();
    }
    // Members are built in declaration order and the screen is constructed from the display and
    // the process, so both must stay above it.
    TextDisplay display;
    FakeProcess process;
    Screen screen;
};

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

struct GridCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits,
    // without blanks.
    const char* name;
    std::function<void(Screen&)> print;
    std::vector<std::pair<int, std::string>> rows;  // row -> text (trailing blanks removed)
    int cursorRow;
    int cursorColumn;  // the Screen's column, screenWidth + 1 while a wrap is pending
};

class ScreenGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(ScreenGrid, CellsAndCursor) {
    const GridCase& c = GetParam();
    ScreenFixture f;
    c.print(f.screen);
    // Rows a case does not list are not compared; a row that must be blank has to be listed with
    // an empty text.
    for (const auto& [row, text] : c.rows) EXPECT_EQ(rowText(f.display, row), text) << "row " << row << "\n" << dumpScreen(f.display);
    EXPECT_EQ(f.screen.cursorRow(), c.cursorRow) << dumpScreen(f.display);
    EXPECT_EQ(f.screen.cursorColumn(), c.cursorColumn);
}

// An item that would pass column 80 starts a new row first, unless it already stands at column 1:
// after "abc", 77 bytes fill the row and leave the column at 81, while 78 go to row 2. A line end
// during a pending wrap moves down one row, not two. Tabs pad with blanks: "ab", tab, "c", two
// tabs put c in column 9 and d in column 25. Literals such as "\x1D" "a" are split because a hex
// escape would otherwise swallow the following a or b as a digit.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ScreenGrid,
    ::testing::Values(
        GridCase{"WidthExactLineTakesOneRow",
                 [](Screen& s) { s.printItem(repeat('a', 80)); s.newLine(); s.printItem("next"); },
                 {{1, repeat('a', 80)}, {2, "next"}}, 2, 5},
        GridCase{"OneMoreByteWrapsTheLast",
                 [](Screen& s) { s.printItem(repeat('a', 81)); s.newLine(); },
                 {{1, repeat('a', 80)}, {2, "a"}, {3, ""}}, 3, 1},
        GridCase{"PendingWrapKeepsTheVisibleCursorOnTheLastColumn",
                 [](Screen& s) { s.printItem(repeat('a', 80)); },
                 {{1, repeat('a', 80)}, {2, ""}}, 1, 81},
        GridCase{"ItemThatDoesNotFitStartsANewRow",
                 [](Screen& s) { s.printItem("abc"); s.printItem(repeat('b', 78)); s.newLine(); },
                 {{1, "abc"}, {2, repeat('b', 78)}}, 3, 1},
        GridCase{"ItemThatFitsExactlyStaysOnTheRow",
                 [](Screen& s) { s.printItem("abc"); s.printItem(repeat('b', 77)); },
                 {{1, "abc" + repeat('b', 77)}}, 1, 81},
        GridCase{"HundredByteItemAtColumnOneWraps",
                 [](Screen& s) { s.printItem(repeat('c', 100)); },
                 {{1, repeat('c', 80)}, {2, repeat('c', 20)}}, 2, 21},
        GridCase{"HundredByteItemMidRowStartsANewRowFirst",
                 [](Screen& s) { s.printItem("x"); s.printItem(repeat('c', 100)); },
                 {{1, "x"}, {2, repeat('c', 80)}, {3, repeat('c', 20)}}, 3, 21},
        GridCase{"LineEndOnRow24ScrollsTheViewOnly",
                 [](Screen& s) {
                     for (int i = 1; i <= 24; ++i) { s.printItem("line " + std::to_string(i)); s.newLine(); }
                 },
                 {{1, "line 2"}, {23, "line 24"}, {24, ""}, {25, ""}}, 24, 1},
        GridCase{"LineEndAlwaysMovesDown",
                 [](Screen& s) { s.newLine(); s.newLine(); s.printItem("x"); },
                 {{1, ""}, {2, ""}, {3, "x"}}, 3, 2},
        GridCase{"TabPadsToTheNextMultipleOfEight",
                 [](Screen& s) { s.putText("ab\tc\t\td"); },
                 {{1, "ab      c               d"}}, 1, 26},
        GridCase{"TabAtATabStopStillPrintsABlank",
                 [](Screen& s) { s.putText("12345678\tx"); },
                 {{1, "12345678        x"}}, 1, 18},
        GridCase{"VerticalTabHomesTheCursor",
                 [](Screen& s) { s.putText("abc\rdef\x0Bz"); },
                 {{1, "zbc"}, {2, "def"}}, 1, 2},
        GridCase{"FormFeedClears",
                 [](Screen& s) { s.putText("abc\r\ndef\x0Cz"); },
                 {{1, "z"}, {2, ""}}, 1, 2},
        GridCase{"CursorMovesStayInsideTheView",
                 [](Screen& s) { s.putText("\x1E\x1D" "a\x1F\x1F\x1C" "b"); },
                 {{1, "a"}, {3, "  b"}}, 3, 4},
        GridCase{"OtherControlBytesAreGlyphs",
                 [](Screen& s) { s.putText(std::string("\x01\x1B\x7F", 3)); },
                 {{1, std::string("\x01\x1B\x7F", 3)}}, 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, ClearLeavesEveryRowBlankAndHomes) {
    ScreenFixture f;
    f.screen.putText("some text");
    f.screen.clearScreen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rowText(f.display, row), "");
    EXPECT_EQ(f.screen.cursorRow(), 1);
    EXPECT_EQ(f.screen.cursorColumn(), 1);
}

TEST(Screen, BellByteRingsAndDrawsNothing) {
    ScreenFixture f;
    f.screen.putText("a\ab");
    EXPECT_EQ(f.process.bells, 1);
    EXPECT_EQ(rowText(f.display, 1), "ab");
}

// A quarter of a second between bells that reach the terminal, whatever
// rings them; the clock is the process's.
TEST(Screen, BellsComeAtMostOncePerQuarterSecond) {
    ScreenFixture f;
    // With no step the clock stands still, so all hundred bells fall in the same instant and only
    // the first gets through.
    f.process.clockStep = std::chrono::milliseconds(0);
    for (int ring = 0; ring < 100; ++ring) f.screen.bell();
    EXPECT_EQ(f.process.bells, 1);
    f.process.clock += std::chrono::milliseconds(249);
    f.screen.bell();
    EXPECT_EQ(f.process.bells, 1) << "249 ms after the last one";
    // The interval counts from the last bell that sounded: the one refused at 249 ms does not
    // start it again, so 250 ms is enough.
    f.process.clock += std::chrono::milliseconds(1);
    f.screen.putText("\a");
    EXPECT_EQ(f.process.bells, 2) << "250 ms after the last one";
    f.process.clockStep = std::chrono::milliseconds(100);  // a bell every 100 ms of the clock
    // At 100 ms apart, the first bell at least 250 ms after the last one is the third, so those at
    // 300, 600 and 900 ms sound.
    for (int ring = 0; ring < 10; ++ring) f.screen.bell();
    EXPECT_EQ(f.process.bells, 2 + 3) << "one in every 250 ms of a second";
}

TEST(Screen, LegendRowSurvivesClearAndScroll) {
    ScreenFixture f;
    f.screen.setLegendShown(true);
    // Ten labels, each 8 columns wide; the blanks after the 10 are missing because rowText drops
    // them.
    const std::string legend = "1       2       3       4       5       6       7       8       9       10";
    EXPECT_EQ(rowText(f.display, 25), legend);
    // From row 1, 23 line ends reach row 24 and the other 7 scroll the view, so the legend is
    // tested against real scrolling.
    for (int i = 0; i < 30; ++i) f.screen.newLine();
    f.screen.clearScreen();
    EXPECT_EQ(rowText(f.display, 25), legend);
    f.screen.setLegendShown(false);
    EXPECT_EQ(rowText(f.display, 25), "");
}

TEST(ScreenStream, WritesBytesAndCountsColumns) {
    ScreenFixture f(true);
    f.screen.printItem("abc");
    f.screen.printItem(repeat('b', 78));  // 3 + 78 > 80: a line end first
    f.screen.newLine();
    f.screen.putText("x\ty");
    EXPECT_EQ(f.process.output, "abc\r\n" + repeat('b', 78) + "\r\nx\ty");
    // The tab goes out as a single byte but counts as the columns it spans: x leaves the column at
    // 2, the tab at 9 and y at 10.
    EXPECT_EQ(f.screen.streamColumn(), 10);
    // Nothing reaches the display in stream mode, and a clear writes nothing.
    f.screen.clearScreen();
    EXPECT_EQ(rowText(f.display, 1), "");
    EXPECT_EQ(f.process.output.size(), 3 + 2 + 78 + 2 + 3u);
}

// The full row sends no line end by itself; it is written only when the next item arrives and
// finds no room.
TEST(ScreenStream, StreamColumnsDecideTheFitRule) {
    ScreenFixture f(true);
    f.screen.printItem(repeat('a', 80));
    f.screen.printItem("b");  // column 80 is full: a line end comes first
    EXPECT_EQ(f.process.output, repeat('a', 80) + "\r\nb");
}

TEST(ScreenDirect, CarriageReturnAndLineFeedAreSeparate) {
    ScreenFixture f;
    f.screen.putText("typed");
    // Here the carriage return only goes back to column 1 and the line feed only moves down, so
    // each pair advances one row. In putText a carriage return alone already starts a new row, as
    // the vertical tab case shows.
    f.screen.writeDirect("\r\nDisk full\r\n");
    EXPECT_EQ(rowText(f.display, 1), "typed");
    EXPECT_EQ(rowText(f.display, 2), "Disk full");
    EXPECT_EQ(f.screen.cursorRow(), 3);
    EXPECT_EQ(f.screen.cursorColumn(), 1);
    f.screen.writeDirect("\n");
    EXPECT_EQ(f.screen.cursorRow(), 4);
}

}  // namespace
}  // namespace question::test
