// Plain runs: redirected input hands the editor runs of plain characters
// instead of one key at a time. Which bytes count as plain, and whole batch
// runs over random answer files, with and without runs, that must not differ
// in anything a user could see.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/LineEditor.h"
#include "platform/RedirectedInput.h"
#include "support/BlockAnswers.h"
#include "support/FakeProcess.h"
#include "support/InterviewRun.h"
#include "support/RandomAnswers.h"
#include "support/RedirectedBytes.h"
#include "support/SideBySide.h"

namespace question::test {
namespace {

// Bytes the reader finds without a wait, and bytes that come only after one.
class ReadyBytes : public InputBytes {
public:
    ReadyBytes(std::string ready, std::string later) : reads_{std::move(ready), std::move(later)} {}

    std::optional<std::size_t> read(std::span<char> room) override {
        while (next_ < reads_.size() && reads_[next_].empty()) ++next_;
        if (next_ == reads_.size()) return 0;
        const std::string& bytes = reads_[next_++];
        EXPECT_LE(bytes.size(), room.size());
        bytes.copy(room.data(), bytes.size());
        return bytes.size();
    }
    std::optional<Key> waitReadable() override { return std::nullopt; }
    bool readable() override { return next_ == 0 && !reads_[0].empty(); }
    std::optional<Key> takeEvents() override { return std::nullopt; }
    bool eventWaiting() override { return false; }

private:
    std::vector<std::string> reads_;
    std::size_t next_ = 0;
};

// The program's reader of redirected input over those bytes, told the
// editor's plain characters, with the ready bytes read.
struct Reader {
    Reader(std::string ready, std::string later = "")
        : input(std::make_unique<ReadyBytes>(std::move(ready), std::move(later)), process) {
        input.setPlainCharacters(plainCharacters());
        input.keyWaiting();
    }

    // The keys left, up to the end of the input.
    std::vector<Key> keysLeft() {
        std::vector<Key> keys;
        for (Key key = input.waitKey(); key.code != keyEndOfInput; key = input.waitKey()) keys.push_back(key);
        return keys;
    }

    FakeProcess process{true, true};
    RedirectedInput input;
};

// A byte belongs in a run when it reaches the editor as the key of its own
// code and that key is typed into the text. Control codes that are typed
// (Ctrl-A, ...) are left to the key-by-key path.
bool typedAsItself(std::uint8_t byte) {
    Reader reader(std::string(1, static_cast<char>(byte)));
    const std::vector<Key> keys = reader.keysLeft();
    return byte >= 0x20 && keys.size() == 1 && keys[0] == characterKey(byte) &&
           bindingFor(keys[0]).action == EditAction::Type;
}

std::size_t plainLength(const std::string& bytes) { return Reader(bytes).input.takePlainRun().size(); }

TEST(PlainRun, EveryByteAtEveryPlaceOfTheWordsEndsTheRunOrNot) {
    // Each byte value at each position of three words and a tail, so that
    // every lane of the word-at-a-time test and the byte-by-byte rest see it.
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t place = 0; place < 27; ++place) {
            std::string bytes(27, 'a');
            bytes[place] = static_cast<char>(byte);
            const std::size_t expected = typedAsItself(static_cast<std::uint8_t>(byte)) ? bytes.size() : place;
            EXPECT_EQ(plainLength(bytes), expected) << "byte " << byte << " at " << place;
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
    for (const Case& c : cases) EXPECT_EQ(plainLength(c.bytes), c.length) << c.bytes;
}

std::string keyText(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& key : keys) {
        if (key.code == ctrl('M'))
            text += "<Enter>";
        else if (key.isCharacter())
            text += static_cast<char>(key.code);
        else
            text.append("<").append(std::to_string(key.code)).append(">");
    }
    return text;
}

// A whole line is taken with its end, and the reader is left as after the
// bytes one by one: the keys that follow are the same either way.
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
        // Taken or not, what follows (read after a wait) is translated as
        // after the single bytes.
        for (const char next : {'\n', '\r', 'a'}) {
            const std::string what = "bytes \"" + c.bytes + "\", then byte " + std::to_string(next);
            const std::string ready = (c.afterCarriageReturn ? "\r" : "") + c.bytes;
            Reader whole(ready, std::string(1, next));
            Reader single(ready, std::string(1, next));
            if (c.afterCarriageReturn) {
                ASSERT_EQ(whole.input.waitKey(), characterKey(ctrl('M'))) << what;
                ASSERT_EQ(single.input.waitKey(), characterKey(ctrl('M'))) << what;
            }
            // Copied: the line is valid only until the next call.
            std::optional<std::string> line;
            if (const std::optional<std::string_view> taken = whole.input.takePlainLine()) line = std::string(*taken);
            ASSERT_EQ(line.has_value(), c.line.has_value()) << what;
            // The same bytes one by one give the line's characters and one
            // Enter, and then the keys the reader gives after the line.
            const std::string rest = keyText(whole.keysLeft());
            if (line) {
                EXPECT_EQ(*line, *c.line) << what;
                EXPECT_EQ(keyText(single.keysLeft()), *c.line + "<Enter>" + rest) << what;
            } else {
                EXPECT_EQ(keyText(single.keysLeft()), rest) << what;
            }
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
    // Each seed is a run of its own, with its own console and files.
    runSideBySide(240, [&](std::size_t index) {
        const auto seed = static_cast<std::uint32_t>(index + 1);
        if (HasFailure()) return;
        const std::string input = randomAnswerFile(seed);
        const std::size_t chunk = chunks[seed % std::size(chunks)];
        const std::string what = "seed " + std::to_string(seed) + ", chunk " + std::to_string(chunk);
        expectSameRun(input, true, chunk, what + ", screen redirected");
        expectSameRun(input, false, chunk, what + ", screen on a terminal");
    });
}

// The cases the random files reach only by luck: a run that fills the text
// exactly, one group refused at the limit with its bell, groups refused one
// after another, and a run in insert mode.
TEST(PlainRun, RunsAtTheLimitRefuseTheSameGroups) {
    const std::string head = "out.que\ny\n1\n";
    // The line's end, every block declined, no closing text, the final key.
    const std::string tail = "\n" + answerKeys(blockAnswers() + Answers{"n", ""}, "\n");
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
