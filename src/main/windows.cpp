// question for the Windows console: writes the new-user questionnaire of a
// Tindrake board by interviewing its sysop, one screen per topic.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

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
#include "platform/vt/KeyDecoder.h"
#include "platform/windows/ConsoleScreen.h"
#include "platform/windows/CtrlEvents.h"
#include "platform/windows/Win32Errors.h"
#include "platform/windows/WindowsArguments.h"
#include "platform/windows/WindowsFileServices.h"
#include "platform/windows/WindowsKeys.h"
#include "platform/windows/WindowsProcess.h"

using namespace question;

namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Written before anything else exists, whole or with the reason it was
// not; a pipe whose reader has gone ends the run quietly.
std::optional<WriteFailure> writeEarly(const std::string& text, DWORD stream = STD_OUTPUT_HANDLE) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        if (!WriteFile(GetStdHandle(stream), text.data() + done, piece, &written, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return WriteFailure{{}, true};
            return WriteFailure{win32Failure(error).reason};
        }
        if (written == 0) return WriteFailure{"nothing was written"};
        done += written;
    }
    return std::nullopt;
}

#ifdef QUESTION_COUNTED_BELLS
// The console tests' build: a pseudo console shows no bell, so the bells
// the run rings are counted, and the count is written at the end to the
// file QUESTION_BELLS names. Its clock moves on a second at every reading,
// as the tests' in-process runs' does, so that keys typed faster than a
// person types still ring each bell they ring there.
class RunProcess : public WindowsProcess {
public:
    using WindowsProcess::WindowsProcess;
    void bell() override {
        ++bells_;
        WindowsProcess::bell();
    }
    std::chrono::steady_clock::time_point now() const override { return clock_ += std::chrono::seconds(1); }
    void reportBells() const {
        wchar_t name[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"QUESTION_BELLS", name, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        const std::string count = std::to_string(bells_) + "\n";
        DWORD written = 0;
        WriteFile(file, count.data(), static_cast<DWORD>(count.size()), &written, nullptr);
        CloseHandle(file);
    }

private:
    int bells_ = 0;
    mutable std::chrono::steady_clock::time_point clock_{};
};
#else
class RunProcess : public WindowsProcess {
public:
    using WindowsProcess::WindowsProcess;
    void reportBells() const {}
};
#endif

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const ErrorCharacters errorShown = standardErrorCharacters();
    const ProgramArguments given = cp437Arguments(argc, argv);
    if (given.refusal) {
        writeEarly(given.refusal->shown(errorShown) + "\n", STD_ERROR_HANDLE);
        return exitStatus::usage;
    }
    const std::vector<std::string_view> arguments(given.arguments.begin(), given.arguments.end());
    const CommandLine commandLine = parseCommandLine(arguments);
    // The questionnaire every read opens with is read and checked first: a
    // refused one starts nothing.
    std::optional<StartingQuestionnaire> from;
    std::optional<std::string> batchInput;  // --by-name: the answers, read in place of standard input
    {
        WindowsFileServices files;
        RunStart start = startRun(
            commandLine, files, [](const std::string& text) { return writeEarly(text); },
            [&errorShown](const ErrorLine& line) { writeEarly(line.shown(errorShown) + "\n", STD_ERROR_HANDLE); });
        if (start.exitStatus) return *start.exitStatus;
        from = std::move(start.from);
        batchInput = std::move(start.batchInput);
    }
    installCtrlHandler();

    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // A by-name run is a batch run, whatever standard input is.
    const bool inputIsConsole = !batchInput && isConsole(input);
    const bool outputIsConsole = isConsole(output);

    // The screen is standard output when that is the console; with only the
    // keyboard on the console it is the console's own screen buffer.
    HANDLE screenHandle = nullptr;
    if (outputIsConsole)
        screenHandle = output;
    else if (inputIsConsole)
        screenHandle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    if (screenHandle == INVALID_HANDLE_VALUE) screenHandle = nullptr;

    std::unique_ptr<ConsoleScreen> screen;
    if (screenHandle) screen = std::make_unique<ConsoleScreen>(screenHandle, inputIsConsole ? input : nullptr);

    TextDisplay display(80, 25);
    RunProcess process(display, screen.get(), !inputIsConsole, !outputIsConsole);
    if (screen) screen->enterRaw();

    WindowsFileServices files;
    files.notice = [&process](const ErrorLine& line) { process.writeNotice(line); };
    std::optional<WatchedFiles> watched;
    if (const auto mode = WatchedFiles::modeOfRun(commandLine.check, inputIsConsole)) watched.emplace(files, *mode);
    FileServices& runFiles = watched ? static_cast<FileServices&>(*watched) : files;
    std::unique_ptr<KeySource> keys;
    if (batchInput)
        keys = std::make_unique<RedirectedInput>(
            std::make_unique<BytesInHand>(std::move(*batchInput), std::make_unique<StreamBytes>(input)), process);
    else if (inputIsConsole)
        keys = std::make_unique<ConsoleKeySource>(input, process);
    else {
        // A UTF-16 file is refused before the run starts; a UTF-8 one is
        // read in its set.
        std::unique_ptr<RedirectedInput> redirected = streamKeySource(input, process);
        const InputStart start = inputStart(redirected->takeByteOrderMark());
        if (!start.line.empty()) writeEarly(start.line.shown(errorShown) + "\n", STD_ERROR_HANDLE);
        if (start.refused) {
            if (screen) screen->restore();
            return exitStatus::failure;
        }
        if (!start.line.empty()) redirected->readScriptAs(charactersOfSet(Charset::utf8));
        keys = std::move(redirected);
    }

    int status = 0;
    std::string checkReportText;  // after the transcript, or after the terminal is restored
    {
        Console console(Platform{display, *keys, runFiles, process});
        console.writesNothing = commandLine.check;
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
    if (screen) screen->restore();
    // The check's report follows the transcript (or the restored terminal)
    // on a line of its own: the last screen ends in the key wait's prompt.
    if (!checkReportText.empty()) writeEarly("\n" + checkReportText);
    process.reportBells();
    endHeldProcess(status);
    return status;
}
