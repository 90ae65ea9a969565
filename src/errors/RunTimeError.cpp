/*
 * Turns error numbers into report text and call sites into printable addresses. A numbered error
 * looks its text up in a constant table when asked, while the other classes carry their own. An
 * address is computed first and formatted separately, and no state is kept between calls.
 */
#include "errors/RunTimeError.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace question {

namespace {

struct ErrorText {
    int number;
    const char* text;
};

// A number added to err needs an entry here too, or it is reported as unprintable.
constexpr std::array errorTexts{
    ErrorText{err::illegalFunctionCall, "Illegal function call"},
    ErrorText{err::overflow, "Overflow"},
    ErrorText{err::outOfMemory, "Out of memory"},
    ErrorText{err::divisionByZero, "Division by zero"},
    ErrorText{err::typeMismatch, "Type mismatch"},
    ErrorText{err::outOfStringSpace, "Out of string space"},
    ErrorText{err::deviceTimeout, "Device timeout"},
    ErrorText{err::deviceFault, "Device fault"},
    ErrorText{err::outOfPaper, "Out of paper"},
    ErrorText{err::badFileNameOrNumber, "Bad file name or number"},
    ErrorText{err::fileNotFound, "File not found"},
    ErrorText{err::badFileMode, "Bad file mode"},
    ErrorText{err::fileAlreadyOpen, "File already open"},
    ErrorText{err::deviceIoError, "Device I/O error"},
    ErrorText{err::diskFull, "Disk full"},
    ErrorText{err::inputPastEndOfFile, "Input past end of file"},
    ErrorText{err::badFileName, "Bad file name"},
    ErrorText{err::tooManyFiles, "Too many files"},
    ErrorText{err::deviceUnavailable, "Device unavailable"},
    ErrorText{err::permissionDenied, "Permission denied"},
    ErrorText{err::diskNotReady, "Disk not ready"},
    ErrorText{err::diskMediaError, "Disk-media error"},
    ErrorText{err::pathFileAccessError, "Path/File access error"},
    ErrorText{err::pathNotFound, "Path not found"},
    ErrorText{err::unprintable, "Unprintable error"},
};

}  // namespace

std::string errorMessage(int number) {
    for (const auto& entry : errorTexts)
        if (entry.number == number) return entry.text;
    return "Unprintable error";
}

// The constructors that take a number leave message_ empty, so the kind decides which source holds
// the text.
std::string RunTimeError::message() const { return kind_ == ErrorClass::Numbered ? errorMessage(number_) : message_; }

// The error's place stays empty, so its diagnostic line names no file unless a catcher fills that
// in.
void raiseError(int number) { throw RunTimeError(number); }

ErrorLocation locationOf(const CallSite& site) {
    // The file's base name, folded to 16 bits (FNV-1a): the same in every run
    // and every build of the same sources.
    std::string_view file = site.where().file_name();
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    // Unsigned char keeps bytes above 7Fh from being sign-extended into the hash; the
    // multiplication wraps modulo 2^32.
    for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
    const auto segment = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
    if (site.ofRow())
        return ErrorLocation{
            // Row 2, statement 3 gives 8000h + 10h + 3 = 8013h; the masks keep larger values out
            // of the neighbouring bits.
            segment, static_cast<std::uint16_t>(0x8000u | (site.row() & 0x0FFFu) << 3 | (site.statement() & 0x7u))};
    return ErrorLocation{segment, static_cast<std::uint16_t>(site.where().line())};
}

std::string formatLocation(ErrorLocation location) {
    // Four digits, the colon, four digits and the terminating null fill exactly ten bytes.
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", location.segment, location.offset);
    return text;
}

}  // namespace question
