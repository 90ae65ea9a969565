/*
 * Pairs the scripted answers of complete runs with the exact bytes each run must write. A Script
 * keeps the introduction, the blocks and the closing apart so that a case states only what differs
 * from declining everything, and joins them into one sequence in the order the questions come. The
 * expected side is spelled as lines, which fileLines turns into bytes, so a case reads like the
 * file it describes. The table is built once and shared as constant data, which keeps every user
 * of it on the same cases.
 */
#pragma once
// Golden questionnaires: the sysop's answers of a whole run and the exact
// bytes of the file it writes. The same table runs in-process and as batch
// runs of the built program.

#include <ostream>
#include <string>
#include <vector>

#include "support/BlockAnswers.h"

namespace question::test {

// The answers of one run, as each is asked; the path is not part of it.
struct Script {
    // The count decides how many answers after it are text, so the two must agree or the later
    // answers slip to the wrong questions. A fraction is cut off: "2.5" is followed by two lines
    // and "0.9" by none. Zero and negative counts take no lines, and an introduction without lines
    // writes nothing at all.
    Answers introduction{"n"};    // yes/no, then the count and the lines
    // The answers differ in shape by entry. FullName has no yes/no and starts with the name
    // option, as in {"1", "2"}; StreetAddress has yes and then the menu choice, {"y", "1"};
    // SysopAccessLevel has yes and then the level itself, {"y", "100"}.
    BlockScript blocks;           // the blocks not named are declined,
    // Reaches only the blocks: the introduction and the closing keep their own answers, "n" unless
    // a case sets them.
    bool othersAccepted = false;  // or with this, answered yes with menu choice 1
    // Counts work as in the introduction, but an accepted closing first writes two empty lines,
    // whatever the count. So {"y", "0"} leaves two bare line ends here, where the same answers for
    // the introduction leave an empty file.
    Answers closing{"n"};         // yes/no, then the count and the lines

