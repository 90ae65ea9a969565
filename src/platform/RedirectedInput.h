#pragma once
// The bytes of redirected standard input as keys. Each byte is the key of
// that character code, except: 0 is taken as character 254; 254 only sounds
// the bell; and since files written on this platform end their lines in a
// line feed, a line feed ends the line as Enter does, unless it directly
// follows a carriage return, when it is the second half of that line end
// and is dropped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Key.h"

namespace question {

class RedirectedInput {
public:
    // The key a byte stands for, or nothing when the byte is dropped.
    std::optional<Key> translate(std::uint8_t byte);

    // How many of the leading bytes are plain characters: keys of their own
    // codes from 20h up that the keyboard types into an answer, that is every
    // such code but E0h, F0h and FDh (the keyboard's own marks) and FEh (the
    // bell here). A long answer is mostly such bytes; they are passed on as
    // one run instead of key by key.
    static std::size_t plainLength(std::string_view bytes);

    // The bytes of a plain run were taken: none of them is a carriage return.
    void tookPlainRun() { afterCarriageReturn_ = false; }

    // A whole line at the front of the bytes: plain characters, then the
    // byte that ends them as Enter. Batch input is mostly such lines; they
    // are passed on whole, text and Enter at once.
    struct PlainLine {
        std::size_t start;   // where the text begins: 1 after a line feed ending a carriage return's line (dropped)
        std::size_t length;  // the text's bytes; the byte after them is the Enter
        std::size_t taken() const { return start + length + 1; }
    };
    // The line at the front, taken as translate() would take its bytes one by
    // one; nothing, and nothing taken, when the front is anything else.
    std::optional<PlainLine> takePlainLine(std::string_view bytes);

private:
    bool afterCarriageReturn_ = false;
};

}  // namespace question
