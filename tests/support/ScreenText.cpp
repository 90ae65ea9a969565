/*
 * Reads the display row by row and turns it into text, both for comparing and for printing. Rows
 * count from 1, as the loops here do.
 */
#include "support/ScreenText.h"

#include <cstdio>

namespace question::test {

std::string rowText(const TextDisplay& display, int row) {
    std::string text = display.rowBytes(row);
    // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> screenRows(const TextDisplay& display) {
    std::vector<std::string> rows;
    for (int row = 1; row <= display.rows(); ++row) rows.push_back(rowText(display, row));
    return rows;
}

std::string dumpScreen(const TextDisplay& display) {
    std::string dump;
    char number[24];
    for (int row = 1; row <= display.rows(); ++row) {
        std::snprintf(number, sizeof number, "%2d|", row);
        dump += number + rowText(display, row) + "\n";
    }
    dump += "cursor " + std::to_string(display.cursorRow()) + "," + std::to_string(display.cursorColumn()) + "\n";
    return dump;
}

}  // namespace question::test
