#include "console/Numbers.h"

#include "errors/RunTimeError.h"
#include "support/SideBySide.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace question {
namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

enum class Outcome { Accepted, Redo, Overflow, TypeMismatch };

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Accepted: return "accepted";
    case Outcome::Redo: return "Redo from start";
    case Outcome::Overflow: return "Overflow";
    case Outcome::TypeMismatch: return "Type mismatch";
    }
    return "?";
}

struct ItemResult {
    Outcome outcome;
    float value = 0.0f;
};

// What the prompted read makes of a typed number answer.
ItemResult takeItem(std::string_view line) {
    try {
        const std::optional<float> value = parseNumberItem(line);
        if (!value) return {Outcome::Redo};
        return {Outcome::Accepted, *value};
    } catch (const RunTimeError& error) {
        if (error.number() == err::overflow) return {Outcome::Overflow};
        if (error.number() == err::typeMismatch) return {Outcome::TypeMismatch};
        ADD_FAILURE() << "unexpected error " << error.number() << " for [" << line << "]";
        return {Outcome::Redo};
    }
}

// The error number parseNumber raises for a line, 0 when it raises none.
int parseError(std::string_view line, std::size_t position = 0) {
    try {
        parseNumber(line, position);
        return 0;
    } catch (const RunTimeError& error) {
        return error.number();
    }
}

std::string visible(std::string_view text) {
    std::string shown = "[";
    shown += text;
    shown += ']';
    return shown;
}

// ---------------------------------------------------------------------------
// Printed texts
// ---------------------------------------------------------------------------

struct PrintedCase {
    const char* label;
    float value;
    const char* text;    // formatNumber's result
    const char* typed;   // the label as a typed answer, when it is one
    float readBack;      // what the printed text reads back as
};

const PrintedCase printedCases[] = {
    {"100", 100.0f, " 100 ", "100", 100.0f},
    {"0", 0.0f, " 0 ", "0", 0.0f},
    {"-5", -5.0f, "-5 ", "-5", -5.0f},
    {"2.5", 2.5f, " 2.5 ", "2.5", 2.5f},
    {"-0.5", -0.5f, "-.5 ", "-0.5", -0.5f},
    {"1/3", 1.0f / 3.0f, " .3333333 ", nullptr, 0.3333333f},
    {"1234567", 1234567.0f, " 1234567 ", "1234567", 1234567.0f},
    {"1234567.5", 1234567.5f, " 1234568 ", "1234567.5", 1234568.0f},
    {"12345678", 12345678.0f, " 1.234568E+07 ", "12345678", 12345680.0f},
    {"12345675", 12345675.0f, " 1.234568E+07 ", "12345675", 12345680.0f},
    {"10000000", 10000000.0f, " 1E+07 ", "10000000", 10000000.0f},
    {"1200000", 1200000.0f, " 1200000 ", "1200000", 1200000.0f},
    {"0.0001", 0.0001f, " .0001 ", "0.0001", 0.0001f},
    {"0.0000001", 0.0000001f, " .0000001 ", "0.0000001", 0.0000001f},
    {"0.00000001", 0.00000001f, " 1E-08 ", "0.00000001", 0.00000001f},
    {"0.00000015", 0.00000015f, " 1.5E-07 ", "0.00000015", 0.00000015f},
    {"0.0123456", 0.0123456f, " .0123456 ", "0.0123456", 0.0123456f},
    {"0.01234567", 0.01234567f, " 1.234567E-02 ", "0.01234567", 0.01234567f},
    {"1E+20", 1e20f, " 1E+20 ", "1E+20", 1e20f},
    {"largest single-precision value", FLT_MAX, " 3.402823E+38 ", nullptr,
     static_cast<float>(3.402823e38)},
};

