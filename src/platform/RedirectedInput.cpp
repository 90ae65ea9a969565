#include "platform/RedirectedInput.h"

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

}  // namespace question
