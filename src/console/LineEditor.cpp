#include "console/LineEditor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>

#include "errors/RunTimeError.h"
#include "platform/RedirectedInput.h"

namespace question {

// ---------------------------------------------------------------------------
// The key table
// ---------------------------------------------------------------------------

namespace {

using enum EditAction;
using enum InsertEffect;

constexpr KeyMatch code(int c, std::uint8_t modifiers = 0) { return KeyMatch{c, c, modifiers}; }
constexpr KeyMatch codes(int first, int last, std::uint8_t modifiers = 0) { return KeyMatch{first, last, modifiers}; }

// Rows are tried in order, so the dropped codes come before the typed range
// that holds them, and the last row catches every key left over.
constexpr std::array keyTableRows{
    KeyBinding{code(ctrl('M')), EndLine, Off},
    KeyBinding{code(ctrl('H')), Backspace, Kept},
    KeyBinding{code(keyDelete), DeleteChar, Kept},
    KeyBinding{code(keyLeft), Left, Off},
    KeyBinding{code(ctrl(']')), Left, Off},
    KeyBinding{code(keyRight), Right, Off},
    KeyBinding{code(ctrl('\\')), Right, Off},
    KeyBinding{code(keyHome), Home, Off},
    KeyBinding{code(ctrl('K')), Home, Off},
    KeyBinding{code(keyEnd), End, Off},
    KeyBinding{code(ctrl('N')), End, Off},
    KeyBinding{code(keyLeft, modCtrl), WordLeft, Off},
    KeyBinding{code(ctrl('B')), WordLeft, Off},
    KeyBinding{code(keyRight, modCtrl), WordRight, Off},
    KeyBinding{code(ctrl('F')), WordRight, Off},
    KeyBinding{code(keyEnd, modCtrl), EraseToEnd, Off},
    KeyBinding{code(ctrl('E')), EraseToEnd, Off},
    KeyBinding{code(ctrl('[')), EraseAll, Off},  // Esc
    KeyBinding{code(ctrl('U')), EraseAll, Off},
    KeyBinding{code(ctrl('I')), Tab, Kept},
    KeyBinding{code(keyInsert), ToggleInsert, Toggles},
    KeyBinding{code(ctrl('R')), ToggleInsert, Toggles},
    KeyBinding{code(ctrl('T')), ToggleLegend, Kept},
    KeyBinding{code(ctrl('J')), Nothing, Off},  // Ctrl-Enter too
    KeyBinding{code(ctrl('C')), Break, Kept},
    KeyBinding{code(keyBreak), Break, Kept},

    KeyBinding{code(ctrl('G')), Bell, Kept},
    KeyBinding{code(ctrl('L')), Bell, Kept},
    KeyBinding{code(ctrl('^')), Bell, Kept},  // Ctrl-6
    KeyBinding{code(ctrl('_')), Bell, Kept},  // Ctrl-hyphen
    KeyBinding{code(keyUp), Bell, Kept},
    KeyBinding{code(keyDown), Bell, Kept},
    KeyBinding{code(keyHome, modCtrl), Bell, Kept},
    KeyBinding{code(keyPageUp), Bell, Kept},
    KeyBinding{code(keyPageDown), Bell, Kept},
    KeyBinding{code(keyPageUp, modCtrl), Bell, Kept},
    KeyBinding{code(keyPageDown, modCtrl), Bell, Kept},
    KeyBinding{code(keyShiftTab), Bell, Kept},
    KeyBinding{code(keyCtrl2), Bell, Kept},
    KeyBinding{code(keyCtrlPrtSc), Bell, Kept},
    KeyBinding{code(keyUnmappable), Bell, Kept},
    KeyBinding{codes('A', 'Z', modAlt), Bell, Kept},
    KeyBinding{codes('a', 'z', modAlt), Bell, Kept},
    KeyBinding{codes('0', '9', modAlt), Bell, Kept},
    KeyBinding{code('-', modAlt), Bell, Kept},
    KeyBinding{code('=', modAlt), Bell, Kept},
    KeyBinding{codes(keyF1, keyF12, modShift), Bell, Kept},
    KeyBinding{codes(keyF1, keyF12, modCtrl), Bell, Kept},
    KeyBinding{codes(keyF1, keyF12, modAlt), Bell, Kept},

    KeyBinding{codes(keyF1, keyF12), Nothing, Kept},  // no function key has text

    // Alt and the keypad (253), and the enhanced keyboard's marks of its
    // separate cursor block (224, 240), are not characters; nor is code 0.
    KeyBinding{code(253), Drop, Kept},
    KeyBinding{code(224), Drop, Kept},
    KeyBinding{code(240), Drop, Kept},
    KeyBinding{code(0), Drop, Kept},

    KeyBinding{codes(' ', 255), Type, Kept},  // deleteCode (Ctrl-Backspace) included
    KeyBinding{code(ctrl('A')), Type, Kept},
    KeyBinding{code(ctrl('D')), Type, Kept},
    KeyBinding{codes(ctrl('O'), ctrl('Q')), Type, Kept},  // Ctrl-O, Ctrl-P, Ctrl-Q
    KeyBinding{code(ctrl('S')), Type, Kept},
    KeyBinding{codes(ctrl('V'), ctrl('Z')), Type, Kept},  // Ctrl-V .. Ctrl-Z

    KeyBinding{KeyMatch{INT_MIN, INT_MAX, 0, true}, Nothing, Kept},
};

bool matches(const KeyMatch& match, Key key) {
    if (key.code < match.first || key.code > match.last) return false;
    if (match.anyModifiers) return true;
    std::uint8_t modifiers = key.modifiers;
    if (key.isCharacter()) modifiers &= modAlt;
    return modifiers == match.modifiers;
}

bool isWordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::span<const KeyBinding> keyTable() { return keyTableRows; }

namespace {

const KeyBinding& searchTable(Key key) {
    for (const KeyBinding& binding : keyTableRows)
        if (matches(binding.keys, key)) return binding;
    return keyTableRows.back();  // not reached: the last row matches every key
}

// The rows of the plain character codes, looked up once: a long answer read
// from a file is hundreds of thousands of such keys.
const std::array<const KeyBinding*, 256>& characterRows() {
    static const std::array<const KeyBinding*, 256> rows = [] {
        std::array<const KeyBinding*, 256> found{};
        for (int code = 0; code < 256; ++code)
            found[static_cast<std::size_t>(code)] = &searchTable(characterKey(static_cast<std::uint8_t>(code)));
        return found;
    }();
    return rows;
}

}  // namespace

const KeyBinding& bindingFor(Key key) {
    if (key.isCharacter() && key.modifiers == 0) return *characterRows()[static_cast<std::size_t>(key.code)];
    return searchTable(key);
}

std::optional<char> inputByteFor(unsigned char character) {
    static const std::array<std::optional<char>, 256> bytes = [] {
        std::array<std::optional<char>, 256> found{};
        for (int byte = 0; byte < 256; ++byte) {
            if (byte == '\r' || byte == '\n') continue;  // line ends, whatever they stand for
            const Key key = RedirectedInput::keyOfByte(static_cast<std::uint8_t>(byte));
            if (key.isCharacter() && key.modifiers == 0 && bindingFor(key).action == Type)
                found[static_cast<std::size_t>(key.code)] = static_cast<char>(byte);
        }
        return found;
    }();
    return bytes[character];
}

const CharacterCodes& plainCharacters() {
    static const CharacterCodes codes = [] {
        CharacterCodes found;
        for (std::size_t code = 0x20; code < 256; ++code) found[code] = characterRows()[code]->action == Type;
        return found;
    }();
    return codes;
}

// ---------------------------------------------------------------------------
// The key loop
// ---------------------------------------------------------------------------

LineEditor::LineEditor(Screen& screen, KeySource& keys, Process& process)
    : screen_(screen), keys_(keys), process_(process), enter_(bindingFor(characterKey(ctrl('M')))), echoes_(watched()) {
    keys_.setPlainCharacters(plainCharacters());
}

const std::string& LineEditor::editLine(std::string_view opening) {
    begin();
    if (!opening.empty()) {
        if (process_.inputIsLineTerminal())
            offerDefault(opening);
        else
            open(opening);
    }
    if (const std::optional<std::string_view> plain = keys_.takePlainLine()) {
        typeLine(*plain);
        return line_.text;
    }
    for (;;) {
        if (takePlainRun()) continue;
        if (step(nextKey())) return line_.text;
    }
}

void LineEditor::begin() {
    // A fresh line; the strings keep the room they had, as a batch run reads
    // one line after another.
    line_.text.clear();
    line_.cursor = 0;
    line_.insertMode = false;
    line_.pending.clear();
    line_.opened = false;
    lineDefault_.clear();
    dropped_ = 0;
    echoes_ = watched();
    originRow_ = screen_.cursorRow();
    originColumn_ = screen_.cursorColumn();
    originScrollCount_ = screen_.scrollCount();
}

void LineEditor::offerDefault(std::string_view opening) {
    // The terminal holds the line being typed: the program cannot put text
    // into it, so it shows what an empty line keeps.
    lineDefault_.assign(opening.substr(0, maxLineLength));
    screen_.putText("[");
    screen_.putText(lineDefault_);
    screen_.putText("] ");
}

void LineEditor::open(std::string_view opening) {
    // No opening passes the limit (a longer one is cut to it): the text is
    // what typing it into the empty line gives.
    line_.text.assign(opening.substr(0, maxLineLength));
    line_.cursor = line_.text.size();
    line_.opened = !line_.text.empty();
    redraw(0, 0);
}

void LineEditor::takeOpening(bool replaced) {
    if (!line_.opened) return;
    line_.opened = false;
    const std::size_t length = line_.text.size();
    if (replaced) {
        line_.text.clear();
        line_.cursor = 0;
    }
    redraw(0, length);
}

Key LineEditor::nextKey() {
    // Keys typed ahead (or pasted) are taken in groups; a key typed on its
    // own goes in as soon as the sysop pauses. Redirected input never pauses.
    if (!process_.inputRedirected() && !keys_.keyWaiting()) settle();
    showCursorForWait(true);
    Key key = keys_.waitKey();
    screen_.display().setCursorVisible(false);
    return key;
}

void LineEditor::showCursorForWait(bool visible) {
    TextDisplay& display = screen_.display();
    display.setCursorShape(line_.insertMode ? CursorShape::HalfBlock : CursorShape::Underline);
    display.setCursorVisible(visible);
}

bool LineEditor::takePlainRun() {
    const std::string_view run = keys_.takePlainRun();
    if (run.empty()) return false;
    // The display as the keys would have left it: each was waited for with
    // the cursor shown in the mode's shape, and hidden again after. The keys
    // were already waiting, so the pending group stays pending.
    showCursorForWait(false);
    typeRun(run);
    return true;
}

bool LineEditor::step(Key key) {
    if (key.code == keyTerminate) throw TerminationRequest{key.ending};
    if (key.code == keyEndOfInput) {
        // What was read is still shown; the text itself is lost with the run.
        settle();
        RunTimeError error(err::inputPastEndOfFile);
        // A script learns where it ran out: the line being read.
        if (process_.inputRedirected() && !process_.inputIsLineTerminal()) error.place().inputLine = inputLine_;
        throw error;
    }
    const KeyBinding& binding = bindingFor(key);
    if (binding.action == Drop) return false;
    if (binding.action == Type) {
        takeOpening(true);
        if (groupsGoingIn(line_.pending.size(), 1) > 0) settle();
        line_.pending.push_back(static_cast<char>(key.code));
        return false;
    }
    return perform(binding);
}

bool LineEditor::perform(const KeyBinding& binding, bool plain) {
    takeOpening(false);
    settle();
    switch (binding.insert) {
    case Off: line_.insertMode = false; break;
    case Kept: break;
    case Toggles: line_.insertMode = !line_.insertMode; break;
    }
    if (binding.action == EndLine) {
        endLine(plain);
        return true;
    }
    act(binding.action);
    return false;
}

void LineEditor::typeRun(std::string_view run) {
    if (!run.empty()) takeOpening(true);
    std::string& pending = line_.pending;
    // The groups the run's keys one by one would put in; the rest of the run
    // waits behind them.
    const std::size_t groups = groupsGoingIn(pending.size(), run.size());
    if (groups == 0) {
        pending.append(run);
        return;
    }
    const std::size_t fromRun = groups * maxGroupSize - pending.size();

    // Groups side by side change the text as one group of them all would,
    // and the text only grows with each: the groups that go in are the
    // first ones, and every group after the first refused one is refused
    // too (a refused group changes nothing).
    std::size_t accepted = 0;
    while (accepted < groups && groupFits((accepted + 1) * maxGroupSize)) ++accepted;
    if (accepted > 0) {
        const std::size_t acceptedFromRun = accepted * maxGroupSize - pending.size();
        if (pending.empty()) {
            putGroup(run.substr(0, acceptedFromRun), acceptedFromRun);
        } else {
            pending.append(run.substr(0, acceptedFromRun));
            putGroup(pending, pending.size());
        }
    }
    // Each refused group rings once and loses its keys, as it would alone.
    for (std::size_t n = accepted; n < groups; ++n) refuseGroup(maxGroupSize);
    // Cleared and appended: an assignment would first check whether the run
    // lies inside the string itself, which it never does.
    pending.clear();
    pending.append(run.substr(fromRun));
}

void LineEditor::typeLine(std::string_view text) {
    // The display as the keys would have left it (see takePlainRun); the
    // Enter was waiting too.
    showCursorForWait(false);
    if (!text.empty()) takeOpening(true);
    // Typed into an empty line, the text holds the run's characters alone,
    // and a run holds no byte below 20h.
    const bool plain = line_.text.empty() && line_.pending.empty();
    std::string& pending = line_.pending;
    if (groupFits(pending.size() + text.size())) {
        // The groups the keys put in and the last one the Enter puts in all
        // fit, and groups side by side change the text as one group of them
        // all would: they go in as one.
        if (pending.empty()) {
            placeGroup(text);
        } else {
            pending.append(text);
            placeGroup(pending);
            pending.clear();
        }
    } else {
        typeRun(text);
    }
    perform(enter_, plain);
}

void LineEditor::settle() {
    if (line_.pending.empty()) return;
    putGroup(line_.pending, line_.pending.size());
    line_.pending.clear();
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

bool LineEditor::groupFits(std::size_t size) const {
    const std::size_t length = line_.text.size();
    const std::size_t after = line_.insertMode ? length + size : std::max(length, line_.cursor + size);
    return after <= maxLineLength;
}

void LineEditor::refuseGroup(std::size_t keys) {
    dropped_ += keys;
    screen_.bell();
}

void LineEditor::putGroup(std::string_view group, std::size_t keys) {
    if (!groupFits(group.size())) {
        refuseGroup(keys);
        return;
    }
    placeGroup(group);
}

void LineEditor::placeGroup(std::string_view group) {
    std::string& text = line_.text;
    const std::size_t cursor = line_.cursor;
    const std::size_t previousLength = text.size();
    if (cursor == previousLength)
        text.append(group);  // at the end both modes lengthen the text
    else if (line_.insertMode)
        text.insert(cursor, group);
    else
        text.replace(cursor, std::min(group.size(), previousLength - cursor), group);
    line_.cursor = cursor + group.size();
    redraw(cursor, previousLength);
}

void LineEditor::act(EditAction action) {
    std::string& text = line_.text;
    std::size_t& cursor = line_.cursor;
    const std::size_t length = text.size();
    switch (action) {
    case Backspace:
        if (length == 0) return;
        // At index 0 the character under the cursor goes instead.
        if (cursor > 0) --cursor;
        text.erase(cursor, 1);
        redraw(cursor, length);
        return;
    case DeleteChar:
        if (cursor == length) return;
        text.erase(cursor, 1);
        redraw(cursor, length);
        return;
    case Left:
        if (cursor > 0) --cursor;
        break;
    case Right:
        if (cursor == length) {
            putGroup(" ", 1);
            return;
        }
        ++cursor;
        break;
    case Home: cursor = 0; break;
    case End: cursor = length; break;
    case WordLeft:
        while (cursor > 0 && !isWordCharacter(text[cursor - 1])) --cursor;
        while (cursor > 0 && isWordCharacter(text[cursor - 1])) --cursor;
        break;
    case WordRight:
        while (cursor < length && isWordCharacter(text[cursor])) ++cursor;
        while (cursor < length && !isWordCharacter(text[cursor])) ++cursor;
        break;
    case EraseToEnd:
        text.erase(cursor);
        redraw(cursor, length);
        return;
    case EraseAll:
        text.clear();
        cursor = 0;
        redraw(0, length);
        return;
    case Tab: putGroup(std::string(8 - cursor % 8, ' '), 1); return;
    case ToggleInsert: return;  // the mode itself changed before acting
    case ToggleLegend: screen_.setLegendShown(!screen_.legendShown()); return;
    case Break: breakLine(); return;
    case Bell: screen_.bell(); return;
    case Type:
    case EndLine:
    case Nothing:
    case Drop: return;
    }
    placeCursor();
}

void LineEditor::endLine(bool plain) {
    if (process_.inputRedirected()) {
        // The answer stays as the limit left it; a script learns what it lost.
        if (dropped_ > 0 && firstCutLine_ == 0) firstCutLine_ = inputLine_;
        if (dropped_ > 0)
            process_.writeNotice(ErrorLine::atInputLine(
                inputLine_, std::to_string(dropped_) + (dropped_ == 1 ? " character" : " characters") +
                                " dropped (an answer holds at most " + std::to_string(maxLineLength) + ")"));
        if (const std::size_t lacked = keys_.takeDroppedCharacters(); lacked > 0)
            process_.writeDiagnostic(ErrorLine::atInputLine(
                inputLine_, std::to_string(lacked) + (lacked == 1 ? " character" : " characters") +
                                " dropped that the PC's character set lacks"));
        ++inputLine_;
    }
    // An empty line keeps the default a terminal in its line mode offered.
    if (line_.text.empty() && !lineDefault_.empty()) {
        line_.text = lineDefault_;
        line_.cursor = line_.text.size();
    }
    const std::string& text = line_.text;
    // The rest of the line is written once more, so the cursor passes over
    // it to the end, and then comes back to where Enter was pressed.
    redraw(line_.cursor, text.size());
    if (process_.inputEchoedOnOutput()) {
        // A terminal in its own line mode has shown the line and its end;
        // it shows a tab up to 8 columns wide, a control code as two (^X).
        int echoColumns = 0;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            echoColumns += byte == ctrl('I') ? 8 : byte < 0x20 || byte == deleteCode ? 2 : 1;
        }
        screen_.streamLineEnded(echoColumns);
        return;
    }
    if (screen_.outputRedirected) {
        if (line_.cursor < text.size()) screen_.putText(std::string_view(text).substr(line_.cursor));
        if (plain)
            screen_.putPlainText(text);
        else
            screen_.putText(text);
    }
}

void LineEditor::breakLine() {
    line_.cursor = line_.text.size();
    placeCursor();
    throw BreakRequest{};
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------
//
// The text runs from the origin along the rows exactly as printed output
// does, with the deferred wrap at the right edge. A text index is turned into
// a linear cell number counted from column 1 of the view's top row; when the
// view scrolls, the origin moves up with it. Cells above the top row have
// scrolled away: nothing is drawn there, and a cursor that belongs there is
// shown on the top row in the column it would have (the edit itself still
// happens at the true index).

bool LineEditor::watched() const {
    // With both standard streams redirected nobody watches the screen.
    return !(process_.inputRedirected() && screen_.outputRedirected);
}

long LineEditor::linearOf(std::size_t index) const {
    const long scrolled = screen_.scrollCount() - originScrollCount_;
    const long row = originRow_ - scrolled;
    return (row - screen_.viewTop) * screen_.screenWidth + (originColumn_ - 1) + static_cast<long>(index);
}

LineEditor::Position LineEditor::rowAndColumn(long linear) const {
    const long width = screen_.screenWidth;
    long row = linear >= 0 ? linear / width : -((-linear + width - 1) / width);
    long column = linear - row * width;
    return Position{static_cast<int>(std::max<long>(screen_.viewTop + row, screen_.viewTop)),
                    static_cast<int>(column + 1)};
}

// Where drawing index i begins: after the previous cell, so that a row that
// is full leaves its wrap pending, as ordinary output does.
LineEditor::Position LineEditor::drawPosition(std::size_t index) const {
    const long linear = linearOf(index);
    if (index == 0) {
        const long scrolled = screen_.scrollCount() - originScrollCount_;
        return Position{std::max(static_cast<int>(originRow_ - scrolled), screen_.viewTop), originColumn_};
    }
    if (linear > 0 && linear % screen_.screenWidth == 0) {
        Position previous = rowAndColumn(linear - 1);
        return Position{previous.row, screen_.screenWidth + 1};
    }
    return rowAndColumn(linear);
}

// Where the cursor stands at index i: on the character's cell, or at the end
// of the text just after its last character.
LineEditor::Position LineEditor::cursorPosition(std::size_t index) const {
    if (index == line_.text.size()) return drawPosition(index);
    return rowAndColumn(linearOf(index));
}

void LineEditor::redraw(std::size_t from, std::size_t previousLength) {
    if (!echoes()) return;
    const std::string& text = line_.text;
    // Skip the cells that have scrolled away above the view.
    const long firstVisible = -linearOf(0);
    std::size_t index = static_cast<std::size_t>(std::max(static_cast<long>(from), firstVisible));
    const std::size_t end = std::max(text.size(), previousLength);
    if (index < end) {
        Position start = drawPosition(index);
        screen_.setCursor(start.row, start.column);
        // The text from the index on, then blanks where a longer text stood.
        static const std::string blanks(maxLineLength, ' ');
        if (index < text.size())
            screen_.drawGlyphs(std::string_view(text).substr(index),
                               line_.opened ? openedAttribute : screen_.attribute);
        const std::size_t drawn = std::max(index, text.size());
        screen_.drawGlyphs(std::string_view(blanks).substr(0, end - drawn));
    }
    placeCursor();
}

void LineEditor::placeCursor() {
    if (!echoes()) return;
    Position position = cursorPosition(line_.cursor);
    screen_.setCursor(position.row, position.column);
}

}  // namespace question
