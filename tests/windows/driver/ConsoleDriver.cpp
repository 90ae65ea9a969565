// Runs a console program in a pseudo console (80x25 unless the script says)
// with no display, and
// plays a script at it: key records written straight into its input buffer,
// and the screen buffer's cells, cursor place, size and visibility read
// back and compared with an expected picture, polling until they match.
//
//   console_driver <program> <script> <report>
//
// The driver makes the pseudo console and starts itself inside it as the
// agent, which shares the console with the program it starts: the agent
// types into the console's input buffer and reads its screen buffer.
//
// Script lines, first those that prepare the console before the program
// starts:
//   console COLUMNS ROWS     the pseudo console's size (the first line, if given)
//   fill CHAR                every cell of the screen buffer holds CHAR
//   codepage N               the console's input and output code pages
//   history ROWS             ROWS rows of buffer above the window, which stands at its foot
// then those played at the program:
//   key VK SCAN CHAR STATE [REPEAT]
//                            a key pressed and released (hexadecimal fields;
//                            the press's repeat count, 1 when not given)
//   up VK SCAN CHAR STATE    a key released only
//   resize ROWS              the console's window and buffer made ROWS rows high
//   scroll TOP               the window moved to row TOP of the buffer (0 the first)
//   kept CHAR ROWS           reports whether the buffer's first ROWS rows hold only CHAR
//   interrupt                a Ctrl-C control event to every process of the console
//   expect FILE              wait until the screen is FILE's picture (10 s); if it
//                            never comes, the run stops there
//   exit                     wait for the program to end (10 s)
// The pictures are of the console's window, wherever it stands in the
// buffer. The report holds, for each expect, the picture the screen last showed,
// and at the end the exit status and whether the console's input mode,
// output mode, code pages and cursor are as they were before the program.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The pseudo console's size, unless the script's first line gives another.
SHORT columns = 80;
SHORT rows = 25;

void appendUtf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The console's window as text: its rows of glyphs between bars, its rows
// of attribute bytes, then the cursor (its row counted from the window's
// top).
std::string picture(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    const SHORT windowColumns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT windowRows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    std::vector<CHAR_INFO> cells(windowColumns * windowRows);
    SMALL_RECT region = info.srWindow;
    if (!ReadConsoleOutputW(output, cells.data(), COORD{windowColumns, windowRows}, COORD{0, 0}, &region))
        return "unreadable " + std::to_string(GetLastError()) + "\n";
    std::string text;
    for (int row = 0; row < windowRows; ++row) {
        text += '|';
        for (int column = 0; column < windowColumns; ++column)
            appendUtf8(text, cells[row * windowColumns + column].Char.UnicodeChar);
        text += "|\n";
    }
    char hex[4];
    for (int row = 0; row < windowRows; ++row) {
        for (int column = 0; column < windowColumns; ++column) {
            std::snprintf(hex, sizeof hex, "%02X", cells[row * windowColumns + column].Attributes & 0xFF);
            text += hex;
        }
        text += '\n';
    }
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(output, &cursor);
    text += "cursor " + std::to_string(info.dwCursorPosition.Y - info.srWindow.Top + 1) + " " +
            std::to_string(info.dwCursorPosition.X - info.srWindow.Left + 1) + " size " +
            std::to_string(cursor.dwSize) + (cursor.bVisible ? " shown" : " hidden") + "\n";
    return text;
}

struct ConsoleState {
    DWORD inputMode = 0, outputMode = 0;
    UINT inputCodePage = 0, outputCodePage = 0;
    CONSOLE_CURSOR_INFO cursor{};
    bool operator==(const ConsoleState& other) const {
        return inputMode == other.inputMode && outputMode == other.outputMode && inputCodePage == other.inputCodePage &&
               outputCodePage == other.outputCodePage && cursor.dwSize == other.cursor.dwSize &&
               cursor.bVisible == other.cursor.bVisible;
    }
};

ConsoleState stateOf(HANDLE input, HANDLE output) {
    ConsoleState state;
    GetConsoleMode(input, &state.inputMode);
    GetConsoleMode(output, &state.outputMode);
    state.inputCodePage = GetConsoleCP();
    state.outputCodePage = GetConsoleOutputCP();
    GetConsoleCursorInfo(output, &state.cursor);
    return state;
}

