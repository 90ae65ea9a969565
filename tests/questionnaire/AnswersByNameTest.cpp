// The answers by name: the form --answers-by-name prints and --by-name
// takes. Printed and read back, they are the same answers, so the same
// positional script and the same file; every refusal names its line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "questionnaire/AnswersByName.h"
#include "questionnaire/QuestionnaireReader.h"
#include "support/InterviewRun.h"
#include "support/RandomAnswers.h"
#include "support/RedirectedBytes.h"

namespace question::test {
namespace {

// Stand-ins for the screens' words, which the interview gives.
ByNameQuestions testQuestions() {
    // The block callback builds its words from the block's name, so the block age is printed as
    // "ask age?"; the listing test below searches for exactly that pattern.
    return {"the path?", "an introduction?", "a closing text?",
            [](const QuestionBlock& block) { return "ask " + std::string(block.name) + "?"; }};
}

// Both the first run of a random script and the replay of its answers go through here with the
// same options, so a difference between their files can only come from the scripts.
InterviewResult runScript(const std::string& script) {
    return runAnswerFile(script, AnswerFileOptions{true, PlainRuns::On, 0});
}

// The answers of a file's reading, named out.que.
QuestionnaireAnswers answersOf(const std::string& file) {
    // The reader is handed only the file's contents, so the path has to be filled in afterwards.
    // Without one the printed form would have no usable path line, and readAnswersByName refuses a
    // form without a path.
    QuestionnaireReading reading = readQuestionnaire(file);
    // An EXPECT and not an ASSERT, because the fatal kind can only be used in a function that
    // returns void. The message reaches into the refusal only when the check fails, that is when
    // there is one.
    EXPECT_FALSE(reading.refusal) << reading.refusal->line << ": " << reading.refusal->text;
    reading.answers.path = "out.que";
    return reading.answers;
}

// The form printed and read back gives the same positional script, and that
// script writes the file.
void expectRoundTrip(const std::string& file) {
    const QuestionnaireAnswers answers = answersOf(file);
    const std::string form = answersByName(answers, testQuestions());
    const ByNameReading back = readAnswersByName(form);
    // A failed ASSERT leaves only this helper, not the test that called it; a caller that loops
    // has to look at HasFailure itself.
    ASSERT_TRUE(back.answers) << back.line << ": " << back.refusal << "\n" << form;
    // The answers are compared through the positional script they make. The printed form is
    // compared next, so printing what was read must give the same text again.
    EXPECT_EQ(answerScript(*back.answers), answerScript(answers)) << form;
    EXPECT_EQ(answersByName(*back.answers, testQuestions()), form);
    // The last leg runs the interview on the script that came back and compares the whole file.
    // Status 0 is wanted even where the file first came from a misfit run, since a script derived
    // from a file has to fit the interview.
    const InterviewResult run = runScript(answerScript(*back.answers));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.questionnaire, file);
}

TEST(AnswersByName, EveryGoldenFileMakesTheRoundTrip) {
    for (const GoldenQuestionnaire& golden : goldenQuestionnaires()) {
        SCOPED_TRACE(golden.name);
        expectRoundTrip(golden.expected);
    }
}

// Random runs: free text with control bytes, FEh, long lines, and the
// levels and menus the random scripts choose.
TEST(AnswersByName, RandomRunsMakeTheRoundTrip) {
    // Counts the files that really make the trip, not the seeds tried. The loop ends at 60 files
    // or after seed 3299, whichever comes first.
    int files = 0;
    for (std::uint32_t seed = 3101; seed < 3300 && files < 60; ++seed) {
        const InterviewResult run = runScript(randomAnswerFile(seed));
        // A run that reached its normal end: status 0, or 1 from a random
        // script that does not fit the interview, which writes its new file
        // all the same.
        const bool misfit = run.status == 1 && !run.diagnostics.empty() &&
                            run.diagnostics.back().ends_with("so the script does not fit the interview");
        // A run is left out if it ended any other way or wrote no file. The diagnostics are tested
        // for being empty before back() is called on them, which an empty list does not allow.
        if ((run.status != 0 && !misfit) || run.questionnairePath.empty()) continue;
        // A file the reader refuses has no answers to print by name, so it is passed over and not
        // counted.
        if (readQuestionnaire(run.questionnaire).refusal) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        ++files;
        expectRoundTrip(run.questionnaire);
        // Stops at the first seed that fails, since the helper's ASSERT does not end this loop and
        // later seeds would bury the first message.
        if (HasFailure()) return;
    }
    // Keeps the test from passing on nothing: if the conditions above passed over nearly every
    // seed, the loop would run through without a complaint.
    EXPECT_GE(files, 20);
}

// Each spelling of a text line: the one the form prints, and that the
// reader takes back.
TEST(AnswersByName, EveryTextLineHasOneSpelling) {
    // The text is in the PC's own bytes, the spelling in UTF-8 with \xHH escapes.
    struct Spelling {
        std::string text;
        std::string spelled;
    };
    // Of several blanks at the end only the last is escaped, which is enough to keep the others
    // from standing at the end of the line. A backslash is escaped only before x and two capital
    // hex digits: the text \x41 is spelled \x5Cx41, and reading turns \x5C back into the backslash
    // and leaves x41 as it stands.
    const std::vector<Spelling> spellings = {
        {"", ""},
        {"Welcome", "Welcome"},
        {"  leading blanks stay", "  leading blanks stay"},
        {"a blank at the end ", "a blank at the end\\x20"},
        {"two at the end  ", "two at the end \\x20"},
        {" ", "\\x20"},
        {"a\ttab", "a\\x09tab"},
        {"caf\x82", "caf\xC3\xA9"},                                                // e acute, as the key types it
        {"\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},  // the shades and the block
        {"no-break\xFF", "no-break\\xFF"},
        {"c:\\tk\\work", "c:\\tk\\work"},   // a backslash is itself
        {"\\x41 typed", "\\x5Cx41 typed"},  // unless it would read as an escape
        {"\\x4a", "\\x4a"},                 // small hex digits are no escape
        {"quotes \" and , commas", "quotes \" and , commas"},
    };
    // Each pair is checked both ways, so the table fixes the spelling itself and not just that the
    // two functions undo each other.
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.spelled);
        EXPECT_EQ(spelledText(s.text), s.spelled);
        std::string why;
        const std::optional<std::string> back = textOfSpelling(s.spelled, why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(*back, s.text);
    }
}

TEST(AnswersByName, EveryByteFrom80hUpIsOneCharacterOfUtf8AndBack) {
    // The counter is an int because an unsigned char can never exceed FFh, and the loop would not
    // end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        std::string why;
        const std::optional<std::string> back = textOfSpelling(spelledText(text), why);
        ASSERT_TRUE(back) << byte << ": " << why;
        EXPECT_EQ(*back, text) << byte;
    }
}

