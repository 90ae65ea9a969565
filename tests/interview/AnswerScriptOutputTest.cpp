// --answers as the run's start prints it: the script is handed to standard
// output's writer in pieces of at most 64 KiB as it is made, never whole; a
// write that fails ends the making at that piece with the one line and
// status 1 (none for a reader that has gone); and a script that --charset's
// set cannot write is refused before any of it is written.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/Termination.h"
#include "interview/CommandLine.h"
#include "interview/StartingQuestionnaire.h"
#include "questionnaire/AnswersByName.h"
#include "support/BlockAnswers.h"
#include "support/ClosingTextFile.h"
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

constexpr std::size_t pieceSize = std::size_t{64} << 10;

// The file, as MemoryFiles holds it, and its script.
ClosingTextFile bigFile() { return closingTextFile("/work/live.que", 5000); }

// What the run's start did: the pieces its writer was handed, the lines
// for standard error and the status. The writer fails at piece `failAt`
// (from 1; 0 never) with `failure`.
struct Started {
    std::vector<std::string> pieces;
    std::vector<std::string> errors;
    std::optional<int> status;
    std::string output() const {
        std::string whole;
        for (const std::string& piece : pieces) whole += piece;
        return whole;
    }
};

Started start(const std::string& file, const std::vector<std::string_view>& arguments,
              const ScriptCharacters& inSet = {}, std::size_t failAt = 0, const WriteFailure& failure = {}) {
    MemoryFiles files;
    files.files["/work/live.que"] = file;
    Started started;
    const RunStart run = startRun(
        parseCommandLine(arguments), files,
        [&](const std::string& piece) -> std::optional<WriteFailure> {
            started.pieces.push_back(piece);
            if (started.pieces.size() == failAt) return failure;
            return std::nullopt;
        },
        [&](const ErrorLine& line) { started.errors.push_back(line.text()); }, inSet);
    started.status = run.exitStatus;
    return started;
}

// A set that writes 82h as UTF-8's é and has no character for any other
// code from 80h up.
std::optional<std::string> eAcuteOnly(std::uint8_t code) {
    if (code == 0x82) return std::string("\xC3\xA9");
    return std::nullopt;
}

TEST(AnswerScriptOutput, ABigScriptGoesOutInPiecesOfAtMost64KiB) {
    const ClosingTextFile big = bigFile();
    ASSERT_GT(big.script.size(), 5 * pieceSize);
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        ScriptCharacters inSet;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"the PC's codes", {"--answers", "live.que"}, {}, big.script},
        {"in a set", {"--answers", "live.que"}, eAcuteOnly, withUtf8EAcute(big.script)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Started started = start(big.file, c.arguments, c.inSet);
        EXPECT_EQ(started.status, exitStatus::normal);
        EXPECT_TRUE(started.errors.empty());
        EXPECT_EQ(started.output(), c.output);
        ASSERT_GT(started.pieces.size(), 5u);
        for (std::size_t at = 0; at < started.pieces.size(); ++at)
            EXPECT_EQ(started.pieces[at].size(),
                      at + 1 < started.pieces.size() ? pieceSize : (c.output.size() - 1) % pieceSize + 1)
                << "piece " << at + 1;
    }
}

TEST(AnswerScriptOutput, TheAnswersByNameGoOutInPiecesAndReadBackToTheSameAnswers) {
    const ClosingTextFile big = bigFile();
    const Started started = start(big.file, {"--answers-by-name", "live.que"});
    EXPECT_EQ(started.status, exitStatus::normal);
    ASSERT_GT(started.pieces.size(), 5u);
    for (std::size_t at = 0; at + 1 < started.pieces.size(); ++at) EXPECT_EQ(started.pieces[at].size(), pieceSize);
    const ByNameReading back = readAnswersByName(started.output());
    ASSERT_TRUE(back.answers) << back.line << ": " << back.refusal;
    EXPECT_EQ(answerScript(*back.answers), big.script);
}

// The making stops at the piece that was not written: nothing more is
// handed to the writer.
TEST(AnswerScriptOutput, AWriteThatFailsEndsTheMakingThere) {
    const ClosingTextFile big = bigFile();
    const std::string& script = big.script;
    const std::size_t lastPiece = (script.size() + pieceSize - 1) / pieceSize;
    const std::string notWritten =
        "question: standard output: the answers were not written whole (No space left on device)";
    struct Case {
        const char* name;
        std::size_t failAt;
        WriteFailure failure;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"the first piece", 1, {"No space left on device"}, {notWritten}},
        {"the second piece", 2, {"No space left on device"}, {notWritten}},
        {"the last piece", lastPiece, {"No space left on device"}, {notWritten}},
        {"the reader gone", 2, {{}, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Started started = start(big.file, {"--answers", "live.que"}, {}, c.failAt, c.failure);
        EXPECT_EQ(started.status, exitStatus::failure);
        EXPECT_EQ(started.errors, c.errors);
        EXPECT_EQ(started.pieces.size(), c.failAt);
        EXPECT_EQ(started.output(), script.substr(0, started.output().size()));
    }
}

// A code the set lacks, however late in the script, is found before any
// piece goes out.
TEST(AnswerScriptOutput, AScriptTheSetCannotWriteIsRefusedBeforeAnyOfItIsWritten) {
    const std::string file = bigFile().file + "caf\xB0\r\n";
    // Its line: after the path, the introduction's no, the blocks, the
    // closing text's yes and its count, and the 5000 closing lines before it.
    const std::size_t line = 2 + blockAnswers().size() + 2 + 5001;
    const Started started = start(file, {"--answers", "live.que"}, eAcuteOnly);
    EXPECT_EQ(started.status, exitStatus::failure);
    EXPECT_TRUE(started.pieces.empty());
    EXPECT_EQ(started.errors, std::vector<std::string>{"question: live.que: line " + std::to_string(line) +
                                                       " of the answers holds the PC's character B0h, which the set "
                                                       "of --charset has no character for: print the answers without "
                                                       "--charset"});
}

}  // namespace
}  // namespace question::test
