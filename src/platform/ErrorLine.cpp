/*
 * Joins prefix, place and text into one line; the makers that take a line number fold it into the
 * name and go through about(), and escaping is a separate pass over the finished bytes.
 */
#include "platform/ErrorLine.h"

namespace question {

namespace {
constexpr std::string_view prefix = "question: ";
}

std::string escapedForErrors(std::string_view bytes, const ErrorCharacters& characters) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (char c : bytes) {
        // Made unsigned first: where char is signed, a byte from 80h up would give a negative
        // index into hex.
        const auto byte = static_cast<std::uint8_t>(c);
        if (characters.shows(byte)) {
            shown += c;
            continue;
        }
        shown += "\\x";
        // High digit first: 1Bh is written \x1B.
        shown += hex[byte >> 4];
        shown += hex[byte & 0x0F];
    }
    return shown;
}

ErrorLine ErrorLine::plain(std::string_view text) {
    std::string line(prefix);
    line += text;
    return ErrorLine(std::move(line));
}

ErrorLine ErrorLine::about(std::string_view name, std::string_view text) {
    std::string line(prefix);
    line += name;
    line += ": ";
    line += text;
    return ErrorLine(std::move(line));
}

ErrorLine ErrorLine::atLine(std::string_view name, long line, std::string_view text) {
    return about(std::string(name) + ":" + std::to_string(line), text);
}

ErrorLine ErrorLine::atInputLine(long line, std::string_view text) {
    return about("input line " + std::to_string(line), text);
}

}  // namespace question
