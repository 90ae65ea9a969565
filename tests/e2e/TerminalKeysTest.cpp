// The line editor's keys pressed on a real terminal: tmux sends each key as
// a terminal does, the screen shows the edit after every press, and the
// edited answer is checked where it ends up, in the questionnaire file (the
// introduction's free-text line is written there verbatim).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/SideBySide.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// The prompts as the screen shows them, without their trailing blank.

// Row 25 with the function-key legend shown: ten fields of eight columns.
const std::string legendRow = "1       2       3       4       5       6       7       8       9       10";

// One batch of keys: tmux key names, then text typed as it stands
// (send-keys -l), or raw bytes (send-keys -H).
struct Press {
    std::string text;
    std::vector<std::string> keys;
    bool raw = false;
    std::string secondPart = {};  // raw: more bytes, sent as a write of their own
};

Press text(std::string typed) { return Press{std::move(typed), {}}; }
Press keys(std::vector<std::string> names) { return Press{"", std::move(names)}; }
Press keysThenText(std::vector<std::string> names, std::string typed) {
    return Press{std::move(typed), std::move(names)};
}
Press bytes(std::string raw) { return Press{std::move(raw), {}, true}; }
Press bytesInTwo(std::string first, std::string second) { return Press{std::move(first), {}, true, std::move(second)}; }

// What the edit row shows after a batch: its text (trailing blanks are not
// told apart by the screen), the cursor's column, row 25 when it matters,
// and whether the bell has rung by then; for an answer that runs on, the
// row after it and the cursor's row counted from the edit row.
struct Step {
    Press press;
    std::string row;
    int column;
    bool bellRang = false;
    std::optional<std::string> bottomRow = std::nullopt;
    std::optional<std::string> nextRow = std::nullopt;
    int cursorLine = 0;
};

struct KeyCase {
    std::string name;
    std::vector<Step> steps;
    std::string fileLine;  // the edited answer as the questionnaire holds it
};

