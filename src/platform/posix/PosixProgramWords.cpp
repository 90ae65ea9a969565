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

// A name as the shell takes it: as it stands when it holds nothing the shell
// acts on, else between single quotes.
std::string shellWord(std::string_view name) {
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./+,:@%";
    if (!name.empty() && name.find_first_not_of(plain) == std::string_view::npos) return std::string(name);
    std::string quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string putInPlace(std::string_view kept, std::string_view target, bool copy) {
    return std::string(copy ? "cp -- " : "mv -- ") + shellWord(kept) + " " + shellWord(target);
}

constexpr ProgramWords words{options, statuses, "The manual page: man question (docs/question.1 in the sources).",
                             putInPlace};

}  // namespace

const ProgramWords& programWords() { return words; }

}  // namespace question
