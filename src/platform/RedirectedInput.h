#pragma once
// The bytes of redirected standard input as keys. Each byte is the key of
// that character code, except: 0 is taken as character 254; 254 only sounds
// the bell; and since files written on this platform end their lines in a
// line feed, a line feed ends the line as Enter does, unless it directly
// follows a carriage return, when it is the second half of that line end
// and is dropped.

#include <cstdint>
#include <optional>

#include "platform/Key.h"

namespace question {

class RedirectedInput {
public:
    // The key a byte stands for, or nothing when the byte is dropped.
    std::optional<Key> translate(std::uint8_t byte);

private:
    bool afterCarriageReturn_ = false;
};

}  // namespace question
