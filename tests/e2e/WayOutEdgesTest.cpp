// The ways out of a run where something around it does not play along: a
// terminal that stops taking output, ending signals blocked in the mask the
// run was started with, and a terminal on standard input that is not the
// controlling terminal while standard output goes to a file. Waits poll the
// output and the process, with generous deadlines; nothing is timed.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/PseudoTerminal.h"
#include "support/SideBySide.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

bool pollUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A terminal whose other side stops reading: the program's writes to it
// block once its buffers are full. An ending signal still ends the run, its
// entries kept and the terminal's settings put back (the crash signals go
// through the crash handler's restore).
TEST(WayOutEdges, EndingSignalEndsARunWhoseTerminalTakesNoOutput) {
    struct Case {
        int signal;
        int status;
    };
    const Case cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}, {SIGSEGV, 128 + SIGSEGV}};
    runEachSideBySide(cases, [](const Case& c) {
        SCOPED_TRACE(strsignal(c.signal));
        ScratchDirectory dir;
        PseudoTerminal terminal;
        const termios before = terminal.settings();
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
        ASSERT_TRUE(terminal.waitForOutput("kept line")) << terminal.output();
        // Ctrl-T shows and hides the key legend: a row redrawn per key. Keys
        // go in, nothing is read, until the program takes no more keys: it
        // is blocked writing to the terminal.
        ASSERT_FALSE(terminal.sendUnread(std::string(1 << 20, '\x14'))) << "the program never blocked";

        kill(child, c.signal);
        EXPECT_EQ(waitForChild(child, 30), c.status) << "the run must end though nothing reads its terminal";
        terminal.readRest();
        EXPECT_TRUE(sameSettings(terminal.settings(), before)) << "the terminal's settings as found";
        if (c.signal != SIGSEGV) {
            EXPECT_EQ(readFile(dir.file("q.que")), "kept line\r\n");
        }
    });
}

// Started with the ending signals blocked (as a parent may leave them): the
// run unblocks them, so a signal from outside ends it as always. One that
// was ignored at the start stays ignored.
TEST(WayOutEdges, EndingSignalsBlockedAtTheStartStillEndTheRun) {
    struct Case {
        int signal;
        int status;
        const char* end;  // how the output ends
    };
    const std::vector<Case> cases = {
        {SIGTERM, 128 + SIGTERM, pathPrompt.c_str()},
        {SIGHUP, 128 + SIGHUP, pathPrompt.c_str()},
        {SIGINT, 128 + SIGINT, "*Break*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        ScratchDirectory dir;
        RunResult run = runProgram(binary, {.keepInputOpen = true,
                                            .signalWhenOutput = pathPrompt,
                                            .signal = c.signal,
                                            .directory = dir.path(),
                                            .blockedSignals = {SIGTERM, SIGINT, SIGHUP},
                                            .timeoutSeconds = 20});
        EXPECT_EQ(run.status, c.status) << run.output << run.errors;
        EXPECT_TRUE(run.output.ends_with(c.end)) << run.output;
    }

    // nohup's way: SIGHUP ignored (and blocked) at the start is not taken.
    ScratchDirectory dir;
    RunResult run = runProgram("/bin/sh", {.input = "trap '' HUP; exec " + binary + " < /dev/null\n",
                                           .directory = dir.path(),
                                           .blockedSignals = {SIGHUP}});
    EXPECT_EQ(run.status, 1) << "input past its end, not a hang-up: " << run.output;
}

// Standard input a terminal that is not the controlling terminal (a session
// of its own), standard output a file: the keys' terminal is put into raw
// mode through standard input itself and is the screen the typed text is
// echoed on; the file gets the transcript, each whole answer at its Enter.
TEST(WayOutEdges, TerminalOnStandardInputAloneShowsTheEcho) {
    ScratchDirectory dir;
    PseudoTerminal terminal;
    const termios before = terminal.settings();
    const std::string transcript = dir.file("transcript");
    pid_t child = terminal.start(binary, dir.path(), {.outputFile = transcript});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(pollUntil([&] { return readFile(transcript).ends_with(pathPrompt); })) << readFile(transcript);
    EXPECT_FALSE(sameSettings(terminal.settings(), before)) << "raw mode while keys are read";
    terminal.send("x.que");
    ASSERT_TRUE(terminal.waitForOutput("x.que")) << terminal.output();
    // Enter as a terminal sends it: CR, which raw mode leaves a CR.
    terminal.send("\r");
    ASSERT_TRUE(pollUntil([&] { return readFile(transcript).find("information:") != std::string::npos; }))
        << readFile(transcript);
    EXPECT_NE(readFile(transcript).find(pathPrompt + "x.que\r\n"), std::string::npos) << readFile(transcript);
    kill(child, SIGTERM);
    EXPECT_EQ(waitForChild(child), 128 + SIGTERM);
    EXPECT_TRUE(fileExists(dir.file("x.que")));
    EXPECT_TRUE(sameSettings(terminal.settings(), before)) << "the terminal's settings as found";
}

}  // namespace
}  // namespace question::test
