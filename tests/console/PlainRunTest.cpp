// Plain runs: redirected input hands the editor runs of plain characters
// instead of one key at a time. Which bytes count as plain, and whole batch
// runs over random answer files, with and without runs, that must not differ
// in anything a user could see.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/LineEditor.h"
#include "platform/RedirectedInput.h"
#include "support/InterviewRun.h"
#include "support/RandomAnswers.h"
#include "support/RedirectedBytes.h"

namespace question::test {
namespace {

// A byte belongs in a run when it reaches the editor as the key of its own
// code and that key is typed into the text. Control codes that are typed
// (Ctrl-A, ...) are left to the key-by-key path.
bool typedAsItself(std::uint8_t byte) {
    RedirectedInput input;
    const std::optional<Key> key = input.translate(byte);
    return byte >= 0x20 && key && *key == characterKey(byte) && bindingFor(*key).action == EditAction::Type;
}

TEST(PlainRun, EveryByteAtEveryPlaceOfTheWordsEndsTheRunOrNot) {
    // Each byte value at each position of three words and a tail, so that
    // every lane of the word-at-a-time test and the byte-by-byte rest see it.
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t place = 0; place < 27; ++place) {
            std::string bytes(27, 'a');
            bytes[place] = static_cast<char>(byte);
            const std::size_t expected = typedAsItself(static_cast<std::uint8_t>(byte)) ? bytes.size() : place;
            EXPECT_EQ(RedirectedInput::plainLength(bytes), expected) << "byte " << byte << " at " << place;
        }
    }
}

TEST(PlainRun, RunOfPlainBytesStopsAtTheFirstOtherOne) {
    struct Case {
        std::string bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"\n", 0},
        {"hello\r\nworld", 5},
        {std::string(100, 'x') + '\xFE' + "after", 100},
        {std::string(9, '\xE1') + '\xE0', 9},
        {"\x7F\xFF\xDF\x80 ~\x1A", 6},
        {std::string(64, ' ') + '\0', 64},
    };
    for (const Case& c : cases) EXPECT_EQ(RedirectedInput::plainLength(c.bytes), c.length) << c.bytes;
}

// A whole line is taken with its end, and the translator is left as after
// the bytes one by one: the keys that follow are the same either way.
TEST(PlainRun, WholeLineIsTakenOnlyWithTheEnterThatEndsIt) {
    struct Case {
        bool afterCarriageReturn;  // the byte before these was a carriage return
        std::string bytes;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {false, "hello\nworld", "hello"},
        {false, "hello\r\nworld", "hello"},
        {false, "\n", ""},
        {false, "\r", ""},
        {true, "\n\n", ""},  // the first line feed ends the carriage return's line
        {true, "\nnext\r", "next"},
        {true, "\n", std::nullopt},  // only the dropped half is there
        {true, "x\n", "x"},
        {false, "no end yet", std::nullopt},
        {false, "", std::nullopt},
        {false, "tab\there\n", std::nullopt},
        {false, "mark\xE0K\n", std::nullopt},
        {false, "bell\xFE\n", std::nullopt},
        {false, std::string(600, 'x') + "\n", std::string(600, 'x')},
    };
    for (const Case& c : cases) {
        RedirectedInput whole;
        RedirectedInput single;
        if (c.afterCarriageReturn) {
            whole.translate(0x0D);
            single.translate(0x0D);
        }
        const std::string what = "bytes \"" + c.bytes + "\"";
        const auto line = whole.takePlainLine(c.bytes);
        ASSERT_EQ(line.has_value(), c.line.has_value()) << what;
        if (line) {
            EXPECT_EQ(c.bytes.substr(line->start, line->length), *c.line) << what;
            // The same bytes one by one give the line's characters and one Enter.
            std::string typed;
            for (std::size_t i = 0; i < line->taken(); ++i)
                if (const auto key = single.translate(static_cast<std::uint8_t>(c.bytes[i])))
                    typed +=
                        key->code == ctrl('M') ? std::string("<Enter>") : std::string(1, static_cast<char>(key->code));
            EXPECT_EQ(typed, *c.line + "<Enter>") << what;
        }
        // Taken or not, what follows is translated as after the single bytes.
        for (const char next : {'\n', '\r', 'a'}) {
            RedirectedInput wholeAfter = whole;
            RedirectedInput singleAfter = single;
            EXPECT_EQ(wholeAfter.translate(static_cast<std::uint8_t>(next)),
                      singleAfter.translate(static_cast<std::uint8_t>(next)))
                << what << ", then byte " << int(next);
        }
    }
}

