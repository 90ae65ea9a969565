// The program from the title to the last key, as a sysop and as a script
// meet it: in batch with redirected streams, and in a real terminal.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

// Each test runs the built program in its own scratch directory and judges it by exit status,
// screen text and the files left behind. The batch tests send one input stream, whose first line
// answers the path prompt and whose remainder, declineAll, answers the questions. The terminal
// test plays the same dialogue key by key and waits for the expected text before it looks at the
// screen.
const std::string binary = QUESTION_BINARY;

// Every yes/no question declined, name option 3: an empty questionnaire.
const std::string declineAll = answerKeys(withoutFreeText(blockAnswers()), "\n");

// Compared byte for byte, so line ends are CR LF and the text stops after the prompt's last blank,
// where the echoed answer begins.
const std::string titleTranscript =
    "\r\n\r\n\r\n\r\n\r\n"
    "                Tindrake BBS New User Questionnaire Generator\r\n"
    "\r\n"
    "                               By: Sam Sample\r\n"
    "\r\n"
    "                     The Sample Board BBS  (555) 555-0142\r\n"
    "\r\n\r\n\r\n"
    "                       A Placeholder Software production\r\n"
    "\r\n\r\n\r\n\r\n"
    " Tindrake BBS is written and published by the Tindrake Authors\r\n"
    "\r\n\r\n"
    "Please enter the drive, path, and file name of your Tindrake new user\r\n"
    "questionnaire. (eg. c:\\tk\\work\\tknewu.que): ";

TEST(SpineBatch, TitlePromptAndCreditsInTheTranscript) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "out.que\n" + declineAll, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fileExists(dir.file("out.que")));
    // With everything declined the file is still created, but holds no bytes.
    EXPECT_EQ(readFile(dir.file("out.que")), "");
    // A fatal check, because substr on the next line throws when the output is shorter than the
    // title.
    ASSERT_EQ(run.output.substr(0, titleTranscript.size()), titleTranscript);
    // Nine characters are the seven of out.que and the CR LF echoed for a line that arrived with
    // LF alone.
    EXPECT_EQ(run.output.substr(titleTranscript.size(), 9), "out.que\r\n");
    const std::string ending =
        "                                                      Sampleton, XX 00000\r\n"
        "\r\n\r\n"
        "Tindrake BBS is written and published by the Tindrake Authors\r\n"
        "\r\n"
        "Press any key to continue....";
    // Guards the subtraction below, which is unsigned and would wrap on shorter output.
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
}

TEST(SpineBatch, ExistingFileIsReplacedWhole) {
    ScratchDirectory dir;
    // Far longer than the empty result, so bytes left from the old file would show.
    writeFile(dir.file("old.que"), std::string(10000, 'x'));
    RunResult run = runProgram(binary, {.input = "old.que\n" + declineAll, .directory = dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir.file("old.que")), "");
}

TEST(SpineBatch, CommaInThePathIsRefusedUnlessQuoted) {
    ScratchDirectory dir;
    // The quoted answer passes the read, comma and all; a comma is then no
    // character of a file name.
    RunResult run = runProgram(binary, {.input = "a,b\n\"a,b\"\n" + declineAll, .directory = dir.path()});
    EXPECT_EQ(run.status, 1) << run.output;
    // After the refusal only the second line of the prompt is repeated. The search text stops
    // before the address, so its value does not matter.
    EXPECT_NE(run.output.find("tknewu.que): a,b\r\n\r\nRedo from start\r\nquestionnaire. (eg. c:\\tk\\work\\tknewu.que): "
                              "\"a,b\"\r\n\r\nBad file name in module QUESTION at address "),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fileExists(dir.file("a,b")));
}

TEST(SpineBatch, QuotedPathKeepsItsBlanks) {
    ScratchDirectory dir;
    // The blanks inside the quotes, one at each end, become part of the file name.
    RunResult run = runProgram(binary, {.input = "\" my file.que \"\n" + declineAll, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fileExists(dir.file(" my file.que ")));
}

TEST(SpineBatch, LeadingBlanksAndTrailingSpacesOfThePathAreDropped) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "  \tname.que   \n" + declineAll, .directory = dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fileExists(dir.file("name.que")));
}

