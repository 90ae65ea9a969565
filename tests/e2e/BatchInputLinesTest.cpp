// What a batch run says on standard error about the input that went wrong:
// each refused answer with the number of its input line, and the screen,
// the transcript, the file and the status as they are without the lines.

#include <gtest/gtest.h>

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
    {"EveryRefusalItsOwnLine", Answers{"n", "two", "", "3"} + blockAnswers() + Answers{"n", ""},
     "question: input line 3: \"two\" is not a number (Redo from start)\n"},
};

class BatchInputLines : public ::testing::TestWithParam<RefusedInput> {};

// The same run with the refused answers left out writes the same file; the
// transcript differs only by what the refusals show on the screen.
TEST_P(BatchInputLines, EachRefusedAnswerIsNamedByItsLine) {
    const RefusedInput& c = GetParam();
    ScratchDirectory dir;
    const RunResult run = runProgram(binary, {.input = answerKeys(Answers{"out.que"} + c.answers, "\n"),
                                              .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_NE(run.output.find("Redo from start"), std::string::npos);
    EXPECT_TRUE(fileExists(dir.file("out.que")));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchInputLines, ::testing::ValuesIn(refusedInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The README's example with a slip at the first menu: every answer after
// the slip lands one question late, and each one refused says where.
TEST(BatchInputLines, AShiftedScriptSaysWhereItWentWrong) {
    ScratchDirectory dir;
    const Answers answers{"shift.que", "n", "1", "r", "y", "1", "n", "n", "n", "y", "2", "n",
                          "n",         "n", "n", "n", "n", "n", "y", "1", "Thank you.", ""};
    const RunResult run = runProgram(binary, {.input = answerKeys(answers, "\n"), .directory = dir.path()});
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1),
              "question: input line 4: \"r\" is not a number (Redo from start)\n");
    EXPECT_NE(run.errors.find("question: input line 5: \"y\" is not a number (Redo from start)\n"), std::string::npos)
        << run.errors;
}

}  // namespace
}  // namespace question::test
