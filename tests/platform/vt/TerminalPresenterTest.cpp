// The presenter against an independent terminal emulator (libvterm): what the
// emulator shows after the presenter's bytes must be the display, cell for
// cell, with the cursor where the display has it. The byte-level checks that
// need no emulator come first.

#include "platform/vt/TerminalPresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "platform/TextDisplay.h"
#include "platform/vt/Cp437.h"

#if QUESTION_HAVE_VTERM
#include <vterm.h>
#endif

namespace question {
namespace {

// Edits a TextDisplay, asks TerminalPresenter::update for the bytes that bring a terminal up to
// date with it, and judges those bytes. The first tests compare the bytes literally; the later
// ones feed them to an Emulator, a wrapper round a libvterm screen, and let showsDisplay compare
// cells, colours and cursor. The presenter remembers what it has sent, so its output has to reach
// the emulator in order and without gaps before the two are compared. For the same reason a
// changed terminal size must be given to both the emulator and the presenter before the next
// update.
void writeText(TextDisplay& display, int row, int column, const std::string& text, std::uint8_t attribute = 0x07) {
    // char may be signed, so a byte such as 82h is cast to reach the cell as 130 and not as a
    // negative number. Nothing here wraps or clips: a text that starts at column c needs c +
    // length - 1 to stay within the row.
    for (char byte : text) display.put(row, column++, Cell{static_cast<std::uint8_t>(byte), attribute});
}

TEST(TerminalPresenter, FirstUpdateTurnsAutowrapOffAndClears) {
    TerminalPresenter presenter;
    TextDisplay display;
    writeText(display, 3, 5, "Hello");
    const std::string out = presenter.update(display);
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // starts-with test.
    EXPECT_EQ(out.rfind("\x1b[?7l", 0), 0u) << "autowrap off comes first";
    EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1l"), std::string::npos) << "cursor keys in normal mode";
    EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << "no alternate screen";
    EXPECT_EQ(out.find("\x1b[?47"), std::string::npos) << "no alternate screen";
    // Later updates do not clear again.
    writeText(display, 4, 5, "World");
    const std::string next = presenter.update(display);
    EXPECT_EQ(next.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(next.find("\x1b[?7l"), std::string::npos);
}

TEST(TerminalPresenter, TypingSendsOnlyTheCharacters) {
    TerminalPresenter presenter;
    TextDisplay display;
    writeText(display, 5, 1, "Name: ");
    // "Name: " fills columns 1 to 6, so column 7 is where the terminal's own cursor already stands
    // after the text. With the cursor anywhere else the first typed character would need a move
    // before it.
    display.setCursor(5, 7);
    // The output is dropped on purpose: it holds the setup and the first paint, and the sum below
    // must hold nothing but what the typing adds.
    presenter.update(display);
    const std::string typed = "Jo\x82 \xB3";  // e acute and a box line are UTF-8 of two and three bytes
    std::string sent;
    for (char byte : typed) {
        display.put(5, display.cursorColumn(), Cell{static_cast<std::uint8_t>(byte), 0x07});
        display.setCursor(5, display.cursorColumn() + 1);
        sent += presenter.update(display);
    }
    // An exact match, so a cursor move, a colour sequence or a repeated cell between the
    // characters fails as well. 82h becomes C3 A9 and B3h becomes E2 94 82.
    EXPECT_EQ(sent, "Jo\xC3\xA9 \xE2\x94\x82");
}

// A line ended on the screen moves to the next row's start with CR LF, or
// with LF alone to a terminal that makes each LF CR LF itself.
TEST(TerminalPresenter, NextRowIsReachedWithTheLineEndTheTerminalNeeds) {
    for (const bool adds : {false, true}) {
        SCOPED_TRACE(adds ? "LF becomes CR LF" : "LF as it is");
        TerminalPresenter presenter;
        presenter.setLineFeedAddsReturn(adds);
        TextDisplay display;
        writeText(display, 5, 1, "Name: Jo");
        display.setCursor(5, 9);
        presenter.update(display);
        writeText(display, 6, 1, "Age: ");
        // The five characters of "Age: " end at column 5, so the cursor at column 6 needs no move
        // after them and the expected bytes can end with the text.
        display.setCursor(6, 6);
        // The move goes from row 5, column 9 to row 6, column 1. LF alone keeps the column, so CR
        // has to come with it unless the terminal adds the return itself.
        EXPECT_EQ(presenter.update(display), adds ? "\nAge: " : "\r\nAge: ");
    }
}

TEST(TerminalPresenter, RestoreIsEmptyWhenNothingWasSentAndFitsItsBuffer) {
    // The two flags are cursorShapes and linuxConsoleCursor, in that order. With the first one
    // set, restore has to carry the sequence that resets the cursor shape too, which makes for a
    // longer output to fit in the buffer.
    TerminalPresenter presenter({true, false});
    // Before the first update the terminal has not been touched, so there is nothing to undo.
    EXPECT_EQ(presenter.restore(), "");
    TextDisplay display;
    display.setCursor(25, 80);
    presenter.update(display);
    char buffer[64];
    const std::size_t length = presenter.restoreInto(buffer, sizeof buffer);
    // The string is built from the returned length and relies on no terminator. Since restore is
    // called after restoreInto, the equality also requires that restoreInto leaves the presenter's
    // state as it was.
    EXPECT_EQ(std::string(buffer, length), presenter.restore());
    // Strictly less, because a length equal to the capacity could not be told from an output that
    // was cut, as the small buffer below shows.
    EXPECT_LT(length, sizeof buffer);
    char small[5];
    EXPECT_EQ(presenter.restoreInto(small, sizeof small), sizeof small) << "cut at the capacity";
}

TEST(TerminalPresenter, RestoreLeavesTheShellPromptWhereTheOutputStopped) {
    struct Case {
        const char* what;
        const char* rowText;
        int cursorColumn;
        const char* ending;
    };
    // Each ending goes to column 1 of row 9, the column being left out of the sequence because it
    // defaults to 1. A line feed follows when the row holds text, even with the cursor at column
    // 1, or the prompt would overwrite that text. On a blank row the line feed is left out, so
    // that no empty line remains above the prompt. "Press any key" has 13 characters, which puts
    // the cursor at 14.
    for (const Case& c : {Case{"after text on the row", "Press any key", 14, "\x1b[9H\n"},
                          Case{"at the start of a blank row", "", 1, "\x1b[9H"},
                          Case{"at the start of a row that holds text", "text", 1, "\x1b[9H\n"}}) {
        TerminalPresenter presenter({false, false});
        TextDisplay display;
        writeText(display, 9, 1, c.rowText);
        display.setCursor(9, c.cursorColumn);
        presenter.update(display);
        EXPECT_TRUE(presenter.restore().ends_with(c.ending)) << c.what;
    }
}

TEST(TerminalPresenter, CapabilitiesForTerm) {
    constexpr KeyFamily xterm = KeyFamily::xterm;
    constexpr KeyFamily vt100 = KeyFamily::vt100;
    constexpr KeyFamily putty = KeyFamily::putty;
    struct Case {
        const char* term;
        bool cursorShapes;
        bool linuxConsoleCursor;
        // The rows that give two flags take these defaults. So the dumb, empty and null names are
        // expected to report xterm keys and an application keypad as well.
        KeyFamily keys = xterm;
        bool keypadApplication = true;
    };
    // A suffix after a hyphen, as in "vt320-w" or "linux-16color", must not hide the family. A
    // bare prefix test is too coarse, though: "st" and "stterm-256color" have cursor shapes while
    // "st52" has none, and "putty-256color" has them while "putty" does not.
    const Case cases[] = {
        {"xterm", true, false},
        {"xterm-256color", true, false},
        {"xterm-kitty", true, false},
        {"screen", true, false},
        {"screen-256color", true, false},
        {"tmux-256color", true, false},
        {"rxvt-unicode-256color", true, false},
        {"rxvt", true, false},
        {"vte-256color", true, false},
        {"gnome-256color", true, false},
        {"kitty", true, false},
        {"alacritty", true, false},
        {"foot", true, false},
        {"foot-extra", true, false},
        {"konsole-256color", true, false},
        {"st", true, false},
        {"st-256color", true, false},
        {"stterm-256color", true, false},
        {"wezterm", true, false},
        {"putty-256color", true, false, putty},
        {"putty", false, false, putty},
        // The Linux console's keypad is left numeric: it sends CR for Enter.
        {"linux", false, true, vt100, false},
        {"linux-16color", false, true, vt100, false},
        {"dumb", false, false},
        {"vt100", false, false, vt100},
        {"vt102", false, false, vt100},
        {"vt220", false, false, vt100},
        {"vt320-w", false, false, vt100},
        {"vt52", false, false},
        {"st52", false, false},
        {"", false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases) {
        const TerminalCapabilities capabilities = capabilitiesForTerm(c.term);
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        EXPECT_EQ(capabilities.cursorShapes, c.cursorShapes);
        EXPECT_EQ(capabilities.linuxConsoleCursor, c.linuxConsoleCursor);
        EXPECT_EQ(capabilities.keys, c.keys);
        EXPECT_EQ(capabilities.keypadApplication, c.keypadApplication);
        // Only a dumb terminal, or none named, takes no sequence at all.
        const bool dumb = c.term == nullptr || std::string(c.term).empty() || std::string(c.term) == "dumb";
        // "vt52" and "st52" have the same values as "dumb" in the table, so this is the check that
        // tells them apart: they still take sequences.
        EXPECT_EQ(capabilities.lineMode, dumb);
    }
}

// The cells go out in the terminal's character set; the sequences are the
// same in every set.
TEST(TerminalPresenter, CellsAreSentInTheTerminalsCharacterSet) {
    struct Case {
        Charset charset;
        std::string sent;
    };
    // e acute, a double corner, a light shade, Ctrl-A's face, the peseta sign.
    const std::string typed = "\x82\xBC\xB0\x01\x9E";
    // Each string holds the five characters in the order typed. 82h, for one, goes out as C3 A9 in
    // UTF-8, as itself in CP437, as E9 in Latin-1 and as a plain e in ASCII and KOI8-R. Byte 01h
    // becomes an o even in CP437, since sent raw it would be a control character and not a face.
    const Case cases[] = {
        {Charset::utf8, "\xC3\xA9\xE2\x95\x9D\xE2\x96\x91\xE2\x98\xBA\xE2\x82\xA7"},
        {Charset::cp437, "\x82\xBC\xB0o\x9E"},
        {Charset::latin1, "\xE9+#oP"},
        {Charset::ascii, "e+#oP"},
        {Charset::koi8r, "e\xAE#oP"},  // KOI8-R's shade is at 90h, which may act as a control
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(charsetName(c.charset)));
        TerminalCapabilities capabilities;
        capabilities.charset = c.charset;
        TerminalPresenter presenter(capabilities);
        TextDisplay display;
        writeText(display, 5, 1, "Name: ");
        display.setCursor(5, 7);
        const std::string first = presenter.update(display);
        // The screen holds nothing but ASCII so far, so a presenter with default capabilities must
        // give the same bytes. This has to be compared before the typed bytes go in, from where
        // the sets differ.
        EXPECT_EQ(first, TerminalPresenter().update(display)) << "the same bytes for ASCII";
        std::string sent;
        for (char byte : typed) {
            display.put(5, display.cursorColumn(), Cell{static_cast<std::uint8_t>(byte), 0x07});
            display.setCursor(5, display.cursorColumn() + 1);
            sent += presenter.update(display);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

#if QUESTION_HAVE_VTERM

// Whether the bytes hold a control sequence CSI <digits and semicolons> final.
bool hasSequence(const std::string& out, char final) {
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        // Skips ESC and the bracket, then the digits and semicolons, and looks at what stopped the
        // scan. ESC[1;24r stops at r and matches 'r'; ESC[?25l stops at the question mark, so
        // private sequences do not match 'l'. A sequence cut off at the end of the string stops at
        // the size and is not read past it.
        std::size_t end = at + 2;
        while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';')) ++end;
        if (end < out.size() && out[end] == final) return true;
    }
    return false;
}

// Owns one libvterm terminal and reads back what it shows. libvterm keeps the address of
// callbacks_ and of the object itself, and the destructor frees the terminal, so a copy would
// leave callbacks pointing at the wrong object and free the terminal twice. That is why copying is
// deleted.
class Emulator {
public:
    Emulator(int rows, int columns) : terminal_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
        // The presenter's default character set is UTF-8. Without this mode the emulator would
        // take the bytes of a box line or an accented letter as separate characters.
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        callbacks_.settermprop = &Emulator::onProperty;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        // The reset comes after the callbacks are registered, so the starting cursor visibility
        // and shape are reported to onProperty. The member initialisers have already run by then
        // and cannot overwrite what it stores.
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(terminal_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }
    // The stored size must follow the emulator's, because rowText, dump and showsDisplay walk the
    // cells by it and would otherwise miss cells or ask for ones outside the screen.
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        vterm_set_size(terminal_, rows, columns);
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // 1-based, as the display.
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    char32_t glyph(int row, int column) const {
        const char32_t glyph = cell(row, column).chars[0];
        return glyph == 0 ? U' ' : glyph;  // an erased cell holds nothing
    }
    int cursorRow() const { return cursor().row + 1; }
    int cursorColumn() const { return cursor().col + 1; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }

    std::string rowText(int row) const {
        std::string text;
        for (int column = 1; column <= columns_; ++column) appendUtf8(text, glyph(row, column));
        return text;
    }

private:
    // Reads the position from libvterm's state layer, which counts from 0; cursorRow and
    // cursorColumn add the 1 that makes it comparable with the display.
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
        return position;
    }
    // Static because libvterm calls it through a plain C function pointer; user is the this
    // pointer handed over in the constructor. Properties other than the two kept here are ignored,
    // and 1 tells libvterm that the change was accepted.
    static int onProperty(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
        if (property == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
        return 1;
    }

    VTerm* terminal_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    int rows_;
    int columns_;
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

// PC attributes have blue in bit 0 and red in bit 2, ANSI colour numbers the other way round, so
// the two bits change places and green stays in bit 1. PC red 4 gives 1, PC blue 1 gives 4, PC
// brown 6 gives 2 | 1 = 3, and 0, 2, 5 and 7 stay as they are.
int ansiColour(int pcColour) { return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2); }

// The colours a cell of the given attribute must have in the emulator.
std::string colourFault(const VTermScreenCell& cell, std::uint8_t attribute) {
    // Collects every mismatch of the cell; an empty result means that the colours are right.
    std::ostringstream fault;
    // 07h has to come out as the terminal's own default colours. Colours set explicitly to index 7
    // on index 0 would fail here, even if they looked the same.
    if (attribute == 0x07) {
        if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || cell.attrs.bold ||
            cell.attrs.blink)
            fault << "attribute 07h is not the default colours";
        return fault.str();
    }
    // Every other attribute needs both colours set by index, even a half that it shares with 07h:
    // for 0Fh the background must be an explicit 0 and not the default. The index stays within 0
    // to 7, since brightness is checked apart as bold.
    const bool fgOk = VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) &&
                      cell.fg.indexed.idx == ansiColour(attribute & 7);
    // Bit 7 is masked off because it means blink here, not a bright background. For attribute 4Eh
    // the background is 4, ANSI 1, the foreground is 6, ANSI 3, bit 3 asks for bold, and there is
    // no blink.
    const bool bgOk = VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
                      cell.bg.indexed.idx == ansiColour((attribute >> 4) & 7);
    if (!fgOk) fault << "foreground ";
    if (!bgOk) fault << "background ";
    if (bool(cell.attrs.bold) != bool(attribute & 0x08)) fault << "bright ";
    if (bool(cell.attrs.blink) != bool(attribute & 0x80)) fault << "blink ";
    if (!fault.str().empty()) fault << "wrong for attribute " << std::hex << int(attribute);
    return fault.str();
}

std::string dump(const Emulator& terminal, const TextDisplay& display) {
    std::ostringstream out;
    out << "emulator " << terminal.rows() << "x" << terminal.columns() << ", cursor " << terminal.cursorRow() << ","
        << terminal.cursorColumn() << (terminal.cursorVisible() ? " shown" : " hidden") << "\n";
    // The bars at both ends make trailing blanks and the width of the row visible, and the padding
    // keeps rows 1 to 9 in line with the others.
    for (int row = 1; row <= terminal.rows(); ++row) out << (row < 10 ? " " : "") << row << "|" << terminal.rowText(row) << "|\n";
    out << "display cursor " << display.cursorRow() << "," << display.cursorColumn()
        << (display.cursorVisible() ? " shown" : " hidden") << "\n";
    return out.str();
}

// The emulator shows the part of the display that holds the cursor (the
// top-left part when it fits), and nothing outside the display.
::testing::AssertionResult showsDisplay(const Emulator& terminal, const TextDisplay& display) {
    const int rows = std::min(terminal.rows(), display.rows());
    const int columns = std::min(terminal.columns(), display.columns());
    // The offset follows from the current cursor alone, so a cursor move can shift the whole view.
    // With 24 terminal rows and the cursor on display row 25 it is 1, and terminal row 1 shows
    // display row 2; with the cursor on row 24 it is 0. On a terminal larger than the display rows
    // is 25, so the offset stays 0.
    const int rowOffset = std::max(0, display.cursorRow() - rows);
    const int columnOffset = std::max(0, display.cursorColumn() - columns);
    for (int row = 1; row <= terminal.rows(); ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            const bool inside = row <= rows && column <= columns;
            // Beyond the display an empty cell is expected, so shell text left over at the right
            // or below on a large terminal counts as a fault.
            const Cell expected = inside ? display.at(row + rowOffset, column + columnOffset) : Cell{};
            const VTermScreenCell cell = terminal.cell(row, column);
            std::string fault;
            // The display holds CP437 bytes and the emulator Unicode, so the byte is translated
            // before the comparison. The checks run in the order glyph, shape of the cell,
            // colours, and the first fault is reported. A nonzero chars[1] would be a combining
            // character stacked on the glyph.
            if (terminal.glyph(row, column) != cp437ToUnicode(expected.character))
                fault = "glyph of byte " + std::to_string(expected.character);
            else if (cell.width != 1 || cell.chars[1] != 0)
                fault = "cell is not one narrow character";
            else
                fault = colourFault(cell, expected.attribute);
            if (!fault.empty())
                return ::testing::AssertionFailure() << "terminal cell " << row << "," << column << ": " << fault
                                                     << "\n" << dump(terminal, display);
        }
    }
    if (terminal.cursorRow() != display.cursorRow() - rowOffset ||
        terminal.cursorColumn() != display.cursorColumn() - columnOffset)
        return ::testing::AssertionFailure() << "cursor misplaced\n" << dump(terminal, display);
    if (terminal.cursorVisible() != display.cursorVisible())
        return ::testing::AssertionFailure() << "cursor visibility\n" << dump(terminal, display);
    return ::testing::AssertionSuccess();
}

