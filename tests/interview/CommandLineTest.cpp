// The command line: the option table as the parser walks it, values given
// with "=" or as the next argument, the refusals and their one line, and the
// help text that lists the table.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interview/CommandLine.h"

namespace question::test {
namespace {

using Request = CommandLine::Request;

struct ParseCase {
    const char* name;
    std::vector<std::string_view> arguments;
    Request request;
    std::string refusal;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

const std::string tryHelp = " (question --help lists the options)";

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, RequestAndRefusal) {
    const ParseCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.refusal, c.refusal.empty() ? "" : c.refusal + tryHelp);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ParseTable,
    ::testing::Values(
        ParseCase{"NoArgumentsIsTheInterview", {}, Request::Interview, ""},
        ParseCase{"Help", {"--help"}, Request::Help, ""},
        ParseCase{"ShortHelp", {"-h"}, Request::Help, ""},
        ParseCase{"Version", {"--version"}, Request::Version, ""},
        ParseCase{"TheFirstRequestWins", {"--version", "--help"}, Request::Version, ""},
        ParseCase{"DoubleDashAloneIsTheInterview", {"--"}, Request::Interview, ""},
        ParseCase{"UnknownLongOption", {"--bogus"}, Request::Refused, "question: unknown option '--bogus'"},
        ParseCase{"UnknownShortOption", {"-x"}, Request::Refused, "question: unknown option '-x'"},
        ParseCase{"ShortOptionsDoNotCombine", {"-hh"}, Request::Refused, "question: unknown option '-hh'"},
        ParseCase{"UnknownOptionWithAValue", {"--colour=red"}, Request::Refused, "question: unknown option '--colour'"},
        ParseCase{"StrayArgument", {"foo"}, Request::Refused, "question: unexpected argument 'foo'"},
        ParseCase{"LoneDashIsAnArgument", {"-"}, Request::Refused, "question: unexpected argument '-'"},
        ParseCase{"ArgumentAfterDoubleDash", {"--", "--help"}, Request::Refused,
                  "question: unexpected argument '--help'"},
        ParseCase{"ARefusalWinsOverHelp", {"--help", "foo"}, Request::Refused, "question: unexpected argument 'foo'"},
        ParseCase{"TheFirstRefusalIsShown", {"--bogus", "foo"}, Request::Refused, "question: unknown option '--bogus'"},
        ParseCase{"ValueForAnOptionWithout", {"--version=2"}, Request::Refused,
                  "question: option '--version' takes no value"},
        ParseCase{"CharsetIsTheInterview", {"--charset", "cp437"}, Request::Interview, ""},
        ParseCase{"UnknownCharset", {"--charset=latin2"}, Request::Refused,
                  "question: unknown character set 'latin2' (utf-8, cp437, latin1, latin9, cp1252, koi8-r, ascii)"},
        ParseCase{"CharsetWithoutAName", {"--charset"}, Request::Refused,
                  "question: option '--charset' needs a value (NAME)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharsetOption, NamesTheTerminalsCharacterSet) {
    const std::pair<std::vector<std::string_view>, std::optional<Charset>> cases[] = {
        {{}, std::nullopt},
        {{"--charset", "cp437"}, Charset::cp437},
        {{"--charset=ISO-8859-1"}, Charset::latin1},
        {{"--charset", "UTF-8"}, Charset::utf8},
        {{"--charset=ascii", "--charset=koi8-r"}, Charset::koi8r},  // the last one counts
    };
    for (const auto& [arguments, charset] : cases) {
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.request, Request::Interview) << line.refusal;
        EXPECT_EQ(line.charset, charset);
    }
    EXPECT_NE(helpText().find("--charset NAME"), std::string::npos);
}

// An option that takes a value, in a table of the test's own.
std::vector<std::string> valuesSeen;

const std::vector<OptionRow> tableWithAValue = {
    OptionRow{"", "--colour", "NAME", "the colour to use",
              [](CommandLine&, std::string_view value) { valuesSeen.emplace_back(value); }},
    OptionRow{"-h", "--help", "", "show this help and exit",
              [](CommandLine& line, std::string_view) { line.request = Request::Help; }},
};

TEST(OptionValue, GivenWithAnEqualsSignOrAsTheNextArgument) {
    valuesSeen.clear();
    const std::vector<std::string_view> arguments = {"--colour=red", "--colour", "blue", "--colour=", "--colour", "-h"};
    const CommandLine line = parseCommandLine(arguments, tableWithAValue);
    EXPECT_EQ(line.request, Request::Interview) << line.refusal;
    // The next argument is the value even when it looks like an option.
    EXPECT_EQ(valuesSeen, (std::vector<std::string>{"red", "blue", "", "-h"}));
}

TEST(OptionValue, MissingAtTheEndIsRefused) {
    valuesSeen.clear();
    const std::vector<std::string_view> arguments = {"--colour"};
    const CommandLine line = parseCommandLine(arguments, tableWithAValue);
    EXPECT_EQ(line.request, Request::Refused);
    EXPECT_EQ(line.refusal, "question: option '--colour' needs a value (NAME)" + tryHelp);
    EXPECT_TRUE(valuesSeen.empty());
}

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
    for (const OptionRow& row : optionTable()) {
        bool listed = false;
        for (const std::string& line : linesOf(help))
            listed = listed || (line.find(row.longName) != std::string::npos && line.ends_with(row.help));
        EXPECT_TRUE(listed) << row.longName << " is not listed with its help in\n" << help;
    }
    for (const char* part : {"Usage: question", "standard input", "Exit status:", "man question"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(VersionText, NameVersionAndLineEnd) {
    const std::string version = versionText();
    EXPECT_TRUE(version.starts_with("question ")) << version;
    EXPECT_TRUE(version.ends_with("\n")) << version;
    EXPECT_EQ(linesOf(version).size(), 1u) << version;
}

}  // namespace
}  // namespace question::test