const std::string pathLine = "path: /srv/tk/tknewu.que\n";

// The answers a short form gives, as the positional script has them.
std::string scriptOf(const std::string& form) {
    // A refused form is reported with its line and gives an empty script, so the caller's
    // comparison fails as well and the empty answers are never dereferenced.
    const ByNameReading reading = readAnswersByName(form);
    EXPECT_TRUE(reading.answers) << reading.line << ": " << reading.refusal;
    return reading.answers ? answerScript(*reading.answers) : "";
}

// Builds the positional script a form should give: path, introduction, the blocks, closing, and an
// empty answer at the end. Whatever the caller does not name is declined.
std::string declinedExcept(const BlockScript& given, const Answers& introduction = {"N"},
                           const Answers& closing = {"N"}) {
    Answers blocks = blockAnswers(given);
    for (std::string& answer : blocks) {
        // The script made from a form has its yes and no in capitals, so the small ones from
        // blockAnswers are raised. Only an answer that is the single letter changes; a text
        // containing an n or y is left alone.
        if (answer == "n") answer = "N";
        if (answer == "y") answer = "Y";
    }
    return answerKeys(Answers{"/srv/tk/tknewu.que"} + introduction + blocks + closing + Answers{""}, "\n");
}

TEST(AnswersByName, TheOrderIsFreeAndWhatIsLeftOutIsDeclined) {
    // In the positional answers 1 is optional and 2 is required, so a required age is Y, 2. The
    // name takes its form first: 2 for first-last, then 1 for optional.
    const std::string expected = declinedExcept({{Entry::Age, {"Y", "2"}}, {Entry::FullName, {"2", "1"}}});
    EXPECT_EQ(scriptOf(pathLine + "age: required\nname: first-last optional\n"), expected);
    // One form varies many things at once: capitals, extra blanks, a note, an empty line, a blank
    // before the colon, a single CR LF line, and the path at the end. The next one adds a UTF-8
    // byte order mark.
    EXPECT_EQ(scriptOf("name: FIRST-LAST  Optional\n# a note\n\n  AGE : required \r\n" + pathLine), expected);
    EXPECT_EQ(scriptOf("\xEF\xBB\xBF" + pathLine + "age: required\r\nname: first-last optional\r\n"), expected);
    // The follow-ups of a no may stand as no.
    EXPECT_EQ(scriptOf(pathLine + "sysop: no\nboard-name: no\nage: required\nname: first-last optional\n"), expected);
}

