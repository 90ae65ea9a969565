// The line editor: the key table and its insert-mode effects, the pending
// groups of typed-ahead characters and the 255 limit, the echo on the grid
// (wrap, scroll, blanks over a shortened text), ending the line, the break,
// the end of redirected input and the four echo combinations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/LineEditor.h"
#include "console/Screen.h"
#include "errors/RunTimeError.h"
#include "support/FakeProcess.h"
#include "support/RedirectedBytes.h"
#include "support/ScreenText.h"
#include "support/ScriptedKeys.h"

namespace question::test {
namespace {

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

// "0123456789" over and over, so every cell tells which index it shows.
std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + i % 10));
    return text;
}

// Takes an int so that codes above 127 can be written as plain numbers, as in ch(253), and narrows
// it to the byte that characterKey wants. Codes below 32 make the control keys: ch(13) is Enter,
// ch(8) Backspace and ch(27) Esc.
Key ch(int code, std::uint8_t modifiers = 0) { return characterKey(static_cast<std::uint8_t>(code), modifiers); }
Key named(KeyCode code, std::uint8_t modifiers = 0) { return namedKey(code, modifiers); }

// Makes one key per character, control codes included, so the "\r" in typed("more\r") is the Enter
// that ends a read. No grouping happens here; how the keys arrive is decided by the fixture's
// Arrival.
std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(ch(static_cast<unsigned char>(c)));
    return keys;
}

// Lets a test write a key sequence as a sum. The left side is taken by value, so the sum grows in
// that copy and the operands keep their keys. Single keys have to be wrapped as std::vector{home},
// because a bare braced list cannot be an operand of +.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Puts an editor on a fake process, scripted keys and a cleared screen. There are two ways to
// drive it: script() followed by edit() runs the editor's own read loop, while editor.begin()
// followed by steps() feeds keys by hand and leaves line() open to inspection between them.
struct EditorFixture {
    explicit EditorFixture(Arrival arrival = Arrival::OneAtATime, bool inputRedirected = false,
                           bool outputRedirected = false, int columns = 80, int rows = 25)
        : display(columns, rows),
          keys(arrival),
          process(inputRedirected, outputRedirected),
          screen(display, process),
          editor(screen, keys, process) {
        screen.clearScreen();
    }
    // Output before the read, so the read starts where it stops.
    void prompt(std::string_view text) {
        // Goes through drawGlyph one character at a time, and the cursor stays where the last one
        // left it. A prompt of 80 characters therefore fills its row, and the answer begins at
        // column 1 of the next one.
        for (char c : text) screen.drawGlyph(static_cast<std::uint8_t>(c));
    }
    void script(const std::vector<Key>& sequence) {
        for (const Key& key : sequence) keys.press(key);
    }
    // Ends only with an Enter, an exception, or whatever the key source does when the script runs
    // out, so a script for a normal read needs its own ch(13) or "\r".
    std::string edit() { return editor.editLine(); }
    // Drives the step function key by key, as the loop does for keys typed
    // one at a time; true when the line ended.
    bool steps(const std::vector<Key>& sequence) {
        for (const Key& key : sequence) {
            // Stops at the key that ends the line, without settling; keys that follow it in the
            // sequence are not fed to the editor.
            if (editor.step(key)) return true;
            // Settling after each key makes every character a group of its own, so line() and the
            // grid are up to date before the next key. It also decides what the limit does: 256
            // typed characters leave 255 and one bell here, where groups of 16 would leave 240.
            editor.settle();
        }
        return false;
    }
    std::pair<int, int> cursor() const { return {screen.cursorRow(), screen.cursorColumn()}; }

    // Members are built in the order of declaration, so display, keys and process have to stand
    // above screen, and screen above editor, whose constructors are given them. Moving one below
    // its user would hand over an object that is not yet built.
    TextDisplay display;
    ScriptedKeys keys;
    FakeProcess process;
    Screen screen;
    LineEditor editor;
};

// ---------------------------------------------------------------------------
// The key table
// ---------------------------------------------------------------------------

struct KeyCase {
    // Becomes part of the test's name through the generator at the instantiation. GoogleTest wants
    // such names unique within the suite and made of letters and digits, which is why the keys are
    // spelled out, as in CtrlRightBracket.
    const char* name;
    Key key;
    EditAction action;
    // What the key does to insert mode whatever its action: Off ends it, Kept leaves it alone,
    // Toggles reverses it.
    InsertEffect insert;
};

using enum EditAction;
using enum InsertEffect;

// The PC keys as the sysop knows them, independent of how the table is laid out.
const KeyCase keyCases[] = {
    {"Enter", ch(13), EndLine, Off},
    {"Backspace", ch(8), Backspace, Kept},
    {"Del", named(keyDelete), DeleteChar, Kept},
    {"Left", named(keyLeft), Left, Off},
    {"CtrlRightBracket", ch(29), Left, Off},
    {"Right", named(keyRight), Right, Off},
    {"CtrlBackslash", ch(28), Right, Off},
    {"Home", named(keyHome), Home, Off},
    {"CtrlK", ch(11), Home, Off},
    {"End", named(keyEnd), End, Off},
    {"CtrlN", ch(14), End, Off},
    {"CtrlLeft", named(keyLeft, modCtrl), WordLeft, Off},
    {"CtrlB", ch(2), WordLeft, Off},
    {"CtrlRight", named(keyRight, modCtrl), WordRight, Off},
    {"CtrlF", ch(6), WordRight, Off},
    {"CtrlEnd", named(keyEnd, modCtrl), EraseToEnd, Off},
    {"CtrlE", ch(5), EraseToEnd, Off},
    {"Esc", ch(27), EraseAll, Off},
    {"CtrlU", ch(21), EraseAll, Off},
    {"Tab", ch(9), Tab, Kept},
    {"Ins", named(keyInsert), ToggleInsert, Toggles},
    {"CtrlR", ch(18), ToggleInsert, Toggles},
    {"CtrlT", ch(20), ToggleLegend, Kept},
    {"CtrlJ", ch(10), Nothing, Off},
    {"CtrlC", ch(3), Break, Kept},
    {"CtrlBreak", named(keyBreak), Break, Kept},
    {"CtrlG", ch(7), Bell, Kept},
    {"CtrlL", ch(12), Bell, Kept},
    {"Ctrl6", ch(30), Bell, Kept},
    {"CtrlHyphen", ch(31), Bell, Kept},
    {"Up", named(keyUp), Bell, Kept},
    {"Down", named(keyDown), Bell, Kept},
    {"CtrlHome", named(keyHome, modCtrl), Bell, Kept},
    {"PgUp", named(keyPageUp), Bell, Kept},
    {"PgDn", named(keyPageDown), Bell, Kept},
    {"CtrlPgUp", named(keyPageUp, modCtrl), Bell, Kept},
    {"CtrlPgDn", named(keyPageDown, modCtrl), Bell, Kept},
    {"ShiftTab", named(keyShiftTab), Bell, Kept},
    {"Ctrl2", named(keyCtrl2), Bell, Kept},
    {"CtrlPrtSc", named(keyCtrlPrtSc), Bell, Kept},
    {"Unmappable", named(keyUnmappable), Bell, Kept},
    {"AltSmallA", ch('a', modAlt), Bell, Kept},
    {"AltZ", ch('Z', modAlt), Bell, Kept},
    {"Alt5", ch('5', modAlt), Bell, Kept},
    {"AltHyphen", ch('-', modAlt), Bell, Kept},
    {"AltEquals", ch('=', modAlt), Bell, Kept},
    {"ShiftF1", named(keyF1, modShift), Bell, Kept},
    {"CtrlF5", named(keyF5, modCtrl), Bell, Kept},
    {"AltF12", named(keyF12, modAlt), Bell, Kept},
    {"F1", named(keyF1), Nothing, Kept},
    {"F10", named(keyF10), Nothing, Kept},
    {"F12", named(keyF12), Nothing, Kept},
    {"ShiftUp", named(keyUp, modShift), Nothing, Kept},
    {"CtrlShiftLeft", named(keyLeft, modCtrl | modShift), Nothing, Kept},
    {"AltComma", ch(',', modAlt), Nothing, Kept},
    {"AltEsc", ch(27, modAlt), Nothing, Kept},
    {"Blank", ch(' '), Type, Kept},
    {"SmallA", ch('a'), Type, Kept},
    {"ShiftedA", ch('A', modShift), Type, Kept},
    {"CtrlBackspace", ch(127), Type, Kept},
    {"Code128", ch(128), Type, Kept},
    {"Code252", ch(252), Type, Kept},
    {"Code254", ch(254), Type, Kept},
    {"Code255", ch(255), Type, Kept},
    {"CtrlA", ch(1), Type, Kept},
    {"CtrlD", ch(4), Type, Kept},
    {"CtrlO", ch(15), Type, Kept},
    {"CtrlP", ch(16), Type, Kept},
    {"CtrlQ", ch(17), Type, Kept},
    {"CtrlS", ch(19), Type, Kept},
    {"CtrlV", ch(22), Type, Kept},
    {"CtrlW", ch(23), Type, Kept},
    {"CtrlX", ch(24), Type, Kept},
    {"CtrlY", ch(25), Type, Kept},
    {"CtrlZ", ch(26), Type, Kept},
    {"AltKeypad253", ch(253), Drop, Kept},
    {"EnhancedMark224", ch(224), Drop, Kept},
    {"EnhancedMark240", ch(240), Drop, Kept},
    {"Code0", ch(0), Drop, Kept},
};

