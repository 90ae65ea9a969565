#include "interview/CommandLine.h"

#include <algorithm>
#include <array>
#include <optional>

#ifndef QUESTION_VERSION
#define QUESTION_VERSION "unknown"
#endif

namespace question {

namespace {

void askForHelp(CommandLine& line, std::string_view) {
    if (line.request == CommandLine::Request::Interview) line.request = CommandLine::Request::Help;
}

void askForVersion(CommandLine& line, std::string_view) {
    if (line.request == CommandLine::Request::Interview) line.request = CommandLine::Request::Version;
}

const std::string_view tryHelp = " (question --help lists the options)";

void refuse(CommandLine& line, const std::string& text) {
    if (line.request == CommandLine::Request::Refused) return;  // the first refusal is the one shown
    line.request = CommandLine::Request::Refused;
    line.refusal = "question: " + text + std::string(tryHelp);
}

void chooseCharset(CommandLine& line, std::string_view name) {
    line.charset = charsetNamed(name);
    if (!line.charset)
        refuse(line, "unknown character set '" + std::string(name) + "' (" + std::string(charsetChoices) + ")");
}

constexpr std::array optionRows{
    OptionRow{"-h", "--help", "", "show this help and exit", askForHelp},
    OptionRow{"", "--version", "", "show the version and exit", askForVersion},
    OptionRow{"", "--charset", "NAME", "the terminal's character set, in place of its locale's", chooseCharset},
};

const OptionRow* findOption(std::span<const OptionRow> options, std::string_view name) {
    for (const OptionRow& row : options)
        if (name == row.longName || (!row.shortName.empty() && name == row.shortName)) return &row;
    return nullptr;
}

}  // namespace

std::span<const OptionRow> optionTable() { return optionRows; }

CommandLine parseCommandLine(std::span<const std::string_view> arguments, std::span<const OptionRow> options) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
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
            value = arguments[++index];
        }
        row->apply(line, *value);
    }
    return line;
}

std::string helpText() {
    std::string text =
        "Usage: question [OPTION]\n"
        "Interviews the sysop of a Tindrake board, one screen per topic, and writes\n"
        "the new-user questionnaire file that the board plays to every new caller.\n"
        "With no arguments it starts the interview.\n"
        "\n"
        "Options:\n";
    // One line per row of the table, the help texts in one column.
    // Appended piece by piece: GCC 12 warns of an overlap (-Wrestrict) that
    // cannot happen where a temporary string is added to a literal.
    auto shown = [](const OptionRow& row) {
        std::string names(row.shortName.empty() ? std::string_view("    ") : row.shortName);
        if (!row.shortName.empty()) names += ", ";
        names += row.longName;
        if (!row.valueName.empty()) names.append(" ").append(row.valueName);
        return names;
    };
    std::size_t width = 0;
    for (const OptionRow& row : optionRows) width = std::max(width, shown(row).size());
    for (const OptionRow& row : optionRows) {
        std::string names = shown(row);
        text += "  " + names + std::string(width - names.size() + 2, ' ') + std::string(row.help) + "\n";
    }
    text +=
        "\n"
        "Batch use: with standard input redirected the answers are its lines, one\n"
        "per question in the order the screens ask; with standard output redirected\n"
        "the screen text goes there. A run that is cut short also writes one line to\n"
        "standard error, naming the file and the system's reason:\n"
        "  question < answers > transcript\n"
        "\n"
        "Exit status:\n"
        "  0      the interview ran to its end and the questionnaire was closed\n"
        "  1      a fatal error (the report names it)\n"
        "  2      an unknown option or argument\n"
        "  130    a break (Ctrl-C, or SIGINT from outside)\n"
        "  128+n  ended by signal n: 143 SIGTERM, 129 SIGHUP or a terminal that went away\n"
        "  255    a low-level start-up failure (a stack limit below 256 KiB)\n"
        "\n"
        "The manual page: man question (docs/question.1 in the sources).\n";
    return text;
}

std::string versionText() { return "question " QUESTION_VERSION "\n"; }

}  // namespace question
