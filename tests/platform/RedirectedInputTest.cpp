// The reader of redirected input against a platform's reads and events:
// what an event does to runs, lines and keys, when the screen is brought up
// to date, and a terminal's own character set in its line mode. (Which bytes
// a run holds, and runs against keys one by one, are in PlainRunTest.)

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RedirectedInput.h"
#include "platform/vt/KeyDecoder.h"
#include "support/FakeProcess.h"

namespace question::test {
namespace {

// The reads a platform gives, in order: bytes, or an event that cuts the
// read short, or one that ends the wait before the read. The events wait
// until taken.
struct Read {
    std::string bytes;
    std::optional<Key> cutByEvent = std::nullopt;   // the read gives nothing, the event waits
    std::optional<Key> eventInWait = std::nullopt;  // the wait before it gives this key
};

class ScriptedReads : public InputBytes {
public:
    explicit ScriptedReads(std::vector<Read> reads) : reads_(reads.begin(), reads.end()) {}

    std::optional<std::size_t> read(std::span<char> room) override {
        ++readCount;
        if (reads_.empty()) return 0;
        Read& next = reads_.front();
        if (next.cutByEvent) {
            events.push_back(*next.cutByEvent);
            next.cutByEvent.reset();
            return std::nullopt;
        }
        const std::size_t count = std::min(room.size(), next.bytes.size());
        next.bytes.copy(room.data(), count);
        next.bytes.erase(0, count);
        if (next.bytes.empty()) reads_.pop_front();
        return count;
    }
    std::optional<Key> waitReadable() override {
        if (reads_.empty() || !reads_.front().eventInWait) return std::nullopt;
        const Key key = *reads_.front().eventInWait;
        reads_.front().eventInWait.reset();
        return key;
    }
    bool readable() override { return readableNow; }
    std::optional<Key> takeEvents() override {
        if (events.empty()) return std::nullopt;
        const Key key = events.front();
        events.pop_front();
        return key;
    }
    bool eventWaiting() override { return !events.empty(); }

    std::deque<Key> events;
    bool readableNow = false;
    int readCount = 0;

private:
    std::deque<Read> reads_;
};

CharacterCodes fromSpaceUp() {
    CharacterCodes codes;
    for (std::size_t code = 0x20; code < 256; ++code) codes.set(code);
    return codes;
}

struct Fixture {
    explicit Fixture(std::vector<Read> reads, LineCharacters lineCharacters = {})
        : reads(new ScriptedReads(std::move(reads))),
          input(std::unique_ptr<InputBytes>(this->reads), process, std::move(lineCharacters)) {
        input.setPlainCharacters(fromSpaceUp());
    }

