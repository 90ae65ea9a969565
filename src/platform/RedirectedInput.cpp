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

bool isPlain(unsigned char byte) {
    return byte >= 0x20 && byte != 0xE0 && byte != 0xF0 && byte != 0xFD && byte != 0xFE;
}

// The bytes of the block that are not plain, one bit each.
unsigned stopBits(bytescan::Block block) {
    // One test for the bytes below 20h and those from E0h up (taken 20h
    // down, they are the ones from C0h up); the four codes among the high
    // ones are told apart only where a block has any, which plain text rarely does.
    const unsigned candidates = bytescan::bitsOf(static_cast<bytescan::Block>(block - 0x20) >= 0xC0);
    if (candidates == 0) return 0;
    return bytescan::below20Bits(block) |
           bytescan::bitsOf((block == 0xE0) | (block == 0xF0) | (block == 0xFD) | (block == 0xFE));
}

}  // namespace

std::size_t RedirectedInput::plainLength(std::string_view bytes) {
    return bytescan::leadingLength(bytes, stopBits, isPlain);
}

std::optional<RedirectedInput::PlainLine> RedirectedInput::takePlainLine(std::string_view bytes) {
    const std::size_t start = afterCarriageReturn_ && !bytes.empty() && bytes.front() == 0x0A ? 1 : 0;
    const std::size_t length = plainLength(bytes.substr(start));
    if (start + length == bytes.size()) return std::nullopt;  // the line end is not there yet
    const char end = bytes[start + length];
    // A line feed here is Enter: one that ends a carriage return's line is
    // the one dropped at the start.
    if (end != 0x0D && end != 0x0A) return std::nullopt;
    afterCarriageReturn_ = end == 0x0D;
    return PlainLine{start, length};
}

}  // namespace question
