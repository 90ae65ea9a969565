#include "console/Numbers.h"

#include "errors/RunTimeError.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace question {

namespace {

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

// The value's significant digits, at most 7 and without trailing zeros, and
// the decimal exponent of the first one.
struct DecimalDigits {
    char digits[16];
    int count = 0;
    int decade = 0;  // the first digit stands for digit * 10^decade
};

DecimalDigits sevenDigits(double magnitude) {
    // 16 significant digits of the exact (widened) value, correctly rounded:
    // "d.ddddddddddddddde+XX".
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15);

    DecimalDigits result;
    result.digits[0] = text[0];
    std::memcpy(result.digits + 1, text + 2, 15);
    int decade = 0;
    std::from_chars(text + 19, written.ptr, decade);  // text[17] is 'e', text[18] the sign
    result.decade = text[18] == '-' ? -decade : decade;

    int count = 16;
    while (count > 1 && result.digits[count - 1] == '0') --count;
    if (count > 7) {
        // Only the 8th digit decides, as the 16-digit text shows it; the ones
        // after it were already rounded into it.
        const bool roundUp = result.digits[7] >= '5';
        count = 7;
        if (roundUp) {
            int k = 6;
            while (k >= 0 && result.digits[k] == '9') result.digits[k--] = '0';
            if (k < 0) {
                result.digits[0] = '1';
                count = 1;
                ++result.decade;
            } else {
                ++result.digits[k];
            }
        }
        while (count > 1 && result.digits[count - 1] == '0') --count;
    }
    result.count = count;
    return result;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// The largest single-precision value plus half its last place: a magnitude at
// or above it rounds to infinity (the tie goes to the even neighbour, which is
// infinity).
constexpr double singleOverflowThreshold = 3.4028235677973366e38;

// Only this many significant digits of a mantissa count.
constexpr int significantDigitLimit = 18;

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool isDecimalBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isItemBlank(char c) { return c == ' ' || c == '\t'; }

int digitValue(char c, int base) {
    int value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

// The "&H" / "&O" / "&" form, from just after the "&".
ParsedNumber parseRadixForm(std::string_view line, std::size_t i) {
    int base = 8;
    if (i < line.size() && (line[i] == 'H' || line[i] == 'h')) {
        base = 16;
        ++i;
    } else if (i < line.size() && (line[i] == 'O' || line[i] == 'o')) {
        ++i;
    }
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    // No digit at all reads as 0.
    std::int64_t digits = 0;
    for (int d; i < line.size() && (d = digitValue(line[i], base)) >= 0; ++i) {
        digits = digits * base + d;
        if (digits > 0xFFFFFFFFLL) raiseError(err::overflow);  // no meaningful value past 32 bits
    }
    const std::int64_t signedDigits = negative ? -digits : digits;

    // Up to 65535 the digits are a 16-bit pattern, beyond that a 32-bit one.
    const std::int64_t patternValue = signedDigits >= 0 && signedDigits <= 0xFFFF
                                          ? static_cast<std::int16_t>(static_cast<std::uint16_t>(signedDigits))
                                          : static_cast<std::int32_t>(static_cast<std::uint32_t>(signedDigits));

    std::int64_t value = patternValue;
    if (i < line.size()) {
        switch (line[i]) {
        case '!':
        case '#': ++i; break;
        case '%':
            if (signedDigits < -32768 || signedDigits > 0xFFFF) raiseError(err::typeMismatch);
            ++i;
            break;
        case '&':
            if (signedDigits < INT32_MIN || signedDigits > INT32_MAX) raiseError(err::typeMismatch);
            value = signedDigits;  // a long integer: no 16-bit reading
            ++i;
            break;
        default: break;
        }
    }
    return {static_cast<float>(value), i};
}

// A decimal number as its text gives it: value = digits * 10^(shift + exponent).
struct DecimalNumber {
    bool negative = false;
    // The mantissa's significant digits, at most 18.
    char digits[significantDigitLimit];
    int digitCount = 0;
    std::uint64_t wholeDigits = 0;  // the same digits as a number, for the suffix ranges
    std::int64_t shift = 0;
    bool anyDigit = false;
    bool point = false;
    bool exponentWritten = false;
    std::int64_t exponent = 0;

    void addDigit(char c) {
        anyDigit = true;
        if (c == '0' && digitCount == 0) {
            if (point) --shift;  // a leading zero only moves the point
        } else if (digitCount < significantDigitLimit) {
            digits[digitCount++] = c;
            wholeDigits = wholeDigits * 10 + static_cast<unsigned>(c - '0');
            if (point) --shift;
        } else if (!point) {
            ++shift;  // uncounted, but it still stands before the point
        }
    }
};

// Reads the decimal form's parts in turn. Blanks (spaces, tabs, line feeds,
// carriage returns) may stand anywhere between its characters.
class DecimalScan {
public:
    DecimalScan(std::string_view line, std::size_t at) : line_(line), at_(at) {}

    std::size_t position() const { return at_; }

    // The sign and the mantissa, up to the first character that is no part
    // of them; true when it is an exponent letter (read).
    bool signAndMantissa(DecimalNumber& number) {
        passBlanks();
        number.negative = sign();
        for (;;) {
            passBlanks();
            if (!more()) return false;
            const char c = line_[at_];
            if (c >= '0' && c <= '9') {
                number.addDigit(c);
                ++at_;
                continue;
            }
            if (c == '.') {
                if (!number.point) {
                    number.point = true;
                    ++at_;
                    continue;
                }
                // A second point ends the number; with no digit before it, it
                // is part of the number.
                if (!number.anyDigit) {
                    ++at_;
                    passBlanks();
                }
                return false;
            }
            if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
                ++at_;
                return true;
            }
            return false;
        }
    }

    // The exponent's sign and digits, after its letter.
    void exponent(DecimalNumber& number) {
        number.exponentWritten = true;
        passBlanks();
        const bool negative = sign();
        for (;;) {
            passBlanks();
            if (!more() || line_[at_] < '0' || line_[at_] > '9') break;
            // Far beyond any single-precision decade; stop growing there.
            if (number.exponent < 100000) number.exponent = number.exponent * 10 + (line_[at_] - '0');
            ++at_;
        }
        if (negative) number.exponent = -number.exponent;
    }

    // The type suffix, after the blanks already passed over: "!" and "#"
    // are read as they are, "%" and "&" only after a whole number in range.
    void typeSuffix(const DecimalNumber& number) {
        if (!more()) return;
        const char c = line_[at_];
        if (c == '!' || c == '#') {
            ++at_;
        } else if (c == '%' || c == '&') {
            const std::int64_t low = c == '%' ? -32768 : INT32_MIN;
            const std::int64_t high = c == '%' ? 32767 : INT32_MAX;
            const bool whole = number.anyDigit && !number.point && !number.exponentWritten;
            // 18 digits fit in 64 bits; a longer whole number is out of both
            // ranges, as its first 18 digits already are.
            const std::int64_t magnitude = static_cast<std::int64_t>(number.wholeDigits);
            const std::int64_t value = number.negative ? -magnitude : magnitude;
            if (!whole || value < low || value > high) raiseError(err::typeMismatch);
            ++at_;
        }
    }

private:
    bool more() const { return at_ < line_.size(); }

    void passBlanks() {
        while (more() && isDecimalBlank(line_[at_])) ++at_;
    }

    // An optional "+" or "-": whether it was "-".
    bool sign() {
        if (!more() || (line_[at_] != '+' && line_[at_] != '-')) return false;
        return line_[at_++] == '-';
    }

    std::string_view line_;
    std::size_t at_;
};

// The single-precision value of the number, correctly rounded.
float decimalValue(const DecimalNumber& number) {
    // No significant digit: zero, and positive whatever sign stood.
    if (number.digitCount == 0) return 0.0f;

    const std::int64_t power = number.shift + number.exponent;
    const std::int64_t leadingDecade = power + number.digitCount - 1;
    if (leadingDecade > 38) raiseError(err::overflow);               // at least 1E+39
    if (leadingDecade < -60) return number.negative ? -0.0f : 0.0f;  // far below the smallest value

    // A clean "digits e power" text for the correctly rounded decimal to
    // double conversion; the double is then rounded once more, to single.
    char text[significantDigitLimit + 8];
    std::memcpy(text, number.digits, static_cast<std::size_t>(number.digitCount));
    char* end = text + number.digitCount;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, power).ptr;
    double wide = 0.0;
    std::from_chars(text, end, wide);  // within range: the decades were checked above