    FakeProcess process{true, true};
    ScriptedReads* reads;  // owned by the reader
    RedirectedInput input;
};

const Key breakKey = namedKey(keyBreak);
const Key endKey = Key{keyTerminate, 0, {EndingCause::Terminate}};

TEST(RedirectedInput, WaitingEventHoldsBackRunsAndLinesAndComesBeforeTheBytes) {
    Fixture f({{"typed\nmore"}});
    ASSERT_EQ(f.input.waitKey(), characterKey('t'));
    f.reads->events.push_back(breakKey);
    EXPECT_EQ(f.input.takePlainRun(), "");
    EXPECT_EQ(f.input.takePlainLine(), std::nullopt);
    EXPECT_EQ(f.input.waitKey(), breakKey);
    // Taken, the event holds nothing back any more.
    EXPECT_EQ(f.input.takePlainLine(), "yped");
    EXPECT_EQ(f.input.takePlainRun(), "more");
}

TEST(RedirectedInput, EventThatEndsTheWaitBeforeAReadComesBeforeItsBytes) {
    Fixture f({{"a"}, {"b", std::nullopt, endKey}});
    EXPECT_EQ(f.input.waitKey(), characterKey('a'));
    EXPECT_EQ(f.input.takePlainRun(), "");  // nothing read yet
    EXPECT_EQ(f.input.waitKey(), endKey);
    EXPECT_EQ(f.input.waitKey(), characterKey('b'));
    EXPECT_EQ(f.input.waitKey(), namedKey(keyEndOfInput));
}

TEST(RedirectedInput, EventThatCutsAReadShortIsTakenAndTheReadMadeAgain) {
    Fixture f({{"x", breakKey}});
    EXPECT_EQ(f.input.waitKey(), breakKey);
    EXPECT_EQ(f.input.waitKey(), characterKey('x'));
    EXPECT_EQ(f.input.waitKey(), namedKey(keyEndOfInput));
    EXPECT_EQ(f.reads->readCount, 3);  // cut short, the bytes, the end
}

TEST(RedirectedInput, ScreenIsBroughtUpToDateOnlyBeforeAReadThatMayWait) {
    Fixture f({{"ab"}, {"c"}});
    for (const char expected : {'a', 'b'}) EXPECT_EQ(f.input.waitKey(), characterKey(expected));
    EXPECT_EQ(f.process.presents, 1);
    EXPECT_EQ(f.input.waitKey(), characterKey('c'));
    EXPECT_EQ(f.process.presents, 2);
    EXPECT_EQ(f.input.waitKey(), namedKey(keyEndOfInput));
    EXPECT_EQ(f.process.presents, 3);
    // The end, once met, needs no read.
    EXPECT_EQ(f.input.waitKey(), namedKey(keyEndOfInput));
    EXPECT_EQ(f.process.presents, 3);
}

TEST(RedirectedInput, KeyWaitingReadsOnlyWhatIsThereWithoutAWait) {
    Fixture f({{"k"}});
    EXPECT_FALSE(f.input.keyWaiting());
    EXPECT_EQ(f.reads->readCount, 0);
    f.reads->readableNow = true;
    EXPECT_TRUE(f.input.keyWaiting());
    EXPECT_EQ(f.process.presents, 0);
    EXPECT_EQ(f.input.takePlainRun(), "k");
    EXPECT_FALSE(f.input.keyWaiting());  // readable: the end of the input, no key
}

TEST(RedirectedInput, NoRunBeforeTheEditorSaysWhichCharactersARunHolds) {
    FakeProcess process(true, true);
    RedirectedInput input(std::make_unique<ScriptedReads>(std::vector<Read>{{"ab\n"}}), process);
    ASSERT_EQ(input.waitKey(), characterKey('a'));
    EXPECT_EQ(input.takePlainRun(), "");
    EXPECT_EQ(input.takePlainLine(), std::nullopt);
    EXPECT_EQ(input.waitKey(), characterKey('b'));
}

LineCharacters utf8Terminal() {
    return [](std::string_view bytes) { return decodeCharacter(bytes, Charset::utf8); };
}

// A terminal in its own line mode: its characters beyond ASCII are keys of
// its set, one at a time, also where a read ends inside one; no whole line.
TEST(RedirectedInput, LineTerminalDecodesItsOwnCharactersKeyByKey) {
    // "ü" (C3 BC) is the PC's 81h; "é" (C3 A9) is 82h.
    Fixture f({{"gr\xC3"}, {"\xBC\xC3\xA9n\r"}, {"\nx\n"}}, utf8Terminal());
    ASSERT_EQ(f.input.waitKey(), characterKey('g'));
    EXPECT_EQ(f.input.takePlainLine(), std::nullopt);
    EXPECT_EQ(f.input.takePlainRun(), "r");
    EXPECT_EQ(f.input.waitKey(), characterKey(0x81));
    EXPECT_EQ(f.input.takePlainRun(), "");
    EXPECT_EQ(f.input.waitKey(), characterKey(0x82));
    EXPECT_EQ(f.input.takePlainRun(), "n");
    EXPECT_EQ(f.input.waitKey(), characterKey(ctrl('M')));
    // The line feed of the carriage return's line end is dropped.
    EXPECT_EQ(f.input.waitKey(), characterKey('x'));
    EXPECT_EQ(f.input.waitKey(), characterKey(ctrl('M')));
}

TEST(RedirectedInput, LineFeedAfterATerminalCharacterEndsTheLine) {
    Fixture f({{"\r\xC3\xBC\n"}}, utf8Terminal());
    EXPECT_EQ(f.input.waitKey(), characterKey(ctrl('M')));
    EXPECT_EQ(f.input.waitKey(), characterKey(0x81));
    EXPECT_EQ(f.input.waitKey(), characterKey(ctrl('M')));
}

TEST(RedirectedInput, CharacterCutOffByAFullBufferIsReadWhole) {
    // The buffer's room, less one byte: the character's first byte fills it.
    const std::string filler(65535, 'f');
    Fixture f({{filler + "\xC3"}, {"\xBC"}}, utf8Terminal());
    ASSERT_EQ(f.input.waitKey(), characterKey('f'));
    EXPECT_EQ(f.input.takePlainRun().size(), filler.size() - 1);
    EXPECT_EQ(f.input.waitKey(), characterKey(0x81));
    EXPECT_EQ(f.input.waitKey(), namedKey(keyEndOfInput));
}

// The first bytes say what set a script is in, however the reads split them;
// a UTF-8 mark is taken, and anything else is left for the keys.
TEST(RedirectedInput, ByteOrderMarkIsToldFromTheFirstBytesHoweverTheyAreRead) {
    struct Case {
        std::vector<Read> reads;
        ByteOrderMark mark;
        Key firstKey;
    };
    const std::vector<Case> cases = {
        {{{"\xEF\xBB\xBF"
           "a"}},
         ByteOrderMark::utf8,
         characterKey('a')},
        {{{"\xEF"},
          {"\xBB"},
          {"\xBF"
           "a"}},
         ByteOrderMark::utf8,
         characterKey('a')},
        {{{"\xFF\xFE"
           "a"}},
         ByteOrderMark::utf16,
         characterKey(0xFF)},
        {{{"\xFE"}, {"\xFF"}}, ByteOrderMark::utf16, namedKey(keyUnmappable)},
        {{{"\xEF\xBB"
           "a"}},
         ByteOrderMark::none,
         characterKey(0xEF)},  // the start of a mark only
        {{{"\xEF"}}, ByteOrderMark::none, characterKey(0xEF)},
        {{{"abc"}}, ByteOrderMark::none, characterKey('a')},
        {{}, ByteOrderMark::none, namedKey(keyEndOfInput)},
    };
    for (const Case& c : cases) {
        Fixture f(c.reads);
        f.reads->readableNow = true;
        EXPECT_EQ(f.input.takeByteOrderMark(), c.mark);
        EXPECT_EQ(f.input.waitKey(), c.firstKey);
    }
    // A pipe with nothing in it yet: no wait for a person's typing.
    Fixture waiting({{"\xEF\xBB\xBF"}});
    EXPECT_EQ(waiting.input.takeByteOrderMark(), ByteOrderMark::none);
    EXPECT_EQ(waiting.reads->readCount, 0);
}

// A script read in a set: its characters are keys, whole lines still come
// whole, and each character the PC lacks is counted once as dropped.
TEST(RedirectedInput, ScriptInASetCountsTheCharactersThePCLacks) {
    Fixture f({{"caf\xC3\xA9 \xE2\x82\xAC\nplain line\n"}});
    f.input.readScriptAs(charactersOfSet(Charset::utf8));
    EXPECT_EQ(f.input.waitKey(), characterKey('c'));
    EXPECT_EQ(f.input.takePlainRun(), "af");
    EXPECT_EQ(f.input.waitKey(), characterKey(0x82));
    EXPECT_EQ(f.input.takePlainRun(), " ");
    EXPECT_EQ(f.input.waitKey(), namedKey(keyUnmappable));
    EXPECT_EQ(f.input.waitKey(), characterKey(0x0D));
    EXPECT_EQ(f.input.takeDroppedCharacters(), 1u);
    EXPECT_EQ(f.input.takeDroppedCharacters(), 0u);
    EXPECT_EQ(f.input.takePlainLine(), "plain line");
    EXPECT_FALSE(f.input.inputLeftAfterLine(true));
}

}  // namespace
}  // namespace question::test

