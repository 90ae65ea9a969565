// The ends of a run on a real terminal: the fatal report and the exit
// prompt on the screen, Ctrl-C and a SIGINT from outside, SIGTERM and
// SIGHUP, the crash signals, and a terminal that goes away under the run.
// Every wait polls the screen; the terminal settings are compared before and
// after.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/PseudoTerminal.h"
#include "support/SideBySide.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// The screen keeps no trailing blanks: the prompt as a row shows it alone.

bool directoryHoldsOnly(const std::string& path, std::size_t count) { return filesIn(path).size() == count; }

// Which row (0-based) holds text, or -1.
int rowWith(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// Up to the introduction's free text, two lines typed and written, a third
// begun.
void answerIntoTheIntroduction(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForText(titleText)) << tmux.dump();
    ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
    tmux.type("q.que");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(introductionPromptShown)) << tmux.dump();
    tmux.sendKeys({"y", "Enter"});
    ASSERT_TRUE(tmux.waitForText("How many lines of text would you like to enter:")) << tmux.dump();
    tmux.sendKeys({"5", "Enter"});
    ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
    tmux.type("first line");
    tmux.sendKeys({"Enter"});
    tmux.type("second line");
    tmux.sendKeys({"Enter"});
    tmux.type("half a th");
    ASSERT_TRUE(tmux.waitForText("half a th")) << tmux.dump();
}

TEST(TerminalFailure, MissingDirectoryShowsTheReportAndTheExitPrompt) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path());
    ASSERT_TRUE(tmux.waitForText(titleText)) << tmux.dump();
    ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
    tmux.type("nowhere/q.que");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(fatalExitPrompt)) << tmux.dump();

    auto rows = tmux.screen();
    ASSERT_GE(rows.size(), 9u) << tmux.dump();
    EXPECT_EQ(rows[3], pathPrompt + "nowhere/q.que") << tmux.dump();
    EXPECT_EQ(rows[4], "") << tmux.dump();
    EXPECT_TRUE(std::regex_match(rows[5],
                                 std::regex(R"(Path not found in module QUESTION at address [0-9A-F]{4}:[0-9A-F]{4})")))
        << tmux.dump();
    EXPECT_EQ(rows[6], "") << tmux.dump();
    EXPECT_EQ(rows[7], fatalExitPrompt) << tmux.dump();
    EXPECT_EQ(tmux.cursor(), std::make_pair(8, 32));

    tmux.sendKeys({"x"});
    EXPECT_EQ(tmux.waitForExit(), 1) << tmux.dump();
    // The key's line end puts the cursor on row 9, where the shell's prompt
    // then follows: no empty row is left between.
    EXPECT_EQ(tmux.cursor(), std::make_pair(9, 1)) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_TRUE(directoryHoldsOnly(dir.path(), 0)) << "nothing is created";
}

// Ctrl-C typed during the title waits for the first read: the path prompt.
TEST(TerminalFailure, BreakTypedDuringTheTitleStopsThePathPrompt) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path());
    ASSERT_TRUE(tmux.waitForText(titleText)) << tmux.dump();
    tmux.sendKeys({"C-c"});
    ASSERT_TRUE(tmux.waitForText(fatalExitPrompt)) << tmux.dump();
    auto rows = tmux.screen();
    EXPECT_EQ(rows[3], pathPrompt + "*Break*") << tmux.dump();
    EXPECT_EQ(rows[4], fatalExitPrompt) << tmux.dump();
    tmux.sendKeys({"Enter"});
    EXPECT_EQ(tmux.waitForExit(), 130) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_TRUE(directoryHoldsOnly(dir.path(), 0));
}

