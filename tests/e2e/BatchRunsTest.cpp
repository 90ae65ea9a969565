// The built program over random answer files, against the same files taken
// key by key in-process: the program reads its input in large blocks and
// passes plain characters on in runs, and must end with the same status,
// standard output, standard error and questionnaire as the one-key-at-a-time
// path.

#include <gtest/gtest.h>

#include <string>

#include "support/InterviewRun.h"
#include "support/ProgramRun.h"
#include "support/RandomAnswers.h"
#include "support/RedirectedBytes.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

TEST(BatchRuns, RandomAnswerFilesGiveWhatTheKeyByKeyPathGives) {
    for (std::uint32_t seed = 1001; seed <= 1060; ++seed) {
        const std::string input = randomAnswerFile(seed);
        const InterviewResult expected = runAnswerFile(input, AnswerFileOptions{true, PlainRuns::Off, 0});

        ScratchDirectory directory;
        RunOptions options;
        options.input = input;
        options.directory = directory.path();
        const RunResult run = runProgram(binary, options);
        const std::string what = "seed " + std::to_string(seed);
        EXPECT_EQ(run.status, expected.status) << what;
        EXPECT_EQ(run.output, expected.output) << what;
        std::string errors;
        for (const std::string& line : expected.diagnostics) errors += line + "\n";
        EXPECT_EQ(run.errors, errors) << what;
        ASSERT_EQ(fileExists(directory.file("out.que")), !expected.questionnairePath.empty()) << what;
        if (!expected.questionnairePath.empty()) {
            EXPECT_EQ(readFile(directory.file("out.que")), expected.questionnaire) << what;
        }
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace question::test