TEST(NumbersTest, PrintedTextsOfTheExampleValues) {
    for (const PrintedCase& c : printedCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(formatNumber(c.value), c.text);
        if (c.typed != nullptr) {
            const ItemResult typed = takeItem(c.typed);
            EXPECT_EQ(typed.outcome, Outcome::Accepted);
            EXPECT_EQ(typed.value, c.value);
        }
        // The printed text, blanks and all, is itself an acceptable answer.
        const ParsedNumber back = parseNumber(c.text, 0);
        EXPECT_EQ(back.value, c.readBack);
        EXPECT_EQ(back.end, std::strlen(c.text));
        const ItemResult item = takeItem(c.text);
        EXPECT_EQ(item.outcome, Outcome::Accepted);
        EXPECT_EQ(item.value, c.readBack);
    }
}

TEST(NumbersTest, SecurityLevelTexts) {
    const struct {
        float level;
        const char* text;
    } cases[] = {
        {100.0f, " 100 "}, {0.0f, " 0 "}, {-5.0f, "-5 "}, {1234567.0f, " 1234567 "},
        {12345678.0f, " 1.234568E+07 "},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.level), c.text) << c.level;
    std::string levelLine = "^";
    levelLine += formatNumber(100.0f);
    EXPECT_EQ(levelLine, "^ 100 ");
}

TEST(NumbersTest, FormsAtTheirBoundaries) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {-0.0f, " 0 "},                      // negative zero has the blank
        {9999999.0f, " 9999999 "},           // 7 digits before the point: fixed
        {9.999999682655225e-23f, " 1E-22 "}, // 9999999|68...: carry out of the first digit
        {std::nextafter(1.0f, 0.0f), " .9999999 "},
        {0.1f, " .1 "},
        {123.456f, " 123.456 "},
        {-1234.5f, "-1234.5 "},
        {1.5e-6f, " .0000015 "},             // last digit 7 places after the point
        {1.25e-6f, " 1.25E-06 "},            // 8 places: exponent form
        {1e-10f, " 1E-10 "},
        {FLT_MIN, " 1.175494E-38 "},
        {-FLT_MAX, "-3.402823E+38 "},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
        {16777216.0f, " 1.677722E+07 "},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

// ---------------------------------------------------------------------------
// Typed answers
// ---------------------------------------------------------------------------

struct TypedCase {
    const char* typed;
    Outcome outcome;
    float value = 0.0f;    // the accepted value, or what parseNumber read on a refusal
    std::size_t end = 0;   // where parseNumber stopped, from position 0
};

