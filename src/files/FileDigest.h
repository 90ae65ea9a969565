#pragma once
// A digest of a file's bytes, so that a run can tell whether the file it
// opened (or read) still holds what it held: a rewrite of the same size
// within the clock's granularity changes it. It guards against another
// program's ordinary write, not against anyone's intent.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace question {

class FileDigest {
public:
    // The bytes in order, in pieces of any size.
    void add(const std::uint8_t* bytes, std::size_t count);
    void add(std::string_view bytes) { add(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); }
    std::uint64_t value() const { return hash_ ^ length_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::uint64_t length_ = 0;
};

}  // namespace question
