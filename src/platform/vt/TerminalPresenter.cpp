// The terminal presenter: keeps a copy of what the terminal shows and sends
// only what differs from the display, as one buffer for one write.
//
// Every control sequence it sends is one of the constants below (ESC is 1Bh,
// CSI is ESC [; ECMA-48 and the DEC private modes that every terminal of
// today understands), and besides them only:
//
//   CSI r ; c H      CUP: move the cursor (CSI r H for column 1)
//   CSI n C          CUF: forward on the same row
//   CSI n D          CUB: back on the same row
//   BS               back one column (two BS for two)
//   CR               column 1 of the same row
//   CR LF            column 1 of the next row (never on the last row); LF
//                    alone to a terminal that makes it CR LF itself
//   CSI 0;1;5;3f;4b m  SGR: a PC attribute: reset, bright, blink, foreground,
//                    background (bright and blink only when set)
//   CSI t ; b r      DECSTBM: the rows that scroll, when not the whole terminal
//   LF               at restore, from the cursor's row to the one below
//
// The keypad's mode is the terminal session's (TerminalSession.cpp). No
// alternate screen: the last screen stays when the program ends, as on the
// PC. Every byte of the display is sent as its CP437 glyph in the terminal's
// character set (Charset.h), or a stand-in where the set lacks it, so no
// byte of it can act as a control code.

#include "platform/vt/TerminalPresenter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace question {

namespace {

// clang-format off
constexpr std::string_view csi               = "\x1b[";
constexpr std::string_view autowrapOff       = "\x1b[?7l";  // DECAWM: drawing the last column never wraps, and the
                                                             // bottom-right cell never scrolls the terminal
constexpr std::string_view autowrapOn        = "\x1b[?7h";  // DECAWM again, at restore
constexpr std::string_view cursorKeysNormal  = "\x1b[?1l";  // DECCKM off: the arrows send CSI A-D, so that SS3
                                                             // A-D is only PuTTY's Ctrl with them; left so at the
                                                             // end, the usual mode (no terminal can be asked)
constexpr std::string_view defaultColours    = "\x1b[0m";   // SGR: the terminal's colours, which are attribute 07h
constexpr std::string_view wholeScrollRegion = "\x1b[r";    // DECSTBM: the scroll region back to the whole terminal
constexpr std::string_view cursorHome        = "\x1b[H";    // CUP home, before the first clear
constexpr std::string_view clearTerminal     = "\x1b[2J";   // ED: on the first update only
constexpr std::string_view eraseRowTail      = "\x1b[K";    // EL: a row's tail of default blanks
constexpr std::string_view scrollRegionUp    = "\x1b" "D";  // IND: at the bottom of the region, scroll it up a row
constexpr std::string_view scrollRegionDown  = "\x1b" "M";  // RI: at the top of the region, scroll it down a row
constexpr std::string_view hideCursor        = "\x1b[?25l"; // DECTCEM
constexpr std::string_view showCursor        = "\x1b[?25h"; // DECTCEM
constexpr std::string_view underlineCursor   = "\x1b[4 q";  // DECSCUSR: steady underline, the overwrite cursor
constexpr std::string_view blockCursor       = "\x1b[2 q";  // DECSCUSR: steady block, the insert cursor (no
                                                             // terminal has a half block)
constexpr std::string_view ownCursor         = "\x1b[0 q";  // DECSCUSR: the terminal's own shape, at restore
constexpr std::string_view linuxUnderline    = "\x1b[?2c";  // the Linux console's underline cursor
constexpr std::string_view linuxHalfBlock    = "\x1b[?4c";  // ... its lower-half cursor
constexpr std::string_view linuxOwnCursor    = "\x1b[?0c";  // ... its default cursor, at restore
// clang-format on

constexpr std::uint8_t defaultAttribute = 0x07;
constexpr Cell blankCell{' ', defaultAttribute};

// What a scroll costs beyond the rows it saves: the region, the move to its
// edge, the region's reset and the absolute move after it, about.
constexpr int scrollOverhead = 20;

// A row's tail of at least this many changed cells is erased with EL rather
// than written blank by blank.
constexpr int eraseTailMinimum = 4;

// The longest gap the cursor crosses by writing the cells it passes over
// again instead of moving; they already show what they should.
constexpr int rewriteGapMaximum = 4;

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

std::string csiNumber(int value, char final) {
    std::string sequence(csi);
    if (value != 1) appendNumber(sequence, value);
    sequence.push_back(final);
    return sequence;
}

std::string cursorPosition(int row, int column) {
    std::string sequence(csi);
    if (row != 1 || column != 1) appendNumber(sequence, row);
    if (column != 1) {
        sequence.push_back(';');
        appendNumber(sequence, column);
    }
    sequence.push_back('H');
    return sequence;
}

// Cells in which two rows of `count` cells differ, four cells (eight bytes)
// at a time: a cell differs when its 16 bits of the two words' difference
// are not all zero.
int rowDifference(const Cell* a, const Cell* b, int count) {
    static_assert(sizeof(Cell) == 2);
    const auto bytes = static_cast<std::size_t>(count) * sizeof(Cell);
    if (std::memcmp(a, b, bytes) == 0) return 0;
    const auto* left = reinterpret_cast<const char*>(a);
    const auto* right = reinterpret_cast<const char*>(b);
    constexpr std::uint64_t low15 = 0x7FFF7FFF7FFF7FFFull;
    constexpr std::uint64_t top = 0x8000800080008000ull;
    int changed = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, left + i, 8);
        std::memcpy(&y, right + i, 8);
        const std::uint64_t d = x ^ y;
        const std::uint64_t lanes = (((d & low15) + low15) | d) & top;
        changed += static_cast<int>(((lanes >> 15) * 0x0001000100010001ull) >> 48);
    }
    for (std::size_t cell = i / sizeof(Cell); cell < static_cast<std::size_t>(count); ++cell)
        changed += a[cell] != b[cell];
    return changed;
}

