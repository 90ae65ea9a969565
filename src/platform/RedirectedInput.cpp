#include "platform/RedirectedInput.h"

#include <cstring>

namespace question {

std::optional<Key> RedirectedInput::translate(std::uint8_t byte) {
    bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = byte == 0x0D;
    switch (byte) {
    case 0x00: return characterKey(254);
    case 0xFE: return namedKey(keyUnmappable);
    case 0x0A:
        if (afterCarriageReturn) return std::nullopt;
        return characterKey(0x0D);
    default: return characterKey(byte);
    }
}

namespace {

bool isPlain(std::uint8_t byte) { return byte >= 0x20 && byte != 0xE0 && byte != 0xF0 && byte != 0xFD && byte != 0xFE; }

constexpr std::uint64_t everyByte(std::uint8_t value) { return 0x0101010101010101ull * value; }

// True when one of the eight bytes of `word` is not plain, tested on all of
// them at once: a byte below 20h, or one equal to E0h, F0h, FDh or FEh.
bool holdsStop(std::uint64_t word) {
    constexpr std::uint64_t low = everyByte(0x01);
    constexpr std::uint64_t high = everyByte(0x80);
    // A borrow only starts at a byte below 20h, so the test is exact for the
    // word as a whole (which byte it was is found byte by byte).
    const std::uint64_t below20 = (word - everyByte(0x20)) & ~word & high;
    auto hasZero = [](std::uint64_t v) { return (v - low) & ~v & high; };
    return (below20 | hasZero(word ^ everyByte(0xE0)) | hasZero(word ^ everyByte(0xF0)) |
            hasZero(word ^ everyByte(0xFD)) | hasZero(word ^ everyByte(0xFE))) != 0;
}

}  // namespace

std::size_t RedirectedInput::plainLength(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t length = 0;
    // Eight bytes at a time while none of them stops the run; the word that
    // holds the stop is then looked at byte by byte.
    while (length + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + length, sizeof word);
        if (holdsStop(word)) break;
        length += 8;
    }
    while (length < size && isPlain(static_cast<std::uint8_t>(data[length]))) ++length;
    return length;
}

}  // namespace question
