// Whole runs that send the questionnaire to a device or name it in the DOS
// form: the console, the screen, the refused devices, character devices
// (/dev/null, a named pipe), and the files a typed path replaces or may not.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// After the path: no introduction, the full-name prompt as required (option
// 1, menu answer 2), every other question declined, no closing text.
const std::string fullNameOnly = answerKeys(withoutFreeText(blockAnswers({{Entry::FullName, {"1", "2"}}})), "\n");
// What those answers write.
const std::string fullNameQuestionnaire = "\r\n\r\n:Please enter your FULL name: \r\n\r\n";

std::string report(const std::string& text) { return "\r\n" + text + " in module QUESTION at address "; }

bool directoryEmpty(const std::string& path) { return std::filesystem::is_empty(path); }

TEST(DeviceRun, ConsoleGetsTheQuestionnaireOnStandardOutput) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "cons:\n" + fullNameOnly, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Please select: 2\r\n" + fullNameQuestionnaire), std::string::npos) << run.output;
    EXPECT_TRUE(directoryEmpty(dir.path()));
}

TEST(DeviceRun, ScreenGetsTheQuestionnaireAsScreenLines) {
    // Standard output is the screen here, so the lines arrive there too.
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "Scrn:\n" + fullNameOnly, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Please select: 2\r\n" + fullNameQuestionnaire), std::string::npos) << run.output;
    EXPECT_TRUE(directoryEmpty(dir.path()));
}

// A name refused before anything is asked, and the report it ends with.
struct Refusal {
    std::string typed;
    std::string text;
};

TEST(DeviceRun, RefusedNamesEndTheRunWithTheirReport) {
    const std::vector<Refusal> refusals = {
        {"kybd:", "Bad file mode"},
        {"KYBD:", "Bad file mode"},
        {"pipe:", "Device unavailable"},
        {"lpt1:x", "Bad file name"},
        {"a;b.que", "Bad file name"},
        {"a+b.que", "Bad file name"},
        {".hidden", "Bad file name"},
        {"ab.cd.ef", "Bad file name"},
        {"c:\\no-such-directory-here\\x.que", "Path not found"},
    };
    for (const auto& refusal : refusals) {
        ScratchDirectory dir;
        RunResult run = runProgram(binary, {.input = refusal.typed + "\n" + fullNameOnly, .directory = dir.path()});
        EXPECT_EQ(run.status, 1) << refusal.typed << "\n" << run.output;
        EXPECT_NE(run.output.find("tknewu.que): " + refusal.typed + "\r\n" + report(refusal.text)), std::string::npos)
            << refusal.typed << "\n" << run.output;
        EXPECT_EQ(run.output.find("Do you wish to include"), std::string::npos) << refusal.typed;
        EXPECT_TRUE(directoryEmpty(dir.path())) << refusal.typed;
    }
}

TEST(DeviceRun, PrinterThatIsNotThereIsDeviceUnavailable) {
    for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
        int fd = open(device, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            GTEST_SKIP() << device << " opens: a printer is attached, and it would print";
        }
    }
    ScratchDirectory dir;
    for (const char* typed : {"lpt1:", "LPT1:bin"}) {
        std::string input = std::string(typed) + "\n" + fullNameOnly;
        RunResult run = runProgram(binary, {.input = input, .directory = dir.path()});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(report("Device unavailable")), std::string::npos) << run.output;
    }
    EXPECT_TRUE(directoryEmpty(dir.path()));
}

TEST(DeviceRun, NullDeviceTakesTheQuestionnaire) {
    ScratchDirectory dir;
    for (const char* typed : {"/dev/null", "c:\\dev\\null"}) {
        std::string input = std::string(typed) + "\n" + fullNameOnly;
        RunResult run = runProgram(binary, {.input = input, .directory = dir.path()});
        EXPECT_EQ(run.status, 0) << typed << "\n" << run.output;
    }
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));  // still the device, not a file made in its place
}

// Reads a named pipe until its writer has come and gone, or a deadline passes.
std::string readPipe(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "(open failed)";
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // Linux reports a hang-up only once a writer has been there.
        if (got == 0 && (wait.revents & POLLHUP)) break;
    }
    close(fd);
    return received;
}