// A row's cells folded into one number: rows with different numbers differ.
std::uint64_t rowHash(const Cell* cells, int count) {
    const auto* bytes = reinterpret_cast<const char*>(cells);
    const auto size = static_cast<std::size_t>(count) * sizeof(Cell);
    std::uint64_t hash = 1469598103934665603ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return hash;
}

// The rows top..bottom a scroll may move, and the cells that differ outside
// them (drawn whatever the scroll does).
struct ScrollArea {
    int top;
    int bottom;
    int outside;
};

struct ScrollChoice {
    int top = 0;
    int bottom = 0;
    int count = 0;  // rows up; negative: down
    int cost = 0;
};

// What the search for a scroll asks of the rows: in how many cells a wanted
// row differs from a shown one (worked out when first asked), and what a
// scroll costs.
class ScrollCosts {
public:
    ScrollCosts(const TextDisplay& display, int rowOffset, int columnOffset, const Cell* shown, int rows, int columns,
                const Cell* blankRow, std::vector<int>& differences)
        : display_(display),
          rowOffset_(rowOffset),
          columnOffset_(columnOffset),
          shown_(shown),
          rows_(rows),
          columns_(columns),
          blankRow_(blankRow),
          differences_(differences) {
        differences_.assign(static_cast<std::size_t>((rows + 1) * (rows + 1)), -1);
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const Cell* blankRow() const { return blankRow_; }
    const Cell* wanted(int row) const { return display_.rowCells(row + rowOffset_) + columnOffset_; }
    const Cell* shownRow(int row) const { return shown_ + static_cast<std::size_t>((row - 1) * columns_); }

    // Cells in which the wanted row differs from the shown row `source`
    // (0: a blank row, as a scroll brings in).
    int difference(int row, int source) {
        int& known = differences_[static_cast<std::size_t>(row * (rows_ + 1) + source)];
        if (known < 0) known = rowDifference(wanted(row), source == 0 ? blankRow_ : shownRow(source), columns_);
        return known;
    }

    // The cells that differ with no scroll at all.
    int baseline() {
        int cells = 0;
        for (int row = 1; row <= rows_; ++row) cells += difference(row, row);
        return cells;
    }

    // The cost of scrolling the area by count, and whether that moves text
    // into place; the sum stops once it reaches `limit`.
    int costOf(const ScrollArea& area, int count, int limit, bool& reusesText) {
        int cost = area.outside + scrollOverhead + 2 * std::abs(count);
        reusesText = false;
        for (int row = area.top; row <= area.bottom && cost < limit; ++row) {
            const int source = row + count;
            if (source < area.top || source > area.bottom) {
                cost += difference(row, 0);
                continue;
            }
            cost += difference(row, source);
            reusesText = reusesText || (difference(row, 0) != 0 && difference(row, source) < difference(row, row));
        }
        return cost;
    }

private:
    const TextDisplay& display_;
    int rowOffset_;
    int columnOffset_;
    const Cell* shown_;
    int rows_;
    int columns_;
    const Cell* blankRow_;
    std::vector<int>& differences_;
};

// The scroll the rows themselves suggest in each area, the one that moves
// the most wanted rows exactly into place, costed first: its cost bounds
// every other one, so most of them are given up after a row or two. Returns
// the bound (the cost of no scroll when none is suggested).
int suggestedScrollBound(ScrollCosts& costs, std::span<const ScrollArea> areas, int baseline,
                         std::vector<std::uint64_t>& hashes) {
    const int rows = costs.rows();
    hashes.resize(static_cast<std::size_t>(2 * (rows + 1)));
    for (int row = 1; row <= rows; ++row) {
        hashes[static_cast<std::size_t>(row)] = rowHash(costs.wanted(row), costs.columns());
        hashes[static_cast<std::size_t>(rows + 1 + row)] = rowHash(costs.shownRow(row), costs.columns());
    }
    const std::uint64_t blankHash = rowHash(costs.blankRow(), costs.columns());
    auto wantedHash = [&](int row) { return hashes[static_cast<std::size_t>(row)]; };
    auto shownHash = [&](int row) { return hashes[static_cast<std::size_t>(rows + 1 + row)]; };

    int bound = baseline;
    for (const ScrollArea& area : areas) {
        int suggested = 0;
        int matches = 0;
        for (int count = area.top - area.bottom; count <= area.bottom - area.top; ++count) {
            if (count == 0) continue;
            int matched = 0;
            for (int row = std::max(area.top, area.top - count); row <= std::min(area.bottom, area.bottom - count);
                 ++row)
                matched += wantedHash(row) == shownHash(row + count) && wantedHash(row) != blankHash;
            if (matched > matches) {
                matches = matched;
                suggested = count;
            }
        }
        if (suggested == 0) continue;
        bool reusesText = false;
        const int cost = costs.costOf(area, suggested, bound + 1, reusesText);
        if (reusesText && cost < bound) bound = cost;
    }
    return bound;
}

// The first of the cheapest scrolls in the areas' order, none above the
// bound; a count of 0 when no scroll is cheaper than drawing the rows.
ScrollChoice cheapestScroll(ScrollCosts& costs, std::span<const ScrollArea> areas, int baseline, int bound) {
    ScrollChoice best;
    best.cost = baseline;
    for (const ScrollArea& area : areas) {
        for (int count = area.top - area.bottom; count <= area.bottom - area.top; ++count) {
            if (count == 0) continue;
            // A cost above the bound can never be the cheapest.
            bool reusesText = false;
            const int cost = costs.costOf(area, count, std::min(best.cost, bound + 1), reusesText);
            if (cost > bound) continue;
            // A scroll that only brings blank rows in is a clear in disguise:
            // the row erases do that without scrolling anything away.
            if (reusesText && cost < best.cost) best = {area.top, area.bottom, count, cost};
        }
    }
    return best;
}

// The PC's colour bits are blue, green, red from the lowest; ANSI's are red,
// green, blue.
int ansiColour(int pcColour) { return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2); }

}  // namespace

