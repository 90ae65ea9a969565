// The terminal key decoder fed bytes. The first byte of an input chooses the
// erase character (bit 0: 8, else 127), in raw mode the terminal's character
// set (bits 1-3), the terminal's family of keys (bit 4: the VT100's, else
// xterm's), and the mode (bit 7); the rest is:
//
//   raw mode: any bytes. Fed whole, byte by byte, and in chunks split at
//   pseudo-random points, each chunk well within the timeout of the one
//   before, they must give the same keys and leave the same pending state
//   (the wait runs out only at the end; before the deadline tick() must do
//   nothing). Every key is a real key.
//
//   key mode: each byte (with the byte after it, for some) names a key as a
//   terminal sends it: a printable character, a control character, a row of
//   the sequence table that the family sends, xterm's modified form of a
//   row, Alt with a printable character, or a PC character as UTF-8. The
//   decoder must give exactly those keys, however the bytes are split, and
//   nothing may stay pending: no byte of a sequence ever comes out as a
//   typed character.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/vt/Cp437.h"
#include "platform/vt/KeyDecoder.h"

using namespace question;
using question::fuzz::escaped;

namespace {

std::string describe(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& key : keys) {
        if (!out.empty()) out += ' ';
        out += std::to_string(key.code);
        if (key.modifiers != 0) out += "/" + std::to_string(key.modifiers);
    }
    return "[" + out + "]";
}

