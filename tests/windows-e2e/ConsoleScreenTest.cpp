// The Windows program on a real console: a pseudo console of 80x25 that a
// driver types into with key records and reads back cell by cell. Every
// picture is the one the same PC keys leave on the display in-process, so
// the console shows the program's grid exactly: characters, attribute
// bytes, the cursor's place, and its size (a low underline in overwrite
// mode, half the cell in insert mode).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "platform/vt/Cp437.h"
#include "support/InterviewRun.h"
#include "support/ProgramRun.h"
#include "windows-e2e/WineRun.h"

namespace question::test {
namespace {

// A key record as the console reports it: virtual key, scan code, the
// character, the control-key state.
struct Record {
    std::uint16_t virtualKey;
    std::uint16_t scanCode;
    std::uint16_t character;
    std::uint32_t state;
    bool releaseOnly = false;
    std::uint16_t repeat = 1;  // the record's repeat count: a key held down
};

// The console's control-key state bits.
constexpr std::uint32_t rightAlt = 0x01, leftAlt = 0x02, leftCtrl = 0x08, shift = 0x10, numLock = 0x20,
                        enhanced = 0x100;

// The cursor's height in per cent of the cell.
constexpr int underlineSize = 12;
constexpr int halfBlockSize = 50;

// The picture the driver reports of the console's window: glyph rows,
// attribute rows, the cursor. The grid stands at the window's top left, and
// the rest of a larger window is blank; a window of fewer rows than the grid
// shows the part that holds the cursor.
std::string pictureOf(const TextDisplay& display, int rows = 25, int columns = 80) {
    const int gridRows = std::min(rows, 25);
    const int top = display.cursorRow() > gridRows ? display.cursorRow() - gridRows + 1 : 1;
    auto inGrid = [&](int row, int column) { return row < gridRows && column < 80; };
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += '|';
        for (int column = 0; column < columns; ++column)
            appendUtf8(text, inGrid(row, column) ? cp437ToUnicode(display.at(top + row, column + 1).character) : U' ');
        text += "|\n";
    }
    static const char digits[] = "0123456789ABCDEF";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::uint8_t attribute = inGrid(row, column) ? display.at(top + row, column + 1).attribute : 0x07;
            text += digits[attribute >> 4];
            text += digits[attribute & 15];
        }
        text += '\n';
    }
    int size = display.cursorShape() == CursorShape::Underline ? underlineSize : halfBlockSize;
    text += "cursor " + std::to_string(display.cursorRow() - top + 1) + " " + std::to_string(display.cursorColumn()) +
            " size " + std::to_string(size) + (display.cursorVisible() ? " shown" : " hidden") + "\n";
    return text;
}

// The lines where two pictures differ, each as shown and as expected.
std::string pictureDifferences(const std::string& shown, const std::string& expected) {
    std::istringstream shownLines(shown), expectedLines(expected);
    std::string differences;
    for (int line = 1;; ++line) {
        std::string a, b;
        const bool moreShown = static_cast<bool>(std::getline(shownLines, a));
        const bool moreExpected = static_cast<bool>(std::getline(expectedLines, b));
        if (!moreShown && !moreExpected) break;
        if (a != b) differences += "line " + std::to_string(line) + "\n  shown    " + a + "\n  expected " + b + "\n";
    }
    return differences;
}

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// A run on the console: key records for the driver beside the PC keys they
// stand for, and after each stretch of keys the picture those PC keys leave
// in-process.
// The console a run starts in: its size, every cell filled with a
// character beforehand, and its code page (the program switches to 437 and
// must put this one back).
struct ConsoleSetting {
    int columns = 80;
    int rows = 25;
    char fill = '#';
    int codePage = 850;
    int history = 0;  // rows of the buffer above the window
    // question.exe as shipped, on the real clock, in place of the build that
    // counts its bells; and whether the keys wait for the path's prompt.
    bool shipped = false;
    bool waitForPrompt = true;
};

class ConsoleRun {
public:
    explicit ConsoleRun(ConsoleSetting setting = {})
        : rows_(setting.rows), columns_(setting.columns), shipped_(setting.shipped) {
        script_ = "console " + std::to_string(setting.columns) + " " + std::to_string(setting.rows) + "\nhistory " +
                  std::to_string(setting.history) + "\nfill " + std::string(1, setting.fill) + "\ncodepage " +
                  std::to_string(setting.codePage) + "\n";
        // The first read, before any key: nothing is typed in cooked mode.
        if (setting.waitForPrompt) expectScreen();
    }