// Counts the cells whose value differs between two displays of equal size, as the yardstick for
// the byte limits below. After a scroll that covers every cell that now shows something else, not
// just those of the newly written row.
int changedCells(const TextDisplay& before, const TextDisplay& after) {
    int changed = 0;
    for (int row = 1; row <= after.rows(); ++row)
        for (int column = 1; column <= after.columns(); ++column) changed += before.at(row, column) != after.at(row, column);
    return changed;
}

// A full screen of different lines, such as a long question screen.
void fillWithLines(TextDisplay& display) {
    for (int row = 1; row <= 24; ++row) {
        // The row number makes each line unique, since the word alone repeats: rows 1 and 14 both
        // get word7, as 7 % 13 and 98 % 13 are both 7. Different rows matter because a scroll by
        // the wrong number of lines would otherwise go unseen.
        std::string line = "Line " + std::to_string(row) + ":";
        while (line.size() < 80) line += " word" + std::to_string(row * 7 % 13);
        // The loop adds whole words and can pass 80: row 1 grows from 7 characters in steps of 6
        // to 79 and then 85. The cut brings each line to exactly the display's width.
        writeText(display, row, 1, line.substr(0, 80));
    }
}

// One random change of the kind the console makes to the display.
void randomEdit(TextDisplay& display, std::mt19937& random) {
    // Gives 0 to limit - 1; limit must be positive. The numbers of std::mt19937 for a seed are
    // fixed by the standard while those of the standard distributions are not, so a plain
    // remainder is taken.
    auto below = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
    auto randomByte = [&]() -> std::uint8_t {
        // One byte in four comes from the whole range, control codes and the upper half included;
        // the others are 20h to 7Eh, the printable ASCII characters.
        return below(4) == 0 ? static_cast<std::uint8_t>(below(256)) : static_cast<std::uint8_t>(0x20 + below(95));
    };
    auto randomAttribute = [&]() -> std::uint8_t {
        return below(4) == 0 ? static_cast<std::uint8_t>(below(256)) : std::uint8_t{0x07};
    };
    // The limits below are running totals out of 100: a text item has 30 chances, typing 15, a
    // whole new screen 3, and the last branch takes the remaining 5. A new kind has to take its
    // share from the others.
    const int kind = below(100);
    if (kind < 30) {  // a text item
        const int row = 1 + below(24);
        const int column = 1 + below(80);
        const std::uint8_t attribute = randomAttribute();
        const int length = 1 + below(30);
        // The text can run over the right edge: column 80 with a length of 30 reaches column 109.
        // The loop counts on put to cope with columns outside the display.
        for (int index = 0; index < length; ++index) display.put(row, column + index, Cell{randomByte(), attribute});
    } else if (kind < 45) {  // typing at the cursor
        display.put(display.cursorRow(), display.cursorColumn(), Cell{randomByte(), 0x07});
        display.setCursor(display.cursorRow(), display.cursorColumn() + 1);
    } else if (kind < 55) {  // line ends on the bottom of the view
        // One to three scrolls of rows 1 to 24, after which the bottom row gets 0 to 80
        // characters, so an empty and an exactly full row both occur. Row 25 is outside the
        // scrolled range and has to stay still.
        for (int count = 1 + below(3); count > 0; --count) display.scrollUp(1, 24, 0x07);
        const int length = below(81);
        for (int index = 0; index < length; ++index) display.put(24, 1 + index, Cell{randomByte(), 0x07});
        display.setCursor(24, 1 + below(80));
    } else if (kind < 58) {
        display.clearRows(1, 24, 0x07);
        display.setCursor(1, 1);
    } else if (kind < 68) {
        display.setCursor(1 + below(25), 1 + below(80));
    } else if (kind < 74) {
        display.setCursorVisible(!display.cursorVisible());
    } else if (kind < 80) {
        display.setCursorShape(display.cursorShape() == CursorShape::Underline ? CursorShape::HalfBlock
                                                                               : CursorShape::Underline);
    } else if (kind < 84) {  // the soft-key row
        for (int column = 1; column <= 80; ++column)
            display.put(25, column, Cell{below(2) ? std::uint8_t{' '} : randomByte(), 0x07});
    } else if (kind < 87) {  // a whole new screen
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) display.put(row, column, Cell{randomByte(), randomAttribute()});
    } else if (kind < 95) {  // backspace
        // At column 1 the cursor stays where it is, but the cell under it is still blanked.
        if (display.cursorColumn() > 1) display.setCursor(display.cursorRow(), display.cursorColumn() - 1);
        display.put(display.cursorRow(), display.cursorColumn(), Cell{});
    } else {  // a blank tail
        const int row = 1 + below(25);
        for (int column = 1 + below(80); column <= 80; ++column) display.put(row, column, Cell{});
    }
}