class KeyTableCase : public ::testing::TestWithParam<KeyCase> {};

// Checks the lookup by key, not by row number, so rows may be moved in the table as long as each
// key still finds the same action and the same insert effect.
TEST_P(KeyTableCase, ActionAndInsertEffect) {
    const KeyCase& c = GetParam();
    const KeyBinding& binding = bindingFor(c.key);
    EXPECT_EQ(binding.action, c.action);
    EXPECT_EQ(binding.insert, c.insert);
}

INSTANTIATE_TEST_SUITE_P(PcKeys, KeyTableCase, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key that the row matches: its first code with its modifiers.
Key representative(const KeyBinding& binding) {
    // Built straight from the row, so a row for a range of codes is represented by the lowest one
    // it names in keys.first.
    Key key{binding.keys.first, binding.keys.modifiers, {}};
    // A row that takes any modifiers is tried with F1 under Shift, Ctrl and Alt at once, whatever
    // its own first code is. Each such row yields this same key, so the reachability test can pass
    // with at most one row of that kind in the table.
    if (binding.keys.anyModifiers) key = named(keyF1, modShift | modCtrl | modAlt);
    return key;
}

// Compares addresses, not contents: bindingFor has to return a reference to the very row the key
// was made from. Two rows may hold the same action, so equal contents would not show that an
// earlier row had caught the key.
TEST(KeyTable, EveryRowIsReachable) {
    std::span<const KeyBinding> table = keyTable();
    for (std::size_t row = 0; row < table.size(); ++row)
        EXPECT_EQ(&bindingFor(representative(table[row])), &table[row]) << "row " << row << " is shadowed";
}

TEST(KeyTable, EveryCharacterCodeHasItsOwnRow) {
    // Only keys that yield no character code may fall through to the last row.
    const KeyBinding* catchAll = &keyTable().back();
    // Runs over the plain codes without modifiers. Codes that cannot be typed, such as 0, 224, 240
    // and 253, need rows too: they are dropped by a row of their own and do not reach the last
    // one.
    for (int code = 0; code <= 255; ++code) EXPECT_NE(&bindingFor(ch(code)), catchAll) << "code " << code;
}

// Walks the table with the editor itself: every row's key, pressed in insert
// mode and in overwrite mode, leaves the mode as the row says.
TEST(KeyTable, InsertModeAfterEveryRow) {
    for (const KeyBinding& binding : keyTable()) {
        for (bool insertBefore : {false, true}) {
            // A fresh editor for each row and mode, since the key under test may erase the text,
            // end the line or throw, and nothing of that may carry over to the next round.
            EditorFixture f;
            f.editor.begin();
            // Leaves the cursor at index 2 of "abcd", so keys that move or delete have text on
            // both sides to work on.
            f.steps(typed("abcd") + std::vector<Key>{named(keyLeft), named(keyLeft)});
            // Ins has to come after the two Lefts, because Left ends insert mode. Pressed before
            // them it would be undone, and the ASSERT below would stop the test.
            if (insertBefore) f.steps({named(keyInsert)});
            ASSERT_EQ(f.editor.line().insertMode, insertBefore);
            Key key = representative(binding);
            // A break leaves step() as an exception. The catch accepts it only from a row whose
            // action is Break, and the mode is then checked as for the other rows, since line()
            // can still be read after the throw.
            try {
                f.steps({key});
            } catch (const BreakRequest&) {
                EXPECT_EQ(binding.action, Break);
            }
            // Off gives overwrite from either start, Kept gives back the mode before the key, and
            // what remains, Toggles, gives its opposite. Starting from insert mode, Left therefore
            // expects false, Del true and Ins false.
            bool expected = binding.insert == Off ? false : binding.insert == Kept ? insertBefore : !insertBefore;
            EXPECT_EQ(f.editor.line().insertMode, expected)
                << "key code " << key.code << " modifiers " << int(key.modifiers) << " from "
                << (insertBefore ? "insert" : "overwrite");
        }
    }
}

// ---------------------------------------------------------------------------
// Editing: text, cursor index and insert mode after a key sequence
// ---------------------------------------------------------------------------

struct EditCase {
    const char* name;
    std::vector<Key> keys;
    std::string text;
    // An index into the text, counted from 0 and not a screen column. It equals the length of the
    // text when the cursor stands behind the last character.
    std::size_t cursor;
    bool insertMode;
    // The exact number of bells for the whole sequence. Cases that leave it out assert that no key
    // in them sounded one.
    int bells = 0;
};

class EditSequence : public ::testing::TestWithParam<EditCase> {};

// Feeds the keys through steps(), so the state is read while the line is still open. The
// ASSERT_FALSE keeps Enter out of these cases, as a key that ended the line would leave the rest
// of the sequence unread.
TEST_P(EditSequence, TextCursorAndMode) {
    const EditCase& c = GetParam();
    EditorFixture f;
    f.editor.begin();
    ASSERT_FALSE(f.steps(c.keys));
    EXPECT_EQ(f.editor.line().text, c.text);
    EXPECT_EQ(f.editor.line().cursor, c.cursor);
    EXPECT_EQ(f.editor.line().insertMode, c.insertMode);
    EXPECT_EQ(f.process.bells, c.bells);
}

// Shorthands for the sequences below. The small first letter matters: using enum has already
// brought in EditAction's Left, Right, Home and End, which are actions and not keys.
const Key left = named(keyLeft), right = named(keyRight), home = named(keyHome), end = named(keyEnd);
const Key ins = named(keyInsert), del = named(keyDelete), backspace = ch(8), tab = ch(9);
const Key wordLeft = named(keyLeft, modCtrl), wordRight = named(keyRight, modCtrl);

// Tab fills up to the next index divisible by 8: from 3 it types 5 blanks, from 8 it types 8, and
// from 247 it types 1. From 250 it would type 6 and reach 256, so nothing goes in and the bell
// sounds once. The limit concerns only keys that lengthen the text: at 255 characters overwriting
// still replaces, while a blank typed by Right at the end is refused.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditSequence,
    ::testing::Values(
        EditCase{"TypingAppends", typed("abc"), "abc", 3, false},
        EditCase{"OverwriteReplacesUnderTheCursor", typed("abcd") + std::vector{home} + typed("XY"), "XYcd", 2, false},
        EditCase{"OverwriteLengthensAtTheEnd", typed("abcd") + std::vector{left} + typed("XYZ"), "abcXYZ", 6, false},
        EditCase{"InsertMovesTheRestRight", typed("abcd") + std::vector{left, left, ins} + typed("XY"), "abXYcd", 4,
                 true},
        EditCase{"CtrlRTogglesInsertToo", typed("abcd") + std::vector{home, ch(18)} + typed("X"), "Xabcd", 1, true},
        EditCase{"InsTwiceIsOverwriteAgain", typed("abcd") + std::vector{home, ins, ins} + typed("X"), "Xbcd", 1,
                 false},
        EditCase{"BackspaceDeletesBeforeTheCursor", typed("abcd") + std::vector{left, backspace}, "abd", 2, false},
        EditCase{"BackspaceAtIndexZeroDeletesUnderTheCursor", typed("abc") + std::vector{home, backspace}, "bc", 0,
                 false},
        EditCase{"BackspaceOnEmptyTextDoesNothing", {backspace}, "", 0, false},
        EditCase{"BackspaceKeepsInsertMode", typed("abc") + std::vector{ins, backspace}, "ab", 2, true},
        EditCase{"DelDeletesUnderTheCursor", typed("abcd") + std::vector{home, right, del}, "acd", 1, false},
        EditCase{"DelAtTheEndDoesNothing", typed("abc") + std::vector{del}, "abc", 3, false},
        EditCase{"DelKeepsInsertMode", typed("abc") + std::vector{home, ins, del}, "bc", 0, true},
        EditCase{"LeftAtIndexZeroDoesNothing", typed("ab") + std::vector{home, left}, "ab", 0, false},
        EditCase{"CtrlRightBracketMovesLeft", typed("ab") + std::vector{ch(29)}, "ab", 1, false},
        EditCase{"RightMovesForward", typed("abc") + std::vector{home, right, right}, "abc", 2, false},
        EditCase{"CtrlBackslashMovesRight", typed("abc") + std::vector{home, ch(28)}, "abc", 1, false},
        EditCase{"RightAtTheEndTypesABlank", typed("ab") + std::vector{right}, "ab ", 3, false},
        EditCase{"RightAtTheEndInInsertModeTypesABlankAndEndsInsert", typed("ab") + std::vector{ins, right}, "ab ", 3,
                 false},
        EditCase{"HomeAndEnd", typed("abc") + std::vector{home, right, end}, "abc", 3, false},
        EditCase{"CtrlKAndCtrlN", typed("abc") + std::vector{ch(11)} + std::vector{ch(14), left, ch(11)}, "abc", 0,
                 false},
        EditCase{"LeftEndsInsertMode", typed("abc") + std::vector{ins, left}, "abc", 2, false},
        EditCase{"WordLeftFromTheEnd", typed("one two  three") + std::vector{wordLeft}, "one two  three", 9, false},
        EditCase{"WordLeftTwice", typed("one two  three") + std::vector{wordLeft, wordLeft}, "one two  three", 4,
                 false},
        EditCase{"WordLeftStopsAtIndexZero", typed("one two") + std::vector{wordLeft, wordLeft, wordLeft}, "one two", 0,
                 false},
        EditCase{"WordLeftFromInsideAWordGoesToItsStart", typed("one two") + std::vector{left, ch(2)}, "one two", 4,
                 false},
        EditCase{"WordLeftOverLeadingSeparators", typed("  ,ab") + std::vector{home, right, ch(2)}, "  ,ab", 0, false},
        EditCase{"WordRightFromTheStart", typed("one two  three") + std::vector{home, wordRight}, "one two  three", 4,
                 false},
        EditCase{"WordRightSkipsManySeparators", typed("one two  three") + std::vector{home, wordRight, ch(6)},
                 "one two  three", 9, false},
        EditCase{"WordRightStopsAtTheEnd", typed("one two.") + std::vector{home, wordRight, wordRight, wordRight},
                 "one two.", 8, false},
        EditCase{"WordCharactersAreLettersAndDigitsOnly", typed("a_b9c-d") + std::vector{home, wordRight}, "a_b9c-d", 2,
                 false},
        EditCase{"WordRightEndsInsertMode", typed("ab cd") + std::vector{home, ins, wordRight}, "ab cd", 3, false},
        EditCase{"CtrlEndErasesToTheEnd", typed("abcdef") + std::vector{home, right, right, named(keyEnd, modCtrl)},
                 "ab", 2, false},
        EditCase{"CtrlEErasesToTheEnd", typed("abcdef") + std::vector{left, left, ch(5)}, "abcd", 4, false},
        EditCase{"CtrlEEndsInsertMode", typed("abc") + std::vector{ins, home, ins, ch(5)}, "", 0, false},
        EditCase{"EscErasesEverything", typed("abc") + std::vector{left, ch(27)}, "", 0, false},
        EditCase{"CtrlUErasesEverything", typed("abc") + std::vector{ins, ch(21)}, "", 0, false},
        EditCase{"TabAtIndexThreeTypesFiveBlanks", typed("abc") + std::vector{tab}, "abc     ", 8, false},
        EditCase{"TabAtIndexEightTypesEight", typed("abcdefgh") + std::vector{tab}, "abcdefgh        ", 16, false},
        EditCase{"TabAtIndexZero", {tab}, repeat(' ', 8), 8, false},
        EditCase{"TabOverwritesMidText", typed("abcdefghij") + std::vector{home, right, tab}, "a       ij", 8, false},
        EditCase{"TabInsertsInInsertMode", typed("abcd") + std::vector{home, right, ins, tab}, "a       bcd", 8, true},
        EditCase{"TypedCharactersKeepInsertMode", typed("ab") + std::vector{home, ins} + typed("x"), "xab", 1, true},
        EditCase{"CtrlTKeepsInsertMode", typed("ab") + std::vector{ins, ch(20)}, "ab", 2, true},
        EditCase{"CtrlJDoesNothingButEndsInsert", typed("ab") + std::vector{ins, ch(10)}, "ab", 2, false},
        EditCase{"FunctionKeysDoNothing", typed("ab") + std::vector{named(keyF1), named(keyF6), named(keyF12)}, "ab", 2,
                 false},
        EditCase{"UpDownAndPgUpSoundTheBell", typed("ab") + std::vector{named(keyUp), named(keyDown), named(keyPageUp)},
                 "ab", 2, false, 3},
        EditCase{"BellKeysKeepInsertMode", typed("ab") + std::vector{ins, named(keyPageDown), ch('q', modAlt), ch(7)},
                 "ab", 2, true, 3},
        EditCase{"ModifiedFunctionKeysSoundTheBell",
                 std::vector{named(keyF2, modShift), named(keyF3, modCtrl), named(keyF4, modAlt)}, "", 0, false, 3},
        EditCase{"TypedControlCodesEnterTheText",
                 std::vector{ch(1), ch(4), ch(15), ch(16), ch(17), ch(19), ch(22), ch(26), ch(127)},
                 "\x01\x04\x0F\x10\x11\x13\x16\x1A\x7F", 9, false},
        EditCase{"HighCodesEnterTheText", std::vector{ch(128), ch(200), ch(254), ch(255)}, "\x80\xC8\xFE\xFF", 4,
                 false},
        EditCase{"ThreeCodesCannotBeTyped", typed("a") + std::vector{ch(253), ch(224), ch(240), ch(0)} + typed("b"),
                 "ab", 2, false},
        EditCase{"AltWithOtherCharactersDoesNothing", typed("a") + std::vector{ch(',', modAlt)}, "a", 1, false},
        // The 255 limit.
        EditCase{"The255thCharacterIsAccepted", typed(repeat('a', 255)), repeat('a', 255), 255, false},
        EditCase{"The256thCharacterBells", typed(repeat('a', 256)), repeat('a', 255), 255, false, 1},
        EditCase{"The256thBellsInInsertModeMidText",
                 typed(repeat('a', 255)) + std::vector{home, right, ins} + typed("X"), repeat('a', 255), 1, true, 1},
        EditCase{"OverwriteAtTheLimitStillReplaces", typed(repeat('a', 255)) + std::vector{home} + typed("XY"),
                 "XY" + repeat('a', 253), 2, false},
        EditCase{"RightAtTheEndOf255Bells", typed(repeat('a', 255)) + std::vector{right}, repeat('a', 255), 255, false,
                 1},
        EditCase{"RightAtTheEndOf254TypesTheLastBlank", typed(repeat('a', 254)) + std::vector{right},
                 repeat('a', 254) + " ", 255, false},
        EditCase{"TabThatWouldPassTheLimitIsRefusedWhole", typed(repeat('a', 250)) + std::vector{tab}, repeat('a', 250),
                 250, false, 1},
        EditCase{"TabNearTheLimitThatFits", typed(repeat('a', 247)) + std::vector{tab}, repeat('a', 247) + " ", 248,
                 false},
        EditCase{"TabInsertedPastTheLimitIsRefused", typed(repeat('a', 250)) + std::vector{home, ins, tab},
                 repeat('a', 250), 0, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditorRead, EveryReadStartsInOverwriteMode) {
    EditorFixture f;
    f.script(typed("abc") + std::vector{home, ins} + typed("x") + std::vector{ch(13)});
    EXPECT_EQ(f.edit(), "xabc");
    // The same keys without Ins: x now replaces the a and gives "xbc". Insert mode carried over
    // from the first read would give "xabc" again.
    f.script(typed("abc") + std::vector{home} + typed("x") + std::vector{ch(13)});
    EXPECT_EQ(f.edit(), "xbc");
}

// Ctrl+Left puts the cursor at index 6, before "world". Enter takes the text on both sides of the
// cursor and does not cut it there.
TEST(LineEditorRead, EnterMidTextReturnsTheWholeText) {
    EditorFixture f;
    f.script(typed("hello world") + std::vector{wordLeft, ch(13)});
    EXPECT_EQ(f.edit(), "hello world");
}

// Uses begin() and steps() where the other tests of this group call edit(), so that a true result
// shows Enter ending the line, and line() then shows the mode it left behind.
TEST(LineEditorRead, EnterEndsInsertMode) {
    EditorFixture f;
    f.editor.begin();
    EXPECT_TRUE(f.steps(typed("ab") + std::vector{ins, ch(13)}));
    EXPECT_FALSE(f.editor.line().insertMode);
}

TEST(LineEditorRead, KeysAfterEnterStayWaitingForTheNextRead) {
    EditorFixture f(Arrival::TypedAhead);
    f.keys.type("ab\rcd\r");
    EXPECT_EQ(f.edit(), "ab");
    // Six keys were queued and the first read may take just a, b and Enter. Keys are already
    // waiting at that moment, so a read that collected them beyond Enter would swallow part of the
    // next answer.
    EXPECT_EQ(f.keys.remaining(), 3u);
    EXPECT_EQ(f.edit(), "cd");
}

// ---------------------------------------------------------------------------
// Pending groups
// ---------------------------------------------------------------------------

struct GroupCase {
    const char* name;
    // Decides the grouping at the keyboard: with OneAtATime each character is a group of its own,
    // with TypedAhead the waiting characters are gathered into groups of up to 16.
    Arrival arrival;
    bool inputRedirected;
    std::string typed;
    std::string text;
    int bells;
};

class PendingGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(PendingGroups, AreAcceptedOrRefusedWhole) {
    const GroupCase& c = GetParam();
    EditorFixture f(c.arrival, c.inputRedirected);
    // Adds the Enter here, so a case lists just the answer. Enter also brings in the last group,
    // which may hold fewer than 16 characters.
    f.keys.type(c.typed).type("\r");
    EXPECT_EQ(f.edit(), c.text);
    EXPECT_EQ(f.process.bells, c.bells);
}

// A refused group is lost whole, including characters that would have fitted. For 250 a's and
// "bcdefg" typed ahead, fifteen groups make 240; the sixteenth is the last ten a's with the six
// letters and would make 256, so 240 a's remain. One at a time, the same input loses only the g. A
// refusal does not close the line: after 256 a's, the next 14 characters still fit, as 240 + 14 is
// 254.
INSTANTIATE_TEST_SUITE_P(
    Limit, PendingGroups,
    ::testing::Values(
        // One at a time: every character is its own group.
        GroupCase{"OneAtATime256", Arrival::OneAtATime, false, repeat('a', 256), repeat('a', 255), 1},
        GroupCase{"OneAtATime250Then6", Arrival::OneAtATime, false, repeat('a', 250) + "bcdefg",
                  repeat('a', 250) + "bcdef", 1},
        // Typed ahead: groups of 16; the sixteenth group would make 256.
        GroupCase{"TypedAhead255", Arrival::TypedAhead, false, repeat('a', 255), repeat('a', 255), 0},
        GroupCase{"TypedAhead256", Arrival::TypedAhead, false, repeat('a', 256), repeat('a', 240), 1},
        GroupCase{"TypedAhead250Then6", Arrival::TypedAhead, false, repeat('a', 250) + "bcdefg", repeat('a', 240), 1},
        GroupCase{"TypedAheadGroupsAfterARefusalStillGoIn", Arrival::TypedAhead, false,
                  repeat('a', 256) + "bcdefghijklmno", repeat('a', 240) + "bcdefghijklmno", 1},
        // Redirected input takes groups of 16 even when no key is waiting.
        GroupCase{"Redirected256", Arrival::OneAtATime, true, repeat('a', 256), repeat('a', 240), 1},
        GroupCase{"Redirected255", Arrival::OneAtATime, true, repeat('a', 255), repeat('a', 255), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Redirected input: an answer that passes the limit stays as the groups
// left it, and standard error learns which input line lost how many
// characters.
TEST(OverLongInput, LineAndDroppedCountGoToStandardError) {
    EditorFixture f(Arrival::OneAtATime, true, true);
    std::string text;
    // The alphabet repeats every 26 characters and the groups are 16 long, so the comparison below
    // shows which groups were lost and not merely how many characters.
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
    // Four input lines. On the third, the 255 x's just fit, and the Tab at index 255 would add one
    // blank, since 255 is one short of a multiple of 8. That blank is refused and reported as 1
    // character.
    f.keys.type("first\r").type(text + "\r").type(repeat('x', 255) + "\t\r").type("last\r");
    EXPECT_EQ(f.edit(), "first");
    // Characters 1-240 and 289-300: groups 16 to 18 would pass 255.
    EXPECT_EQ(f.edit(), text.substr(0, 240) + text.substr(288));
    EXPECT_EQ(f.edit(), repeat('x', 255));
    EXPECT_EQ(f.edit(), "last");
    // The whole list is compared, so it also shows that the first and last lines, which lost
    // nothing, are not reported. The parentheses around the vector keep the commas in its braces
    // from splitting the macro's arguments.
    EXPECT_EQ(f.process.diagnostics,
              (std::vector<std::string>{"question: input line 2: 48 characters dropped (an answer holds at most 255)",
                                        "question: input line 3: 1 character dropped (an answer holds at most 255)"}));
}

// The same overflow from a keyboard: the sixteenth group is refused with a bell, and standard
// error stays empty because the input is not redirected.
TEST(OverLongInput, NothingIsSaidAtTheKeyboard) {
    EditorFixture f(Arrival::TypedAhead);
    f.keys.type(repeat('a', 256) + "\r");
    EXPECT_EQ(f.edit(), repeat('a', 240));
    EXPECT_EQ(f.process.bells, 1);
    EXPECT_TRUE(f.process.diagnostics.empty());
}

TEST(PendingGroupsOrder, AnyOtherKeyPutsTheGroupInFirst) {
    EditorFixture f(Arrival::TypedAhead);
    // Traced: "abc" goes in before Left moves to index 2, X replaces the c and gives "abX", then
    // Home and Ins put "12" in front. If Left ran while "abc" was still waiting, it would act on
    // an empty text and the result would differ.
    f.script(typed("abc") + std::vector{left} + typed("X") + std::vector{home, ins} + typed("12") +
             std::vector{ch(13)});
    EXPECT_EQ(f.edit(), "12abX");
}

TEST(PendingGroupsOrder, ASeventeenthCharacterStartsANewGroup) {
    // 240 + 16 would pass the limit; 240 + 15 does not, so only the group of
    // sixteen is refused and the fifteen that follow it go in.
    EditorFixture f(Arrival::OneAtATime, true);
    f.keys.type(repeat('a', 240)).type(repeat('b', 16)).type(repeat('c', 15)).type("\r");
    EXPECT_EQ(f.edit(), repeat('a', 240) + repeat('c', 15));
    EXPECT_EQ(f.process.bells, 1);
}

// ---------------------------------------------------------------------------
// The echo on the grid
// ---------------------------------------------------------------------------

struct GridCase {
    const char* name;
    std::string prompt;
    std::vector<Key> keys;
    // Only the rows listed are compared, so a case names those its keys are meant to change or to
    // leave blank.
    std::vector<std::pair<int, std::string>> rows;  // row -> text, trailing blanks removed
    int cursorRow;
    int cursorColumn;  // screenWidth + 1 while a wrap is pending
    // Cases that scroll begin on row 24, the last row of the view on a screen of 25; row 25 stays
    // outside the scrolling.
    int startRow = 1;
};

class EchoGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(EchoGrid, CellsAndCursor) {
    const GridCase& c = GetParam();
    EditorFixture f;
    f.screen.setCursor(c.startRow, 1);
    f.prompt(c.prompt);
    // Has to follow the prompt: the read takes the cursor's place at this moment as the origin of
    // its text, and Home and Esc later return to it.
    f.editor.begin();
    ASSERT_FALSE(f.steps(c.keys));
    for (const auto& [row, text] : c.rows)
        EXPECT_EQ(rowText(f.display, row), text) << "row " << row << "\n" << dumpScreen(f.display);
    EXPECT_EQ(f.cursor(), std::make_pair(c.cursorRow, c.cursorColumn)) << dumpScreen(f.display);
    // Holds for every case, those that scroll included: the answer moves the rows above and never
    // runs into the bottom row, which is kept for the legend.
    EXPECT_EQ(rowText(f.display, 25), "");
}

// The scrolling cases count like this: "P: " takes 3 cells of row 24, so 77 of the 100 digits fill
// it and the other 23 wrap. The view scrolls once, the prompt ends up on row 23, the rest stands
// on row 24 and the cursor is at column 24. Home then goes to row 23, column 4. Inserting a Z
// there leaves room for 76 digits on the first row and pushes 24 onto the second.
INSTANTIATE_TEST_SUITE_P(
    Display, EchoGrid,
    ::testing::Values(
        GridCase{"TextFollowsThePrompt", "Name: ", typed("Bob"), {{1, "Name: Bob"}}, 1, 10},
        GridCase{"BackspaceBlanksTheFreedCell", "> ", typed("abc") + std::vector{backspace}, {{1, "> ab"}}, 1, 5},
        GridCase{"DelShiftsTheRestLeft", "> ", typed("abcd") + std::vector{home, del}, {{1, "> bcd"}}, 1, 3},
        GridCase{"InsertShiftsTheRestRight",
                 "> ",
                 typed("abcd") + std::vector{home, ins} + typed("XY"),
                 {{1, "> XYabcd"}},
                 1,
                 5},
        GridCase{"EscBlanksTheTextAndReturnsToTheOrigin", "> ", typed("abcd") + std::vector{ch(27)}, {{1, ">"}}, 1, 3},
        GridCase{"CtrlEBlanksTheRest", "> ", typed("abcd") + std::vector{left, left, ch(5)}, {{1, "> ab"}}, 1, 5},
        GridCase{"ControlCodesShowAsGlyphs", "", std::vector{ch(1), ch(26)}, {{1, "\x01\x1A"}}, 1, 3},
        GridCase{"TextWrapsToTheNextRow",
                 repeat('p', 75),
                 typed("0123456789"),
                 {{1, repeat('p', 75) + "01234"}, {2, "56789"}},
                 2,
                 6},
        GridCase{"AFullRowLeavesTheWrapPending", "", typed(repeat('x', 80)), {{1, repeat('x', 80)}, {2, ""}}, 1, 81},
        GridCase{"OneMoreWraps", "", typed(repeat('x', 81)), {{1, repeat('x', 80)}, {2, "x"}}, 2, 2},
        GridCase{"LeftFromColumnOneGoesToTheRowAbove",
                 "",
                 typed(repeat('x', 81)) + std::vector{left, left},
                 {{2, "x"}},
                 1,
                 80},
        GridCase{
            "LeftOntoTheFirstCellOfTheSecondRow", "", typed(repeat('x', 81)) + std::vector{left}, {{2, "x"}}, 2, 1},
        GridCase{"EndOfAFullRowIsPendingAgain", "", typed(repeat('x', 80)) + std::vector{home, end}, {{2, ""}}, 1, 81},
        GridCase{"APromptThatFillsTheRowStartsTheTextBelow",
                 repeat('p', 80),
                 typed("ab"),
                 {{1, repeat('p', 80)}, {2, "ab"}},
                 2,
                 3},
        GridCase{
            "HomeAfterAFullPromptIsTheSecondRow", repeat('p', 80), typed("ab") + std::vector{home}, {{2, "ab"}}, 2, 1},
        GridCase{"ShorteningAcrossRowsBlanksTheSecondRow",
                 "",
                 typed(repeat('x', 85)) + std::vector{home, right, ch(5)},
                 {{1, "x"}, {2, ""}},
                 1,
                 2},
        GridCase{"DelAcrossTheRowBoundary",
                 "",
                 typed(digits(82)) + std::vector{home, del},
                 {{1, digits(81).substr(1)}, {2, "1"}},
                 1,
                 1},
        // At the bottom of the view the text scrolls it, and the origin moves
        // up with it.
        GridCase{"TypingPastRow24ScrollsTheView",
                 "P: ",
                 typed(digits(100)),
                 {{23, "P: " + digits(77)}, {24, digits(100).substr(77)}},
                 24,
                 24,
                 24},
        GridCase{"HomeAfterAScrollGoesToTheMovedOrigin",
                 "P: ",
                 typed(digits(100)) + std::vector{home},
                 {{23, "P: " + digits(77)}},
                 23,
                 4,
                 24},
        GridCase{"InsertAfterAScrollRewritesBothRows",
                 "P: ",
                 typed(digits(100)) + std::vector{home, ins} + typed("Z"),
                 {{23, "P: Z" + digits(76)}, {24, digits(100).substr(76)}},
                 23,
                 5,
                 24},
        GridCase{"EscAfterAScrollBlanksBothRows",
                 "P: ",
                 typed(digits(100)) + std::vector{ch(27)},
                 {{23, "P:"}, {24, ""}},
                 23,
                 4,
                 24},
        GridCase{"PromptFillingRow24ScrollsOnTheFirstCharacter",
                 repeat('p', 80),
                 typed("ab"),
                 {{23, repeat('p', 80)}, {24, "ab"}},
                 24,
                 3,
                 24}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one answer through typing, Home, overwriting, inserting, End and Esc while its start
// lies above the view. The steps build on each other, since the scroll count and the text left by
// one are the starting point of the next.
TEST(EchoScrolledOff, TheCursorStaysOnTheTopRowAboveTheView) {
    // A 20-column screen with a view of four rows: a 100-character answer
    // begun on the bottom row pushes its first row off the top.
    EditorFixture f(Arrival::OneAtATime, false, false, 20, 5);
    f.screen.setCursor(4, 1);
    f.editor.begin();
    f.steps(typed(digits(100)));
    // A hundred characters fill five rows of 20. Begun on row 4 they would reach row 8, so the
    // view scrolls by 4 and the origin ends up on row 0, just above the top. Screen row r then
    // shows the text from index 20 * r.
    ASSERT_EQ(f.screen.scrollCount(), 4);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(rowText(f.display, row), digits(100).substr(20 * row, 20));
    // Index 100 lies behind a full row, so the cursor waits at column 21 with the wrap pending and
    // no further scroll has happened.
    EXPECT_EQ(f.cursor(), std::make_pair(4, 21));

    f.steps({home});
    // Index 0 belongs on row 0, which cannot be shown, so the cursor stands on row 1 in the column
    // it would have had. The index in line() stays exact; only the place on the screen is held
    // back.
    EXPECT_EQ(f.cursor(), std::make_pair(1, 1));
    EXPECT_EQ(f.editor.line().cursor, 0u);

    // Overwriting a character that has scrolled away changes nothing visible.
    f.steps(typed("X"));
    EXPECT_EQ(f.editor.line().text, "X" + digits(100).substr(1));
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(rowText(f.display, row), digits(100).substr(20 * row, 20));
    // The next index is 1, which is column 2 of the hidden row. The column follows the text
    // although the row is held at the top.
    EXPECT_EQ(f.cursor(), std::make_pair(1, 2));

    // Inserting there moves every visible character one cell on, and the
    // longer text scrolls the view once more.
    f.steps({ins});
    f.steps(typed("Y"));
    std::string text = "XY" + digits(100).substr(1);
    ASSERT_EQ(f.editor.line().text, text);
    // The insertion makes 101 characters, so a sixth row is needed and the view scrolls a fifth
    // time. The origin is now on row -1: screen row r shows the text from index 20 * (r + 1), and
    // row 4 holds the single character at index 100.
    EXPECT_EQ(f.screen.scrollCount(), 5);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(rowText(f.display, row), text.substr(20 * (row + 1), 20));
    EXPECT_EQ(rowText(f.display, 4), text.substr(100));
    EXPECT_EQ(f.cursor(), std::make_pair(1, 3));

    f.steps({end});
    // End goes to index 101, the second cell of the sixth text row, which is column 2 of screen
    // row 4.
    EXPECT_EQ(f.cursor(), std::make_pair(4, 2));

    // Erasing everything blanks what is visible; the cursor goes to the top.
    f.steps({ch(27)});
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(rowText(f.display, row), "");
    EXPECT_EQ(f.cursor(), std::make_pair(1, 1));
}

// ---------------------------------------------------------------------------
// Cursor shape, legend
// ---------------------------------------------------------------------------

// Records what the display showed of the cursor at each wait for a key.
class WatchingKeys : public KeySource {
public:
    WatchingKeys(ScriptedKeys& keys, const TextDisplay& display) : keys_(keys), display_(display) {}
    // Looks at the display before passing the call on, so each entry is the cursor as the user
    // sees it while the editor waits, shaped by the keys handled so far and not by the one about
    // to come.
    Key waitKey() override {
        seen.push_back({display_.cursorVisible(), display_.cursorShape()});
        return keys_.waitKey();
    }
    bool keyWaiting() override { return keys_.keyWaiting(); }
    void discardTypeAhead() override { keys_.discardTypeAhead(); }

    std::vector<std::pair<bool, CursorShape>> seen;

private:
    // Both are references to the fixture's own objects, so the watcher has to be used within the
    // life of that fixture.
    ScriptedKeys& keys_;
    const TextDisplay& display_;
};

TEST(CursorShape, FollowsTheModeWhileWaitingAndIsHiddenOtherwise) {
    EditorFixture f;
    WatchingKeys watching(f.keys, f.display);
    // A second editor on the same screen, because the fixture's own editor reads from f.keys
    // directly and its waits would not pass through the watcher.
    LineEditor editor(f.screen, watching, f.process);
    f.script(typed("a") + std::vector{ins} + typed("b") + std::vector{ins, ch(13)});
    EXPECT_EQ(editor.editLine(), "ab");
    using enum CursorShape;
    // One entry for each of the five keys a, Ins, b, Ins and Enter. The shape changes one entry
    // after the key that causes it: the second wait is the one that receives the first Ins and
    // still shows the underline, while the third and fourth show the half block.
    std::vector<std::pair<bool, CursorShape>> expected{
        {true, Underline}, {true, Underline}, {true, HalfBlock}, {true, HalfBlock}, {true, Underline}};
    EXPECT_EQ(watching.seen, expected);
    // Once the read has returned the cursor is hidden again, so it is visible only while a key is
    // awaited.
    EXPECT_FALSE(f.display.cursorVisible());
}

std::string legendRow() {
    std::string row;
    for (int key = 1; key <= 10; ++key) {
        std::string number = std::to_string(key);
        // Every number is padded to a field of 8, so ten fields fill the 80 columns exactly: "1"
        // gets seven blanks and "10" gets six.
        row += number + repeat(' ', 8 - number.size());
    }
    return row;
}

TEST(Legend, CtrlTShowsItAndLeavesCursorAndText) {
    EditorFixture f;
    f.prompt("> ");
    f.editor.begin();
    f.steps(typed("abc") + std::vector{left, ch(20)});
    EXPECT_EQ(f.display.rowBytes(25), legendRow());
    // The tenth field starts at offset 72, nine fields of 8 further on.
    EXPECT_EQ(f.display.rowBytes(25).substr(72), "10      ");
    EXPECT_EQ(f.editor.line().text, "abc");
    // The legend is drawn on row 25, yet the cursor has to be back in the answer: two cells of
    // prompt and index 2 make column 5.
    EXPECT_EQ(f.cursor(), std::make_pair(1, 5));
    EXPECT_EQ(rowText(f.display, 1), "> abc");
}

TEST(Legend, CtrlTTwiceLeavesTheBottomRowBlank) {
    EditorFixture f;
    f.editor.begin();
    f.steps(typed("abc") + std::vector{ch(20), ch(20)});
    EXPECT_EQ(f.display.rowBytes(25), repeat(' ', 80));
    EXPECT_FALSE(f.screen.legendShown());
}

TEST(Legend, StaysShownFromOneReadToTheNext) {
    EditorFixture f;
    // The first read only switches the legend on and ends. The second does not touch Ctrl+T, so a
    // legend still shown after it belongs to the screen and not to a single read.
    f.script({ch(20), ch(13)});
    f.edit();
    f.script(typed("x\r"));
    f.edit();
    EXPECT_TRUE(f.screen.legendShown());
    EXPECT_EQ(f.display.rowBytes(25), legendRow());
}

// ---------------------------------------------------------------------------
// Ending the line, break, end of input, termination
// ---------------------------------------------------------------------------

TEST(EndingTheLine, EnterOnTheFirstRowOfATwoRowAnswer) {
    EditorFixture f;
    f.prompt("Q: ");
    f.script(typed(digits(100)) + std::vector{home, ch(13)});
    EXPECT_EQ(f.edit(), digits(100));
    // Enter leaves the cursor where it was, here at the answer's first character behind the three
    // cells of "Q: ", and does not move it to the end of the text.
    EXPECT_EQ(f.cursor(), std::make_pair(1, 4));
    // Output after the read continues from there: a line end lands on the
    // answer's second row.
    f.screen.newLine();
    f.screen.putText("next");
    EXPECT_EQ(rowText(f.display, 1), "Q: " + digits(77));
    // The first row holds digits 0 to 76, so the second starts at index 77. "next" covers four
    // cells, indices 77 to 80, and the rest of the answer shows from index 81.
    EXPECT_EQ(rowText(f.display, 2), "next" + digits(100).substr(81));
}

// After 80 characters the cursor is still on row 1 with the wrap pending. The line end must use up
// that wait and go to row 2; wrapping first and then ending the line would leave an empty row
// between answer and output.
TEST(EndingTheLine, EnterAtTheEndOfAFullRowLeavesOneRow) {
    EditorFixture f;
    f.script(typed(repeat('x', 80)) + std::vector{ch(13)});
    f.edit();
    f.screen.newLine();
    f.screen.putText("next");
    EXPECT_EQ(rowText(f.display, 2), "next");
}

TEST(EndingTheLine, EnterMidTextShowsTheWholeText) {
    EditorFixture f;
    f.script(typed("abcdef") + std::vector{home, right, ch(13)});
    EXPECT_EQ(f.edit(), "abcdef");
    EXPECT_EQ(rowText(f.display, 1), "abcdef");
    EXPECT_EQ(f.cursor(), std::make_pair(1, 2));
}

struct BreakCase {
    const char* name;
    Key key;
};

class BreakKeys : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKeys, MoveTheCursorToTheEndAndStop) {
    EditorFixture f;
    f.prompt("> ");
    // The keys after the break let the read end normally if the break were ignored, so the test
    // would then fail at the EXPECT_THROW and not by running out of keys.
    f.script(typed("hello") + std::vector{home, GetParam().key} + typed("more\r"));
    EXPECT_THROW(f.edit(), BreakRequest);
    // Home had put the cursor at column 3. The break moves it behind the text before throwing, to
    // 2 + 5 + 1 = 8, so later output does not run over the answer.
    EXPECT_EQ(f.cursor(), std::make_pair(1, 8));
    EXPECT_EQ(rowText(f.display, 1), "> hello");
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakKeys,
                         ::testing::Values(BreakCase{"CtrlC", ch(3)}, BreakCase{"CtrlBreak", named(keyBreak)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BreakGroups, PutTheTypedAheadGroupInFirst) {
    EditorFixture f(Arrival::TypedAhead);
    f.script(typed("abc") + std::vector{ch(3)});
    EXPECT_THROW(f.edit(), BreakRequest);
    // Shows the order: the waiting group enters the text first and the exception leaves
    // afterwards, with line() still readable. Thrown too early, the text would be empty and the
    // cursor at column 1.
    EXPECT_EQ(f.editor.line().text, "abc");
    EXPECT_EQ(f.cursor(), std::make_pair(1, 4));
}

TEST(EndOfInput, RaisesInputPastEndOfFile) {
    EditorFixture f(Arrival::OneAtATime, true);
    // There is no Enter, so the read runs out of redirected input in the middle of a line. The
    // partial text is not handed back as an answer; the read ends with the error.
    f.keys.type("no line end");
    try {
        f.edit();
        FAIL() << "the read returned";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), 62);
        EXPECT_EQ(error.message(), "Input past end of file");
    }
}

TEST(Termination, ThrowsWithTheCause) {
    EditorFixture f;
    // The terminate key carries its cause as its third member. The read has to pass that ending on
    // unchanged in the exception, and the "ab" typed before it is not returned.
    f.script(typed("ab") + std::vector{Key{keyTerminate, 0, {EndingCause::Terminate}}});
    try {
        f.edit();
        FAIL() << "the read returned";
    } catch (const TerminationRequest& request) {
        EXPECT_EQ(request.ending, Ending{EndingCause::Terminate});
    }
}

// ---------------------------------------------------------------------------
// Echo and standard output for the four combinations of redirection
// ---------------------------------------------------------------------------

struct EchoCase {
    const char* name;
    bool inputRedirected;
    bool outputRedirected;
    std::string row1;
    // The exact bytes written to standard output. It stays empty when the output is the screen,
    // since the echo then goes to the grid alone.
    std::string output;
};

class EchoTable : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoTable, GridAndStandardOutput) {
    const EchoCase& c = GetParam();
    EditorFixture f(Arrival::OneAtATime, c.inputRedirected, c.outputRedirected);
    // The two Lefts leave the cursor at index 3, in the middle of the text, so that the part
    // behind the cursor shows up in the output separately from the whole text.
    f.script(typed("hello") + std::vector{left, left, ch(13)});
    EXPECT_EQ(f.edit(), "hello");
    EXPECT_EQ(rowText(f.display, 1), c.row1);
    // With redirected output the bytes are "lo", the text from index 3 to its end, and then the
    // whole "hello". The redirected input does not change them; it matters only for the grid,
    // which stays empty when both streams are redirected.
    EXPECT_EQ(f.process.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(Redirection, EchoTable,
                         ::testing::Values(EchoCase{"KeyboardScreen", false, false, "hello", ""},
                                           EchoCase{"KeyboardRedirected", false, true, "hello", "lohello"},
                                           EchoCase{"RedirectedScreen", true, false, "hello", ""},
                                           EchoCase{"RedirectedRedirected", true, true, "", "lohello"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the cases above: with the cursor at the end no text is left behind it, so
// just the whole answer is written. The stream column counts it from 1 and stands at 6 after five
// characters.
TEST(EchoTableAtTheEnd, CursorAtTheEndWritesTheTextOnce) {
    EditorFixture f(Arrival::OneAtATime, true, true);
    f.keys.type("hello\r");
    EXPECT_EQ(f.edit(), "hello");
    EXPECT_EQ(f.process.output, "hello");
    EXPECT_EQ(f.screen.streamColumn(), 6);
}

TEST(EchoTableAtTheEnd, NoEchoLeavesTheGridAndCursorAlone) {
    EditorFixture f(Arrival::OneAtATime, true, true);
    // A place away from the origin, so that a cursor reset to row 1, column 1 would be noticed as
    // well as one moved by the echo.
    f.screen.setCursor(5, 7);
    f.keys.type("abc");
    f.keys.press(keyLeft).type(
        "\b\x1b"
        "xy\r");
    EXPECT_EQ(f.edit(), "xy");
    // Typing, Left, Backspace and Esc would each redraw something if the echo were on. The blanks
    // written over a deleted text would not show here, but the cursor check that follows would
    // catch the move.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rowText(f.display, row), "") << "row " << row;
    EXPECT_EQ(f.cursor(), std::make_pair(5, 7));
}

// ---------------------------------------------------------------------------
// An opened text is a default
// ---------------------------------------------------------------------------

// Each key class on the opened text "old text" (the cursor after it), then
// Enter: a typed character replaces it whole; any other key makes it ordinary
// text and acts on it; a key that is dropped leaves it a default.
struct OpenedCase {
    const char* name;
    std::vector<Key> keys;  // before the Enter
    std::string text;       // what the read returns
};

// GoogleTest finds this by the argument's type and prints the case by its name in messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const OpenedCase& c, std::ostream* out) { *out << c.name; }

// The typed character at the end of a case tells the two states apart. After Up, which only sounds
// the bell, "!" is appended, so the text had become ordinary; after the dropped code 253, "x"
// replaces everything, so it was still a default. After Home or Left the character overwrites a
// single cell, as in "Nld text". Tab starts at index 8, the length of "old text", and types 8
// blanks.
const std::vector<OpenedCase> openedCases = {
    {"EnterKeepsIt", {}, "old text"},
    {"TypedReplaces", typed("Y"), "Y"},
    {"TypedCharactersReplaceOnce", typed("new"), "new"},
    {"ControlCodeTyped", {ch(1)}, "\x01"},
    {"Backspace", {ch(8)}, "old tex"},
    {"Del", {named(keyDelete)}, "old text"},
    {"LeftThenTyped", std::vector<Key>{named(keyLeft)} + typed("x"), "old texx"},
    {"HomeThenTyped", std::vector<Key>{named(keyHome)} + typed("N"), "Nld text"},
    {"EndThenTyped", std::vector<Key>{named(keyEnd)} + typed("s"), "old texts"},
    {"RightTypesABlank", {named(keyRight)}, "old text "},
    {"WordLeftThenTyped", std::vector<Key>{named(keyLeft, modCtrl)} + typed("T"), "old Text"},
    {"HomeThenEraseToEnd", {named(keyHome), ch(5)}, ""},
    {"EscErasesThenTyped", std::vector<Key>{ch(27)} + typed("y"), "y"},
    {"Tab", {ch(9)}, "old text        "},
    {"InsThenTyped", std::vector<Key>{named(keyHome), named(keyInsert)} + typed("an "), "an old text"},
    {"CtrlTThenTyped", std::vector<Key>{ch(20)} + typed("!"), "old text!"},
    {"BellKeyThenTyped", std::vector<Key>{named(keyUp)} + typed("!"), "old text!"},
    {"FunctionKeyThenTyped", std::vector<Key>{named(keyF1)} + typed("!"), "old text!"},
    {"DroppedCodeLeavesTheDefault", std::vector<Key>{ch(253)} + typed("x"), "x"},
};

class OpenedText : public ::testing::TestWithParam<OpenedCase> {};

TEST_P(OpenedText, KeyByKeyAndInGroups) {
    const OpenedCase& c = GetParam();
    // Both arrivals have to give the same answer. Typed-ahead characters wait in a group, and the
    // default must be replaced once by the group as a whole, not again by each character in it.
    for (Arrival arrival : {Arrival::OneAtATime, Arrival::TypedAhead}) {
        EditorFixture f(arrival);
        f.script(c.keys + std::vector<Key>{ch(13)});
        EXPECT_EQ(f.editor.editLine("old text"), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, OpenedText, ::testing::ValuesIn(openedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The default is drawn in reverse video until it is one no more: replaced
// by a typed character, or made ordinary by any other key.
TEST(OpenedTextLook, ReverseVideoWhileItIsADefault) {
    // Turns a stretch of row 1 into a string, R for a cell with the opened attribute and a dot for
    // any other, so one comparison checks where the highlight begins and ends.
    auto attributes = [](const EditorFixture& f, int from, int to) {
        std::string found;
        for (int column = from; column <= to; ++column)
            found.push_back(f.display.at(1, column).attribute == openedAttribute ? 'R' : '.');
        return found;
    };
    EditorFixture opened;
    opened.prompt("> ");
    opened.editor.begin();
    opened.editor.open("old");
    EXPECT_EQ(rowText(opened.display, 1), "> old");
    // Columns 1 and 2 are the prompt, 3 to 5 the default, and 6 is the cell under the cursor: the
    // highlight covers the text and nothing beside it.
    EXPECT_EQ(attributes(opened, 1, 6), "..RRR.");
    EXPECT_EQ(opened.cursor(), (std::pair{1, 6}));

    EditorFixture typedOver;
    typedOver.prompt("> ");
    typedOver.editor.begin();
    typedOver.editor.open("old");
    typedOver.steps(typed("N"));
    EXPECT_EQ(rowText(typedOver.display, 1), "> N");
    // The N replaced three characters, so columns 4 and 5 were blanked. They have to lose the
    // reverse video too, or a bar would remain behind the shorter answer.
    EXPECT_EQ(attributes(typedOver, 1, 6), "......");

    EditorFixture moved;
    moved.prompt("> ");
    moved.editor.begin();
    moved.editor.open("old");
    // Left changes no character, so the whole text has to be drawn again just for its attribute;
    // only the cursor moves, from column 6 to 5.
    moved.steps({named(keyLeft)});
    EXPECT_EQ(rowText(moved.display, 1), "> old");
    EXPECT_EQ(attributes(moved, 1, 6), "......");
    EXPECT_EQ(moved.cursor(), (std::pair{1, 5}));
}

// Redirected input follows the same rule, key by key, in runs and in whole
// lines: a script line "Y" at an opened "N" gives "Y", Esc still erases,
// and an empty line keeps the default.
TEST(OpenedTextFromRedirectedInput, ALineReplacesTheDefault) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Y\n", "Y"},         {"\n", "N"}, {"\x1bY\r\n", "Y"}, {"yes, please\n", "yes, please"},
        {"\x08Y\n", "Y"},  // Backspace takes the default's only character
        {"\x01x\n", "\x01x"},
    };
    // The cases run in every mode of the key source, because characters may reach the editor
    // singly or as a run, and the default has to give way in the same manner.
    for (const PlainRuns runs : {PlainRuns::Off, PlainRuns::On, PlainRuns::RunsOnly}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bytes);
            TextDisplay display(80, 25);
            // Input is redirected but output is not, the combination in which the echo still goes
            // to the grid; the row and attribute checks below depend on it.
            FakeProcess process(true, false);
            // Reads raw bytes, unlike the scripted keys: the line feed that ends these cases has
            // to end the read, although the plain key with code 10 does nothing in the key table.
            AnswerFileKeys keys(c.bytes, process, runs);
            Screen screen(display, process);
            LineEditor editor(screen, keys, process);
            screen.clearScreen();
            EXPECT_EQ(editor.editLine("N"), c.text);
            EXPECT_EQ(rowText(display, 1), c.text);
            // Checked for the empty line as well, where the N itself is the answer: Enter also
            // ends its time as a default, so no reverse video remains after the read.
            EXPECT_EQ(display.at(1, 1).attribute, 0x07);
        }
    }
}

// The grouping rule as every path asks it: a group goes in once it is full
// and one more character comes, so what waits is never empty after a key
// and never more than a group.
TEST(GroupingRule, AFullGroupGoesInWhenTheNextCharacterComes) {
    struct Case {
        std::size_t pending, typed, groups;
    };
    // With 5 waiting and 250 typed there are 255 characters: fifteen groups take 240 and 15 wait.
    // With 0 and 256, a full sixteenth group still waits, since no character has come after it;
    // the 257th sends it in and waits alone. The row {16, 0, 0} shows that a full group does not
    // go in without a new character.
    const Case cases[] = {{0, 0, 0},   {16, 0, 0},  {0, 1, 0},    {15, 1, 0},   {16, 1, 1},
                          {0, 16, 0},  {0, 17, 1},  {1, 31, 1},   {1, 32, 2},   {0, 255, 15},
                          {16, 16, 1}, {16, 17, 2}, {5, 250, 15}, {0, 256, 15}, {0, 257, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pending) + " + " + std::to_string(c.typed));
        EXPECT_EQ(groupsGoingIn(c.pending, c.typed), c.groups);
        // The subtraction is unsigned, so a count of groups larger than the characters at hand
        // would wrap to a huge number and fail the upper bound below.
        const std::size_t waiting = c.pending + c.typed - c.groups * maxGroupSize;
        EXPECT_LE(waiting, maxGroupSize);
        // Without a new character nothing need be waiting, as in the row of zeros, so the lower
        // bound applies only when something was typed.
        if (c.typed > 0) {
            EXPECT_GE(waiting, 1U);
        }
    }
}

}  // namespace
}  // namespace question::test