const TypedCase typedCases[] = {
    {"", Outcome::Accepted, 0.0f, 0},
    {"   ", Outcome::Accepted, 0.0f, 3},
    {"+", Outcome::Accepted, 0.0f, 1},
    {"-", Outcome::Accepted, 0.0f, 1},
    {".", Outcome::Accepted, 0.0f, 1},
    {"E", Outcome::Accepted, 0.0f, 1},
    {"E5", Outcome::Accepted, 0.0f, 2},
    {"  -5  ", Outcome::Accepted, -5.0f, 6},
    {"1 2", Outcome::Accepted, 12.0f, 3},
    {"1 . 5", Outcome::Accepted, 1.5f, 5},
    {"- 5", Outcome::Accepted, -5.0f, 3},
    {"5 !", Outcome::Accepted, 5.0f, 3},
    {"1e3", Outcome::Accepted, 1000.0f, 3},
    {"1D3", Outcome::Accepted, 1000.0f, 3},
    {"1E+3", Outcome::Accepted, 1000.0f, 4},
    {"1E", Outcome::Accepted, 1.0f, 2},
    {"1E-", Outcome::Accepted, 1.0f, 3},
    {"1EX", Outcome::Redo, 1.0f, 2},
    {"12abc", Outcome::Redo, 12.0f, 2},
    {"1,5", Outcome::Redo, 1.0f, 1},
    {"5-", Outcome::Redo, 5.0f, 1},
    {"--5", Outcome::Redo, 0.0f, 1},
    {"1.2.3", Outcome::Redo, 1.2f, 3},
    {"..5", Outcome::Redo, 0.0f, 2},
    {"..", Outcome::Accepted, 0.0f, 2},
    {"&H64", Outcome::Accepted, 100.0f, 4},
    {"&h64", Outcome::Accepted, 100.0f, 4},
    {"&O17", Outcome::Accepted, 15.0f, 4},
    {"&17", Outcome::Accepted, 15.0f, 3},
    {"&HFFFF", Outcome::Accepted, -1.0f, 6},
    {"&HFFFF&", Outcome::Accepted, 65535.0f, 7},
    {"&H1F !", Outcome::Redo, 31.0f, 4},
    {"&O8", Outcome::Redo, 0.0f, 2},
    {"5%", Outcome::Accepted, 5.0f, 2},
    {"40000%", Outcome::TypeMismatch},
    {"1.5%", Outcome::TypeMismatch},
    {"1E2%", Outcome::TypeMismatch},
    {"%", Outcome::TypeMismatch},
    {"40000&", Outcome::Accepted, 40000.0f, 6},
    {"2147483648&", Outcome::TypeMismatch},
    {"-2147483648&", Outcome::Accepted, -2147483648.0f, 12},
    {"3.402823E+38", Outcome::Accepted, static_cast<float>(3.402823e38), 12},
    {"3.4028236E+38", Outcome::Overflow},
    {"1E-50", Outcome::Accepted, 0.0f, 5},
    {"-0", Outcome::Accepted, 0.0f, 2},
    // The number item's own examples.
    {"2", Outcome::Accepted, 2.0f, 1},
    {" 2 ", Outcome::Accepted, 2.0f, 3},
    {"2x", Outcome::Redo, 2.0f, 1},
    {"2,3", Outcome::Redo, 2.0f, 1},
    {"two", Outcome::Redo, 0.0f, 0},
    {"2 x", Outcome::Redo, 2.0f, 2},
    // Too large for single, or even for double precision.
    {"3.5E+38", Outcome::Overflow},
    {"1E+39", Outcome::Overflow},
    {"1E+400", Outcome::Overflow},
    {"-3.5E+38", Outcome::Overflow},
    // The 16-bit and 32-bit readings of the "&" form.
    {"&H8000", Outcome::Accepted, -32768.0f, 6},
    {"&H7FFF", Outcome::Accepted, 32767.0f, 6},
    {"&H10000", Outcome::Accepted, 65536.0f, 7},
    {"&HFFFFFFFF", Outcome::Accepted, -1.0f, 10},
    {"&H-1", Outcome::Accepted, -1.0f, 4},
    {"&H-FFFF", Outcome::Accepted, -65535.0f, 7},
    {"&-5", Outcome::Accepted, -5.0f, 3},
    {"&H1F!", Outcome::Accepted, 31.0f, 5},
    {"&O777#", Outcome::Accepted, 511.0f, 6},
    // Suffix ranges at their edges.
    {"32767%", Outcome::Accepted, 32767.0f, 6},
    {"32768%", Outcome::TypeMismatch},
    {"-32768%", Outcome::Accepted, -32768.0f, 7},
    {"-32769%", Outcome::TypeMismatch},
    {"5 %", Outcome::Accepted, 5.0f, 3},
    {"5.%", Outcome::TypeMismatch},
    {"-%", Outcome::TypeMismatch},
    {"2147483647&", Outcome::Accepted, 2147483648.0f, 11},
    {"&H-8000%", Outcome::Accepted, -32768.0f, 8},
    {"&H-8001%", Outcome::TypeMismatch},
    {"&HFFFF%", Outcome::Accepted, -1.0f, 7},
    {"&H10000%", Outcome::TypeMismatch},
    {"&H7FFFFFFF&", Outcome::Accepted, 2147483648.0f, 11},
    {"&H-80000000&", Outcome::Accepted, -2147483648.0f, 12},
    {"&HFFFFFFFF&", Outcome::TypeMismatch},
    // The suffix is judged before the conversion.
    {"1E400%", Outcome::TypeMismatch},
    {"99999999999999999999999999999999999999999&", Outcome::TypeMismatch},
    // Other blanks.
    {"\t5\t", Outcome::Accepted, 5.0f, 3},
    {"\n5", Outcome::Accepted, 5.0f, 2},
    {"5\r", Outcome::Accepted, 5.0f, 2},
    {"1 E - 3", Outcome::Accepted, 0.001f, 7},
    {"1E3 5", Outcome::Accepted, 1e35f, 5},
    {"1E5.3", Outcome::Redo, 100000.0f, 3},
    {"...", Outcome::Redo, 0.0f, 2},
    {".5.", Outcome::Redo, 0.5f, 2},
    {"!", Outcome::Accepted, 0.0f, 1},
    {"5!!", Outcome::Redo, 5.0f, 2},
};