std::string describe(const ConsoleState& s) {
    std::ostringstream out;
    out << std::hex << "input " << s.inputMode << " output " << s.outputMode << std::dec << " cp " << s.inputCodePage
        << "/" << s.outputCodePage << " cursor " << s.cursor.dwSize << (s.cursor.bVisible ? " shown" : " hidden");
    return out.str();
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

int agent(const char* program, const char* scriptPath, const char* reportPath) {
    std::ofstream report(reportPath, std::ios::binary);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
    std::ifstream script(scriptPath);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(script, line)) lines.push_back(line);
    std::size_t next = 0;
    for (; next < lines.size(); ++next) {
        std::istringstream fields(lines[next]);
        std::string command;
        fields >> command;
        if (command == "console") continue;  // the pseudo console was made that size
        if (command == "fill") {
            std::string character;
            fields >> character;
            CONSOLE_SCREEN_BUFFER_INFO info{};
            GetConsoleScreenBufferInfo(output, &info);
            DWORD done = 0;
            FillConsoleOutputCharacterW(output, static_cast<WCHAR>(character[0]),
                                        static_cast<DWORD>(info.dwSize.X * info.dwSize.Y), COORD{0, 0}, &done);
        } else if (command == "history") {
            // ROWS rows of history above the window: the buffer made taller
            // and the window moved to its foot.
            int history = 0;
            fields >> history;
            CONSOLE_SCREEN_BUFFER_INFO info{};
            GetConsoleScreenBufferInfo(output, &info);
            const SHORT windowRows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
            SetConsoleScreenBufferSize(output, COORD{info.dwSize.X, static_cast<SHORT>(windowRows + history)});
            SMALL_RECT window{0, static_cast<SHORT>(history), static_cast<SHORT>(info.dwSize.X - 1),
                              static_cast<SHORT>(history + windowRows - 1)};
            SetConsoleWindowInfo(output, TRUE, &window);
        } else if (command == "codepage") {
            UINT page = 437;
            fields >> page;
            SetConsoleCP(page);
            SetConsoleOutputCP(page);
        } else {
            break;
        }
    }
    const ConsoleState before = stateOf(input, output);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring commandLine = L"\"";
    for (const char* c = program; *c; ++c) commandLine += static_cast<wchar_t>(*c);
    commandLine += L"\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        report << "no process " << GetLastError() << "\n";
        return 3;
    }
    // The driver shares the console: its own control events are ignored.
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);

    for (; next < lines.size(); ++next) {
        std::istringstream fields(lines[next]);
        std::string command;
        fields >> command;
        if (command == "key" || command == "up") {
            unsigned vk = 0, scan = 0, character = 0, state = 0, repeat = 1;
            fields >> std::hex >> vk >> scan >> character >> state;
            if (!(fields >> repeat)) repeat = 1;
            INPUT_RECORD records[2]{};
            const bool releaseOnly = command == "up";
            const DWORD count = releaseOnly ? 1 : 2;
            for (DWORD index = 0; index < count; ++index) {
                records[index].EventType = KEY_EVENT;
                KEY_EVENT_RECORD& key = records[index].Event.KeyEvent;
                key.bKeyDown = index == 0 && !releaseOnly;
                key.wRepeatCount = static_cast<WORD>(index == 0 ? repeat : 1);
                key.wVirtualKeyCode = static_cast<WORD>(vk);
                key.wVirtualScanCode = static_cast<WORD>(scan);
                key.uChar.UnicodeChar = static_cast<WCHAR>(character);
                key.dwControlKeyState = state;
            }
            DWORD written = 0;
            WriteConsoleInputW(input, records, count, &written);
        } else if (command == "resize") {
            // Fewer rows: the window first, then the buffer it shows.
            int newRows = rows;
            fields >> std::dec >> newRows;
            CONSOLE_SCREEN_BUFFER_INFO info{};
            GetConsoleScreenBufferInfo(output, &info);
            SMALL_RECT window{0, 0, static_cast<SHORT>(info.dwSize.X - 1), static_cast<SHORT>(newRows - 1)};
            SetConsoleWindowInfo(output, TRUE, &window);
            SetConsoleScreenBufferSize(output, COORD{info.dwSize.X, static_cast<SHORT>(newRows)});
        } else if (command == "scroll") {
            // The window moved to row TOP of the buffer (0: the top of the
            // history), as the user scrolls back.
            int top = 0;
            fields >> std::dec >> top;
            CONSOLE_SCREEN_BUFFER_INFO info{};
            GetConsoleScreenBufferInfo(output, &info);
            const SHORT windowRows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
            SMALL_RECT window{info.srWindow.Left, static_cast<SHORT>(top), info.srWindow.Right,
                              static_cast<SHORT>(top + windowRows - 1)};
            SetConsoleWindowInfo(output, TRUE, &window);
        } else if (command == "kept") {
            // Whether the first ROWS rows of the buffer still hold only CHAR.
            std::string character;
            int keptRows = 0;
            fields >> character >> std::dec >> keptRows;
            CONSOLE_SCREEN_BUFFER_INFO info{};
            GetConsoleScreenBufferInfo(output, &info);
            bool kept = true;
            for (SHORT row = 0; row < keptRows && kept; ++row) {
                std::vector<WCHAR> text(info.dwSize.X);
                DWORD read = 0;
                ReadConsoleOutputCharacterW(output, text.data(), info.dwSize.X, COORD{0, row}, &read);
                for (WCHAR c : text) kept = kept && c == static_cast<WCHAR>(character[0]);
            }
            report << "history " << (kept ? "kept" : "changed") << "\n";
        } else if (command == "interrupt") {
            // wine generates no Ctrl-Break event; a Ctrl-C event goes the
            // same way, through the program's control handler.
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        } else if (command == "expect") {
            std::string path;
            fields >> path;
            const std::string expected = readWhole(path);
            std::string shown;
            for (int round = 0; round < 400; ++round) {
                shown = picture(output);
                if (shown == expected) break;
                Sleep(25);
            }
            report << "screen\n" << shown;
            if (shown != expected) {
                // The rest of the script would only wait out its deadlines.
                report << "stopped at a screen that did not come\n";
                TerminateProcess(process.hProcess, 3);
                return 1;
            }
        } else if (command == "exit") {
            DWORD status = 0;
            if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
                report << "still running\n";
                TerminateProcess(process.hProcess, 3);
                return 1;
            }
            GetExitCodeProcess(process.hProcess, &status);
            const ConsoleState after = stateOf(input, output);
            report << "status " << status << "\n";
            report << "console " << (after == before ? "as found" : "changed") << "\n";
            if (!(after == before)) report << "before " << describe(before) << "\nafter " << describe(after) << "\n";
        }
    }
    report.flush();
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--agent") return agent(argv[2], argv[3], argv[4]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: console_driver program script report\n");
        return 2;
    }
    {
        std::ifstream script(argv[2]);
        std::string command;
        int scriptColumns = 0, scriptRows = 0;
        if (script >> command && command == "console" && script >> scriptColumns >> scriptRows) {
            columns = static_cast<SHORT>(scriptColumns);
            rows = static_cast<SHORT>(scriptRows);
        }
    }
    HANDLE inputRead, inputWrite, outputRead, outputWrite;
    CreatePipe(&inputRead, &inputWrite, nullptr, 0);
    CreatePipe(&outputRead, &outputWrite, nullptr, 0);
    // wine's pseudo console (the console host it starts for one) has been
    // seen not to come up at the very start of a stage whose runs all begin
    // at once. The program under test is not started yet, so the driver
    // asks again a few times before it says so.
    HPCON console{};
    HRESULT made = E_FAIL;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        made = CreatePseudoConsole(COORD{columns, rows}, inputRead, outputWrite, 0, &console);
        if (SUCCEEDED(made)) break;
        Sleep(static_cast<DWORD>(100 * attempt));
    }
    if (FAILED(made)) {
        std::fprintf(stderr, "no pseudo console (HRESULT %08lx)\n", static_cast<unsigned long>(made));
        return 3;
    }
    // What the pseudo console sends on is not looked at, but must be taken.
    std::thread([outputRead] {
        char buffer[4096];
        DWORD count;
        while (ReadFile(outputRead, buffer, sizeof buffer, &count, nullptr) && count > 0) {}
    }).detach();

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(list, 1, 0, &size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --agent";
    for (int index = 1; index < 4; ++index) {
        commandLine += L" \"";
        for (const char* c = argv[index]; *c; ++c) commandLine += static_cast<wchar_t>(*c);
        commandLine += L"\"";
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                        nullptr, &startup.StartupInfo, &process)) {
        std::fprintf(stderr, "no agent %lu\n", GetLastError());
        return 3;
    }
    DWORD status = 3;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &status);
    ClosePseudoConsole(console);
    return static_cast<int>(status);
}
