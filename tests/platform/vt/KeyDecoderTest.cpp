#include "platform/vt/KeyDecoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace question {

// Readable keys in failure messages.
static void PrintTo(const Key& key, std::ostream* out) {
    *out << "{code " << key.code;
    // The modifiers are bits that can be set together, so each is tested by itself: Ctrl-Alt-Home
    // prints both.
    if (key.modifiers & modShift) *out << " Shift";
    if (key.modifiers & modAlt) *out << " Alt";
    if (key.modifiers & modCtrl) *out << " Ctrl";
    *out << "}";
}

namespace {

using std::string_literals::operator""s;

// Makes a byte string readable in a failure message. ESC becomes a word and other bytes outside
// 20h..7Eh become hex with a space after them, so that the digits do not run into the text that
// follows: 1B 5B 41 reads "ESC [A", and C3h followed by x reads "\xC3 x".
std::string printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1B) {
            out += "ESC ";
        } else if (byte < 0x20 || byte >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            // High half first, then the low one: A9h gives A and 9.
            out += hex[byte >> 4];
            out += hex[byte & 15];
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The decoder's clock is the test's: bytes arrive at chosen moments, and the
// key source looks again at chosen moments.
using Clock = KeyDecoder::Clock;
// The clock's epoch. Only differences between times matter here, so no test in this file reads the
// real clock or sleeps.
const Clock::time_point start{};
constexpr auto timeout = KeyDecoder::escapeTimeout;
// The last whole millisecond at which a wait is still running: 99 ms for a timeout of 100 ms.
constexpr std::chrono::milliseconds justBefore = KeyDecoder::escapeTimeout - std::chrono::milliseconds(1);

// One call with the whole string, as when a single read returns it. It does not tick, so what the
// decoder cannot settle yet stays pending for the caller to look at.
std::vector<Key> feedWhole(KeyDecoder& decoder, std::string_view bytes) {
    std::vector<Key> keys;
    decoder.feed(bytes, start, keys);
    return keys;
}

// Each byte comes in a feed of its own, but all at the same moment, so no wait can run out between
// them. This tests where the input is cut, not how slowly it comes.
std::vector<Key> feedByteByByte(KeyDecoder& decoder, std::string_view bytes) {
    std::vector<Key> keys;
    for (const char c : bytes) decoder.feed(std::string_view(&c, 1), start, keys);
    return keys;
}

// Starts a fresh decoder, so nothing carries over from an earlier case. The pending check is part
// of the result: bytes still held at the end would not show in the list of keys. As an EXPECT it
// marks the test as failed but still returns the keys, so the caller's comparison is reported too.
std::vector<Key> decodeWhole(std::string_view bytes, DecoderSettings settings = {}) {
    KeyDecoder decoder(settings);
    std::vector<Key> keys = feedWhole(decoder, bytes);
    EXPECT_FALSE(decoder.hasPending()) << printable(bytes);
    return keys;
}

// The counterpart of decodeWhole with a feed for each byte; for the same bytes and settings the
// two must give the same keys.
std::vector<Key> decodeByteByByte(std::string_view bytes, DecoderSettings settings = {}) {
    KeyDecoder decoder(settings);
    std::vector<Key> keys = feedByteByByte(decoder, bytes);
    EXPECT_FALSE(decoder.hasPending()) << printable(bytes);
    return keys;
}

// What a character without a usable PC code gives, and also a byte that is no valid character. It
// is a key like the others, so it takes its place in the order of the input instead of vanishing.
const Key unmappable = namedKey(keyUnmappable);

// A decoder of the family that sends a row: xterm's for the rows every
// terminal sends.
DecoderSettings settingsFor(const KeySequence& row) {
    DecoderSettings settings;
    for (const KeyFamily family : {KeyFamily::xterm, KeyFamily::vt100, KeyFamily::putty})
        if (row.sentBy(family)) {
            settings.family = family;
            break;
        }
    return settings;
}

// ------------------------------------------------------------------ the table

TEST(KeyDecoderTest, EveryTableSequenceDecodesToItsKeyWholeSplitAndWithAlt) {
    for (const KeySequence& row : KeyDecoder::sequences()) {
        // The rows hold what comes after ESC, so the test puts the ESC in front: the row "[A"
        // becomes ESC [ A.
        const std::string bytes = "\x1b"s.append(row.bytes);
        SCOPED_TRACE(printable(bytes));
        // The decoder hands out the key as pcKey makes it, not as the row names it. The cases
        // written by hand further down show the effect: Shift-Left arrives as plain Left.
        const std::vector<Key> expected = {pcKey(row.key())};
        const DecoderSettings settings = settingsFor(row);

        EXPECT_EQ(decodeWhole(bytes, settings), expected);

        // Byte by byte, each a little before the wait would run out: nothing
        // comes out before the final byte, and every start waits its time.
        KeyDecoder decoder(settings);
        std::vector<Key> keys;
        Clock::time_point now = start;
        // Stops before the final byte, which is fed after the loop. For ESC O A the loop feeds ESC
        // and O.
        for (std::size_t index = 0; index + 1 < bytes.size(); ++index) {
            decoder.feed(bytes.substr(index, 1), now, keys);
            EXPECT_TRUE(keys.empty());
            EXPECT_TRUE(decoder.hasPending());
            // The deadline moves with every byte. With 99 ms between bytes the third arrives 198
            // ms after the ESC, long past a wait counted from the first byte, and the sequence
            // must still hold together.
            EXPECT_EQ(decoder.deadline(), now + timeout);
            now += justBefore;
            decoder.tick(now, keys);
            EXPECT_TRUE(keys.empty());
        }
        decoder.feed(bytes.substr(bytes.size() - 1), now, keys);
        EXPECT_EQ(keys, expected);
        EXPECT_FALSE(decoder.hasPending());
        // No deadline means that the key source has no reason to look again before more bytes
        // arrive.
        EXPECT_EQ(decoder.deadline(), std::nullopt);

        // One more ESC in front of a sequence is Alt with its key. The bit is or-ed in, so a row
        // that already has Ctrl keeps it, and a row that already has Alt is unchanged.
        const std::vector<Key> withAlt = {pcKey(Key{row.code, static_cast<std::uint8_t>(row.modifiers | modAlt), {}})};
        EXPECT_EQ(decodeWhole("\x1b" + bytes, settings), withAlt);
        EXPECT_EQ(decodeByteByByte("\x1b" + bytes, settings), withAlt);
    }
}

// A sequence is one key to each family: the rows that list it name every
// family exactly once between them.
TEST(KeyDecoderTest, TableHoldsEachSequenceOnceAndOnlyWholeSequences) {
    std::map<std::string_view, KeyFamilies> families;
    for (const KeySequence& row : KeyDecoder::sequences()) {
        SCOPED_TRACE(printable(row.bytes));
        EXPECT_NE(row.families, 0) << "sent by no terminal";
        EXPECT_EQ(families[row.bytes] & row.families, 0) << "listed twice for a family";
        families[row.bytes] |= row.families;
        ASSERT_GE(row.bytes.size(), 2u);
        EXPECT_TRUE(row.bytes.front() == '[' || row.bytes.front() == 'O');
        const auto last = static_cast<unsigned char>(row.bytes.back());
        EXPECT_TRUE(last >= 0x40 && last <= 0x7E) << "does not end in a final byte";
    }
    for (const auto& [bytes, sentBy] : families)
        EXPECT_EQ(sentBy, everyFamily) << printable(bytes) << " is a key to some families only";
}

// Sequences as real terminals send them, written out by hand: a wrong row in
// the table fails here even though the table walk above agrees with itself.
struct TerminalCase {
    // Names the terminal and the key in the trace of a failure; nothing is decided by it.
    const char* what;
    // With the ESC, unlike the rows of the table. A string built from a plain literal ends at the
    // first NUL, which is why Ctrl-Space is written with the s suffix.
    std::string bytes;
    Key key;
};

const TerminalCase terminalCases[] = {
    {"PuTTY Ctrl-Up (normal cursor mode, calling itself xterm)", "\x1bOA", namedKey(keyUp, modCtrl)},
    {"tmux Up", "\x1b[A", namedKey(keyUp)},
    {"xterm Down", "\x1b[B", namedKey(keyDown)},
    {"xterm Right", "\x1b[C", namedKey(keyRight)},
    {"xterm Left", "\x1b[D", namedKey(keyLeft)},
    {"tmux C-Left", "\x1b[1;5D", namedKey(keyLeft, modCtrl)},
    {"tmux C-Right", "\x1b[1;5C", namedKey(keyRight, modCtrl)},
    {"tmux M-Up", "\x1b[1;3A", namedKey(keyUp, modAlt)},
    {"xterm Shift-Ctrl-Right (Shift does nothing)", "\x1b[1;6C", namedKey(keyRight, modCtrl)},
    {"xterm Shift-Left", "\x1b[1;2D", namedKey(keyLeft)},
    {"xterm Shift-Right", "\x1b[1;2C", namedKey(keyRight)},
    {"xterm Shift-Home", "\x1b[1;2H", namedKey(keyHome)},
    {"xterm Shift-End", "\x1b[1;2F", namedKey(keyEnd)},
    {"xterm Shift-Insert", "\x1b[2;2~", namedKey(keyInsert)},
    {"xterm Shift-Delete", "\x1b[3;2~", namedKey(keyDelete)},
    {"xterm Ctrl-Shift-Left", "\x1b[1;6D", namedKey(keyLeft, modCtrl)},
    {"xterm Ctrl-Shift-End", "\x1b[1;6F", namedKey(keyEnd, modCtrl)},
    {"xterm Shift-Up", "\x1b[1;2A", namedKey(keyUp)},
    {"xterm Shift-PgDn", "\x1b[6;2~", namedKey(keyPageDown)},
    {"xterm Ctrl-Alt-Home", "\x1b[1;7H", namedKey(keyHome, modCtrl | modAlt)},
    {"xterm Meta-Up (Meta is Alt)", "\x1b[1;9A", namedKey(keyUp, modAlt)},
    {"tmux F1", "\x1bOP", namedKey(keyF1)},
    {"tmux F2", "\x1bOQ", namedKey(keyF2)},
    {"tmux F3", "\x1bOR", namedKey(keyF3)},
    {"tmux F4", "\x1bOS", namedKey(keyF4)},
    {"tmux F5", "\x1b[15~", namedKey(keyF5)},
    {"tmux F6", "\x1b[17~", namedKey(keyF6)},
    {"tmux F7", "\x1b[18~", namedKey(keyF7)},
    {"tmux F8", "\x1b[19~", namedKey(keyF8)},
    {"tmux F9", "\x1b[20~", namedKey(keyF9)},
    {"tmux F10", "\x1b[21~", namedKey(keyF10)},
    {"tmux F11", "\x1b[23~", namedKey(keyF11)},
    {"tmux F12", "\x1b[24~", namedKey(keyF12)},
    {"xterm Shift-F1", "\x1b[1;2P", namedKey(keyF1, modShift)},
    {"xterm Alt-F4", "\x1b[1;3S", namedKey(keyF4, modAlt)},
    {"xterm Ctrl-F5", "\x1b[15;5~", namedKey(keyF5, modCtrl)},
    {"xterm Shift-F12", "\x1b[24;2~", namedKey(keyF12, modShift)},
    {"konsole (old) Shift-F1", "\x1bO2P", namedKey(keyF1, modShift)},
    {"tmux Home", "\x1b[1~", namedKey(keyHome)},
    {"tmux End", "\x1b[4~", namedKey(keyEnd)},
    {"xterm Home", "\x1b[H", namedKey(keyHome)},
    {"xterm End", "\x1b[F", namedKey(keyEnd)},
    {"xterm Home (cursor mode)", "\x1bOH", namedKey(keyHome)},
    {"xterm End (cursor mode)", "\x1bOF", namedKey(keyEnd)},
    {"xterm Ctrl-Home", "\x1b[1;5H", namedKey(keyHome, modCtrl)},
    {"xterm Ctrl-End", "\x1b[1;5F", namedKey(keyEnd, modCtrl)},
    {"tmux IC", "\x1b[2~", namedKey(keyInsert)},
    {"tmux DC", "\x1b[3~", namedKey(keyDelete)},
    {"tmux PPage", "\x1b[5~", namedKey(keyPageUp)},
    {"tmux NPage", "\x1b[6~", namedKey(keyPageDown)},
    {"xterm Ctrl-PgUp", "\x1b[5;5~", namedKey(keyPageUp, modCtrl)},
    {"xterm Ctrl-PgDn", "\x1b[6;5~", namedKey(keyPageDown, modCtrl)},
    {"xterm Ctrl-Del", "\x1b[3;5~", namedKey(keyDelete, modCtrl)},
    {"tmux BTab", "\x1b[Z", namedKey(keyShiftTab)},
    {"Linux console F1", "\x1b[[A", namedKey(keyF1)},
    {"Linux console F2", "\x1b[[B", namedKey(keyF2)},
    {"Linux console F3", "\x1b[[C", namedKey(keyF3)},
    {"Linux console F4", "\x1b[[D", namedKey(keyF4)},
    {"Linux console F5", "\x1b[[E", namedKey(keyF5)},
    {"Linux console Shift-F3", "\x1b[25~", namedKey(keyF3, modShift)},
    {"Linux console Shift-F10", "\x1b[34~", namedKey(keyF10, modShift)},
    {"rxvt F1", "\x1b[11~", namedKey(keyF1)},
    {"rxvt F2", "\x1b[12~", namedKey(keyF2)},
    {"rxvt F3", "\x1b[13~", namedKey(keyF3)},
    {"rxvt F4", "\x1b[14~", namedKey(keyF4)},
    {"rxvt Home", "\x1b[7~", namedKey(keyHome)},
    {"rxvt End", "\x1b[8~", namedKey(keyEnd)},
    {"rxvt Shift-Up", "\x1b[a", namedKey(keyUp)},
    {"rxvt Shift-Left", "\x1b[d", namedKey(keyLeft)},
    {"rxvt Shift-Right", "\x1b[c", namedKey(keyRight)},
    {"rxvt Ctrl-Up", "\x1bOa", namedKey(keyUp, modCtrl)},
    {"rxvt Ctrl-Right", "\x1bOc", namedKey(keyRight, modCtrl)},
    {"rxvt Shift-Home", "\x1b[7$", namedKey(keyHome)},
    {"rxvt Shift-End", "\x1b[8$", namedKey(keyEnd)},
    {"rxvt Shift-Insert", "\x1b[2$", namedKey(keyInsert)},
    {"rxvt Shift-Delete", "\x1b[3$", namedKey(keyDelete)},
    {"rxvt Ctrl-Shift-Home", "\x1b[7@", namedKey(keyHome, modCtrl)},
    {"rxvt Ctrl-End", "\x1b[8^", namedKey(keyEnd, modCtrl)},
    {"rxvt Ctrl-Del", "\x1b[3^", namedKey(keyDelete, modCtrl)},
    {"rxvt Ctrl-Shift-PgUp", "\x1b[5@", namedKey(keyPageUp, modCtrl)},
    {"rxvt Ctrl-F1", "\x1b[11^", namedKey(keyF1, modCtrl)},
    {"rxvt Shift-F11", "\x1b[23$", namedKey(keyF11, modShift)},
    {"rxvt Alt-Left", "\x1b\x1b[D", namedKey(keyLeft, modAlt)},
    {"xterm Alt-Up (metaSendsEscape)", "\x1b\x1b[A", namedKey(keyUp, modAlt)},
    {"tmux KPEnter (keypad mode)", "\x1bOM", characterKey(13)},
    {"tmux KP0", "\x1bOp", characterKey('0')},
    {"tmux KP1", "\x1bOq", characterKey('1')},
    {"tmux KP2", "\x1bOr", characterKey('2')},
    {"tmux KP3", "\x1bOs", characterKey('3')},
    {"tmux KP4", "\x1bOt", characterKey('4')},
    {"tmux KP5", "\x1bOu", characterKey('5')},
    {"tmux KP6", "\x1bOv", characterKey('6')},
    {"tmux KP7", "\x1bOw", characterKey('7')},
    {"tmux KP8", "\x1bOx", characterKey('8')},
    {"tmux KP9", "\x1bOy", characterKey('9')},
    {"tmux KP*", "\x1bOj", characterKey('*')},
    {"tmux KP+", "\x1bOk", characterKey('+')},
    {"tmux KP-", "\x1bOm", characterKey('-')},
    {"tmux KP.", "\x1bOn", characterKey('.')},
    {"tmux KP/", "\x1bOo", characterKey('/')},
    {"Linux console keypad + (VT220 comma)", "\x1bOl", characterKey('+')},
    {"VT220 keypad equals", "\x1bOX", characterKey('=')},
    {"xterm Shift-KPEnter", "\x1bO2M", characterKey(13)},
    {"xterm Ctrl-KPEnter is Ctrl-J", "\x1bO5M", characterKey(10)},
    {"xterm Ctrl-KPEnter, CSI form", "\x1b[1;5M", characterKey(10)},
    {"xterm Alt-KPEnter", "\x1bO3M", characterKey(13, modAlt)},
    {"xterm Shift-KP1", "\x1bO2q", characterKey('1')},
    {"xterm Alt-KP1", "\x1b[1;3q", characterKey('1', modAlt)},
    {"Alt-x", "\x1bx", characterKey('x', modAlt)},
    {"Alt-1",
     "\x1b"
     "1",
     characterKey('1', modAlt)},
    {"Alt-=", "\x1b=", characterKey('=', modAlt)},
    {"Alt-Backspace", "\x1b\x7f", characterKey(8, modAlt)},
    {"Alt-Enter", "\x1b\r", characterKey(13, modAlt)},
    {"Alt-e acute", "\x1b\xc3\xa9", characterKey(0x82, modAlt)},
    {"Ctrl-B", "\x02", characterKey(2)},
    {"Ctrl-C", "\x03", characterKey(3)},
    {"Ctrl-T", "\x14", characterKey(20)},
    {"Ctrl-U", "\x15", characterKey(21)},
    {"Ctrl-Space", "\x00"s, namedKey(keyCtrl2)},
    {"Enter", "\r", characterKey(13)},
    {"Ctrl-Enter (line feed)", "\n", characterKey(10)},
    {"Tab", "\t", characterKey(9)},
    {"Backspace (DEL is the erase character)", "\x7f", characterKey(8)},
    {"Ctrl-Backspace (BS is not)", "\x08", characterKey(127)},
    {"letter", "a", characterKey('a')},
    {"tilde", "~", characterKey('~')},
    {"e acute", "\xc3\xa9", characterKey(0x82)},
    {"u diaeresis", "\xc3\xbc", characterKey(0x81)},
    {"pound sign", "\xc2\xa3", characterKey(0x9C)},
    {"sharp s", "\xc3\x9f", characterKey(0xE1)},
    {"box drawing horizontal", "\xe2\x94\x80", characterKey(0xC4)},
    {"full block", "\xe2\x96\x88", characterKey(0xDB)},
    {"no-break space", "\xc2\xa0", characterKey(0xFF)},
};

TEST(KeyDecoderTest, RealTerminalSequences) {
    for (const TerminalCase& c : terminalCases) {
        SCOPED_TRACE(std::string(c.what) + ": " + printable(c.bytes));
        // A list of exactly one key: a sequence that gave its key and then leaked a byte as text
        // would fail as well.
        EXPECT_EQ(decodeWhole(c.bytes), std::vector<Key>{c.key});
        EXPECT_EQ(decodeByteByByte(c.bytes), std::vector<Key>{c.key});
    }
}

// The keypad in application mode as each family sends it, written out: KP1
// + 2 - 3 * 4 / 5 Enter, and the function keys the families send instead.
TEST(KeyDecoderTest, KeypadOfEachFamily) {
    // The two strings type the same line. Digits and Enter are the same letters in both; the signs
    // differ: the Linux console sends l, S, R and Q for + - * /, where xterm sends k, m, j and o.
    const std::string linuxKeypad = "\x1bOq\x1bOl\x1bOr\x1bOS\x1bOs\x1bOR\x1bOt\x1bOQ\x1bOu\x1bOM";
    const std::string xtermKeypad = "\x1bOq\x1bOk\x1bOr\x1bOm\x1bOs\x1bOj\x1bOt\x1bOo\x1bOu\x1bOM";
    // Turns text into unmodified character keys, one for each byte; the carriage return at the end
    // of the line becomes key 13, Enter.
    auto typed = [](std::string_view text) {
        std::vector<Key> keys;
        for (const char c : text) keys.push_back(characterKey(static_cast<std::uint8_t>(c)));
        return keys;
    };
    const std::vector<Key> keypadLine = typed("1+2-3*4/5\r");
    struct Case {
        const char* what;
        KeyFamily family;
        std::string bytes;
        std::vector<Key> keys;
    };
    // The same Linux bytes stand here twice, and only the family changes the result: SS3 S, R and
    // Q are - * / to a VT100 decoder and F4, F3 and F2 to an xterm one. xterm's own letters for
    // the signs mean the same to both. With the wrong family the "-5" of the console would lose
    // its sign and be read as 5.
    const Case cases[] = {
        {"the Linux console's keypad", KeyFamily::vt100, linuxKeypad, keypadLine},
        {"xterm's keypad", KeyFamily::xterm, xtermKeypad, keypadLine},
        {"xterm's keypad to a VT100 decoder", KeyFamily::vt100, xtermKeypad, keypadLine},
        // To xterm SS3 Q-S are F2-F4, which do nothing; SS3 l is + to both.
        {"the Linux console's keypad to an xterm decoder", KeyFamily::xterm, linuxKeypad,
         {characterKey('1'), characterKey('+'), characterKey('2'), namedKey(keyF4), characterKey('3'),
          namedKey(keyF3), characterKey('4'), namedKey(keyF2), characterKey('5'), characterKey('\r')}},
        {"the Linux console's F1-F4", KeyFamily::vt100, "\x1b[[A\x1b[[B\x1b[[C\x1b[[D",
         {namedKey(keyF1), namedKey(keyF2), namedKey(keyF3), namedKey(keyF4)}},
        {"xterm's F1-F4", KeyFamily::xterm, "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {namedKey(keyF1), namedKey(keyF2), namedKey(keyF3), namedKey(keyF4)}},
        // A level typed on the keypad keeps its sign.
        {"-5 on the Linux console's keypad", KeyFamily::vt100, "\x1bOS\x1bOu\x1bOM", typed("-5\r")},
        {"-5 on xterm's keypad", KeyFamily::xterm, "\x1bOm\x1bOu\x1bOM", typed("-5\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecoderSettings settings;
        settings.family = c.family;
        EXPECT_EQ(decodeWhole(c.bytes, settings), c.keys);
        EXPECT_EQ(decodeByteByByte(c.bytes, settings), c.keys);
    }
}

// With cursor keys in normal mode, as the program sets it, SS3 A-D come
// only from PuTTY, for Ctrl with an arrow, under TERM=xterm and TERM=putty;
// the VT100 family keeps them the arrows. CSI A-D are the arrows to all.
TEST(KeyDecoderTest, SsThreeArrowsArePuttysCtrlArrowsToXtermAndPutty) {
    const std::string arrows = "\x1bOA\x1bOB\x1bOC\x1bOD\x1b[A\x1b[B\x1b[C\x1b[D";
    const std::vector<Key> plain = {namedKey(keyUp), namedKey(keyDown), namedKey(keyRight), namedKey(keyLeft)};
    std::vector<Key> withCtrl;
    for (const Key& key : plain) withCtrl.push_back(pcKey(Key{key.code, modCtrl, {}}));
    auto then = [](std::vector<Key> first, const std::vector<Key>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const std::pair<KeyFamily, std::vector<Key>> cases[] = {
        {KeyFamily::xterm, then(withCtrl, plain)},
        {KeyFamily::putty, then(withCtrl, plain)},
        {KeyFamily::vt100, then(plain, plain)},
    };
    for (const auto& [family, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(family));
        DecoderSettings settings;
        settings.family = family;
        EXPECT_EQ(decodeWhole(arrows, settings), expected);
        EXPECT_EQ(decodeByteByByte(arrows, settings), expected);
        // Alt with them, and the older modifier form, still work.
        EXPECT_EQ(decodeWhole("\x1b\x1bOD", settings),
                  std::vector<Key>{pcKey(Key{keyLeft, static_cast<std::uint8_t>(expected[3].modifiers | modAlt), {}})});
        EXPECT_EQ(decodeWhole("\x1bO5D", settings), std::vector<Key>{namedKey(keyLeft, modCtrl)});
    }
    // PuTTY's keypad is the VT100's: SS3 Q-S are / * -.
    DecoderSettings putty;
    putty.family = KeyFamily::putty;
    EXPECT_EQ(decodeWhole("\x1bOQ\x1bOR\x1bOS", putty),
              (std::vector<Key>{characterKey('/'), characterKey('*'), characterKey('-')}));
}

// xterm's modifier parameter, written out: 1 + (Shift 1 | Alt 2 | Ctrl 4).
const std::pair<int, std::uint8_t> xtermModifierCases[] = {
    {2, modShift},           {3, modAlt},           {4, modShift | modAlt},           {5, modCtrl},
    {6, modCtrl | modShift}, {7, modCtrl | modAlt}, {8, modCtrl | modAlt | modShift},
};

// Builds the modifier forms from the plain rows instead of listing them, so a row added to the
// table is tested with its modifiers at once.
TEST(KeyDecoderTest, ModifierFormsOfEveryUnmodifiedRow) {
    for (const KeySequence& row : KeyDecoder::sequences()) {
        // Rows that already carry a modifier would get a second one, and the Linux console's [[
        // form takes a single byte after it, which leaves no room for a parameter.
        if (row.modifiers != 0 || row.bytes.starts_with("[[")) continue;
        const std::string_view bytes = row.bytes;
        const bool numbered = bytes.back() == '~';
        // What stands between the introducer and the final byte: "15" for "[15~". For "[A" it is
        // empty and is not used.
        const std::string number(bytes.substr(1, bytes.size() - 2));
        const DecoderSettings settings = settingsFor(row);
        for (const auto& [parameter, modifiers] : xtermModifierCases) {
            // A numbered key keeps its number, and a letter key gets 1 in its place: with
            // parameter 5 the row "[15~" gives ESC [15;5~ and "[A" gives ESC [1;5A. Rows that
            // begin with O are sent in the CSI form too, so "OP" gives ESC [1;5P.
            const std::string sequence = numbered ? "\x1b[" + number + ";" + std::to_string(parameter) + "~"
                                                  : "\x1b[1;" + std::to_string(parameter) + bytes.back();
            SCOPED_TRACE(printable(sequence));
            const std::vector<Key> expected = {pcKey(Key{row.code, modifiers, {}})};
            EXPECT_EQ(decodeWhole(sequence, settings), expected);
            EXPECT_EQ(decodeByteByByte(sequence, settings), expected);
        }
        if (numbered) {
            // rxvt has no parameter for modifiers; it changes the final byte instead. The row
            // "[7~" with ^ becomes ESC [7^, which is Ctrl-Home.
            const std::pair<char, std::uint8_t> rxvtSuffixes[] = {
                {'$', modShift}, {'^', modCtrl}, {'@', modCtrl | modShift}};
            for (const auto& [suffix, modifiers] : rxvtSuffixes) {
                const std::string sequence = "\x1b[" + number + suffix;
                SCOPED_TRACE(printable(sequence));
                const std::vector<Key> expected = {pcKey(Key{row.code, modifiers, {}})};
                EXPECT_EQ(decodeWhole(sequence), expected);
                EXPECT_EQ(decodeByteByByte(sequence), expected);
            }
        }
    }
}

// ------------------------------------------------------------ split input

TEST(KeyDecoderTest, StreamSplitAnywhereDecodesAlike) {
    // Plain letters, sequences and characters of two, three and four bytes follow each other
    // without a gap, so the decoder has to find every end by itself. There are thirteen items but
    // twelve keys: ESC [99~ is no known key and leaves nothing behind.
    const std::string stream =
        "a\x1b[1;5D\xc3\xa9\x1bOPb\x1b[3~\x1b\x1b[A\x1bx\xe2\x94\x80\x1b[99~\x1b[7$\xf0\x9f\x98\x80\r"s;
    const std::vector<Key> expected = {
        characterKey('a'),
        namedKey(keyLeft, modCtrl),
        characterKey(0x82),
        namedKey(keyF1),
        characterKey('b'),
        namedKey(keyDelete),
        namedKey(keyUp, modAlt),
        characterKey('x', modAlt),
        characterKey(0xC4),
        namedKey(keyHome),
        unmappable,
        characterKey(13),
    };
    EXPECT_EQ(decodeWhole(stream), expected);
    EXPECT_EQ(decodeByteByByte(stream), expected);
    // Tries every cut inside the stream, also those within a sequence or a UTF-8 character. The
    // second part comes 99 ms after the first, just inside the wait, so a cut right after an ESC
    // must not turn it into the Esc key.
    for (std::size_t split = 1; split < stream.size(); ++split) {
        SCOPED_TRACE(split);
        KeyDecoder decoder;
        std::vector<Key> keys;
        decoder.feed(std::string_view(stream).substr(0, split), start, keys);
        decoder.feed(std::string_view(stream).substr(split), start + justBefore, keys);
        EXPECT_EQ(keys, expected);
        EXPECT_FALSE(decoder.hasPending());
    }
}

TEST(KeyDecoderTest, Utf8CharacterSplitAcrossFeedsWaitsForItsBytes) {
    const std::pair<std::string, Key> cases[] = {
        {"\xc3\xa9", characterKey(0x82)},
        {"\xe2\x94\x80", characterKey(0xC4)},
        {"\xe2\x82\xac", unmappable},      // euro sign
        {"\xf0\x9f\x98\x80", unmappable},  // an emoji: four bytes
    };
    for (const auto& [bytes, key] : cases) {
        // Every cut that leaves at least one byte on each side: one for the two-byte character,
        // three for the emoji.
        for (std::size_t split = 1; split < bytes.size(); ++split) {
            SCOPED_TRACE(printable(bytes) + " split at " + std::to_string(split));
            KeyDecoder decoder;
            std::vector<Key> keys;
            decoder.feed(bytes.substr(0, split), start, keys);
            EXPECT_TRUE(keys.empty());
            EXPECT_TRUE(decoder.hasPending());
            // Pending without a deadline. A started character cannot be a key by itself, so there
            // is nothing for a timeout to decide, unlike an ESC. Code that waits for input must
            // not take hasPending() to mean that a deadline is set.
            EXPECT_EQ(decoder.deadline(), std::nullopt);
            // However long the rest takes, the character waits for it.
            decoder.tick(start + std::chrono::hours(1), keys);
            EXPECT_TRUE(keys.empty());
            decoder.feed(bytes.substr(split), start + std::chrono::hours(1), keys);
            EXPECT_EQ(keys, std::vector<Key>{key});
            EXPECT_FALSE(decoder.hasPending());
        }
    }
}

// ------------------------------------------------------------ Esc

TEST(KeyDecoderTest, LoneEscIsEscWhenNothingFollowsWithinTheTimeout) {
    // The one place that pins the length of the wait; the other tests reckon from the constant and
    // would follow a change of it.
    EXPECT_EQ(KeyDecoder::escapeTimeout, std::chrono::milliseconds(100));
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b", start, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.hasPending());
    EXPECT_EQ(decoder.deadline(), start + timeout);
    decoder.tick(start + justBefore, keys);
    EXPECT_TRUE(keys.empty());
    // The limit itself counts as run out: nothing at 99 ms, the Esc key at 100 ms.
    decoder.tick(start + timeout, keys);
    EXPECT_EQ(keys, std::vector<Key>{characterKey(27)});
    EXPECT_FALSE(decoder.hasPending());
    EXPECT_EQ(decoder.deadline(), std::nullopt);

    // After the timeout the next byte is a key of its own, not Alt with it.
    decoder.feed("x", start + timeout, keys);
    // The first key is still in the list because feed() and tick() add to the vector and do not
    // clear it. The inner parentheses keep the commas of the list from being read as further macro
    // arguments.
    EXPECT_EQ(keys, (std::vector<Key>{characterKey(27), characterKey('x')}));
}

// The second ESC comes at 99 ms, which puts the deadline at 199 ms. A look at 100 ms must give
// nothing, and the one at 199 ms gives a single Alt-Esc, not two Esc keys.
TEST(KeyDecoderTest, EscEscTimesOutToAltEsc) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b", start, keys);
    decoder.feed("\x1b", start + justBefore, keys);
    EXPECT_TRUE(keys.empty());
    // The wait runs from the byte that came last.
    EXPECT_EQ(decoder.deadline(), start + justBefore + timeout);
    decoder.tick(start + timeout, keys);
    EXPECT_TRUE(keys.empty());
    decoder.tick(start + justBefore + timeout, keys);
    EXPECT_EQ(keys, std::vector<Key>{characterKey(27, modAlt)});
    EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoderTest, EscFollowedWithinTheTimeoutByAKeyIsAltWithIt) {
    const std::pair<std::string, std::vector<Key>> cases[] = {
        {"x", {characterKey('x', modAlt)}},
        {"Y", {characterKey('Y', modAlt)}},  // X, P, ], ^ and _ may begin a reply string: they wait
        {"[A", {namedKey(keyUp)}},  // a sequence that arrived in two reads
        {"\x1b[A", {namedKey(keyUp, modAlt)}},
        {"\x1bOP", {namedKey(keyF1, modAlt)}},
        {"\x1b[1;5D", {namedKey(keyLeft, modAlt | modCtrl)}},
        {"\x1bx", {characterKey(27, modAlt), characterKey('x')}},
        {"\xc3\xa9", {characterKey(0x82, modAlt)}},
        {"\x7f", {characterKey(8, modAlt)}},
        {"\x00"s, {namedKey(keyCtrl2, modAlt)}},
        {"\x80", {namedKey(keyUnmappable, modAlt)}},
    };
    for (const auto& [after, expected] : cases) {
        SCOPED_TRACE(printable(after));
        KeyDecoder decoder;
        std::vector<Key> keys;
        decoder.feed("\x1b", start, keys);
        decoder.tick(start + justBefore, keys);
        decoder.feed(after, start + justBefore, keys);
        EXPECT_EQ(keys, expected);
        EXPECT_FALSE(decoder.hasPending());
    }
}

TEST(KeyDecoderTest, StartedSequenceWaitsForItsNextByteUpToTheTimeoutEachTime) {
    // Where a sequence is begun and what completes it. After ESC [M the decoder needs three more
    // bytes, the body of a mouse report, so that case ends with no key at all.
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b[", "A"},   {"\x1bO", "A"},  {"\x1b\x1b[", "A"}, {"\x1b\x1bO", "P"}, {"\x1b[1;", "5D"},
        {"\x1b[15", "~"}, {"\x1b[[", "A"}, {"\x1b[7", "$"},    {"\x1bO", "M"},     {"\x1b[M", " !!"},
    };
    for (const auto& [begun, rest] : cases) {
        SCOPED_TRACE(printable(begun));
        KeyDecoder decoder;
        std::vector<Key> keys;
        // Each byte comes a little before the wait for it would end.
        Clock::time_point now = start;
        // The times add up: the four bytes of ESC [1; come at 0, 99, 198 and 297 ms, the last
        // deadline is 397 ms, and the rest is fed at 396 ms.
        for (const char c : begun) {
            decoder.feed(std::string_view(&c, 1), now, keys);
            EXPECT_EQ(decoder.deadline(), now + timeout);
            now += justBefore;
            decoder.tick(now, keys);
        }
        EXPECT_TRUE(keys.empty());
        EXPECT_TRUE(decoder.hasPending());
        decoder.feed(rest, now, keys);
        EXPECT_FALSE(decoder.hasPending());
        // The expected keys come from decoding the joined bytes in one go. So this test says only
        // that slowness changes nothing; which key is right is settled by the cases written by
        // hand.
        EXPECT_EQ(keys, decodeWhole(begun + rest));
    }
}

// What is left of a sequence when its wait runs out, and what the text typed
// after it then gives: none of the text is lost.
TEST(KeyDecoderTest, UnfinishedSequenceTimesOutAndTheBytesAfterItAreKeysAgain) {
    // ESC [ and ESC O may have been typed as Alt with that character, so they become that key, and
    // a further ESC in front changes nothing. Once another byte has followed, no typed key
    // explains the bytes and they are dropped without a key.
    const std::pair<std::string, std::vector<Key>> cases[] = {
        {"\x1b[", {characterKey('[', modAlt)}},  // Alt-[
        {"\x1bO", {characterKey('O', modAlt)}},  // Alt-Shift-O
        {"\x1b\x1b[", {characterKey('[', modAlt)}},
        {"\x1b\x1bO", {characterKey('O', modAlt)}},
        {"\x1b[1", {}},
        {"\x1b[1;", {}},
        {"\x1b[15;5", {}},
        {"\x1b[[", {}},
        {"\x1bO5", {}},
        {"\x1b[M", {}},  // an X10 mouse report cut short
        {"\x1b[M !", {}},
        {"\x1b[<0;10", {}},  // an SGR mouse report cut short
        {"\x1b\x1b[1;", {}},
    };
    // Chosen to be swallowed if the decoder were still inside a sequence: digits are parameters,
    // the space is an intermediate byte and M is a final byte, so "123 M" would vanish after a
    // stale ESC [.
    const std::string typed = "123 Main St\r";
    std::vector<Key> typedKeys;
    for (const char c : typed) typedKeys.push_back(characterKey(static_cast<std::uint8_t>(c)));
    for (const auto& [begun, expected] : cases) {
        SCOPED_TRACE(printable(begun));
        KeyDecoder decoder;
        std::vector<Key> keys;
        decoder.feed(begun, start, keys);
        EXPECT_TRUE(keys.empty());
        decoder.tick(start + justBefore, keys);
        EXPECT_TRUE(keys.empty());
        decoder.tick(start + timeout, keys);
        EXPECT_EQ(keys, expected);
        EXPECT_FALSE(decoder.hasPending());
        EXPECT_EQ(decoder.deadline(), std::nullopt);
        decoder.feed(typed, start + timeout + std::chrono::milliseconds(1), keys);
        // The list holds whatever the timeout gave, then the whole typed line, in that order.
        std::vector<Key> all = expected;
        all.insert(all.end(), typedKeys.begin(), typedKeys.end());
        EXPECT_EQ(keys, all);
    }
}

// Alt with a character that is still arriving waits for it, as the character
// does alone.
TEST(KeyDecoderTest, AltWithASplitUtf8CharacterWaitsWithoutTimeout) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    // The ESC alone would have a deadline. The lead byte after it settles that it is Alt, so what
    // remains is the wait for a character, which has none.
    decoder.feed("\x1b\xc3", start, keys);
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    decoder.tick(start + std::chrono::seconds(10), keys);
    EXPECT_TRUE(keys.empty());
    decoder.feed("\xa9", start + std::chrono::seconds(10), keys);
    EXPECT_EQ(keys, std::vector<Key>{characterKey(0x82, modAlt)});
}

// ------------------------------------------------------------ unknown and broken sequences

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
    // These are recognised as sequences by their shape and must disappear up to their last byte.
    // The mouse report with FFh and C3h is the sharpest case: its three bytes are taken raw, for
    // if C3h were read as the start of a UTF-8 character, the z after it would be lost.
    const std::string unknown[] = {
        "\x1b[99~",         // no such key number
        "\x1b[22~",         // the gap between F10 and F11
        "\x1b[200~",        // bracketed paste start
        "\x1b[?1;2c",       // a device attributes reply
        "\x1b[I",           // focus in
        "\x1b[E",           // keypad 5 (Begin)
        "\x1b[1;99A",       // modifier out of range
        "\x1b[2;5A",        // a letter key with a number other than 1
        "\x1b[3;5;7~",      // too many parameters
        "\x1b[>4;1m",       // a private parameter string
        "\x1b[1 q",         // an intermediate byte
        "\x1b[[Z",          // the Linux console form with an unknown letter
        "\x1b[[5",          // ... with a digit: one byte all the same
        "\x1bOz",           // SS3 with an unknown final byte
        "\x1bO5z",          // ... in the older modifier form
        "\x1b[5a",          // rxvt's Shift-Up takes no further modifiers
        "\x1b[27;5;13~",    // xterm's modifyOtherKeys
        "\x1b[13;5u",       // a CSI u key
        "\x1b\x1b[99~",     // an unknown sequence after ESC
        "\x1b[M !!",        // an X10 mouse report: button 1 at column 1, row 1
        "\x1b[M#\xff\xc3",  // ... released, far right: its bytes are any bytes
        "\x1b[M`**",        // ... the wheel
        "\x1b[<0;10;5M",    // an SGR mouse report, pressed
        "\x1b[<0;10;5m",    // ... released
        "\x1b[<64;3;200M",  // ... the wheel
        "\x1b[32;10;5M",    // an urxvt mouse report
    };
    for (const std::string& sequence : unknown) {
        SCOPED_TRACE(printable(sequence));
        const std::vector<Key> expected = {characterKey('a'), characterKey('z')};
        // The letters on both sides show either mistake: a sequence ended too early leaks keys
        // between them, and one ended too late swallows the z.
        EXPECT_EQ(decodeWhole("a" + sequence + "z"), expected);
        EXPECT_EQ(decodeByteByByte("a" + sequence + "z"), expected);
    }
}

// The strings a terminal sends in reply (a late answer to a shell's query,
// arriving as type-ahead) are dropped whole, whatever they hold.
TEST(KeyDecoderTest, ReplyStringsAreDroppedWholeUpToTheirEnd) {
    const std::string replies[] = {
        "\x1b]11;rgb:0000/0000/0000\x1b\\",  // OSC: a background colour, ended by ST
        "\x1b]11;rgb:0000/0000/0000\x07",      // ... ended by BEL, which rings no bell
        "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",
        "\x1bP>|tmux 3.3a\x1b\\",              // DCS: tmux's version
        "\x1bP1$r0;1m\x1b\\",                  // ... a DECRQSS reply, its bytes look like CSI's
        "\x1bP1+r6b637575=1b4f41\x1b\\",       // ... XTGETTCAP
        "\x1b_Gi=31;OK\x1b\\",                 // APC: a graphics reply
        "\x1b^privacy\x1b\\",                  // PM
        "\x1bXstart of string\x1b\\",          // SOS
        "\x1bP\x07still the string\x1b\\",     // BEL ends only an OSC
        "\x1b]\xc3\xa9\x9c\x1b\\",            // 9Ch is a UTF-8 byte, not ST, in UTF-8
        "\x1b]\x1b\\",                          // an empty one
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(printable(reply));
        const std::vector<Key> expected = {characterKey('a'), characterKey('z')};
        EXPECT_EQ(decodeWhole("a" + reply + "z"), expected);
        EXPECT_EQ(decodeByteByByte("a" + reply + "z"), expected);
        for (std::size_t split = 1; split < reply.size() + 1; ++split) {
            KeyDecoder decoder;
            std::vector<Key> keys;
            const std::string stream = "a" + reply + "z";
            decoder.feed(std::string_view(stream).substr(0, split), start, keys);
            decoder.feed(std::string_view(stream).substr(split), start + justBefore, keys);
            EXPECT_EQ(keys, expected) << "split at " << split;
            EXPECT_FALSE(decoder.hasPending());
        }
    }

    // In a set whose 9Ch is a control, it is ST; in another it is a character.
    DecoderSettings latin1;
    latin1.charset = Charset::latin1;
    EXPECT_EQ(decodeWhole("\x1b]11;?\x9cz", latin1), std::vector<Key>{characterKey('z')});
    DecoderSettings cp437;
    cp437.charset = Charset::cp437;
    EXPECT_EQ(decodeWhole("\x1b]11;?\x9cz\x1b\\y", cp437), std::vector<Key>{characterKey('y')});

    // An ESC that does not make ST ends the string and is a key's start.
    EXPECT_EQ(decodeWhole("\x1b]11;rgb\x1b[A"), std::vector<Key>{namedKey(keyUp)});
}

TEST(KeyDecoderTest, ReplyStringThatNeverEndsIsOverAtItsBoundOrItsWait) {
    // Past the bound, the bytes are keys again.
    const std::string endless = "\x1b]" + std::string(KeyDecoder::maxControlStringLength, '1');
    EXPECT_EQ(decodeWhole(endless + "z"), std::vector<Key>{characterKey('z')});
    EXPECT_EQ(decodeByteByByte(endless + "z"), std::vector<Key>{characterKey('z')});
    EXPECT_EQ(decodeWhole("\x1bP" + std::string(KeyDecoder::maxControlStringLength - 1, 'q') + "z\x1b\\"),
              std::vector<Key>{});

    // One that stops short is over when its wait runs out, the bytes that
    // came with it dropped; what follows is keys.
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b]11;rgb:00", start, keys);
    EXPECT_TRUE(decoder.hasPending());
    EXPECT_EQ(decoder.deadline(), start + timeout);
    decoder.feed("00/", start + justBefore, keys);  // each byte waits its time anew
    decoder.tick(start + timeout, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.hasPending());
    decoder.tick(start + justBefore + timeout, keys);
    EXPECT_FALSE(decoder.hasPending());
    decoder.feed("z", start + 3 * timeout, keys);
    EXPECT_EQ(keys, std::vector<Key>{characterKey('z')});

    // A string's ESC left alone at the end of its wait belongs to it.
    KeyDecoder stopped;
    keys.clear();
    stopped.feed("\x1bPabc\x1b", start, keys);
    EXPECT_TRUE(keys.empty());
    stopped.tick(start + timeout, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(stopped.hasPending());

    // The introducer alone, with nothing after it in time, is Alt with its
    // character, as ESC [ is.
    for (const char introducer : {']', 'P', '_', '^', 'X'}) {
        KeyDecoder alone;
        keys.clear();
        const char bytes[] = {'\x1b', introducer};
        alone.feed(std::string_view(bytes, 2), start, keys);
        EXPECT_TRUE(keys.empty());
        EXPECT_EQ(alone.deadline(), start + timeout);
        alone.tick(start + timeout, keys);
        EXPECT_EQ(keys, std::vector<Key>{pcKey(characterKey(static_cast<std::uint8_t>(introducer), modAlt))})
            << introducer;
    }
}

TEST(KeyDecoderTest, BrokenSequenceIsDroppedAndTheByteThatBrokeItDecoded) {
    // A byte that cannot be part of a sequence ends it. In the first case ESC [12 is thrown away
    // and the second ESC starts over, so Up comes out whole. The breaking byte is decoded, not
    // dropped with the rest, which is how the Enter after ESC [1;5 survives.
    const std::pair<std::string, std::vector<Key>> cases[] = {
        {"\x1b[12\x1b[A", {namedKey(keyUp)}},
        {"\x1b[1;5\r", {characterKey(13)}},
        {"\x1b[[\r", {characterKey(13)}},
        {"\x1bO5\x1bOP", {namedKey(keyF1)}},
        // ESC [ or ESC O before what no sequence holds was Alt with [ or O.
        {"\x1b[\r", {characterKey('[', modAlt), characterKey(13)}},
        {"\x1bO\x01", {characterKey('O', modAlt), characterKey(1)}},
        {"\x1b[\x1b[B", {characterKey('[', modAlt), namedKey(keyDown)}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(printable(bytes));
        EXPECT_EQ(decodeWhole(bytes), expected);
        EXPECT_EQ(decodeByteByByte(bytes), expected);
    }
}

TEST(KeyDecoderTest, OverlongSequenceIsDroppedToItsFinalByte) {
    // The longest sequence still taken: 32 bytes in all, leading zeros of
    // the modifier included.
    const std::string longest = "\x1b[1;" + std::string(26, '0') + "5D";
    // Ties the count to the decoder's constant: 4 bytes up to the semicolon, 26 zeros and 2 at the
    // end make 32. If the limit changes, this stops the test before the cases below mislead.
    ASSERT_EQ(longest.size(), KeyDecoder::maxSequenceLength);
    EXPECT_EQ(decodeWhole(longest), std::vector<Key>{namedKey(keyLeft, modCtrl)});
    EXPECT_EQ(decodeByteByByte(longest), std::vector<Key>{namedKey(keyLeft, modCtrl)});

    // One zero more makes 33 bytes. The sequence gives no key, but its D is still recognised as
    // the end, so the z that follows is typed text.
    const std::string tooLong = "\x1b[1;" + std::string(27, '0') + "5D";
    EXPECT_EQ(decodeWhole(tooLong + "z"), std::vector<Key>{characterKey('z')});
    EXPECT_EQ(decodeByteByByte(tooLong + "z"), std::vector<Key>{characterKey('z')});

    // 2003 bytes without a final byte, far beyond the limit. The decoder has to go on dropping,
    // and stay pending, until an end comes.
    const std::string endless = "\x1b[" + std::string(1000, '1') + ";" + std::string(1000, '2');
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(endless, start, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.hasPending());
    // The A ends the overlong sequence and is dropped with it; only the z after it is a key.
    decoder.feed("A", start + justBefore, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(decoder.hasPending());
    decoder.feed("z", start + justBefore, keys);
    EXPECT_EQ(keys, std::vector<Key>{characterKey('z')});

    // One that stops short is over when its wait runs out: the next byte,
    // a final byte though it is, is a key.
    KeyDecoder stopped;
    // The list is shared with the decoder above, which left its z in it.
    keys.clear();
    stopped.feed(endless, start, keys);
    // Bytes that are only being dropped restart the wait as well, so the dropping cannot go on for
    // ever when the input stops.
    EXPECT_EQ(stopped.deadline(), start + timeout);
    stopped.tick(start + timeout, keys);
    EXPECT_FALSE(stopped.hasPending());
    stopped.feed("A", start + timeout, keys);
    EXPECT_EQ(keys, std::vector<Key>{characterKey('A')});

    // A byte that no sequence holds ends the dropping and counts as itself.
    EXPECT_EQ(decodeWhole("\x1b[" + std::string(100, '1') + "\r"), std::vector<Key>{characterKey(13)});
}

// ------------------------------------------------------------ characters

TEST(KeyDecoderTest, CodePointsWithoutAPcCharacterAreUnmappable) {
    const std::string characters[] = {
        "\xe2\x82\xac",      // euro sign
        "\xc5\x82",          // l with stroke
        "\xe4\xb8\xad",      // a CJK ideograph
        "\xf0\x9f\x98\x80",  // an emoji
        "\xc2\x80",          // a C1 control
        // The glyphs of control codes would act as the key of their code
        // (a heart is Ctrl-C, a note Enter, the house DEL).
        "\xe2\x99\xa5",
        "\xe2\x99\xaa",
        "\xe2\x97\x98",
        "\xe2\x8c\x82",
        "\xe2\x98\xba",
    };
    for (const std::string& character : characters) {
        SCOPED_TRACE(printable(character));
        // One key for the whole character, though it has two to four bytes, and the x after it
        // shows that the decoder is back in step. Invalid bytes, in contrast, give a key each.
        EXPECT_EQ(decodeWhole(character + "x"), (std::vector<Key>{unmappable, characterKey('x')}));
        EXPECT_EQ(decodeByteByByte(character + "x"), (std::vector<Key>{unmappable, characterKey('x')}));
    }
}

TEST(KeyDecoderTest, InvalidUtf8IsOneUnmappableKeyPerByte) {
    // A byte that cannot begin or continue a character is given up alone, and decoding starts
    // again at the next one. So in E9h t the letter survives. Some pairs are refused although the
    // second byte looks like a continuation: E0h needs A0h or more after it, EDh at most 9Fh and
    // F4h at most 8Fh, which rules out overlong forms, surrogates and values past U+10FFFF.
    const std::pair<std::string, std::vector<Key>> cases[] = {
        {"\x80", {unmappable}},                                                          // a lone continuation byte
        {"\xff\xfe", {unmappable, unmappable}},                                          // never in UTF-8
        {"\xe9t\xe9t", {unmappable, characterKey('t'), unmappable, characterKey('t')}},  // Latin-1
        {"\xc3(", {unmappable, characterKey('(')}},                                      // lead without continuation
        {"\xe2\x82"
         "A",
         {unmappable, unmappable, characterKey('A')}},                           // cut short
        {"\xc0\xaf", {unmappable, unmappable}},                                  // overlong slash
        {"\xe0\x80\xaf", {unmappable, unmappable, unmappable}},                  // overlong, three bytes
        {"\xed\xa0\x80", {unmappable, unmappable, unmappable}},                  // a surrogate
        {"\xf4\x90\x80\x80", {unmappable, unmappable, unmappable, unmappable}},  // past U+10FFFF
        {"\xf5\x80\x80\x80", {unmappable, unmappable, unmappable, unmappable}},
        {"\xc3\x1b[A", {unmappable, namedKey(keyUp)}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(printable(bytes));
        EXPECT_EQ(decodeWhole(bytes), expected);
        EXPECT_EQ(decodeByteByByte(bytes), expected);
    }
}

TEST(KeyDecoderTest, PrintableAndControlBytesPassAsTheirCodes) {
    for (int byte = 1; byte < 0x80; ++byte) {
        // ESC starts a sequence, and the meaning of 08h and 7Fh depends on the erase character, so
        // these have tests of their own. The loop leaves out 00h because it comes as the named key
        // keyCtrl2, not as a character.
        if (byte == 0x1B || byte == 8 || byte == 0x7F) continue;
        SCOPED_TRACE(byte);
        const std::string bytes(1, static_cast<char>(byte));
        EXPECT_EQ(decodeWhole(bytes), std::vector<Key>{characterKey(static_cast<std::uint8_t>(byte))});
    }
}

TEST(KeyDecoderTest, EraseCharacterIsBackspaceAndTheOtherIsCtrlBackspace) {
    struct Case {
        // The character the terminal is set to erase with. It decides which of BS and DEL is
        // Backspace (8) and which is Ctrl-Backspace (127).
        std::uint8_t eraseCharacter;
        char byte;
        Key key;
    };
    // With 127 or 8 as the erase character the two bytes simply trade places. With 17h, both 17h
    // and 08h give Backspace and 7Fh gives Ctrl-Backspace. With 0 or a printable character the
    // setting is passed over, so NUL stays Ctrl-2 and # can still be typed.
    const Case cases[] = {
        {127, '\x7f', characterKey(8)},
        {127, '\x08', characterKey(127)},
        {8, '\x08', characterKey(8)},
        {8, '\x7f', characterKey(127)},
        // Another control character as the erase character: BS stays Backspace
        // and DEL Ctrl-Backspace.
        {0x17, '\x17', characterKey(8)},
        {0x17, '\x08', characterKey(8)},
        {0x17, '\x7f', characterKey(127)},
        // A disabled or printable erase character: DEL is Backspace, and the
        // byte keeps its own meaning.
        {0, '\x7f', characterKey(8)},
        {0, '\x00', namedKey(keyCtrl2)},
        {'#', '#', characterKey('#')},
        {'#', '\x7f', characterKey(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("erase " + std::to_string(c.eraseCharacter) + ", byte " + printable(std::string(1, c.byte)));
        // The braces fill the first member of DecoderSettings, so this relies on the erase
        // character being declared first there.
        EXPECT_EQ(decodeWhole(std::string(1, c.byte), DecoderSettings{c.eraseCharacter}), std::vector<Key>{c.key});
        // The same byte after an ESC must give the same code with Alt. The modifiers are set
        // rather than or-ed, which is right only while no case above carries one of its own.
        EXPECT_EQ(decodeWhole(std::string{'\x1b', c.byte}, DecoderSettings{c.eraseCharacter}),
                  (std::vector<Key>{Key{c.key.code, modAlt, {}}}));
    }
}

// ------------------------------------------------------------ 8-bit terminals

TEST(KeyDecoderTest, BytesOfAnEightBitSetAreItsCharactersAsPcCodes) {
    struct Case {
        Charset charset;
        std::string bytes;
        Key key;
    };
    // The byte names a character of the set, and the key is that character's PC code: E9h in
    // Latin-1 and 82h on the PC are both e acute. A character whose PC code lies below 20h is
    // unmappable, since the section sign as 15h would act as Ctrl-U. With ASCII the high bytes are
    // tried as UTF-8, so C3 A9 is one key and a lone E9h is invalid.
    const Case cases[] = {
        {Charset::latin1, "\xe9", characterKey(0x82)},  // e acute
        {Charset::latin1, "\xb0", characterKey(0xF8)},  // degree sign
        {Charset::latin1, "\xbc", characterKey(0xAC)},  // one quarter
        {Charset::latin1, "\xa0", characterKey(0xFF)},  // no-break space
        {Charset::latin1, "\xdf", characterKey(0xE1)},  // sharp s
        {Charset::latin1, "\x80", unmappable},          // a C1 control
        {Charset::latin1, "\x9d", unmappable},
        {Charset::latin1, "\xa7", unmappable},  // the section sign is the PC's picture of 15h
        {Charset::latin1, "\xc3", unmappable},  // A tilde: no PC code
        {Charset::latin9, "\xe9", characterKey(0x82)},
        {Charset::latin9, "\xa4", unmappable},  // the euro sign
        {Charset::latin9, "\xbd", unmappable},  // oe ligature
        {Charset::cp1252, "\xe9", characterKey(0x82)},
        {Charset::cp1252, "\x83", characterKey(0x9F)},  // f with hook
        {Charset::cp1252, "\x95", unmappable},          // the bullet is the PC's picture of 07h
        {Charset::cp1252, "\x81", unmappable},          // a hole in the set
        {Charset::koi8r, "\x80", characterKey(0xC4)},   // box drawing horizontal
        {Charset::koi8r, "\xa1", characterKey(0xBA)},   // double vertical
        {Charset::koi8r, "\x9a", characterKey(0xFF)},   // no-break space
        {Charset::koi8r, "\xc1", unmappable},           // Cyrillic a
        {Charset::cp437, "\xbc", characterKey(0xBC)},   // the PC's own codes
        {Charset::cp437, "\x82", characterKey(0x82)},
        {Charset::cp437, "\xe0", characterKey(0xE0)},  // the line editor drops it, not the terminal
        {Charset::cp437, "\xff", characterKey(0xFF)},
        {Charset::ascii, "\xc3\xa9", characterKey(0x82)},  // UTF-8 from a keyboard behind it
        {Charset::ascii, "\xe9", unmappable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(charsetName(c.charset)) + ": " + printable(c.bytes));
        DecoderSettings settings;
        settings.charset = c.charset;
        // The x shows that a high byte took nothing with it: C3h in Latin-1 is finished at once
        // and does not wait for a continuation.
        EXPECT_EQ(decodeWhole(c.bytes + "x", settings), (std::vector<Key>{c.key, characterKey('x')}));
        EXPECT_EQ(decodeByteByByte(c.bytes + "x", settings), (std::vector<Key>{c.key, characterKey('x')}));
    }
}

TEST(KeyDecoderTest, EightBitSetsKeepTheSequencesAndAlt) {
    for (Charset charset : {Charset::latin1, Charset::latin9, Charset::cp1252, Charset::koi8r, Charset::cp437}) {
        SCOPED_TRACE(std::string(charsetName(charset)));
        DecoderSettings settings;
        settings.charset = charset;
        // The bytes of these sequences are all below 80h, where the sets agree, so the set must
        // make no difference to them.
        EXPECT_EQ(decodeWhole("\x1b[1;5D\x1bOM\x1bx", settings),
                  (std::vector<Key>{namedKey(keyLeft, modCtrl), characterKey(13), characterKey('x', modAlt)}));
        // Each high byte is one character: nothing waits for more.
        KeyDecoder decoder(settings);
        std::vector<Key> keys;
        decoder.feed("\xc3", start, keys);
        EXPECT_FALSE(decoder.hasPending());
        // Only the number of keys is compared, as the key depends on the set: Latin-1's C3h has no
        // PC code, while cp437's high bytes are PC codes already.
        EXPECT_EQ(keys.size(), 1u);
    }
}

// Calls the character step directly, without a decoder around it. The result holds the key and the
// number of bytes it used, so a caller knows where the next character starts; the z behind each
// character must not be counted. A length of 0 means that nothing was used and the same bytes have
// to be tried again with more behind them.
TEST(KeyDecoderTest, DecodeCharacterTakesOneCharacterOfTheSet) {
    EXPECT_EQ(decodeCharacter("\xc3\xa9z", Charset::utf8).key, characterKey(0x82));
    EXPECT_EQ(decodeCharacter("\xc3\xa9z", Charset::utf8).length, 2u);
    EXPECT_EQ(decodeCharacter("\xe2\x95", Charset::utf8).length, 0u);  // the rest is still to come
    EXPECT_EQ(decodeCharacter("\xe9z", Charset::latin1).key, characterKey(0x82));
    EXPECT_EQ(decodeCharacter("\xe9z", Charset::latin1).length, 1u);
    EXPECT_EQ(decodeCharacter("\xe2\x98\xba", Charset::utf8).key, unmappable);  // the picture of Ctrl-A
}

}  // namespace
}  // namespace question
