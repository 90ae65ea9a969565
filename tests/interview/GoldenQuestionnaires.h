#pragma once
// Golden questionnaires: the sysop's answers of a whole run and the exact
// bytes of the file it writes. The same table runs in-process and as batch
// runs of the built program.

#include <ostream>
#include <string>
#include <vector>

namespace question::test {

using Answers = std::vector<std::string>;

// The answers of one run, section by section, as each is asked; every
// section left out is declined. The path is not part of it.
struct Script {
    Answers introduction{"n"};       // yes/no, then the count and the lines
    Answers name{"3"};               // the option, then the menu choice
    Answers address{"n"};
    Answers cityAndState{"n"};
    Answers zipCode{"n"};
    Answers age{"n"};
    Answers voicePhone{"n"};
    Answers dataPhone{"n"};
    Answers mothersMaidenName{"n"};
    Answers occupation{"n"};
    Answers sysop{"n"};              // block 10 and the follow-ups 11 to 14 that are asked
    Answers computerType{"n"};
    Answers programmer{"n"};         // blocks 16 and 17
    Answers comments{"n"};
    Answers closing{"n"};            // yes/no, then the count and the lines

    Answers all() const {
        Answers answers;
        for (const Answers* part : {&introduction, &name, &address, &cityAndState, &zipCode, &age, &voicePhone,
                                    &dataPhone, &mothersMaidenName, &occupation, &sysop, &computerType, &programmer,
                                    &comments, &closing})
            answers.insert(answers.end(), part->begin(), part->end());
        return answers;
    }
};

// Each answer followed by `lineEnd`.
inline std::string answerKeys(const Answers& answers, const std::string& lineEnd) {
    std::string keys;
    for (const std::string& answer : answers) keys += answer + lineEnd;
    return keys;
}

// The file's bytes: every line ends in CR LF, the last one included.
inline std::string fileLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

struct GoldenQuestionnaire {
    std::string name;
    Script script;
    std::string expected;
};

// Test names instead of the bytes of the object when a case fails.
inline void PrintTo(const GoldenQuestionnaire& golden, std::ostream* out) { *out << golden.name; }

inline const std::string sysopStatusOptional = "?;Are you currently a sysop (Y/N): ";

inline const std::vector<GoldenQuestionnaire>& goldenQuestionnaires() {
    static const std::vector<GoldenQuestionnaire> cases{
        {"TheDocumentedExample",
         {.introduction = {"y", "2", "Welcome to the board.", "Please answer honestly."},
          .name = {"1", "2"},
          .address = {"y", "1"},
          .voicePhone = {"y", "2"},
          .sysop = {"y", "1", "y", "1", "y", "1", "n", "y", "100"},
          .closing = {"y", "1", "Thank you."}},
         fileLines({"Welcome to the board.", "Please answer honestly.", "", "", ":Please enter your FULL name: ", "",
                    "Please enter your street address (including apt. # if applicable): ", ";", "",
                    "#:Please enter your voice phone #: ", "", "?;Are you currently a sysop (Y/N): ", "", "+",
                    ";Please enter the name of your BBS: ", "", "#;Please enter the phone number of your BBS: ", "",
                    "^ 100 ", "+", "", "", "", "Thank you."})},

        {"EverythingDeclinedIsAnEmptyFile", {}, ""},

        {"EveryEntryInOrder",
         {.name = {"2", "1"},
          .address = {"y", "2"},
          .cityAndState = {"y", "1"},
          .zipCode = {"y", "2"},
          .age = {"y", "1"},
          .voicePhone = {"y", "1"},
          .dataPhone = {"y", "2"},
          .mothersMaidenName = {"y", "1"},
          .occupation = {"y", "2"},
          .sysop = {"y", "2", "y", "1", "y", "2", "y", "1", "y", "-5"},
          .computerType = {"y", "1"},
          .programmer = {"y", "2", "y", "1"},
          .comments = {"y", "2"}},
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
        {"NameOption1", {.name = {"1", "1"}}, fileLines({"", "", ";Please enter your FULL name: ", ""})},
        {"NameOption2",
         {.name = {"2", "2"}},
         fileLines({"", "", ":Please enter your FIRST name: ", "", ":Please enter your LAST name: ", ""})},
        {"NameOption0",
         {.name = {"0", "1"}},
         fileLines({"", "", ";Please enter your FIRST name: ", "", ";Please enter your LAST name: ", ""})},
        {"NameOption4",
         {.name = {"4", "0"}},
         fileLines({"", "", ":Please enter your FIRST name: ", "", ":Please enter your LAST name: ", ""})},
        {"NameOption2Point5",
         {.name = {"2.5", "1.5"}},
         fileLines({"", "", ":Please enter your FIRST name: ", "", ":Please enter your LAST name: ", ""})},

        // The sysop group: its brackets pair up whichever follow-ups are asked.
        {"SysopNeitherBoardNameNorNumber",
         {.sysop = {"y", "1", "n", "n"}},
         fileLines({sysopStatusOptional, ""})},
        {"SysopBoardNameOnly",
         {.sysop = {"y", "1", "y", "2", "n"}, .computerType = {"y", "1"}},
         fileLines({sysopStatusOptional, "", "+", ":Please enter the name of your BBS: ", "", "+", "",
                    ";Please enter the type of computer you use: ", ""})},
        {"SysopBoardNumberOnly",
         {.sysop = {"y", "1", "n", "y", "1", "n", "n"}},
         fileLines({sysopStatusOptional, "", "+", "#;Please enter the phone number of your BBS: ", "", "+", ""})},
        {"SysopBoardNumberWithSoftwareAndLevel",
         {.sysop = {"y", "1", "n", "y", "2", "y", "1", "y", "-5"}, .computerType = {"y", "2"}},
         fileLines({sysopStatusOptional, "", "+", "#:Please enter the phone number of your BBS: ", "",
                    ";Please enter the BBS software do you use: ", "", "^-5 ", "+", "",
                    ":Please enter the type of computer you use: ", ""})},
        {"SysopBoardNameAndNumberWithSoftwareNoLevel",
         {.sysop = {"y", "1", "y", "1", "y", "1", "y", "2", "n"}},
         fileLines({sysopStatusOptional, "", "+", ";Please enter the name of your BBS: ", "",
                    "#;Please enter the phone number of your BBS: ", "",
                    ":Please enter the BBS software do you use: ", "", "+", ""})},
        {"SysopBoardNameAndNumberWithLevelNoSoftware",
         {.sysop = {"y", "1", "y", "1", "y", "1", "n", "y", "0"}},
         fileLines({sysopStatusOptional, "", "+", ";Please enter the name of your BBS: ", "",
                    "#;Please enter the phone number of your BBS: ", "", "^ 0 ", "+", ""})},
        {"SysopBoardNameAndNumberNoSoftwareNoLevel",
         {.sysop = {"y", "2", "y", "2", "y", "2", "n", "n"}},
         fileLines({"?:Are you currently a sysop (Y/N): ", "", "+", ":Please enter the name of your BBS: ", "",
                    "#:Please enter the phone number of your BBS: ", "", "+", ""})},

        {"LanguagesGroup",
         {.programmer = {"y", "2", "y", "1"}, .comments = {"y", "1"}},
         fileLines({"?:Do you use any programming languages (Y/N): ", "", "+", ";Please enter the languages you use: ",
                    ";", "+", "", "Please enter any additional comments you may have: ", ";", ";"})},
        {"ProgrammerWithoutLanguages",
         {.programmer = {"y", "1", "n"}},
         fileLines({"?;Do you use any programming languages (Y/N): ", ""})},
        {"CommentsRequired",
         {.comments = {"y", "2"}},
         fileLines({"Please enter any additional comments you may have: ", ":", ";"})},

        // The free-text sections.
        {"IntroductionOnly",
         {.introduction = {"y", "2", "First line", "Second line"}},
         fileLines({"First line", "Second line"})},
        {"ClosingOnly",
         {.closing = {"y", "2", "Thanks for calling.", "Bye"}},
         fileLines({"", "", "Thanks for calling.", "Bye"})},
        {"IntroductionAndClosing",
         {.introduction = {"y", "1", "Hello"}, .age = {"y", "1"}, .closing = {"y", "1", "Goodbye"}},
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
    return cases;
}

}  // namespace question::test