const std::vector<KeyCase> keyCases = {
    {"LeftMovesBackAndTypingOverwrites",
     {{text("abc"), "abc", 4},
      {keys({"Left", "Left"}), "abc", 2},
      {text("X"), "aXc", 3},
      {keys({"Left", "Left", "Left"}), "aXc", 1},  // the third Left stops at index 0
      {text("A"), "AXc", 2}},
     "AXc"},
    {"RightMovesOnAndTypesABlankAtTheEnd",
     {{text("abc"), "abc", 4},
      {keys({"Home", "Right"}), "abc", 2},
      {text("X"), "aXc", 3},
      {keys({"End"}), "aXc", 4},
      {keys({"Right"}), "aXc", 5},
      {keys({"Right"}), "aXc", 6}},
     "aXc  "},
    {"HomeAndEnd",
     {{text("bcd"), "bcd", 4},
      {keys({"Home"}), "bcd", 1},
      {text("a"), "acd", 2},
      {keys({"End"}), "acd", 4},
      {text("e"), "acde", 5}},
     "acde"},
    {"InsInsertsAndACursorKeyEndsInsertMode",
     {{text("abc"), "abc", 4},
      {keys({"Home"}), "abc", 1},
      {keysThenText({"IC"}, "XY"), "XYabc", 3},
      {keys({"Left"}), "XYabc", 2},
      {text("Z"), "XZabc", 3}},
     "XZabc"},
    {"InsPressedTwiceOverwritesAgain",
     {{text("abc"), "abc", 4},
      {keys({"Home"}), "abc", 1},
      {keysThenText({"IC", "IC"}, "X"), "Xbc", 2}},
     "Xbc"},
    {"InsertModeSurvivesBackspaceAndDel",
     {{text("abcd"), "abcd", 5},
      {keys({"Left", "Left"}), "abcd", 3},
      {keysThenText({"IC", "BSpace"}, "X"), "aXcd", 3},
      {keysThenText({"DC"}, "Y"), "aXYd", 4}},
     "aXYd"},
    {"DelDeletesUnderTheCursorAndNothingAtTheEnd",
     {{text("abcd"), "abcd", 5},
      {keys({"Home", "DC"}), "bcd", 1},
      {keysThenText({"End", "DC"}, "e"), "bcde", 5}},
     "bcde"},
    {"CtrlLeftAndCtrlRightMoveByWords",
     {{text("one, two three"), "one, two three", 15},
      {keys({"C-Left"}), "one, two three", 10},
      {keys({"C-Left"}), "one, two three", 6},
      {keys({"C-Right"}), "one, two three", 10},
      {text("T"), "one, two Three", 11},
      {keys({"C-Left", "C-Left", "C-Left"}), "one, two Three", 1},
      {keys({"C-Right", "C-Right", "C-Right"}), "one, two Three", 15},
      {text("!"), "one, two Three!", 16}},
     "one, two Three!"},
    {"EscErasesTheWholeTextAndTheNextKeyIsTyped",
     {{text("abc"), "abc", 4},
      {keys({"Escape"}), "", 1},
      {text("x"), "x", 2},
      {keys({"Escape"}), "", 1},
      // After a lone Esc a [ and an A are two characters, not the Up key.
      {text("[A"), "[A", 3}},
     "[A"},
    {"EscEndsInsertMode",
     {{text("abc"), "abc", 4},
      {keys({"IC", "Escape"}), "", 1},
      {text("xyz"), "xyz", 4},
      {keysThenText({"Home"}, "Q"), "Qyz", 2}},
     "Qyz"},
    {"CtrlUErasesLikeEsc",
     {{text("abc"), "abc", 4}, {keys({"C-u"}), "", 1}, {text("d"), "d", 2}},
     "d"},
    {"TabTypesBlanksToTheNextMultipleOfEight",
     {{text("ab"), "ab", 3},
      {keys({"Tab"}), "ab", 9},
      {text("c"), "ab      c", 10},
      {keys({"Tab"}), "ab      c", 17},
      {text("d"), "ab      c       d", 18}},
     "ab      c       d"},
    {"CtrlTShowsTheLegendAndHidesItAgain",
     {{text("abc"), "abc", 4},
      {keys({"Left"}), "abc", 3},
      {keys({"C-t"}), "abc", 3, false, legendRow},
      {text("X"), "abX", 4, false, legendRow},
      {keys({"C-t"}), "abX", 4, false, ""}},
     "abX"},
    {"FunctionKeysDoNothing",
     {{text("ab"), "ab", 3},
      {keysThenText({"F1", "F5", "F12"}, "c"), "abc", 4, false, ""}},
     "abc"},
    {"UpRingsTheBellAndChangesNothing",
     {{text("ab"), "ab", 3},
      {keys({"Left"}), "ab", 2},
      {keys({"Up"}), "ab", 2, true},
      {text("X"), "aX", 3, true}},
     "aX"},
    {"DownRingsTheBell",
     {{text("ab"), "ab", 3}, {keys({"Down"}), "ab", 3, true}, {text("c"), "abc", 4, true}},
     "abc"},
    {"PgUpRingsTheBell",
     {{text("ab"), "ab", 3}, {keys({"PPage"}), "ab", 3, true}, {text("c"), "abc", 4, true}},
     "abc"},
    {"BackspaceDeletesBeforeTheCursorAndAtIndexZeroUnderIt",
     {{text("abc"), "abc", 4},
      {keys({"BSpace"}), "ab", 3},
      {keys({"Home", "BSpace"}), "b", 1},
      {keys({"BSpace"}), "", 1},
      {keys({"BSpace"}), "", 1},
      {text("xy"), "xy", 3}},
     "xy"},
    {"CtrlEErasesToTheEnd",
     {{text("abcdef"), "abcdef", 7},
      {keys({"Left", "Left", "Left"}), "abcdef", 4},
      {keys({"C-e"}), "abc", 4},
      {text("X"), "abcX", 5}},
     "abcX"},
    // The Linux console sends no modified cursor keys: these control keys
    // are the ways to the same actions there.
    {"ControlKeysStandForTheCursorKeys",
     {{text("one two three"), "one two three", 14},
      {keys({"C-b"}), "one two three", 9},
      {keys({"C-k"}), "one two three", 1},
      {keys({"C-f"}), "one two three", 5},
      {keys({"C-n"}), "one two three", 14},
      {keys({"C-b", "C-e"}), "one two", 9},
      {text("3"), "one two 3", 10}},
     "one two 3"},
    {"CtrlBracketAndCtrlBackslashAreLeftAndRight",
     {{text("abc"), "abc", 4},
      {keys({"C-]", "C-]"}), "abc", 2},
      {text("X"), "aXc", 3},
      {keys({"C-\\"}), "aXc", 4},
      {keys({"C-\\"}), "aXc", 5},
      {text("d"), "aXc d", 6}},
     "aXc d"},
    {"CtrlRTogglesInsertMode",
     {{text("abc"), "abc", 4}, {keysThenText({"Home", "C-r"}, "X"), "Xabc", 2}},
     "Xabc"},
    {"CtrlJTypedAtTheKeyboardDoesNothing",
     {{text("ab"), "ab", 3}, {keysThenText({"C-j"}, "c"), "abc", 4}},
     "abc"},
    // The terminal's own uses of these keys (flow control, literal next,
    // suspend) are off: they are typed, shown as their PC glyphs.
    {"ControlCodesAreTypedAsCharacters",
     {{text("a"), "a", 2},
      {keysThenText({"C-s", "C-q", "C-v", "C-z", "C-o"}, "b"),
       "a\u203C\u25C4\u25AC\u2192\u263C" "b", 8}},
     "a\x13\x11\x16\x1A\x0F" "b"},
    {"AltWithALetterRingsTheBell",
     {{text("ab"), "ab", 3}, {keys({"M-x"}), "ab", 3, true}, {text("c"), "abc", 4, true}},
     "abc"},
    // A sequence no key sends is dropped whole: none of its bytes is typed.
    {"UnknownSequenceIsDroppedWhole",
     {{text("ab"), "ab", 3}, {text("\x1B[99~c"), "abc", 4}},
     "abc"},
    // The answer passes the right edge and goes on on the next row; moving
    // back from column 1 goes to column 80 of the row above.
    {"AnswerRunningOntoTheNextRow",
     {{text(std::string(79, 'a') + "bcdefg"), std::string(79, 'a') + "b", 6, false, std::nullopt, "cdefg", 1},
      {keys({"Left", "Left", "Left", "Left", "Left"}), std::string(79, 'a') + "b", 1, false, std::nullopt, "cdefg", 1},
      {keys({"Left"}), std::string(79, 'a') + "b", 80, false, std::nullopt, "cdefg", 0},
      {text("X"), std::string(79, 'a') + "X", 1, false, std::nullopt, "cdefg", 1},
      {keys({"Home"}), std::string(79, 'a') + "X", 1, false, std::nullopt, "cdefg", 0},
      {keys({"End"}), std::string(79, 'a') + "X", 6, false, std::nullopt, "cdefg", 1}},
     std::string(79, 'a') + "Xcdefg"},
    // On the PC Shift with the grey keys gives the same codes as without it.
    {"ShiftWithTheGreyKeysActsAsWithout",
     {{text("abcd"), "abcd", 5},
      {keys({"S-Left", "S-Left"}), "abcd", 3},
      {text("X"), "abXd", 4},
      {keys({"S-Home"}), "abXd", 1},
      {text("Y"), "YbXd", 2},
      {keys({"S-End"}), "YbXd", 5},
      {keys({"C-S-Left"}), "YbXd", 1},
      {keys({"S-Right"}), "YbXd", 2},
      {keysThenText({"S-IC"}, "Z"), "YZbXd", 3},
      {keys({"S-DC"}), "YZXd", 3}},
     "YZXd"},
    // The keypad is in application mode while the program runs: its keys
    // come as SS3 forms, and type their characters.
    {"KeypadTypesItsCharacters",
     {{text("n"), "n", 2},
      {keys({"KP1", "KP2", "KP+", "KP3", "KP*", "KP-", "KP/", "KP.", "KP0", "KP9"}), "n12+3*-/.09", 12}},
     "n12+3*-/.09"},
    // ESC O alone, when its wait runs out, is Alt-Shift-O: the bell. The text
    // after it is typed whole.
    {"AltOThenTextLosesNothing",
     {{text("a"), "a", 2}, {keys({"M-O"}), "a", 2, true}, {text("xyz"), "axyz", 5, true}},
     "axyz"},
    // ESC [ alone is Alt-[, which does nothing; here the ESC of the Alt-O
    // after it ends it, or its wait does.
    {"AltBracketThenTextLosesNothing",
     {{text("a"), "a", 2},
      {keys({"M-["}), "a", 2},
      {keys({"M-O"}), "a", 2, true},
      {text("123 Main St"), "a123 Main St", 13, true}},
     "a123 Main St"},
    // Mouse reports and sequences no key sends are consumed whole.
    {"MouseReportsAndUnknownSequencesTypeNothing",
     {{text("ab"), "ab", 3},
      {bytes("\x1b[M !!"), "ab", 3},
      {bytes("\x1b[M#!!c"), "abc", 4},
      {bytes("\x1b[<0;10;5M\x1b[<0;10;5md"), "abcd", 5},
      {bytes("\x1b[200~e\x1b[201~"), "abcde", 6},
      {bytes("\x1b[?1;2cf"), "abcdef", 7}},
     "abcdef"},
    // The reply strings a terminal sends (a late answer to a shell's colour
    // query, tmux's version) are dropped whole, also split across two
    // sends; a BEL that ends one rings no bell.
    {"ReplyStringsTypeNothing",
     {{text("ab"), "ab", 3},
      {bytes("\x1b]11;rgb:0000/0000/0000\x1b\\"), "ab", 3},
      {bytes("\x1b]11;rgb:0000/0000/0000\x07" "c"), "abc", 4},
      {bytes("\x1bP>|tmux 3.3a\x1b\\d"), "abcd", 5},
      {bytesInTwo("\x1b]11;rgb:00", "00/0000/0000\x1b\\e"), "abcde", 6},
      {bytesInTwo("\x1bP>|tmux 3.3a\x1b", "\\f"), "abcdef", 7},
      {bytes("\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\g"), "abcdefg", 8}},
     "abcdefg"},
    // é is 82h in the PC's character set; € has no code there and is refused.
    {"UnicodeCharactersBecomeTheirPcCodes",
     {{text("\xC3\xA9"), "\xC3\xA9", 2},
      {text("\xE2\x82\xAC" "z"), "\xC3\xA9z", 3, true}},
     "\x82z"},
};

