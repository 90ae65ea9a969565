#include "platform/windows/ConsoleScreen.h"

#include <algorithm>
#include <cwchar>
#include <windows.h>

#include "platform/vt/Cp437.h"

namespace question {

namespace {

// The cursor's height in per cent of the cell: the PC's two scan lines at
// the bottom in overwrite mode, the lower half in insert mode.
DWORD cursorPercent(CursorShape shape) { return shape == CursorShape::Underline ? 12 : 50; }

// Blanks where the grid does not reach: light grey on black, the PC's.
constexpr WORD blankAttribute = 0x07;

ConsoleScreen* crashRestore = nullptr;

LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS*) {
    if (crashRestore) crashRestore->restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

ConsoleScreen::ConsoleScreen(void* output, void* input) : output_(output), input_(input) {
    DWORD mode = 0;
    if (input_ && GetConsoleMode(input_, &mode)) inputMode_ = mode;
    if (GetConsoleMode(output_, &mode)) {
        outputMode_ = mode;
        // A console that takes virtual-terminal sequences (Windows 10 and
        // later, Windows Terminal, a pseudo console behind OpenSSH) gets the
        // cursor's shapes as a terminal does, which is what reaches a
        // terminal at the far end; the old console refuses the mode.
        shapesBySequence_ = sequencesTaken();
    }
    inputCodePage_ = GetConsoleCP();
    outputCodePage_ = GetConsoleOutputCP();
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(output_, &cursor)) {
        cursorSize_ = cursor.dwSize;
        cursorVisible_ = cursor.bVisible != 0;
    }
    saved_ = true;
    crashRestore = this;
    SetUnhandledExceptionFilter(restoreOnCrash);
}

ConsoleScreen::~ConsoleScreen() {
    restore();
    if (crashRestore == this) crashRestore = nullptr;
}

void ConsoleScreen::enterRaw() {
    // The PC's character set for anything written as bytes (a bell, the
    // console opened as a file).
    SetConsoleOutputCP(437);
    SetConsoleCP(437);
    if (input_) SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
}

void ConsoleScreen::restore() {
    if (!saved_) return;
    if (input_) SetConsoleMode(input_, inputMode_);
    SetConsoleMode(output_, outputMode_);
    SetConsoleCP(inputCodePage_);
    SetConsoleOutputCP(outputCodePage_);
    CONSOLE_CURSOR_INFO cursor{cursorSize_, cursorVisible_ ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
    // Setting a size makes the console draw its old-style cursor; the shape
    // the user chose comes back by the sequence for it (DECSCUSR 0), where
    // the console takes sequences.
    if (cursorChanged_ && shapesBySequence_) writeSequence(L"\x1b[0 q");
    cursorChanged_ = false;
}

bool ConsoleScreen::sequencesTaken() {
    // The user's own shape (DECSCUSR 0), written to a screen buffer of the
    // console's that is never shown: a console that takes it leaves the
    // cursor where it was; one that accepts the mode and shows the sequence
    // as text (wine's) moves it.
    HANDLE probe = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    bool taken = false;
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO before{};
    CONSOLE_SCREEN_BUFFER_INFO after{};
    DWORD written = 0;
    if (GetConsoleMode(probe, &mode) &&
        SetConsoleMode(probe, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        GetConsoleScreenBufferInfo(probe, &before) && WriteConsoleW(probe, L"\x1b[0 q", 5, &written, nullptr) &&
        GetConsoleScreenBufferInfo(probe, &after))
        taken = after.dwCursorPosition.X == before.dwCursorPosition.X &&
                after.dwCursorPosition.Y == before.dwCursorPosition.Y;
    CloseHandle(probe);
    return taken;
}

bool ConsoleScreen::writeSequence(const wchar_t* sequence) {
    DWORD mode = 0;
    if (!GetConsoleMode(output_, &mode)) return false;
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        !SetConsoleMode(output_, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return false;
    DWORD written = 0;
    const BOOL done = WriteConsoleW(output_, sequence, static_cast<DWORD>(std::wcslen(sequence)), &written, nullptr);
    SetConsoleMode(output_, mode);
    return done != 0;
}

void ConsoleScreen::present(const TextDisplay& display) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const int windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int windowColumns = info.srWindow.Right - info.srWindow.Left + 1;
    // The window goes back to the interview's rows when it was scrolled
    // away from them (into the history above, say), and the rows move up
    // when the buffer no longer holds them below.
    if (regionTop_ < 0) regionTop_ = info.srWindow.Top;
    regionTop_ = std::max(0, std::min(regionTop_, info.dwSize.Y - windowRows));
    if (info.srWindow.Top != regionTop_) {
        SMALL_RECT window{info.srWindow.Left, static_cast<SHORT>(regionTop_), info.srWindow.Right,
                          static_cast<SHORT>(regionTop_ + windowRows - 1)};
        if (SetConsoleWindowInfo(output_, TRUE, &window)) GetConsoleScreenBufferInfo(output_, &info);
    }
    const int rows = std::min(display.rows(), windowRows);
    const int columns = std::min(display.columns(), windowColumns);
    // A window smaller than the grid shows the part that holds the cursor.
    const int top = display.cursorRow() > rows ? display.cursorRow() - rows + 1 : 1;

    if (info.srWindow.Top != windowTop_ || info.srWindow.Left != windowLeft_ || windowRows != windowRows_ ||
        windowColumns != windowColumns_) {
        invalidate();
        windowTop_ = info.srWindow.Top;
        windowLeft_ = info.srWindow.Left;
        windowRows_ = windowRows;
        windowColumns_ = windowColumns;
        // The whole window is the interview's: what stood in it before is
        // blanked where the grid does not reach (a window wider or taller
        // than 80 by 25). The history above it stays the user's.
        for (int row = 0; row < windowRows; ++row) {
            DWORD done = 0;
            const COORD start{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row)};
            FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(windowColumns), start, &done);
            FillConsoleOutputAttribute(output_, blankAttribute, static_cast<DWORD>(windowColumns), start, &done);
        }
    }

    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(rows * columns));
    for (int row = top; row < top + rows; ++row)
        for (int column = 1; column <= columns; ++column) cells.push_back(display.at(row, column));

