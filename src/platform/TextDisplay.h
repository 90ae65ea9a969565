#pragma once
// The PC text screen as plain data: a grid of (character byte, attribute)
// cells with a cursor. The console writes only into this; the terminal
// presenter brings a real terminal up to date with it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace question {

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t {
    Underline,  // overwrite mode: one line at the bottom of the cell
    HalfBlock,  // insert mode: the lower half of the cell
};

class TextDisplay {
public:
    explicit TextDisplay(int columns = 80, int rows = 25);

    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Rows and columns count from 1, as on the PC.
    const Cell& at(int row, int column) const;
    void put(int row, int column, Cell cell);
    // The cells of one row, columns 1..columns() in order (row 1..rows()).
    const Cell* rowCells(int row) const { return cells_.data() + rowStart_[static_cast<std::size_t>(row - 1)]; }
    // Puts the characters side by side on a row from `column` on, all in one
    // attribute; those past the last column are dropped.
    void putCharacters(int row, int column, std::string_view characters, std::uint8_t attribute);

    // Blanks whole rows top..bottom with the given attribute.
    void clearRows(int top, int bottom, std::uint8_t attribute);
    // Moves rows top+1..bottom up by one; the bottom row becomes blank.
    void scrollUp(int top, int bottom, std::uint8_t attribute);

    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    void setCursor(int row, int column);

    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    CursorShape cursorShape() const { return cursorShape_; }
    void setCursorShape(CursorShape shape) { cursorShape_ = shape; }

    // The bytes of one row, for tests and diagnostics.
    std::string rowBytes(int row) const;

private:
    int columns_;
    int rows_;
    Cell* rowCells(int row) { return cells_.data() + rowStart_[static_cast<std::size_t>(row - 1)]; }

    std::vector<Cell> cells_;
    // Where each row's cells start in cells_: a scroll moves rows by
    // reordering these, not by copying cells.
    std::vector<std::size_t> rowStart_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
    CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace question