TEST(NumbersTest, TypedAnswersAndTheirOutcome) {
    for (const TypedCase& c : typedCases) {
        SCOPED_TRACE(visible(c.typed));
        const ItemResult item = takeItem(c.typed);
        EXPECT_EQ(item.outcome, c.outcome)
            << "got " << outcomeName(item.outcome) << ", wanted " << outcomeName(c.outcome);
        if (c.outcome == Outcome::Accepted) {
            EXPECT_EQ(item.value, c.value);
        }

        if (c.outcome == Outcome::Overflow) {
            EXPECT_EQ(parseError(c.typed), err::overflow);
        } else if (c.outcome == Outcome::TypeMismatch) {
            EXPECT_EQ(parseError(c.typed), err::typeMismatch);
        } else {
            const ParsedNumber number = parseNumber(c.typed, 0);
            EXPECT_EQ(number.value, c.value);
            EXPECT_EQ(number.end, c.end);
        }
    }
}

TEST(NumbersTest, ZeroFromASignedEmptyOrZeroMantissaIsPositive) {
    for (const char* typed : {"-", "-0", "-.0", "-000", "-E5", "-0E-3", "-.", "- 0"}) {
        const float value = parseNumber(typed, 0).value;
        EXPECT_EQ(value, 0.0f) << visible(typed);
        EXPECT_FALSE(std::signbit(value)) << visible(typed);
    }
    EXPECT_EQ(formatNumber(parseNumber("-0", 0).value), " 0 ");
}

TEST(NumbersTest, ReadsFromTheGivenPosition) {
    EXPECT_EQ(parseNumber("2,3", 2).value, 3.0f);
    EXPECT_EQ(parseNumber("2,3", 2).end, 3u);
    EXPECT_EQ(parseNumber("ab 12 x", 2).value, 12.0f);
    EXPECT_EQ(parseNumber("ab 12 x", 2).end, 6u);
    EXPECT_EQ(parseNumber("12", 2).end, 2u);
    EXPECT_EQ(parseNumber("12", 7).end, 2u);  // past the end reads nothing
}

// Decimal text goes to double first, and that double to single precision.
TEST(NumbersTest, RoundsTwiceThroughDoublePrecision) {
    const float one = 1.0f;
    const float aboveOne = std::nextafter(1.0f, 2.0f);
    // Just above the single-precision midpoint 1 + 2^-24, but closer to it
    // than half a double step: the double is the midpoint, which then goes
    // to the even neighbour, 1.
    const char* nearMidpoint = "1.00000005960464478";
    EXPECT_EQ(std::strtof(nearMidpoint, nullptr), aboveOne);  // one rounding only
    EXPECT_EQ(parseNumber(nearMidpoint, 0).value, one);
    EXPECT_EQ(parseNumber("1.00000001", 0).value, one);
    EXPECT_EQ(parseNumber("1.0000001", 0).value, aboveOne);
}

