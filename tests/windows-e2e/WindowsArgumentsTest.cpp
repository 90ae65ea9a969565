// The Windows program's command line as Windows hands it over: the
// arguments in UTF-16, turned into the PC's names as a typed name is. wine
// turns this system's arguments into UTF-16 by its locale, so each run pins
// a UTF-8 one.

#include <gtest/gtest.h>

#include <string>

#include "interview/GoldenQuestionnaires.h"
#include "support/ProgramRun.h"
#include "windows-e2e/WineRun.h"

namespace question::test {
namespace {

const std::string posixProgram = QUESTION_BINARY;

RunOptions inUtf8(ScratchDirectory& dir, std::vector<std::string> arguments, std::string input = {}) {
    return {.arguments = std::move(arguments),
            .input = std::move(input),
            .directory = dir.path(),
            .environment = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}};
}

// A name with an accent, as Explorer or the shell names the file: --answers
// and --from open it (the ANSI code page's bytes, read as the PC's, named a
// file that is not there).
TEST(ArgumentsOnWindows, ANameWithAnAccentNamesItsFile) {
    const std::string questionnaire = goldenQuestionnaires()[1].expected;
    ScratchDirectory dir;
    writeFile(dir.file("café.que"), questionnaire);
    const RunResult expected = runProgram(posixProgram, inUtf8(dir, {"--answers", "café.que"}));
    ASSERT_EQ(expected.status, 0) << expected.errors;

    const RunResult answers = runProgram(windowsQuestion(), inUtf8(dir, {"--answers", "café.que"}));
    ASSERT_EQ(wineFailure(answers), "");
    EXPECT_EQ(answers.status, 0) << answers.errors;
    // The path line in the PC's bytes, as the program reads it back from a
    // script; the POSIX program writes it in its locale's.
    EXPECT_TRUE(answers.output.substr(0, answers.output.find('\n')).ends_with("\\caf\x82.que")) << answers.output;
    EXPECT_EQ(answers.output.substr(answers.output.find('\n')), expected.output.substr(expected.output.find('\n')));
    EXPECT_EQ(answers.errors, "");

    // Every read opens with the file's answer; Enter takes each, and the
    // file the path names is written again, byte for byte.
    const std::size_t reads =
        static_cast<std::size_t>(std::count(expected.output.begin(), expected.output.end(), '\n'));
    const RunResult from = runProgram(windowsQuestion(), inUtf8(dir, {"--from", "café.que"}, std::string(reads, '\n')));
    ASSERT_EQ(wineFailure(from), "");
    EXPECT_EQ(from.status, 0) << from.errors;
    EXPECT_EQ(readFile(dir.file("café.que")), questionnaire);
}

// A character the PC has no code for could be in no typed name: the
// argument is refused before anything runs, and the line names it.
TEST(ArgumentsOnWindows, ACharacterThePcLacksIsRefusedByName) {
    ScratchDirectory dir;
    const RunResult run = runProgram(windowsQuestion(), inUtf8(dir, {"--answers", "caf€.que"}));
    ASSERT_EQ(wineFailure(run), "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "question: argument 2 (\"caf?.que\") holds U+20AC, a character the PC's code page 437 does "
              "not have\n");
}

}  // namespace
}  // namespace question::test
