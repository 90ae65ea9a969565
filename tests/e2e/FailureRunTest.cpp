// Real failures met by the built program in batch: a file size limit that
// cuts a write short, paths the system refuses, no free handle, a character
// device that refuses every byte, input that ends early, a stack limit the
// run cannot live with, a standard output nobody reads; and NO87.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/Sanitized.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// After the path: sixty lines of introduction (2520 bytes in the file), the
// full name as optional, every other question declined, no closing text.
std::string longAnswers() {
    Answers answers = {"y", "60"};
    for (int i = 1; i <= 60; ++i) {
        std::string line = "Line " + std::to_string(i) + " of the introduction ";
        line.resize(40, '-');
        answers.push_back(line);
    }
    return answerKeys(answers + blockAnswers({{Entry::FullName, {"1", "1"}}}) + Answers{"n"}, "\n");
}

// The report that ends the output, with its location.
const std::regex reportAtTheEnd(R"(\r\n([^\r\n]+) in module QUESTION at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$)");

std::string endingReport(const std::string& output) {
    std::smatch match;
    return std::regex_search(output, match, reportAtTheEnd) ? match[1].str() : "(no report at the end)";
}


// The output after the typed path: with both streams redirected, only the
// report follows it.
std::string afterPath(const std::string& output, const std::string& path) {
    auto at = output.find(pathPrompt + path + "\r\n");
    if (at == std::string::npos) return "(path not echoed)";
    return output.substr(at + pathPrompt.size() + path.size() + 2);
}

TEST(FailureRun, FileSizeLimitCutsAWriteShortAndKeepsEveryEarlierBuffer) {
    ScratchDirectory dir;
    RunResult whole = runProgram(binary, {.input = "q.que\n" + longAnswers(), .directory = dir.path()});
    ASSERT_EQ(whole.status, 0) << whole.output;
    const std::string full = readFile(dir.file("q.que"));
    ASSERT_GT(full.size(), 2048u);

    // 1200: the third buffer's write is cut short after 176 bytes. 1024: the
    // third write cannot write a byte at all.
    for (rlim_t limit : {rlim_t{1200}, rlim_t{1024}, rlim_t{300}}) {
        SCOPED_TRACE(limit);
        std::filesystem::remove(dir.file("q.que"));
        RunResult run =
            runProgram(binary, {.input = "q.que\n" + longAnswers(), .directory = dir.path(), .fileSizeLimit = limit});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(endingReport(run.output), "Disk full");
        EXPECT_EQ(readFile(dir.file("q.que")), full.substr(0, limit));
        EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
    }
}


struct RefusedPath {
    const char* what;
    std::string path;
    std::string report;
    std::string reason;  // the system's reason, as the line on standard error gives it
    std::function<void(const ScratchDirectory&)> prepare;
    std::optional<rlim_t> openFiles = std::nullopt;
    bool unprivileged = false;
    std::function<void(const ScratchDirectory&)> verify = [](const ScratchDirectory&) {};
};

// The open refused before any question: the report follows the typed path
// at once, nothing else is shown, and nothing is created. Returns the
// report's location.
std::string refusedBeforeAnyQuestion(const RefusedPath& c) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
    // Permissions do not stop root: the permission case runs as an ordinary
    // user, with a copy of the program that user may run.
    std::string program = dir.file("question");
    std::filesystem::copy_file(binary, program);
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    c.prepare(dir);
    auto before = std::filesystem::directory_iterator(dir.path());
    std::size_t entries = static_cast<std::size_t>(std::distance(before, std::filesystem::directory_iterator()));

    RunOptions options{.input = c.path + "\n" + longAnswers(), .directory = dir.path(), .openFilesLimit = c.openFiles};
    if (c.unprivileged && geteuid() == 0) options.userId = 65534;
    RunResult run = runProgram(program, options);
    EXPECT_EQ(run.status, 1) << run.output << run.errors;
    std::string rest = afterPath(run.output, c.path);
    EXPECT_EQ(endingReport(rest), c.report) << rest;
    EXPECT_TRUE(rest.starts_with("\r\n" + c.report + " in module QUESTION at address ")) << rest;
    EXPECT_EQ(rest.size(), c.report.size() + 44) << "nothing but the report after the path: " << rest;
    EXPECT_EQ(run.errors, "question: " + c.path + ": " + c.report + " (" + c.reason + ")\n");
    auto after = std::filesystem::directory_iterator(dir.path());
    EXPECT_EQ(static_cast<std::size_t>(std::distance(after, std::filesystem::directory_iterator())), entries)
        << "nothing is created";
    c.verify(dir);
    return rest.size() >= 11 ? rest.substr(rest.size() - 11) : rest;
}