TerminalCapabilities capabilitiesForTerm(const char* term) {
    TerminalCapabilities capabilities;
    const std::string_view name(term == nullptr ? "" : term);
    if (name.empty() || name == "dumb") {
        capabilities.lineMode = true;
        return capabilities;
    }
    if (name == "linux" || name.starts_with("linux-")) {
        capabilities.linuxConsoleCursor = true;
        capabilities.keys = KeyFamily::vt100;
        capabilities.keypadApplication = false;
        return capabilities;
    }
    // The VT100 and its successors by number (vt100, vt102, vt220, vt320 ...),
    // and PuTTY by its own name, whose keypad sends the VT100's forms unless
    // it is set to act as xterm.
    const bool vtNumber = name.size() >= 5 && name.starts_with("vt") && name[2] >= '1' && name[2] <= '5' &&
                          std::isdigit(static_cast<unsigned char>(name[3])) &&
                          std::isdigit(static_cast<unsigned char>(name[4]));
    if (vtNumber) capabilities.keys = KeyFamily::vt100;
    if (name == "putty" || name.starts_with("putty-")) capabilities.keys = KeyFamily::putty;
    static constexpr std::string_view families[] = {
        "xterm", "vte", "gnome", "tmux", "screen", "rxvt", "kitty", "alacritty", "foot", "konsole", "wezterm", "stterm",
    };
    for (std::string_view family : families)
        if (name.starts_with(family)) capabilities.cursorShapes = true;
    // st, and the many terminals that name themselves after their colours.
    if (name == "st" || name.starts_with("st-") || name.ends_with("-256color") || name.ends_with("-direct"))
        capabilities.cursorShapes = true;
    return capabilities;
}

