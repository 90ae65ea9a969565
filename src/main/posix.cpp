// question: writes the new-user questionnaire of a Tindrake board by
// interviewing its sysop, one screen per topic.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/Startup.h"
#include "console/Termination.h"
#include "files/WatchedFiles.h"
#include "interview/ChangeReport.h"
#include "interview/CommandLine.h"
#include "interview/Interview.h"
#include "interview/StartingQuestionnaire.h"
#include "platform/ErrorLine.h"
#include "platform/RedirectedInput.h"
#include "platform/TextDisplay.h"
#include "platform/posix/PosixFileErrors.h"
#include "platform/posix/PosixFileServices.h"
#include "platform/posix/PosixKeys.h"
#include "platform/posix/PosixLocale.h"
#include "platform/posix/PosixProcess.h"
#include "platform/posix/PosixProgramWords.h"
#include "platform/posix/Signals.h"
#include "platform/posix/TerminalSession.h"
#include "platform/vt/Charset.h"

using namespace question;

namespace {

bool stackFits() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return true;
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= stackNeeded;
}

// A standard stream the run was started without is opened on /dev/null
// before anything else, so that no descriptor of the program's own (the
// signal pipe, the questionnaire) takes its number: a closed standard input
// is then an empty one.
void openClosedStandardStreams() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The terminal of standard input, for drawing the screen on: opened again
// by its name for writing (standard input may be open for reading only),
// else standard input itself. It need not be the controlling terminal.
int openInputTerminal() {
    if (const char* name = ttyname(STDIN_FILENO)) {
        int fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && sameFile(fd, STDIN_FILENO)) return fd;
        if (fd >= 0) close(fd);
    }
    return STDIN_FILENO;
}

// Written before anything else exists, whole or with the reason it was
// not. A reader that has gone (a closed pipe, SIGPIPE ignored or blocked)
// ends the run at once with SIGPIPE's status and no line, as cat ends.
std::optional<WriteFailure> writeEarly(const std::string& text, int fd = STDOUT_FILENO) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EPIPE) _exit(128 + SIGPIPE);
        if (count < 0) return WriteFailure{posixFailure(errno).reason};
        if (count == 0) return WriteFailure{"nothing was written"};
        done += static_cast<std::size_t>(count);
    }
    return std::nullopt;
}

void writeEarlyError(const ErrorLine& line, const ErrorCharacters& characters) {
    writeEarly(line.shown(characters) + "\n", STDERR_FILENO);
}

// The byte order mark redirected input begins with: a UTF-16 file is
// refused before the run starts; a UTF-8 one, and any script when
// --charset names its set, is read in that set.
bool takeInputStart(RedirectedInput& input, std::optional<Charset> scriptSet, const ErrorCharacters& errorShown) {
    const InputStart start = inputStart(input.takeByteOrderMark());
    if (!start.line.empty()) writeEarlyError(start.line, errorShown);
    if (start.refused) return false;
    if (!start.line.empty()) scriptSet = Charset::utf8;
    if (scriptSet && *scriptSet != Charset::cp437) input.readScriptAs(charactersOfSet(*scriptSet));
    return true;
}

// A PC code as a script in the set writes it, so that the same set's
// reading gives it back.
ScriptCharacters scriptCharactersOf(std::optional<Charset> scriptSet) {
    if (!scriptSet || *scriptSet == Charset::cp437) return {};
    return [set = *scriptSet](std::uint8_t code) { return bytesOfCode(code, set); };
}

}  // namespace