    if (wide >= singleOverflowThreshold) raiseError(err::overflow);
    const float value = static_cast<float>(wide);
    return number.negative ? -value : value;
}

// The decimal form: sign and mantissa, exponent, type suffix; the suffix is
// checked before the value's range.
ParsedNumber parseDecimalForm(std::string_view line, std::size_t i) {
    DecimalScan scan(line, i);
    DecimalNumber number;
    if (scan.signAndMantissa(number)) scan.exponent(number);
    scan.typeSuffix(number);
    return {decimalValue(number), scan.position()};
}

}  // namespace

std::string formatNumber(float value) {
    char text[16];
    std::size_t length = 0;
    text[length++] = value < 0 ? '-' : ' ';

    const double magnitude = std::fabs(static_cast<double>(value));
    if (!std::isfinite(magnitude)) {
        // The reader never makes such a value; print something rather than fail.
        const char* word = std::isnan(magnitude) ? "NaN" : "INF";
        std::memcpy(text + length, word, 3);
        length += 3;
        text[length++] = ' ';
        return std::string(text, length);
    }

    const DecimalDigits d = sevenDigits(magnitude);
    const int n = d.count;
    const int e = d.decade - (n - 1);  // magnitude = digits * 10^e
    if (e >= -7 && n + e <= 7) {
        const int p = n + e;  // digit positions before the point
        if (p <= 0) {
            text[length++] = '.';
            for (int k = 0; k < -p; ++k) text[length++] = '0';
            std::memcpy(text + length, d.digits, static_cast<std::size_t>(n));
            length += static_cast<std::size_t>(n);
        } else if (p < n) {
            std::memcpy(text + length, d.digits, static_cast<std::size_t>(p));
            length += static_cast<std::size_t>(p);
            text[length++] = '.';
            std::memcpy(text + length, d.digits + p, static_cast<std::size_t>(n - p));
            length += static_cast<std::size_t>(n - p);
        } else {
            std::memcpy(text + length, d.digits, static_cast<std::size_t>(n));
            length += static_cast<std::size_t>(n);
            for (int k = n; k < p; ++k) text[length++] = '0';
        }
    } else {
        text[length++] = d.digits[0];
        if (n > 1) {
            text[length++] = '.';
            std::memcpy(text + length, d.digits + 1, static_cast<std::size_t>(n - 1));
            length += static_cast<std::size_t>(n - 1);
        }
        const int x = d.decade;  // at most 38 and at least -45: two digits
        const int ax = x < 0 ? -x : x;
        text[length++] = 'E';
        text[length++] = x < 0 ? '-' : '+';
        text[length++] = static_cast<char>('0' + ax / 10);
        text[length++] = static_cast<char>('0' + ax % 10);
    }
    text[length++] = ' ';
    return std::string(text, length);
}

