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

namespace {

// After an item that was refused, what follows it: a comma is a second item.
std::string faultAfter(std::string_view text, std::size_t end, std::string_view otherwise) {
    const std::size_t next = skipBlanks(text, end);
    return next < text.size() && text[next] == ',' ? "holds a comma" : std::string(otherwise);
}

}  // namespace

std::string stringItemFault(std::string_view text) {
    // Only a comma ends an unquoted item early; after a closing quote,
    // anything but blanks is refused.
    std::size_t position = skipBlanks(text, 0);
    if (position < text.size() && text[position] == '"') {
        const std::size_t close = text.find('"', position + 1);
        return faultAfter(text, close + 1, "has more after its closing quote");
    }
    return "holds a comma";
}

std::string numberItemFault(std::string_view text) {
    const ParsedNumber number = parseNumber(text, skipBlanks(text, 0));
    return faultAfter(text, number.end, "is not a number");
}

std::string quotedForScript(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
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

void Keyboard::reportRefusal(std::string_view text, std::string_view why) {
    if (!process_.inputRedirected()) return;
    if (firstRefusedLine_ == 0) firstRefusedLine_ = editor_.lastInputLine();
    process_.writeNotice(ErrorLine::atInputLine(editor_.lastInputLine(),
                                                quotedForScript(text) + " " + std::string(why) + " (Redo from start)"));
}

template <class Value>
Value Keyboard::promptedRead(std::string_view prompt, std::string_view opening,
                             const std::function<std::optional<Value>(std::string_view)>& item,
                             std::string (*wrong)(std::string_view)) {
    for (;;) {
        screen_.putText(prompt);
        std::string text = editor_.editLine(opening);
        opening = {};  // asked again, the read starts from an empty text
        promptLineEnd();
        try {
            if (std::optional<Value> value = item(text)) return *value;
            reportRefusal(text, wrong(text));
        } catch (const RunTimeError& error) {
            // The input retry window: the error is shown, and asked again.
            reportRefusal(text, error.message());
            screen_.newLine();
            screen_.putText(error.message());
        }
        screen_.newLine();
        screen_.putText("Redo from start");
        screen_.newLine();
    }
}

std::string Keyboard::readString(std::string_view prompt, std::string_view opening) {
    return promptedRead<std::string>(prompt, opening, parseStringItem, stringItemFault);
}

float Keyboard::readNumber(std::string_view prompt, std::string_view opening) {
    return promptedRead<float>(
        prompt, opening, [](std::string_view text) { return parseNumberItem(text); }, numberItemFault);
}

const std::string& Keyboard::readLine(std::string_view opening) { return editor_.editLine(opening); }

void Keyboard::waitForKey() {
    // The most columns the echo of a line mode terminal takes for the keys
    // of the line: one for a character, eight for anything else (a tab).
    int echoColumns = 0;
    for (;;) {
        Key key = keys_.waitKey();
        // At the end of redirected input there is nobody to wait for.
        if (key.code == keyEndOfInput) return;
        if (key.code == keyTerminate) throw TerminationRequest{key.ending};
        keyTaken_ = true;
        keyEndedLine_ = key.isCharacter() && key.code == ctrl('M');
        if (keyEndedLine_) editor_.countInputLine();
        // A terminal in its own line mode gives keys only a line at a time:
        // the wait takes the whole line, so none of it is left to the shell.
        if (!process_.inputIsLineTerminal() || key.code == keyBreak) return;
        if (key.code == ctrl('M')) {
            // It has shown the line and its end: what follows (the shell's
            // prompt, after the run) starts in column 1.
            if (process_.inputEchoedOnOutput()) screen_.streamLineEnded(echoColumns);
            return;
        }
        echoColumns += key.isCharacter() && key.code >= 0x20 && key.code != deleteCode ? 1 : 8;
    }
}

void Keyboard::reportInputLeft() {
    if (!process_.inputRedirected() || process_.inputIsLineTerminal() || !keyTaken_) return;
    if (!keys_.inputLeftAfterLine(keyEndedLine_)) return;
    // The key wait's own line counts as used, ended or not.
    const long firstUnused = editor_.lastInputLine() + (keyEndedLine_ ? 1 : 2);
    process_.writeNotice(ErrorLine::atInputLine(firstUnused, "not read, the interview had ended"));
}

ScriptFit Keyboard::scriptFit() const {
    // A terminal in its own line mode holds what a person typed, not a script.
    if (!process_.inputRedirected() || process_.inputIsLineTerminal()) return {};
    ScriptFit fit;
    fit.refusedLine = firstRefusedLine_;
    fit.cutLine = editor_.firstCutLine();
    if (keyTaken_) {
        fit.linesLeft = keys_.linesLeftAfterLine(keyEndedLine_);
        // The key wait's own line counts as used, ended or not.
        if (fit.linesLeft > 0) fit.leftLine = editor_.lastInputLine() + (keyEndedLine_ ? 1 : 2);
    }
    return fit;
}

}  // namespace question
