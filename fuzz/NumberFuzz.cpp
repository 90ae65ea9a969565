// The number reader fed any line: parseNumber from a position in it, and the
// number item of a prompted read with its acceptance rule. Overflow (6) and
// Type mismatch (13) are the only errors it may raise. Blanks around an
// answer, a "!" or "#" suffix and a leading minus sign behave as they must;
// plain decimal texts read as the correctly rounded single-precision value.
// Every accepted value, and any bit pattern taken from the input, prints by
// the printing rule (written out here as a model), and the printed text reads
// back as an answer close to the value printed.
//
// Printing and reading back is not the identity at a power of ten: 1E+28
// prints from the float just above 10^28, but reads back as the float just
// below it, which prints as 9.999999E+27. The read-back is therefore checked
// for correct rounding, not for printing the same text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "console/Numbers.h"
#include "errors/RunTimeError.h"

using namespace question;
using question::fuzz::escaped;

namespace {

// What the number item makes of a line: refused, an error, or a value.
struct ItemOutcome {
    bool accepted = false;
    int error = 0;
    float value = 0.0f;
};

ItemOutcome numberItem(std::string_view line) {
    ItemOutcome outcome;
    try {
        if (std::optional<float> value = parseNumberItem(line)) {
            outcome.accepted = true;
            outcome.value = *value;
        }
    } catch (const RunTimeError& error) {
        FUZZ_CHECK(error.number() == err::overflow || error.number() == err::typeMismatch,
                   "the number item raises only Overflow or Type mismatch",
                   "error " + std::to_string(error.number()) + " for \"" + escaped(line) + "\"");
        outcome.error = error.number();
    }
    return outcome;
}

std::string describe(const ItemOutcome& outcome) {
    if (outcome.error != 0) return "error " + std::to_string(outcome.error);
    if (!outcome.accepted) return "refused";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "accepted %.9g", static_cast<double>(outcome.value));
    return buffer;
}

// exactSign: the two zeros count as different.
bool sameOutcome(const ItemOutcome& a, const ItemOutcome& b, bool exactSign = true) {
    if (a.accepted != b.accepted || a.error != b.error) return false;
    if (!a.accepted) return true;
    return a.value == b.value && (!exactSign || std::signbit(a.value) == std::signbit(b.value));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number in its plainest form: sign, digits with at most one point
// (at least one digit), an exponent with at least one digit; no blanks, no
// suffix, and at most 18 significant digits, so that the standard library's
// correctly rounded strtod gives the exact decimal rounded to double.
struct PlainDecimal {
    std::string text;   // as strtod reads it
    bool zeroMantissa;  // the mantissa's digits are all zeros
};

std::optional<PlainDecimal> plainDecimal(std::string_view text) {
    std::size_t i = 0;
    std::string forStrtod;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) forStrtod += text[i++];
    int digits = 0;
    int significant = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            ++digits;
            if (significant > 0 || text[i] != '0') ++significant;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        forStrtod += text[i];
    }
    if (digits == 0 || significant > 18) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        forStrtod += 'E';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) forStrtod += text[i++];
        const std::size_t exponentStart = i;
        while (i < text.size() && isDigit(text[i])) forStrtod += text[i++];
        // Keep strtod's exponent within what it reads reliably.
        if (i == exponentStart || i - exponentStart > 6) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    return PlainDecimal{forStrtod, significant == 0};
}

// The printing rule written out: 16 significant digits of the value widened
// to double, then 7 by looking at the 8th digit alone, then the fixed or the
// exponent form.
std::string modelFormat(float value) {
    std::string out(1, value < 0 ? '-' : ' ');
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0) return out + "0 ";
    char sixteen[40];
    std::snprintf(sixteen, sizeof sixteen, "%.15e", magnitude);  // d.ddddddddddddddde+XX
    std::string digits = std::string(1, sixteen[0]) + std::string(sixteen + 2, 15);
    int leadExponent = std::atoi(std::strchr(sixteen, 'e') + 1);
    auto dropTrailingZeros = [&digits] {
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    };
    dropTrailingZeros();
    if (digits.size() > 7) {
        const bool up = digits[7] >= '5';
        digits.resize(7);
        if (up) {
            int i = 6;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i < 0) {
                digits = "1";
                ++leadExponent;
            } else {
                ++digits[i];
            }
        }
        dropTrailingZeros();
    }
    const int n = static_cast<int>(digits.size());
    const int e = leadExponent - (n - 1);  // the magnitude is D times 10^e
    if (e >= -7 && n + e <= 7) {
        const int p = n + e;
        if (p <= 0)
            out += "." + std::string(static_cast<std::size_t>(-p), '0') + digits;
        else if (p < n)
            out += digits.substr(0, static_cast<std::size_t>(p)) + "." + digits.substr(static_cast<std::size_t>(p));
        else
            out += digits + std::string(static_cast<std::size_t>(p - n), '0');
    } else {
        const int x = e + n - 1;
        char exponent[8];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
        out += digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exponent;
    }
    return out + " ";
}