    if (cells != shown_ || top != shownTop_ || rows != shownRows_ || columns != shownColumns_) {
        std::vector<CHAR_INFO> buffer(cells.size());
        for (std::size_t index = 0; index < cells.size(); ++index) {
            buffer[index].Char.UnicodeChar = static_cast<WCHAR>(cp437ToUnicode(cells[index].character));
            buffer[index].Attributes = cells[index].attribute;
        }
        SMALL_RECT region{info.srWindow.Left, info.srWindow.Top, static_cast<SHORT>(info.srWindow.Left + columns - 1),
                          static_cast<SHORT>(info.srWindow.Top + rows - 1)};
        WriteConsoleOutputW(output_, buffer.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                            COORD{0, 0}, &region);
        shown_ = std::move(cells);
        shownTop_ = top;
        shownRows_ = rows;
        shownColumns_ = columns;
    }

    const int cursorRow = display.cursorRow() - top;
    const int cursorColumn = std::min(display.cursorColumn(), columns) - 1;
    const DWORD size = cursorPercent(display.cursorShape());
    const bool visible = display.cursorVisible();
    if (size != shownCursorSize_ || visible != shownCursorVisible_) {
        // The PC's shapes as a terminal shows them, as the POSIX program asks
        // a terminal for them (DECSCUSR), for Windows Terminal and a terminal
        // beyond a pseudo console; then the size, last, which the console's
        // own window draws as the PC's scan lines.
        if (shapesBySequence_)
            writeSequence(display.cursorShape() == CursorShape::Underline ? L"\x1b[4 q" : L"\x1b[2 q");
        CONSOLE_CURSOR_INFO cursor{size, visible ? TRUE : FALSE};
        SetConsoleCursorInfo(output_, &cursor);
        cursorChanged_ = true;
        shownCursorSize_ = size;
        shownCursorVisible_ = visible;
    }
    if (cursorRow != cursorRow_ || cursorColumn != cursorColumn_) {
        SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(info.srWindow.Left + cursorColumn),
                                                static_cast<SHORT>(info.srWindow.Top + cursorRow)});
        cursorRow_ = cursorRow;
        cursorColumn_ = cursorColumn;
    }
}

void ConsoleScreen::invalidate() {
    shown_.clear();
    cursorRow_ = cursorColumn_ = -1;
    shownCursorSize_ = 0;
}

void ConsoleScreen::bell() {
    DWORD written = 0;
    // Processed output sounds the bell; the result is not checked.
    WriteConsoleW(output_, L"\a", 1, &written, nullptr);
}

}  // namespace question
