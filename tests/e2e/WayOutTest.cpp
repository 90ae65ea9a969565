// Every way out of a run on a real terminal: signals that end the process by
// default, a file-size limit with SIGXFSZ at its default, a signal while the
// program is blocked opening a FIFO nobody reads or writing into a full pipe,
// a hang-up at the exit prompt, closed standard streams, a stop from outside
// after which the shell's line mode is back, a stop the system discards, and
// keys typed while the program starts. Each run checks the exit status, the
// terminal's settings before and after, and the questionnaire's bytes. Waits
// poll the screen and the process's state, never the clock.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/Shell.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

const std::string addressPrompt = "Do you wish to prompt user for address:";

bool pollUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The system call a process is blocked in (/proc/PID/syscall), or -1 while
// it runs or when it cannot be told.
long blockedIn(int pid) {
    std::istringstream fields(readFile("/proc/" + std::to_string(pid) + "/syscall"));
    std::string first;
    fields >> first;
    if (first.empty() || first == "running") return -1;
    return std::strtol(first.c_str(), nullptr, 10);
}

// The state letter of /proc/PID/stat: R, S, T ...
char processState(int pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

std::string terminalSettings(const std::string& device) {
    std::string text = shellOutput("stty -g -F " + device + " 2>/dev/null");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A whole run of answers from a file: no name, every question declined, and
// a closing text of 900 lines of 79 characters (a questionnaire of 72 KiB and
// a transcript larger than a pipe holds), then the credits' key.
std::string longClosingAnswers() {
    Answers answers = Answers{"q.que", "n"} + blockAnswers();
    answers.insert(answers.end(), {"y", "900"});
    for (int i = 1; i <= 900; ++i) {
        std::string line = "Closing line " + std::to_string(i) + " ";
        line.resize(79, '-');
        answers.push_back(line);
    }
    answers.push_back("");
    return answerKeys(answers, "\n");
}

// The questionnaire that answers make when nothing cuts the run short.
std::string wholeQuestionnaire(const std::string& answers) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = answers, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    return readFile(dir.file("q.que"));
}

bool directoryHolds(const std::string& path, std::size_t count) { return filesIn(path).size() == count; }

// ---------------------------------------------------------------------------
// One table: where the run is when the end comes, and how it comes.

enum class Moment {
    YesNoPrompt,     // at the address question, with an introduction line and the name entry written
    FifoOpen,        // blocked opening a FIFO that has no reader
    FullPipe,        // blocked writing the transcript into a pipe nobody reads
    FileSizeLimit,   // answers from a file, a file-size limit of 1024 bytes (SIGXFSZ left at its default)
    ExitPrompt,      // at "Hit any key to return to system" after a report
    ClosedInput,     // started with standard input closed
    ClosedInAndOut,  // started with standard input and output closed
};

struct WayOut {
    const char* name;
    Moment moment;
    int signal;  // sent from outside at that moment; 0: none
    int status;
    bool breaks = false;  // a break: "*Break*", then the exit prompt takes a key
};

const WayOut wayOuts[] = {
    {"Usr1AtAYesNoPrompt", Moment::YesNoPrompt, SIGUSR1, 128 + SIGUSR1},
    {"Usr2AtAYesNoPrompt", Moment::YesNoPrompt, SIGUSR2, 128 + SIGUSR2},
    {"AlrmAtAYesNoPrompt", Moment::YesNoPrompt, SIGALRM, 128 + SIGALRM},
    {"XcpuAtAYesNoPrompt", Moment::YesNoPrompt, SIGXCPU, 128 + SIGXCPU},
    {"QuitAtAYesNoPrompt", Moment::YesNoPrompt, SIGQUIT, 128 + SIGQUIT},
    {"TermWhileOpeningAFifoWithNoReader", Moment::FifoOpen, SIGTERM, 128 + SIGTERM},
    {"HupWhileOpeningAFifoWithNoReader", Moment::FifoOpen, SIGHUP, 128 + SIGHUP},
    {"IntWhileOpeningAFifoWithNoReader", Moment::FifoOpen, SIGINT, 130, true},
    {"TermWhileWritingIntoAFullPipe", Moment::FullPipe, SIGTERM, 128 + SIGTERM},
    {"IntWhileWritingIntoAFullPipe", Moment::FullPipe, SIGINT, 130},
    {"FileSizeLimitIsDiskFull", Moment::FileSizeLimit, 0, 1},
    {"HupAtTheExitPrompt", Moment::ExitPrompt, SIGHUP, 128 + SIGHUP},
    {"TermAtTheExitPrompt", Moment::ExitPrompt, SIGTERM, 128 + SIGTERM},
    {"ClosedStandardInputIsAnEmptyOne", Moment::ClosedInput, 0, 1},
    {"ClosedStandardInputAndOutput", Moment::ClosedInAndOut, 0, 1},
};

void PrintTo(const WayOut& c, std::ostream* out) { *out << c.name; }

class WayOutRun : public testing::TestWithParam<WayOut> {};

TEST_P(WayOutRun, EndsWithItsStatusTheTerminalAsFoundAndTheEntriesKept) {
    const WayOut& c = GetParam();
    ScratchDirectory dir;
    std::string before;
    std::string answers = longClosingAnswers();
    int pipeReader = -1;
    switch (c.moment) {
    case Moment::FifoOpen: ASSERT_EQ(mkfifo(dir.file("ff").c_str(), 0600), 0); break;
    case Moment::FullPipe:
        // The test holds the reading end and never reads.
        ASSERT_EQ(mkfifo(dir.file("full").c_str(), 0600), 0);
        pipeReader = open(dir.file("full").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(pipeReader, 0);
        writeFile(dir.file("answers"), answers);
        before = "exec < answers > full";
        break;
    case Moment::FileSizeLimit:
        writeFile(dir.file("answers"), answers);
        before = "ulimit -f 2; exec < answers";  // 2 blocks of 512 bytes
        break;
    case Moment::ClosedInput: before = "exec <&-"; break;
    case Moment::ClosedInAndOut: before = "exec <&- >&-"; break;
    default: break;
    }

    TmuxSession tmux(binary, dir.path(), 80, 25, "", before);
    int pid = tmux.programPid();
    ASSERT_GT(pid, 0);
    std::string expected;  // the questionnaire's bytes at the end
    switch (c.moment) {
    case Moment::YesNoPrompt:
        ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
        for (const char* answer : {"q.que", "y", "1", "kept line", "1", "1"}) {
            tmux.type(answer);
            tmux.sendKeys({"Enter"});
        }
        ASSERT_TRUE(tmux.waitForText(addressPrompt)) << tmux.dump();
        expected = "kept line\r\n\r\n\r\n;Please enter your FULL name: \r\n\r\n";
        break;
    case Moment::FifoOpen:
        ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
        tmux.type("ff");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(pollUntil([&] { return blockedIn(pid) == SYS_openat || blockedIn(pid) == SYS_open; }))
            << "not blocked in the open\n"
            << tmux.dump();
        break;
    case Moment::FullPipe:
        ASSERT_TRUE(pollUntil([&] { return blockedIn(pid) == SYS_write; })) << "not blocked in a write";
        break;
    case Moment::ExitPrompt:
        ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
        tmux.type("nowhere/q.que");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitForText(fatalExitPrompt)) << tmux.dump();
        break;
    case Moment::FileSizeLimit:
        ASSERT_TRUE(tmux.waitForText("Disk full in module QUESTION")) << tmux.dump();
        expected = wholeQuestionnaire(answers).substr(0, 1024);
        break;
    case Moment::ClosedInput:
        ASSERT_TRUE(tmux.waitForText("Input past end of file in module QUESTION")) << tmux.dump();
        break;
    case Moment::ClosedInAndOut: break;
    }
    if (c.signal != 0) kill(pid, c.signal);
    if (c.breaks) {
        ASSERT_TRUE(tmux.waitForText(fatalExitPrompt)) << tmux.dump();
        EXPECT_TRUE(screenHas(tmux.screen(), "*Break*")) << tmux.dump();
        tmux.sendKeys({"x"});
    }

    EXPECT_EQ(tmux.waitForExit(), c.status) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    switch (c.moment) {
    case Moment::FifoOpen:
        EXPECT_TRUE(directoryHolds(dir.path(), 1)) << "nothing but the FIFO";
        EXPECT_FALSE(screenHas(tmux.screen(), "in module QUESTION")) << tmux.dump();
        break;
    case Moment::FullPipe: {
        // Every entry handed to the questionnaire before the end, in whole
        // lines: a beginning of the whole questionnaire.
        std::string kept = readFile(dir.file("q.que"));
        std::string whole = wholeQuestionnaire(answers);
        ASSERT_GT(kept.size(), 0u);
        EXPECT_LT(kept.size(), whole.size());
        EXPECT_EQ(kept, whole.substr(0, kept.size()));
        EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n");
        close(pipeReader);
        break;
    }
    case Moment::ExitPrompt:
    case Moment::ClosedInput:
    case Moment::ClosedInAndOut: EXPECT_TRUE(directoryHolds(dir.path(), 0)); break;
    default: EXPECT_EQ(readFile(dir.file("q.que")), expected); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WayOutRun, testing::ValuesIn(wayOuts),
                         [](const testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// SIGSTOP cannot be caught. While the run is stopped the shell (here: stty
// from outside) puts the terminal back into its line mode; the continue puts
// raw mode back, so Left moves and Enter ends the answer.
TEST(WayOut, ContinueAfterAStopFromOutsidePutsRawModeBack) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path());
    int pid = tmux.programPid();
    ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
    const std::string device = tmux.paneTerminal();
    ASSERT_FALSE(device.empty());
    const std::string raw = terminalSettings(device);
    ASSERT_NE(raw, tmux.settingsBefore()) << "the run is in raw mode";

    kill(pid, SIGSTOP);
    ASSERT_TRUE(pollUntil([&] { return processState(pid) == 'T'; })) << "not stopped";
    ASSERT_EQ(std::system(("stty -F " + device + " " + tmux.settingsBefore()).c_str()), 0);
    ASSERT_EQ(terminalSettings(device), tmux.settingsBefore());
    kill(pid, SIGCONT);
    ASSERT_TRUE(pollUntil([&] { return terminalSettings(device) == raw; })) << "raw mode not put back";

    tmux.type("qx.que");
    tmux.sendKeys({"Left", "Left", "Left", "Left", "Left"});
    tmux.type("q");  // overwrites the x
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("questionnaire begins prompting the user for information:")) << tmux.dump();
    kill(pid, SIGTERM);
    EXPECT_EQ(tmux.waitForExit(), 128 + SIGTERM) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_TRUE(fileExists(dir.file("qq.que"))) << "the path as edited with Left";
}

// The program as its terminal's own command (tmux runs it so) is a process
// group no shell of its session can continue: the system discards its
// SIGTSTP. Raw mode is then back at once, so Left moves and Enter ends the
// answer, as before the signal.
TEST(WayOut, StopThatTheSystemDiscardsPutsRawModeBackAtOnce) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path());
    int pid = tmux.programPid();
    ASSERT_TRUE(tmux.waitForText(pathPromptShown)) << tmux.dump();
    const std::string device = tmux.paneTerminal();
    ASSERT_FALSE(device.empty());
    const std::string raw = terminalSettings(device);

    kill(pid, SIGTSTP);
    tmux.type("qx.que");
    ASSERT_TRUE(tmux.waitForText("qx.que")) << tmux.dump();
    EXPECT_NE(processState(pid), 'T') << "not stopped";
    EXPECT_EQ(terminalSettings(device), raw);
    tmux.sendKeys({"Left", "Left", "Left", "Left", "Left"});
    tmux.type("q");  // overwrites the x
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("questionnaire begins prompting the user for information:")) << tmux.dump();
    kill(pid, SIGTERM);
    EXPECT_EQ(tmux.waitForExit(), 128 + SIGTERM) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_TRUE(fileExists(dir.file("qq.que"))) << "the path as edited with Left";
}

// Keys typed while the program is still starting (here: while the shell
// waits for a file) reach the path prompt, and their Enter ends it.
TEST(WayOut, KeysTypedDuringStartUpReachThePathPrompt) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25, "", "while [ ! -e go ]; do sleep 0.02; done");
    int pid = tmux.programPid();
    ASSERT_GT(pid, 0);
    tmux.type("early.que");
    tmux.sendKeys({"Enter"});
    // The terminal's own echo shows the keys are queued before the program runs.
    ASSERT_TRUE(tmux.waitForText("early.que")) << tmux.dump();
    writeFile(dir.file("go"), "");
    ASSERT_TRUE(tmux.waitForText("questionnaire begins prompting the user for information:")) << tmux.dump();
    kill(pid, SIGTERM);
    EXPECT_EQ(tmux.waitForExit(), 128 + SIGTERM) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_TRUE(fileExists(dir.file("early.que")));
}

}  // namespace
}  // namespace question::test