// A decimal in plain form reads as the exact value rounded to double, then
// to single precision; beyond the single-precision range it is an Overflow.
void checkPlainDecimal(std::string_view text, const ItemOutcome& outcome) {
    const std::optional<PlainDecimal> plain = plainDecimal(text);
    if (!plain) return;
    const double wide = std::strtod(plain->text.c_str(), nullptr);
    const float expected = static_cast<float>(wide);
    if (std::isinf(wide) || std::isinf(expected)) {
        FUZZ_CHECK(outcome.error == err::overflow, "a decimal number beyond single precision is an Overflow",
                   "\"" + escaped(text) + "\": " + describe(outcome));
        return;
    }
    FUZZ_CHECK(outcome.accepted, "a plain decimal number is accepted",
               "\"" + escaped(text) + "\": " + describe(outcome));
    // Subnormal values may be kept or become zero.
    const bool subnormal = expected != 0.0f && std::abs(expected) < std::numeric_limits<float>::min();
    FUZZ_CHECK(outcome.value == expected || (subnormal && outcome.value == 0.0f),
               "a plain decimal number reads as its correctly rounded value",
               "\"" + escaped(text) + "\": " + describe(outcome));
    if (plain->zeroMantissa)
        FUZZ_CHECK(!std::signbit(outcome.value), "a mantissa of zeros gives the positive zero, whatever its sign",
                   "\"" + escaped(text) + "\"");
}

void checkPrintedText(float value) {
    const std::string text = formatNumber(value);
    const std::string model = modelFormat(value);
    FUZZ_CHECK(text == model, "a number prints by the printing rule",
               "value " + std::to_string(value) + " prints as \"" + text + "\", the rule says \"" + model + "\"");
    FUZZ_CHECK(text.size() >= 3 && text.size() <= 14, "a printed number has 3 to 14 characters", "\"" + text + "\"");

    // The printed text reads back, as an answer, as the single-precision value
    // nearest to it, which is close to the value printed.
    const ItemOutcome again = numberItem(text);
    FUZZ_CHECK(again.accepted, "a printed number is accepted as an answer", "\"" + text + "\": " + describe(again));
    std::string_view unpadded(text);
    unpadded.remove_prefix(unpadded.front() == ' ' ? 1 : 0);
    unpadded.remove_suffix(1);
    checkPlainDecimal(unpadded, again);
    const float tolerance = std::abs(value) * 1e-6f + std::numeric_limits<float>::denorm_min();
    FUZZ_CHECK(std::abs(again.value - value) <= tolerance, "a printed number reads back close to its value",
               "\"" + text + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An answer holds at most 255 characters; the reader itself takes any line.
    if (size > 1024) return 0;
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    // parseNumber from a position chosen by the first byte.
    const std::size_t position = size == 0 ? 0 : data[0] % (size + 1);
    try {
        const ParsedNumber number = parseNumber(line, position);
        FUZZ_CHECK(
            number.end >= position && number.end <= size, "parseNumber ends inside the line after its start",
            "\"" + escaped(line) + "\" from " + std::to_string(position) + " ends at " + std::to_string(number.end));
        FUZZ_CHECK(std::isfinite(number.value), "parseNumber gives a finite value", "\"" + escaped(line) + "\"");
    } catch (const RunTimeError& error) {
        FUZZ_CHECK(error.number() == err::overflow || error.number() == err::typeMismatch,
                   "parseNumber raises only Overflow or Type mismatch", "error " + std::to_string(error.number()));
    }

    const ItemOutcome outcome = numberItem(line);
    if (outcome.accepted) {
        FUZZ_CHECK(std::isfinite(outcome.value), "an accepted number is finite", "\"" + escaped(line) + "\"");
        checkPrintedText(outcome.value);
    }

    // Blanks around an answer change nothing.
    const std::string padded = "  " + std::string(line) + " \t";
    const ItemOutcome paddedOutcome = numberItem(padded);
    FUZZ_CHECK(sameOutcome(outcome, paddedOutcome), "blanks around a number answer change nothing",
               "\"" + escaped(line) + "\": " + describe(outcome) + ", padded: " + describe(paddedOutcome));

    // A "!" or "#" suffix changes nothing, written right after the answer.
    const char last = size == 0 ? ' ' : line.back();
    if (outcome.accepted && std::string_view(" \t\n\r!#%&").find(last) == std::string_view::npos) {
        for (const char suffix : {'!', '#'}) {
            const ItemOutcome suffixed = numberItem(std::string(line) + suffix);
            FUZZ_CHECK(
                sameOutcome(outcome, suffixed), "a ! or # suffix does not change a number",
                "\"" + escaped(line) + "\": " + describe(outcome) + ", with " + suffix + ": " + describe(suffixed));
        }
    }

    // A minus sign in front of a decimal number (without a type suffix, whose
    // ranges are not symmetric) negates it.
    std::size_t first = 0;
    while (first < size && isBlank(line[first])) ++first;
    const std::string_view body = line.substr(first);
    if (!body.empty() && (isDigit(body.front()) || body.front() == '.') &&
        body.find_first_of("%&") == std::string_view::npos) {
        const ItemOutcome negated = numberItem("-" + std::string(body));
        ItemOutcome expected = outcome;
        if (expected.accepted) expected.value = -expected.value;
        // A value too small to keep may come out as either zero.
        FUZZ_CHECK(sameOutcome(expected, negated, false), "a minus sign negates a decimal number",
                   "\"" + escaped(line) + "\": " + describe(outcome) + ", negated: " + describe(negated));
    }

    checkPlainDecimal(line, outcome);

    // Any single-precision value, from the first four bytes, prints by the rule.
    if (size >= 4) {
        std::uint32_t bits;
        std::memcpy(&bits, data, sizeof bits);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) checkPrintedText(value);
    }
    return 0;
}