TEST(SpineBatch, EmptyPathIsBadFileNameOrNumber) {
    ScratchDirectory dir;
    RunResult run = runProgram(binary, {.input = "\n", .directory = dir.path()});
    EXPECT_EQ(run.status, 1);
    // An empty path has its own message, longer than the "Bad file name" that the comma gets.
    EXPECT_NE(run.output.find("\r\nBad file name or number in module QUESTION at address "), std::string::npos)
        << run.output;
}

TEST(SpineBatch, CarriageReturnLineEndsWorkToo) {
    ScratchDirectory dir;
    std::string input = "out.que\r\n" + declineAll;
    // The search starts past the LF at index 8, which already has its CR. Each insertion moves the
    // LF found one place on, so the search resumes two further: for an LF at 20, CR goes to 20, LF
    // to 21, and the next look starts at 22. Resuming at 21 would find the same LF again without
    // end.
    for (std::size_t at = input.find('\n', 10); at != std::string::npos; at = input.find('\n', at + 2))
        input.insert(at, "\r");
    RunResult run = runProgram(binary, {.input = input, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(dir.file("out.que")), "");
}

// The terminal: the title for a moment, the prompt, the credits, a key.
TEST(SpineTerminal, WholeRunLeavesTheTerminalAsFound) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path());
    ASSERT_TRUE(tmux.waitForText("Tindrake BBS New User Questionnaire Generator")) << tmux.dump();
    auto title = tmux.screen();
    // Row 18 is the highest one read below, so 19 rows must exist.
    ASSERT_GE(title.size(), 19u);
    EXPECT_EQ(title[5], "                Tindrake BBS New User Questionnaire Generator");
    EXPECT_EQ(title[7], "                               By: Sam Sample");
    EXPECT_EQ(title[18], " Tindrake BBS is written and published by the Tindrake Authors");

    ASSERT_TRUE(tmux.waitForText("questionnaire. (eg. c:\\tk\\work\\tknewu.que):")) << tmux.dump();
    auto prompt = tmux.screen();
    EXPECT_EQ(prompt[2], "Please enter the drive, path, and file name of your Tindrake new user");
    // The cursor counts from 1 while rows are indexed from 0: prompt[3] is row 4, and its 44
    // characters, last blank included, leave the cursor in column 45.
    EXPECT_EQ(tmux.cursor(), std::make_pair(4, 45));

    // A comma without quotes: refused, the prompt again three rows down.
    tmux.type("a,b");
    tmux.sendKeys({"Enter"});
    // The prompt text already stands in row index 3, so the wait is for its second showing at
    // index 6. The size test comes first to keep the index in range.
    ASSERT_TRUE(tmux.waitFor([](const auto& rows) { return rows.size() > 6 && rows[6].starts_with("questionnaire."); }))
        << tmux.dump();
    auto refused = tmux.screen();
    EXPECT_EQ(refused[3], "questionnaire. (eg. c:\\tk\\work\\tknewu.que): a,b");
    EXPECT_EQ(refused[4], "");
    EXPECT_EQ(refused[5], "Redo from start");
    EXPECT_EQ(tmux.cursor(), std::make_pair(7, 45));

    tmux.type("\"out.que\"");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("questionnaire begins prompting the user for information:")) << tmux.dump();
    // The file exists as soon as the questions begin, not only at the end of the run.
    EXPECT_TRUE(fileExists(dir.file("out.que")));

    tmux.sendKeys({"n", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Please enter option:")) << tmux.dump();
    // Name option 3 and the yes/no questions that a no leaves, typed ahead:
    // keys typed before a read are kept for it.
    tmux.answer(blockAnswers());
    ASSERT_TRUE(tmux.waitForText("they continue the new user process")) << tmux.dump();
    tmux.sendKeys({"n", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Press any key to continue....")) << tmux.dump();
    auto credits = tmux.screen();
    EXPECT_EQ(credits[23], "Press any key to continue....") << tmux.dump();
    // The 29 characters of the last line, at row index 23, put the cursor at row 24, column 30.
    EXPECT_EQ(tmux.cursor(), std::make_pair(24, 30));
    // One key without Enter is enough to end the program.
    tmux.sendKeys({"x"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    // Two empty readings would also compare equal, so this shows that settings were really
    // captured.
    EXPECT_FALSE(tmux.settingsBefore().empty());
    EXPECT_EQ(readFile(dir.file("out.que")), "");
}

}  // namespace
}  // namespace question::test