    void press(const Record& record, std::vector<Key> pcKeys) {
        script_ += std::string(record.releaseOnly ? "up " : "key ") + hex(record.virtualKey) + " " +
                   hex(record.scanCode) + " " + hex(record.character) + " " + hex(record.state) + " " +
                   hex(record.repeat) + "\n";
        keys_.insert(keys_.end(), pcKeys.begin(), pcKeys.end());
    }

    // Characters as a keyboard types them: letters and digits with their
    // virtual key, Enter as the Enter key.
    void type(const std::string& text) {
        for (char c : text) {
            auto byte = static_cast<std::uint8_t>(c);
            if (byte == '\r') {
                press({0x0D, 0x1C, 0x0D, 0}, {characterKey(0x0D)});
                continue;
            }
            std::uint16_t virtualKey = 0;
            if (byte >= '0' && byte <= '9') virtualKey = byte;
            if (byte >= 'a' && byte <= 'z') virtualKey = static_cast<std::uint16_t>(byte - 'a' + 'A');
            if (byte >= 'A' && byte <= 'Z') virtualKey = byte;
            std::uint32_t state = byte >= 'A' && byte <= 'Z' ? shift : 0;
            press({virtualKey, 0, static_cast<std::uint16_t>(cp437ToUnicode(byte)), state}, {characterKey(byte)});
        }
    }

    // label: what the picture is after, for a failure's message.
    void expectScreen(const std::string& label = "") {
        InterviewResult expected = runWholeInterview(keys_, {.stopWhenKeysRunOut = true});
        std::string name = "expect" + std::to_string(pictures_.size());
        pictures_.push_back({name, pictureOf(expected.display, rows_, columns_)});
        labels_.push_back(label);
        script_ += "expect " + name + "\n";
    }

    // The console made `rows` rows high.
    void resize(int rows) {
        script_ += "resize " + std::to_string(rows) + "\n";
        rows_ = rows;
    }

    // The console's window moved to row `top` of its buffer, as the user
    // scrolls back into the history.
    void scroll(int top) { script_ += "scroll " + std::to_string(top) + "\n"; }

    // The buffer's first `rows` rows still hold what filled them: the
    // driver's report says.
    void checkKept(char fill, int rows) {
        script_ += "kept " + std::string(1, fill) + " " + std::to_string(rows) + "\n";
    }

    // A Ctrl-C event sent to the console's processes, as Ctrl-Break or a
    // program outside sends one: no key record, the control handler's.
    void interrupt() {
        script_ += "interrupt\n";
        keys_.push_back(namedKey(keyBreak));
    }

    struct Result {
        int driverStatus = -1;
        std::string notRun;              // set when wine failed before the driver wrote its report
        std::vector<std::string> shown;  // the picture of each expect, as the console last showed it
        std::string ending;              // the program's status and the console's state after it
        std::string questionnaire;
        int bells = -1;            // the bells the program rang, as it counted them
        std::string history;       // the driver's word on the history above the interview
        InterviewResult expected;  // the whole run in-process
    };

    Result finish() {
        script_ += "exit\n";
        ScratchDirectory dir;
        writeFile(dir.file("script"), script_);
        for (const auto& [name, picture] : pictures_) writeFile(dir.file(name), picture);
        RunResult run = runProgram(shipped_ ? shippedConsoleDriver() : consoleDriver(),
                                   {.directory = dir.path(), .timeoutSeconds = 100});
        Result result;
        result.driverStatus = run.status;
        std::string report = fileExists(dir.file("report")) ? readFile(dir.file("report")) : "";
        if (report.empty() && run.status != 0)
            result.notRun = "no report from the console driver: wine's status " + std::to_string(run.status) +
                            ", standard error:\n" + run.errors;
        std::size_t at = 0;
        while ((at = report.find("screen\n", at)) != std::string::npos) {
            at += 7;
            std::size_t end = report.find("\ncursor ", at);
            end = report.find('\n', end + 1) + 1;
            result.shown.push_back(report.substr(at, end - at));
            at = end;
        }
        std::size_t history = report.find("history ");
        if (history != std::string::npos) result.history = report.substr(history, report.find('\n', history) - history);
        std::size_t status = report.find("status ");
        if (status != std::string::npos) result.ending = report.substr(status);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".que") result.questionnaire = readFile(entry.path().string());
        result.bells = fileExists(dir.file("bells")) ? std::stoi(readFile(dir.file("bells"))) : -1;
        result.expected = runWholeInterview(keys_);
        return result;
    }

    void check(const Result& result, int status) const {
        ASSERT_EQ(result.notRun, "");
        // The driver stops at the first picture that does not come.
        for (std::size_t index = 0; index < result.shown.size(); ++index)
            EXPECT_EQ(pictureDifferences(result.shown[index], pictures_[index].second), "")
                << "picture " << index << " " << labels_[index];
        ASSERT_EQ(result.shown.size(), pictures_.size()) << result.ending;
        EXPECT_EQ(result.ending, "status " + std::to_string(status) + "\nconsole as found\n");
        EXPECT_EQ(result.expected.status, status);
        EXPECT_EQ(result.questionnaire, result.expected.questionnaire);
        // The shipped program counts no bells.
        if (!shipped_) {
            EXPECT_EQ(result.bells, result.expected.bells) << "the bells rung";
        }
    }

