#pragma once
// The lines a script reads on standard error, every one of them made here:
// "question: ", where it happened (a name; a name and a line of that file;
// a line of redirected input), and what. A line is kept as it was said and
// escaped only as it is written: each byte a reader of standard error could
// not see as it is (the controls below 20h, 7Fh, and from 80h up the bytes
// standard error's character set does not show) is written \xHH, so that a
// typed name with a control byte or a path with an invisible mark shows what
// it holds, and one line is always one line.
//
//     process.writeDiagnostic(ErrorLine::about(name, "written in place: " + why));
//     std::string bytes = line.shown(characters) + "\n";   // at the stream itself

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace question {

// Which bytes from 80h up standard error's character set shows as characters
// of their own. None by default: a UTF-8 or ASCII standard error, where such
// a byte alone is no character (a typed name's bytes are the PC's codes).
class ErrorCharacters {
public:
    ErrorCharacters() = default;
    // Every byte from 80h up for which shows(byte) is true.
    template <class Shows>
    static ErrorCharacters where(Shows shows) {
        ErrorCharacters characters;
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
            characters.high_[byte - 0x80] = shows(static_cast<std::uint8_t>(byte));
        return characters;
    }
    // Whether the byte is written as it is.
    bool shows(std::uint8_t byte) const {
        if (byte < 0x80) return byte >= 0x20 && byte != 0x7F;
        return high_[byte - 0x80];
    }

private:
    std::bitset<128> high_;
};

// The bytes with every byte the set does not show written \xHH (two upper-case
// hex digits).
std::string escapedForErrors(std::string_view bytes, const ErrorCharacters& characters);

class ErrorLine {
public:
    ErrorLine() = default;  // no line: a text() of ""

    // "question: TEXT"
    static ErrorLine plain(std::string_view text);
    // "question: NAME: TEXT": a file, a path, a device or a typed name.
    static ErrorLine about(std::string_view name, std::string_view text);
    // "question: NAME:LINE: TEXT": a line of the file NAME.
    static ErrorLine atLine(std::string_view name, long line, std::string_view text);
    // "question: input line N: TEXT": a line of redirected input.
    static ErrorLine atInputLine(long line, std::string_view text);

    // The line as it was said, nothing escaped and without a line end.
    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    // The line as standard error gets it, without its line end.
    std::string shown(const ErrorCharacters& characters) const { return escapedForErrors(text_, characters); }

    friend bool operator==(const ErrorLine&, const ErrorLine&) = default;

private:
    explicit ErrorLine(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace question