// What one case came to: the failures met on the way and the file's bytes.
struct CaseOutcome {
    std::vector<std::string> failures;
    std::string file;
};

// The run up to the introduction's free-text line; its row, or 0 when the
// screens did not come.
int reachTextLine(TmuxSession& tmux, std::vector<std::string>& failures) {
    auto expectText = [&](const std::string& wanted) {
        if (tmux.waitForText(wanted)) return true;
        failures.push_back("no \"" + wanted + "\" on the screen\n" + tmux.dump());
        return false;
    };
    if (!expectText(pathPromptShown)) return 0;
    tmux.type("out.que");
    tmux.sendKeys({"Enter"});
    if (!expectText(introductionPromptShown)) return 0;
    tmux.sendKeys({"y", "Enter"});
    if (!expectText(countPromptShown)) return 0;
    tmux.sendKeys({"1", "Enter"});
    if (!expectText(textHeading)) return 0;
    auto rows = tmux.screen();
    auto heading = std::find(rows.begin(), rows.end(), textHeading);
    if (heading == rows.end()) {
        failures.push_back("the heading is not a row of its own\n" + tmux.dump());
        return 0;
    }
    // The line is typed on the row after the heading, from column 1.
    return static_cast<int>(heading - rows.begin()) + 2;
}

// Everything after the free-text line declined; the exit status.
int finishRun(TmuxSession& tmux, std::vector<std::string>& failures) {
    if (!tmux.waitForText(nameOptionPromptShown)) {
        failures.push_back("no name option prompt\n" + tmux.dump());
        return -1;
    }
    // Name option 3 and the yes/no questions it leaves, typed ahead.
    tmux.answer(blockAnswers());
    if (!tmux.waitForText(closingPromptShown)) {
        failures.push_back("no closing prompt\n" + tmux.dump());
        return -1;
    }
    tmux.sendKeys({"n", "Enter"});
    if (!tmux.waitForText(exitPrompt)) {
        failures.push_back("no exit prompt\n" + tmux.dump());
        return -1;
    }
    tmux.sendKeys({"x"});
    return tmux.waitForExit();
}