private:
    std::string script_;
    std::vector<Key> keys_;
    std::vector<std::pair<std::string, std::string>> pictures_;
    std::vector<std::string> labels_;
    int rows_ = 25;
    int columns_ = 80;
    bool shipped_ = false;
};

std::string answers(const Script& script) { return answerKeys(script.all(), "\r"); }

class GoldenOnConsole : public testing::TestWithParam<GoldenQuestionnaire> {};

// The path prompt, the first question, the credits, the key that ends it:
// each screen cell for cell, and the file's bytes.
TEST_P(GoldenOnConsole, ScreensCursorAndFile) {
    ConsoleRun run;
    run.type("golden.que\r");
    run.expectScreen();
    run.type(answers(GetParam().script));
    run.expectScreen();
    run.type(" ");
    ConsoleRun::Result result = run.finish();
    run.check(result, 0);
    EXPECT_EQ(result.questionnaire, GetParam().expected);
}

std::vector<GoldenQuestionnaire> aHandful() {
    std::vector<GoldenQuestionnaire> chosen;
    for (const GoldenQuestionnaire& golden : goldenQuestionnaires())
        if (golden.name == "TheDocumentedExample" || golden.name == "FreeTextKeptExactly" ||
            golden.name == "EverythingDeclinedIsAnEmptyFile")
            chosen.push_back(golden);
    return chosen;
}

INSTANTIATE_TEST_SUITE_P(Questionnaire, GoldenOnConsole, testing::ValuesIn(aHandful()),
                         [](const testing::TestParamInfo<GoldenQuestionnaire>& info) { return info.param.name; });

// The key table from key records: each key pressed inside an answer, the
// screen compared with the PC key it stands for.
struct KeyCase {
    const char* name;
    std::vector<Record> records;
    std::vector<Key> pcKeys;  // what the records stand for; empty: no key at all
};

