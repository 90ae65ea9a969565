#include "platform/vt/Charset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/vt/Cp437.h"

namespace question {
namespace {

constexpr Charset allCharsets[] = {Charset::utf8,   Charset::cp437, Charset::latin1, Charset::latin9,
                                   Charset::cp1252, Charset::koi8r, Charset::ascii};

std::string glyphOf(Charset charset, std::uint8_t code) {
    std::string out;
    GlyphBytes(charset).append(out, code);
    return out;
}

TEST(Charset, NamesAsTheOptionAndLocalesGiveThem) {
    const std::pair<const char*, Charset> names[] = {
        {"utf-8", Charset::utf8},       {"UTF-8", Charset::utf8},          {"utf8", Charset::utf8},
        {"cp437", Charset::cp437},      {"CP437", Charset::cp437},         {"IBM437", Charset::cp437},
        {"latin1", Charset::latin1},    {"ISO-8859-1", Charset::latin1},   {"iso88591", Charset::latin1},
        {"ISO8859-1", Charset::latin1}, {"iso_8859_1", Charset::latin1},   {"latin9", Charset::latin9},
        {"ISO-8859-15", Charset::latin9}, {"CP1252", Charset::cp1252},     {"windows-1252", Charset::cp1252},
        {"KOI8-R", Charset::koi8r},     {"koi8r", Charset::koi8r},         {"ascii", Charset::ascii},
        {"US-ASCII", Charset::ascii},   {"ANSI_X3.4-1968", Charset::ascii},
    };
    for (const auto& [name, charset] : names) EXPECT_EQ(charsetNamed(name), charset) << name;
    for (const char* unknown : {"", "utf", "latin2", "ISO-8859-2", "EUC-JP", "koi8-u", "utf-16"})
        EXPECT_EQ(charsetNamed(unknown), std::nullopt) << unknown;
    // Every set's own name reads back as the set.
    for (Charset charset : allCharsets) EXPECT_EQ(charsetNamed(charsetName(charset)), charset);
}

TEST(Charset, LocaleIsTheFirstNonEmptyOfLcAllLcCtypeAndLang) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        Charset charset;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Charset::utf8},  // no locale at all
        {"", "", "", Charset::utf8},
        {nullptr, nullptr, "en_US.UTF-8", Charset::utf8},
        {nullptr, nullptr, "de_DE.ISO-8859-1", Charset::latin1},
        {"", "", "en_US.ISO8859-1", Charset::latin1},
        {nullptr, nullptr, "fr_FR.ISO-8859-15@euro", Charset::latin9},
        {nullptr, "ru_RU.KOI8-R", "en_US.UTF-8", Charset::koi8r},
        {"en_US.CP1252", "ru_RU.KOI8-R", "en_US.UTF-8", Charset::cp1252},
        {"C", "ru_RU.KOI8-R", "de_DE.ISO-8859-1", Charset::utf8},  // C has no codeset: UTF-8
        {"POSIX", nullptr, nullptr, Charset::utf8},
        {nullptr, nullptr, "C.UTF-8", Charset::utf8},
        {nullptr, nullptr, "en_US.utf8", Charset::utf8},
        {nullptr, nullptr, "en_US", Charset::utf8},  // with no installed locale to ask
        {nullptr, nullptr, "ja_JP.eucJP", Charset::ascii},  // no table of ours: ASCII, which any shows
        {nullptr, nullptr, "en_US.US-ASCII", Charset::ascii},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "(unset)") + " / " + (c.lcCtype ? c.lcCtype : "(unset)") +
                     " / " + (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(charsetOfLocale(c.lcAll, c.lcCtype, c.lang), c.charset);
    }
}

// A stand-in for the system's installed locales: en_US with Latin-1, as
// Debian lists it, ru_RU with a set we have no table for, and a C locale
// that must never be asked.
std::optional<std::string> fakeInstalled(const std::string& locale) {
    if (locale == "en_US") return "ISO-8859-1";
    if (locale == "de_DE@euro") return "ISO-8859-15";
    if (locale == "ru_RU") return "ISO-8859-5";
    if (locale == "en_GB") return "UTF-8";
    if (locale == "C" || locale == "POSIX") return "ANSI_X3.4-1968";
    return std::nullopt;
}

TEST(Charset, LocaleWithoutCodesetHasTheCodesetItIsInstalledWith) {
    struct Case {
        const char* lcAll;
        const char* lang;
        Charset charset;
    };
    const Case cases[] = {
        {nullptr, "en_US", Charset::latin1},
        {nullptr, "de_DE@euro", Charset::latin9},
        {nullptr, "en_GB", Charset::utf8},
        {nullptr, "ru_RU", Charset::ascii},          // installed with a set we have no table for
        {nullptr, "xx_YY", Charset::utf8},           // not installed: the C locale
        {"C", "en_US", Charset::utf8},               // the C locale is UTF-8 here
        {"POSIX", nullptr, Charset::utf8},
        {nullptr, "en_US.UTF-8", Charset::utf8},     // a codeset in the name is taken as it stands
        {"en_US", "de_DE.ISO-8859-15", Charset::latin1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "(unset)") + " / " + (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(charsetOfLocale(c.lcAll, nullptr, c.lang, fakeInstalled), c.charset);
    }
}

TEST(Charset, NoGlyphIsEverAControlOfItsSet) {
    for (Charset charset : allCharsets) {
        const GlyphBytes glyphs(charset);
        for (int code = 0; code < 256; ++code) {
            SCOPED_TRACE(std::string(charsetName(charset)) + " code " + std::to_string(code));
            std::string out;
            glyphs.append(out, static_cast<std::uint8_t>(code));
            ASSERT_FALSE(out.empty());
            for (char c : out) {
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_GE(byte, 0x20);
                EXPECT_NE(byte, 0x7F);
                // The ISO sets have their C1 controls at 80h..9Fh, and KOI8-R's
                // characters there reach terminals that take them as those
                // controls; only cp1252 (and cp437, the PC's own) shows them.
                // ASCII has no byte above 7Fh at all.
                if (charset == Charset::latin1 || charset == Charset::latin9 || charset == Charset::koi8r) {
                    EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F);
                }
                if (charset == Charset::ascii) {
                    EXPECT_LT(byte, 0x80);
                }
                // A byte the set leaves undefined is never sent either.
                if (byte >= 0x80 && charset != Charset::utf8 && charset != Charset::cp437) {
                    EXPECT_NE(pcCodeOfByte(charset, byte), std::nullopt);
                }
            }
        }
    }
}