TEST(DeviceRun, NamedPipeReaderGetsEveryLine) {
    ScratchDirectory dir;
    std::string fifo = dir.file("board.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readPipe(fifo); });
    RunResult run = runProgram(binary, {.input = "board.fifo\n" + fullNameOnly, .directory = dir.path()});
    reader.join();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(received, fullNameQuestionnaire);
    struct stat status {};
    ASSERT_EQ(stat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The typed path in DOS form: drive prefix, backslashes, letters as typed.
std::string dosForm(const std::string& directory, const std::string& name) {
    std::string typed = "c:";
    for (char c : directory) typed += c == '/' ? '\\' : c;
    return typed + "\\" + name;
}

TEST(DeviceRun, ExistingFileIsReplacedWhenTypedInDosForm) {
    ScratchDirectory dir;
    std::string root = std::filesystem::canonical(dir.path()).string();
    writeFile(root + "/TkNewU.Que", std::string(10000, 'o'));
    writeFile(root + "/TKNEWU.QUE", "other file");
    bool caseSensitive = readFile(root + "/TkNewU.Que") != "other file";
    RunResult run = runProgram(binary, {.input = dosForm(root, "TkNewU.Que") + "\n" + fullNameOnly, .directory = "/"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(root + "/TkNewU.Que"), fullNameQuestionnaire);
    if (caseSensitive) {
        EXPECT_EQ(readFile(root + "/TKNEWU.QUE"), "other file");
    }
}

TEST(DeviceRun, ReadOnlyFileIsRefusedForAnUnprivilegedUser) {
    // Permissions do not stop root, so the run drops to an ordinary user;
    // a binary and a directory that user may use are set up for it.
    ScratchDirectory dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    std::string program = dir.file("question");
    std::filesystem::copy_file(binary, program);
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    writeFile(dir.file("ro.que"), "keep");
    std::filesystem::permissions(dir.file("ro.que"), std::filesystem::perms(0444));
    writeFile(dir.file("rw.que"), "replace me");
    std::filesystem::permissions(dir.file("rw.que"), std::filesystem::perms(0666));

    RunOptions options{.directory = dir.path()};
    if (geteuid() == 0) options.userId = 65534;

    options.input = "ro.que\n" + fullNameOnly;
    RunResult refused = runProgram(program, options);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find(report("Path/File access error")), std::string::npos) << refused.output;
    EXPECT_EQ(readFile(dir.file("ro.que")), "keep");

    // The same user may replace a file it can write: the refusal above is the
    // file's own.
    options.input = "rw.que\n" + fullNameOnly;
    RunResult replaced = runProgram(program, options);
    EXPECT_EQ(replaced.status, 0) << replaced.output;
    EXPECT_EQ(readFile(dir.file("rw.que")), fullNameQuestionnaire);
}

TEST(DeviceTerminal, ScreenDeviceShowsTheLinesInTheTerminal) {
    // The closing text on scrn:. The line read leaves the cursor after the
    // typed text, so the questionnaire's copy of the line follows it on the
    // same row.
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path());
    ASSERT_TRUE(tmux.waitForText("questionnaire. (eg. c:\\tk\\work\\tknewu.que):")) << tmux.dump();
    tmux.type("scrn:");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("questionnaire begins prompting the user for information:")) << tmux.dump();
    tmux.sendKeys({"n", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Please enter option:")) << tmux.dump();
    tmux.answer(blockAnswers());
    ASSERT_TRUE(tmux.waitForText("they continue the new user process")) << tmux.dump();
    tmux.sendKeys({"y", "Enter"});
    ASSERT_TRUE(tmux.waitForText("How many lines would you like to use for this statement:")) << tmux.dump();
    tmux.sendKeys({"2", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Please enter text now")) << tmux.dump();
    const std::string line = "Thanks from the screen.";
    tmux.type(line);
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([&](const auto& rows) {
        for (const auto& row : rows)
            if (row == line + line) return true;
        return false;
    })) << tmux.dump();
    tmux.type("last");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Press any key to continue....")) << tmux.dump();
    tmux.sendKeys({"x"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_TRUE(directoryEmpty(dir.path()));
}

}  // namespace
}  // namespace question::test
