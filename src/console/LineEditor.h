#pragma once
// The line editor every answer is typed in: one line of up to 255
// characters, shown from where the prompt stopped, edited with the PC's keys.
//
// The editor is a step function: step() takes one key and changes the edit
// line (and the screen); editLine() is the small loop that feeds it keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/AnswerText.h"
#include "console/Screen.h"
#include "platform/KeySource.h"
#include "platform/Process.h"

namespace question {

// What a key does to the edit line.
enum class EditAction : std::uint8_t {
    Type,     // the key's character goes into the pending group
    EndLine,  // Enter
    Backspace,
    DeleteChar,  // Del
    Left,
    Right,  // at the end of the text: types one blank
    Home,
    End,
    WordLeft,
    WordRight,
    EraseToEnd,
    EraseAll,
    Tab,  // blanks up to the next multiple of 8
    ToggleInsert,
    ToggleLegend,
    Break,
    Bell,
    Nothing,  // the pending group still goes in first
    Drop,     // not a key at all: no effect whatsoever
};

// What a key does to insert mode before it acts.
enum class InsertEffect : std::uint8_t { Off, Kept, Toggles };

// A range of key codes with the modifiers they must carry. For character
// codes only Alt counts: Shift and Ctrl are already part of the code.
struct KeyMatch {
    int first;
    int last;
    std::uint8_t modifiers = 0;
    bool anyModifiers = false;
};

struct KeyBinding {
    KeyMatch keys;
    EditAction action;
    InsertEffect insert;
};

// The key table, walked in order; the first row that matches a key wins and
// the last row matches every key.
std::span<const KeyBinding> keyTable();
const KeyBinding& bindingFor(Key key);

// The character codes a plain run of keys may hold (KeySource::takePlainRun):
// those the table types into the text as themselves, from 20h up, so that
// the text of a run is shown and echoed with no look for control codes.
const CharacterCodes& plainCharacters();

inline constexpr std::size_t maxGroupSize = 16;

// The grouping rule: typed characters wait in the pending group, and the
// group goes into the text (or is refused whole) once it holds maxGroupSize
// characters and another one is typed. Of `pending` characters waiting and
// `typed` more, how many whole groups go in; the rest wait (1 to
// maxGroupSize of them once any were typed).
constexpr std::size_t groupsGoingIn(std::size_t pending, std::size_t typed) {
    const std::size_t total = pending + typed;
    return total == 0 ? 0 : (total - 1) / maxGroupSize;
}

// The state of one read; created afresh by every read.
struct EditLine {
    std::string text;
    std::size_t cursor = 0;  // 0..text.size()
    bool insertMode = false;
    std::string pending;  // typed characters not yet put into the text
    // The text is the opening, a default: the first typed character
    // replaces it whole, and any other key makes it ordinary text first.
    bool opened = false;
};

// How an opened text is drawn while it is a default: the PC's reverse video.
inline constexpr std::uint8_t openedAttribute = 0x70;

class LineEditor {
public:
    LineEditor(Screen& screen, KeySource& keys, Process& process);

    // Edits one line from the cursor's position and returns it at Enter; the
    // text stays the editor's own until the next line is edited.
    // Ctrl-C and Ctrl-Break throw BreakRequest (after moving the cursor to the
    // end of the text); the end of redirected input raises 62 "Input past end
    // of file"; a hang-up or termination signal throws TerminationRequest.
    // `opening`: the line starts with this text in it, drawn as if typed
    // (in openedAttribute), the cursor after it, in overwrite mode. It is a
    // default: Enter keeps it, the first typed character replaces it, any
    // other key makes it ordinary text and then acts on it. On a terminal
    // in its own line mode, which holds the typed line itself, it is shown
    // after the prompt as "[TEXT] " instead: an empty line gives it, any
    // other line is the answer in its place.
    const std::string& editLine(std::string_view opening = {});

    // The parts of editLine(), for driving the editor key by key.
    // begin() starts an empty line at the screen's cursor; open() puts the
    // opening text in.
    void begin();
    void open(std::string_view opening);
    // Acts on one key; true once the line has ended.
    bool step(Key key);
    // Acts on a run of plain characters (KeySource::takePlainRun) exactly as
    // step() does on their keys one by one, in its groups of 16.
    void typeRun(std::string_view run);
    // Acts on a run of plain characters and the Enter after them exactly as
    // typeRun() and step() on that Enter do (the groups the keys and the
    // Enter put in go in as one where all of them fit).
    void typeLine(std::string_view text);
    // Puts the pending group into the text, as the loop does whenever no key
    // is waiting at the keyboard.
    void settle();
    const EditLine& line() const { return line_; }

    // A line end of redirected input taken by the key wait rather than the
    // editor, so that a warning names the right input line.
    void countInputLine() { ++inputLine_; }
    // The input line of the line last ended.
    long lastInputLine() const { return inputLine_ - 1; }
    // The first input line of redirected input that lost characters to the
    // length of an answer; 0 when none did.
    long firstCutLine() const { return firstCutLine_; }

private:
    struct Position {
        int row;
        int column;
    };

    Key nextKey();
    // The line mode's default (see editLine).
    void offerDefault(std::string_view opening);
    // The cursor as a wait for a key shows it: in the shape of the mode.
    void showCursorForWait(bool visible);
    bool takePlainRun();
    // What a key's row of the table does once its key is not typed into the
    // pending group; true once the line has ended. plain: the text holds no
    // byte below 20h (for an Enter).
    bool perform(const KeyBinding& binding, bool plain = false);
    void act(EditAction action);
    // Whether a group of `size` characters put in at the cursor keeps the
    // text within maxLineLength; a group that does not is refused whole.
    bool groupFits(std::size_t size) const;
    void refuseGroup(std::size_t keys);
    // An opened text stops being a default: replaced (erased) by a typed
    // character, or kept as ordinary text for any other key.
    void takeOpening(bool replaced);
    // Puts a group of characters in at the cursor, or refuses it whole;
    // keys: how many keys it stands for (a Tab is one key of many blanks).
    void putGroup(std::string_view group, std::size_t keys);
    // putGroup's part once the group is known to fit.
    void placeGroup(std::string_view group);
    // plain: the text holds no byte below 20h.
    void endLine(bool plain = false);
    void breakLine();

    // Display: where text index i stands, counted along the rows from the
    // origin, with the origin following the view as it scrolls.
    bool echoes() const { return echoes_; }
    bool watched() const;
    long linearOf(std::size_t index) const;
    Position rowAndColumn(long linear) const;
    Position drawPosition(std::size_t index) const;
    Position cursorPosition(std::size_t index) const;
    void redraw(std::size_t from, std::size_t previousLength);
    void placeCursor();

    Screen& screen_;
    KeySource& keys_;
    Process& process_;
    // The row of the Enter that ends a whole line, looked up once.
    const KeyBinding& enter_;
    EditLine line_;
    int originRow_ = 1;
    int originColumn_ = 1;
    long originScrollCount_ = 0;
    // Redirected input: the line being read (from 1), and how many of its
    // characters the limit refused.
    long inputLine_ = 1;
    std::size_t dropped_ = 0;
    long firstCutLine_ = 0;
    // What an empty line gives on a terminal in its own line mode.
    std::string lineDefault_;
    // Whether anybody watches the screen, taken as each line begins: a long
    // answer read from a file redraws many times.
    bool echoes_ = true;
};

}  // namespace question