// Only 18 significant digits count. The double midpoint above 1 + 2^-24 is
// 1.000000059604644886...: with the 19th digit the text lies above it, with
// 18 digits below it.
TEST(NumbersTest, CountsEighteenSignificantDigits) {
    const float one = 1.0f;
    const float aboveOne = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(parseNumber("1.000000059604644887", 0).value, one);
    EXPECT_EQ(parseNumber("1.00000005960464489", 0).value, aboveOne);
    // Leading zeros are not significant; later digits still move the point.
    EXPECT_EQ(parseNumber("0000000000000000000001.00000005960464489", 0).value, aboveOne);
    EXPECT_EQ(parseNumber("0.0000000000000000000001000000059604644899", 0).value,
              static_cast<float>(1.00000005960464489e-22));
    // The same around 16777217, the midpoint of 16777216 and 16777218; the
    // double midpoint above it is 16777217.000000001862...
    EXPECT_EQ(parseNumber("16777217.00000000187", 0).value, 16777216.0f);
    EXPECT_EQ(parseNumber("16777217.0000000019", 0).value, 16777218.0f);
    // Uncounted digits before the point still count as places.
    const ParsedNumber wide = parseNumber("123456789012345678999", 0);
    EXPECT_EQ(wide.value, static_cast<float>(123456789012345678000.0));
    EXPECT_EQ(wide.end, 21u);
}

TEST(NumbersTest, OverflowAtTheSinglePrecisionLimit) {
    EXPECT_EQ(parseNumber("3.4028235E+38", 0).value, FLT_MAX);  // rounds down to the largest
    EXPECT_EQ(parseNumber("3.4028235677E+38", 0).value, FLT_MAX);
    // Just below the double that lies halfway between the largest value and
    // 2^128, and then that double itself, whose tie goes to infinity.
    EXPECT_EQ(parseNumber("3.4028235677973362E+38", 0).value, FLT_MAX);
    EXPECT_EQ(parseError("3.40282356779733661E+38"), err::overflow);
    for (const char* typed : {"3.40282357E+38", "-3.40282357E+38", "1E99999999999999999999",
                              "100000000000000000000000000000000000000000", "&H100000000",
                              "&O40000000000", "&HFFFFFFFFF"}) {
        EXPECT_EQ(parseError(typed), err::overflow) << visible(typed);
    }
    // A mantissa of zeros stays zero whatever the exponent.
    EXPECT_EQ(parseNumber("0E+400", 0).value, 0.0f);
    EXPECT_EQ(parseNumber("1E-400", 0).value, 0.0f);
    EXPECT_EQ(parseNumber("1E-99999999999999999999", 0).value, 0.0f);
}

// ---------------------------------------------------------------------------
// Choices where the rules leave the value open
// ---------------------------------------------------------------------------

TEST(NumbersTest, RadixFormWithoutDigitsIsZero) {
    const TypedCase cases[] = {
        {"&", Outcome::Accepted, 0.0f, 1},
        {"&H", Outcome::Accepted, 0.0f, 2},
        {"&o", Outcome::Accepted, 0.0f, 2},
        {"&H-", Outcome::Accepted, 0.0f, 3},
        {"&H!", Outcome::Accepted, 0.0f, 3},
        {"&&", Outcome::Accepted, 0.0f, 2},
        {"&HG", Outcome::Redo, 0.0f, 2},
        {"& 5", Outcome::Redo, 0.0f, 1},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(visible(c.typed));
        EXPECT_EQ(takeItem(c.typed).outcome, c.outcome);
        const ParsedNumber number = parseNumber(c.typed, 0);
        EXPECT_EQ(number.value, c.value);
        EXPECT_FALSE(std::signbit(number.value));
        EXPECT_EQ(number.end, c.end);
    }
}