// One terminal to run the random edits against. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores, as GoogleTest requires. The seed
// picks the sequence of edits.
struct RandomCase {
    const char* name;
    int rows;
    int columns;
    TerminalCapabilities capabilities;
    unsigned seed;
};

// GoogleTest uses this to print the parameter; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const RandomCase& c) { return out << c.name; }

class PresenterAgainstEmulator : public ::testing::TestWithParam<RandomCase> {};

TEST_P(PresenterAgainstEmulator, RandomEditsShowCellForCell) {
    const RandomCase& param = GetParam();
    std::mt19937 random(param.seed);
    Emulator terminal(param.rows, param.columns);
    // The first update must get rid of this text and of the cursor position it leaves, row 2,
    // column 3; any cell of it that survives makes the first comparison fail.
    terminal.feed("stale text from the shell\r\n$ ");
    TerminalPresenter presenter(param.capabilities);
    // The presenter cannot see the emulator's size. It must be told before the first update, so
    // that both sides agree on which part of the display is in view.
    presenter.setSize(param.rows, param.columns);
    TextDisplay display;
    terminal.feed(presenter.update(display));
    ASSERT_TRUE(showsDisplay(terminal, display));

    for (int round = 0; round < 400; ++round) {
        // One to four edits are gathered before a single update, so the presenter has to find the
        // combined change, such as a scroll with a text item on top of it.
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) randomEdit(display, random);
        terminal.feed(presenter.update(display));
        ASSERT_TRUE(showsDisplay(terminal, display)) << "round " << round;
        // The shape can be compared only where the presenter sends DECSCUSR, which the emulator
        // reports through onProperty. The half block has no counterpart there and is sent as a
        // full block.
        if (param.capabilities.cursorShapes) {
            const int shape = display.cursorShape() == CursorShape::Underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                                               : VTERM_PROP_CURSORSHAPE_BLOCK;
            ASSERT_EQ(terminal.cursorShape(), shape) << "round " << round;
        }
        // Nothing changed, nothing sent.
        ASSERT_EQ(presenter.update(display), "") << "round " << round;
    }
}

