// The prompted read on a scripted keyboard: what reaches the caller, what is
// refused with "Redo from start", and the rows the refusal leaves.

#include <gtest/gtest.h>

#include "console/Keyboard.h"
#include "errors/RunTimeError.h"
#include "support/FakeProcess.h"
#include "support/ScreenText.h"
#include "support/ScriptedKeys.h"

namespace question::test {
namespace {

// Joins a Keyboard to scripted keys, a fake process and a display held in memory. Members are
// built in the order they are declared, whatever the initializer list says, so display, keys and
// process must stay above screen, and screen above keyboard, which are built from them.
struct KeyboardFixture {
    explicit KeyboardFixture(std::string_view typed, bool inRedirected = false, bool outRedirected = false)
        : process(inRedirected, outRedirected), screen(display, process), keyboard(screen, keys, process) {
        screen.clearScreen();
        keys.type(typed);
    }
    TextDisplay display;
    ScriptedKeys keys;
    FakeProcess process;
    Screen screen;
    Keyboard keyboard;
};

struct StringItemCase {
    const char* typed;
    std::optional<std::string> item;  // nothing: "Redo from start"
};

class StringItems : public ::testing::TestWithParam<StringItemCase> {};

TEST_P(StringItems, AcceptedOrRefused) {
    EXPECT_EQ(parseStringItem(GetParam().typed), GetParam().item) << "typed [" << GetParam().typed << "]";
}

// The cases fix these rules: blanks and tabs before an item are dropped; blanks after an unquoted
// item go too, but a tab there stays. A comma outside quotes refuses the answer, and so does
// anything but blanks after a closing quote. A quote left open keeps all to the end, blanks
// included. Quotes inside an unquoted item are plain characters.
INSTANTIATE_TEST_SUITE_P(
    Answers, StringItems,
    ::testing::Values(StringItemCase{"", ""}, StringItemCase{"   ", ""}, StringItemCase{"yes", "yes"},
                      StringItemCase{"  \t yes  ", "yes"}, StringItemCase{"yes\t", "yes\t"},
                      StringItemCase{"Springfield, XX", std::nullopt},
                      StringItemCase{"\"Springfield, XX\"", "Springfield, XX"},
                      StringItemCase{"  \"a, \tb\"  ", "a, \tb"}, StringItemCase{"\"open to the end  ", "open to the end  "},
                      StringItemCase{"\"closed\" more", std::nullopt}, StringItemCase{"\"closed\",", std::nullopt},
                      StringItemCase{"a\"b\"", "a\"b\""}, StringItemCase{"YES,", std::nullopt},
                      StringItemCase{",", std::nullopt}, StringItemCase{"\"\"", ""}));

TEST(Keyboard, PromptIsShownUnchangedAndTheAnswerFollowsIt) {
    KeyboardFixture f("2\r");
    EXPECT_EQ(f.keyboard.readString("Please select: "), "2");
    EXPECT_EQ(rowText(f.display, 1), "Please select: 2");
    EXPECT_EQ(f.screen.cursorRow(), 2);
    EXPECT_EQ(f.screen.cursorColumn(), 1);
}

TEST(Keyboard, RefusedAnswerLeavesTheNextRowAndAsksThreeRowsDown) {
    KeyboardFixture f("Springfield, XX\r\"Springfield, XX\"\r");
    f.screen.putText("\r\r");  // the question stands on row 3
    f.screen.putText("keep me");
    f.screen.setCursor(3, 1);
    f.display.put(4, 1, Cell{'#', 0x07});  // row r + 1 keeps what it held
    // The prompt starts at column 1 of row 3 and overwrites "keep me". The refusal then passes
    // over row 4, puts its message on row 5 and asks again on row 6. The "#" proves that row 4 is
    // skipped, not cleared.
    EXPECT_EQ(f.keyboard.readString("City: "), "Springfield, XX");
    EXPECT_EQ(rowText(f.display, 3), "City: Springfield, XX");
    EXPECT_EQ(rowText(f.display, 4), "#");
    EXPECT_EQ(rowText(f.display, 5), "Redo from start");
    EXPECT_EQ(rowText(f.display, 6), "City: \"Springfield, XX\"");
    EXPECT_EQ(f.screen.cursorRow(), 7);
}

TEST(Keyboard, NumberErrorsShowTheirMessageBeforeRedoFromStart) {
    KeyboardFixture f("1E+39\r40000%\r12abc\r7\r");
    EXPECT_EQ(f.keyboard.readNumber("Please select: "), 7.0f);
    auto rows = screenRows(f.display);
    // 1E+39 is above the largest float, about 3.4E+38, and gives Overflow; 40000% gives Type
    // mismatch; 12abc has no message of its own. The first two refusals therefore take four rows
    // each and the third takes three, which puts the accepted 7 on the twelfth row.
    std::vector<std::string> expected = {"Please select: 1E+39", "", "Overflow", "Redo from start",
                                         "Please select: 40000%", "", "Type mismatch", "Redo from start",
                                         "Please select: 12abc", "", "Redo from start", "Please select: 7"};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << dumpScreen(f.display);
}

TEST(Keyboard, EmptyNumberAnswerIsZero) {
    KeyboardFixture f("\r");
    EXPECT_EQ(f.keyboard.readNumber(" Please enter option: "), 0.0f);
}

TEST(Keyboard, ReadLineKeepsEverythingAndWritesNoLineEnd) {
    const std::string line = "  a, \"b\"  ";
    KeyboardFixture f(line + "\r");
    EXPECT_EQ(f.keyboard.readLine(), line);
    // The comparison covers the line's full length, so the two blanks at its end are checked as
    // well.
    EXPECT_EQ(f.display.rowBytes(1).substr(0, line.size()), line);
    EXPECT_EQ(f.screen.cursorRow(), 1);
}

TEST(Keyboard, KeysTypedAfterEnterWaitForTheNextRead) {
    KeyboardFixture f("first\rsecond\r");
    EXPECT_EQ(f.keyboard.readString("> "), "first");
    EXPECT_EQ(f.keyboard.readString("> "), "second");
}

TEST(Keyboard, WaitForKeyTakesOneKeyAndEchoesNothing) {
    KeyboardFixture f("xy");
    f.screen.putText("Press any key to continue....");
    f.keyboard.waitForKey();
    EXPECT_EQ(f.keys.remaining(), 1u);
    EXPECT_EQ(rowText(f.display, 1), "Press any key to continue....");
    // The text is 29 characters long, so column 30 is where it left the cursor: the key moved
    // nothing.
    EXPECT_EQ(f.screen.cursorColumn(), 30);
}

// A line end taken by the key wait still counts as a line of the input:
// the warning for an over-long answer after it names the right line.
TEST(Keyboard, KeyWaitsCountTheInputLinesTheyTake) {
    KeyboardFixture f("one\r\rx" + std::string(300, 'a') + "\r", true, true);
    EXPECT_EQ(f.keyboard.readLine(), "one");
    f.keyboard.waitForKey();  // the empty second line
    f.keyboard.waitForKey();  // the x: the third line goes on
    // The wait has already taken the x, so this read meets the 300 letters after it: 252 come back
    // and the other 48 are the number in the warning.
    EXPECT_EQ(f.keyboard.readLine().size(), 252u);
    EXPECT_EQ(f.process.diagnostics,
              std::vector<std::string>{"question: input line 3: 48 characters dropped (an answer holds at most 255)"});
}

TEST(Keyboard, EndOfRedirectedInputWhileReadingIsFatal) {
    // The script has no "\r", so the input ends in the middle of an answer; the seven characters
    // are not accepted as one.
    KeyboardFixture f("partial", true, true);
    try {
        f.keyboard.readString("> ");
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), err::inputPastEndOfFile);
    }
}

