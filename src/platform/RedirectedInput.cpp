#include "platform/RedirectedInput.h"

#include "platform/ByteScan.h"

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

// True when one of the eight bytes of `word` is not plain, tested on all of
// them at once: a byte below 20h, or one equal to E0h, F0h, FDh or FEh.
bool holdsStop(std::uint64_t word) {
    using namespace bytescan;
    if (below20(word) != 0) return true;
    // The four codes above all lie in E0h..FFh, which plain text rarely has.
    if (holdsE0OrAbove(word) == 0) return false;
    return (holds(word, 0xE0) | holds(word, 0xF0) | holds(word, 0xFD) | holds(word, 0xFE)) != 0;
}

}  // namespace

std::size_t RedirectedInput::plainLength(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t length = 0;
    // Eight bytes at a time while none of them stops the run; the word that
    // holds the stop is then looked at byte by byte.
    while (length + 8 <= size && !holdsStop(bytescan::load(data + length))) length += 8;
    while (length < size && isPlain(static_cast<std::uint8_t>(data[length]))) ++length;
    return length;
}

}  // namespace question
