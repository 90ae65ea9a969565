#pragma once
// Scanning runs of bytes sixteen at a time: long answers and long closing
// texts pass through the input, the screen text and the questionnaire
// channel as runs, and each of them needs to know where the next byte below
// 20h (or another byte of its own) stands. The blocks are the compiler's
// vector types (SSE2 on x86-64, NEON on ARM); where a block holds such a
// byte, a mask of one bit per byte gives its place.

#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace question::bytescan {

using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t blockSize = sizeof(Block);

inline Block load(const char* bytes) {
    Block block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

// A comparison's result as one bit per lane, the block's first byte in bit 0.
template <class Mask>
inline unsigned bitsOf(Mask mask) {
#if defined(__SSE2__)
    __m128i lanes;
    std::memcpy(&lanes, &mask, sizeof lanes);
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
#else
    unsigned char lanes[blockSize];
    std::memcpy(lanes, &mask, sizeof lanes);
    unsigned bits = 0;
    for (std::size_t i = 0; i < blockSize; ++i) bits |= static_cast<unsigned>(lanes[i] >> 7) << i;
    return bits;
#endif
}

inline unsigned below20Bits(Block block) { return bitsOf(block < 0x20); }

// How many leading bytes satisfy `keep`: a block at a time, where `stopBits`
// marks the block's bytes that stop the run, and byte by byte in the last
// bytes, too few for a block.
template <class StopBits, class Keep>
inline std::size_t leadingLength(std::string_view text, StopBits stopBits, Keep keep) {
    std::size_t length = 0;
    for (; length + blockSize <= text.size(); length += blockSize)
        if (const unsigned stops = stopBits(load(text.data() + length)); stops != 0)
            return length + static_cast<std::size_t>(std::countr_zero(stops));
    while (length < text.size() && keep(static_cast<unsigned char>(text[length]))) ++length;
    return length;
}

// A set of byte values, looked for a block at a time: the longest range of
// values it holds whole takes one test per block, and only a block with a
// byte outside that range is looked up byte by byte.
class ByteSet {
public:
    ByteSet() = default;  // no byte at all
    explicit ByteSet(const std::bitset<256>& members) {
        std::size_t longest = 0;
        for (std::size_t first = 0; first < 256;) {
            std::size_t end = first;
            while (end < 256 && members[end]) ++end;
            if (end - first > longest) {
                longest = end - first;
                low_ = static_cast<unsigned char>(first);
            }
            first = end + 1;
        }
        // A range of all 256 values is taken as 255 of them: the last is looked up.
        span_ = static_cast<unsigned char>(longest < 256 ? longest : 255);
        for (std::size_t byte = 0; byte < 256; ++byte) members_[byte] = members[byte];
    }

    bool contains(unsigned char byte) const { return members_[byte]; }

    // How many leading bytes of text are in the set.
    std::size_t leadingLength(std::string_view text) const {
        return bytescan::leadingLength(
            text, [this](Block block) { return firstOutside(block); },
            [this](unsigned char byte) { return contains(byte); });
    }

private:
    // The block's first byte not in the set, as its bit; 0 when there is none.
    unsigned firstOutside(Block block) const {
        for (unsigned candidates = bitsOf(static_cast<Block>(block - low_) >= span_); candidates != 0;
             candidates &= candidates - 1) {
            const int lane = std::countr_zero(candidates);
            if (!members_[block[lane]]) return 1u << lane;
        }
        return 0;
    }

    std::array<bool, 256> members_{};
    unsigned char low_ = 0;   // every value from low_ ...
    unsigned char span_ = 0;  // ... up to low_ + span_ - 1 is in the set
};

// How many leading bytes are 20h or above.
inline std::size_t printableLength(std::string_view text) {
    return leadingLength(text, below20Bits, [](unsigned char byte) { return byte >= 0x20; });
}

}  // namespace question::bytescan
