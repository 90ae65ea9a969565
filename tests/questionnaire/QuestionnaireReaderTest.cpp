// The reader of a written questionnaire: the answers it recovers, as the
// script --answers prints, and that script run in-process writes the same
// bytes again (or the balanced form of the PC's one-bracket groups).

#include <gtest/gtest.h>

#include <string>

#include "interview/GoldenQuestionnaires.h"
#include "questionnaire/QuestionnaireReader.h"
#include "support/InterviewRun.h"
#include "support/RedirectedBytes.h"

namespace question::test {
namespace {

// The script for a file read from the given bytes, named out.que.
std::string scriptOf(const QuestionnaireReading& reading) {
    QuestionnaireAnswers answers = reading.answers;
    answers.path = "out.que";
    return answerScript(answers);
}

InterviewResult runScript(const std::string& script) {
    return runAnswerFile(script, AnswerFileOptions{true, PlainRuns::On, 0});
}

// The canonical answers: yes and no as Y and N.
Answers canonical(Answers answers) {
    for (std::string& answer : answers) {
        if (answer == "y") answer = "Y";
        if (answer == "n") answer = "N";
    }
    return answers;
}

TEST(QuestionnaireReader, EveryGoldenFileReadsBackToAScriptThatWritesItAgain) {
    for (const GoldenQuestionnaire& golden : goldenQuestionnaires()) {
        SCOPED_TRACE(golden.name);
        const QuestionnaireReading reading = readQuestionnaire(golden.expected);
        ASSERT_FALSE(reading.refusal) << reading.refusal->line << ": " << reading.refusal->text;
        EXPECT_TRUE(reading.mends.empty());
        const InterviewResult run = runScript(scriptOf(reading));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.questionnaire, golden.expected);
        EXPECT_TRUE(run.diagnostics.empty());
    }
}

struct ReadingCase {
    const char* name;
    std::string bytes;
    Answers answers;  // after the path, before the final key wait
};

void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }

const std::string age = ";Please enter your age: \r\n\r\n";

const std::vector<ReadingCase> readingCases = {
    {"AnEmptyFileIsEverythingDeclined", "", canonical(Answers{"n"} + blockAnswers() + Answers{"n"})},
    {"TextLinesAloneAreAnIntroduction", "Welcome\r\n\r\nto the board\r\n",
     canonical(Answers{"y", "3", "Welcome", "", "to the board"} + blockAnswers() + Answers{"n"})},
    {"WithoutEntriesTwoEmptyLinesBeginTheClosingText", "Welcome\r\n\r\n\r\nThanks\r\n\r\n",
     canonical(Answers{"y", "1", "Welcome"} + blockAnswers() + Answers{"y", "2", "Thanks", ""})},
    {"AClosingTextOfNoLines", "\r\n\r\n", canonical(Answers{"n"} + blockAnswers() + Answers{"y", "0"})},
    {"EntriesComeBeforeFreeText", age,
     canonical(Answers{"n"} + blockAnswers({{Entry::Age, {"Y", "1"}}}) + Answers{"n"})},
    {"TheIntroductionEndsAtTheFirstEntry", "Hi\r\n\r\n\r\nthere\r\n" + age + "\r\n\r\nBye\r\n",
     canonical(Answers{"y", "4", "Hi", "", "", "there"} + blockAnswers({{Entry::Age, {"Y", "1"}}}) +
               Answers{"y", "1", "Bye"})},
    {"Character254IsTypedByByteZero",
     "a\xFE"
     "b\r\n",
     canonical(Answers{"y", "1", std::string("a\0b", 3)} + blockAnswers() + Answers{"n"})},
    {"TheLevelAsItsDigits",
     "?:Are you currently a sysop (Y/N): \r\n\r\n+\r\n#;Please enter the phone number of your BBS: \r\n\r\n"
     "^-1.234568E+07 \r\n+\r\n\r\n",
     canonical(Answers{"n"} +
               blockAnswers({{Entry::SysopStatus, {"Y", "2"}},
                             {Entry::BoardNumber, {"Y", "1"}},
                             {Entry::SysopAccessLevel, {"Y", "-1.234568E+07"}}}) +
               Answers{"n"})},
};

class QuestionnaireReading_ : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(QuestionnaireReading_, AnswersAndTheSameBytesWrittenAgain) {
    const ReadingCase& c = GetParam();
    const QuestionnaireReading reading = readQuestionnaire(c.bytes);
    ASSERT_FALSE(reading.refusal) << reading.refusal->line << ": " << reading.refusal->text;
    const std::string script = scriptOf(reading);
    EXPECT_EQ(script, answerKeys(Answers{"out.que"} + c.answers + Answers{""}, "\n"));
    const InterviewResult run = runScript(script);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.questionnaire, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuestionnaireReading_, ::testing::ValuesIn(readingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The PC wrote the sysop group's opening bracket with the board name and its
// closing one with the board number: a group with only one of them is read
// as the answers that wrote it, and those write the group balanced.
TEST(QuestionnaireReader, ThePCsGroupsWithOneBracketAreWrittenAgainBalanced) {
    const std::string sysop = "?;Are you currently a sysop (Y/N): \r\n\r\n";
    const std::string name = ";Please enter the name of your BBS: \r\n\r\n";
    const std::string number = "#;Please enter the phone number of your BBS: \r\n\r\n";
    const std::string computer = ";Please enter the type of computer you use: \r\n\r\n";
    struct Case {
        std::string file;
        std::string balanced;
        long line;
        std::string says;
    } cases[] = {
        {sysop + "+\r\n" + name + computer, sysop + "+\r\n" + name + "+\r\n\r\n" + computer, 6,
         "no bracket line \"+\" closes the group of follow-ups opened at line 3"},
        {sysop + number + "+\r\n\r\n", sysop + "+\r\n" + number + "+\r\n\r\n", 3,
         "no bracket line \"+\" opens the group of follow-ups here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const QuestionnaireReading reading = readQuestionnaire(c.file);
        ASSERT_FALSE(reading.refusal) << reading.refusal->line << ": " << reading.refusal->text;
        ASSERT_EQ(reading.mends.size(), 1u);
        EXPECT_EQ(reading.mends[0].line, c.line);
        EXPECT_TRUE(reading.mends[0].text.starts_with(c.says)) << reading.mends[0].text;
        EXPECT_EQ(runScript(scriptOf(reading)).questionnaire, c.balanced);
        // The balanced form reads back as itself.
        const QuestionnaireReading again = readQuestionnaire(c.balanced);
        EXPECT_FALSE(again.refusal);
        EXPECT_TRUE(again.mends.empty());
    }
    // Neither bracket: no run of either program writes that.
    const QuestionnaireReading neither = readQuestionnaire(sysop + number);
    ASSERT_TRUE(neither.refusal);
    EXPECT_EQ(neither.refusal->line, 5);
}

}  // namespace
}  // namespace question::test