TerminalPresenter::TerminalPresenter(TerminalCapabilities capabilities)
    : capabilities_(capabilities), glyphs_(capabilities.charset) {}

void TerminalPresenter::setSize(int rows, int columns) {
    if (rows <= 0 || columns <= 0) {
        rows = 25;
        columns = 80;
    }
    if (rows == terminalRows_ && columns == terminalColumns_) return;
    terminalRows_ = rows;
    terminalColumns_ = columns;
    invalidate();
}

void TerminalPresenter::invalidate() { initialized_ = false; }

Cell& TerminalPresenter::shown(int row, int column) {
    return shown_[static_cast<std::size_t>((row - 1) * shownColumns_ + (column - 1))];
}

std::string TerminalPresenter::update(const TextDisplay& display) {
    std::string out;
    const int rows = std::min(terminalRows_, display.rows());
    const int columns = std::min(terminalColumns_, display.columns());
    // The part of the display that holds the cursor, as near the top-left as
    // it can be: on a terminal one row short the soft-key row shows only
    // while the cursor is on it.
    const int rowOffset = std::max(0, display.cursorRow() - rows);
    const int columnOffset = std::max(0, display.cursorColumn() - columns);

    if (!initialized_ || rows != shownRows_ || columns != shownColumns_) start(out, rows, columns);

    // Hide first, so the cursor is not seen travelling over the changes.
    const bool visible = display.cursorVisible();
    if (!visible && cursorVisible_ != visible) {
        out += hideCursor;
        cursorVisible_ = visible;
    }

    scrollIfCheaper(out, display, rowOffset, columnOffset);
    for (int row = 1; row <= rows; ++row) drawRow(out, display, row, rowOffset, columnOffset);

    const int cursorRow = display.cursorRow() - rowOffset;
    moveTo(out, cursorRow, display.cursorColumn() - columnOffset);
    displayCursorRow_ = cursorRow;
    displayLineEnded_ = display.cursorColumn() == 1;
    const Cell* cursorLine = display.rowCells(display.cursorRow());
    for (int column = 0; displayLineEnded_ && column < display.columns(); ++column)
        displayLineEnded_ = cursorLine[column].character == ' ';

    const CursorShape shape = display.cursorShape();
    if ((capabilities_.cursorShapes || capabilities_.linuxConsoleCursor) && cursorShape_ != shape) {
        if (capabilities_.cursorShapes)
            out += shape == CursorShape::Underline ? underlineCursor : blockCursor;
        else
            out += shape == CursorShape::Underline ? linuxUnderline : linuxHalfBlock;
        cursorShape_ = shape;
        shapeSent_ = true;
    }

    if (visible && cursorVisible_ != visible) {
        out += showCursor;
        cursorVisible_ = visible;
    }
    return out;
}

