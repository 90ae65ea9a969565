#include "platform/posix/PosixProgramWords.h"

#include <array>
#include <string>

#include "platform/vt/Charset.h"

namespace question {

namespace {

std::string charsetRefusal(std::string_view name) {
    if (charsetNamed(name)) return "";
    return "unknown character set '" + std::string(name) + "' (" + std::string(charsetChoices) + ")";
}

constexpr std::array options{
    PlatformOption{charsetOption, "NAME", "the character set of the terminal and of answer scripts", charsetRefusal},
};

// The ends from outside by their signals, as a shell reports them, and the
// stack the run needs (checked in main before anything else).
constexpr std::array statuses{
    StatusLine{"130", "a break (Ctrl-C, or SIGINT from outside)"},
    StatusLine{"128+n", "ended by signal n: 143 SIGTERM, 129 SIGHUP or a terminal that went away"},
    StatusLine{"255", "a low-level start-up failure (a stack limit below 256 KiB)"},
};

static_assert(stackNeeded == 256 * 1024, "the help text names the stack limit");

constexpr ProgramWords words{options, statuses, "The manual page: man question (docs/question.1 in the sources)."};

}  // namespace

const ProgramWords& programWords() { return words; }

}  // namespace question
