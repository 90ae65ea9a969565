#pragma once
// Scanning runs of bytes sixteen at a time: long answers and long closing
// texts pass through the input, the screen text and the questionnaire
// channel as runs, and each of them needs to know where the next byte below
// 20h (or another byte of its own) stands. The blocks are the compiler's
// vector types (SSE2 on x86-64, NEON on ARM); where a block holds such a
// byte, a mask of one bit per byte gives its place.

#include <bit>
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

// How many leading bytes are 20h or above.
inline std::size_t printableLength(std::string_view text) {
    return leadingLength(text, below20Bits, [](unsigned char byte) { return byte >= 0x20; });
}

}  // namespace question::bytescan