TEST(NumbersTest, RadixFormBeyondThirtyTwoBitsIsOverflow) {
    EXPECT_EQ(parseNumber("&O37777777777", 0).value, -1.0f);  // 32 bits exactly
    EXPECT_EQ(parseNumber("&H00000000FFFFFFFF", 0).value, -1.0f);  // leading zeros are no bits
    EXPECT_EQ(parseError("&H100000000"), err::overflow);
    EXPECT_EQ(parseError("&H-100000000"), err::overflow);
    EXPECT_EQ(parseError("&O40000000000"), err::overflow);
    EXPECT_EQ(takeItem("&H123456789").outcome, Outcome::Overflow);
}

TEST(NumbersTest, SubnormalMagnitudesAreKept) {
    const float tenToMinus40 = std::ldexp(71362.0f, -149);  // nearest to 1E-40
    EXPECT_EQ(parseNumber("1E-40", 0).value, tenToMinus40);
    EXPECT_EQ(formatNumber(tenToMinus40), " 9.999946E-41 ");
    EXPECT_EQ(parseNumber("-1E-40", 0).value, -tenToMinus40);
    const float smallest = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(parseNumber("1.401298E-45", 0).value, smallest);
    EXPECT_EQ(parseNumber("1E-45", 0).value, smallest);
    EXPECT_EQ(parseNumber("7E-46", 0).value, 0.0f);  // below half the smallest
    EXPECT_EQ(parseNumber("1.1754942E-38", 0).value, std::nextafter(FLT_MIN, 0.0f));
}

// ---------------------------------------------------------------------------
// Properties over many values
// ---------------------------------------------------------------------------

// An independent 7-digit rounding of a value, from the C library's 16-digit
// text: the first 7 digits, rounded up when the 8th is 5 or more.
struct SevenDigits {
    char digits[8];  // 7 digits and a terminator
    int decade;      // of the first digit
    friend bool operator==(const SevenDigits& a, const SevenDigits& b) {
        return a.decade == b.decade && std::memcmp(a.digits, b.digits, 7) == 0;
    }
};

SevenDigits sevenDigitsOf(float x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15e", std::fabs(static_cast<double>(x)));
    SevenDigits r{};
    r.digits[0] = text[0];
    std::memcpy(r.digits + 1, text + 2, 6);
    r.decade = std::atoi(text + 18);
    if (text[8] >= '5') {  // the 8th digit
        int k = 6;
        while (k >= 0 && r.digits[k] == '9') r.digits[k--] = '0';
        if (k < 0) {
            r.digits[0] = '1';
            ++r.decade;
        } else {
            ++r.digits[k];
        }
    }
    return r;
}

float sevenDigitValue(float x) {
    const SevenDigits r = sevenDigitsOf(x);
    char text[40];
    std::snprintf(text, sizeof text, "%s%c.%se%d", x < 0 ? "-" : "", r.digits[0], r.digits + 1,
                  r.decade);
    return static_cast<float>(std::strtod(text, nullptr));
}

// Whether the rules choose the fixed form for these digits.
bool fixedForm(const SevenDigits& r) {
    int n = 7;
    while (n > 1 && r.digits[n - 1] == '0') --n;
    const int e = r.decade - (n - 1);
    return e >= -7 && n + e <= 7;
}

// Sign position, digits with at most one point, an optional "E+dd"/"E-dd",
// exactly one blank at the end.
::testing::AssertionResult wellFormed(const std::string& text, float x) {
    if (text.size() < 3 || text.size() > 14) return ::testing::AssertionFailure() << "length";
    if (text[0] != (x < 0 ? '-' : ' ')) return ::testing::AssertionFailure() << "sign position";
    if (text.back() != ' ') return ::testing::AssertionFailure() << "trailing blank";
    std::string_view body(text.data() + 1, text.size() - 2);
    const std::size_t exponent = body.find('E');
    std::string_view mantissa = body.substr(0, exponent);
    if (exponent != std::string_view::npos) {
        const std::string_view tail = body.substr(exponent);
        if (tail.size() != 4 || (tail[1] != '+' && tail[1] != '-') || !std::isdigit(static_cast<unsigned char>(tail[2])) ||
            !std::isdigit(static_cast<unsigned char>(tail[3])))
            return ::testing::AssertionFailure() << "exponent";
    }
    int points = 0;
    int digits = 0;
    for (char c : mantissa) {
        if (c == '.') ++points;
        else if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
        else return ::testing::AssertionFailure() << "character " << c;
    }
    if (points > 1 || digits == 0) return ::testing::AssertionFailure() << "mantissa";
    return ::testing::AssertionSuccess();
}

