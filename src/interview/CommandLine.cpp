/*
 * Turns the program's arguments into one CommandLine and builds the help and version texts.
 * Parsing and help read the same option table, so a row added to it is both understood and listed.
 * parseCommandLine finds the row for an argument and lets its apply function record the option;
 * options that clash are judged after the last argument. The request starts as Interview, the
 * first of help, version or answers to change it keeps it, and a refusal replaces whichever
 * stands. Parsing goes on after a refusal, which is left in the CommandLine for the caller.
 */
#include "interview/CommandLine.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/ProgramWords.h"

#ifndef QUESTION_VERSION
// Must be a quoted string literal when the build defines it, because versionText joins it to its
// neighbours as adjacent literals.
#define QUESTION_VERSION "unknown"
#endif

namespace question {

namespace {

// Takes effect only while the request is still Interview, so --help --version shows the help, and
// an earlier refusal is not lost.
void askForHelp(CommandLine& line, std::string_view) {
    if (line.request == CommandLine::Request::Interview) line.request = CommandLine::Request::Help;
}

void askForVersion(CommandLine& line, std::string_view) {
    if (line.request == CommandLine::Request::Interview) line.request = CommandLine::Request::Version;
}

const std::string_view tryHelp = " (question --help lists the options)";

// Overrides a request for help, version or answers: --help --bogus ends as Refused.
void refuse(CommandLine& line, const std::string& text) {
    if (line.request == CommandLine::Request::Refused) return;  // the first refusal is the one shown
    line.request = CommandLine::Request::Refused;
    line.refusal = ErrorLine::plain(text + std::string(tryHelp));
}

// An option without a check takes whatever value it is given. A check returns an empty string for
// a value it accepts; other text becomes the refusal, and the value is then not stored.
void keepSetting(CommandLine& line, const PlatformOption& option, std::string_view value) {
    if (option.refusal != nullptr)
        if (std::string refusal = option.refusal(value); !refusal.empty()) return refuse(line, refusal);
    line.settings.push_back({option.longName, std::string(value)});
}

void askForAnswers(CommandLine& line, std::string_view file) {
    if (line.request != CommandLine::Request::Interview) return;
    line.request = CommandLine::Request::Answers;
    line.answersOf = file;
}

// Tests the request itself although askForAnswers does so too: that call returns without a sign
// when another request stands, and setting the flag after it would turn an earlier --answers into
// the by-name form.
void askForAnswersByName(CommandLine& line, std::string_view file) {
    if (line.request != CommandLine::Request::Interview) return;
    askForAnswers(line, file);
    line.answersByName = true;
}

// Given twice, the later FILE replaces the earlier, unlike --answers, where the first one stands.
void startFrom(CommandLine& line, std::string_view file) { line.from = std::string(file); }

void runByName(CommandLine& line, std::string_view file) { line.byName = std::string(file); }

void askForCheck(CommandLine& line, std::string_view) { line.check = true; }

// Options that give the same thing twice, or ask for a script and a run at once.
void refuseWhatDoesNotGoTogether(CommandLine& line) {
    // The order of the tests decides which clash is named, since refuse keeps its first message:
    // --answers F --from G --check names --from. After an earlier --help the request is not
    // Answers, so only the last test can still refuse.
    const bool answers = line.request == CommandLine::Request::Answers;
    const std::string_view printed = line.answersByName ? "--answers-by-name" : "--answers";
    auto refuseBoth = [&line](std::string_view first, std::string_view second) {
        refuse(line, std::string(first) + " and " + std::string(second) + " do not go together");
    };
    if (answers && line.from) refuseBoth(printed, "--from");
    if (answers && line.byName) refuseBoth(printed, "--by-name");
    if (answers && line.check) refuseBoth(printed, "--check");
    if (line.from && line.byName) refuseBoth("--from", "--by-name");
}

// The options of every program, then the platform's own.
std::vector<OptionRow> buildOptionTable() {
    std::vector<OptionRow> rows{
        OptionRow{"-h", "--help", "", "show this help and exit", askForHelp},
        OptionRow{"", "--version", "", "show the version and exit", askForVersion},
        OptionRow{"", "--from", "FILE", "every answer opens with what the questionnaire FILE says", startFrom},
        OptionRow{"", "--answers", "FILE", "print the answer script that writes FILE again, and exit", askForAnswers},
        OptionRow{"", "--answers-by-name", "FILE", "print the answers by name that write FILE again, and exit",
                  askForAnswersByName},
        OptionRow{"", "--by-name", "FILE", "run on the answers by name in FILE, as a batch run", runByName},
        OptionRow{"", "--check", "", "run, write nothing, say what the run would change", askForCheck},

    };
    // The lambda holds a reference to the option, not a copy, so programWords().options must live
    // as long as the table, which optionTable keeps until the program ends.
    for (const PlatformOption& option : programWords().options)
        rows.push_back(
            OptionRow{"", option.longName, option.valueName, option.help,
                      [&option](CommandLine& line, std::string_view value) { keepSetting(line, option, value); }});
    return rows;
}

// The exit statuses every program gives; the platform's follow them.
constexpr std::array commonStatuses{
    StatusLine{"0", "the interview ran to its end and the questionnaire was closed"},
    StatusLine{"1", "a fatal error (the report names it), or a FILE refused"},
    StatusLine{"2", "an unknown option or argument"},
};

// Names match whole: --ver is unknown, not short for --version. The result points into the
// caller's span, and is nullptr when no row fits.
const OptionRow* findOption(std::span<const OptionRow> options, std::string_view name) {
    for (const OptionRow& row : options)
        if (name == row.longName || (!row.shortName.empty() && name == row.shortName)) return &row;
    return nullptr;
}

}  // namespace

// Built on the first call and kept until the program ends, so the span and the row pointers taken
// from it stay valid.
std::span<const OptionRow> optionTable() {
    static const std::vector<OptionRow> rows = buildOptionTable();
    return rows;
}

// Searches from the back because keepSetting appends repeats: a value of 1 followed by 2 gives 2.
// The view points into the stored string, so it must not outlive this CommandLine or a change to
// settings.
std::optional<std::string_view> CommandLine::setting(std::string_view option) const {
    for (auto given = settings.rbegin(); given != settings.rend(); ++given)
        if (given->option == option) return given->value;
    return std::nullopt;
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments, std::span<const OptionRow> options) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        // No plain arguments are taken, so an empty one, a lone "-" and whatever follows "--" are
        // refused. The size test comes before front(), which must not be called on an empty
        // argument.
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            refuse(line, "unexpected argument '" + std::string(argument) + "'");
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Only long options split, and at the first "=": --from=a=b gives --from the value a=b,
        // while -h=x stays whole and is unknown. --from= gives an empty value that counts as
        // given, so the next argument is not taken.
        if (std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionRow* row = findOption(options, name);
        if (row == nullptr) {
            refuse(line, "unknown option '" + std::string(name) + "'");
            continue;
        }
        if (row->valueName.empty()) {
            if (value) refuse(line, "option '" + std::string(name) + "' takes no value");
            row->apply(line, "");
            continue;
        }
        if (!value) {
            if (index + 1 == arguments.size()) {
                refuse(line, "option '" + std::string(name) + "' needs a value (" + std::string(row->valueName) + ")");
                continue;
            }
            // The next argument is taken as it stands, even if it looks like an option: --from
            // --check names a file called --check. Moving index on keeps the loop from parsing the
            // value again.
            value = arguments[++index];
        }
        row->apply(line, *value);
    }
    // Waits for the end of the loop because the options of a pair may come in either order.
    refuseWhatDoesNotGoTogether(line);
    return line;
}

