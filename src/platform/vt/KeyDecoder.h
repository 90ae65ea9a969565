#pragma once
// Turns the bytes a terminal sends into PC key events. A pure state machine:
// bytes in, keys out, with the bytes of an unfinished sequence (or of a UTF-8
// character split across reads) kept until the rest arrives. Time is an
// input too: the caller says when bytes arrived and when it looks again, so
// the wait that tells a lone Esc from a sequence runs on any clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Key.h"
#include "platform/vt/Charset.h"

namespace question {

// The terminals whose keys differ where one sequence means two keys. SS3 Q,
// R and S are F2-F4 to xterm and the many that copy it, but the keypad's
// / * - to the Linux console, the VT100 and VT220 (their PF2-PF4, the top
// row of the keypad) and PuTTY. SS3 A-D, with cursor-key application mode
// off as the program sets it, are sent only for PuTTY's Ctrl-arrows (PuTTY
// calls itself xterm by default); the VT100 family keeps them the arrows.
enum class KeyFamily : std::uint8_t {
    xterm,
    vt100,
    putty,
};

// A set of families, one bit for each.
using KeyFamilies = std::uint8_t;
constexpr KeyFamilies familyBit(KeyFamily family) { return static_cast<KeyFamilies>(1u << static_cast<int>(family)); }
inline constexpr KeyFamilies everyFamily =
    familyBit(KeyFamily::xterm) | familyBit(KeyFamily::vt100) | familyBit(KeyFamily::putty);

struct DecoderSettings {
    // The terminal's erase character (termios VERASE): it is Backspace, code 8.
    // The other one of 8 and 127 is then Ctrl-Backspace, code 127.
    std::uint8_t eraseCharacter = 127;
    // What the bytes 80h..FFh are: UTF-8, or the characters of an 8-bit set.
    Charset charset = Charset::utf8;
    KeyFamily family = KeyFamily::xterm;
};

// One escape sequence a terminal sends for a key: the bytes after the ESC.
// The code is a named key, or a character code for the keypad's keys.
struct KeySequence {
    std::string_view bytes;
    int code;
    std::uint8_t modifiers = 0;
    KeyFamilies families = everyFamily;  // the terminals that send it for this key

    Key key() const { return Key{code, modifiers, {}}; }
    bool sentBy(KeyFamily terminal) const { return (families & familyBit(terminal)) != 0; }
};

// One character of a terminal's set at the front of bytes, which begin with
// a byte 80h..FFh: the key it is (a PC character code, or the unmappable key)
// and how many bytes it takes; 0 bytes when they end inside a UTF-8 character.
DecodedCharacter decodeCharacter(std::string_view bytes, Charset charset);
// decodeCharacter of one set, as redirected input takes a set's characters.
std::function<DecodedCharacter(std::string_view bytes)> charactersOfSet(Charset charset);
// The bytes that write a PC code in a set so that decodeCharacter reads
// them back as that code; nothing where the set has no character for it.
std::optional<std::string> bytesOfCode(std::uint8_t code, Charset charset);

class KeyDecoder {
public:
    using Clock = std::chrono::steady_clock;

    // How long the start of a sequence waits for its next byte before it is
    // taken as it stands: a lone Esc is the Esc key, ESC [ and ESC O are Alt
    // with [ and O, a longer start is dropped. 100 ms, as terminal programs
    // commonly wait, so that a sequence split by the network still arrives
    // whole.
    static constexpr std::chrono::milliseconds escapeTimeout{100};

    // Sequences longer than this without a final byte are garbage: dropped.
    static constexpr std::size_t maxSequenceLength = 32;

    // The terminal's reply strings, which no key sends: OSC (ESC ]), DCS
    // (ESC P), APC (ESC _), PM (ESC ^) and SOS (ESC X), each dropped whole
    // up to its string terminator (ESC \, or 9Ch in a set where that is a
    // control) or, for OSC, BEL. One whose terminator does not come is over
    // after this many bytes of its own, and the bytes after them are keys
    // again; or when its wait runs out, as any unfinished sequence's does.
    // ESC and the introducer alone, when nothing follows in time, are Alt
    // with the introducer's character, as ESC [ is.
    static constexpr std::size_t maxControlStringLength = 4096;

    explicit KeyDecoder(DecoderSettings settings = {});

    // Decodes bytes that arrived at `now`; every complete key is appended to
    // keys.
    void feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys);

    // When the pending bytes are to be taken as they stand if nothing more
    // arrives; nothing when no byte is pending, or when the pending bytes are
    // part of a UTF-8 character, which waits for its remaining bytes however
    // long they take.
    std::optional<Clock::time_point> deadline() const;

    // The caller looked at `now` and no byte came: pending bytes whose
    // deadline has come are decoded as they stand.
    void tick(Clock::time_point now, std::vector<Key>& keys);

    bool hasPending() const { return !pending_.empty() || skippingSequence_ || string_ != ControlString::none; }

    // The sequences known by their exact bytes. Modified forms (xterm's
    // CSI 1;m X and CSI n;m ~, rxvt's $ ^ @ suffixes, a leading ESC for Alt)
    // are derived from the unmodified rows of this table.
    static std::span<const KeySequence> sequences();

private:
    enum class ControlString : std::uint8_t { none, osc, other };

    // Decodes the pending bytes; `final`: no byte follows them.
    void decode(bool final, std::vector<Key>& keys);
    // Inside a reply string: how many of bytes belong to it. The string may
    // go on after them, or wait for the byte after an ESC.
    std::size_t skipControlString(std::string_view bytes, bool final);

    DecoderSettings settings_;
    std::string pending_;
    Clock::time_point lastByte_{};
    // Inside an overlong sequence whose start was dropped: its remaining
    // bytes up to the final byte are dropped too.
    bool skippingSequence_ = false;
    // Inside a reply string, and how many of its bytes have gone by.
    ControlString string_ = ControlString::none;
    std::size_t stringLength_ = 0;
};

}  // namespace question