ParsedNumber parseNumber(std::string_view line, std::size_t position) {
    std::size_t i = position < line.size() ? position : line.size();
    while (i < line.size() && isLeadingBlank(line[i])) ++i;
    if (i < line.size() && line[i] == '&') return parseRadixForm(line, i + 1);
    return parseDecimalForm(line, i);
}

std::optional<float> parseNumberItem(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isItemBlank(line[i])) ++i;
    const ParsedNumber number = parseNumber(line, i);
    i = number.end;
    while (i < line.size() && isItemBlank(line[i])) ++i;
    if (i != line.size()) return std::nullopt;
    return number.value;
}

namespace {

// The value a number prompt reads from an answer, if it takes the answer.
std::optional<float> readBack(std::string_view answer) {
    try {
        return parseNumberItem(answer);
    } catch (const RunTimeError&) {
        return std::nullopt;  // Overflow or Type mismatch: no value
    }
}

bool printsAs(std::optional<float> value, std::string_view printed) { return value && formatNumber(*value) == printed; }

}  // namespace

std::optional<std::string> answerForPrint(std::string_view printed) {
    if (printed.size() < 3 || printed.back() != ' ' || (printed.front() != ' ' && printed.front() != '-'))
        return std::nullopt;
    std::string answer(printed.substr(printed.front() == ' ' ? 1 : 0));
    answer.pop_back();
    if (answer.empty() || answer.front() == ' ' || answer.back() == ' ') return std::nullopt;
    const std::optional<float> value = readBack(answer);
    if (!value) return std::nullopt;
    if (printsAs(value, printed)) return answer;
    // The print rounds to 7 digits by the 8th alone, so the value nearest to
    // the printed digits may print one digit away; a value that prints so
    // lies within a few steps of it.
    std::optional<float> nearest;
    float below = *value, above = *value;
    for (int step = 0; step < 16 && !nearest; ++step) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        if (printsAs(above, printed))
            nearest = above;
        else if (printsAs(below, printed))
            nearest = below;
    }
    if (!nearest) return std::nullopt;
    // The shortest digits that read back as the value itself; the value's
    // exact decimal digits when those do not (the reading rounds twice).
    char digits[64];
    for (const bool exact : {false, true}) {
        const auto written = exact ? std::to_chars(digits, digits + sizeof digits, static_cast<double>(*nearest))
                                   : std::to_chars(digits, digits + sizeof digits, *nearest);
        std::string text(digits, written.ptr);
        if (printsAs(readBack(text), printed)) return text;
    }
    return std::nullopt;
}

}  // namespace question
