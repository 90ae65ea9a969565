#include "windows-e2e/WineRun.h"

#include <filesystem>

#include "support/ProgramRun.h"

namespace question::test {

namespace {

// wine's drive Z: is the root of this file tree.
std::string windowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

std::string wrapper(const std::string& name, const std::string& command) {
    static ScratchDirectory directory;
    std::string path = directory.file(name);
    writeFile(path, "#!/bin/sh\n"
                    "export WINEPREFIX='" QUESTION_WINEPREFIX "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='\n"
                    "exec '" QUESTION_WINE "' " +
                        command + "\n");
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    return path;
}

}  // namespace

const std::string& windowsQuestion() {
    static const std::string path = wrapper("question", "'" QUESTION_WINDOWS_BINARY "'");
    return path;
}

const std::string& consoleDriver() {
    static const std::string path =
        wrapper("driver", "'" QUESTION_WINDOWS_DRIVER "' '" + windowsPath(QUESTION_WINDOWS_BINARY) + "' script report");
    return path;
}

}  // namespace question::test
