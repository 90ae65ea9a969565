// Installation as a sysop does it: `cmake --install` of the build into a
// scratch prefix puts the program in bin and its manual page in
// share/man/man1; the installed program is stripped and runs a batch, and
// `man -l` shows the page.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"

namespace question::test {
namespace {

// The program is built at the top of its build directory.
const std::filesystem::path buildDirectory = std::filesystem::path(QUESTION_BINARY).parent_path();
// This file is tests/e2e/InstallTest.cpp in the source tree.
const std::filesystem::path sourceDirectory = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

bool haveCommand(const std::string& name) { return runShell("command -v " + name).status == 0; }

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        ShellRun install = runShell("cmake --install " + shellQuoted(buildDirectory.string()) + " --prefix " +
                                    shellQuoted(prefix.path()));
        ASSERT_EQ(install.status, 0) << install.output;
    }

    std::string program() const { return prefix.path() + "/bin/question"; }
    std::string page() const { return prefix.path() + "/share/man/man1/question.1"; }

    ScratchDirectory prefix;
};

TEST_F(Install, PutsTheProgramInBinAndThePageInManSection1) {
    EXPECT_EQ(access(program().c_str(), X_OK), 0) << program() << " is not an executable";
    ASSERT_TRUE(fileExists(page())) << page();
    EXPECT_EQ(readFile(page()), readFile((sourceDirectory / "docs/question.1").string()));
}

// The build tree's program keeps its symbols and debugging information; the
// installed copy has neither.
TEST_F(Install, TheInstalledProgramIsStripped) {
    if (!haveCommand("readelf")) GTEST_SKIP() << "readelf is not installed: the sections cannot be listed";
    ShellRun built = runShell("readelf -S -W " + shellQuoted(QUESTION_BINARY));
    ASSERT_EQ(built.status, 0) << built.output;
    ASSERT_NE(built.output.find(" .debug_info "), std::string::npos)
        << "the build has no debugging information, so this test shows nothing:\n"
        << built.output;
    ShellRun installed = runShell("readelf -S -W " + shellQuoted(program()));
    ASSERT_EQ(installed.status, 0) << installed.output;
    for (const char* section : {" .debug_info ", " .debug_line ", " .symtab "})
        EXPECT_EQ(installed.output.find(section), std::string::npos) << section << " in\n" << installed.output;
}

TEST_F(Install, TheInstalledProgramRunsABatch) {
    ScratchDirectory work;
    RunOptions options;
    // No instructions, no name prompt, the questions declined, no closing
    // text, and a key for the final pause.
    options.input = "tknewu.que\n" + answerKeys(withoutFreeText(blockAnswers()), "\n") + "\n";
    options.directory = work.path();
    RunResult run = runProgram(program(), options);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_TRUE(fileExists(work.file("tknewu.que")));
    EXPECT_NE(run.output.find("Press any key to continue...."), std::string::npos) << run.output;
}

TEST_F(Install, ManShowsThePage) {
    ShellRun shown;
    if (haveCommand("man")) {
        shown = runShell("MANWIDTH=80 MANPAGER=cat PAGER=cat man -l " + shellQuoted(page()));
    } else if (haveCommand("groff")) {
        std::printf("man is not installed: the page is rendered with groff -man instead\n");
        shown = runShell("groff -man -Tutf8 " + shellQuoted(page()));
    } else {
        GTEST_SKIP() << "neither man nor groff is installed: the page cannot be rendered";
    }
    ASSERT_EQ(shown.status, 0) << shown.output;
    for (const char* heading :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "SCREENS", "LINE EDITOR KEYS", "OUTPUT NAMES AND DEVICES", "BATCH USE",
          "FILES", "EXIT STATUS", "ENVIRONMENT", "THE PC ON POSIX"})
        EXPECT_NE(shown.output.find(heading), std::string::npos) << "no section " << heading << " in\n" << shown.output;
    // The NAME line, whatever the justification did to its blanks.
    EXPECT_NE(shown.output.find("questionnaire of a Tindrake bulletin"), std::string::npos) << shown.output;
}

TEST_F(Install, ThePageHasNoFormattingWarnings) {
    if (!haveCommand("groff")) GTEST_SKIP() << "groff is not installed: the page cannot be checked";
    ShellRun checked = runShell("groff -man -ww -z " + shellQuoted(page()));
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.output, "");
}

}  // namespace
}  // namespace question::test