void checkValue(float x) {
    const std::string text = formatNumber(x);
    ASSERT_TRUE(wellFormed(text, x)) << visible(text) << " for " << x;

    const SevenDigits rounded = sevenDigitsOf(x);
    ASSERT_EQ(text.find('E') == std::string::npos, fixedForm(rounded)) << visible(text);

    const ParsedNumber back = parseNumber(text, 0);
    ASSERT_EQ(back.end, text.size()) << visible(text);
    ASSERT_EQ(back.value, sevenDigitValue(x)) << visible(text) << " for " << x;

    // The text depends on the 7-digit rounding alone: a neighbour prints the
    // same exactly when it rounds to the same 7 digits.
    const float neighbour = std::nextafter(x, std::numeric_limits<float>::infinity());
    if (std::isfinite(neighbour) && (neighbour < 0) == (x < 0)) {
        const bool sameDigits = sevenDigitsOf(neighbour) == rounded;
        ASSERT_EQ(formatNumber(neighbour) == text, sameDigits)
            << visible(text) << " and " << visible(formatNumber(neighbour));
    }
}

// Random bit patterns cover every decade; they are mostly very large or very
// small, so a second run keeps to the decades where the fixed form lives.
TEST(NumbersTest, PrintedTextPropertiesOverRandomBitPatterns) {
    std::mt19937 random(20240611);
    std::vector<std::uint32_t> patterns(2'000'000);
    for (std::uint32_t& bits : patterns) bits = static_cast<std::uint32_t>(random());
    // The same patterns in slices checked side by side.
    constexpr std::size_t slices = 16;
    test::runSideBySide(slices, [&](std::size_t slice) {
        for (std::size_t k = slice; k < patterns.size(); k += slices) {
            const std::uint32_t bits = patterns[k];
            if ((bits & 0x7F800000u) == 0x7F800000u) continue;  // infinities and NaNs
            float x;
            std::memcpy(&x, &bits, sizeof x);
            checkValue(x);
            if (::testing::Test::HasFatalFailure()) return;
        }
    });
}

TEST(NumbersTest, PrintedTextPropertiesNearOne) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> exponent(100, 160);  // about 1E-8 to 1E+10
    std::vector<std::uint32_t> patterns(500'000);
    for (std::uint32_t& bits : patterns)
        bits = (static_cast<std::uint32_t>(random()) & 0x807FFFFFu) | (exponent(random) << 23);
    constexpr std::size_t slices = 16;
    test::runSideBySide(slices, [&](std::size_t slice) {
        for (std::size_t k = slice; k < patterns.size(); k += slices) {
            float x;
            std::memcpy(&x, &patterns[k], sizeof x);
            checkValue(x);
            if (::testing::Test::HasFatalFailure()) return;
        }
    });
}