int main(int argc, char** argv) {
    openClosedStandardStreams();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine commandLine = parseCommandLine(arguments);
    // The option, else the locale, says which character set the terminal
    // shows; standard error's lines are escaped for the same set. A set the
    // option names is also that of a script read from standard input or
    // printed by --answers.
    std::optional<Charset> chosen;  // a name the command line took, so one charsetNamed knows
    if (std::optional<std::string_view> name = commandLine.setting(charsetOption)) chosen = charsetNamed(*name);
    const Charset charset = chosen.value_or(
        charsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"), installedCodeset));
    const ErrorCharacters errorShown = errorCharacters(charset);
    // The questionnaire every read opens with is read and checked first: a
    // refused one starts nothing.
    std::optional<StartingQuestionnaire> from;
    std::optional<std::string> batchInput;  // --by-name: the answers, read in place of standard input
    {
        PosixFileServices files;
        RunStart start = startRun(
            commandLine, files, [](const std::string& text) { return writeEarly(text); },
            [&errorShown](const ErrorLine& line) { writeEarlyError(line, errorShown); }, scriptCharactersOf(chosen));
        if (start.exitStatus) return *start.exitStatus;
        from = std::move(start.from);
        batchInput = std::move(start.batchInput);
    }

    if (!stackFits()) {
        writeEarly(lowLevelReport(stackOverflow));
        // The line for a script, unless the report stands on that terminal.
        if (isatty(STDOUT_FILENO) != 1 || !sameFile(STDERR_FILENO, STDOUT_FILENO))
            writeEarlyError(diagnosticLine("run-time error " + std::string(stackOverflow.code) + " " +
                                           std::string(stackOverflow.text)),
                            errorShown);
        return exitStatus::lowLevel;
    }
    installSignalHandlers();

    // A by-name run is a batch run, whatever standard input is.
    bool inputIsTerminal = !batchInput && isatty(STDIN_FILENO) == 1;
    bool outputIsTerminal = isatty(STDOUT_FILENO) == 1;

    // TERM says whether the terminal takes escape sequences at all.
    TerminalCapabilities capabilities = capabilitiesForTerm(std::getenv("TERM"));
    capabilities.charset = charset;

    // The screen is standard output when that is a terminal; with only the
    // keyboard on a terminal it is that terminal. A dumb terminal is no
    // screen: the program writes to it and reads from it as streams, and
    // leaves it in its own line mode.
    int screenFd = -1;
    if (!capabilities.lineMode) {
        if (outputIsTerminal)
            screenFd = STDOUT_FILENO;
        else if (inputIsTerminal)
            screenFd = openInputTerminal();
    }

    std::unique_ptr<TerminalSession> terminal;
    if (screenFd >= 0)
        terminal = std::make_unique<TerminalSession>(screenFd, inputIsTerminal ? STDIN_FILENO : -1,
                                                     capabilities.keypadApplication);

    TextDisplay display(80, 25);
    PosixProcess process(display, terminal.get(), capabilities);
    if (terminal) terminal->enterRaw();

    PosixFileServices files;
    std::optional<WatchedFiles> watched;
    if (const auto mode = WatchedFiles::modeOfRun(commandLine.check, inputIsTerminal)) watched.emplace(files, *mode);
    FileServices& runFiles = watched ? static_cast<FileServices&>(*watched) : files;
    std::unique_ptr<KeySource> keys;
    if (batchInput)
        keys = std::make_unique<RedirectedInput>(
            std::make_unique<BytesInHand>(std::move(*batchInput), std::make_unique<StreamBytes>(STDIN_FILENO, process)),
            process);
    else if (inputIsTerminal && !capabilities.lineMode)
        keys = std::make_unique<TerminalKeySource>(
            STDIN_FILENO, process,
            DecoderSettings{terminal ? terminal->eraseCharacter() : std::uint8_t{127}, capabilities.charset,
                            capabilities.keys});
    else if (inputIsTerminal)
        keys = streamKeySource(STDIN_FILENO, process, capabilities.charset);
    else {
        std::unique_ptr<RedirectedInput> input = streamKeySource(STDIN_FILENO, process);
        if (!takeInputStart(*input, chosen, errorShown)) {
            if (terminal) terminal->restore();
            return exitStatus::failure;
        }
        keys = std::move(input);
    }

    int status = 0;
    std::string checkReportText;  // after the transcript, or after the terminal is restored
    {
        Console console(Platform{display, *keys, runFiles, process});
        console.writesNothing = commandLine.check;
        // The file --from read must still be the one the path prompt opens.
        if (from && from->read) console.channels.expectAtOpen(*from->read);
        status = runProgram(console, from ? &*from->answers : nullptr);
        // A check that reached the end: status 0, or 1 for a script that
        // does not fit (a fatal error ends it with its own report instead).
        const ScriptFit fit = console.keyboard.scriptFit();
        if (commandLine.check && (status == exitStatus::normal || (status == exitStatus::failure && !fit.fits()))) {
            checkReportText = checkReport(*watched, fit);
            if (!fit.fits()) status = exitStatus::failure;
        } else if (watched && status == exitStatus::normal) {
            if (std::optional<ErrorLine> line = replacementLine(*watched, files)) process.writeNotice(*line);
        }
    }
    process.finish();
    if (terminal) terminal->restore();
    // The check's report follows the transcript (or the restored terminal)
    // on a line of its own: the last screen ends in the key wait's prompt.
    if (!checkReportText.empty()) writeEarly("\n" + checkReportText);
    return status;
}
