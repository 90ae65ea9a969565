#include "platform/vt/Charset.h"

#include <algorithm>
#include <cstring>

#include "platform/vt/Cp437.h"

namespace question {

namespace {

// ------------------------------------------------------------ the 8-bit sets
//
// What the bytes 80h..FFh of each set are, as code points; 0 where the set
// has a control (the C1 codes of the ISO sets) or nothing.

using HighHalf = std::array<char16_t, 128>;

// clang-format off
constexpr std::array<char16_t, 32> cp1252Row8And9 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ISO-8859-15 is ISO-8859-1 with these eight bytes changed (the euro sign,
// and letters for French, Finnish and the Baltic languages).
constexpr std::pair<std::uint8_t, char16_t> latin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

constexpr HighHalf koi8rHighHalf = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// The stand-ins, one per PC code, in rows of sixteen: 00h..1Fh are the
// pictures of the control codes, 7Fh the house, 80h.. the accented letters,
// B0h.. shades and box drawing, E0h.. Greek and mathematics.
constexpr char standIns[] =
    " oO*****#o#oo***" "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--//!<>"
    "###|++++++|+++++" "++++-++++++++=++" "+++++++++++#####"
    "aBGpSsutFTOd8pen" "=+><||/~o..vn2# ";
static_assert(sizeof standIns == 257, "one stand-in for each of the 256 codes");
// clang-format on

HighHalf latin1HighHalf() {
    HighHalf half{};
    for (int byte = 0xA0; byte <= 0xFF; ++byte)
        half[static_cast<std::size_t>(byte - 0x80)] = static_cast<char16_t>(byte);
    return half;
}

HighHalf makeHighHalf(Charset charset) {
    HighHalf half = latin1HighHalf();
    switch (charset) {
    case Charset::latin9:
        for (const auto& [byte, codePoint] : latin9Changes) half[static_cast<std::size_t>(byte - 0x80)] = codePoint;
        break;
    case Charset::cp1252: std::copy(cp1252Row8And9.begin(), cp1252Row8And9.end(), half.begin()); break;
    case Charset::koi8r: half = koi8rHighHalf; break;
    case Charset::latin1: break;
    case Charset::utf8:
    case Charset::cp437:
    case Charset::ascii: half = HighHalf{}; break;
    }
    return half;
}

const HighHalf& highHalf(Charset charset) {
    static const std::array<HighHalf, 7> halves = [] {
        std::array<HighHalf, 7> all{};
        for (std::size_t index = 0; index < all.size(); ++index) all[index] = makeHighHalf(static_cast<Charset>(index));
        return all;
    }();
    return halves[static_cast<std::size_t>(charset)];
}

// Whether a terminal of the set shows its characters at 80h..9Fh. Those are
// the C1 controls of ISO 6429, and KOI8-R's box drawing there reaches
// terminals that take them as controls (the Linux console always takes 9Bh as
// CSI): the PC's glyphs go to them as stand-ins instead. A cp1252 terminal
// is a Windows-style one, which shows them.
bool showsRow8And9(Charset charset) { return charset == Charset::cp1252; }

bool isEightBitSet(Charset charset) {
    return charset == Charset::latin1 || charset == Charset::latin9 || charset == Charset::cp1252 ||
           charset == Charset::koi8r;
}

// A name as the table below holds it: small letters and digits only.
std::string folded(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_') continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

struct NamedCharset {
    std::string_view name;  // folded
    Charset charset;
};

constexpr NamedCharset charsetNames[] = {
    {"utf8", Charset::utf8},          {"cp437", Charset::cp437},   {"ibm437", Charset::cp437},
    {"437", Charset::cp437},          {"latin1", Charset::latin1}, {"iso88591", Charset::latin1},
    {"l1", Charset::latin1},          {"latin9", Charset::latin9}, {"iso885915", Charset::latin9},
    {"l9", Charset::latin9},          {"cp1252", Charset::cp1252}, {"windows1252", Charset::cp1252},
    {"koi8r", Charset::koi8r},        {"ascii", Charset::ascii},   {"usascii", Charset::ascii},
    {"ansix3.41968", Charset::ascii},
};

}  // namespace

std::optional<Charset> charsetNamed(std::string_view name) {
    const std::string key = folded(name);
    for (const NamedCharset& entry : charsetNames)
        if (entry.name == key) return entry.charset;
    return std::nullopt;
}

std::string_view charsetName(Charset charset) {
    switch (charset) {
    case Charset::utf8: return "utf-8";
    case Charset::cp437: return "cp437";
    case Charset::latin1: return "latin1";
    case Charset::latin9: return "latin9";
    case Charset::cp1252: return "cp1252";
    case Charset::koi8r: return "koi8-r";
    case Charset::ascii: return "ascii";
    }
    return "utf-8";
}

Charset charsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang, InstalledCodeset installed) {
    const char* locale = nullptr;
    for (const char* value : {lcAll, lcCtype, lang})
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    if (locale == nullptr) return Charset::utf8;
    std::string_view name(locale);
    if (name == "C" || name == "POSIX") return Charset::utf8;
    // The codeset of the locale the name gives, as the C library finds it.
    if (installed != nullptr)
        if (const std::optional<std::string> codeset = installed(std::string(name)))
            return charsetNamed(*codeset).value_or(Charset::ascii);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return Charset::utf8;
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    return charsetNamed(codeset).value_or(Charset::ascii);
}

char asciiStandIn(std::uint8_t code) { return standIns[code]; }

std::optional<std::uint8_t> pcCodeOfByte(Charset charset, std::uint8_t byte) {
    if (byte < 0x80) return byte;
    if (charset == Charset::cp437) return byte;
    if (!isEightBitSet(charset)) return std::nullopt;
    const char16_t codePoint = highHalf(charset)[byte - 0x80];
    if (codePoint == 0) return std::nullopt;
    return unicodeToCp437(codePoint);
}

bool isEightBitControl(Charset charset, std::uint8_t byte) {
    return (charset == Charset::latin1 || charset == Charset::latin9) && byte >= 0x80 && byte <= 0x9F;
}

ErrorCharacters errorCharacters(Charset charset) {
    if (charset == Charset::cp437) return ErrorCharacters::where([](std::uint8_t byte) { return byte != 0xFF; });
    if (!isEightBitSet(charset)) return {};
    const HighHalf& half = highHalf(charset);
    return ErrorCharacters::where([&half, charset](std::uint8_t byte) {
        const char16_t codePoint = half[byte - 0x80];
        if (byte < 0xA0 && !showsRow8And9(charset)) return false;
        return codePoint != 0 && codePoint != 0xA0 && codePoint != 0xAD;
    });
}

GlyphBytes::GlyphBytes(Charset charset) : charset_(charset) {
    const HighHalf& half = highHalf(charset);
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = glyphs_[static_cast<std::size_t>(code)];
        const char32_t codePoint = cp437ToUnicode(static_cast<std::uint8_t>(code));
        auto single = [&glyph](char byte) {
            glyph.bytes[0] = byte;
            glyph.length = 1;
        };
        if (charset == Charset::utf8) {
            std::string bytes;
            appendUtf8(bytes, codePoint);
            std::memcpy(glyph.bytes.data(), bytes.data(), bytes.size());
            glyph.length = static_cast<std::uint8_t>(bytes.size());
        } else if (codePoint >= 0x20 && codePoint <= 0x7E) {
            single(static_cast<char>(codePoint));
        } else if (charset == Charset::cp437 && code >= 0x80) {
            single(static_cast<char>(code));
        } else {
            // The byte of the set that has the glyph, if one has; a stand-in
            // otherwise. The half holds no control, so none is ever chosen.
            const auto* searched = showsRow8And9(charset) ? half.begin() : half.begin() + 0x20;
            const auto* found = std::find(searched, half.end(), static_cast<char16_t>(codePoint));
            if (codePoint <= 0xFFFF && found != half.end() && *found != 0)
                single(static_cast<char>(0x80 + (found - half.begin())));
            else
                single(asciiStandIn(static_cast<std::uint8_t>(code)));
        }
    }
}

}  // namespace question