void TerminalPresenter::start(std::string& out, int rows, int columns) {
    for (std::string_view sequence :
         {autowrapOff, cursorKeysNormal, defaultColours, wholeScrollRegion, cursorHome, clearTerminal})
        out += sequence;
    shownRows_ = rows;
    shownColumns_ = columns;
    shown_.assign(static_cast<std::size_t>(rows * columns), blankCell);
    cursorRow_ = 1;
    cursorColumn_ = 1;
    pen_ = defaultAttribute;
    cursorVisible_.reset();
    cursorShape_.reset();
    initialized_ = true;
    modesSet_ = true;
}

// A scroll is worth it when the rows it moves into place save more cells than
// its sequences cost: the usual case is the view (every display row but the
// soft-key row) moving up after a line end on its bottom row, and, on a
// terminal too small for the display, the shown part moving with the cursor.
void TerminalPresenter::scrollIfCheaper(std::string& out, const TextDisplay& display, int rowOffset, int columnOffset) {
    const int rows = shownRows_;
    if (rows < 2) return;
    blankRow_.assign(static_cast<std::size_t>(shownColumns_), blankCell);
    ScrollCosts costs{display, rowOffset,     columnOffset,     shown_.data(),
                      rows,    shownColumns_, blankRow_.data(), differences_};
    const int baseline = costs.baseline();
    if (baseline <= scrollOverhead) return;

    // The areas a scroll may move, from the top row: the view, and all the
    // rows where the view is fewer.
    const int viewBottom = std::min(rows, display.rows() - 1 - rowOffset);
    const int bottoms[] = {viewBottom, rows};
    std::array<ScrollArea, 2> room{};
    std::size_t count = 0;
    for (int candidate = 0; candidate < (viewBottom == rows ? 1 : 2); ++candidate) {
        const int bottom = bottoms[candidate];
        if (bottom < 2) continue;
        int outside = baseline;
        for (int row = 1; row <= bottom; ++row) outside -= costs.difference(row, row);
        room[count++] = {1, bottom, outside};
    }
    const std::span<const ScrollArea> areas(room.data(), count);

    const int bound = suggestedScrollBound(costs, areas, baseline, rowHashes_);
    const ScrollChoice best = cheapestScroll(costs, areas, baseline, bound);
    if (best.count != 0) scrollRegion(out, best.top, best.bottom, best.count);
}

void TerminalPresenter::scrollRegion(std::string& out, int top, int bottom, int count) {
    // The rows a scroll brings in take the pen's colours: make them 07h.
    setPen(out, defaultAttribute);
    const bool wholeTerminal = top == 1 && bottom == terminalRows_;
    if (!wholeTerminal) {
        out += csi;
        appendNumber(out, top);
        out.push_back(';');
        appendNumber(out, bottom);
        out.push_back('r');
        // DECSTBM homes the cursor on most terminals; take no chances.
        cursorRow_ = 0;
        cursorColumn_ = 0;
    }
    if (count > 0) {
        moveTo(out, bottom, 1);
        for (int step = 0; step < count; ++step) out += scrollRegionUp;
    } else {
        moveTo(out, top, 1);
        for (int step = 0; step < -count; ++step) out += scrollRegionDown;
    }
    if (!wholeTerminal) {
        out += wholeScrollRegion;
        cursorRow_ = 0;
        cursorColumn_ = 0;
    }

    const auto rowStart = [this](int row) { return shown_.begin() + (row - 1) * shownColumns_; };
    if (count > 0) {
        std::copy(rowStart(top + count), rowStart(bottom + 1), rowStart(top));
        std::fill(rowStart(bottom + 1 - count), rowStart(bottom + 1), blankCell);
    } else {
        std::copy_backward(rowStart(top), rowStart(bottom + 1 + count), rowStart(bottom + 1));
        std::fill(rowStart(top), rowStart(top - count), blankCell);
    }
}