TEST(AnswersByName, TextsWantedWithNoLinesAndDeclinedDiffer) {
    // A text that is wanted but has no lines is Y with a count of 0, while a declined one is a
    // bare N; the two must not fall together.
    EXPECT_EQ(scriptOf(pathLine + "closing: yes\n"), declinedExcept({}, {"N"}, {"Y", "0"}));
    EXPECT_EQ(scriptOf(pathLine + "closing: no\n"), declinedExcept({}));
    // The bar and one blank after it belong to the form, the rest to the text. So "|   three\x20"
    // keeps two of its three blanks in front and gets its last one from the escape, and a bar
    // alone is an empty line that still counts among the 3.
    EXPECT_EQ(scriptOf(pathLine + "introduction: yes\n| one\n|\n|   three\\x20\n"),
              declinedExcept({}, {"Y", "3", "one", "", "  three "}));
}

TEST(AnswersByName, TheSysopGroupAndTheLevel) {
    EXPECT_EQ(scriptOf(pathLine + "sysop: optional\nboard-number: required\naccess-level: -5\n"),
              declinedExcept({{Entry::SysopStatus, {"Y", "1"}},
                              {Entry::BoardNumber, {"Y", "2"}},
                              {Entry::SysopAccessLevel, {"Y", "-5"}}}));
    // The level goes into the script just as it is spelled, exponent included. The refusals below
    // show the other side: 10000000 is turned away in favour of 1E+07.
    EXPECT_EQ(scriptOf(pathLine + "sysop: optional\nboard-number: required\naccess-level: 1E+07\n"),
              declinedExcept({{Entry::SysopStatus, {"Y", "1"}},
                              {Entry::BoardNumber, {"Y", "2"}},
                              {Entry::SysopAccessLevel, {"Y", "1E+07"}}}));
}

struct Refusal {
    // Also becomes the tail of the test's name, where GoogleTest takes only letters, digits and
    // underscores and wants no duplicates.
    const char* name;
    std::string form;
    // Counted from 1 over all lines, comments included; 0 when the complaint is about the form as
    // a whole, as with a missing path.
    long line;
    std::string says;
};

// GoogleTest finds this by the type's namespace, so it has to stay beside Refusal. Without it a
// failing case would be shown as raw bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

const std::string sysopNumber = "sysop: optional\nboard-number: optional\n";

