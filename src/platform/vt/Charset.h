#pragma once
// The character set of the terminal: UTF-8, the PC's own code page 437, a few
// 8-bit sets, or plain ASCII. Small tables of our own: no locale's tables are
// loaded.
// Every PC code has a way onto every terminal: its glyph where the set has
// it, else a fixed ASCII stand-in, and never a byte the terminal takes for a
// control.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ErrorLine.h"

namespace question {

enum class Charset : std::uint8_t {
    utf8,
    cp437,   // the PC's own codes, as BBS terminals show them
    latin1,  // ISO-8859-1
    latin9,  // ISO-8859-15
    cp1252,  // Windows' Western set
    koi8r,   // KOI8-R
    ascii,
};

// The set of a name as --charset or a locale's codeset gives it: letters in
// any case, hyphens and underscores ignored ("UTF-8", "utf8", "ISO-8859-1",
// "iso88591", "latin1", "CP437", "KOI8-R", "US-ASCII" ...). Nothing for a
// name we have no table for.
std::optional<Charset> charsetNamed(std::string_view name);

// The name --charset and the manual give a set, and the list of them all.
std::string_view charsetName(Charset charset);
inline constexpr std::string_view charsetChoices = "utf-8, cp437, latin1, latin9, cp1252, koi8-r, ascii";

// The codeset of a locale as installed on the system, or nothing when it is
// not installed.
using InstalledCodeset = std::optional<std::string> (*)(const std::string& locale);

// The terminal's set by its locale, the first non-empty of LC_ALL, LC_CTYPE
// and LANG: the codeset of the locale installed for that name, as every
// program of the system sees it (an alias such as russian, a name that
// falls back to a shorter one such as de_DE@euro to de_DE, en_US often
// ISO-8859-1). A name that gives no installed locale is taken by its own
// codeset after the dot (up to an "@modifier"), which a terminal set up for
// it still shows; without one, and for no locale, C or POSIX, UTF-8, as most
// terminals reached that way are. A codeset we have no table for is ASCII,
// which every one of them shows.
Charset charsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang, InstalledCodeset installed = nullptr);

// The ASCII character that stands in for a PC code where a set lacks its
// glyph: a letter without its accent, + for a box corner, # for a shade.
char asciiStandIn(std::uint8_t code);

// The PC code of an input byte 80h..FFh of an 8-bit set (cp437: the byte
// itself); nothing where the set has a control there or a character the PC
// has no code for. Not for UTF-8, whose characters take several bytes.
std::optional<std::uint8_t> pcCodeOfByte(Charset charset, std::uint8_t byte);

// Whether a byte 80h..9Fh is a control of the set rather than a character:
// in the ISO sets (latin1, latin9), where 9Ch is the string terminator.
bool isEightBitControl(Charset charset, std::uint8_t byte);

// The bytes from 80h up that standard error shows as they are when its set
// is `charset`: the visible characters of an 8-bit set (not its controls,
// its no-break space or soft hyphen), every PC code but the no-break space
// on cp437, none on UTF-8 (where such a byte alone is no character) or
// ASCII.
ErrorCharacters errorCharacters(Charset charset);

// The bytes that show each PC code's glyph on a terminal of one set, worked
// out once: drawing a cell is then a table look-up.
class GlyphBytes {
public:
    explicit GlyphBytes(Charset charset = Charset::utf8);

    Charset charset() const { return charset_; }
    void append(std::string& out, std::uint8_t code) const {
        const Glyph& glyph = glyphs_[code];
        out.append(glyph.bytes.data(), glyph.length);
    }

private:
    // Every CP437 glyph is in the Basic Multilingual Plane: three bytes of
    // UTF-8 at most.
    struct Glyph {
        std::array<char, 3> bytes{};
        std::uint8_t length = 0;
    };
    Charset charset_;
    std::array<Glyph, 256> glyphs_{};
};

}  // namespace question