void TerminalPresenter::drawRow(std::string& out, const TextDisplay& display, int row, int rowOffset,
                                int columnOffset) {
    const int columns = shownColumns_;
    auto wanted = [&](int column) -> const Cell& { return display.at(row + rowOffset, column + columnOffset); };

    const Cell* wantedRow = display.rowCells(row + rowOffset) + columnOffset;
    if (std::memcmp(wantedRow, &shown(row, 1), static_cast<std::size_t>(columns) * sizeof(Cell)) == 0) return;
    int first = 1;
    while (first <= columns && wanted(first) == shown(row, first)) ++first;
    if (first > columns) return;
    // From blankFrom on, the row is to hold nothing but default blanks.
    int blankFrom = columns + 1;
    while (blankFrom > first && wanted(blankFrom - 1) == blankCell) --blankFrom;

    for (int column = first; column <= columns; ++column) {
        const Cell& cell = wanted(column);
        if (cell == shown(row, column)) continue;
        if (column >= blankFrom) {
            int changed = 0;
            for (int rest = column; rest <= columns; ++rest) changed += shown(row, rest) != blankCell;
            if (changed >= eraseTailMinimum) {
                moveTo(out, row, column);
                setPen(out, defaultAttribute);
                out += eraseRowTail;
                for (int rest = column; rest <= columns; ++rest) shown(row, rest) = blankCell;
                return;
            }
        }
        moveTo(out, row, column);
        setPen(out, cell.attribute);
        glyphs_.append(out, cell.character);
        shown(row, column) = cell;
        // With autowrap off the cursor stays in the last column; not every
        // terminal agrees on where exactly, so it counts as unknown there.
        cursorColumn_ = column < terminalColumns_ ? column + 1 : 0;
    }
}

void TerminalPresenter::moveTo(std::string& out, int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    std::string best = cursorPosition(row, column);
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (row == cursorRow_) {
        if (column == 1) consider("\r");
        if (cursorColumn_ != 0 && column < cursorColumn_) {
            consider(csiNumber(cursorColumn_ - column, 'D'));
            if (cursorColumn_ - column <= 2)
                consider(std::string(static_cast<std::size_t>(cursorColumn_ - column), '\b'));
        }
        if (cursorColumn_ != 0 && column > cursorColumn_) {
            consider(csiNumber(column - cursorColumn_, 'C'));
            // Or write the cells in between once more, when they are few and
            // drawn in the current pen.
            if (column - cursorColumn_ <= rewriteGapMaximum && pen_) {
                std::string again;
                bool samePen = true;
                for (int gap = cursorColumn_; gap < column && samePen; ++gap) {
                    samePen = shown(row, gap).attribute == *pen_;
                    glyphs_.append(again, shown(row, gap).character);
                }
                if (samePen) consider(std::move(again));
            }
        }
    } else if (cursorRow_ != 0 && row == cursorRow_ + 1 && column == 1) {
        consider(lineFeedAddsReturn_ ? "\n" : "\r\n");
    }
    out += best;
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TerminalPresenter::setPen(std::string& out, std::uint8_t attribute) {
    if (pen_ == attribute) return;
    if (attribute == defaultAttribute) {
        out += defaultColours;
    } else {
        out += csi;
        out += "0";
        if (attribute & 0x08) out += ";1";
        if (attribute & 0x80) out += ";5";
        out += ";3";
        appendNumber(out, ansiColour(attribute & 0x07));
        out += ";4";
        appendNumber(out, ansiColour((attribute >> 4) & 0x07));
        out.push_back('m');
    }
    pen_ = attribute;
}

std::size_t TerminalPresenter::restoreInto(char* buffer, std::size_t capacity) const noexcept {
    if (!modesSet_) return 0;
    std::size_t length = 0;
    auto put = [&](std::string_view text) {
        for (char byte : text)
            if (length < capacity) buffer[length++] = byte;
    };
    auto putNumber = [&](int value) {
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 12);
        while (count > 0) put(std::string_view(&digits[--count], 1));
    };

    put(defaultColours);
    put(wholeScrollRegion);
    if (shapeSent_) put(capabilities_.cursorShapes ? ownCursor : linuxOwnCursor);
    put(showCursor);
    put(autowrapOn);
    if (displayCursorRow_ > 0) {
        // The shell's prompt follows where the program's output stopped: on
        // the cursor's row when its line was already ended (after an exit
        // prompt), else below it; on the last row the line feed scrolls the
        // terminal, as the PC's did.
        put(csi);
        putNumber(displayCursorRow_);
        put(displayLineEnded_ ? "H" : "H\n");
    }
    return length;
}

std::string TerminalPresenter::restore() const {
    char buffer[128];
    return std::string(buffer, restoreInto(buffer, sizeof buffer));
}

}  // namespace question
