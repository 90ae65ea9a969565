#include "files/FileDigest.h"

namespace question {

void FileDigest::add(const std::uint8_t* bytes, std::size_t count) {
    // One byte at a time, so that the pieces may fall anywhere; the files are
    // small, and a run reads one twice at most.
    std::uint64_t hash = hash_;
    for (std::size_t at = 0; at < count; ++at) hash = (hash ^ bytes[at]) * 0x100000001b3ULL;
    hash_ = hash;
    length_ += count;
}

}  // namespace question
