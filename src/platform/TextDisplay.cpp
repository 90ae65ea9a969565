/*
 * Keeps all cells in one block and finds each row through a table of start offsets, which cell
 * reads and writes go through. Scrolling reorders that table, so rows next to each other on the
 * screen may lie apart in memory, and no copy may run past its row's end.
 */
#include "platform/TextDisplay.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace question {

TextDisplay::TextDisplay(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {
    rowStart_.resize(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        rowStart_[static_cast<std::size_t>(row)] = static_cast<std::size_t>(row * columns);
}

const Cell& TextDisplay::at(int row, int column) const {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
    return rowCells(row)[column - 1];
}

void TextDisplay::put(int row, int column, Cell cell) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
    rowCells(row)[column - 1] = cell;
}

void TextDisplay::putCharacters(int row, int column, std::string_view characters, std::uint8_t attribute) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
    // Column 78 of 80 leaves 3 cells; the check above keeps the difference positive before the
    // cast.
    const std::size_t count = std::min(characters.size(), static_cast<std::size_t>(columns_ - column + 1));
    Cell* cells = rowCells(row) + (column - 1);
    for (std::size_t i = 0; i < count; ++i) cells[i] = Cell{static_cast<std::uint8_t>(characters[i]), attribute};
}

void TextDisplay::clearRows(int top, int bottom, std::uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    const auto width = static_cast<std::size_t>(columns_);
    for (int row = top; row <= bottom; ++row) {
        // One blank, then copies of the part already blanked, doubling.
        Cell* cells = rowCells(row);
        // For 80 columns the copies are 1, 2, 4, 8, 16, 32 and then the 16 cells left.
        cells[0] = Cell{' ', attribute};
        for (std::size_t done = 1; done < width; done *= 2)
            std::memcpy(cells + done, cells, std::min(done, width - done) * sizeof(Cell));
    }
}

void TextDisplay::scrollUp(int top, int bottom, std::uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    // An empty range stops here, since rotate needs its iterators in order.
    if (top > bottom) return;
    // The top row's cells become the new bottom row.
    std::rotate(rowStart_.begin() + (top - 1), rowStart_.begin() + top, rowStart_.begin() + bottom);
    // With 80 columns, offsets 80, 160, 240 of rows 2 to 4 become 160, 240, 80: row 4 holds row
    // 2's old cells until blanked.
    clearRows(bottom, bottom, attribute);
}

// A position outside is moved to the nearest edge, not ignored as in put.
void TextDisplay::setCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, rows_);
    cursorColumn_ = std::clamp(column, 1, columns_);
}

std::string TextDisplay::rowBytes(int row) const {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(columns_));
    for (int column = 1; column <= columns_; ++column) bytes.push_back(static_cast<char>(at(row, column).character));
    return bytes;
}

}  // namespace question