// Ctrl-C typed in mid-answer, and a SIGINT sent from outside, which the run
// takes as a Ctrl-Break at its next read.
TEST(TerminalFailure, BreakInMidAnswerKeepsTheLinesWritten) {
    const bool ways[] = {false, true};
    runEachSideBySide(ways, [](bool fromOutside) {
        SCOPED_TRACE(fromOutside ? "SIGINT" : "Ctrl-C");
        ScratchDirectory dir;
        TmuxSession tmux(binary, dir.path());
        answerIntoTheIntroduction(tmux);
        if (HasFatalFailure()) return;
        if (fromOutside)
            kill(tmux.programPid(), SIGINT);
        else
            tmux.sendKeys({"C-c"});
        ASSERT_TRUE(tmux.waitForText(fatalExitPrompt)) << tmux.dump();
        auto rows = tmux.screen();
        int row = rowWith(rows, "half a th");
        ASSERT_GE(row, 0) << tmux.dump();
        EXPECT_EQ(rows[row], "half a th*Break*") << tmux.dump();
        EXPECT_EQ(rows[row + 1], fatalExitPrompt) << tmux.dump();
        tmux.sendKeys({"q"});
        EXPECT_EQ(tmux.waitForExit(), 130) << tmux.dump();
        EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
        EXPECT_EQ(readFile(dir.file("q.que")), "first line\r\nsecond line\r\n");
    });
}

// A kill or a dropped link: every line written kept, no exit prompt, the
// terminal as found, and 128 plus the signal's number.
TEST(TerminalFailure, TerminationSignalsKeepTheLinesAndRestoreTheTerminal) {
    const int signals[] = {SIGTERM, SIGHUP};
    runEachSideBySide(signals, [](int signal) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDirectory dir;
        TmuxSession tmux(binary, dir.path());
        answerIntoTheIntroduction(tmux);
        if (HasFatalFailure()) return;
        kill(tmux.programPid(), signal);
        EXPECT_EQ(tmux.waitForExit(), 128 + signal) << tmux.dump();
        EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
        EXPECT_EQ(readFile(dir.file("q.que")), "first line\r\nsecond line\r\n");
        EXPECT_FALSE(screenHas(tmux.screen(), fatalExitPrompt)) << tmux.dump();
        EXPECT_FALSE(screenHas(tmux.screen(), "*Break*")) << tmux.dump();
    });
}

// A processor fault: the terminal is put back before the signal's own action.
TEST(TerminalFailure, CrashSignalsRestoreTheTerminalFirst) {
    const int signals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
    runEachSideBySide(signals, [](int signal) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDirectory dir;
        TmuxSession tmux(binary, dir.path());
        ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
        tmux.type("q.q");
        ASSERT_TRUE(tmux.waitForText(pathPrompt + "q.q")) << tmux.dump();
        kill(tmux.programPid(), signal);
        EXPECT_EQ(tmux.waitForExit(), 128 + signal) << tmux.dump();
        EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    });
}

// ---------------------------------------------------------------------------
// A terminal that goes away: the program on a pseudo-terminal that is not
// its controlling terminal, so closing the other side sends no SIGHUP and
// only the failing read tells.

TEST(TerminalFailure, TerminalThatGoesAwayEndsTheRunAsAHangUp) {
    ScratchDirectory dir;
    PseudoTerminal terminal;
    pid_t child = terminal.start(binary, dir.path());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(terminal.waitForOutput("tknewu.que):")) << terminal.output();
    terminal.send("q.que\r");
    ASSERT_TRUE(terminal.waitForOutput("information:")) << terminal.output();
    terminal.send("y\r");
    ASSERT_TRUE(terminal.waitForOutput("would you like to enter:")) << terminal.output();
    terminal.send("4\r");
    ASSERT_TRUE(terminal.waitForOutput("end of each line.")) << terminal.output();
    terminal.send("kept line\r");
    terminal.send("lost");
    ASSERT_TRUE(terminal.waitForOutput("lost")) << terminal.output();
    terminal.hangUp();
    EXPECT_EQ(waitForChild(child), 129);
    EXPECT_EQ(readFile(dir.file("q.que")), "kept line\r\n");
}

}  // namespace
}  // namespace question::test
