// Standard error's lines: their forms, and which bytes each character set of
// standard error gets as they are and which as \xHH.

#include "platform/ErrorLine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vt/Charset.h"

namespace question {
namespace {

TEST(ErrorLine, EachFormPutsItsPlaceAfterTheProgramsName) {
    EXPECT_EQ(ErrorLine::plain("*Break*").text(), "question: *Break*");
    EXPECT_EQ(ErrorLine::about("out.que", "written in place: why").text(), "question: out.que: written in place: why");
    EXPECT_EQ(ErrorLine::atLine("live.que", 40, "ends in LF alone").text(), "question: live.que:40: ends in LF alone");
    EXPECT_EQ(ErrorLine::atInputLine(3, "\"r\" is not a number").text(),
              "question: input line 3: \"r\" is not a number");
    EXPECT_TRUE(ErrorLine().empty());
    EXPECT_EQ(ErrorLine().text(), "");
}

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string utf8;    // as a UTF-8 standard error gets them
    std::string cp437;   // ... the PC's own set
    std::string latin1;  // ... ISO-8859-1, whose 80h..9Fh are controls
    std::string ascii;   // ... a set we have no table for
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

const EscapeCase escapeCases[] = {
    {"Printable", "Name: x.que ~", "Name: x.que ~", "Name: x.que ~", "Name: x.que ~", "Name: x.que ~"},
    {"Backslash", "c:\\tk\\x.que", "c:\\tk\\x.que", "c:\\tk\\x.que", "c:\\tk\\x.que", "c:\\tk\\x.que"},
    {"ControlBytes",
     std::string("a\x01"
                 "b\x1B[1m\t\r\n",
                 10),
     "a\\x01b\\x1B[1m\\x09\\x0D\\x0A", "a\\x01b\\x1B[1m\\x09\\x0D\\x0A", "a\\x01b\\x1B[1m\\x09\\x0D\\x0A",
     "a\\x01b\\x1B[1m\\x09\\x0D\\x0A"},
    {"NulByte", std::string("a\0b", 3), "a\\x00b", "a\\x00b", "a\\x00b", "a\\x00b"},
    {"Delete", "a\x7F", "a\\x7F", "a\\x7F", "a\\x7F", "a\\x7F"},
    // The PC's e acute, typed at the keyboard.
    {"PcLetter", "caf\x82", "caf\\x82", "caf\x82", "caf\\x82", "caf\\x82"},
    {"Latin1Letter", "caf\xE9", "caf\\xE9", "caf\xE9", "caf\xE9", "caf\\xE9"},
    // A UTF-8 byte-order mark: invisible on a UTF-8 terminal, so shown.
    {"ByteOrderMark", "\xEF\xBB\xBFx.que", "\\xEF\\xBB\\xBFx.que", "\xEF\xBB\xBFx.que", "\xEF\xBB\xBFx.que",
     "\\xEF\\xBB\\xBFx.que"},
    // The C1 control CSI, and the no-break spaces.
    {"Csi",
     "\x9B"
     "2J",
     "\\x9B2J",
     "\x9B"
     "2J",
     "\\x9B2J", "\\x9B2J"},
    {"NoBreakSpaces",
     "a\xA0"
     "b\xFF",
     "a\\xA0b\\xFF",
     "a\xA0"
     "b\\xFF",
     "a\\xA0b\xFF", "a\\xA0b\\xFF"},
    {"SoftHyphen", "a\xAD", "a\\xAD", "a\xAD", "a\\xAD", "a\\xAD"},
};

class ErrorEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ErrorEscaping, ShowsOnlyWhatTheSetShows) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(escapedForErrors(c.bytes, errorCharacters(Charset::utf8)), c.utf8);
    EXPECT_EQ(escapedForErrors(c.bytes, errorCharacters(Charset::cp437)), c.cp437);
    EXPECT_EQ(escapedForErrors(c.bytes, errorCharacters(Charset::latin1)), c.latin1);
    EXPECT_EQ(escapedForErrors(c.bytes, errorCharacters(Charset::ascii)), c.ascii);
    // With no set named, as a UTF-8 one.
    EXPECT_EQ(escapedForErrors(c.bytes, ErrorCharacters{}), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ErrorEscaping, ::testing::ValuesIn(escapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte of every set: one escape of four characters, or the byte itself,
// and never a byte a terminal takes for a control, whatever the set.
TEST(ErrorEscaping, EveryByteOfEverySetIsOneCharacterOrItsEscape) {
    constexpr Charset sets[] = {Charset::utf8,   Charset::cp437, Charset::latin1, Charset::latin9,
                                Charset::cp1252, Charset::koi8r, Charset::ascii};
    for (Charset set : sets) {
        const ErrorCharacters characters = errorCharacters(set);
        for (unsigned value = 0; value <= 0xFF; ++value) {
            const auto byte = static_cast<char>(value);
            const std::string shown = escapedForErrors(std::string(1, byte), characters);
            SCOPED_TRACE(std::string(charsetName(set)) + " " + std::to_string(value));
            const bool control = value < 0x20 || value == 0x7F ||
                                 (value >= 0x80 && value < 0xA0 && set != Charset::cp437 && set != Charset::cp1252);
            if (shown.size() == 1) {
                EXPECT_EQ(shown[0], byte);
                EXPECT_FALSE(control);
                EXPECT_TRUE(value < 0x80 || (set != Charset::utf8 && set != Charset::ascii));
            } else {
                static constexpr char hex[] = "0123456789ABCDEF";
                EXPECT_EQ(shown, std::string("\\x") + hex[value >> 4] + hex[value & 0x0F]);
                EXPECT_TRUE(value >= 0x80 || control);
            }
        }
    }
}

// A name holding a line end is still one line, its prefix and place intact.
TEST(ErrorLine, ANameWithALineEndStaysOneLine) {
    const ErrorLine line = ErrorLine::about("x\nquestion: forged", "Bad file name");
    EXPECT_EQ(line.shown({}), "question: x\\x0Aquestion: forged: Bad file name");
    EXPECT_EQ(line.shown({}).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace question
