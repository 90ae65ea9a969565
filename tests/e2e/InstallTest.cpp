// Installation as a sysop does it: `cmake --install` of the build into a
// scratch prefix puts the program in bin and its manual page in
// share/man/man1; the installed program runs a batch, and `man -l` shows the
// page.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"

namespace question::test {
namespace {

// The program is built at the top of its build directory.
const std::filesystem::path buildDirectory = std::filesystem::path(QUESTION_BINARY).parent_path();
// This file is tests/e2e/InstallTest.cpp in the source tree.
const std::filesystem::path sourceDirectory = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

struct Shell {
    int status = -1;
    std::string output;  // standard output and standard error
};

Shell shell(const std::string& command) {
    Shell result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool haveCommand(const std::string& name) { return shell("command -v " + name).status == 0; }

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        Shell install =
            shell("cmake --install " + quoted(buildDirectory.string()) + " --prefix " + quoted(prefix.path()));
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
    Shell shown;
    if (haveCommand("man")) {
        shown = shell("MANWIDTH=80 MANPAGER=cat PAGER=cat man -l " + quoted(page()));
    } else if (haveCommand("groff")) {
        std::printf("man is not installed: the page is rendered with groff -man instead\n");
        shown = shell("groff -man -Tutf8 " + quoted(page()));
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
    Shell checked = shell("groff -man -ww -z " + quoted(page()));
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.output, "");
}

}  // namespace
}  // namespace question::test
