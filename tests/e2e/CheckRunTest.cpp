// --check through the built program: the run goes as usual but writes and
// creates nothing, tests its open as the run would make it, and says by
// question what the run would change and whether the script fits. And a
// replacement at a terminal ends with one line saying what it changed,
// while a batch run that went well stays quiet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

RunResult run(const std::vector<std::string>& arguments, const std::string& directory, const std::string& input = "",
              std::optional<int> user = std::nullopt) {
    return runProgram(binary, {.arguments = arguments, .input = input, .directory = directory, .userId = user});
}

// What follows the transcript (whose last screen ends in the key wait's prompt).
std::string reportOf(const RunResult& result) {
    const std::string prompt = "Press any key to continue....\n";
    const std::size_t at = result.output.rfind(prompt);
    return at == std::string::npos ? result.output : result.output.substr(at + prompt.size());
}

const std::string age = ";Please enter your age: \r\n\r\n";
const std::string live = age + "\r\n\r\nThanks\r\n";

// The by-name answers of live.que, as --answers-by-name prints them, edited.
std::string editedAnswers(const ScratchDirectory& dir, const std::vector<std::pair<std::string, std::string>>& edits) {
    const RunResult form = run({"--answers-by-name", "live.que"}, dir.path());
    EXPECT_EQ(form.status, 0) << form.errors;
    std::string text = form.output;
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

TEST(CheckRun, AFittingScriptSaysWhatChangesByQuestionAndWritesNothing) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), live);
    writeFile(dir.file("live.answers"),
              editedAnswers(dir, {{"age: optional", "age: required"}, {"| Thanks", "| Thanks\n| again"}}));
    const RunResult checked = run({"--check", "--by-name", "live.answers"}, dir.path());
    EXPECT_EQ(checked.status, 0) << checked.errors;
    EXPECT_EQ(checked.errors, "");
    EXPECT_EQ(reportOf(checked), "question --check: " + dir.file("live.que") +
                                     ": the run changes 2 answers\n"
                                     "  age: optional -> required\n"
                                     "  closing text: 1 line -> 2 lines\n"
                                     "question --check: the answers fit the interview\n");
    EXPECT_EQ(readFile(dir.file("live.que")), live);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"live.answers", "live.que"}));
    // The run the check previews writes what the check read.
    const RunResult ran = run({"--by-name", "live.answers"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(readFile(dir.file("live.que")), ":Please enter your age: \r\n\r\n\r\n\r\nThanks\r\nagain\r\n");
}

TEST(CheckRun, TheSameAnswersAreNoChange) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), live);
    writeFile(dir.file("live.answers"), editedAnswers(dir, {}));
    const RunResult checked = run({"--check", "--by-name", "live.answers"}, dir.path());
    EXPECT_EQ(checked.status, 0) << checked.errors;
    EXPECT_EQ(reportOf(checked), "question --check: " + dir.file("live.que") +
                                     ": no change\nquestion --check: the answers fit the interview\n");
}

// A positional script with one line too many (a menu answer given twice):
// the answers after it are shifted, and the check says the script does not
// fit, with status 1.
TEST(CheckRun, AShiftedScriptDoesNotFit) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), live);
    const RunResult script = run({"--answers", "live.que"}, dir.path());
    ASSERT_EQ(script.status, 0);
    std::string shifted = script.output;
    shifted.insert(shifted.find("\nY\n1\n") + 5, "1\n");
    const RunResult checked = run({"--check"}, dir.path(), shifted);
    EXPECT_EQ(checked.status, 1);
    const std::string report = reportOf(checked);
    EXPECT_NE(report.find("question --check: " + dir.file("live.que") + ": the run changes"), std::string::npos)
        << report;
    EXPECT_TRUE(report.ends_with("so the script does not fit the interview\n")) << report;
    EXPECT_EQ(readFile(dir.file("live.que")), live);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"live.que"});
}

