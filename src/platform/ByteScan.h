#pragma once
// Scanning runs of bytes eight at a time: long answers and long closing
// texts pass through the input, the screen text and the questionnaire
// channel as runs, and each of them needs to know where the next byte below
// 20h (or another byte of its own) stands.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace question::bytescan {

constexpr std::uint64_t everyByte(std::uint8_t value) { return 0x0101010101010101ull * value; }
constexpr std::uint64_t lowBits = everyByte(0x01);
constexpr std::uint64_t highBits = everyByte(0x80);

inline std::uint64_t load(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The top bit of every byte of `word` that is below 20h, and no other bit:
// with the top bit set first no byte borrows from its neighbour.
constexpr std::uint64_t below20(std::uint64_t word) { return ~((word | highBits) - everyByte(0x20)) & ~word & highBits; }

// Nonzero when one of the bytes of `word` equals `value` (which one is not told).
constexpr std::uint64_t holds(std::uint64_t word, std::uint8_t value) {
    const std::uint64_t v = word ^ everyByte(value);
    return (v - lowBits) & ~v & highBits;
}

// How many leading bytes are 20h or above.
inline std::size_t printableLength(std::string_view text) {
    std::size_t length = 0;
    while (length + 8 <= text.size() && below20(load(text.data() + length)) == 0) length += 8;
    while (length < text.size() && static_cast<unsigned char>(text[length]) >= 0x20) ++length;
    return length;
}

// How many of the bytes of `mask` have their top bit set (the other bits
// clear): the bits brought down to the bytes' lowest place, added up by a
// multiplication into the top byte.
constexpr std::size_t topBitCount(std::uint64_t mask) { return static_cast<std::size_t>(((mask >> 7) * lowBits) >> 56); }

// Nonzero when one of the bytes of `word` is E0h or above (its top three
// bits set); the shifts only move bits within each byte's top three.
constexpr std::uint64_t holdsE0OrAbove(std::uint64_t word) { return word & (word << 1) & (word << 2) & highBits; }

// How many bytes are 20h or above.
inline std::size_t printableCount(std::string_view text) {
    std::size_t below = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) below += topBitCount(below20(load(text.data() + i)));
    for (; i < text.size(); ++i) below += static_cast<unsigned char>(text[i]) < 0x20 ? 1 : 0;
    return text.size() - below;
}

}  // namespace question::bytescan