CaseOutcome runCase(const KeyCase& keyCase) {
    CaseOutcome outcome;
    auto& failures = outcome.failures;
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25);
    const int row = reachTextLine(tmux, failures);
    if (row == 0) return outcome;
    if (tmux.bellRang()) failures.push_back("the bell rang before the first key");

    for (std::size_t index = 0; index < keyCase.steps.size(); ++index) {
        const Step& step = keyCase.steps[index];
        if (!step.press.keys.empty()) tmux.sendKeys(step.press.keys);
        if (!step.press.text.empty()) {
            if (step.press.raw && !step.press.secondPart.empty())
                tmux.sendBytesInParts({step.press.text, step.press.secondPart});
            else if (step.press.raw)
                tmux.sendBytes(step.press.text);
            else
                tmux.type(step.press.text);
        }
        const bool matched = tmux.waitFor([&](const std::vector<std::string>& rows) {
            if (static_cast<int>(rows.size()) < row || rows[row - 1] != step.row) return false;
            if (step.bottomRow && (rows.size() < 25 ? std::string() : rows[24]) != *step.bottomRow) return false;
            if (step.nextRow && (static_cast<int>(rows.size()) <= row || rows[row] != *step.nextRow)) return false;
            return tmux.cursor() == std::make_pair(row + step.cursorLine, step.column) &&
                   tmux.bellRang() == step.bellRang;
        });
        if (!matched) {
            std::string expected = "row " + std::to_string(row) + " \"" + step.row + "\"";
            if (step.nextRow) expected += ", the row after it \"" + *step.nextRow + "\"";
            if (step.bottomRow) expected += ", row 25 \"" + *step.bottomRow + "\"";
            expected += ", the cursor at " + std::to_string(row + step.cursorLine) + "," + std::to_string(step.column);
            expected += step.bellRang ? ", the bell rung" : ", no bell";
            failures.push_back("step " + std::to_string(index + 1) + ": expected " + expected + "; the bell " +
                               (tmux.bellRang() ? "rang" : "did not ring") + "\n" + tmux.dump());
            return outcome;
        }
    }

    tmux.sendKeys({"Enter"});
    const int status = finishRun(tmux, failures);
    if (status != 0) failures.push_back("exit status " + std::to_string(status) + "\n" + tmux.dump());
    if (tmux.settingsBefore() != tmux.settingsAfter() || tmux.settingsBefore().empty())
        failures.push_back("terminal settings before \"" + tmux.settingsBefore() + "\", after \"" +
                           tmux.settingsAfter() + "\"");
    outcome.file = readFile(dir.file("out.que"));
    return outcome;
}

