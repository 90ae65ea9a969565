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

// True when one of the bytes of the block is not plain.
bool holdsStop(bytescan::Block block) {
    if (bytescan::holdsBelow20(block)) return true;
    // The four codes lie in E0h..FFh, which plain text rarely has.
    if (!bytescan::any(block >= 0xE0)) return false;
    return bytescan::any((block == 0xE0) | (block == 0xF0) | (block == 0xFD) | (block == 0xFE));
}

}  // namespace

std::size_t RedirectedInput::plainLength(std::string_view bytes) {
    return bytescan::leadingLength(bytes, holdsStop, isPlain);
}

}  // namespace question
