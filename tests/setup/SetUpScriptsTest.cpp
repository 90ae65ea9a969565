// The set-up as a sysop meets it, on a copy of the checkout:
// scripts/build-and-run builds the program and starts it in the directory
// it was called from, with its arguments; a build that fails shows the
// compiler's message and says so in its last line.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"

namespace question::test {
namespace {

// This file is tests/setup/SetUpScriptsTest.cpp in the source tree.
const std::filesystem::path sourceDirectory = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

std::string lastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

// What a clone holds, without any build directory.
void copyCheckout(const std::filesystem::path& to) {
    for (const char* entry : {"CMakeLists.txt", "CMakePresets.json", "src", "scripts", "docs"})
        std::filesystem::copy(sourceDirectory / entry, to / entry, std::filesystem::copy_options::recursive);
}

TEST(BuildAndRun, RunsWhereCalledAndShowsTheCompilersMessageWhenTheBuildFails) {
    ScratchDirectory checkout;
    ScratchDirectory work;
    copyCheckout(checkout.path());
    const std::string script = shellQuoted(checkout.file("scripts/build-and-run"));

    // From another directory, with answers from a file: the questionnaire
    // lands where the sysop is, not in the checkout.
    const std::string answers = "x.que\n" + answerKeys(withoutFreeText(blockAnswers()) + Answers{""}, "\n");
    writeFile(work.file("answers"), answers);
    ShellRun run = runShell("cd " + shellQuoted(work.path()) + " && " + script + " < answers > transcript");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("build-and-run: building build-program/question"), std::string::npos) << run.output;
    EXPECT_TRUE(fileExists(work.file("x.que")));
    EXPECT_FALSE(fileExists(checkout.file("x.que")));
    // The build's progress goes to standard error: the transcript is the program's.
    const std::string transcript = readFile(work.file("transcript"));
    EXPECT_NE(transcript.find("Press any key to continue...."), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("build-and-run:"), std::string::npos) << transcript;
    // Only the program is built.
    EXPECT_TRUE(fileExists(checkout.file("build-program/question")));
    EXPECT_FALSE(fileExists(checkout.file("build-program/tests")));

    // Its arguments are passed on.
    ShellRun version = runShell("cd " + shellQuoted(work.path()) + " && " + script + " --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(lastLine(version.output), "question 1.0") << version.output;

    // A source that does not compile: the compiler's message, a clear last
    // line, and no program started.
    {
        FILE* source = std::fopen(checkout.file("src/console/Numbers.cpp").c_str(), "a");
        ASSERT_NE(source, nullptr);
        std::fputs("this is not C++;\n", source);
        std::fclose(source);
    }
    ShellRun broken = runShell("cd " + shellQuoted(work.path()) + " && " + script + " --version");
    EXPECT_EQ(broken.status, 1) << broken.output;
    EXPECT_NE(broken.output.find("Numbers.cpp"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("error:"), std::string::npos) << broken.output;
    EXPECT_EQ(lastLine(broken.output), "build-and-run: the build failed (compiler messages above); nothing was started")
        << broken.output;
    EXPECT_EQ(broken.output.find("question 1.0"), std::string::npos) << broken.output;
}

}  // namespace
}  // namespace question::test