// Each case has a tmux server of its own, so they run side by side; the
// title's hold makes every run last a couple of seconds.
std::vector<CaseOutcome> runAll(const std::vector<KeyCase>& cases) {
    std::vector<CaseOutcome> outcomes(cases.size());
    runSideBySide(cases.size(), [&](std::size_t index) { outcomes[index] = runCase(cases[index]); });
    return outcomes;
}

TEST(TerminalKeys, EachKeyEditsTheScreenAndTheAnswer) {
    const std::vector<CaseOutcome> outcomes = runAll(keyCases);
    for (std::size_t index = 0; index < keyCases.size(); ++index) {
        SCOPED_TRACE(keyCases[index].name);
        for (const auto& failure : outcomes[index].failures) ADD_FAILURE() << failure;
        if (outcomes[index].failures.empty()) {
            EXPECT_EQ(outcomes[index].file, keyCases[index].fileLine + "\r\n");
        }
    }
}

// A terminal smaller than the PC's screen shows the part of the grid that
// holds the cursor; the run goes on as usual.
TEST(TerminalKeys, SmallerTerminalRunsTheWholeInterview) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 24);
    ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
    EXPECT_EQ(tmux.cursor().second, 45);
    std::vector<std::string> failures;
    tmux.type("out.que");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(introductionPromptShown)) << tmux.dump();
    tmux.sendKeys({"y", "Enter"});
    ASSERT_TRUE(tmux.waitForText(countPromptShown)) << tmux.dump();
    tmux.sendKeys({"1", "Enter"});
    ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
    tmux.type("small screen");
    ASSERT_TRUE(tmux.waitFor([&](const auto& rows) {
        auto [row, column] = tmux.cursor();
        return row >= 1 && row <= static_cast<int>(rows.size()) && rows[row - 1] == "small screen" && column == 13;
    })) << tmux.dump();
    tmux.sendKeys({"Enter"});
    EXPECT_EQ(finishRun(tmux, failures), 0) << tmux.dump();
    for (const auto& failure : failures) ADD_FAILURE() << failure;
    // The credits fill the grid's last rows; the pause prompt holds the cursor
    // and so is on the terminal's screen.
    EXPECT_TRUE(screenHas(tmux.screen(), exitPrompt)) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_EQ(readFile(dir.file("out.que")), "small screen\r\n");
}