// The messages are compared whole, so a change of wording in the reader has to be made here too.
// The texts of 256 characters are one over the limit of 255. The UTF-16 forms give their length of
// 10 because a string made from the literal alone would end at its first NUL byte, leaving just
// "p" of the second one.
const std::vector<Refusal> refusals = {
    {"AnUnknownNameWithTheNearestKnownOne", pathLine + "# x\nagee: optional\n", 3,
     "unknown name \"agee\"; did you mean \"age\"?"},
    {"ANameGivenTwice", pathLine + "age: optional\nzip-code: no\nage: required\n", 4,
     "\"age\" is given twice (first at line 2)"},
    {"AValueNotOneOfTheNames", pathLine + "age: yes\n", 2,
     "\"age\" is no, optional or required, and \"yes\" stands there"},
    {"AFollowUpWhileItsTopicIsDeclined", pathLine + "sysop: no\nboard-name: optional\n", 3,
     "\"board-name\" follows up \"sysop\", which is not asked for: give \"sysop: optional\" (or required), or leave "
     "this line out"},
    {"AFollowUpOfAFollowUp", pathLine + "sysop: optional\nboard-software: optional\n", 3,
     "\"board-software\" follows up \"board-number\", which is not asked for: give \"board-number: optional\" (or "
     "required), or leave this line out"},
    {"ANameOptionWithoutItsMarker", pathLine + "name: full\n", 2,
     "\"name\" is full, first-last (each then optional or required) or none, and \"full\" stands there"},
    {"NoNameWithAMarker", pathLine + "name: none required\n", 2,
     "\"name: none\" asks no name, so it takes no optional or required"},
    {"ALevelThatIsNoNumber", pathLine + sysopNumber + "access-level: high\n", 4,
     "\"access-level\" is no or a level as --answers gives it, and \"high\" stands there"},
    {"ALevelTheNumberPromptRefusesWithAnError", pathLine + sysopNumber + "access-level: %5\n", 4,
     "\"access-level\" is no or a level as --answers gives it, and \"%5\" stands there (Type mismatch)"},
    {"ALevelSpelledOtherwise", pathLine + sysopNumber + "access-level: 100.0\n", 4,
     "\"access-level\" is no or a level as --answers gives it: write \"100\" for \"100.0\""},
    {"ALevelSpelledOtherwiseWithAnExponent", pathLine + sysopNumber + "access-level: 10000000\n", 4,
     "\"access-level\" is no or a level as --answers gives it: write \"1E+07\" for \"10000000\""},
    {"ATextAnswerThatIsNotYesOrNo", pathLine + "closing: maybe\n", 2,
     "\"closing\" is yes or no, and \"maybe\" stands there"},
    {"ATextLineOutsideAText", pathLine + "| hello\n", 2,
     "a text line belongs after \"introduction: yes\" or \"closing: yes\""},
    {"ATextLineAfterADeclinedText", pathLine + "closing: no\n| hello\n", 3,
     "a text line belongs after \"introduction: yes\" or \"closing: yes\""},
    {"ATextLineAfterAnotherName", pathLine + "closing: yes\nage: optional\n| hello\n", 4,
     "a text line belongs after \"introduction: yes\" or \"closing: yes\""},
    {"ATextLineWithoutItsBlank", pathLine + "closing: yes\n|hello\n", 3,
     "a text line is \"| \" and the text, or \"|\" alone for an empty line"},
    {"ATrailingBlankAsTyped", pathLine + "closing: yes\n| hello \n", 3,
     "spelled otherwise than the form spells it (a tab, a control character or a blank at the end is \\xHH): "
     "write \"| hello\\x20\""},
    {"ATabAsTyped", pathLine + "closing: yes\n| a\tb\n", 3,
     "spelled otherwise than the form spells it (a tab, a control character or a blank at the end is \\xHH): "
     "write \"| a\\x09b\""},
    {"AnEscapeWithSmallHexDigitsIsNoEscapeButSpelledAsOne", pathLine + "closing: yes\n| \\x5Cx4a\n", 3,
     "spelled otherwise than the form spells it (a tab, a control character or a blank at the end is \\xHH): "
     "write \"| \\x4a\""},
    {"ACharacterThePCsSetLacks", pathLine + "closing: yes\n| 5 \xE2\x82\xAC\n", 3,
     "the character U+20AC is not in the PC's character set"},
    {"BytesThatAreNotUtf8", pathLine + "closing: yes\n| caf\xE9\n", 3,
     "the byte E9h is not UTF-8: save the file as UTF-8"},
    {"ATextLineAKeyCannotType", pathLine + "closing: yes\n| esc\\x1B[1m\n", 3,
     "the character 1Bh in a text line: no key types it"},
    {"ATextLineTooLong", pathLine + "closing: yes\n| " + std::string(256, 'x') + "\n", 3,
     "a text line of 256 characters: a line holds at most 255"},
    {"ALineThatIsNoNameValue", pathLine + "age optional\n", 2,
     "expected NAME: VALUE, a # comment or a | text line, and \"age optional\" stands there"},
    {"NoPath", "age: optional\n", 0, "no path: a line \"path: FILE\" names the questionnaire to write"},
    {"APathThePromptCannotTake", "path: " + std::string(256, 'p') + "\n", 1,
     "the path prompt cannot take this path (at most 255 characters, each one a key can type)"},
    {"AUtf16FileFromPowerShell", std::string("\xFF\xFEp\0a\0t\0h\0", 10), 1,
     "a UTF-16 file (as PowerShell 5.1's > writes): save it as UTF-8"},
    {"AUtf16FileWithoutItsMark", std::string("p\0a\0t\0h\0:\0", 10), 1, "a NUL byte: a UTF-16 file? save it as UTF-8"},
};

class ByNameRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ByNameRefusal, NamesItsLine) {
    const Refusal& c = GetParam();
    const ByNameReading reading = readAnswersByName(c.form);
    // A refusal must come without answers, so a caller cannot go on with half a form.
    EXPECT_FALSE(reading.answers);
    EXPECT_EQ(reading.line, c.line);
    EXPECT_EQ(reading.refusal, c.says);
}

// Names each case by its own name instead of its index, so adding a row in the middle does not
// rename the others.
INSTANTIATE_TEST_SUITE_P(Cases, ByNameRefusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The printed form names each block once, with its question above it and
// the values it takes.
TEST(AnswersByName, EveryBlockIsListedUnderItsQuestion) {
    // An empty questionnaire reads as every question declined, which gives a form with each block
    // at its plainest.
    const std::string form = answersByName(answersOf(""), testQuestions());
    for (const QuestionBlock& block : questionBlocks()) {
        // The line break in front ties the search to the start of a line; "name: " alone would
        // also be found inside "board-name: ".
        const std::string line = "\n" + std::string(block.name) + ": ";
        EXPECT_NE(form.find("# ask " + std::string(block.name) + "?\n#   "), std::string::npos) << block.name;
        const std::size_t at = form.find(line);
        EXPECT_NE(at, std::string::npos) << block.name;
        // Searching on from one past the first find shows a second listing. If there was no first,
        // at + 1 wraps round to 0 and the search just runs again from the start, finding nothing.
        EXPECT_EQ(form.find(line, at + 1), std::string::npos) << block.name;
    }
    EXPECT_NE(form.find("# ask age?\n#   no, optional or required\nage: no\n"), std::string::npos) << form;
    EXPECT_NE(
        form.find("# ask board-name?\n#   no, optional or required; asked when sysop is not no\nboard-name: no\n"),
        std::string::npos);
}

}  // namespace
}  // namespace question::test

namespace question::test {
namespace {

// Puts the path line in front, so a line number in a failure message is one higher than in the
// given lines. A refused form fails the test and yields default answers, so the comparison can
// still run.
QuestionnaireAnswers formAnswers(const std::string& lines) {
    const ByNameReading reading = readAnswersByName("path: out.que\n" + lines);
    EXPECT_TRUE(reading.answers) << reading.line << ": " << reading.refusal;
    return reading.answers.value_or(QuestionnaireAnswers{});
}

// What differs between two runs, question by question, in the order the
// screens ask them, in the form's own words.
TEST(AnswerChanges, SayWhatDiffersByQuestion) {
    struct Case {
        std::string before;
        std::string after;
        std::vector<std::vector<std::string>> changes;  // question, before, after
    };
    // A text is told by its number of lines; when the number stays the same but the words differ,
    // ", changed" is added, or both sides would read "1 line". Declining sysop reports its
    // follow-ups as well, though the second form does not mention them. In the last case the forms
    // put comments first or last, yet age is reported first, as the screens ask it.
    const std::vector<Case> cases = {
        {"age: optional\n", "age: optional\n", {}},
        {"age: optional\n", "age: required\n", {{"age", "optional", "required"}}},
        {"", "name: full optional\n", {{"name", "none", "full optional"}}},
        {"closing: yes\n| a\n", "closing: yes\n| a\n| b\n", {{"closing text", "1 line", "2 lines"}}},
        {"closing: yes\n| a\n", "closing: yes\n| b\n", {{"closing text", "1 line", "1 line, changed"}}},
        {"closing: yes\n", "", {{"closing text", "0 lines", "no"}}},
        {"introduction: yes\n| hi\n", "", {{"introduction text", "1 line", "no"}}},
        {"sysop: optional\nboard-number: optional\naccess-level: 100\n",
         "sysop: no\n",
         {{"sysop", "optional", "no"}, {"board-number", "optional", "no"}, {"access-level", "100", "no"}}},
        {"comments: required\nage: no\n",
         "age: required\ncomments: optional\n",
         {{"age", "no", "required"}, {"comments", "required", "optional"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after);
        std::vector<std::vector<std::string>> said;
        for (const AnswerChange& change : answerChanges(formAnswers(c.before), formAnswers(c.after)))
            said.push_back({change.question, change.before, change.after});
        // Comparing the whole lists checks order and number too, so an extra change fails, and the
        // first case demands that equal answers report nothing.
        EXPECT_EQ(said, c.changes);
    }
}

}  // namespace
}  // namespace question::test
