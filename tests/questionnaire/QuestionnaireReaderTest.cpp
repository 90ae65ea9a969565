// The reader of a written questionnaire: the answers it recovers, as the
// script --answers prints, and that script run in-process writes the same
// bytes again (or the balanced form of the PC's one-bracket groups).

#include <gtest/gtest.h>

#include <string>

#include "interview/GoldenQuestionnaires.h"
#include "platform/vt/Cp437.h"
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

// ---------------------------------------------------------------------------
// What editors do to a file

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The changes editors make, each to a golden file as it was written.
std::string withLineFeeds(const std::string& file) { return replaced(file, "\r\n", "\n"); }
std::string trimmedWithLineFeeds(const std::string& file) {
    std::string lines = withLineFeeds(file);
    return replaced(replaced(replaced(lines, "  \n", "\n"), " \n", "\n"), " \n", "\n");
}
std::string withoutLastLineEnd(const std::string& file) { return file.substr(0, file.size() - 2); }
std::string savedAsUtf8(const std::string& file) {
    std::string utf8 = "\xEF\xBB\xBF";
    for (const char c : file) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80)
            utf8.push_back(c);
        else
            appendUtf8(utf8, cp437ToUnicode(code));
    }
    return utf8;
}

// Every golden file changed as an editor changes it reads back, says what
// it mends, and its answers write the golden file again byte for byte.
TEST(QuestionnaireReader, AFileAnEditorChangedIsReadWithMends) {
    struct Change {
        const char* name;
        std::string (*change)(const std::string&);
        const char* says;  // how the first remark begins
    };
    const Change changes[] = {
        {"LF line ends", withLineFeeds, "read with mends: the line ends in LF alone"},
        {"LF and trailing blanks trimmed", trimmedWithLineFeeds, "read with mends: "},
        {"no last line end", withoutLastLineEnd, "read with mends: the last line has no line end"},
        {"a UTF-8 byte-order mark", savedAsUtf8, "read with mends: the file begins with a UTF-8 byte-order mark"},
    };
    for (const GoldenQuestionnaire& golden : goldenQuestionnaires()) {
        for (const Change& change : changes) {
            SCOPED_TRACE(golden.name + ", " + change.name);
            if (golden.expected.empty()) continue;
            if (change.change == withoutLastLineEnd && golden.expected.ends_with("\r\n\r\n")) continue;
            const std::string edited = change.change(golden.expected);
            const QuestionnaireReading reading = readQuestionnaire(edited);
            ASSERT_FALSE(reading.refusal) << reading.refusal->line << ": " << reading.refusal->text;
            ASSERT_FALSE(reading.mends.empty());
            EXPECT_TRUE(reading.mends.front().text.starts_with(change.says)) << reading.mends.front().text;
            const InterviewResult run = runScript(scriptOf(reading));
            EXPECT_EQ(run.status, 0);
            // What the editor's change loses of free text (trailing blanks)
            // stays lost; everything else is the golden file again.
            EXPECT_EQ(change.change(run.questionnaire), edited);
            if (change.change != trimmedWithLineFeeds) {
                EXPECT_EQ(run.questionnaire, golden.expected);
            }
        }
    }
}

