// question: writes the new-user questionnaire of a Tindrake board by
// interviewing its sysop, one screen per topic.

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "console/Console.h"
#include "interview/Interview.h"
#include "platform/TextDisplay.h"
#include "platform/posix/PosixFileServices.h"
#include "platform/posix/PosixKeys.h"
#include "platform/posix/PosixProcess.h"
#include "platform/posix/Signals.h"
#include "platform/posix/TerminalSession.h"

using namespace question;

int main() {
    installSignalHandlers();

    bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
    bool outputIsTerminal = isatty(STDOUT_FILENO) == 1;

    // The screen is standard output when that is a terminal; with only the
    // keyboard on a terminal it is the controlling terminal.
    int screenFd = -1;
    if (outputIsTerminal)
        screenFd = STDOUT_FILENO;
    else if (inputIsTerminal)
        screenFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);

    std::unique_ptr<TerminalSession> terminal;
    if (screenFd >= 0) terminal = std::make_unique<TerminalSession>(screenFd, inputIsTerminal ? STDIN_FILENO : -1);

    TextDisplay display(80, 25);
    const char* term = std::getenv("TERM");
    PosixProcess process(display, terminal.get(), capabilitiesForTerm(term ? term : ""));
    if (terminal) terminal->enterRaw();

    PosixFileServices files;
    std::unique_ptr<KeySource> keys;
    if (inputIsTerminal)
        keys = std::make_unique<TerminalKeySource>(STDIN_FILENO, process,
                                                   DecoderSettings{terminal ? terminal->eraseCharacter()
                                                                            : std::uint8_t{127}});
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