// A resize in the middle of an answer: the screen is drawn again whole, and
// the answer goes on where it was.
TEST(TerminalKeys, ResizeRepaintsTheAnswerBeingTyped) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25);
    std::vector<std::string> failures;
    const int row = reachTextLine(tmux, failures);
    for (const auto& failure : failures) ADD_FAILURE() << failure;
    ASSERT_NE(row, 0);
    tmux.type("before resize");
    auto shows = [&](const std::string& answer, int column) {
        return tmux.waitFor([&](const auto& rows) {
            return static_cast<int>(rows.size()) >= row && rows[row - 1] == answer && rows[row - 2] == textHeading &&
                   screenHas(rows, introductionPromptShown) && tmux.cursor() == std::make_pair(row, column);
        });
    };
    ASSERT_TRUE(shows("before resize", 14)) << tmux.dump();
    tmux.resize(100, 30);
    ASSERT_TRUE(shows("before resize", 14)) << tmux.dump();
    tmux.type(" and");
    ASSERT_TRUE(shows("before resize and", 18)) << tmux.dump();
    tmux.resize(80, 25);
    ASSERT_TRUE(shows("before resize and", 18)) << tmux.dump();
    tmux.type(" after");
    ASSERT_TRUE(shows("before resize and after", 24)) << tmux.dump();
    tmux.sendKeys({"Enter"});
    EXPECT_EQ(finishRun(tmux, failures), 0) << tmux.dump();
    for (const auto& failure : failures) ADD_FAILURE() << failure;
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_EQ(readFile(dir.file("out.que")), "before resize and after\r\n");
}

// A resize while the title is held: the title is drawn again at once for the
// new size, before the hold ends and the path prompt comes.
TEST(TerminalKeys, ResizeDuringTheTitleRepaintsItAndTheHoldGoesOn) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25);
    const std::string titleLast = "Tindrake BBS is written and published by the Tindrake Authors";
    ASSERT_TRUE(tmux.waitForText(titleLast)) << tmux.dump();
    const std::vector<std::string> title = tmux.screen();
    ASSERT_FALSE(screenHas(title, pathPromptShown)) << tmux.dump();
    // At 50 columns the title's longer rows are cut, where tmux itself would
    // wrap them onto the rows below.
    constexpr int narrow = 50;
    std::vector<std::string> cut;
    for (std::string row : title) {
        row.resize(std::min<std::size_t>(row.size(), narrow));
        while (!row.empty() && row.back() == ' ') row.pop_back();
        cut.push_back(row);
    }
    ASSERT_NE(cut, title) << "no row of the title is longer than the narrow terminal";
    tmux.resize(narrow, 25);
    EXPECT_TRUE(tmux.waitFor([&](const std::vector<std::string>& rows) {
        return !screenHas(rows, pathPromptShown) && rows == cut;
    })) << "the title was not drawn again in its hold\n"
        << tmux.dump();
    tmux.resize(80, 25);
    std::vector<std::string> failures;
    const int row = reachTextLine(tmux, failures);
    for (const auto& failure : failures) ADD_FAILURE() << failure;
    ASSERT_NE(row, 0);
    tmux.type("after the title");
    tmux.sendKeys({"Enter"});
    EXPECT_EQ(finishRun(tmux, failures), 0) << tmux.dump();
    for (const auto& failure : failures) ADD_FAILURE() << failure;
    EXPECT_EQ(readFile(dir.file("out.que")), "after the title\r\n");
}

}  // namespace
}  // namespace question::test