TEST(CheckRun, ANewPathIsANewFileAndIsNotCreated) {
    ScratchDirectory dir;
    const std::string script = "new.que\n" + answerKeys(goldenQuestionnaires()[0].script.all(), "\n") + "\n";
    const RunResult checked = run({"--check"}, dir.path(), script);
    EXPECT_EQ(checked.status, 0) << checked.errors;
    EXPECT_EQ(reportOf(checked), "question --check: " + dir.file("new.que") +
                                     ": a new file\nquestion --check: the answers fit the interview\n");
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(CheckRun, AFileTheReaderRefusesIsComparedByLines) {
    ScratchDirectory dir;
    const std::string handMade = "Welcome\r\n" + age + "my note\r\n";
    writeFile(dir.file("live.que"), handMade);
    const RunResult checked = run({"--check"}, dir.path(), "live.que\n" + answerKeys(Script{}.all(), "\n") + "\n");
    EXPECT_EQ(checked.status, 0) << checked.errors;
    const std::string report = reportOf(checked);
    EXPECT_TRUE(report.starts_with("question --check: " + dir.file("live.que") +
                                   ": 4 lines differ; the file there is not one this program writes (line "))
        << report;
    EXPECT_EQ(readFile(dir.file("live.que")), handMade);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"live.que"});
}

// The open is tested as the run makes it: a file the user may not write,
// and a directory that takes no new file, are refused with the run's own
// report, and nothing is created.
TEST(CheckRun, TheOpenIsRefusedAsTheRunWouldRefuseIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    ScratchDirectory dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::create_directory(dir.file("closed"));
    std::filesystem::permissions(dir.file("closed"),
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec);
    writeFile(dir.file("closed/ro.que"), live);
    const std::string declined = answerKeys(Script{}.all(), "\n") + "\n";
    for (const std::string& name : {std::string("closed/ro.que"), std::string("closed/new.que")}) {
        SCOPED_TRACE(name);
        const RunResult checked = run({"--check"}, dir.path(), name + "\n" + declined, 65534);
        const RunResult ran = run({}, dir.path(), name + "\n" + declined, 65534);
        EXPECT_EQ(checked.status, ran.status);
        EXPECT_NE(checked.status, 0);
        EXPECT_EQ(checked.errors, ran.errors);
        EXPECT_EQ(checked.output, ran.output);
        EXPECT_EQ(reportOf(checked).find("question --check"), std::string::npos);
        EXPECT_EQ(filesIn(dir.file("closed")), std::vector<std::string>{"ro.que"});
        EXPECT_EQ(readFile(dir.file("closed/ro.que")), live);
    }
}

// A file the user may write but not read: the check says why it cannot
// compare, and leaves it as it was.
TEST(CheckRun, AFileThatCannotBeReadIsNamedWithTheSystemsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    ScratchDirectory dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    writeFile(dir.file("live.que"), live);
    std::filesystem::permissions(dir.file("live.que"), std::filesystem::perms::owner_write |
                                                           std::filesystem::perms::group_write |
                                                           std::filesystem::perms::others_write);
    const RunResult checked =
        run({"--check"}, dir.path(), "live.que\n" + answerKeys(Script{}.all(), "\n") + "\n", 65534);
    EXPECT_EQ(checked.status, 0) << checked.errors;
    EXPECT_EQ(reportOf(checked), "question --check: " + dir.file("live.que") +
                                     ": the file there cannot be read (Permission denied); the run replaces it\n"
                                     "question --check: the answers fit the interview\n");
    std::filesystem::permissions(dir.file("live.que"), std::filesystem::perms::owner_all);
    EXPECT_EQ(readFile(dir.file("live.que")), live);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"live.que"});
}

// --check goes with a run, not with the printing of a script.
TEST(CheckRun, CheckDoesNotGoWithPrintingTheAnswers) {
    ScratchDirectory dir;
    const RunResult refused = run({"--check", "--answers", "live.que"}, dir.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors,
              "question: --answers and --check do not go together (question --help lists the options)\n");
}

