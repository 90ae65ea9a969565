#pragma once
// What each platform's program says of itself that the others do not: the
// options only it takes, the exit statuses only it gives, and where its
// manual is. The command line lists them beside the options and statuses
// every program has. Each platform defines programWords().

#include <span>
#include <string>
#include <string_view>

namespace question {

// An option one platform's program takes. Its value is kept for that
// platform's main, which reads it by the option's name.
struct PlatformOption {
    std::string_view longName;   // "--charset"
    std::string_view valueName;  // "NAME" for an option that takes a value, empty for none
    std::string_view help;       // its line in the help text
    // Why a value is refused (the text after "question: "), or "" when it is
    // taken. Only for an option that takes a value.
    std::string (*refusal)(std::string_view value) = nullptr;
};

// A line of the help text's exit statuses: the status and what it means.
struct StatusLine {
    std::string_view status;   // "130", "128+n"
    std::string_view meaning;  // "a break (Ctrl-C, or SIGINT from outside)"
};

struct ProgramWords {
    std::span<const PlatformOption> options;
    // After the statuses every program gives (a normal end, a fatal error,
    // an unknown option): the ends from outside and the platform's own.
    std::span<const StatusLine> statuses;
    std::string_view manual;  // the help text's last line, without its line end
    // The one command that puts a kept questionnaire in its place, in the
    // words of the platform's shell: a move where the run would have
    // renamed it there, a copy over the file (`copy`) where the file is
    // written in place, which keeps the file's owner, links and access
    // list. Null where the platform says none.
    std::string (*putInPlace)(std::string_view kept, std::string_view target, bool copy) = nullptr;
};

const ProgramWords& programWords();

}  // namespace question