TEST(Charset, GlyphsOfEachSet) {
    struct Case {
        Charset charset;
        std::uint8_t code;
        std::string bytes;
    };
    const Case cases[] = {
        {Charset::utf8, 0x82, "\xC3\xA9"},       // e acute
        {Charset::utf8, 0xBC, "\xE2\x95\x9D"},   // double up and left
        {Charset::utf8, 0x01, "\xE2\x98\xBA"},   // the smiling face of Ctrl-A
        {Charset::utf8, 0x00, " "},
        {Charset::cp437, 0x82, "\x82"},          // the PC's codes as they are
        {Charset::cp437, 0xBC, "\xBC"},
        {Charset::cp437, 0x9D, "\x9D"},
        {Charset::cp437, 0xFF, "\xFF"},
        {Charset::cp437, 0x01, "o"},             // controls there: stand-ins
        {Charset::cp437, 0x1B, "<"},
        {Charset::cp437, 0x7F, "^"},
        {Charset::cp437, 0x00, " "},
        {Charset::latin1, 0x82, "\xE9"},
        {Charset::latin1, 0x81, "\xFC"},
        {Charset::latin1, 0xAB, "\xBD"},         // one half
        {Charset::latin1, 0xE1, "\xDF"},         // sharp s
        {Charset::latin1, 0xFF, "\xA0"},         // no-break space
        {Charset::latin1, 0x14, "\xB6"},         // the pilcrow of 14h is in the set
        {Charset::latin1, 0xBC, "+"},            // box drawing is not
        {Charset::latin1, 0xCD, "="},
        {Charset::latin1, 0xB3, "|"},
        {Charset::latin1, 0xB0, "#"},
        {Charset::latin1, 0x01, "o"},
        {Charset::latin1, 0x9E, "P"},            // the peseta sign
        {Charset::latin9, 0x82, "\xE9"},
        {Charset::latin9, 0xAB, "/"},            // one half gave its byte to the oe ligature
        {Charset::cp1252, 0x9F, "\x83"},         // f with hook, in the Windows row
        {Charset::cp1252, 0x07, "\x95"},         // the bullet of 07h
        {Charset::koi8r, 0xBC, "\xAE"},          // KOI8-R has the double box drawing
        {Charset::koi8r, 0xCD, "\xA0"},
        {Charset::koi8r, 0xB0, "#"},             // its glyphs at 80h..9Fh go as stand-ins
        {Charset::koi8r, 0xC4, "-"},
        {Charset::koi8r, 0xB3, "|"},
        {Charset::koi8r, 0xFE, "#"},             // black square
        {Charset::koi8r, 0xFA, "."},
        {Charset::koi8r, 0xFF, " "},             // no-break space
        {Charset::koi8r, 0x82, "e"},             // and it has no accented letters
        {Charset::ascii, 0x82, "e"},
        {Charset::ascii, 0x80, "C"},
        {Charset::ascii, 0xBC, "+"},
        {Charset::ascii, 0xFF, " "},
        {Charset::ascii, 'A', "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyphOf(c.charset, c.code), c.bytes) << charsetName(c.charset) << " code " << int(c.code);
}

TEST(Charset, Utf8IsTheGlyphOfEveryCode) {
    for (int code = 0; code < 256; ++code) {
        std::string expected;
        appendUtf8(expected, cp437ToUnicode(static_cast<std::uint8_t>(code)));
        EXPECT_EQ(glyphOf(Charset::utf8, static_cast<std::uint8_t>(code)), expected) << code;
    }
}

// What a set's terminal shows for a code, typed back on that terminal, is the
// same code: the screen and the file agree whatever the set.
TEST(Charset, EveryGlyphAnEightBitSetHasTypesBackAsItsCode) {
    for (Charset charset : {Charset::cp437, Charset::latin1, Charset::latin9, Charset::cp1252, Charset::koi8r}) {
        for (int code = 0x80; code < 0x100; ++code) {
            const std::string shown = glyphOf(charset, static_cast<std::uint8_t>(code));
            ASSERT_EQ(shown.size(), 1u);
            const auto byte = static_cast<std::uint8_t>(shown[0]);
            if (byte < 0x80) continue;  // a stand-in
            EXPECT_EQ(pcCodeOfByte(charset, byte), std::optional<std::uint8_t>(code))
                << charsetName(charset) << " code " << code;
        }
    }
}

TEST(Charset, StandInsArePrintableAsciiAndAsciiStandsForItself) {
    for (int code = 0; code < 256; ++code) {
        const char standIn = asciiStandIn(static_cast<std::uint8_t>(code));
        EXPECT_GE(standIn, 0x20) << code;
        EXPECT_LE(standIn, 0x7E) << code;
        if (code >= 0x20 && code <= 0x7E) {
            EXPECT_EQ(standIn, static_cast<char>(code));
        }
    }
}

}  // namespace
}  // namespace question
