#pragma once
// Scanning runs of bytes sixteen at a time: long answers and long closing
// texts pass through the input, the screen text and the questionnaire
// channel as runs, and each of them needs to know where the next byte below
// 20h (or another byte of its own) stands. The blocks are the compiler's
// vector types (SSE2 on x86-64, NEON on ARM); where a block holds such a
// byte, the byte itself is found one by one.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace question::bytescan {

using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t blockSize = sizeof(Block);

inline Block load(const char* bytes) {
    Block block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

// True when any lane of a comparison's result is set.
template <class Mask>
inline bool any(Mask mask) {
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

inline bool holdsBelow20(Block block) { return any(block < 0x20); }

// How many leading bytes satisfy `keep`, a block at a time while `blockStops`
// says none of the block's bytes stops the run.
template <class BlockStops, class Keep>
inline std::size_t leadingLength(std::string_view text, BlockStops blockStops, Keep keep) {
    std::size_t length = 0;
    while (length + blockSize <= text.size() && !blockStops(load(text.data() + length))) length += blockSize;
    while (length < text.size() && keep(static_cast<unsigned char>(text[length]))) ++length;
    return length;
}

// How many leading bytes are 20h or above.
inline std::size_t printableLength(std::string_view text) {
    return leadingLength(text, holdsBelow20, [](unsigned char byte) { return byte >= 0x20; });
}

}  // namespace question::bytescan
