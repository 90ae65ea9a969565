// Whole interviews in-process: the questionnaire each run writes, byte for
// byte; the yes/no and menu answers; and the screens of the question blocks
// and free-text sections on the 80x25 grid.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/Keyboard.h"
#include "interview/GoldenQuestionnaires.h"
#include "interview/QuestionBlocks.h"
#include "support/InterviewRun.h"
#include "support/ScreenText.h"

namespace question::test {
namespace {

// The keys that answer the interview's first question, the name of the questionnaire file. They go
// in front of the keys of whole runs here, and the relative name is expected to come back as the
// path /work/out.que.
const std::string pathKeys = "out.que\r";
const std::string questionnairePath = "/work/out.que";

// Ends the answers with the Enter key, the last one too, so the result can be joined directly to
// further keys. A text that should stay unfinished on the screen must be added after this call,
// not passed through it.
std::string keysOf(const Answers& answers) { return answerKeys(answers, "\r"); }

// No introduction, then the blocks before `stop`, declined unless given.
Answers upTo(Entry stop, const BlockScript& given = {}) { return Answers{"n"} + blockAnswersBefore(stop, given); }

// ---------------------------------------------------------------------------
// Golden questionnaires.

class Golden : public testing::TestWithParam<GoldenQuestionnaire> {};

// Compares whole files as bytes, so line ends, markers and trailing blanks in the golden text all
// count.
TEST_P(Golden, FileHoldsExactlyTheseBytes) {
    const GoldenQuestionnaire& golden = GetParam();
    InterviewResult run = runWholeInterview(pathKeys + keysOf(golden.script.all()));
    EXPECT_EQ(run.status, 0) << dumpScreen(run.display);
    // An assertion rather than an expectation: with no file at the expected path, comparing
    // contents would only add a misleading second failure.
    ASSERT_EQ(run.questionnairePath, questionnairePath) << dumpScreen(run.display);
    EXPECT_EQ(run.questionnaire, golden.expected) << dumpScreen(run.display);
    // The credits and the final prompt: the run went through to its end.
    EXPECT_EQ(rowText(run.display, 24), "Press any key to continue....");
}

// The script's answers are exactly the ones the interview asks for: the last
// is read by the last question, and only the key of the credits is left.
TEST_P(Golden, ScriptEndsWithTheLastQuestion) {
    const GoldenQuestionnaire& golden = GetParam();
    // With this option the run stops at the first read that finds no key left, instead of going on
    // to the end. One answer too many would be taken as the key of the credits, and `stopped`
    // would be false.
    InterviewResult run = runWholeInterview(pathKeys + keysOf(golden.script.all()), {.stopWhenKeysRunOut = true});
    EXPECT_TRUE(run.stopped) << dumpScreen(run.display);
    // Catches the opposite error: with an answer too few the run also stops, but on an earlier
    // question, and row 24 does not show the final prompt.
    EXPECT_EQ(rowText(run.display, 24), "Press any key to continue....") << dumpScreen(run.display);
}

// The golden name becomes part of the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Questionnaire, Golden, testing::ValuesIn(goldenQuestionnaires()),
                         [](const testing::TestParamInfo<GoldenQuestionnaire>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Scripts walked from the block table.

TEST(BlockScript, FollowUpsAreAskedOnlyAfterAYes) {
    // The count to measure against, with no block given an answer of its own. A yes to programmer
    // status swaps one "n" for "y" and "1", which adds one, and the languages question it opens is
    // declined, which adds another: two in all.
    const std::size_t declined = blockAnswers().size();
    // The languages follow a yes to programmer status.
    EXPECT_EQ(blockAnswers({{Entry::ProgrammerStatus, {"y", "1"}}}).size(), declined + 2);
    // A yes refused for its comma and typed again is a yes: the board's name and number follow.
    EXPECT_EQ(blockAnswers({{Entry::SysopStatus, {"YES,", "y", "2"}}}).size(), declined + 4);
    // The refused answer still counts as typed, so two answers stand in place of one "n". The last
    // one decides, and as it is a no, the board's name and number are not asked: one more than the
    // baseline.
    EXPECT_EQ(blockAnswers({{Entry::SysopStatus, {"YES,", "n"}}}).size(), declined + 1);
}

// Languages is reached only after a yes to programmer status, and the board's name only after a
// yes to sysop status. Throwing here stops a wrong script at once, before its surplus answers
// could slide into later questions.
TEST(BlockScript, AnswersForABlockNeverAskedAreAFaultOfTheScript) {
    EXPECT_THROW(blockAnswers({{Entry::Languages, {"y", "1"}}}), std::logic_error);
    EXPECT_THROW(blockAnswersBefore(Entry::Languages), std::logic_error);
    EXPECT_THROW(declinedAfter(Entry::BoardName), std::logic_error);
}

// ---------------------------------------------------------------------------
// Yes/no answers and marker menus, on the age block.

// Everything before the age question, declined.
const Answers beforeAge = upTo(Entry::Age);
// Everything after the age block declined, the closing text too.
const Answers afterAge = declinedAfter(Entry::Age) + Answers{"n"};
// The whole entry of the age block when it is optional: the marker ";", the prompt with its
// trailing blank, then an empty line. A required one differs in the marker alone, which is ":".
const std::string ageEntry = ";Please enter your age: \r\n\r\n";

// May hold more than one answer: "YES,\ry\r" is a refused answer and the one typed when asked
// again.
struct YesNoCase {
    std::string keys;  // the age block's keys, Enter included
    // Decides both the keys sent after the answer and the file expected.
    bool yes;
};

// Prints the keys quoted and escaped, so that a Tab or an Enter in a failing case can be seen in
// the test output.
void PrintTo(const YesNoCase& answer, std::ostream* out) { *out << testing::PrintToString(answer.keys); }

class YesNoAnswer : public testing::TestWithParam<YesNoCase> {};

TEST_P(YesNoAnswer, DecidesTheAgeEntry) {
    const YesNoCase& answer = GetParam();
    // The menu is asked only after a yes, so its "1" is sent only then. Sent after a no, it would
    // answer the next question and shift all the answers that follow.
    std::string keys = pathKeys + keysOf(beforeAge) + answer.keys + (answer.yes ? "1\r" : "") + keysOf(afterAge);
    InterviewResult run = runWholeInterview(keys);
    EXPECT_EQ(run.status, 0) << dumpScreen(run.display);
    // With the other blocks, the introduction and the closing text declined, the age entry is the
    // whole file, and a no leaves the file empty.
    EXPECT_EQ(run.questionnaire, answer.yes ? ageEntry : "") << dumpScreen(run.display);
}

// Blanks around the answer and a pair of quotes are taken off, and what is left must be Y or YES
// in any mix of cases. A mere beginning such as YE, or a longer word such as YEAH, is a no.
INSTANTIATE_TEST_SUITE_P(
    Questionnaire, YesNoAnswer,
    testing::Values(YesNoCase{"y\r", true}, YesNoCase{"Y\r", true}, YesNoCase{"yes\r", true},
                    YesNoCase{"YES\r", true}, YesNoCase{" Yes \r", true}, YesNoCase{"yEs\r", true},
                    YesNoCase{"\"Y\"\r", true},
                    // The Tab key types blanks, and trailing blanks go.
                    YesNoCase{"YES\t\r", true},
                    YesNoCase{"YE\r", false}, YesNoCase{"YEAH\r", false}, YesNoCase{"N\r", false},
                    YesNoCase{"NO\r", false}, YesNoCase{"\r", false}, YesNoCase{"yes please\r", false},
                    // Between quotes the blank stays.
                    YesNoCase{"\"YES \"\r", false},
                    // Refused for the comma and asked again.
                    YesNoCase{"YES,\ry\r", true}, YesNoCase{"YES,\rn\r", false}));

TEST(YesNoAnswerText, TabAfterTheAnswerKeepsItNo) {
    // A tab in the answer's text (the line editor's Tab key types blanks
    // instead) survives the string item and makes the answer no.
    std::optional<std::string> item = parseStringItem("YES\t");
    // Must stop the test on failure, since the next lines dereference the optional.
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(*item, "YES\t");
    EXPECT_FALSE(isYesAnswer(*item));
    EXPECT_TRUE(isYesAnswer("yes"));
    EXPECT_TRUE(isYesAnswer("y"));
    EXPECT_FALSE(isYesAnswer(""));
    // The check itself trims nothing. The blanks of " Yes " in the cases above have to be gone
    // before the text gets here.
    EXPECT_FALSE(isYesAnswer("YES "));
}

// The choice is given without Enter, which keysOf adds, and the marker is the first character
// expected in the file.
struct MenuCase {
    std::string choice;
    std::string marker;
};

void PrintTo(const MenuCase& menu, std::ostream* out) { *out << testing::PrintToString(menu.choice); }

class MenuChoice : public testing::TestWithParam<MenuCase> {};

// The choice counts by its numeric value: "1.0" and " 1 " equal one and give ";". The rest give
// ":", with no rounding of 1.5 and no second asking for 0, 7 or -1.
TEST_P(MenuChoice, OnlyExactlyOneIsOptional) {
    const MenuCase& menu = GetParam();
    InterviewResult run =
        runWholeInterview(pathKeys + keysOf(beforeAge + Answers{"y", menu.choice} + afterAge));
    // The prompt text is the same for both markers, so a difference here comes down to how the
    // menu choice was read.
    EXPECT_EQ(run.questionnaire, menu.marker + "Please enter your age: \r\n\r\n") << dumpScreen(run.display);
}

INSTANTIATE_TEST_SUITE_P(Questionnaire, MenuChoice,
                         testing::Values(MenuCase{"1", ";"}, MenuCase{"1.0", ";"}, MenuCase{" 1 ", ";"},
                                         MenuCase{"2", ":"}, MenuCase{"0", ":"}, MenuCase{"3", ":"},
                                         MenuCase{"7", ":"}, MenuCase{"1.5", ":"}, MenuCase{"-1", ":"}));

// ---------------------------------------------------------------------------
// Screens, as the read waiting for the next key shows them.

// Rows not listed are blank.
std::vector<std::string> screenWith(const std::map<int, std::string>& rows) {
    // Row numbers count from 1 as on the screen, while the vector counts from 0, so row 25 is
    // element 24. The subscript is unchecked: rows must lie between 1 and 25.
    std::vector<std::string> screen(25);
    for (const auto& [row, text] : rows) screen[static_cast<std::size_t>(row - 1)] = text;
    return screen;
}

// Runs up to the read that finds no key and returns the screen as it stands there. Leaving out the
// last Enter therefore shows a line still being typed. The check is not a fatal one, because those
// can't be used in a function that returns a value.
InterviewResult stopAfter(const std::string& keys) {
    InterviewResult run = runWholeInterview(pathKeys + keys, {.stopWhenKeysRunOut = true});
    EXPECT_TRUE(run.stopped) << dumpScreen(run.display);
    return run;
}

// The count must not be negative, as the cast would turn it into an enormous length.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

using Cursor = std::pair<int, int>;
// Row first, then column, both counted from 1.
Cursor cursorOf(const InterviewResult& run) { return {run.display.cursorRow(), run.display.cursorColumn()}; }

TEST(QuestionnaireScreen, NameBlockLinesUpItsOptions) {
    // The single "n" declines the introduction, which leaves the name block waiting for its
    // option.
    InterviewResult run = stopAfter("n\r");
    EXPECT_EQ(screenRows(run.display), screenWith({{2, "Do you wish to prompt the user for:   1. Full Name."},
                                                   {3, blanks(38) + "2. First/Last name separately."},
                                                   {4, blanks(38) + "3. No name prompt."},
                                                   {6, " Please enter option:"}}))
        << dumpScreen(run.display);
    // find counts from 0, so 38 means that 38 characters stand before "1.", the same number as the
    // blanks before "2." and "3.".
    EXPECT_EQ(rowText(run.display, 2).find("1."), 38u);
    // The prompt is 21 characters long and is followed by a blank, which the row text doesn't
    // show, so the cursor waits in column 23.
    EXPECT_EQ(cursorOf(run), Cursor(6, 23));
}

TEST(QuestionnaireScreen, NameMenuFollowsWithoutBlankLines) {
    InterviewResult run = stopAfter("n\r1\r");
    auto rows = screenRows(run.display);
    // These indexes count from 0: rows[5] is screen row 6. The menu starts on the very next row,
    // whereas the other blocks leave two blank rows before theirs.
    EXPECT_EQ(rows[5], " Please enter option: 1");
    EXPECT_EQ(rows[6], " Do you wish for this information to be:      1. Optional.");
    EXPECT_EQ(rows[7], blanks(46) + "2. Required.");
    EXPECT_EQ(rows[8], "Please select:");
    EXPECT_EQ(rows[6].find("1."), rows[7].find("2.")) << dumpScreen(run.display);
    // "Please select:" takes 14 columns and its trailing blank one more, which puts the cursor in
    // column 16.
    EXPECT_EQ(cursorOf(run), Cursor(9, 16));
}

TEST(QuestionnaireScreen, AddressMenu) {
    // upTo ends just before the address question, and the "y" added to it opens the block, so the
    // run stops at the menu.
    InterviewResult run = stopAfter(keysOf(upTo(Entry::StreetAddress) + Answers{"y"}));
    EXPECT_EQ(screenRows(run.display), screenWith({{1, " Do you wish to prompt user for address: y"},
                                                   {4, " Do you wish for this information to be: 1. Optional."},
                                                   {5, blanks(41) + "2. Required."},
                                                   {6, "Please select:"}}))
        << dumpScreen(run.display);
    // This block's menu text is one character longer than the standard one, so its options stand
    // after 41 characters instead of 40.
    EXPECT_EQ(rowText(run.display, 4).find("1."), 41u);
}

TEST(QuestionnaireScreen, StandardMenuAfterADisplayLine) {
    // The question takes two rows here, a plain display line and below it the line that holds the
    // answer.
    InterviewResult run = stopAfter(keysOf(upTo(Entry::MothersMaidenName) + Answers{"y"}));
    EXPECT_EQ(screenRows(run.display), screenWith({{3, "Would you like to prompt user for mothers maiden name"},
                                                   {4, "(In case password if forgotten): y"},
                                                   {7, " Would you like this information to be: 1. Optional."},
                                                   {8, blanks(40) + "2. Required."},
                                                   {9, "Please select:"}}))
        << dumpScreen(run.display);
    EXPECT_EQ(rowText(run.display, 7).find("1."), 40u);
}

TEST(QuestionnaireScreen, LanguagesKeepTheProgrammerScreen) {
    // Every block before it declined, then programmer status yes and optional.
    InterviewResult run = stopAfter(keysOf(upTo(Entry::Languages, {{Entry::ProgrammerStatus, {"y", "1"}}})));
    // Kept with its trailing blank, which the comparison of rows must leave off but the cursor
    // position must count: 58 characters, so the cursor is in column 59.
    const std::string prompt = "If they do program, would you like to ask what languages: ";
    // The answered programmer question and its menu are still there, and the follow-up is printed
    // below them, after two blank rows.
    EXPECT_EQ(screenRows(run.display), screenWith({{3, "Would you like to ask users if they program computers: y"},
                                                   {6, " Would you like this information to be: 1. Optional."},
                                                   {7, blanks(40) + "2. Required."},
                                                   {8, "Please select: 1"},
                                                   {11, prompt.substr(0, prompt.size() - 1)}}))
        << dumpScreen(run.display);
    EXPECT_EQ(cursorOf(run), Cursor(11, static_cast<int>(prompt.size()) + 1));
}

TEST(QuestionnaireScreen, AccessLevelAsksForANumberWithoutAMenu) {
    // Both yeses are needed to get this far. With the board number declined the level isn't asked,
    // as the count of four extra answers in FollowUpsAreAskedOnlyAfterAYes shows. The board's name
    // may stay declined.
    InterviewResult run = stopAfter(keysOf(
        upTo(Entry::SysopAccessLevel, {{Entry::SysopStatus, {"y", "1"}}, {Entry::BoardNumber, {"y", "1"}}}) +
        Answers{"y"}));
    EXPECT_EQ(screenRows(run.display),
              screenWith({{3, "Would you like to automatically raie the access level of a sysop: y"},
                          {6, " What security level (number) what you like to assign them:"}}))
        << dumpScreen(run.display);
}

TEST(QuestionnaireScreen, YesNoAnswerRefusedForItsComma) {
    // The comma without quotes makes the answer more than the one item asked for, so it is refused
    // and the same question is printed again.
    InterviewResult run = stopAfter(keysOf(upTo(Entry::CityAndState) + Answers{"YES,"}));
    const std::string prompt = "Would you like to prompt user for City & State:";
    EXPECT_EQ(screenRows(run.display),
              screenWith({{3, prompt + " YES,"}, {5, "Redo from start"}, {6, prompt}}))
        << dumpScreen(run.display);
    // The prompt is kept here without its trailing blank, hence 2 and not 1: 47 characters, the
    // blank, and the cursor in column 49.
    EXPECT_EQ(cursorOf(run), Cursor(6, static_cast<int>(prompt.size()) + 2));
}

TEST(QuestionnaireScreen, IntroductionLinesStandOnConsecutiveRows) {
    // The second line has no Enter, so the run stops while it is being typed.
    InterviewResult run = stopAfter("y\r2\rfirst line\rsecond");
    EXPECT_EQ(screenRows(run.display),
              screenWith({{4, "Do you wish to include any instructions or comments before the"},
                          {5, "questionnaire begins prompting the user for information: y"},
                          {8, "How many lines of text would you like to enter: 2"},
                          {11, "Please enter the text to display before questionaire below. Please"},
                          {12, "hit <ENTER> at the end of each line."},
                          {13, "first line"},
                          {14, "second"}}))
        << dumpScreen(run.display);
    // Six letters of "second" are typed, and the cursor stands right after them.
    EXPECT_EQ(cursorOf(run), Cursor(14, 7));
}

TEST(QuestionnaireScreen, ClosingSection) {
    // "Thanks" is added outside keysOf to go without Enter. As the only line of the closing text,
    // it would otherwise finish the section and the run would move on from this screen.
    InterviewResult run = stopAfter(keysOf(Answers{"n"} + blockAnswers() + Answers{"y", "1"}) + "Thanks");
    EXPECT_EQ(screenRows(run.display),
              screenWith({{3, "Would you like to display any closing comments to the user before"},
                          {4, "they continue the new user process (eg. Thanks for filling out the"},
                          {5, "questionnaire, or something like that): y"},
                          {8, " How many lines would you like to use for this statement: 1"},
                          {10, "Please enter text now (Hit <Enter> at the end of each line):"},
                          {11, "Thanks"}}))
        << dumpScreen(run.display);
    // The trailing blank of the first line is printed too.
    EXPECT_EQ(run.display.rowBytes(3).substr(0, 66),
              "Would you like to display any closing comments to the user before ");
}

}  // namespace
}  // namespace question::test
