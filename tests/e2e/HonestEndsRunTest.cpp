// Runs that cannot do what was asked say so, through the built program:
// --help, --version and --answers whose output does not reach standard
// output end with one line and status 1, and a closed pipe ends them quietly
// as it ends cat; a file that is too big or never ends is refused with one
// line, never an abort; and the smaller refusals name their reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Sanitized.h"
#include "support/Shell.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// A questionnaire whose answer script is about `lines` lines of 80 characters.
std::string longQuestionnaire(int lines) {
    std::string file = "\r\n\r\n";
    for (int i = 0; i < lines; ++i) file += std::string(78, 'a' + i % 26) + "\r\n";
    return file;
}

// A shell command's status and standard error, standard output going where
// `output` says.
struct Ended {
    int status;
    std::string errors;
};

Ended runTo(const ScratchDirectory& dir, const std::string& arguments, const std::string& output) {
    const ShellRun run = runShell("cd " + shellQuoted(dir.path()) + " && " + shellQuoted(binary) + " " + arguments +
                                      " > " + output + " 2> errors; echo $?",
                                  false);
    return {std::stoi(run.output), readFile(dir.file("errors"))};
}

TEST(HonestEnds, OutputThatCannotBeWrittenIsAFailure) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), longQuestionnaire(3));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--help", "the help was"},
        {"--version", "the version was"},
        {"--answers live.que", "the answers were"},
    };
    for (const auto& [arguments, what] : cases) {
        SCOPED_TRACE(arguments);
        const Ended ended = runTo(dir, arguments, "/dev/full");
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.errors,
                  "question: standard output: " + what + " not written whole (No space left on device)\n");
    }
}

// A file system with room for part of the script: what was not written is told.
TEST(HonestEnds, AFullFileSystemTakesPartOfTheAnswers) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    ScratchDirectory dir;
    const std::string mount = dir.file("small");
    ASSERT_EQ(::mkdir(mount.c_str(), 0700), 0);
    if (runShell("mount -t tmpfs -o size=64k tmpfs " + shellQuoted(mount) + " 2>&1").status != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    writeFile(dir.file("live.que"), longQuestionnaire(20000));
    const Ended ended = runTo(dir, "--answers live.que", shellQuoted(mount + "/answers"));
    const ShellRun size = runShell("stat -c %s " + shellQuoted(mount + "/answers"), false);
    runShell("umount " + shellQuoted(mount));
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.errors,
              "question: standard output: the answers were not written whole (No space left on device)\n");
    EXPECT_LT(std::stol(size.output), 20000L * 80) << "the test needs a script bigger than the file system";
}

// A pipe whose writing end does not wait and whose reader reads nothing
// until the run ends: the write that finds it full is the run's failure.
TEST(HonestEnds, ANonBlockingPipeThatFillsIsAFailure) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), longQuestionnaire(20000));
    const std::string errors = dir.file("errors");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errorFd < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(120);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(errorFd, STDERR_FILENO);
        ::close(ends[0]);
        ::execl(binary.c_str(), binary.c_str(), "--answers", "live.que", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::size_t written = 0;
    char buffer[1 << 16];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        written += static_cast<std::size_t>(count);
    ::close(ends[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(errors),
              "question: standard output: the answers were not written whole (Resource temporarily unavailable)\n");
    EXPECT_LT(written, 20000u * 80) << "the test needs a script bigger than the pipe";
}

// As cat: a reader that has gone ends the run by SIGPIPE, with no line.
TEST(HonestEnds, AClosedPipeEndsTheRunQuietly) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), longQuestionnaire(20000));
    for (const std::string& sigpipe : {std::string(), std::string("trap '' PIPE; ")}) {
        SCOPED_TRACE(sigpipe.empty() ? "SIGPIPE as it comes" : "SIGPIPE ignored");
        const ShellRun run = runShell("cd " + shellQuoted(dir.path()) + " && " + sigpipe + "( " + shellQuoted(binary) +
                                          " --answers live.que 2> errors; echo $? > status ) | head -c 1 > /dev/null",
                                      false);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readFile(dir.file("status")), "141\n");
        EXPECT_EQ(readFile(dir.file("errors")), "");
    }
}