// A small deterministic generator for the split points.
struct SplitMix {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

struct Decoded {
    std::vector<Key> keys;
    bool pending = false;
};

// The decoder's clock: every chunk arrives a millisecond after the one
// before, far within the timeout.
using Clock = KeyDecoder::Clock;
constexpr std::chrono::milliseconds step{1};

// Ends the input as the key source does when no byte follows: the wait runs
// out, and the pending bytes are taken as they stand if they time out.
void finish(KeyDecoder& decoder, Decoded& decoded, Clock::time_point now) {
    FUZZ_CHECK(!decoder.deadline() || decoder.hasPending(), "a deadline is set only with bytes pending");
    decoder.tick(now + KeyDecoder::escapeTimeout, decoded.keys);
    FUZZ_CHECK(!decoder.deadline(), "after the wait nothing waits for a deadline");
    decoded.pending = decoder.hasPending();
}

Decoded whole(std::string_view bytes, DecoderSettings settings) {
    KeyDecoder decoder(settings);
    Decoded decoded;
    decoder.feed(bytes, Clock::time_point{}, decoded.keys);
    finish(decoder, decoded, Clock::time_point{});
    return decoded;
}

Decoded byteByByte(std::string_view bytes, DecoderSettings settings) {
    KeyDecoder decoder(settings);
    Decoded decoded;
    Clock::time_point now{};
    for (char c : bytes) {
        now += step;
        decoder.feed(std::string_view(&c, 1), now, decoded.keys);
    }
    finish(decoder, decoded, now);
    return decoded;
}

Decoded split(std::string_view bytes, DecoderSettings settings, std::uint64_t seed) {
    KeyDecoder decoder(settings);
    Decoded decoded;
    SplitMix random{seed};
    std::size_t position = 0;
    Clock::time_point now{};
    while (position < bytes.size()) {
        const std::size_t length = 1 + random.next() % 12;
        now += step;
        decoder.feed(bytes.substr(position, length), now, decoded.keys);
        position += std::min(length, bytes.size() - position);
        // Between reads the wait did not run out: a look before the
        // deadline changes nothing.
        const std::size_t before = decoded.keys.size();
        decoder.tick(now + step, decoded.keys);
        FUZZ_CHECK(decoded.keys.size() == before, "tick() before the deadline does nothing");
    }
    finish(decoder, decoded, now);
    return decoded;
}

void checkRealKeys(const std::vector<Key>& keys, std::size_t byteCount) {
    FUZZ_CHECK(keys.size() <= byteCount, "every key takes at least one byte", describe(keys));
    for (const Key& key : keys) {
        const bool named = key.code >= keyUp && key.code <= keyBreak;
        FUZZ_CHECK(key.isCharacter() || named, "the decoder gives character codes and named keys only", describe(keys));
        FUZZ_CHECK((key.modifiers & ~(modShift | modAlt | modCtrl)) == 0, "modifiers are Shift, Alt and Ctrl",
                   describe(keys));
        FUZZ_CHECK(key.ending == Ending{}, "a decoded key carries no ending", describe(keys));
    }
}

// Key mode: builds the bytes of a sequence of keys and the keys expected.
struct Script {
    std::string bytes;
    std::vector<Key> keys;
};

Key controlKey(std::uint8_t c, const DecoderSettings& settings) {
    // The erase character is Backspace; the other one of 8 and 127 is
    // Ctrl-Backspace.
    if (c == settings.eraseCharacter) return characterKey(8);
    if (c == 8 || c == 127) return characterKey(127);
    return characterKey(c);
}

Script keyScript(std::string_view input, const DecoderSettings& settings) {
    Script script;
    const auto sequences = KeyDecoder::sequences();
    std::size_t i = 0;
    auto nextByte = [&]() -> std::uint8_t { return i < input.size() ? static_cast<std::uint8_t>(input[i++]) : 0; };
    while (i < input.size()) {
        const std::uint8_t b = nextByte();
        if (b < 0x5F) {
            const auto c = static_cast<std::uint8_t>(0x20 + b);
            script.bytes += static_cast<char>(c);
            script.keys.push_back(characterKey(c));
        } else if (b < 0x80) {
            // C0 codes other than NUL and ESC, and DEL.
            static constexpr std::uint8_t controls[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 127};
            const std::uint8_t c = controls[(b - 0x5F) % std::size(controls)];
            script.bytes += static_cast<char>(c);
            script.keys.push_back(controlKey(c, settings));
        } else if (b < 0xC0) {
            const KeySequence& row = sequences[(b - 0x80) % sequences.size()];
            if (!row.sentBy(settings.family)) continue;  // another family's key
            script.bytes += '\x1b';
            script.bytes += row.bytes;
            script.keys.push_back(pcKey(row.key()));
        } else if (b < 0xE0) {
            // xterm's modifier parameter m = 1 + bits: Shift 1, Alt 2, Ctrl 4.
            const KeySequence& row = sequences[nextByte() % sequences.size()];
            const int bits = 1 + (b - 0xC0) % 7;
            const std::string_view base = row.bytes;
            std::string sequence;
            if (row.modifiers != 0 || base.substr(0, 2) == "[[" || !row.sentBy(settings.family)) continue;
            if (base.size() == 2)
                sequence = "[1;" + std::to_string(1 + bits) + std::string(1, base[1]);
            else if (base.back() == '~')
                sequence = std::string(base.substr(0, base.size() - 1)) + ";" + std::to_string(1 + bits) + "~";
            else
                continue;
            std::uint8_t modifiers = 0;
            if (bits & 1) modifiers |= modShift;
            if (bits & 2) modifiers |= modAlt;
            if (bits & 4) modifiers |= modCtrl;
            script.bytes += '\x1b';
            script.bytes += sequence;
            script.keys.push_back(pcKey(Key{row.code, modifiers, {}}));
        } else if (b < 0xF0) {
            auto c = static_cast<std::uint8_t>(0x20 + nextByte() % 95);
            // Those begin a sequence after ESC ([ and O), or a reply string
            // that is dropped whole (] P X ^ _).
            if (std::string_view("[O]PX^_").find(static_cast<char>(c)) != std::string_view::npos) continue;
            script.bytes += '\x1b';
            script.bytes += static_cast<char>(c);
            script.keys.push_back(characterKey(c, modAlt));
        } else {
            const auto code = static_cast<std::uint8_t>(0x80 | nextByte());
            appendUtf8(script.bytes, cp437ToUnicode(code));
            script.keys.push_back(characterKey(code));
        }
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    const std::uint8_t control = data[0];
    DecoderSettings settings;
    settings.eraseCharacter = (control & 1) ? 8 : 127;
    settings.family = (control & 0x10) ? KeyFamily::vt100 : KeyFamily::xterm;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::uint64_t seed = size;
    for (std::size_t i = 0; i < size; ++i) seed = seed * 131 + data[i];

    if ((control & 0x80) == 0) {
        constexpr Charset charsets[] = {Charset::utf8,   Charset::cp437, Charset::latin1, Charset::latin9,
                                        Charset::cp1252, Charset::koi8r, Charset::ascii};
        settings.charset = charsets[((control >> 1) & 7) % std::size(charsets)];
        const Decoded reference = whole(input, settings);
        checkRealKeys(reference.keys, input.size());
        const Decoded single = byteByByte(input, settings);
        FUZZ_CHECK(single.keys == reference.keys && single.pending == reference.pending,
                   "bytes fed one at a time decode as when fed whole",
                   "\"" + escaped(input) + "\": whole " + describe(reference.keys) + ", byte by byte " +
                       describe(single.keys));
        const Decoded chunks = split(input, settings, seed);
        FUZZ_CHECK(
            chunks.keys == reference.keys && chunks.pending == reference.pending,
            "bytes split anywhere decode as when fed whole",
            "\"" + escaped(input) + "\": whole " + describe(reference.keys) + ", split " + describe(chunks.keys));
        return 0;
    }

    const Script script = keyScript(input, settings);
    for (const Decoded& decoded :
         {whole(script.bytes, settings), byteByByte(script.bytes, settings), split(script.bytes, settings, seed)}) {
        FUZZ_CHECK(
            decoded.keys == script.keys, "the keys a terminal sends decode as those keys",
            "\"" + escaped(script.bytes) + "\": expected " + describe(script.keys) + ", got " + describe(decoded.keys));
        FUZZ_CHECK(!decoded.pending, "nothing stays pending after whole keys", "\"" + escaped(script.bytes) + "\"");
    }
    return 0;
}