namespace {

// Lines of two columns, the second at one place for all of them.
struct HelpColumns {
    std::vector<std::pair<std::string, std::string_view>> lines;

    void add(std::string left, std::string_view right) { lines.emplace_back(std::move(left), right); }
    // A first column wider than this stands on a line of its own, and its
    // second column on the next, so that the second keeps its place.
    static constexpr std::size_t widest = 20;

    std::string text() const {
        // The longest first column within the limit sets the width. Among the common rows that is
        // --answers FILE, 18 characters with its four leading blanks; --answers-by-name FILE has
        // 26 and is left out.
        std::size_t width = 0;
        for (const auto& line : lines)
            if (line.first.size() <= widest) width = std::max(width, line.first.size());
        std::string text;
        for (const auto& [left, right] : lines) {
            text.append("  ").append(left);
            // Longer than width here also means longer than widest, as width is the maximum of
            // those that fit. The indent of width + 4 counts two leading blanks, the column and
            // two blanks between: at width 18, both branches start the second column after 22
            // characters.
            if (left.size() > width)
                text.append("\n").append(width + 4, ' ');
            else
                text.append(width - left.size() + 2, ' ');
            text.append(right).append("\n");
        }
        return text;
    }
};

}  // namespace

std::string helpText() {
    const ProgramWords& words = programWords();
    HelpColumns options;
    for (const OptionRow& row : optionTable()) {
        // Appended piece by piece: GCC 12 warns of an overlap (-Wrestrict)
        // that cannot happen where a temporary string meets operator+.
        std::string names(row.shortName.empty() ? std::string_view("    ") : row.shortName);
        // The four blanks that stand in for a missing short name are as long as "-h, ", so the
        // long names line up.
        if (!row.shortName.empty()) names += ", ";
        names += row.longName;
        if (!row.valueName.empty()) names.append(" ").append(row.valueName);
        options.add(std::move(names), row.help);
    }
    HelpColumns statuses;
    for (const StatusLine& line : commonStatuses) statuses.add(std::string(line.status), line.meaning);
    for (const StatusLine& line : words.statuses) statuses.add(std::string(line.status), line.meaning);
    std::string text =
        "Usage: question [OPTION]\n"
        "Interviews the sysop of a Tindrake board, one screen per topic, and writes\n"
        "the new-user questionnaire file that the board plays to every new caller.\n"
        "With no arguments it starts the interview.\n"
        "\n"
        "Options:\n";
    text += options.text();
    text +=
        "\n"
        "Batch use: with standard input redirected the answers are its lines, one\n"
        "per question in the order the screens ask; with standard output redirected\n"
        "the screen text goes there. A run that is cut short also writes one line to\n"
        "standard error, naming the file and the system's reason:\n"
        "  question < answers > transcript\n"
        "Standard error also names the input line of each answer refused, and the\n"
        "first line left unread when the interview ends. A script that begins with\n"
        "a UTF-8 byte-order mark is read as UTF-8; a UTF-16 one is refused.\n"
        "\n"
        "To change a questionnaire: --answers-by-name FILE prints the answers that\n"
        "write FILE again, one NAME: VALUE line per question (age: required), which\n"
        "--by-name runs as a batch run; an edit changes that one answer:\n"
        "  question --answers-by-name live.que > live.answers   # edit, then\n"
        "  question --check --by-name live.answers   # what would change?\n"
        "  question --by-name live.answers\n"
        "--check runs the interview but writes nothing: it says what the run would\n"
        "change, by question, and whether the answers fit (status 0) or not (1).\n"
        "--from FILE opens every answer with what FILE says (Enter keeps it; a typed\n"
        "character replaces it, other keys edit it). --answers FILE prints the\n"
        "answers one line each, in the order the screens ask, for standard input:\n"
        "  question --answers live.que > answers     # edit a line, then\n"
        "  question < answers\n"
        "A FILE that no run of the interview writes is refused with the line that\n"
        "does not fit, as FILE:LINE: on standard error; one an editor saved (LF line\n"
        "ends, blanks trimmed, a byte-order mark) is read, with a line on the mends.\n"
        "\n"
        "Exit status:\n";
    text += statuses.text();
    text.append("\n").append(words.manual).append("\n");
    return text;
}

std::string versionText() { return "question " QUESTION_VERSION "\n"; }

}  // namespace question
