#pragma once
// The program in a real terminal: a private tmux server running it in a
// window of a chosen size, keys sent with send-keys, the screen read with
// capture-pane. Waits poll the screen until it matches, never a fixed sleep.

#include <functional>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace question::test {

class TmuxSession {
public:
    // Runs `binary` in `directory` inside tmux (environment: assignments such
    // as "NO87=x TERM=xterm"); the terminal's `stty -g` is
    // recorded before and after the run, and the exit status at its end.
    // `before`: shell commands run first in the program's own process, such
    // as a limit (ulimit -f 2), a redirection (exec <&-) or a wait.
    // `arguments`: the program's command line after its name.
    TmuxSession(const std::string& binary, const std::string& directory, int columns = 80, int rows = 25,
                const std::string& environment = "", const std::string& before = "",
                const std::vector<std::string>& arguments = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("Enter", "C-c", "Left") or, with literal, plain text.
    void sendKeys(const std::vector<std::string>& keys);
    void type(const std::string& text);
    // Bytes as they stand (send-keys -H), whatever they are.
    void sendBytes(const std::string& bytes);
    // Each part sent as sendBytes sends it, one after the other in one tmux
    // command: the terminal gets them as separate writes, with no gap of a
    // client's start between them.
    void sendBytesInParts(const std::vector<std::string>& parts);
    // Each answer typed as text and ended with Enter, all sent at once: typed ahead.
    void answer(const std::vector<std::string>& answers);

    std::vector<std::string> screen() const;  // every row, trailing blanks removed
    // Every row with the SGR sequences tmux gives its cells' colours and
    // attributes as (capture-pane -e).
    std::vector<std::string> styledScreen() const;
    std::pair<int, int> cursor() const;  // 1-based row, column
    std::string dump() const;            // numbered rows and what was sent, for failures

    // Polls until the predicate holds; false after the deadline.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& predicate, int timeoutMs = 10000) const;
    bool waitForText(const std::string& text, int timeoutMs = 10000) const;

    // Waits for the program to end; its exit status, or -1 on a timeout.
    int waitForExit(int timeoutMs = 10000) const;
    // The terminal settings before and after the run, as `stty -g` printed them.
    std::string settingsBefore() const;
    std::string settingsAfter() const;
    // The program's process id, for signals from outside.
    int programPid(int timeoutMs = 10000) const;
    // Whether the program has rung the bell since the session began (tmux's
    // bell flag of the window, which nothing clears while no client watches).
    bool bellRang() const;
    // Whether the pane's keypad is in application mode (DECKPAM).
    bool keypadApplicationMode() const;
    // Whether the pane's cursor keys are in application mode (DECCKM).
    bool cursorKeysApplicationMode() const;

    void resize(int columns, int rows);

    // The terminal device of the pane (/dev/pts/N), for stty -F from outside.
    std::string paneTerminal() const;

private:
    std::string tmux(const std::string& arguments) const;

    std::string socket_;
    ScratchDirectory state_;
    std::vector<std::string> sent_;
};

// Whether any row contains text.
bool screenHas(const std::vector<std::string>& rows, const std::string& text);

}  // namespace question::test