TEST(FailureRun, RefusedPathsEndTheRunBeforeAnyQuestion) {
    const std::vector<RefusedPath> cases = {
        {"read-only existing file", "ro.que", "Path/File access error", "Permission denied",
         [](const ScratchDirectory& dir) {
             writeFile(dir.file("ro.que"), "keep");
             std::filesystem::permissions(dir.file("ro.que"), std::filesystem::perms(0444));
         },
         std::nullopt, true, [](const ScratchDirectory& dir) { EXPECT_EQ(readFile(dir.file("ro.que")), "keep"); }},
        {"a directory of that name", "sub", "Path/File access error", "Is a directory",
         [](const ScratchDirectory& dir) { std::filesystem::create_directory(dir.file("sub")); }},
        {"a missing directory", "nowhere/q.que", "Path not found", "No such file or directory",
         [](const ScratchDirectory&) {}},
        {"a symbolic link to a file that is not there", "dangling.que", "File not found", "No such file or directory",
         [](const ScratchDirectory& dir) { std::filesystem::create_symlink("gone.que", dir.file("dangling.que")); }},
        {"a file the user may not even see", "closed/q.que", "Path/File access error", "Permission denied",
         [](const ScratchDirectory& dir) {
             std::filesystem::create_directory(dir.file("closed"));
             std::filesystem::permissions(dir.file("closed"), std::filesystem::perms(0700));
         },
         std::nullopt, true},
    };
    std::set<std::string> locations;
    for (const RefusedPath& c : cases) locations.insert(refusedBeforeAnyQuestion(c));
    EXPECT_EQ(locations.size(), 1u) << "every refusal names the same statement, the open";
}

// Standard input, output and error and the key wait's wake-up pipe take the
// first five descriptors: a limit of five leaves none for the questionnaire.
TEST(FailureRun, NoFreeHandleIsTooManyFiles) {
    if (sanitized) GTEST_SKIP() << "the sanitizer runtime needs spare descriptors of its own";
    refusedBeforeAnyQuestion(
        {"no free handle", "q.que", "Too many files", "Too many open files", [](const ScratchDirectory&) {}, rlim_t{5}});
}

// Over an existing questionnaire, each small limit of open files around the
// edge where the run has just enough: the open is refused (Too many files)
// with the old file as it was and nothing made beside it, or the run gets
// its new file beside the old one, which an early end keeps. The old file
// is never written in place, where an early end would lose it.
TEST(FailureRun, OpenFilesLimitAroundTheEdgeNeverWritesAnOldFileInPlace) {
    if (sanitized) GTEST_SKIP() << "the sanitizer runtime needs spare descriptors of its own";
    const std::string old = "OLD\r\nline2\r\n";
    bool refused = false, kept = false;
    for (rlim_t limit = 3; limit <= 10; ++limit) {
        SCOPED_TRACE("RLIMIT_NOFILE " + std::to_string(limit));
        ScratchDirectory dir;
        writeFile(dir.file("q.que"), old);
        // One line of introduction, then the input ends.
        RunResult run =
            runProgram(binary, {.input = "q.que\ny\n1\nhello\n", .directory = dir.path(), .openFilesLimit = limit});
        EXPECT_EQ(run.status, 1) << run.output << run.errors;
        EXPECT_EQ(readFile(dir.file("q.que")), old) << "the old file as it was";
        std::vector<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "q.que") others.push_back(entry.path().string());
        if (afterPath(run.output, "q.que").starts_with("\r\nToo many files in module QUESTION at address ")) {
            refused = true;
            EXPECT_EQ(run.errors, "question: q.que: Too many files (Too many open files)\n");
            EXPECT_TRUE(others.empty()) << others.front();
        } else {
            kept = true;
            EXPECT_NE(run.output.find("\r\nInput past end of file in module QUESTION"), std::string::npos)
                << run.output;
            ASSERT_EQ(others.size(), 1u);
            EXPECT_EQ(readFile(others.front()), "hello\r\n");
        }
    }
    EXPECT_TRUE(refused && kept) << "the limits reach both sides of the edge";
}

TEST(FailureRun, FullDeviceRefusesTheFirstByte) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "/dev/full\n" + longAnswers(), .directory = dir.path()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(endingReport(run.output), "Device I/O error");
    EXPECT_EQ(run.errors, "question: /dev/full: Device I/O error (No space left on device)\n");
    // It happens at the first line of the introduction: no second line is asked.
    EXPECT_NE(run.output.find("Line 1 of the introduction"), std::string::npos);
    EXPECT_EQ(run.output.find("Line 2 of the introduction"), std::string::npos) << run.output;
}

