#pragma once
// The PC character set (code page 437) and Unicode: every byte 00h..FFh has a
// glyph, so no byte of an answer ever reaches the terminal as a control code.

#include <cstdint>
#include <optional>
#include <string>

namespace question {

char32_t cp437ToUnicode(std::uint8_t code);
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace question
