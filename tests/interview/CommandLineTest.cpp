// The command line: the option table as the parser walks it, values given
// with "=" or as the next argument, the refusals and their one line, and the
// help text that lists the table and the platform's own lines. Each
// platform's own options and words are tested with the platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "interview/CommandLine.h"
#include "platform/ProgramWords.h"

namespace question::test {
namespace {

using Request = CommandLine::Request;

// One row of the table below: the arguments as main would pass them on, without the program's
// name, and what parsing must make of them. `refusal` leaves out the closing hint of tryHelp, and
// is empty where nothing is refused. `name` becomes part of the test's name, so GoogleTest needs
// it unique and free of spaces and dashes.
struct ParseCase {
    const char* name;
    std::vector<std::string_view> arguments;
    Request request;
    std::string refusal;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ParseCase's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

const std::string tryHelp = " (question --help lists the options)";

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, RequestAndRefusal) {
    const ParseCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.request, c.request);
    // An empty refusal is compared as it is, because an accepted line must give no text at all,
    // not even the hint. For "-x" the whole text is "question: unknown option '-x' (question
    // --help lists the options)".
    EXPECT_EQ(line.refusal.text(), c.refusal.empty() ? "" : c.refusal + tryHelp);
}

// The rows with two arguments fix the precedence: of two requests the first stands, of two
// refusals the first is shown, and a refusal wins even over a request given before it. After "--"
// nothing is an option any more, so "--help" there is a stray argument.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseTable,
    ::testing::Values(
        ParseCase{"NoArgumentsIsTheInterview", {}, Request::Interview, ""},
        ParseCase{"Help", {"--help"}, Request::Help, ""}, ParseCase{"ShortHelp", {"-h"}, Request::Help, ""},
        ParseCase{"Version", {"--version"}, Request::Version, ""},
        ParseCase{"TheFirstRequestWins", {"--version", "--help"}, Request::Version, ""},
        ParseCase{"DoubleDashAloneIsTheInterview", {"--"}, Request::Interview, ""},
        ParseCase{"UnknownLongOption", {"--bogus"}, Request::Refused, "question: unknown option '--bogus'"},
        ParseCase{"UnknownShortOption", {"-x"}, Request::Refused, "question: unknown option '-x'"},
        ParseCase{"ShortOptionsDoNotCombine", {"-hh"}, Request::Refused, "question: unknown option '-hh'"},
        ParseCase{"UnknownOptionWithAValue", {"--colour=red"}, Request::Refused, "question: unknown option '--colour'"},
        ParseCase{"StrayArgument", {"foo"}, Request::Refused, "question: unexpected argument 'foo'"},
        ParseCase{"LoneDashIsAnArgument", {"-"}, Request::Refused, "question: unexpected argument '-'"},
        ParseCase{
            "ArgumentAfterDoubleDash", {"--", "--help"}, Request::Refused, "question: unexpected argument '--help'"},
        ParseCase{"ARefusalWinsOverHelp", {"--help", "foo"}, Request::Refused, "question: unexpected argument 'foo'"},
        ParseCase{"TheFirstRefusalIsShown", {"--bogus", "foo"}, Request::Refused, "question: unknown option '--bogus'"},
        ParseCase{"ValueForAnOptionWithout",
                  {"--version=2"},
                  Request::Refused,
                  "question: option '--version' takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// An option that takes a value, in a table of the test's own.
std::vector<std::string> valuesSeen;

// An empty value name marks an option that takes no value. The actions capture nothing, so the
// first one records what it is given in valuesSeen, which has to be at namespace scope; it leaves
// the request alone.
const std::vector<OptionRow> tableWithAValue = {
    OptionRow{"", "--colour", "NAME", "the colour to use",
              [](CommandLine&, std::string_view value) { valuesSeen.emplace_back(value); }},
    OptionRow{"-h", "--help", "", "show this help and exit",
              [](CommandLine& line, std::string_view) { line.request = Request::Help; }},
};

TEST(OptionValue, GivenWithAnEqualsSignOrAsTheNextArgument) {
    // Both OptionValue tests share valuesSeen, so each empties it first and passes in any order or
    // when repeated.
    valuesSeen.clear();
    // Six arguments give four values. "--colour=" has an empty value and must not reach for the
    // next argument: if it did, it would swallow the last "--colour" and leave "-h" to ask for the
    // help.
    const std::vector<std::string_view> arguments = {"--colour=red", "--colour", "blue", "--colour=", "--colour", "-h"};
    const CommandLine line = parseCommandLine(arguments, tableWithAValue);
    EXPECT_EQ(line.request, Request::Interview) << line.refusal.text();
    // The next argument is the value even when it looks like an option.
    EXPECT_EQ(valuesSeen, (std::vector<std::string>{"red", "blue", "", "-h"}));
}

TEST(OptionValue, MissingAtTheEndIsRefused) {
    valuesSeen.clear();
    const std::vector<std::string_view> arguments = {"--colour"};
    const CommandLine line = parseCommandLine(arguments, tableWithAValue);
    EXPECT_EQ(line.request, Request::Refused);
    EXPECT_EQ(line.refusal.text(), "question: option '--colour' needs a value (NAME)" + tryHelp);
    // The refusal comes before the row's action, which is not run with an empty value in place of
    // the missing one.
    EXPECT_TRUE(valuesSeen.empty());
}

// Line ends are dropped, and one at the very end adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(HelpText, ListsEveryOptionOfTheTableInEightyColumns) {
    const std::string help = helpText();
    ASSERT_TRUE(help.ends_with("\n"));
    for (const std::string& line : linesOf(help)) EXPECT_LE(line.size(), 80u) << line;
    // A name too long for the first column has its help on the next line.
    const std::vector<std::string> lines = linesOf(help);
    for (const OptionRow& row : optionTable()) {
        bool listed = false;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            // A name may turn up in several lines, also inside a longer name or in running text,
            // so every line is looked at and one good listing is enough.
            if (lines[at].find(row.longName) == std::string::npos) continue;
            // The next line must be blanks and then the help, nothing else: with a help of 10
            // characters in a line of 34, the first non-blank is at 24. If that line is shorter
            // than the help, the unsigned subtraction wraps, and ends_with then turns the match
            // down.
            const bool ownLine = at + 1 < lines.size() && lines[at].ends_with(row.valueName) &&
                                 lines[at + 1].find_first_not_of(' ') == lines[at + 1].size() - row.help.size() &&
                                 lines[at + 1].ends_with(row.help);
            listed = listed || lines[at].ends_with(row.help) || ownLine;
        }
        EXPECT_TRUE(listed) << row.longName << " is not listed with its help in\n" << help;
    }
    for (const char* part : {"Usage: question", "standard input", "Exit status:"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The leading line end makes the manual's text the whole last line, not just the tail of a
    // longer one.
    std::string lastLine = "\n";
    lastLine.append(programWords().manual).append("\n");
    EXPECT_TRUE(help.ends_with(lastLine)) << help;
}

// The statuses every program gives, then the platform's, the meanings in
// one column.
TEST(HelpText, ListsTheExitStatusesOfEveryProgramThenThePlatformsOwn) {
    const std::vector<std::string> lines = linesOf(helpText());
    auto heading = std::find(lines.begin(), lines.end(), "Exit status:");
    ASSERT_NE(heading, lines.end());
    std::vector<StatusLine> expected = {{"0", "the interview ran to its end and the questionnaire was closed"},
                                        {"1", "a fatal error (the report names it), or a FILE refused"},
                                        {"2", "an unknown option or argument"}};
    expected.insert(expected.end(), programWords().statuses.begin(), programWords().statuses.end());
    std::size_t column = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Fatal, so that a help text with too few status lines fails here and the next statement
        // does not read past the end.
        ASSERT_LT(heading + 1 + static_cast<std::ptrdiff_t>(i), lines.end());
        const std::string& line = *(heading + 1 + static_cast<std::ptrdiff_t>(i));
        // The blank after the status keeps "1" from matching a line for "10".
        EXPECT_TRUE(line.starts_with("  " + std::string(expected[i].status) + " ")) << line;
        // Fatal as well: the subtraction below gives the meaning's column only when the line
        // really ends with it.
        ASSERT_TRUE(line.ends_with(expected[i].meaning)) << line;
        std::size_t at = line.size() - expected[i].meaning.size();
        // The first status sets the column that the others must share.
        if (i == 0) column = at;
        EXPECT_EQ(at, column) << line;
    }
}

// A platform's option is a row of the table, with its value kept by name
// for that platform's main; a value it refuses is refused as the parser's
// own refusals are.
TEST(PlatformOption, EveryOneIsARowOfTheTable) {
    for (const PlatformOption& option : programWords().options) {
        const auto rows = optionTable();
        // The three fields must agree within one row; a name from one row and a help from another
        // do not count. A platform with no options of its own passes with nothing to check.
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const OptionRow& row) {
            return row.longName == option.longName && row.valueName == option.valueName && row.help == option.help;
        })) << option.longName;
    }
}

TEST(CommandLineSetting, TheValueGivenLastForItsOption) {
    CommandLine line;
    EXPECT_EQ(line.setting("--colour"), std::nullopt);
    // Filled by hand, without the parser: both entries for "--colour" stay in the list, and the
    // lookup has to pick "blue", the later one, though another option's entry lies between them.
    line.settings = {{"--colour", "red"}, {"--size", "9"}, {"--colour", "blue"}};
    EXPECT_EQ(line.setting("--colour"), "blue");
    EXPECT_EQ(line.setting("--size"), "9");
    EXPECT_EQ(line.setting("--shape"), std::nullopt);
}

TEST(VersionText, NameVersionAndLineEnd) {
    const std::string version = versionText();
    EXPECT_TRUE(version.starts_with("question ")) << version;
    EXPECT_TRUE(version.ends_with("\n")) << version;
    // Together with the check of the line end, this rules out a second line, even an empty one:
    // "question 1\n\n" would count as two.
    EXPECT_EQ(linesOf(version).size(), 1u) << version;
}

}  // namespace
}  // namespace question::test