TEST(FailureRun, InputEndingInMidInterviewIsInputPastEndOfFile) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "q.que\ny\n3\nfirst\nsec", .directory = dir.path()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(endingReport(run.output), "Input past end of file");
    EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("q.que")), "first\r\n");
}

TEST(FailureRun, ReportIsTheSameInTwoRuns) {
    std::vector<std::string> outputs;
    for (int i = 0; i < 2; ++i) {
        ScratchDirectory dir;
        RunResult run =
            runProgram(binary, {.input = "q.que\n" + longAnswers(), .directory = dir.path(), .fileSizeLimit = 700});
        EXPECT_EQ(run.status, 1);
        outputs.push_back(run.output);
    }
    EXPECT_EQ(endingReport(outputs[0]), "Disk full");
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(FailureRun, No87IsPrintedBeforeAnythingElse) {
    const std::string title = "\r\n\r\n\r\n\r\n\r\n                Tindrake BBS New User Questionnaire Generator\r\n";
    struct Case {
        std::optional<std::string> value;
        std::string first;
    };
    for (const Case& c : {Case{"  text", "text\r\n"}, Case{"text and more  ", "text and more  \r\n"}, Case{"", ""},
                          Case{"    ", ""}, Case{std::nullopt, ""}}) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        ScratchDirectory dir;
        RunOptions options{.input = "\n", .directory = dir.path(), .unset = {"NO87"}};
        if (c.value) options.environment["NO87"] = *c.value;
        RunResult run = runProgram(binary, options);
        EXPECT_EQ(run.output.substr(0, c.first.size() + title.size()), c.first + title);
        EXPECT_EQ(run.status, 1);  // the empty path
    }
}

// A stack limit the run cannot live with: the low-level failure's form, exit
// status 255, and nothing else.
TEST(FailureRun, StackLimitTooSmallIsStackOverflowAtStartUp) {
    ScratchDirectory dir;
    struct Case {
        int kilobytes;
        bool runs;
    };
    for (const Case& c : {Case{64, false}, Case{200, false}, Case{1024, true}}) {
        SCOPED_TRACE(c.kilobytes);
        std::string wrapper = dir.file("limited" + std::to_string(c.kilobytes));
        writeFile(wrapper,
                  "#!/bin/sh\nulimit -s " + std::to_string(c.kilobytes) + " || exit 99\nexec '" + binary + "'\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms(0755));
        RunResult run = runProgram(wrapper, {.input = "q.que\n" + longAnswers(), .directory = dir.path()});
        if (c.runs) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_TRUE(fileExists(dir.file("q.que")));
        } else {
            EXPECT_EQ(run.status, 255) << run.output;
            EXPECT_EQ(run.output, "\r\nrun-time error R6000\r\n- stack overflow\r\n");
            EXPECT_EQ(run.errors, "question: run-time error R6000 - stack overflow\n");
        }
    }
}

// Standard output that nobody reads any more: the run goes on and ends as
// usual, and the questionnaire is written whole.
TEST(FailureRun, ClosedStandardOutputNeverEndsTheRun) {
    ScratchDirectory dir;
    RunResult whole = runProgram(binary, {.input = "ref.que\n" + longAnswers(), .directory = dir.path()});
    ASSERT_EQ(whole.status, 0);
    const std::string full = readFile(dir.file("ref.que"));
    writeFile(dir.file("answers"), "q.que\n" + longAnswers() + "x");

    for (bool throughHead : {false, true}) {
        SCOPED_TRACE(throughHead ? "piped into head -c 10" : "reader gone before the start");
        std::filesystem::remove(dir.file("q.que"));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test runner does
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            int input = open("answers", O_RDONLY);
            dup2(input, STDIN_FILENO);
            if (throughHead) {
                execl("/bin/sh", "sh", "-c", "{ \"$0\"; echo $? > status; } | head -c 10 > head.out", binary.c_str(),
                      static_cast<char*>(nullptr));
            } else {
                int pipeEnds[2];
                if (pipe(pipeEnds) != 0) _exit(125);
                close(pipeEnds[0]);
                dup2(pipeEnds[1], STDOUT_FILENO);
                execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        int programStatus = WEXITSTATUS(status);
        if (throughHead) {
            EXPECT_EQ(readFile(dir.file("head.out")), "\r\n\r\n\r\n\r\n\r\n");
            programStatus = std::stoi(readFile(dir.file("status")));
        }
        EXPECT_EQ(programStatus, 0);
        EXPECT_EQ(readFile(dir.file("q.que")), full);
    }
}

}  // namespace
}  // namespace question::test