const std::vector<KeyCase> keyCases = {
    {"Left", {{0x25, 0x4B, 0, enhanced}}, {namedKey(keyLeft)}},
    {"Right", {{0x27, 0x4D, 0, enhanced}}, {namedKey(keyRight)}},
    {"Home", {{0x24, 0x47, 0, enhanced}}, {namedKey(keyHome)}},
    {"End", {{0x23, 0x4F, 0, enhanced}}, {namedKey(keyEnd)}},
    {"Keypad Home without Num Lock", {{0x24, 0x47, 0, 0}}, {namedKey(keyHome)}},
    {"Ctrl-Left", {{0x25, 0x4B, 0, leftCtrl | enhanced}}, {namedKey(keyLeft, modCtrl)}},
    {"Ctrl-Right", {{0x27, 0x4D, 0, leftCtrl | enhanced}}, {namedKey(keyRight, modCtrl)}},
    {"Ctrl-End", {{0x23, 0x4F, 0, leftCtrl | enhanced}}, {namedKey(keyEnd, modCtrl)}},
    {"Insert", {{0x2D, 0x52, 0, enhanced}}, {namedKey(keyInsert)}},
    {"Delete", {{0x2E, 0x53, 0, enhanced}}, {namedKey(keyDelete)}},
    {"Backspace", {{0x08, 0x0E, 0x08, 0}}, {characterKey(8)}},
    {"Ctrl-Backspace", {{0x08, 0x0E, 0x7F, leftCtrl}}, {characterKey(0x7F)}},
    {"Tab", {{0x09, 0x0F, 0x09, 0}}, {characterKey(9)}},
    {"Shift-Tab", {{0x09, 0x0F, 0, shift}}, {namedKey(keyShiftTab)}},
    {"Esc", {{0x1B, 0x01, 0x1B, 0}}, {characterKey(0x1B)}},
    {"Ctrl-T", {{0x54, 0x14, 0x14, leftCtrl}}, {characterKey(0x14)}},
    {"Ctrl-K", {{0x4B, 0x25, 0x0B, leftCtrl}}, {characterKey(0x0B)}},
    {"Ctrl-A", {{0x41, 0x1E, 0x01, leftCtrl}}, {characterKey(0x01)}},
    {"Up", {{0x26, 0x48, 0, enhanced}}, {namedKey(keyUp)}},
    {"PgDn", {{0x22, 0x51, 0, enhanced}}, {namedKey(keyPageDown)}},
    {"Ctrl-Home", {{0x24, 0x47, 0, leftCtrl | enhanced}}, {namedKey(keyHome, modCtrl)}},
    {"F1", {{0x70, 0x3B, 0, 0}}, {namedKey(keyF1)}},
    {"Shift-F1", {{0x70, 0x3B, 0, shift}}, {namedKey(keyF1, modShift)}},
    {"Alt-A", {{0x41, 0x1E, 'a', leftAlt}}, {characterKey('a', modAlt)}},
    {"Alt-1", {{0x31, 0x02, '1', leftAlt}}, {characterKey('1', modAlt)}},
    {"Ctrl-2", {{0x32, 0x03, 0, leftCtrl}}, {namedKey(keyCtrl2)}},
    {"Ctrl-Space", {{0x20, 0x39, ' ', leftCtrl}}, {namedKey(keyCtrl2)}},
    {"Keypad 4 with Num Lock", {{0x64, 0x4B, '4', numLock}}, {characterKey('4')}},
    {"e acute", {{0, 0, 0xE9, 0}}, {characterKey(0x82)}},
    {"a character the PC lacks", {{0, 0, 0x20AC, 0}}, {namedKey(keyUnmappable)}},
    {"the picture of a control code", {{0, 0, 0x263A, 0}}, {namedKey(keyUnmappable)}},
    {"AltGr with a character", {{0x51, 0x10, '@', rightAlt | leftCtrl}}, {characterKey('@')}},
    {"Shift alone", {{0x10, 0x2A, 0, shift}}, {}},
    {"Alt and keypad digits", {{0x12, 0x38, 0xE9, 0, true}}, {characterKey(0x82)}},
    // Shift with the grey keys is the key without Shift, as on the PC.
    {"Shift-Left", {{0x25, 0x4B, 0, shift | enhanced}}, {namedKey(keyLeft)}},
    {"Shift-Right", {{0x27, 0x4D, 0, shift | enhanced}}, {namedKey(keyRight)}},
    {"Shift-Home", {{0x24, 0x47, 0, shift | enhanced}}, {namedKey(keyHome)}},
    {"Shift-End", {{0x23, 0x4F, 0, shift | enhanced}}, {namedKey(keyEnd)}},
    {"Ctrl-Shift-Left", {{0x25, 0x4B, 0, shift | leftCtrl | enhanced}}, {namedKey(keyLeft, modCtrl)}},
    {"Ctrl-Shift-Right", {{0x27, 0x4D, 0, shift | leftCtrl | enhanced}}, {namedKey(keyRight, modCtrl)}},
    {"Ctrl-Shift-End", {{0x23, 0x4F, 0, shift | leftCtrl | enhanced}}, {namedKey(keyEnd, modCtrl)}},
    {"Shift-Insert", {{0x2D, 0x52, 0, shift | enhanced}}, {namedKey(keyInsert)}},
    {"Shift-Delete", {{0x2E, 0x53, 0, shift | enhanced}}, {namedKey(keyDelete)}},
    {"Shift-Up", {{0x26, 0x48, 0, shift | enhanced}}, {namedKey(keyUp)}},
    // A key held down: one record with a repeat count.
    {"x held for three", {{0x58, 0x2D, 'x', 0, false, 3}}, {characterKey('x'), characterKey('x'), characterKey('x')}},
    {"Left held for two", {{0x25, 0x4B, 0, enhanced, false, 2}}, {namedKey(keyLeft), namedKey(keyLeft)}},
    {"Backspace held for four",
     {{0x08, 0x0E, 0x08, 0, false, 4}},
     {characterKey(8), characterKey(8), characterKey(8), characterKey(8)}},
};

