// Answers read from a file instead of the keyboard: every byte is a key with
// the meaning of its character code, line ends in the platform's own style
// or in the PC's, and the end of the file in the middle of an answer.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// Name option 3, the yes/no questions it leaves, the closing section.
const std::string declineRest = answerKeys(blockAnswers() + Answers{"n"}, "\n");

// A whole interview whose introduction holds the given free-text lines.
std::string interview(const std::vector<std::string>& lines) {
    std::string input = "out.que\ny\n" + std::to_string(lines.size()) + "\n";
    for (const auto& line : lines) input += line + "\n";
    return input + declineRest;
}

RunResult runAnswers(const std::string& input, const std::string& directory) {
    RunOptions options;
    options.input = input;
    options.directory = directory;
    return runProgram(binary, options);
}

std::string withLineEnds(const std::string& input, const std::string& lineEnd) {
    std::string converted;
    for (char c : input) {
        if (c == '\n')
            converted += lineEnd;
        else
            converted += c;
    }
    return converted;
}

// The same answers with the line ends of POSIX tools, of the PC, and of old
// Macintosh files; and a file that mixes them. Each reads one line per read.
TEST(BatchInput, EveryLineEndStyleGivesTheSameQuestionnaire) {
    const std::vector<std::string> lines = {"first line", "  second, \"line\"  ", "", "last"};
    const std::string expected = "first line\r\n  second, \"line\"  \r\n\r\nlast\r\n";
    const std::string plain = interview(lines);

    ScratchDirectory reference;
    const RunResult lf = runAnswers(plain, reference.path());
    ASSERT_EQ(lf.status, 0) << lf.output;
    ASSERT_EQ(readFile(reference.file("out.que")), expected);

    struct Style {
        const char* name;
        std::string input;
    };
    std::string mixed = withLineEnds(plain, "\r\n");
    // A line feed after a carriage return is the second half of one line
    // end; the line feed after that ends an empty line of its own.
    mixed.replace(mixed.find("first line\r\n"), 12, "first line\r");
    mixed.replace(mixed.find("  \r\n\r\n"), 6, "  \r\n\n");
    const std::vector<Style> styles = {
        {"CR LF", withLineEnds(plain, "\r\n")},
        {"CR", withLineEnds(plain, "\r")},
        {"mixed", mixed},
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        ScratchDirectory dir;
        const RunResult run = runAnswers(style.input, dir.path());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(readFile(dir.file("out.que")), expected);
        // The transcript too: every answer is echoed whole at its Enter.
        EXPECT_EQ(run.output, lf.output);
    }
}

// Input that runs out while an answer is being read: the answer is lost and
// the run ends with the fatal report, without the exit prompt.
TEST(BatchInput, InputEndingInMidLineIsInputPastEndOfFile) {
    struct Case {
        const char* name;
        std::string input;
        bool fileMade;
    };
    const std::vector<Case> cases = {
        {"in the path", "out.q", false},
        {"before the first answer", "", false},
        {"in a yes/no answer", "out.que\nye", true},
        {"in a free-text line", "out.que\ny\n1\npartial line", true},
        {"in a free-text line ending in a control key", "out.que\ny\n1\npartial\t", true},
        {"at the closing question", "out.que\nn\n" + answerKeys(blockAnswers(), "\n"), true},
    };
    const std::regex report(
        "(^|\r\n)Input past end of file in module QUESTION at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        const RunResult run = runAnswers(c.input, dir.path());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(std::regex_search(run.output, report)) << run.output;
        EXPECT_EQ(run.output.find("Hit any key"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("partial"), std::string::npos) << run.output;
        EXPECT_EQ(fileExists(dir.file("out.que")), c.fileMade);
        if (c.fileMade) {
            EXPECT_EQ(readFile(dir.file("out.que")), "");
        }
    }
}

// A line longer than an answer holds: the answer keeps what the groups of
// 16 left (characters 1-240 and 289-300 of 300), the run goes on to its
// normal end, and standard error names the input line and the loss; the
// script does not fit the interview (status 1), but a new file is written.
TEST(BatchInput, OverLongLineIsCutAsBeforeAndStandardErrorSaysSo) {
    std::string line;
    for (int i = 0; i < 300; ++i) line.push_back(static_cast<char>('A' + i % 26));
    ScratchDirectory dir;
    const RunResult run = runAnswers(interview({"short", line, "after"}), dir.path());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(readFile(dir.file("out.que")), "short\r\n" + line.substr(0, 240) + line.substr(288) + "\r\nafter\r\n");
    EXPECT_EQ(run.errors,
              "question: input line 5: 48 characters dropped (an answer holds at most 255)\n"
              "question: out.que: input line 5 was cut short, so the script does not fit the interview\n");
}

// Bytes of a free-text line that are keys rather than characters, and the
// two bytes the PC's redirected input reads differently from the keyboard.
struct ByteCase {
    const char* name;
    std::string line;      // the bytes of the line, before its line end
    std::string fileLine;  // what the questionnaire holds
    bool bell;             // whether the bell sounds while it is read
};

const std::vector<ByteCase> byteCases = {
    {"NulIsTakenAs254", std::string("a\0b", 3),
     "a\xFE"
     "b",
     false},
    {"Byte254RingsTheBellAndIsNotTyped",
     "a\xFE"
     "b",
     "ab", true},
    {"EscErasesTheTextSoFar",
     "abc\x1B"
     "def",
     "def", false},
    {"TabTypesBlanksToTheNextMultipleOfEight", "ab\tc\td", "ab      c       d", false},
    {"BackspaceDeletesTheCharacterBefore", "abc\bd", "abd", false},
    {"CursorControlKeysMoveAndErase",
     "one two\x02X\x0B"
     "O\x0E!",
     "One Xwo!", false},
    {"CtrlEErasesToTheEnd",
     "abcdef\x1D\x1D\x1D\x05"
     "X",
     "abcX", false},
    {"TypedControlCodesGoIntoTheText",
     "a\x01\x1A"
     "b",
     "a\x01\x1A"
     "b",
     false},
    {"HighBytesAreTypedAsTheyAre", "\x82\xE1\xFD\xFF", "\x82\xE1\xFF", false},
    {"BellKeysTypeNothing",
     "a\x07\x0C"
     "b",
     "ab", true},
};

void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

class BatchBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(BatchBytes, ReachTheQuestionnaireAsKeys) {
    const ByteCase& c = GetParam();
    ScratchDirectory dir;
    const RunResult run = runAnswers(interview({c.line}), dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(dir.file("out.que")), c.fileLine + "\r\n");
}

// The bell is heard only on a terminal: the same answers redirected into
// the program while its screen is a real one.
TEST_P(BatchBytes, RingTheBellOnTheScreen) {
    const ByteCase& c = GetParam();
    ScratchDirectory dir;
    writeFile(dir.file("answers"), interview({c.line}));
    writeFile(dir.file("run"), "#!/bin/sh\nexec '" + binary + "' < answers\n");
    ASSERT_EQ(chmod(dir.file("run").c_str(), 0755), 0);
    TmuxSession tmux(dir.file("run"), dir.path());
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    EXPECT_TRUE(screenHas(tmux.screen(), "Press any key to continue....")) << tmux.dump();
    EXPECT_EQ(tmux.bellRang(), c.bell) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_EQ(readFile(dir.file("out.que")), c.fileLine + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Bytes, BatchBytes, ::testing::ValuesIn(byteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace question::test
