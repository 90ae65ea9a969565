// Presenter updates of an interactive session, for counting instructions
// (scripts/bench-whole-run runs it under callgrind, counting only inside
// TerminalPresenter::update): a screen full of text, then COUNT updates of
// one kind, each after the change one key makes:
//
//   key    a character typed at the cursor on the bottom row of the view
//   line   Enter at the end of a closing-text line on the bottom row: the
//          view scrolls up a row and the next line is typed on it
//
//   PresenterUpdates key|line COUNT
// Prints the number of updates and the bytes they sent.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/TextDisplay.h"
#include "platform/vt/TerminalPresenter.h"

using namespace question;

namespace {

void typeRow(TextDisplay& display, int row, int seed) {
    for (int column = 1; column <= display.columns(); ++column)
        display.put(row, column, Cell{static_cast<std::uint8_t>('!' + (seed * 7 + column) % 90), 0x07});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "key") != 0 && std::strcmp(argv[1], "line") != 0)) {
        std::fprintf(stderr, "usage: PresenterUpdates key|line COUNT\n");
        return 2;
    }
    const bool lines = std::strcmp(argv[1], "line") == 0;
    const int count = std::atoi(argv[2]);

    TextDisplay display(80, 25);
    TerminalPresenter presenter(capabilitiesForTerm("xterm-256color"));
    presenter.setSize(25, 80);
    for (int row = 1; row <= 24; ++row) typeRow(display, row, row);
    display.setCursor(24, 1);
    std::size_t bytes = presenter.update(display).size();

    int column = 1;
    for (int i = 0; i < count; ++i) {
        if (lines) {
            display.scrollUp(1, 24, 0x07);
            typeRow(display, 24, 100 + i);
            display.setCursor(24, 80);
        } else {
            display.put(24, column, Cell{static_cast<std::uint8_t>('a' + i % 26), 0x07});
            column = column % 80 + 1;
            display.setCursor(24, column);
        }
        bytes += presenter.update(display).size();
    }
    std::printf("%d updates, %zu bytes\n", count, bytes);
    return 0;
}