TEST(HonestEnds, AFileTooBigOrEndlessIsRefusedWithOneLine) {
    ScratchDirectory dir;
    ASSERT_EQ(::truncate((writeFile(dir.file("big.que"), ""), dir.file("big.que")).c_str(), 100LL << 30), 0);
    const std::string tooBig = "larger than 1 GiB, the most a file is read up to";
    for (const std::string option : {"--answers", "--from"}) {
        const Ended ended = runTo(dir, option + " big.que < /dev/null", "/dev/null");
        EXPECT_EQ(ended.status, 1) << option;
        EXPECT_EQ(ended.errors, "question: big.que: " + tooBig + "\n") << option;
    }

    if (sanitized) GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit leaves";
    // Its size says 0, and it gives bytes for as long as it is read.
    for (const std::string limit : {"4000000", "600000"}) {
        SCOPED_TRACE(limit);
        const ShellRun run = runShell("ulimit -v " + limit + " && " + shellQuoted(binary) +
                                          " --answers /proc/self/pagemap 2>&1 >/dev/null; echo $?",
                                      false);
        EXPECT_TRUE(run.output == "question: /proc/self/pagemap: " + tooBig + "\n1\n" ||
                    run.output == "question: /proc/self/pagemap: not enough memory to read it\n1\n")
            << run.output;
    }
}

// The reader holds the file and little more: a closing text of eight
// million empty lines (16 MB) is read under a limit of 150 MB of address
// space, where a string or a view for each line would need hundreds.
TEST(HonestEnds, ALongTextIsReadInAboutTheFilesSize) {
    if (sanitized) GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit leaves";
    ScratchDirectory dir;
    constexpr std::size_t count = 8'000'000;
    std::string file = "\r\n\r\n";
    file.reserve(2 * count + 4);
    for (std::size_t k = 0; k < count; ++k) file += "\r\n";
    writeFile(dir.file("long.que"), file);
    file.clear();
    writeFile(dir.file("one.que"), "\r\n\r\n\r\n");
    // The script's lines, its status and standard error's bytes.
    auto script = [&](const std::string& name) {
        return runShell("cd " + shellQuoted(dir.path()) + " && (ulimit -v 150000 && " + shellQuoted(binary) +
                            " --answers " + name + " >script 2>errors; echo $?) && wc -c <errors && wc -l <script",
                        false)
            .output;
    };
    const std::string one = script("one.que");
    ASSERT_TRUE(one.starts_with("0\n0\n")) << one;
    // The same script but for its count and the lines it types.
    EXPECT_EQ(script("long.que"), "0\n0\n" + std::to_string(std::stoul(one.substr(4)) + count - 1) + "\n");
}

TEST(HonestEnds, SmallerRefusalsNameTheirReason) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que.partial-4711-k2x9qa"), "");
    const RunResult partial =
        runProgram(binary, {.arguments = {"--answers", "live.que.partial-4711-k2x9qa"}, .directory = dir.path()});
    EXPECT_EQ(partial.status, 1);
    EXPECT_EQ(partial.errors,
              "question: live.que.partial-4711-k2x9qa: the path prompt cannot take this name: Bad file name (a second "
              "dot in one name part); a NAME.partial-PID-XXXXXX file is the copy a run kept beside its "
              "questionnaire, and its name has one dot too many for the prompt: copy it to a name with one dot and "
              "name that\n");

    // The input line at which the input ended: the third, after the path
    // and the introduction's no.
    const RunResult ended = runProgram(binary, {.input = "out.que\nn\n", .directory = dir.path()});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.errors, "question: input line 3: Input past end of file\n");
    const RunResult cut = runProgram(binary, {.input = "out.que\nn\nn", .directory = dir.path()});
    EXPECT_EQ(cut.errors, "question: input line 3: Input past end of file\n");
}

TEST(HonestEnds, ABlockDeviceIsRefusedWithItsReason) {
    ScratchDirectory dir;
    const std::string disk = dir.file("disk");
    if (::mknod(disk.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) GTEST_SKIP() << "no block device can be made here";
    const RunResult run = runProgram(binary, {.input = "disk\n", .directory = dir.path()});
    if (run.errors.find("No such device") != std::string::npos) GTEST_SKIP() << "no loop driver: " << run.errors;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "question: disk: Path/File access error (a block device, a whole disk: it is never written as a file)\n");
}

}  // namespace
}  // namespace question::test
