#pragma once
// The rules of an answer's text that need neither the screen nor the keys:
// how long a line may be, which byte of redirected input types a character,
// the string item, the quoting for a line on standard error, upper case and
// equality. The keyboard and the line editor apply them; the reader of a
// written questionnaire needs them and nothing else of the console.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace question {

inline constexpr std::size_t maxLineLength = 255;

// The byte of redirected input that types this character into an answer,
// if any byte does (character 254 is typed by byte 0; the keyboard's marks
// and the codes that act as keys are typed by none).
std::optional<char> inputByteFor(unsigned char character);

// The string item of a one-item answer; nothing when the answer is wrong
// (something other than blanks follows the item).
std::optional<std::string> parseStringItem(std::string_view text);

// A text for a line on standard error, between double quotes, a double
// quote in it as \". The line escapes its other bytes (ErrorLine).
std::string quotedForScript(std::string_view text);

// A copy with a..z changed to A..Z; every other byte unchanged.
std::string upperCase(std::string_view text);

// Same length, same bytes in the same order.
bool textEqual(std::string_view a, std::string_view b);

}  // namespace question
