// The number reader fed any line: parseNumber from a position in it, and the
// number item of a prompted read with its acceptance rule. Overflow (6) and
// Type mismatch (13) are the only errors it may raise; an accepted value
// prints as a text that reads back as a value printing the same; and plain
// decimal texts read as the correctly rounded single-precision value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "console/Numbers.h"
#include "console/RunTimeError.h"

using namespace question;
using question::fuzz::check;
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
        check(error.number() == err::overflow || error.number() == err::typeMismatch,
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

void checkPrintedText(float value) {
    const std::string text = formatNumber(value);
    check(text.size() >= 3 && text.size() <= 14, "a printed number has 3 to 14 characters", "\"" + text + "\"");
    check(text.back() == ' ', "a printed number ends in a blank", "\"" + text + "\"");
    check(text.front() == (value < 0 ? '-' : ' '), "the sign position is '-' for a negative value, else a blank",
          "\"" + text + "\"");
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        check(isDigit(text[i]) || text[i] == '.' || text[i] == 'E' || text[i] == '+' || text[i] == '-',
              "a printed number holds only digits, a point and an exponent", "\"" + text + "\"");

    // The printed text reads back, as an answer, as a value that prints the
    // same: seven digits are enough to name a single-precision value's text.
    const ItemOutcome again = numberItem(text);
    check(again.accepted, "a printed number is accepted as an answer", "\"" + text + "\": " + describe(again));
    check(formatNumber(again.value) == text, "a printed number reads back to a value printing the same",
          "\"" + text + "\" reads back as \"" + formatNumber(again.value) + "\"");
    const float tolerance = std::abs(value) * 1e-6f + std::numeric_limits<float>::denorm_min();
    check(std::abs(again.value - value) <= tolerance, "a printed number reads back close to its value",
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
        check(number.end >= position && number.end <= size, "parseNumber ends inside the line after its start",
              "\"" + escaped(line) + "\" from " + std::to_string(position) + " ends at " + std::to_string(number.end));
        check(std::isfinite(number.value), "parseNumber gives a finite value", "\"" + escaped(line) + "\"");
    } catch (const RunTimeError& error) {
        check(error.number() == err::overflow || error.number() == err::typeMismatch,
              "parseNumber raises only Overflow or Type mismatch", "error " + std::to_string(error.number()));
    }

    const ItemOutcome outcome = numberItem(line);
    if (outcome.accepted) {
        check(std::isfinite(outcome.value), "an accepted number is finite", "\"" + escaped(line) + "\"");
        checkPrintedText(outcome.value);
    }

    // Blanks around an answer change nothing.
    const std::string padded = "  " + std::string(line) + " \t";
    const ItemOutcome paddedOutcome = numberItem(padded);
    check(sameOutcome(outcome, paddedOutcome), "blanks around a number answer change nothing",
          "\"" + escaped(line) + "\": " + describe(outcome) + ", padded: " + describe(paddedOutcome));

    // A "!" or "#" suffix changes nothing, written right after the answer.
    const char last = size == 0 ? ' ' : line.back();
    if (outcome.accepted && std::string_view(" \t\n\r!#%&").find(last) == std::string_view::npos) {
        for (const char suffix : {'!', '#'}) {
            const ItemOutcome suffixed = numberItem(std::string(line) + suffix);
            check(sameOutcome(outcome, suffixed), "a ! or # suffix does not change a number",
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
        check(sameOutcome(expected, negated, false), "a minus sign negates a decimal number",
              "\"" + escaped(line) + "\": " + describe(outcome) + ", negated: " + describe(negated));
    }

    // Plain decimal texts: the exact value rounded to double, then to single
    // precision; beyond the single-precision range, Overflow.
    if (std::optional<PlainDecimal> plain = plainDecimal(line)) {
        const double wide = std::strtod(plain->text.c_str(), nullptr);
        const float expected = static_cast<float>(wide);
        if (std::isinf(wide) || std::isinf(expected)) {
            check(outcome.error == err::overflow, "a decimal number beyond single precision is an Overflow",
                  "\"" + escaped(line) + "\": " + describe(outcome));
        } else {
            check(outcome.accepted, "a plain decimal number is accepted", "\"" + escaped(line) + "\": " + describe(outcome));
            // Subnormal values may be kept or become zero.
            const bool subnormal = expected != 0.0f && std::abs(expected) < std::numeric_limits<float>::min();
            check(outcome.value == expected || (subnormal && outcome.value == 0.0f),
                  "a plain decimal number reads as its correctly rounded value",
                  "\"" + escaped(line) + "\": " + describe(outcome));
            if (plain->zeroMantissa)
                check(!std::signbit(outcome.value), "a mantissa of zeros gives the positive zero, whatever its sign",
                      "\"" + escaped(line) + "\"");
        }
    }
    return 0;
}
