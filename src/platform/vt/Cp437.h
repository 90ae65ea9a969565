#pragma once
// The PC character set (code page 437) and Unicode: every byte 00h..FFh has a
// glyph, so no byte of an answer ever reaches the terminal as a control code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace question {

// The glyph the PC shows for a byte. 00h is a blank (U+0020, like 20h); the
// codes below 20h and 7Fh are the PC's pictures (01h is U+263A, 7Fh U+2302);
// FFh is the no-break space U+00A0.
char32_t cp437ToUnicode(std::uint8_t code);

// The byte whose glyph a code point is: ASCII 20h..7Eh are themselves, the
// pictures of the control codes map back to 01h..1Fh and 7Fh, and a few
// look-alikes (Greek beta for the sharp s, the micro and ohm signs ...) map to
// the byte they look like. Control characters (C0, DEL, C1) are no glyph and
// give nothing, as does every code point the PC cannot show. The blank
// U+0020 gives 20h, never 00h.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point; a surrogate or a value above
// U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// The UTF-8 character that `bytes` begin with: its code point and length.
// The length is 0 where they begin no character (a stray byte, an overlong
// form, a surrogate, a value past U+10FFFF), and also where they end in the
// middle of one, which `incomplete` tells.
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
    bool incomplete = false;
};
Utf8Character readUtf8(std::string_view bytes);

}  // namespace question
