// question: writes the new-user questionnaire of a Tindrake board by
// interviewing its sysop, one screen per topic.

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

#include "console/Console.h"
#include "console/Startup.h"
#include "console/Termination.h"
#include "interview/Interview.h"
#include "platform/TextDisplay.h"
#include "platform/posix/Charset.h"
#include "platform/posix/PosixFileServices.h"
#include "platform/posix/PosixKeys.h"
#include "platform/posix/PosixProcess.h"
#include "platform/posix/Signals.h"
#include "platform/posix/TerminalSession.h"

using namespace question;

namespace {

// The stack a run needs at its deepest, with room to spare (reading
// redirected input holds a 64 KiB buffer). Below it the run would fault half
// way through the interview, so it does not start.
constexpr rlim_t stackNeeded = 256 * 1024;

bool stackFits() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return true;
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= stackNeeded;
}

// Written before anything else exists; nothing checks the result.
void writeEarly(int fd, std::string_view text) {
    [[maybe_unused]] ssize_t ignored = write(fd, text.data(), text.size());
}

// A command line the program cannot follow: the shells' usual status.
constexpr int usageStatus = 2;

// The one option: --charset NAME (or --charset=NAME), the terminal's
// character set in place of the one its locale names. False, with the
// complaint on standard error, when the option is given wrongly.
bool readCharsetOption(int argc, char** argv, std::optional<Charset>& charset) {
    constexpr std::string_view option = "--charset";
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        std::optional<std::string_view> name;
        if (argument == option && index + 1 < argc)
            name = argv[++index];
        else if (argument.starts_with(option) && argument.substr(option.size()).starts_with('='))
            name = argument.substr(option.size() + 1);
        else if (argument != option)
            continue;
        if (name) charset = charsetNamed(*name);
        if (!name || !charset) {
            // Piece by piece: nothing is allocated for a complaint.
            for (std::string_view piece :
                 {std::string_view("question: "), name ? std::string_view("no such character set: ") : option,
                  name ? *name : std::string_view(" needs a name"), std::string_view(" ("), charsetChoices,
                  std::string_view(")\n")})
                writeEarly(STDERR_FILENO, piece);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!stackFits()) {
        writeEarly(STDOUT_FILENO, lowLevelReport(stackOverflow));
        return exitStatus::lowLevel;
    }
    std::optional<Charset> chosenCharset;
    if (!readCharsetOption(argc, argv, chosenCharset)) return usageStatus;
    installSignalHandlers();

    bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
    bool outputIsTerminal = isatty(STDOUT_FILENO) == 1;

    // TERM says whether the terminal takes escape sequences at all; the
    // option, else the locale, which character set it shows.
    TerminalCapabilities capabilities = capabilitiesForTerm(std::getenv("TERM"));
    capabilities.charset =
        chosenCharset.value_or(charsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));

    // The screen is standard output when that is a terminal; with only the
    // keyboard on a terminal it is the controlling terminal. A dumb terminal
    // is no screen: the program writes to it and reads from it as streams,
    // and leaves it in its own line mode.
    int screenFd = -1;
    if (!capabilities.lineMode) {
        if (outputIsTerminal)
            screenFd = STDOUT_FILENO;
        else if (inputIsTerminal)
            screenFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }

    std::unique_ptr<TerminalSession> terminal;
    if (screenFd >= 0) terminal = std::make_unique<TerminalSession>(screenFd, inputIsTerminal ? STDIN_FILENO : -1);

    TextDisplay display(80, 25);
    PosixProcess process(display, terminal.get(), capabilities);
    if (terminal) terminal->enterRaw();

    PosixFileServices files;
    std::unique_ptr<KeySource> keys;
    if (inputIsTerminal && !capabilities.lineMode)
        keys = std::make_unique<TerminalKeySource>(
            STDIN_FILENO, process,
            DecoderSettings{terminal ? terminal->eraseCharacter() : std::uint8_t{127}, capabilities.charset});
    else if (inputIsTerminal)
        keys = std::make_unique<StreamKeySource>(STDIN_FILENO, process, capabilities.charset);
    else
        keys = std::make_unique<StreamKeySource>(STDIN_FILENO, process);

    int status = 0;
    {
        Console console(Platform{display, *keys, files, process});
        status = runProgram(console);
    }
    process.finish();
    if (terminal) terminal->restore();
    return status;
}