void expectSameResult(const InterviewResult& runs, const InterviewResult& keyByKey, const std::string& what) {
    EXPECT_EQ(runs.status, keyByKey.status) << what;
    EXPECT_EQ(runs.questionnaire, keyByKey.questionnaire) << what;
    EXPECT_EQ(runs.files, keyByKey.files) << what;
    EXPECT_EQ(runs.bells, keyByKey.bells) << what;
    EXPECT_EQ(runs.diagnostics, keyByKey.diagnostics) << what;
    EXPECT_EQ(runs.output, keyByKey.output) << what;
    EXPECT_TRUE(runs.trace == keyByKey.trace) << what << " (the traces differ)";
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(runs.display.rowBytes(row), keyByKey.display.rowBytes(row)) << what;
}

// Key by key against runs with whole lines, and against runs alone.
void expectSameRun(const std::string& input, bool outputRedirected, std::size_t chunk, const std::string& what) {
    const InterviewResult keyByKey = runAnswerFile(input, AnswerFileOptions{outputRedirected, PlainRuns::Off, chunk});
    for (const PlainRuns mode : {PlainRuns::On, PlainRuns::RunsOnly})
        expectSameResult(runAnswerFile(input, AnswerFileOptions{outputRedirected, mode, chunk}), keyByKey,
                         what + (mode == PlainRuns::On ? ", whole lines" : ", runs alone"));
}

// The screen redirected as well (the echo goes nowhere), and the screen on a
// terminal (every key drawn); whole files and reads of odd sizes.
TEST(PlainRun, RandomAnswerFilesGiveTheSameRunKeyByKeyAndInRuns) {
    const std::size_t chunks[] = {0, 1, 7, 16, 100, 4096};
    for (std::uint32_t seed = 1; seed <= 240; ++seed) {
        const std::string input = randomAnswerFile(seed);
        const std::size_t chunk = chunks[seed % std::size(chunks)];
        const std::string what = "seed " + std::to_string(seed) + ", chunk " + std::to_string(chunk);
        expectSameRun(input, true, chunk, what + ", screen redirected");
        expectSameRun(input, false, chunk, what + ", screen on a terminal");
        if (HasFailure()) return;
    }
}

// The cases the random files reach only by luck: a run that fills the text
// exactly, one group refused at the limit with its bell, groups refused one
// after another, and a run in insert mode.
TEST(PlainRun, RunsAtTheLimitRefuseTheSameGroups) {
    const std::string head = "out.que\ny\n1\n";
    const std::string tail = "\n3\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\n\n";
    const std::string lines[] = {
        std::string(255, 'a'),
        std::string(256, 'b'),
        std::string(240, 'c') + std::string(17, 'd'),
        std::string(600, 'e'),
        std::string(100, 'f') + "\x0B\x12" + std::string(200, 'g'),  // Home, insert mode
        std::string(250, 'h') + "\x0B" + std::string(40, 'i'),       // overwrite from the start
        std::string(3, 'j') + '\t' + std::string(252, 'k'),
        std::string(20, 'l') + '\xE0' + std::string(20, 'm') + '\xF0' + std::string(230, 'n'),
    };
    for (const std::string& line : lines) {
        expectSameRun(head + line + tail, true, 0, "line of " + std::to_string(line.size()));
        expectSameRun(head + line + tail, false, 0, "line of " + std::to_string(line.size()) + ", echoed");
    }
}

}  // namespace
}  // namespace question::test
