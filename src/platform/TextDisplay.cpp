#include "platform/TextDisplay.h"

#include <algorithm>
#include <cassert>

namespace question {

TextDisplay::TextDisplay(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

const Cell& TextDisplay::at(int row, int column) const {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void TextDisplay::put(int row, int column, Cell cell) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
    cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))] = cell;
}

void TextDisplay::putSpan(int row, int column, const Cell* cells, int count) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
    count = std::min(count, columns_ - column + 1);
    std::copy(cells, cells + count, cells_.begin() + (row - 1) * columns_ + (column - 1));
}

void TextDisplay::clearRows(int top, int bottom, std::uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    std::fill(cells_.begin() + (top - 1) * columns_, cells_.begin() + bottom * columns_, Cell{' ', attribute});
}

void TextDisplay::scrollUp(int top, int bottom, std::uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    auto rowStart = [this](int row) { return cells_.begin() + (row - 1) * columns_; };
    std::copy(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
    clearRows(bottom, bottom, attribute);
}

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
