/*
 * Writes small shell scripts into one scratch directory and returns their paths, so that a Windows
 * program under wine starts like any other executable. The accessors write their script on the
 * first call and return the same path afterwards, while withArguments() writes a new one each
 * time. wineFailure() instead judges a finished run.
 */
#include "windows-e2e/WineRun.h"

#include <filesystem>

#include "support/ProgramRun.h"
#include "support/Shell.h"

namespace question::test {

// The path must be absolute: "/tmp/a.exe" becomes "Z:\tmp\a.exe", but "a.exe" would become
// "Z:a.exe", relative to the drive's current directory.
std::string windowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

std::string windowsQuestionPath() { return windowsPath(QUESTION_WINDOWS_BINARY); }

namespace {

ScratchDirectory& wrappers() {
    static ScratchDirectory directory;
    return directory;
}

std::string script(const std::string& name, const std::string& body) {
    std::string path = wrappers().file(name);
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    return path;
}

// The command goes into the script as shell text, so callers quote paths themselves and may leave
// "$@" for the shell to expand. With exec, wine replaces the shell and its exit status is the
// script's.
std::string wrapper(const std::string& name, const std::string& command) {
    return script(name, "export WINEPREFIX=" + shellQuoted(QUESTION_WINEPREFIX) +
                            " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='"
                            // where the console tests' build counts its bells
                            " QUESTION_BELLS=bells\nexec " +
                            shellQuoted(QUESTION_WINE) + " " + command);
}

}  // namespace

const std::string& windowsQuestion() {
    static const std::string path = wrapper("question", shellQuoted(QUESTION_WINDOWS_BINARY) + " \"$@\"");
    return path;
}

const std::string& wineOnAMissingProgram() {
    static const std::string path = wrapper("missing", shellQuoted(wrappers().file("missing.exe")));
    return path;
}

const std::string& consoleDriver() {
    static const std::string path =
        wrapper("driver", shellQuoted(QUESTION_WINDOWS_DRIVER) + " " +
                              shellQuoted(windowsPath(QUESTION_WINDOWS_COUNTED_BELLS)) + " script report");
    return path;
}

const std::string& shippedConsoleDriver() {
    static const std::string path =
        wrapper("shipped-driver", shellQuoted(QUESTION_WINDOWS_DRIVER) + " " +
                                      shellQuoted(windowsPath(QUESTION_WINDOWS_BINARY)) + " script report");
    return path;
}

std::string wineFailure(const RunResult& run) {
    if (run.status == 0 || !run.output.empty()) return "";
    // The prefix counts only at the start of a line, since other messages may come before it.
    if (run.errors.starts_with("question: ") || run.errors.find("\nquestion: ") != std::string::npos) return "";
    return "wine failed before the Windows program ran: status " + std::to_string(run.status) +
           (run.errors.empty() ? ", nothing on standard error" : ", standard error:\n" + run.errors);
}

const std::string& launcher() {
    static const std::string path = wrapper("launcher", shellQuoted(QUESTION_WINDOWS_LAUNCHER) + " \"$@\"");
    return path;
}

// The arguments are unquoted shell text; any given when the script is started are dropped.
std::string withArguments(const std::string& program, const std::string& arguments) {
    static int made = 0;
    return script("with-arguments-" + std::to_string(++made), "exec " + shellQuoted(program) + " " + arguments);
}

}  // namespace question::test
