#pragma once
// The command line. With no arguments the program is the interview; the
// options are one table, which the parser walks and the help text lists:
// the options every program takes, then those its platform adds
// (platform/ProgramWords.h).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ErrorLine.h"

namespace question {

// What the command line asks for, and the settings its options give.
struct CommandLine {
    enum class Request { Interview, Help, Version, Answers, Refused };
    Request request = Request::Interview;
    ErrorLine refusal;  // for Refused: the one line for standard error

    // The value given to an option of the platform's, by its long name.
    struct Setting {
        std::string_view option;
        std::string value;
    };
    std::vector<Setting> settings;  // in the order given
    // The value given last for that option, if any.
    std::optional<std::string_view> setting(std::string_view option) const;
    // --answers, --answers-by-name: the questionnaire whose answer script
    // is printed, and in which form.
    std::string answersOf;
    bool answersByName = false;
    // --from: the questionnaire every read of the interview opens with.
    std::optional<std::string> from;
    // --by-name: the answers by name that the run takes, as a batch run.
    std::optional<std::string> byName;
    // --check: the run writes nothing, and says what it would change.
    bool check = false;
};

struct OptionRow {
    std::string_view shortName;  // "-h", or empty
    std::string_view longName;   // "--help"
    std::string_view valueName;  // "NAME" for an option that takes a value, empty for none
    std::string_view help;       // its line in the help text
    // Applies the option (with its value, when it takes one); a refusal is
    // set in the command line.
    std::function<void(CommandLine& line, std::string_view value)> apply;
};

// Every option the program takes: the rows every program has, then one for
// each option of the platform's.
std::span<const OptionRow> optionTable();

// The arguments after the program's name, against the option table. A value
// is given as "--name=VALUE" or as the next argument; "--" ends the options.
CommandLine parseCommandLine(std::span<const std::string_view> arguments,
                             std::span<const OptionRow> options = optionTable());

// What --help and --version print, each ending in a line end.
std::string helpText();
std::string versionText();

}  // namespace question