    // Joins the three parts in the order the run asks for them, which is also the order of their
    // text in the file. A default Script gives "n", the declined blocks and "n" again.
    Answers all() const {
        // The parentheses are needed because + binds tighter than ?:, which would otherwise take
        // the introduction into the condition.
        return introduction + (othersAccepted ? acceptedBlocks("1", "1", "1", blocks) : blockAnswers(blocks)) +
               closing;
    }
};

// The file's bytes: every line ends in CR LF, the last one included.
inline std::string fileLines(const std::vector<std::string>& lines) {
    // An empty string in the list becomes a bare CR LF, while an empty list gives no bytes: {"",
    // ""} is four bytes and {"one", "two"} is ten. Compare the result with a file read in binary
    // mode, since text mode on Windows turns CR LF into a single newline.
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

struct GoldenQuestionnaire {
    // Signs and decimal points are spelled out, as in Minus2 and 0Point9, so that the name holds
    // only letters and digits and can serve as a GoogleTest parameter name.
    std::string name;
    // Cases fill this with designated initializers, which must follow the order in which Script
    // declares its members. A member left out keeps its default, so {.closing = {"y", "0"}} still
    // declines the introduction and the blocks.
    Script script;
    // The whole file, not an excerpt. A run that writes nothing is given as "", not as
    // fileLines({""}), which would be one empty line.
    std::string expected;
};

// Test names instead of the bytes of the object when a case fails.
inline void PrintTo(const GoldenQuestionnaire& golden, std::ostream* out) { *out << golden.name; }

// The line for menu choice 1 at the sysop question. Choice 2 puts ":" in place of ";", and cases
// that use it write the line out in full.
inline const std::string sysopStatusOptional = "?;Are you currently a sysop (Y/N): ";

// The static is initialized on the first call, and later calls return the same vector. The
// using-declaration for Entry lets the cases name blocks without a qualifier, and its scope ends
// with the function, so the names don't spill into files that include this header.
inline const std::vector<GoldenQuestionnaire>& goldenQuestionnaires() {
    using enum Entry;
    // In the first case, FullName {"1", "2"} gives two empty lines, the prompt with ":" in front
    // for choice 2, and an empty line. StreetAddress {"y", "1"} puts its ";" on a line of its own
    // after the prompt. The board questions stand between two "+" lines, and the level 100 is
    // written "^ 100 ": a number that isn't negative has a blank where -5 has its sign. Of the
    // three empty lines after the last "+", one ends the group and two open the closing.
    static const std::vector<GoldenQuestionnaire> cases{
        {"TheDocumentedExample",
         {.introduction = {"y", "2", "Welcome to the board.", "Please answer honestly."},
          .blocks = {{FullName, {"1", "2"}},
                     {StreetAddress, {"y", "1"}},
                     {VoicePhone, {"y", "2"}},
                     {SysopStatus, {"y", "1"}},
                     {BoardName, {"y", "1"}},
                     {BoardNumber, {"y", "1"}},
                     {BoardSoftware, {"n"}},
                     {SysopAccessLevel, {"y", "100"}}},
          .closing = {"y", "1", "Thank you."}},
         fileLines({"Welcome to the board.", "Please answer honestly.", "", "", ":Please enter your FULL name: ", "",
                    "Please enter your street address (including apt. # if applicable): ", ";", "",
                    "#:Please enter your voice phone #: ", "", "?;Are you currently a sysop (Y/N): ", "", "+",
                    ";Please enter the name of your BBS: ", "", "#;Please enter the phone number of your BBS: ", "",
                    "^ 100 ", "+", "", "", "", "Thank you."})},

        {"EverythingDeclinedIsAnEmptyFile", {}, ""},

        {"EveryEntryInOrder",
         {.blocks = {{FullName, {"2", "1"}},
                     {StreetAddress, {"y", "2"}},
                     {CityAndState, {"y", "1"}},
                     {ZipCode, {"y", "2"}},
                     {Age, {"y", "1"}},
                     {VoicePhone, {"y", "1"}},
                     {DataPhone, {"y", "2"}},
                     {MothersMaidenName, {"y", "1"}},
                     {Occupation, {"y", "2"}},
                     {SysopStatus, {"y", "2"}},
                     {BoardName, {"y", "1"}},
                     {BoardNumber, {"y", "2"}},
                     {BoardSoftware, {"y", "1"}},
                     {SysopAccessLevel, {"y", "-5"}},
                     {ComputerType, {"y", "1"}},
                     {ProgrammerStatus, {"y", "2"}},
                     {Languages, {"y", "1"}},
                     {Comments, {"y", "2"}}},
          .othersAccepted = true},
         fileLines({"", "", ";Please enter your FIRST name: ", "", ";Please enter your LAST name: ", "",
                    "Please enter your street address (including apt. # if applicable): ", ":", "",
                    ";Please enter your City, State: ", "", ":Please enter your Zip Code: ", "",
                    ";Please enter your age: ", "", "#;Please enter your voice phone #: ", "",
                    "#:Please enter your data phone #: ", "", "Please enter your mothers maiden name",
                    ";(In case password is lost): ", "", ":Please enter your current occupation: ", "",
                    "?:Are you currently a sysop (Y/N): ", "", "+", ";Please enter the name of your BBS: ", "",
                    "#:Please enter the phone number of your BBS: ", "",
                    ";Please enter the BBS software do you use: ", "", "^-5 ", "+", "",
                    ";Please enter the type of computer you use: ", "",
                    "?:Do you use any programming languages (Y/N): ", "", "+",
                    ";Please enter the languages you use: ", ";", "+", "",
                    "Please enter any additional comments you may have: ", ":", ";"})},

        // Name options: 1 is the full name, 3 nothing, every other value first
        // and last names; only a menu choice of exactly 1 is optional.
        {"NameOption1", {.blocks = {{FullName, {"1", "1"}}}}, fileLines({"", "", ";Please enter your FULL name: ", ""})},
        {"NameOption2",
         {.blocks = {{FullName, {"2", "2"}}}},
         fileLines({"", "", ":Please enter your FIRST name: ", "", ":Please enter your LAST name: ", ""})},
        {"NameOption0",
         {.blocks = {{FullName, {"0", "1"}}}},
         fileLines({"", "", ";Please enter your FIRST name: ", "", ";Please enter your LAST name: ", ""})},
        {"NameOption4",
         {.blocks = {{FullName, {"4", "0"}}}},
         fileLines({"", "", ":Please enter your FIRST name: ", "", ":Please enter your LAST name: ", ""})},
        {"NameOption2Point5",
         {.blocks = {{FullName, {"2.5", "1.5"}}}},
         fileLines({"", "", ":Please enter your FIRST name: ", "", ":Please enter your LAST name: ", ""})},

        // The sysop group: its brackets pair up whichever follow-ups are asked.
        {"SysopNeitherBoardNameNorNumber",
         {.blocks = {{SysopStatus, {"y", "1"}}, {BoardName, {"n"}}, {BoardNumber, {"n"}}}},
         fileLines({sysopStatusOptional, ""})},
        {"SysopBoardNameOnly",
         {.blocks = {{SysopStatus, {"y", "1"}}, {BoardName, {"y", "2"}}, {BoardNumber, {"n"}}, {ComputerType, {"y", "1"}}}},
         fileLines({sysopStatusOptional, "", "+", ":Please enter the name of your BBS: ", "", "+", "",
                    ";Please enter the type of computer you use: ", ""})},
        {"SysopBoardNumberOnly",
         {.blocks = {{SysopStatus, {"y", "1"}},
                     {BoardName, {"n"}},
                     {BoardNumber, {"y", "1"}},
                     {BoardSoftware, {"n"}},
                     {SysopAccessLevel, {"n"}}}},
         fileLines({sysopStatusOptional, "", "+", "#;Please enter the phone number of your BBS: ", "", "+", ""})},
        {"SysopBoardNumberWithSoftwareAndLevel",
         {.blocks = {{SysopStatus, {"y", "1"}},
                     {BoardName, {"n"}},
                     {BoardNumber, {"y", "2"}},
                     {BoardSoftware, {"y", "1"}},
                     {SysopAccessLevel, {"y", "-5"}},
                     {ComputerType, {"y", "2"}}}},
         fileLines({sysopStatusOptional, "", "+", "#:Please enter the phone number of your BBS: ", "",
                    ";Please enter the BBS software do you use: ", "", "^-5 ", "+", "",
                    ":Please enter the type of computer you use: ", ""})},
        {"SysopBoardNameAndNumberWithSoftwareNoLevel",
         {.blocks = {{SysopStatus, {"y", "1"}},
                     {BoardName, {"y", "1"}},
                     {BoardNumber, {"y", "1"}},
                     {BoardSoftware, {"y", "2"}},
                     {SysopAccessLevel, {"n"}}}},
         fileLines({sysopStatusOptional, "", "+", ";Please enter the name of your BBS: ", "",
                    "#;Please enter the phone number of your BBS: ", "",
                    ":Please enter the BBS software do you use: ", "", "+", ""})},
        {"SysopBoardNameAndNumberWithLevelNoSoftware",
         {.blocks = {{SysopStatus, {"y", "1"}},
                     {BoardName, {"y", "1"}},
                     {BoardNumber, {"y", "1"}},
                     {BoardSoftware, {"n"}},
                     {SysopAccessLevel, {"y", "0"}}}},
         fileLines({sysopStatusOptional, "", "+", ";Please enter the name of your BBS: ", "",
                    "#;Please enter the phone number of your BBS: ", "", "^ 0 ", "+", ""})},
        {"SysopBoardNameAndNumberNoSoftwareNoLevel",
         {.blocks = {{SysopStatus, {"y", "2"}},
                     {BoardName, {"y", "2"}},
                     {BoardNumber, {"y", "2"}},
                     {BoardSoftware, {"n"}},
                     {SysopAccessLevel, {"n"}}}},
         fileLines({"?:Are you currently a sysop (Y/N): ", "", "+", ":Please enter the name of your BBS: ", "",
                    "#:Please enter the phone number of your BBS: ", "", "+", ""})},

        {"LanguagesGroup",
         {.blocks = {{ProgrammerStatus, {"y", "2"}}, {Languages, {"y", "1"}}, {Comments, {"y", "1"}}}},
         fileLines({"?:Do you use any programming languages (Y/N): ", "", "+", ";Please enter the languages you use: ",
                    ";", "+", "", "Please enter any additional comments you may have: ", ";", ";"})},
        {"ProgrammerWithoutLanguages",
         {.blocks = {{ProgrammerStatus, {"y", "1"}}, {Languages, {"n"}}}},
         fileLines({"?;Do you use any programming languages (Y/N): ", ""})},
        {"CommentsRequired",
         {.blocks = {{Comments, {"y", "2"}}}},
         fileLines({"Please enter any additional comments you may have: ", ":", ";"})},

        // The free-text sections.
        {"IntroductionOnly",
         {.introduction = {"y", "2", "First line", "Second line"}},
         fileLines({"First line", "Second line"})},
        {"ClosingOnly",
         {.closing = {"y", "2", "Thanks for calling.", "Bye"}},
         fileLines({"", "", "Thanks for calling.", "Bye"})},
        {"IntroductionAndClosing",
         {.introduction = {"y", "1", "Hello"}, .blocks = {{Age, {"y", "1"}}}, .closing = {"y", "1", "Goodbye"}},
         fileLines({"Hello", ";Please enter your age: ", "", "", "", "Goodbye"})},
        {"IntroductionCount0", {.introduction = {"y", "0"}}, ""},
        {"IntroductionCountMinus2", {.introduction = {"y", "-2"}}, ""},
        {"IntroductionCount0Point9", {.introduction = {"y", "0.9"}}, ""},
        {"IntroductionCount2Point5", {.introduction = {"y", "2.5", "one", "two"}}, fileLines({"one", "two"})},
        {"IntroductionCount3", {.introduction = {"y", "3", "one", "two", "three"}}, fileLines({"one", "two", "three"})},
        {"ClosingCount0", {.closing = {"y", "0"}}, fileLines({"", ""})},
        {"ClosingCountMinus2", {.closing = {"y", "-2"}}, fileLines({"", ""})},
        {"ClosingCount0Point9", {.closing = {"y", "0.9"}}, fileLines({"", ""})},
        {"ClosingCount2Point5", {.closing = {"y", "2.5", "one", "two"}}, fileLines({"", "", "one", "two"})},
        {"ClosingCount3", {.closing = {"y", "3", "one", "two", "three"}}, fileLines({"", "", "one", "two", "three"})},
        {"FreeTextKeptExactly",
         {.introduction = {"y", "4", "  Leading blanks, and a comma", "\"Quoted, with a comma\" and more", "",
                           "trailing blanks  "},
          .closing = {"y", "2", "\"", " a, \"b\"  "}},
         fileLines({"  Leading blanks, and a comma", "\"Quoted, with a comma\" and more", "", "trailing blanks  ", "",
                    "", "\"", " a, \"b\"  "})},
    };
    // The vector lives until the program's statics are destroyed, so callers may keep references
    // into it after the call.
    return cases;
}

}  // namespace question::test
