#include "console/Keyboard.h"

#include "console/Numbers.h"
#include "errors/RunTimeError.h"

namespace question {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(std::string_view text, std::size_t position) {
    while (position < text.size() && isBlank(text[position])) ++position;
    return position;
}

}  // namespace

Keyboard::Keyboard(Screen& screen, KeySource& keys, Process& process)
    : screen_(screen), keys_(keys), process_(process), editor_(screen, keys, process) {}

std::optional<std::string> parseStringItem(std::string_view text) {
    std::size_t position = skipBlanks(text, 0);
    std::string item;
    if (position < text.size() && text[position] == '"') {
        std::size_t close = text.find('"', position + 1);
        if (close == std::string_view::npos) return std::string(text.substr(position + 1));
        item = std::string(text.substr(position + 1, close - position - 1));
        position = close + 1;
    } else {
        std::size_t comma = text.find(',', position);
        std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        item = std::string(text.substr(position, end - position));
        item.erase(item.find_last_not_of(' ') + 1);
        position = end;
    }
    position = skipBlanks(text, position);
    if (position != text.size()) return std::nullopt;
    return item;
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool textEqual(std::string_view a, std::string_view b) { return a == b; }

void Keyboard::promptLineEnd() {
    screen_.newLine();
    // With the keyboard on a terminal and standard output redirected, the
    // echo stood on the terminal: end its line there too.
    if (screen_.outputRedirected && !process_.inputRedirected()) screen_.displayLineEnd();
}

template <class Value>
Value Keyboard::promptedRead(std::string_view prompt,
                             const std::function<std::optional<Value>(std::string_view)>& item) {
    for (;;) {
        screen_.putText(prompt);
        std::string text = editor_.editLine();
        promptLineEnd();
        try {
            if (std::optional<Value> value = item(text)) return *value;
        } catch (const RunTimeError& error) {
            // The input retry window: the error is shown, and asked again.
            screen_.newLine();
            screen_.putText(error.message());
        }
        screen_.newLine();
        screen_.putText("Redo from start");
        screen_.newLine();
    }
}

std::string Keyboard::readString(std::string_view prompt) { return promptedRead<std::string>(prompt, parseStringItem); }

float Keyboard::readNumber(std::string_view prompt) {
    return promptedRead<float>(prompt, [](std::string_view text) { return parseNumberItem(text); });
}

const std::string& Keyboard::readLine() { return editor_.editLine(); }

void Keyboard::waitForKey() {
    for (;;) {
        Key key = keys_.waitKey();
        // At the end of redirected input there is nobody to wait for.
        if (key.code == keyEndOfInput) return;
        if (key.code == keyTerminate) throw TerminationRequest{key.ending};
        if (key.isCharacter() && key.code == ctrl('M')) editor_.countInputLine();
        // A terminal in its own line mode gives keys only a line at a time:
        // the wait takes the whole line, so none of it is left to the shell.
        if (!process_.inputIsLineTerminal() || key.code == ctrl('M') || key.code == keyBreak) return;
    }
}

}  // namespace question