// Besides the display's own size the list has terminals larger than it, one row short, one column
// short, narrower, and smaller both ways, because the view then follows the cursor and the last
// column of the terminal is not always that of the display.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PresenterAgainstEmulator,
    ::testing::Values(RandomCase{"Pc80x25", 25, 80, {}, 1}, RandomCase{"Xterm80x25", 25, 80, {true, false}, 2},
                      RandomCase{"Common80x24", 24, 80, {true, false}, 3}, RandomCase{"Large100x30", 30, 100, {}, 4},
                      RandomCase{"Narrow60x24", 24, 60, {}, 5}, RandomCase{"Small70x20", 20, 70, {}, 6},
                      RandomCase{"LinuxConsole80x25", 25, 80, {false, true}, 7},
                      RandomCase{"OneColumnShort79x25", 25, 79, {}, 8}),
    [](const ::testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

TEST(TerminalPresenter, ResizesAndRepaintsShowTheDisplay) {
    struct Size {
        int rows;
        int columns;
    };
    // Each size is used for 30 rounds, so seven sizes match the 210 rounds of the loop: round 0
    // takes index 0 and round 209 index 6. More rounds need more sizes, or the index runs past the
    // array.
    const Size sizes[] = {{25, 80}, {24, 80}, {40, 132}, {10, 40}, {25, 80}, {24, 79}, {26, 81}};
    std::mt19937 random(11);
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    for (int round = 0; round < 210; ++round) {
        if (round % 30 == 0) {
            const Size size = sizes[round / 30];
            terminal.resize(size.rows, size.columns);
            // No invalidate follows, so setSize itself has to make the next update right, whatever
            // the emulator did with its cells and cursor when its size changed.
            presenter.setSize(size.rows, size.columns);
        } else if (round % 7 == 0) {
            // Stopped and continued: the shell wrote meanwhile.
            terminal.feed(presenter.restore() + "$ fg\r\n");
            // After the shell's line the screen may have scrolled and restore has undone the
            // modes, so what the presenter remembers no longer holds. Without this call the next
            // update would send differences from a screen that is gone.
            presenter.invalidate();
        }
        randomEdit(display, random);
        randomEdit(display, random);
        terminal.feed(presenter.update(display));
        ASSERT_TRUE(showsDisplay(terminal, display)) << "round " << round;
    }
}

TEST(TerminalPresenter, BottomRightCellNeverScrolls) {
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    // This row is the witness: if writing the last cell of row 25 scrolled the terminal, "top"
    // would leave the first row and the comparison would fail.
    writeText(display, 1, 1, "top");
    for (int column = 1; column <= 80; ++column) display.put(25, column, Cell{'#', 0x07});
    display.setCursor(25, 80);
    terminal.feed(presenter.update(display));
    EXPECT_TRUE(showsDisplay(terminal, display));
    // Now the corner is the only changed cell, so it is reached by a small update and not by the
    // first paint. The new attribute makes the presenter send a colour sequence for it as well.
    display.put(25, 80, Cell{'!', 0x1E});
    terminal.feed(presenter.update(display));
    EXPECT_TRUE(showsDisplay(terminal, display));
}

TEST(TerminalPresenter, SmallerTerminalShowsThePartHoldingTheCursor) {
    struct Case {
        int rows;
        int columns;
        int cursorRow;
        int cursorColumn;
        int firstRow;     // display row on the terminal's top row
        int firstColumn;  // display column on the terminal's left column
    };
    const Case cases[] = {
        {24, 80, 25, 1, 2, 1},   // the soft-key row in sight: rows 2..25
        {24, 80, 24, 1, 1, 1},   // the top is preferred
        {24, 80, 1, 80, 1, 1},   //
        {20, 80, 22, 5, 3, 1},   //
        {25, 60, 10, 70, 1, 11},  // narrower: columns 11..70
        {25, 60, 10, 60, 1, 1},  //
        {10, 40, 25, 80, 16, 41},
        {30, 100, 25, 80, 1, 1},  // larger: the display at the top-left
    };
    for (const Case& c : cases) {
        Emulator terminal(c.rows, c.columns);
        TerminalPresenter presenter;
        presenter.setSize(c.rows, c.columns);
        TextDisplay display;
        // The letter depends on row + column, so a view shifted by one row or by one column shows
        // a different letter in each cell.
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                display.put(row, column, Cell{static_cast<std::uint8_t>('A' + (row + column) % 26), 0x07});
        display.setCursor(c.cursorRow, c.cursorColumn);
        terminal.feed(presenter.update(display));
        EXPECT_TRUE(showsDisplay(terminal, display));
        // Checked against the table and not against the offset that showsDisplay works out, so the
        // two cannot be wrong in the same way. For 10x40 with the cursor at 25,80 the view starts
        // at row 16, column 41, and 57 % 26 = 5 gives an F.
        EXPECT_EQ(terminal.glyph(1, 1), char32_t('A' + (c.firstRow + c.firstColumn) % 26))
            << c.rows << "x" << c.columns << " cursor " << c.cursorRow << "," << c.cursorColumn;
    }
}

TEST(TerminalPresenter, ScrollOfTheViewIsSentAsAScroll) {
    struct Case {
        int rows;
        int columns;
        int cursorRow;   // the cursor during the scroll
        int lines;       // line ends on the bottom row
        const char* region;  // the DECSTBM sent, or "" when the view is the whole terminal
    };
    // The scrolled view is display rows 1 to 24. On a terminal with more rows it needs a region
    // that leaves row 25 alone; on 24 rows with the cursor on row 24 it fills the terminal and
    // needs none. With the cursor on row 25 the terminal shows rows 2 to 25, so the view takes
    // terminal rows 1 to 23.
    const Case cases[] = {
        {25, 80, 24, 1, "\x1b[1;24r"}, {25, 80, 24, 3, "\x1b[1;24r"}, {24, 80, 24, 1, ""},
        {24, 80, 24, 2, ""},           {30, 100, 24, 1, "\x1b[1;24r"}, {24, 80, 25, 1, "\x1b[1;23r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " lines " + std::to_string(c.lines));
        Emulator terminal(c.rows, c.columns);
        TerminalPresenter presenter;
        presenter.setSize(c.rows, c.columns);
        TextDisplay display;
        fillWithLines(display);
        display.setCursor(c.cursorRow, 1);
        terminal.feed(presenter.update(display));
        // Copied after the first paint, so that the changed cells are counted between exactly the
        // two states that the next update has to bridge.
        const TextDisplay before = display;

        for (int line = 0; line < c.lines; ++line) {
            display.scrollUp(1, 24, 0x07);
            writeText(display, 24, 1, "Would you like to prompt user for age: " + std::to_string(line));
        }
        const std::string out = presenter.update(display);
        terminal.feed(out);
        EXPECT_TRUE(showsDisplay(terminal, display));

        std::string indexes;
        // The literal is split because D is a hexadecimal digit: written as one piece, the escape
        // would swallow it. Searching for the joined string requires the INDs to follow one
        // another with nothing in between.
        for (int line = 0; line < c.lines; ++line) indexes += "\x1b" "D";
        EXPECT_NE(out.find(indexes), std::string::npos) << "one IND per line";
        if (*c.region) {
            EXPECT_NE(out.find(c.region), std::string::npos);
            // The margins must be back at the whole terminal by the end of the same output, or
            // later scrolling would stay confined to the region.
            EXPECT_NE(out.find("\x1b[r"), std::string::npos) << "region reset";
        } else {
            EXPECT_FALSE(hasSequence(out, 'r')) << "no region for the whole terminal";
        }
        // Far below a repaint, and within two bytes per changed cell.
        TerminalPresenter repaint;
        repaint.setSize(c.rows, c.columns);
        // A new presenter remembers nothing, so its first update paints the whole display. Its
        // size serves as the measure that the scroll must stay below a fifth of.
        const std::size_t repaintBytes = repaint.update(display).size();
        EXPECT_LT(out.size() * 5, repaintBytes) << out.size() << " bytes against a repaint of " << repaintBytes;
        EXPECT_LE(out.size(), 2u * static_cast<std::size_t>(changedCells(before, display)));
    }
}

TEST(TerminalPresenter, BytesPerChangedCellOfEverydayChanges) {
    // Everyday changes of the interview, each within two bytes per changed
    // cell over the whole sequence.
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    terminal.feed(presenter.update(display));
    std::size_t bytes = 0;
    int changed = 0;
    // Starts out equal to the blank display that has just been painted, and the first output is
    // not added to bytes, so setup and clearing stay out of the totals.
    TextDisplay last;
    auto present = [&]() {
        const std::string out = presenter.update(display);
        terminal.feed(out);
        // ASSERT returns from the lambda and not from the test: after a failure the step is left
        // out of the totals and the test goes on with the next change.
        ASSERT_TRUE(showsDisplay(terminal, display));
        bytes += out.size();
        changed += changedCells(last, display);
        last = display;
    };
    // The second and third screens begin by clearing a filled one, so erasing is part of the
    // measured sequence. In the first the clearing changes no cell.
    for (int screen = 0; screen < 3; ++screen) {
        display.clearRows(1, 24, 0x07);
        display.setCursor(1, 1);
        present();
        for (int row = 1; row <= 22; ++row) {
            writeText(display, row, 1, "A question of the interview, row " + std::to_string(row) + std::string(row, '.'));
            // Puts the cursor at the start of the next row, as a line end does, so the next line
            // can follow without an addressed move.
            display.setCursor(row + 1, 1);
            present();
        }
        writeText(display, 23, 1, "Your answer: ");
        display.setCursor(23, 14);
        present();
        for (char byte : std::string("YES")) {
            display.put(23, display.cursorColumn(), Cell{static_cast<std::uint8_t>(byte), 0x07});
            display.setCursor(23, display.cursorColumn() + 1);
            present();
        }
        // YES stands in columns 14 to 16 with the cursor at 17. Stepping back to 16 before
        // blanking removes the S, as a backspace does.
        display.setCursor(23, display.cursorColumn() - 1);
        display.put(23, display.cursorColumn(), Cell{});
        present();
    }
    EXPECT_LE(bytes, 2u * static_cast<std::size_t>(changed)) << bytes << " bytes for " << changed << " cells";
}

TEST(TerminalPresenter, ClearingAFullScreenErasesTheRows) {
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    fillWithLines(display);
    display.setCursor(24, 80);
    terminal.feed(presenter.update(display));
    display.clearRows(1, 24, 0x07);
    display.setCursor(1, 1);
    const std::string out = presenter.update(display);
    terminal.feed(out);
    EXPECT_TRUE(showsDisplay(terminal, display));
    EXPECT_TRUE(hasSequence(out, 'K'));
    // At most 240 bytes, where overwriting the 24 rows with spaces would take 1920.
    EXPECT_LE(out.size(), 24u * 10u) << "a move and an EL a row";
}

TEST(TerminalPresenter, ColoursFollowTheAttribute) {
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    // Places the 256 attributes 80 to a row: 0 is at row 1, column 1, and 255 at row 4, column 16.
    // Neighbouring cells differ in attribute, so each change from one value to the next is
    // exercised.
    for (int attribute = 0; attribute < 256; ++attribute)
        display.put(1 + attribute / 80, 1 + attribute % 80, Cell{'x', static_cast<std::uint8_t>(attribute)});
    const std::string out = presenter.update(display);
    terminal.feed(out);
    EXPECT_TRUE(showsDisplay(terminal, display));
    // The leading 0 clears what the cell before had set, since bold and blink would otherwise
    // carry over to cells without them.
    EXPECT_NE(out.find("\x1b[0;1;5;37;41m"), std::string::npos) << "attribute CFh: blink, red, bright white";
    // A run of one attribute sets it once.
    TerminalPresenter runs;
    TextDisplay run;
    writeText(run, 2, 1, std::string(40, 'x'), 0x1F);
    const std::string runOut = runs.update(run);
    // The text is all x, so an m can come only from the end of a colour sequence. A count of 2
    // also rules out a return to 07h after the run.
    EXPECT_EQ(std::count(runOut.begin(), runOut.end(), 'm'), 2) << "the reset at the start and one SGR";
}

TEST(TerminalPresenter, CursorShapesAreSentOnChangeOnly) {
    struct Case {
        const char* name;
        TerminalCapabilities capabilities;
        const char* underline;
        const char* halfBlock;
        const char* restoreShape;
    };
    const Case cases[] = {
        {"DECSCUSR", {true, false}, "\x1b[4 q", "\x1b[2 q", "\x1b[0 q"},
        {"Linux console", {false, true}, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},
        {"none", {false, false}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator terminal(25, 80);
        TerminalPresenter presenter(c.capabilities);
        TextDisplay display;
        const std::string first = presenter.update(display);
        terminal.feed(first);
        display.setCursorShape(CursorShape::HalfBlock);
        const std::string insert = presenter.update(display);
        terminal.feed(insert);
        const std::string again = presenter.update(display);
        display.setCursorShape(CursorShape::Underline);
        const std::string overwrite = presenter.update(display);
        terminal.feed(overwrite);
        const std::string restore = presenter.restore();
        if (*c.underline) {
            // The display starts with the underline cursor, and the shape the terminal had before
            // is not known, so the first update has to send it although nothing changed.
            EXPECT_NE(first.find(c.underline), std::string::npos);
            // An exact match: a change of shape alone must bring no cursor move and no cells with
            // it.
            EXPECT_EQ(insert, c.halfBlock);
            EXPECT_EQ(overwrite, c.underline);
            EXPECT_NE(restore.find(c.restoreShape), std::string::npos);
        } else {
            EXPECT_EQ(first.find(" q"), std::string::npos);
            // The display is blank, so a c in the output could come only from the end of a Linux
            // console cursor sequence.
            EXPECT_EQ(first.find("c"), std::string::npos);
            EXPECT_EQ(insert, "");
            EXPECT_EQ(overwrite, "");
            EXPECT_EQ(restore.find(" q"), std::string::npos);
            EXPECT_EQ(restore.find("c"), std::string::npos);
        }
        EXPECT_EQ(again, "");
        if (c.capabilities.cursorShapes) {
            EXPECT_EQ(terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
        }
    }
}

TEST(TerminalPresenter, CursorVisibilityIsSentOnChangeOnly) {
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    display.setCursorVisible(false);
    const std::string first = presenter.update(display);
    terminal.feed(first);
    EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ(presenter.update(display), "");
    display.setCursorVisible(true);
    // The cursor already stands where it belongs, so making it visible takes this one sequence and
    // no move.
    EXPECT_EQ(presenter.update(display), "\x1b[?25h");
}

TEST(TerminalPresenter, RestoreLeavesTheTerminalAsFoundWithThePromptBelow) {
    struct Case {
        int rows;
        int cursorRow;
        int promptRow;       // where the cursor is after restore
        bool scrolled;       // the terminal scrolled a row to make room
    };
    // The prompt goes one row below the cursor where there is one: 10 gives 11, and on 40 rows 25
    // gives 26. On the last row the line feed scrolls the terminal instead, so the prompt stays on
    // that row and the first row is lost.
    const Case cases[] = {{25, 10, 11, false}, {25, 24, 25, false}, {25, 25, 25, true},
                          {24, 24, 24, true},  {40, 25, 26, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, cursor on " + std::to_string(c.cursorRow));
        Emulator terminal(c.rows, 80);
        TerminalPresenter presenter({true, false});
        presenter.setSize(c.rows, 80);
        TextDisplay display;
        writeText(display, 1, 1, "first row");
        display.setCursor(c.cursorRow, 40);
        display.setCursorVisible(false);
        display.setCursorShape(CursorShape::HalfBlock);
        // Leaves a colour other than the default in use, so that the reset in restore has
        // something to undo. Its first letter also shows below whether row 2 has moved up to row
        // 1.
        writeText(display, 2, 1, "colour", 0x4E);
        terminal.feed(presenter.update(display));
        ASSERT_FALSE(terminal.cursorVisible());

        const std::string restore = presenter.restore();
        // A message leaves out the first byte of its sequence, the ESC, so that a failure prints
        // readable text and does not act on the terminal that shows the log.
        for (const char* sequence : {"\x1b[0m", "\x1b[r", "\x1b[?25h", "\x1b[?7h", "\x1b[0 q"})
            EXPECT_NE(restore.find(sequence), std::string::npos) << "missing " << sequence + 1;
        terminal.feed(restore);
        EXPECT_TRUE(terminal.cursorVisible());
        EXPECT_EQ(terminal.cursorRow(), c.promptRow);
        EXPECT_EQ(terminal.cursorColumn(), 1);
        // After a scroll by one row the top row holds "colour" and so starts with c; without one
        // it is still "first row".
        EXPECT_EQ(terminal.glyph(1, 1), c.scrolled ? U'c' : U'f');
        // Default colours and autowrap are back: a long prompt wraps.
        terminal.feed(std::string(81, 'p'));
        EXPECT_TRUE(colourFault(terminal.cell(terminal.cursorRow(), 1), 0x07).empty());
        // The first 80 characters fill the prompt's row and the 81st wraps to column 1 of the
        // next, which leaves the cursor at 2. With autowrap still off it would stay in the last
        // column. The cell checked above is that wrapped character.
        EXPECT_EQ(terminal.cursorColumn(), 2);
    }
}

TEST(TerminalPresenter, InvalidateRepaintsEverything) {
    Emulator terminal(25, 80);
    TerminalPresenter presenter;
    TextDisplay display;
    fillWithLines(display);
    terminal.feed(presenter.update(display));
    // Writes over rows 5 and 2, and leaves a red background set and the cursor hidden. The repaint
    // therefore has to put right the colour in use and the cursor's visibility, not just the
    // cells.
    terminal.feed("\x1b[5;5Hsomeone else wrote here\x1b[41m\x1b[2;1H\x1b[K\x1b[?25l");
    presenter.invalidate();
    const std::string out = presenter.update(display);
    // The output must start as a first update does, with autowrap off, since another program may
    // have changed the modes too.
    EXPECT_EQ(out.rfind("\x1b[?7l", 0), 0u);
    terminal.feed(out);
    EXPECT_TRUE(showsDisplay(terminal, display));
}

#endif  // QUESTION_HAVE_VTERM

}  // namespace
}  // namespace question