TEST(Keyboard, BothStreamsRedirectedTheTranscriptHoldsPromptAnswerAndLineEnd) {
    KeyboardFixture f("a,b\r\"a,b\"\r", true, true);
    EXPECT_EQ(f.keyboard.readString("Path: "), "a,b");
    // With no terminal to show the typing, the transcript carries the answers too. After the
    // refused a,b come its own line end and then the empty line that a refusal leaves on the
    // screen.
    EXPECT_EQ(f.process.output, "Path: a,b\r\n\r\nRedo from start\r\nPath: \"a,b\"\r\n");
    EXPECT_EQ(rowText(f.display, 1), "");
}

TEST(Keyboard, KeyboardWithRedirectedOutputEndsTheLineOnBoth) {
    KeyboardFixture f("yes\r", false, true);
    EXPECT_EQ(f.keyboard.readString("Q: "), "yes");
    // The prompt goes to the redirected output alone and the answer to both places, so row 1 holds
    // "yes" without "Q: ".
    EXPECT_EQ(f.process.output, "Q: yes\r\n");
    EXPECT_EQ(rowText(f.display, 1), "yes");  // the echo stood on the terminal
    EXPECT_EQ(f.screen.cursorRow(), 2);
}

TEST(TextHelpers, UpperCaseChangesOnlySmallLetters) {
    EXPECT_EQ(upperCase("y"), "Y");
    // The bytes \x82 and \xE9 lie outside a to z and must come through as they are. The letter
    // after \xE9 must not be a hex digit, or the compiler would read it as part of the escape.
    EXPECT_EQ(upperCase("Yes, 12!\t\x82\xE9z"), "YES, 12!\t\x82\xE9Z");
    EXPECT_EQ(upperCase(""), "");
}