// The exact remarks, one per kind of mend at its first line, on the
// documented example changed by sed, by echo >> and by an editor's mark.
TEST(QuestionnaireReader, EachKindOfMendIsNamedOnceAtItsFirstLine) {
    const std::string file = goldenQuestionnaires().front().expected;
    ASSERT_NE(file.find("Thank you.\r\n"), std::string::npos);
    struct Case {
        const char* name;
        std::string edited;
        std::string written;  // what the answers write
        std::vector<std::pair<long, std::string>> mends;
    };
    const std::string name = ":Please enter your FULL name: ";
    const std::vector<Case> cases = {
        {"echo >>",
         file + "Bye.\n",
         file + "Bye.\r\n",
         {{25, "read with mends: the line ends in LF alone; written again, every line ends in CR LF"}}},
        {"printf >> without a line end",
         file + "Bye.",
         file + "Bye.\r\n",
         {{25, "read with mends: the last line has no line end; written again, it ends in CR LF"}}},
        {"sed to LF and trimmed",
         trimmedWithLineFeeds(file),
         file,
         {{1,
           "read with mends: the line ends in LF alone (as 23 more lines do); written again, every line ends in "
           "CR LF"},
          {5,
           "read with mends: \":Please enter your FULL name:\" is the name entry's line without its trailing "
           "blank; written again as \"" +
               name + "\""}}},
        {"a blank added to one line and the file saved with LF",
         withLineFeeds(replaced(file, name + "\r\n", name + "  \r\n")),
         file,
         {{1,
           "read with mends: the line ends in LF alone (as 23 more lines do); written again, every line ends in "
           "CR LF"},
          {5, "read with mends: \"" + name +
                  "  \" is the name entry's line with blanks it does not have; written "
                  "again as \"" +
                  name + "\""}}},
        {"a byte-order mark",
         "\xEF\xBB\xBF" + replaced(file, "Thank you.", "Merci, \xC3\xA9t\xC3\xA9."),
         replaced(file, "Thank you.", "Merci, \x82t\x82."),
         {{1,
           "read with mends: the file begins with a UTF-8 byte-order mark: its text is read from UTF-8 into "
           "the PC's characters; written again in them, without the mark"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionnaireReading reading = readQuestionnaire(c.edited);
        ASSERT_FALSE(reading.refusal) << reading.refusal->line << ": " << reading.refusal->text;
        std::vector<std::pair<long, std::string>> mends;
        for (const FileRemark& mend : reading.mends) mends.emplace_back(mend.line, mend.text);
        EXPECT_EQ(mends, c.mends);
        EXPECT_EQ(runScript(scriptOf(reading)).questionnaire, c.written);
        // Written again, the file reads as it stands.
        EXPECT_TRUE(readQuestionnaire(c.written).mends.empty());
    }
}

// Every file the strict reading takes is read as before: a prompt whose
// trailing blank was trimmed, in a file of CR LF lines, is introduction text,
// and the sysop is told that the file asks nothing.
TEST(QuestionnaireReader, ATrimmedPromptReadAsTextIsSaidSo) {
    const std::string file = "Welcome\r\n:Please enter your age:\r\n\r\n";
    const QuestionnaireReading reading = readQuestionnaire(file);
    ASSERT_FALSE(reading.refusal);
    EXPECT_TRUE(reading.mends.empty());
    ASSERT_EQ(reading.notes.size(), 1u);
    EXPECT_EQ(reading.notes[0].line, 2);
    EXPECT_EQ(reading.notes[0].text,
              "\":Please enter your age:\" is read as text; the age entry's line ends in a blank");
    EXPECT_EQ(runScript(scriptOf(reading)).questionnaire, file);
    // A character the PC lacks in a file saved as UTF-8 is refused at its line.
    const QuestionnaireReading euro = readQuestionnaire("\xEF\xBB\xBFOK\r\n5 \xE2\x82\xAC\r\n");
    ASSERT_TRUE(euro.refusal);
    EXPECT_EQ(euro.refusal->line, 2);
    EXPECT_TRUE(euro.refusal->text.starts_with("expected ")) << euro.refusal->text;
}

// A line count is a single-precision number: a text of 2^24 lines can be
// asked for, one of 2^24 + 1 cannot, and is refused at its last line
// whether it introduces the entries or closes them.
TEST(QuestionnaireReader, ATextOfALengthNoCountAsksForIsRefusedAtItsLastLine) {
    constexpr std::size_t most = std::size_t{1} << 24;
    std::string lines = "\r\n";  // doubled up to 2^24 empty lines
    while (lines.size() < 2 * most) lines += lines;

    const QuestionnaireReading introduced = readQuestionnaire(lines + age);
    ASSERT_FALSE(introduced.refusal) << introduced.refusal->text;
    EXPECT_EQ(introduced.answers.introduction.lines.size(), most);
    EXPECT_EQ(introduced.answers.blocks[blockPosition(Entry::Age)].answer, "Y");

    lines += "\r\n";
    const QuestionnaireReading closed = readQuestionnaire("\r\n\r\n" + lines);
    ASSERT_TRUE(closed.refusal);
    EXPECT_EQ(closed.refusal->line, static_cast<long>(most + 3));
    EXPECT_EQ(closed.refusal->text,
              "expected a text of a length that a line count can ask for, and its 16777217th line stands there");
}

// The blanks an entry's line lost are mended only where the reading takes
// it as that entry's line: a line of the closing text that looks like a
// trimmed prompt or level keeps its own bytes.
TEST(QuestionnaireReader, AMendOfBlanksLeavesTheFreeTextAsItStands) {
    const std::string file = ";Please enter your age:\n\n\n\n^ 5\n:Please enter your age:\n";
    const QuestionnaireReading reading = readQuestionnaire(file);
    ASSERT_FALSE(reading.refusal) << reading.refusal->text;
    EXPECT_EQ(reading.answers.blocks[blockPosition(Entry::Age)].answer, "Y");
    EXPECT_EQ(std::vector<std::string>(reading.answers.closing.lines.begin(), reading.answers.closing.lines.end()),
              (std::vector<std::string>{"^ 5", ":Please enter your age:"}));
    ASSERT_EQ(reading.mends.size(), 2u);
    EXPECT_EQ(reading.mends[1].line, 1);
    EXPECT_TRUE(reading.mends[1].text.find("is the age entry's line without its trailing blank") != std::string::npos)
        << reading.mends[1].text;
    EXPECT_EQ(runScript(scriptOf(reading)).questionnaire,
              ";Please enter your age: \r\n\r\n\r\n\r\n^ 5\r\n:Please enter your age:\r\n");
}

}  // namespace
}  // namespace question::test
