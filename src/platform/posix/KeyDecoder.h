#pragma once
// Turns the bytes a terminal sends into PC key events. A pure state machine:
// bytes in, keys out, with the bytes of an unfinished sequence (or of a UTF-8
// character split across reads) kept until the rest arrives.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Key.h"

namespace question {

struct DecoderSettings {
    // The terminal's erase character (termios VERASE): it is Backspace, code 8.
    // The other one of 8 and 127 is then Ctrl-Backspace, code 127.
    std::uint8_t eraseCharacter = 127;
};

// One escape sequence a terminal sends for a key: the bytes after the ESC.
struct KeySequence {
    std::string_view bytes;
    KeyCode code;
    std::uint8_t modifiers = 0;
};

class KeyDecoder {
public:
    // How long a lone Esc waits for the rest of a sequence that may follow it.
    static constexpr std::chrono::milliseconds escapeTimeout{50};

    // Sequences longer than this without a final byte are garbage: dropped.
    static constexpr std::size_t maxSequenceLength = 32;

    explicit KeyDecoder(DecoderSettings settings = {});

    // Decodes bytes; every complete key is appended to keys.
    void feed(std::string_view bytes, std::vector<Key>& keys);

    // How long the caller may wait for more bytes before the pending ones must
    // be taken as they stand (a lone Esc); nothing when no byte is pending or
    // when the pending bytes must wait for the rest of their sequence.
    std::optional<std::chrono::milliseconds> pendingTimeout() const;

    // The wait of pendingTimeout() ran out: decode the pending bytes as they are.
    void expire(std::vector<Key>& keys);

    bool hasPending() const { return !pending_.empty() || skippingSequence_; }

    // The sequences known by their exact bytes. Modified forms (xterm's
    // CSI 1;m X and CSI n;m ~, rxvt's $ ^ @ suffixes, a leading ESC for Alt)
    // are derived from the unmodified rows of this table.
    static std::span<const KeySequence> sequences();

private:
    DecoderSettings settings_;
    std::string pending_;
    // Inside an overlong sequence whose start was dropped: its remaining
    // bytes up to the final byte are dropped too.
    bool skippingSequence_ = false;
};

}  // namespace question
