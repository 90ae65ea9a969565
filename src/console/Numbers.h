#pragma once
// Numbers: every number the program reads, prints, compares or counts with is
// a single-precision value. This file holds the number reader of the prompted
// read, the printed text of a number, the exact comparisons and the counted
// loop.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace question {

// The printed text of a value: the sign position ("-" or a blank), the value
// with at most 7 significant digits in fixed or exponent form, one blank.
// 3 to 14 characters. Never fails.
std::string formatNumber(float value);

struct ParsedNumber {
    float value = 0.0f;
    std::size_t end = 0;  // index of the first character not read
};

// Reads the longest text from `position` that forms a number, with its type
// suffix; none at all reads as 0. Raises Overflow (6) for a magnitude beyond
// single precision and Type mismatch (13) for a "%" or "&" suffix that does
// not fit the number. Whether the rest of the line is acceptable is the
// caller's decision.
ParsedNumber parseNumber(std::string_view line, std::size_t position);

// The number item of a prompted read: leading spaces and tabs, the number,
// then nothing but spaces and tabs up to the end of the line. nullopt means
// the answer is refused ("Redo from start"); the errors of parseNumber pass
// through to the prompted read, which shows them and asks again.
std::optional<float> parseNumberItem(std::string_view line);

// The other way round: for a printed text (sign position, digits, trailing
// blank, as formatNumber gives it), the answer that a number prompt reads
// back as a value with that very print, if any value prints so. The answer
// is the text without its sign blank and trailing blank ("100", "-5"),
// unless that reads back to a value that prints otherwise: then the value
// nearest to it that prints so, with as many digits as it takes.
std::optional<std::string> answerForPrint(std::string_view printed);

// The comparison is exact on the stored values, with no tolerance. Named so the
// interview says what it compares.
inline bool numbersEqual(float left, float right) { return left == right; }

// A counted loop: runs body() for the whole numbers 1, 2, 3, ... while they
// are at most `limit` (taken once, before the first pass), and returns the
// counter after the loop, the first value that failed the comparison, stored
// as a Number (1 when there was no pass).
//
// A single-precision counter stops growing at 16777216 (adding 1 rounds back
// to it), so a loop with a limit at or beyond it would never end. The pass
// count is therefore kept as a 64-bit whole number: below 16777216 it is
// exactly the single-precision counter, and above it the loop goes on to pass
// every whole number up to the limit. Only the counter handed back is rounded
// to single precision (16777219 is returned as 16777220).
template <class Body>
float countedLoop(float limit, Body&& body) {
    const double bound = limit;  // every whole number up to 2^53 compares exactly
    std::uint64_t counter = 1;
    while (static_cast<double>(counter) <= bound) {
        body();
        ++counter;
    }
    return static_cast<float>(counter);
}

}  // namespace question
