// What a batch run says on standard error about the input that went wrong:
// each refused answer with the number of its input line, and the screen,
// the transcript and the file as they are without the lines; a script with
// a refused answer does not fit the interview, and the run says so and ends
// with status 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

struct RefusedInput {
    const char* name;
    Answers answers;     // after the path
    std::string errors;  // standard error, whole
};

void PrintTo(const RefusedInput& c, std::ostream* out) { *out << c.name; }

const Answers declinedAfterIntroduction = blockAnswers() + Answers{"n", ""};

const std::vector<RefusedInput> refusedInputs = {
    {"NotANumber", Answers{"n", "r"} + declinedAfterIntroduction,
     "question: input line 3: \"r\" is not a number (Redo from start)\n"},
    {"ACommaInAYesOrNo", Answers{"y,es"} + Answers{"n"} + declinedAfterIntroduction,
     "question: input line 2: \"y,es\" holds a comma (Redo from start)\n"},
    {"ACommaInANumber", Answers{"y", "1,5", "0"} + declinedAfterIntroduction,
     "question: input line 3: \"1,5\" holds a comma (Redo from start)\n"},
    {"Overflow", Answers{"y", "1E+39", "0"} + declinedAfterIntroduction,
     "question: input line 3: \"1E+39\" Overflow (Redo from start)\n"},
    {"TypeMismatch", Answers{"y", "40000%", "0"} + declinedAfterIntroduction,
     "question: input line 3: \"40000%\" Type mismatch (Redo from start)\n"},
    {"MoreAfterAClosingQuote", Answers{"\"y\" x", "n"} + declinedAfterIntroduction,
     "question: input line 2: \"\\\"y\\\" x\" has more after its closing quote (Redo from start)\n"},
    {"BytesShownInHex", Answers{"y", "t\xe9st\x01", "0"} + declinedAfterIntroduction,
     "question: input line 3: \"t\\xE9st\\x01\" is not a number (Redo from start)\n"},
    {"EveryRefusalItsOwnLine", Answers{"n", "two", "1,5"} + blockAnswers() + Answers{"n", ""},
     "question: input line 3: \"two\" is not a number (Redo from start)\n"
     "question: input line 4: \"1,5\" holds a comma (Redo from start)\n"},
};

class BatchInputLines : public ::testing::TestWithParam<RefusedInput> {};

// The same run with the refused answers left out writes the same file; the
// transcript differs only by what the refusals show on the screen.
TEST_P(BatchInputLines, EachRefusedAnswerIsNamedByItsLine) {
    const RefusedInput& c = GetParam();
    ScratchDirectory dir;
    const RunResult run =
        runProgram(binary, {.input = answerKeys(Answers{"out.que"} + c.answers, "\n"), .directory = dir.path()});
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string firstLine = c.errors.substr(c.errors.find("input line ") + 11, 1);
    EXPECT_EQ(run.errors, c.errors + "question: out.que: input line " + firstLine +
                              " was refused, so the script does not fit the interview\n");
    EXPECT_NE(run.output.find("Redo from start"), std::string::npos);
    EXPECT_TRUE(fileExists(dir.file("out.que")));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchInputLines, ::testing::ValuesIn(refusedInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The README's example with a slip at the first menu: every answer after
// the slip lands one question late, and each one refused says where.
TEST(BatchInputLines, AShiftedScriptSaysWhereItWentWrong) {
    ScratchDirectory dir;
    const Answers answers{"shift.que", "n", "1", "r", "y", "1", "n", "n", "n", "y",          "2",
                          "n",         "n", "n", "n", "n", "n", "n", "y", "1", "Thank you.", ""};
    const RunResult run = runProgram(binary, {.input = answerKeys(answers, "\n"), .directory = dir.path()});
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1),
              "question: input line 4: \"r\" is not a number (Redo from start)\n");
    EXPECT_NE(run.errors.find("question: input line 5: \"y\" is not a number (Redo from start)\n"), std::string::npos)
        << run.errors;
}

std::string misfit(long from, long lines) {
    return "question: out.que: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
           " more than the interview asks (from input line " + std::to_string(from) +
           "), so the script does not fit the interview\n";
}

// Input already read and left unused at the normal end: the first line not
// used, the rest of the key wait's own line counting as used. Only lines
// that hold anything make the script one that does not fit.
TEST(BatchInputLines, InputLeftAtTheEndIsNamedByItsFirstLine) {
    const std::string interview = answerKeys(Answers{"out.que", "n"} + blockAnswers() + Answers{"n"}, "\n");
    const long keyWaitLine = static_cast<long>(std::count(interview.begin(), interview.end(), '\n')) + 1;
    const std::string unused =
        "question: input line " + std::to_string(keyWaitLine + 1) + ": not read, the interview had ended\n";
    const struct {
        const char* name;
        std::string after;  // after the interview's answers
        std::string errors;
    } cases[] = {
        {"the key wait's Enter alone", "\n", ""},
        {"the key wait's line with more on it", "x and more\n", ""},
        {"the key wait's line without its end", "x", ""},
        {"a carriage return and its line feed", "\r\n", ""},
        {"a line after the key wait's", "\nleft over\n", unused + misfit(keyWaitLine + 1, 1)},
        {"an empty line after the key wait's", "\r\n\r\n", unused},
        {"lines after a key wait's line with more on it", "x\nn\ny\n", unused + misfit(keyWaitLine + 1, 2)},
        {"empty lines, then one that holds something", "\n\n\nBye.", unused + misfit(keyWaitLine + 1, 3)},
    };
    for (const auto& c : cases) {
        ScratchDirectory dir;
        const RunResult run = runProgram(binary, {.input = interview + c.after, .directory = dir.path()});
        EXPECT_EQ(run.status, c.errors.find("does not fit") == std::string::npos ? 0 : 1) << c.name;
        EXPECT_EQ(run.errors, c.errors) << c.name;
        EXPECT_TRUE(fileExists(dir.file("out.que"))) << c.name;
    }
}

// A writer that keeps the pipe open does not hold the end up: the program
// reads nothing more to count what is left.
TEST(BatchInputLines, InputThatNeverEndsDoesNotHoldTheEndUp) {
    ScratchDirectory dir;
    const std::string interview = answerKeys(Answers{"out.que", "n"} + blockAnswers() + Answers{"n", "", ""}, "\n");
    const RunResult run = runProgram(binary, {.input = interview, .keepInputOpen = true, .directory = dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find(": not read, the interview had ended"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace question::test
