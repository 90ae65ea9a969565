// The questionnaire as a script writes it: the built program with its
// answers on redirected standard input and its screen on standard output,
// in a scratch directory; the file's bytes and the exit status checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "interview/GoldenQuestionnaires.h"
#include "support/ProgramRun.h"

namespace question::test {
namespace {

// Starts the built program as a separate process, gives it an interview's answers on standard
// input and compares the questionnaire it leaves behind byte for byte. Each script is prefixed
// with the output path, which the program asks for first, and each run gets its own
// ScratchDirectory so that no file survives from another case. The golden cases arrive through a
// pipe with line feeds, and three of them again through shell redirection with CR LF. The
// remaining tests read the transcript for a refused answer and for the order of the questions.
const std::string binary = QUESTION_BINARY;

class GoldenBatch : public testing::TestWithParam<GoldenQuestionnaire> {};

// Answers through a pipe, one per line, each ended by a line feed.
TEST_P(GoldenBatch, FileHoldsExactlyTheseBytes) {
    const GoldenQuestionnaire& golden = GetParam();
    ScratchDirectory dir;
    RunResult run =
        runProgram(binary, {.input = "out.que\n" + answerKeys(golden.script.all(), "\n"), .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    ASSERT_TRUE(fileExists(dir.file("out.que"))) << run.output;
    EXPECT_EQ(readFile(dir.file("out.que")), golden.expected) << run.output;
    // Nothing may follow the key prompt, not even a line end, so this checks the end of the output
    // instead of searching for the text.
    EXPECT_TRUE(run.output.ends_with("Press any key to continue....")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Questionnaire, GoldenBatch, testing::ValuesIn(goldenQuestionnaires()),
                         [](const testing::TestParamInfo<GoldenQuestionnaire>& info) { return info.param.name; });

// The reference points into the collection that goldenQuestionnaires() hands out, so that
// collection must outlive the call. An unknown name throws, which fails the calling test.
const GoldenQuestionnaire& golden(const std::string& name) {
    for (const GoldenQuestionnaire& candidate : goldenQuestionnaires())
        if (candidate.name == name) return candidate;
    throw std::runtime_error("no golden questionnaire " + name);
}

// Answers from a file with CR LF line ends, the transcript into a file, as
// `question < answers > transcript` runs in a shell.
TEST(BatchQuestionnaire, AnswersFromAFileWithCarriageReturnLineFeed) {
    for (const std::string name : {"TheDocumentedExample", "FreeTextKeptExactly", "SysopBoardNumberOnly"}) {
        SCOPED_TRACE(name);
        const GoldenQuestionnaire& example = golden(name);
        ScratchDirectory dir;
        // The path line ends in CR LF too: a carriage return kept as part of the name would leave
        // no tknewu.que to read below.
        writeFile(dir.file("answers"), "tknewu.que\r\n" + answerKeys(example.script.all(), "\r\n"));
        // The cd comes first because the redirections use relative names. A run that hangs is
        // ended after 30 seconds with a nonzero status, so it fails the test instead of blocking
        // it.
        std::string command =
            "cd '" + dir.path() + "' && exec timeout 30 '" + binary + "' <answers >transcript 2>errors";
        int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; WEXITSTATUS means something only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(dir.file("transcript"));
        EXPECT_EQ(readFile(dir.file("tknewu.que")), example.expected) << readFile(dir.file("transcript"));
        EXPECT_EQ(readFile(dir.file("errors")), "");
    }
}

TEST(BatchQuestionnaire, CommaInAYesNoAnswerIsRefusedAndAskedAgain) {
    ScratchDirectory dir;
    // "YES," is refused for its comma, " y " then answers the repeated question despite its
    // blanks, and "2" picks the required form, which the file marks with a colon.
    const std::string answers =
        "out.que\n" + answerKeys(withoutFreeText(blockAnswers({{Entry::Age, {"YES,", " y ", "2"}}})), "\n");
    RunResult run = runProgram(binary, {.input = answers, .directory = dir.path()});
    EXPECT_EQ(run.status, 1) << run.output;  // a refused answer: the script does not fit
    EXPECT_EQ(readFile(dir.file("out.que")), ":Please enter your age: \r\n\r\n");
    const std::string prompt = "Would you like to prompt user for age: ";
    EXPECT_NE(run.output.find(prompt + "YES,\r\n\r\nRedo from start\r\n" + prompt + " y \r\n"), std::string::npos)
        << run.output;
}

TEST(BatchQuestionnaire, TranscriptShowsTheBlocksInOrder) {
    ScratchDirectory dir;
    RunResult run = runProgram(
        binary, {.input = "out.que\n" + answerKeys(golden("EverythingDeclinedIsAnEmptyFile").script.all(), "\n"),
                 .directory = dir.path()});
    EXPECT_EQ(run.status, 0);
    std::size_t at = 0;
    // These are the ends of the prompts with the echoed answer, spelled exactly as the program
    // prints them; correcting "thier" here would break the match.
    for (const std::string prompt :
         {"questionnaire begins prompting the user for information: n\r\n", " Please enter option: 3\r\n",
          " Do you wish to prompt user for address: n\r\n", "Would you like to prompt user for City & State: n\r\n",
          "Would you like to prompt user for Zip Code: n\r\n", "Would you like to prompt user for age: n\r\n",
          "Would you like to prompt user for a voice phone #: n\r\n",
          "Would you like to prompt user for a data phone #: n\r\n",
          "Would you like to prompt user for mothers maiden name \r\n(In case password if forgotten): n\r\n",
          "Would you like to prompt user for thier occupation: n\r\n",
          "Would you like to ask user if they are a sysop: n\r\n",
          "Would you like to prompt user for type of computer: n\r\n",
          "Would you like to ask users if they program computers: n\r\n",
          "Would you like to prompt user for comments: n\r\n", "questionnaire, or something like that): n\r\n"}) {
        // Searching from the end of the previous match is what proves the order: a prompt printed
        // too early is not found.
        std::size_t found = run.output.find(prompt, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << prompt << "\n" << run.output;
        at = found + prompt.size();
    }
}

}  // namespace
}  // namespace question::test
