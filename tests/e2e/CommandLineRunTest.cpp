// The command line of the built program: each option and refusal with its
// exit status and what reaches standard output and standard error; none of
// them starts the interview, and the version is the manual page's.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/ProgramRun.h"
#include "support/Prompts.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;
// This file is tests/e2e/CommandLineRunTest.cpp in the source tree.
const std::filesystem::path sourceDirectory = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();


struct OptionRun {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string outputStart;  // what standard output begins with
    std::string errors;       // standard error, whole
};

void PrintTo(const OptionRun& c, std::ostream* out) { *out << c.name; }

const std::string tryHelp = " (question --help lists the options)\n";

const std::vector<OptionRun> optionRuns = {
    {"Help", {"--help"}, 0, "Usage: question [OPTION]\n", ""},
    {"ShortHelp", {"-h"}, 0, "Usage: question [OPTION]\n", ""},
    {"Version", {"--version"}, 0, "question ", ""},
    {"UnknownOption", {"--bogus"}, 2, "", "question: unknown option '--bogus'" + tryHelp},
    {"StrayArgument", {"foo"}, 2, "", "question: unexpected argument 'foo'" + tryHelp},
    {"HelpWithAStrayArgument", {"--help", "tknewu.que"}, 2, "", "question: unexpected argument 'tknewu.que'" + tryHelp},
};

class CommandLineRun : public ::testing::TestWithParam<OptionRun> {};

TEST_P(CommandLineRun, StatusAndStreams) {
    const OptionRun& c = GetParam();
    ScratchDirectory dir;
    // Answers waiting on standard input, which no option reads.
    const RunResult run = runProgram(binary, {.arguments = c.arguments, .input = "x.que\n", .directory = dir.path()});
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    EXPECT_TRUE(run.output.starts_with(c.outputStart)) << run.output;
    if (c.outputStart.empty()) {
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.output.find(titleText), std::string::npos) << "the interview started";
    EXPECT_FALSE(fileExists(dir.file("x.que")));
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineRun, ::testing::ValuesIn(optionRuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineVersion, IsTheManualPagesVersion) {
    const RunResult run = runProgram(binary, {.arguments = {"--version"}});
    const std::string page = readFile((sourceDirectory / "docs/question.1").string());
    std::smatch footer;
    ASSERT_TRUE(std::regex_search(page, footer, std::regex(R"re(\.TH QUESTION 1 "[^"]*" "(question [^"]+)")re")));
    EXPECT_EQ(run.output, footer[1].str() + "\n");
}

TEST(CommandLineNone, IsTheInterview) {
    ScratchDirectory dir;
    const RunResult run = runProgram(binary, {.input = "x.que\n", .directory = dir.path()});
    EXPECT_EQ(run.status, 1);  // the input ends at the next question
    EXPECT_NE(run.output.find(titleText), std::string::npos) << run.output;
    EXPECT_TRUE(fileExists(dir.file("x.que")));
}

}  // namespace
}  // namespace question::test
