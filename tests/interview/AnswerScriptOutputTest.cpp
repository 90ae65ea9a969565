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
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

constexpr std::size_t pieceSize = std::size_t{64} << 10;

// A closing text of `count` lines of 78 characters, each with a PC code
// from 80h up at a place of its own, so that pieces end inside lines and
// beside those codes.
std::vector<std::string> closingLines(int count, char code = '\x82') {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string line(78, static_cast<char>('a' + i % 26));
        line[static_cast<std::size_t>(i) % line.size()] = code;
        lines.push_back(line);
    }
    return lines;
}

std::string questionnaireOf(const std::vector<std::string>& closing) {
    std::string file = "\r\n\r\n";
    for (const std::string& line : closing) file += line + "\r\n";
    return file;
}

// The script that writes such a file: the whole path, no introduction,
// every block declined (a no as the script writes it, N), the closing
// text, the final key wait.
std::string scriptOf(const std::vector<std::string>& closing) {
    Answers blocks = blockAnswers();
    for (std::string& answer : blocks)
        if (answer == "n") answer = "N";
    const Answers answers = Answers{"/work/live.que", "N"} + blocks + Answers{"Y", std::to_string(closing.size())} +
                            Answers(closing) + Answers{""};
    return answerKeys(answers, "\n");
}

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

std::string inEAcuteSet(std::string script) {
    for (std::size_t at = 0; (at = script.find('\x82', at)) != std::string::npos; at += 2)
        script.replace(at, 1, "\xC3\xA9");
    return script;
}

TEST(AnswerScriptOutput, ABigScriptGoesOutInPiecesOfAtMost64KiB) {
    const std::vector<std::string> closing = closingLines(5000);
    const std::string script = scriptOf(closing);
    ASSERT_GT(script.size(), 5 * pieceSize);
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        ScriptCharacters inSet;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"the PC's codes", {"--answers", "live.que"}, {}, script},
        {"in a set", {"--answers", "live.que"}, eAcuteOnly, inEAcuteSet(script)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Started started = start(questionnaireOf(closing), c.arguments, c.inSet);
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
    const std::vector<std::string> closing = closingLines(5000);
    const Started started = start(questionnaireOf(closing), {"--answers-by-name", "live.que"});
    EXPECT_EQ(started.status, exitStatus::normal);
    ASSERT_GT(started.pieces.size(), 5u);
    for (std::size_t at = 0; at + 1 < started.pieces.size(); ++at) EXPECT_EQ(started.pieces[at].size(), pieceSize);
    const ByNameReading back = readAnswersByName(started.output());
    ASSERT_TRUE(back.answers) << back.line << ": " << back.refusal;
    EXPECT_EQ(answerScript(*back.answers), scriptOf(closing));
}

// The making stops at the piece that was not written: nothing more is
// handed to the writer.
TEST(AnswerScriptOutput, AWriteThatFailsEndsTheMakingThere) {
    const std::vector<std::string> closing = closingLines(5000);
    const std::string script = scriptOf(closing);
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
        const Started started = start(questionnaireOf(closing), {"--answers", "live.que"}, {}, c.failAt, c.failure);
        EXPECT_EQ(started.status, exitStatus::failure);
        EXPECT_EQ(started.errors, c.errors);
        EXPECT_EQ(started.pieces.size(), c.failAt);
        EXPECT_EQ(started.output(), script.substr(0, started.output().size()));
    }
}

// A code the set lacks, however late in the script, is found before any
// piece goes out.
TEST(AnswerScriptOutput, AScriptTheSetCannotWriteIsRefusedBeforeAnyOfItIsWritten) {
    std::vector<std::string> closing = closingLines(5000);
    closing.back()[3] = '\xB0';
    // Its line: after the path, the introduction's no, the blocks, the
    // closing text's yes and its count, and the closing lines before it.
    const std::size_t line = 2 + blockAnswers().size() + 2 + closing.size();
    const Started started = start(questionnaireOf(closing), {"--answers", "live.que"}, eAcuteOnly);
    EXPECT_EQ(started.status, exitStatus::failure);
    EXPECT_TRUE(started.pieces.empty());
    EXPECT_EQ(started.errors, std::vector<std::string>{"question: live.que: line " + std::to_string(line) +
                                                       " of the answers holds the PC's character B0h, which the set "
                                                       "of --charset has no character for: print the answers without "
                                                       "--charset"});
}

}  // namespace
}  // namespace question::test
