/*
 * Runs a program inside its own tmux server and lets a test type into it, read its screen and wait
 * for it. The constructor starts a shell script in the pane that leaves the process id, terminal
 * settings and exit status as files in state_; waitForExit, programPid and the settings methods
 * read those files, while the screen, cursor and mode queries ask tmux. Commands to the server go
 * through tmux(), which picks it by socket_. The sending methods also note their input in sent_,
 * which dump prints beside the screen.
 */
#include "support/Tmux.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "support/Shell.h"

namespace question::test {

namespace {

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Strips the end only. Output read back ends in a newline, so without this "1\n" would not equal
// "1".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& binary, const std::string& directory, int columns, int rows,
                         const std::string& environment, const std::string& before,
                         const std::vector<std::string>& arguments) {
    // The process id separates test processes and the counter separates sessions within one; it is
    // atomic because cases may build sessions on several threads at once.
    static std::atomic<int> counter{0};
    socket_ = "question-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const std::string& dir = state_.path();
    // The inner shell records its process id and becomes the program, so the
    // program runs in the terminal's foreground group as from a shell.
    std::string inner = "echo $$ > " + shellQuoted(dir + "/pid") + "; " + (before.empty() ? "" : before + "; ") +
                        "exec env " + environment + " " + shellQuoted(binary);
    // Arguments are quoted one by one, while environment and before went in unquoted above so that
    // the shell splits and runs them.
    for (const std::string& argument : arguments) inner += " " + shellQuoted(argument);
    // The order matters: status appears under its final name only after the settings in "after"
    // are written, and by a rename, so whoever sees it finds both files complete. The closing
    // sleep keeps the pane open, so the last screen can still be read after the program ends. If
    // cd fails, no status is ever written.
    std::string script = "cd " + shellQuoted(directory) + " || exit 1; stty -g > " + shellQuoted(dir + "/before") +
                         "; sh -c " + shellQuoted(inner) + "; echo $? > " + shellQuoted(dir + "/status.tmp") +
                         "; stty -g > " + shellQuoted(dir + "/after") + "; mv " + shellQuoted(dir + "/status.tmp") +
                         " " + shellQuoted(dir + "/status") + "; exec sleep 600";
    // The script is quoted twice, once for the sh inside the pane and once for the shell that runs
    // tmux. The /dev/null configuration keeps a user's own tmux settings out.
    tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         shellQuoted("sh -c " + shellQuoted(script)));
    // A status line would take one of the rows, so it goes off before the size is set again.
    tmux("set-option -t main status off");
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// Also ends the sleep that holds the pane open.
TmuxSession::~TmuxSession() { tmux("kill-server"); }

// The arguments are shell text, so callers quote their own words. Errors are dropped: a command
// that fails without output gives an empty string.
std::string TmuxSession::tmux(const std::string& arguments) const {
    return shellOutput("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    std::string arguments;
    for (const auto& key : keys) {
        arguments += " " + shellQuoted(key);
        sent_.push_back(key);
    }
    tmux("send-keys -t main" + arguments);
}

// With -l the text "Enter" is typed as five letters; the quotes noted in sent_ tell it from the
// key name.
void TmuxSession::type(const std::string& text) {
    sent_.push_back("\"" + text + "\"");
    tmux("send-keys -t main -l " + shellQuoted(text));
}

namespace {

// Two digits per byte, each pair after a space: ESC [ A becomes " 1b 5b 41".
std::string hexArguments(const std::string& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string arguments;
    for (char c : bytes) {
        // Plain char may be signed, and a byte from 0x80 up would then give a negative index.
        const auto byte = static_cast<unsigned char>(c);
        arguments += ' ';
        arguments += hex[byte >> 4];
        arguments += hex[byte & 15];
    }
    return arguments;
}

}  // namespace

void TmuxSession::sendBytes(const std::string& bytes) {
    const std::string arguments = hexArguments(bytes);
    sent_.push_back("hex" + arguments);
    tmux("send-keys -t main -H" + arguments);
}

void TmuxSession::sendBytesInParts(const std::vector<std::string>& parts) {
    std::string commands;
    for (const std::string& part : parts) {
        const std::string arguments = hexArguments(part);
        sent_.push_back("hex" + arguments);
        // The shell turns \; into a plain ; argument, which tmux takes as the separator between
        // its own commands.
        if (!commands.empty()) commands += " \\; ";
        commands += "send-keys -t main -H" + arguments;
    }
    tmux(commands);
}

void TmuxSession::answer(const std::vector<std::string>& answers) {
    std::string commands;
    for (const auto& text : answers) {
        if (!commands.empty()) commands += " \\; ";
        // An empty answer is Enter alone: "a" and "" send a, Enter, Enter.
        if (!text.empty()) commands += "send-keys -t main -l " + shellQuoted(text) + " \\; ";
        commands += "send-keys -t main Enter";
        sent_.push_back("\"" + text + "\"");
        sent_.push_back("Enter");
    }
    if (!commands.empty()) tmux(commands);
}

std::vector<std::string> TmuxSession::styledScreen() const {
    const std::string text = tmux("capture-pane -p -e -t main");
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

std::vector<std::string> TmuxSession::screen() const {
    std::string text = tmux("capture-pane -p -t main");
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased; "ab  " is cut from index 2. Blank rows stay in the list, keeping index i at
        // screen row i + 1.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

std::pair<int, int> TmuxSession::cursor() const {
    std::string position = tmux("display-message -p -t main '#{cursor_y} #{cursor_x}'");
    int row = 0, column = 0;
    std::sscanf(position.c_str(), "%d %d", &row, &column);
    // tmux counts from 0. Without an answer both stay 0 and the result is 1,1.
    return {row + 1, column + 1};
}

std::string TmuxSession::dump() const {
    std::string text = "screen:\n";
    auto rows = screen();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "%2zu|", i + 1);
        text += number + rows[i] + "\n";
    }
    auto [row, column] = cursor();
    text += "cursor " + std::to_string(row) + "," + std::to_string(column) + "\nsent:";
    for (const auto& key : sent_) text += " " + key;
    return text + "\n";
}

bool TmuxSession::waitFor(const std::function<bool(const std::vector<std::string>&)>& predicate, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Tested before the deadline is, so the predicate sees at least one screen even with a
        // timeout of 0.
        if (predicate(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        pause();
    }
}

bool TmuxSession::waitForText(const std::string& text, int timeoutMs) const {
    return waitFor([&](const std::vector<std::string>& rows) { return screenHas(rows, text); }, timeoutMs);
}

int TmuxSession::waitForExit(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The number is the shell's $?, so a program ended by signal 2 gives 130.
        if (fileExists(state_.file("status"))) return std::stoi(readFile(state_.file("status")));
        if (std::chrono::steady_clock::now() > deadline) return -1;
        pause();
    }
}

// The id is written before the `before` commands run, and exec keeps it; until those finish it
// names the shell, not yet the program.
int TmuxSession::programPid(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string text = trimmed(readFile(state_.file("pid")));
        // The redirection creates the file before echo fills it, so an empty text means wait on.
        if (!text.empty()) return std::stoi(text);
        if (std::chrono::steady_clock::now() > deadline) return -1;
        pause();
    }
}

bool TmuxSession::bellRang() const { return trimmed(tmux("display-message -p -t main '#{window_bell_flag}'")) == "1"; }

bool TmuxSession::keypadApplicationMode() const {
    return trimmed(tmux("display-message -p -t main '#{keypad_flag}'")) == "1";
}

bool TmuxSession::cursorKeysApplicationMode() const {
    return trimmed(tmux("display-message -p -t main '#{keypad_cursor_flag}'")) == "1";
}

std::string TmuxSession::settingsBefore() const { return trimmed(readFile(state_.file("before"))); }
// Complete once waitForExit has returned a status.
std::string TmuxSession::settingsAfter() const { return trimmed(readFile(state_.file("after"))); }

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::paneTerminal() const { return trimmed(tmux("display-message -p -t main '#{pane_tty}'")); }

// Looks within single rows, so text that wraps onto the next row is not found.
bool screenHas(const std::vector<std::string>& rows, const std::string& text) {
    for (const auto& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace question::test