TEST(NumbersTest, PrintedTextPropertiesOfWholeNumbers) {
    for (int k = -100000; k <= 100000; ++k) {
        checkValue(static_cast<float>(k));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// ---------------------------------------------------------------------------
// Comparisons and counted loops
// ---------------------------------------------------------------------------

TEST(NumbersTest, MenuChoicesEqualToOne) {
    for (const char* typed : {"1", "1.0", "01", "1E0", ".1E1", "&H1", "1!", "1.00000001"}) {
        const ItemResult item = takeItem(typed);
        ASSERT_EQ(item.outcome, Outcome::Accepted) << visible(typed);
        EXPECT_TRUE(numbersEqual(item.value, 1.0f)) << visible(typed);
    }
    for (const char* typed : {"1.0000001", "1.5", "0", "7", "-1", "3"}) {
        const ItemResult item = takeItem(typed);
        ASSERT_EQ(item.outcome, Outcome::Accepted) << visible(typed);
        EXPECT_FALSE(numbersEqual(item.value, 1.0f)) << visible(typed);
    }
    for (const char* typed : {"1.5", "0", "7", "-3", "1"}) {
        EXPECT_FALSE(numbersEqual(takeItem(typed).value, 3.0f)) << visible(typed);
    }
}

TEST(NumbersTest, CountedLoopPasses) {
    const struct {
        float limit;
        std::uint64_t passes;
        float counterAfter;
    } cases[] = {
        {0.0f, 0, 1.0f},
        {0.5f, 0, 1.0f},
        {0.9f, 0, 1.0f},
        {-2.0f, 0, 1.0f},
        {-FLT_MAX, 0, 1.0f},
        {1.0f, 1, 2.0f},
        {2.5f, 2, 3.0f},
        {3.0f, 3, 4.0f},
        {50000.0f, 50000, 50001.0f},
    };
    for (const auto& c : cases) {
        std::uint64_t passes = 0;
        const float after = countedLoop(c.limit, [&] { ++passes; });
        EXPECT_EQ(passes, c.passes) << "limit " << c.limit;
        EXPECT_EQ(after, c.counterAfter) << "limit " << c.limit;
    }
}

TEST(NumbersTest, CountedLoopTakesItsLimitOnce) {
    float count = 3.0f;
    int passes = 0;
    countedLoop(count, [&] {
        ++passes;
        count = 100.0f;
    });
    EXPECT_EQ(passes, 3);
}

// A single-precision counter would stop at 16777216 and never pass the limit.
TEST(NumbersTest, CountedLoopCountsPastSixteenMillion) {
    for (const float limit : {16777216.0f, 16777218.0f}) {
        std::uint64_t passes = 0;
        const float after = countedLoop(limit, [&] { ++passes; });
        EXPECT_EQ(passes, static_cast<std::uint64_t>(limit));
        EXPECT_GT(after, limit - 1.0f);
    }
}

// The answer that a number prompt reads back as a value with a given print.
TEST(NumbersTest, AnswerForAPrintIsItsDigitsOrNone) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {" 100 ", "100"},
        {"-5 ", "-5"},
        {" 0 ", "0"},
        {"-.5 ", "-.5"},
        {" 1.234568E+07 ", "1.234568E+07"},
        {" 3.402823E+38 ", "3.402823E+38"},
        {" 9.999946E-41 ", "9.999946E-41"},
        {" 1.0 ", std::nullopt},    // 1 prints as " 1 "
        {" 100", std::nullopt},     // no trailing blank
        {"100 ", std::nullopt},     // no sign position
        {"  100 ", std::nullopt},   // two blanks
        {" 1E+39 ", std::nullopt},  // beyond single precision
        {" &H64 ", std::nullopt},   // 100 prints as digits
        {" ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [printed, answer] : cases) EXPECT_EQ(answerForPrint(printed), answer) << "[" << printed << "]";
}

// Every value's print gives an answer that reads back to a value of the same print.
TEST(NumbersTest, EveryPrintHasAnAnswerThatReadsBackToIt) {
    std::mt19937 random(2201);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string printed = formatNumber(value);
        const std::optional<std::string> answer = answerForPrint(printed);
        ASSERT_TRUE(answer) << "[" << printed << "]";
        const std::optional<float> back = parseNumberItem(*answer);
        ASSERT_TRUE(back) << *answer;
        ASSERT_EQ(formatNumber(*back), printed) << *answer;
    }
}

}  // namespace
}  // namespace question
