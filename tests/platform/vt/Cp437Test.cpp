/*
 * Checks the code page table in both directions, the UTF-8 writer and reader, and last the bytes
 * TerminalPresenter sends for a screen that holds all 256 codes. The table tests come first
 * because the screen test takes its expected glyphs from cp437ToUnicode. That last test runs the
 * output through scanText, which steps over escape sequences and cursor moves, decodes the rest by
 * itself without readUtf8, and stops at the first fault. Its presenter is kept from one update to
 * the next, so the order of the updates matters.
 */
#include "platform/vt/Cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "platform/TextDisplay.h"
#include "platform/vt/TerminalPresenter.h"

namespace question {
namespace {

// The C0 controls, DEL and the C1 range. C1 counts even in UTF-8: U+009B is the one-character form
// of CSI.
bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F);
}

TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
    // The counter is an int because a std::uint8_t would wrap from FFh to 00h and the loop would
    // never end.
    for (int code = 0x01; code <= 0xFF; ++code) {
        const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_EQ(unicodeToCp437(glyph), std::optional<std::uint8_t>(code)) << "byte " << code;
    }
    // 00h is drawn blank, like 20h, and a blank is 20h.
    EXPECT_EQ(cp437ToUnicode(0x00), U' ');
    EXPECT_EQ(unicodeToCp437(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(Cp437, NoGlyphIsAControlCodeAndNoneRepeats) {
    // insert().second is false when the glyph was already there. The loop leaves out 00h, whose
    // blank would repeat that of 20h.
    std::set<char32_t> seen;
    for (int code = 0x01; code <= 0xFF; ++code) {
        const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(isControl(glyph)) << "byte " << code;
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << code << " repeats a glyph";
    }
}

TEST(Cp437, GlyphsOfTheTable) {
    struct Case {
        std::uint8_t code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x08, U'\u25D8'},
        {0x09, U'\u25CB'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x13, U'\u203C'},
        {0x14, U'\u00B6'}, {0x15, U'\u00A7'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1C, U'\u221F'},
        {0x1F, U'\u25BC'}, {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x81, U'\u00FC'}, {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xA9, U'\u2310'},
        {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCE, U'\u256C'},
        {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
        {0xEA, U'\u03A9'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFC, U'\u207F'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.code), c.glyph) << "byte " << int(c.code);
}

// The way back accepts more than the table's own glyphs: U+03B2 gives E1h although E1h is drawn as
// U+00DF. The low numbers here are code points, not codes, so 0x03 has no code while U+2665, the
// glyph of 03h, has one.
TEST(Cp437, ReverseMapOfOtherCodePoints) {
    struct Case {
        char32_t codePoint;
        std::optional<std::uint8_t> code;
    };
    const Case cases[] = {
        {U'\u263A', 0x01},         {U'\u2302', 0x7F},         {U'\u03B2', 0xE1},       {U'\u03BC', 0xE6},
        {U'\u2126', 0xEA},         {U'\u2211', 0xE4},         {U'\u00E9', 0x82},       {U'\u00A0', 0xFF},
        {0x00, std::nullopt},      {0x03, std::nullopt},      {0x0D, std::nullopt},    {0x1B, std::nullopt},
        {0x7F, std::nullopt},      {0x80, std::nullopt},      {0x9B, std::nullopt},    {0x9F, std::nullopt},
        {U'\u20AC', std::nullopt}, {U'\u4E00', std::nullopt}, {0x1F600, std::nullopt}, {0xFFFD, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unicodeToCp437(c.codePoint), c.code) << "U+" << std::hex << std::uint32_t(c.codePoint);
}

TEST(Cp437, Utf8Encoding) {
    struct Case {
        char32_t codePoint;
        std::string bytes;
    };
    // Both sides of the step from two bytes to three (07FF, 0800) and the last code points of
    // three and four bytes. A surrogate and a number past 10FFFF are written as U+FFFD, EF BF BD.
    const Case cases[] = {
        {U'A', "A"},
        {0x00A0, "\xC2\xA0"},
        {0x00E9, "\xC3\xA9"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x2502, "\xE2\x94\x82"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        // Starts with a character in it, to show that the writer appends and leaves what was
        // there.
        std::string out = "x";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.bytes) << "U+" << std::hex << std::uint32_t(c.codePoint);
    }
}

// What is read back is what appendUtf8 writes, every code point of it; the
// forms no writer makes are no character, and a cut one says so.
TEST(Cp437, Utf8Reading) {
    // Starts at 80h because the reader gives length 0 for ASCII, as the "A" in the list below
    // shows.
    for (char32_t codePoint = 0x80; codePoint <= 0x10FFFF; ++codePoint) {
        // Steps over the surrogates D800h..DFFFh: they are written as U+FFFD and could not read
        // back as themselves.
        if (codePoint == 0xD800) codePoint = 0xE000;
        std::string bytes;
        appendUtf8(bytes, codePoint);
        // The "x" behind the character must not be counted in its length.
        const Utf8Character read = readUtf8(bytes + "x");
        ASSERT_EQ(read.codePoint, codePoint);
        ASSERT_EQ(read.length, bytes.size());
        // One byte short, as C3 of C3 A9: length 0 as for a malformed form, but with incomplete
        // set.
        const Utf8Character cut = readUtf8(std::string_view(bytes).substr(0, bytes.size() - 1));
        ASSERT_TRUE(cut.incomplete && cut.length == 0) << std::hex << std::uint32_t(codePoint);
    }
    // Stray continuation bytes, overlong forms, a surrogate, values past 10FFFF, and a lead byte
    // followed by a letter. None may be called incomplete, since no further byte would mend them.
    // "\xC3" and "A" are separate literals because the A would otherwise be read as another hex
    // digit.
    for (const std::string noCharacter : {"\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80",
                                          "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                                          "\xC3"
                                          "A",
                                          "\xFF", "A"}) {
        const Utf8Character read = readUtf8(noCharacter);
        EXPECT_EQ(read.length, 0u) << noCharacter;
        EXPECT_FALSE(read.incomplete) << noCharacter;
    }
}

// Walks the presenter's output: its own sequences (CSI ..., ESC D, ESC M) and
// moves (BS, CR, LF) are allowed; everything else must be UTF-8 text with no
// control character in it. Returns the text, or a description of the fault.
struct TextScan {
    std::u32string text;
    // Empty as long as nothing is wrong; otherwise text reaches only as far as the scan got.
    std::string fault;
};

TextScan scanText(const std::string& out) {
    TextScan scan;
    std::size_t at = 0;
    // Through unsigned char, as a plain char may be signed and bytes from 80h up would then
    // compare as negative.
    auto byte = [&out](std::size_t index) { return static_cast<unsigned char>(out[index]); };
    while (at < out.size() && scan.fault.empty()) {
        const unsigned char lead = byte(at);
        if (lead == 0x1B) {
            if (at + 1 < out.size() && out[at + 1] == '[') {
                at += 2;
                // A CSI sequence ends at its first byte in 40h..7Eh: in ESC [ 5 ; 7 H the digits
                // and the semicolon are passed over and H ends it.
                while (at < out.size() && (byte(at) < 0x40 || byte(at) > 0x7E)) {
                    if (byte(at) < 0x20 && byte(at) != ' ') scan.fault = "control byte inside a CSI sequence";
                    ++at;
                }
                // The step after this goes past the end of out, but the fault ends the loop before
                // anything is read there.
                if (at == out.size()) scan.fault = "unfinished CSI sequence";
                ++at;
            } else if (at + 1 < out.size() && (out[at + 1] == 'D' || out[at + 1] == 'M')) {
                at += 2;
            } else {
                scan.fault = "unexpected escape sequence";
            }
            continue;
        }
        if (lead == '\b' || lead == '\r' || lead == '\n') {
            ++at;
            continue;
        }
        // The high bits of the lead byte give the length. A continuation byte (10xxxxxx) in this
        // place gets 0 and is a fault.
        int length = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
        // Must come before the continuation bytes are read, so that a character cut off at the end
        // is not read past the string.
        if (length == 0 || at + length > out.size()) {
            scan.fault = "raw byte " + std::to_string(lead) + " is not UTF-8";
            break;
        }
        // The mask keeps the payload bits of the lead: 1Fh, 0Fh or 07h for two, three or four
        // bytes. E2 94 82 gives 2, then 94h, then 2502h.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int index = 1; index < length; ++index) {
            if ((byte(at + index) & 0xC0) != 0x80) scan.fault = "broken UTF-8";
            codePoint = (codePoint << 6) | (byte(at + index) & 0x3F);
        }
        // Tested on the decoded value, so C2 9B is caught as U+009B although neither byte is a C0
        // control.
        if (isControl(codePoint)) scan.fault = "control character " + std::to_string(codePoint) + " in the text";
        scan.text.push_back(codePoint);
        at += static_cast<std::size_t>(length);
    }
    return scan;
}

TEST(Cp437, NoByteOfTheDisplayReachesTheTerminalAsAControlCode) {
    // All 256 bytes on one screen, in plain and random colours, then every
    // byte again through the diff, one changed cell at a time.
    for (bool colours : {false, true}) {
        // Fixed seeds, so that a failure comes back with the same colours.
        std::mt19937 random(colours ? 7 : 3);
        TextDisplay display;
        for (int code = 0; code < 256; ++code) {
            const std::uint8_t attribute = colours ? static_cast<std::uint8_t>(random()) : 0x07;
            // Rows and columns count from 1, 80 to a row: code 200 goes to row 3, column 41.
            display.put(1 + code / 80, 1 + code % 80, Cell{static_cast<std::uint8_t>(code), attribute});
        }
        TerminalPresenter presenter;
        const std::string first = presenter.update(display);
        TextScan scan = scanText(first);
        EXPECT_EQ(scan.fault, "");
        std::u32string expected;
        // Blanks are dropped on both sides, as empty cells may be drawn as spaces too. FFh stays
        // in, its glyph being U+00A0 and not U+0020.
        for (int code = 1; code < 256; ++code)
            if (code != 0x20) expected.push_back(cp437ToUnicode(static_cast<std::uint8_t>(code)));
        std::u32string drawn;
        for (char32_t glyph : scan.text)
            if (glyph != U' ') drawn.push_back(glyph);
        EXPECT_TRUE(drawn == expected) << "the glyphs of the first screen, in order";

        for (int code = 0; code < 256; ++code) {
            // Columns are used again after 80 codes, so code 80 replaces code 0 in column 1.
            display.put(10, 1 + code % 80, Cell{static_cast<std::uint8_t>(code), 0x07});
            // The cursor goes to another column each time, two rows below the changed cell: code 3
            // puts it in column 22.
            display.setCursor(12, 1 + (code * 7) % 80);
            const std::string step = presenter.update(display);
            scan = scanText(step);
            EXPECT_EQ(scan.fault, "") << "byte " << code;
            // A blank proves nothing when found, so these two codes are only scanned for faults.
            if (code != 0x20 && code != 0x00) {
                EXPECT_NE(scan.text.find(cp437ToUnicode(static_cast<std::uint8_t>(code))), std::u32string::npos)
                    << "byte " << code;
            }
        }
    }
}

}  // namespace
}  // namespace question
