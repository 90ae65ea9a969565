/*
 * Converts wide command-line arguments to CP437 bytes, one code point at a time. Characters
 * without a CP437 code become question marks, and the first argument holding one also sets the
 * refusal. Conversion still runs to the end, so a caller must look at the refusal before using the
 * arguments.
 */
#include "platform/windows/WindowsArguments.h"

#include <cstdio>
#include <optional>

#include "platform/vt/Cp437.h"

namespace question {

namespace {

// The code point at `at`, a surrogate pair taken whole; `at` moves past it.
char32_t nextCodePoint(std::wstring_view text, std::size_t& at) {
    const char32_t first = static_cast<char16_t>(text[at++]);
    // A high surrogate at the end of the text, or without a low one after it, is returned alone as
    // its own value.
    if (first >= 0xD800 && first < 0xDC00 && at < text.size()) {
        const char32_t second = static_cast<char16_t>(text[at]);
        if (second >= 0xDC00 && second < 0xE000) {
            ++at;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    return first;
}

std::string codePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

}  // namespace

ProgramArguments cp437Arguments(int count, const wchar_t* const* arguments) {
    ProgramArguments taken;
    for (int number = 1; number < count; ++number) {
        const std::wstring_view text(arguments[number]);
        std::string bytes;
        std::optional<char32_t> lacking;
        // No increment here: nextCodePoint advances the index by one or two units.
        for (std::size_t at = 0; at < text.size();) {
            const char32_t codePoint = nextCodePoint(text, at);
            // Plain ASCII is itself; tabs and the like stay as given, for the
            // option or the name's own rules to judge.
            std::optional<std::uint8_t> code = codePoint < 0x80
                                                   ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(codePoint))
                                                   : unicodeToCp437(codePoint);
            if (!code) {
                // Only the argument's first such character is named in the message.
                if (!lacking) lacking = codePoint;
                bytes.push_back('?');
                continue;
            }
            bytes.push_back(static_cast<char>(*code));
        }
        if (lacking && !taken.refusal)
            taken.refusal =
                ErrorLine::plain("argument " + std::to_string(number) + " (\"" + bytes + "\") holds " +
                                 codePointName(*lacking) + ", a character the PC's code page 437 does not have");
        // Pushed even when refused, so argument n stays at index n - 1.
        taken.arguments.push_back(std::move(bytes));
    }
    return taken;
}

}  // namespace question