namespace question::test {
namespace {

// What a script leaves after the key wait's line, counted up to its last
// line that holds anything: empty lines after the end do not count, a line
// of blanks does, and a last line without its line end counts.
TEST(RedirectedInput, LinesLeftAfterTheLastKeyCountUpToTheLastLineWithText) {
    struct Case {
        const char* bytes;  // after the key "k" of the first line
        long left;
    };
    const std::vector<Case> cases = {
        {"k\n", 0},      {"k\n\n\n\r\n", 0},    {"k\nBye.\n", 1},   {"k\n\nBye.\n\n", 2},
        {"k\n \n", 1},   {"k\r\nx\r\n\r\n", 1}, {"k\nx", 1},        {"k\n\n\nx\ny\n\n", 4},
        {"k rest\n", 0}, {"k rest\nx\n", 1},    {"k\rx\r\ry\r", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Fixture f({{c.bytes}});
        EXPECT_EQ(f.input.waitKey().code, 'k');
        EXPECT_EQ(f.input.linesLeftAfterLine(false), c.left);
        EXPECT_EQ(f.input.inputLeftAfterLine(false),
                  std::string_view(c.bytes).find_first_of("\r\n") + 1 <
                      std::string_view(c.bytes).size() - (std::string_view(c.bytes).starts_with("k\r\n") ? 1 : 0));
    }
}

}  // namespace
}  // namespace question::test