// The rows read as the lines they wrap: a line longer than the screen is
// wide goes on in the next row.
bool rowHolds(const std::vector<std::string>& rows, const std::string& text) {
    std::string joined;
    for (const std::string& row : rows) joined += row.size() == 80 ? row : row + "\n";
    return joined.find(text) != std::string::npos;
}

// At a terminal: the check's report stands below the restored screen, and
// the file is as it was.
TEST(CheckRun, AtATerminalTheReportFollowsTheRestoredScreen) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), live);
    TmuxSession session(binary, dir.path(), 80, 25, "", "", {"--check", "--from", "live.que"});
    ASSERT_TRUE(session.waitForText(pathPrompt + "live.que")) << session.dump();
    const RunResult script = run({"--answers", "live.que"}, dir.path());
    const auto reads = static_cast<std::size_t>(std::count(script.output.begin(), script.output.end(), '\n'));
    for (std::size_t read = 0; read + 1 < reads; ++read) session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText(exitPrompt)) << session.dump();
    session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    EXPECT_TRUE(session.waitFor([&](const auto& rows) {
        return rowHolds(rows, "question --check: " + dir.file("live.que") + ": no change") &&
               rowHolds(rows, "question --check: the answers fit the interview");
    })) << session.dump();
    EXPECT_EQ(session.settingsAfter(), session.settingsBefore());
    EXPECT_EQ(readFile(dir.file("live.que")), live);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"live.que"});
}

// A replacement at a terminal says what it changed, on a line after the
// restored screen.
TEST(ChangesLine, AReplacementAtATerminalSaysWhatItChanged) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), live);
    TmuxSession session(binary, dir.path(), 80, 25, "", "", {"--from", "live.que"});
    ASSERT_TRUE(session.waitForText(pathPrompt + "live.que")) << session.dump();
    // The path, the introduction's no, the name's 3, then the age's yes: its
    // menu answer 1 becomes 2.
    session.sendKeys({"Enter", "Enter", "Enter"});
    for (int block = 0; block < 4; ++block) session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("Please select: 1")) << session.dump();
    session.sendKeys({"BSpace"});
    session.type("2");
    session.sendKeys({"Enter"});
    const RunResult script = run({"--answers", "live.que"}, dir.path());
    const auto reads = static_cast<std::size_t>(std::count(script.output.begin(), script.output.end(), '\n'));
    for (std::size_t read = 8; read < reads; ++read) session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    EXPECT_TRUE(session.waitFor([&](const auto& rows) {
        return rowHolds(rows, "question: " + dir.file("live.que") + ": replaced: age optional -> required");
    })) << session.dump();
    EXPECT_EQ(readFile(dir.file("live.que")), ":Please enter your age: \r\n\r\n\r\n\r\nThanks\r\n");
}

// Over a file the reader does not take, the line says only that.
TEST(ChangesLine, AReplacedFileThisProgramDidNotWriteIsSaidSo) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), "Welcome\r\n" + age + "my note\r\n");
    TmuxSession session(binary, dir.path(), 80, 25);
    ASSERT_TRUE(session.waitForText("questionnaire. (eg. c:\\tk\\work\\tknewu.que):")) << session.dump();
    session.answer(Answers{"live.que"} + Script{}.all() + Answers{""});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    EXPECT_TRUE(session.waitFor([&](const auto& rows) {
        return rowHolds(rows, "question: " + dir.file("live.que") + ": replaced a file this program did not write");
    })) << session.dump();
    EXPECT_EQ(readFile(dir.file("live.que")), "");
}

// A batch run that goes well says nothing on standard error, so that cron
// sends no mail.
TEST(ChangesLine, ABatchReplacementIsQuiet) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), live);
    const RunResult script = run({"--answers", "live.que"}, dir.path());
    std::string edited = script.output;
    edited.replace(edited.find("\nY\n1\n"), 5, "\nY\n2\n");
    const RunResult ran = run({}, dir.path(), edited);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.errors, "");
    EXPECT_EQ(readFile(dir.file("live.que")), ":Please enter your age: \r\n\r\n\r\n\r\nThanks\r\n");
}

}  // namespace
}  // namespace question::test