TEST(KeysOnConsole, EveryKeyOfTheTableFromItsKeyRecord) {
    ConsoleRun run;
    for (const KeyCase& c : keyCases) {
        run.type("ab cd");
        for (std::size_t index = 0; index < c.records.size(); ++index)
            run.press(c.records[index], index == 0 ? c.pcKeys : std::vector<Key>{});
        run.type("Z");
        run.expectScreen(c.name);
        run.press({0x1B, 0x01, 0x1B, 0}, {characterKey(0x1B)});  // Esc: an empty answer for the next key
    }
    run.type("keys.que\r" + answers(Script{}) + " ");
    run.check(run.finish(), 0);
}

// Ctrl-C arrives as a key record: the break, the exit prompt, status 130.
TEST(KeysOnConsole, CtrlCBreaksTheRun) {
    ConsoleRun run;
    run.type("abc");
    run.press({0x43, 0x2E, 0x03, leftCtrl}, {characterKey(3)});
    run.expectScreen();
    run.type(" ");
    run.check(run.finish(), 130);
}

// A console made smaller while a question waits shows the part of the screen
// that holds the cursor, repainted at once.
TEST(KeysOnConsole, ASmallerConsoleShowsTheRowsOfTheCursor) {
    ConsoleRun run;
    const std::string keys = "small.que\r" + answers(Script{});
    run.type(keys);
    run.expectScreen();
    // The credits wait low on the screen: below the rows that stay.
    ASSERT_GT(runWholeInterview(keys, {.stopWhenKeysRunOut = true}).display.cursorRow(), 10);
    run.resize(10);
    run.expectScreen();
    run.type(" ");
    run.check(run.finish(), 0);
}

// Windows 10 and 11 open a console of 120 by 30: the grid stands at its top
// left, and what the window showed before is blank around it. Started at
// UTF-8, the console gets its code page back at the end.
TEST(KeysOnConsole, AConsoleLargerThanTheGridIsBlankAroundIt) {
    ConsoleRun run({.columns = 120, .rows = 30, .fill = '#', .codePage = 65001});
    run.type("wide.que\r");
    run.expectScreen("the first question");
    run.type(answers(Script{}) + " ");
    run.check(run.finish(), 0);
}

// The user scrolls the window up into the history while a question waits:
// the next key brings it back to the interview's rows, and the history is
// never painted over.
TEST(KeysOnConsole, AWindowScrolledIntoTheHistoryIsBroughtBackBeforeTheScreenIsDrawn) {
    ConsoleRun run({.history = 40});
    run.type("history.que\r");
    run.expectScreen("the first question");
    run.scroll(0);
    run.type("y");
    run.expectScreen("the window back at the interview, the key shown");
    run.checkKept('#', 40);
    run.press({0x1B, 0x01, 0x1B, 0}, {characterKey(0x1B)});
    run.type(answers(Script{}) + " ");
    ConsoleRun::Result result = run.finish();
    run.check(result, 0);
    EXPECT_EQ(result.history, "history kept");
}

// A control event (Ctrl-Break, or Ctrl-C from outside) is the same break.
TEST(KeysOnConsole, AControlEventBreaksTheRun) {
    ConsoleRun run;
    run.type("abc");
    run.expectScreen();  // the keys are taken before the event comes
    run.interrupt();
    run.expectScreen();
    run.type(" ");
    run.check(run.finish(), 130);
}

// question.exe as shipped, on the real clock: the path typed while the
// title holds for its second and a half waits in the console's buffer and
// is taken after it, the questionnaire is written, and the run waits at the
// end for the last key.
TEST(KeysOnConsole, TheShippedProgramHoldsTheTitleAndWaitsForTheLastKey) {
    ConsoleRun run({.shipped = true, .waitForPrompt = false});
    run.type("shipped.que\r");
    run.expectScreen("the first question, the path typed during the title");
    run.type(answers(Script{}));
    run.expectScreen("the credits, waiting for the last key");
    run.type(" ");
    ConsoleRun::Result result = run.finish();
    run.check(result, 0);
    EXPECT_EQ(result.bells, -1) << "the shipped program counts no bells";
}

}  // namespace
}  // namespace question::test