TEST(TextHelpers, EqualityIsExact) {
    EXPECT_TRUE(textEqual("YES", "YES"));
    EXPECT_FALSE(textEqual("YES", "Yes"));
    EXPECT_FALSE(textEqual("YES", "YES "));
    EXPECT_FALSE(textEqual("YES", "YE"));
}

// A dumb terminal in its own line mode has shown the typed line and ended
// it: the transcript goes on after it, as in a batch run but for the echo.
TEST(Keyboard, LineModeTerminalShowsTheAnswerAndItsLineEndItself) {
    struct Case {
        bool echoed;
        std::string output;
    };
    // In the echoed case the typed answers and one line end after each are missing from the
    // output, since the terminal has shown them. So the refusal writes one "\r\n" instead of two,
    // and "Next" directly follows the second prompt.
    for (const Case& c : {Case{false, "Path: a,b\r\n\r\nRedo from start\r\nPath: ok\r\nNext\r\n"},
                          Case{true, "Path: \r\nRedo from start\r\nPath: Next\r\n"}}) {
        KeyboardFixture f("a,b\rok\r", true, true);
        f.process.lineTerminal = true;
        f.process.outputEchoesInput = c.echoed;
        EXPECT_EQ(f.keyboard.readString("Path: "), "ok");
        f.screen.putText("Next");
        f.screen.newLine();
        EXPECT_EQ(f.process.output, c.output) << (c.echoed ? "echoed" : "not echoed");
    }
}

// With a terminal in its own line mode, a read that opens with a text shows
// it as the default after the prompt: an empty line keeps it, any other
// line is the answer in its place (blanks: an empty answer); a read asked
// again after "Redo from start" opens empty.
TEST(Keyboard, LineModeTerminalOffersTheOpeningAsADefault) {
    struct Case {
        std::string typed;
        bool echoed;
        std::string answer;
        std::string output;
    };
    const Case cases[] = {
        {"\r", true, "Y", "Q: [Y] \r\n"},
        {"N\r", true, "N", "Q: [Y] \r\n"},
        {"YES\r", true, "YES", "Q: [Y] \r\n"},
        {"  \r", true, "", "Q: [Y] \r\n"},
        {"a,b\r\r", true, "", "Q: [Y] \r\nRedo from start\r\nQ: \r\n"},
        {"\r", false, "Y", "Q: [Y] Y\r\n\r\n"},
        {"N\r", false, "N", "Q: [Y] N\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + (c.echoed ? " echoed" : " not echoed"));
        KeyboardFixture f(c.typed, true, true);
        f.process.lineTerminal = true;
        f.process.outputEchoesInput = c.echoed;
        EXPECT_EQ(f.keyboard.readString("Q: ", "Y"), c.answer);
        f.screen.newLine();
        EXPECT_EQ(f.process.output, c.output);
    }
    // A whole line, and a number, alike.
    KeyboardFixture line("\rnew\r\r", true, true);
    line.process.lineTerminal = true;
    line.process.outputEchoesInput = true;
    EXPECT_EQ(line.keyboard.readLine("Welcome."), "Welcome.");
    EXPECT_EQ(line.keyboard.readLine("Welcome."), "new");
    EXPECT_EQ(line.keyboard.readNumber("Lines: ", "3"), 3.0f);
    EXPECT_EQ(line.process.output, "[Welcome.] [Welcome.] Lines: [3] ");
}

// Only the first line end after the echoed one is the terminal's: a second
// one is an empty line of the program's.
TEST(Keyboard, OnlyOneLineEndIsTakenAsTheTerminals) {
    KeyboardFixture f("text\r", true, true);
    f.process.lineTerminal = true;
    f.process.outputEchoesInput = true;
    EXPECT_EQ(f.keyboard.readLine(), "text");
    f.screen.newLine();
    f.screen.newLine();
    f.screen.putText("x");
    // The first newLine writes nothing, as it stands for the line end the terminal has shown; the
    // "\r\n" here comes from the second.
    EXPECT_EQ(f.process.output, "\r\nx");
}

TEST(Keyboard, KeyWaitTakesAWholeLineFromALineModeTerminal) {
    for (bool lineTerminal : {false, true}) {
        KeyboardFixture f("xyz\rq", true, true);
        f.process.lineTerminal = lineTerminal;
        f.keyboard.waitForKey();
        // Five keys are scripted. An ordinary wait takes the x and leaves four; in line mode the
        // wait takes "xyz" with its Enter and leaves only the q, so the rest of the line cannot
        // answer the next question.
        EXPECT_EQ(f.keys.remaining(), lineTerminal ? 1u : 4u) << lineTerminal;
    }
}

}  // namespace
}  // namespace question::test
