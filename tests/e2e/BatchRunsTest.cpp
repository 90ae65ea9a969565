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

// The built program on the input, read as options say, against the input
// taken key by key in-process.
void expectKeyByKeyResult(const std::string& input, std::size_t pieceSize, const std::string& what) {
    const InterviewResult expected = runAnswerFile(input, AnswerFileOptions{true, PlainRuns::Off, pieceSize});
    ScratchDirectory directory;
    RunOptions options;
    options.input = input;
    options.inputPieceSize = pieceSize;
    options.directory = directory.path();
    const RunResult run = runProgram(binary, options);
    EXPECT_EQ(run.status, expected.status) << what;
    EXPECT_EQ(run.output, expected.output) << what;
    std::string errors;
    for (const std::string& line : expected.diagnostics) errors += line + "\n";
    EXPECT_EQ(run.errors, errors) << what;
    ASSERT_EQ(fileExists(directory.file("out.que")), !expected.questionnairePath.empty()) << what;
    if (!expected.questionnairePath.empty()) {
        EXPECT_EQ(readFile(directory.file("out.que")), expected.questionnaire) << what;
    }
}

TEST(BatchRuns, RandomAnswerFilesGiveWhatTheKeyByKeyPathGives) {
    for (std::uint32_t seed = 1001; seed <= 1060; ++seed) {
        expectKeyByKeyResult(randomAnswerFile(seed), 0, "seed " + std::to_string(seed));
        if (HasFailure()) return;
    }
}

// Input from a pipe that brings a few bytes at a time: lines, and CR LF
// pairs, cut off at the end of a read wait for their rest.
TEST(BatchRuns, InputInSmallPiecesGivesWhatTheKeyByKeyPathGives) {
    const std::size_t pieces[] = {3, 7, 81, 300};
    for (std::uint32_t seed = 1101; seed <= 1110; ++seed) {
        const std::size_t piece = pieces[seed % std::size(pieces)];
        expectKeyByKeyResult(randomAnswerFile(seed), piece,
                             "seed " + std::to_string(seed) + ", pieces of " + std::to_string(piece));
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace question::test
