#pragma once
// The five kinds of line of the questionnaire file the board plays to new
// callers, and the bytes of each, written down here once: the writer prints
// a line from its description, and the reader of a written file takes a line
// by comparing the file's text with the same description. So a change to a
// line kind is one edit here, for both.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "errors/RunTimeError.h"

namespace question {

enum class LineKind {
    Display,  // a text shown to the caller unchanged
    Answer,   // a line the caller answers: type prefix, marker, prompt
    Bracket,  // "+": a bound of the follow-up entries of a yes/no answer line
    Level,    // "^" and the security level as numbers print
    Empty,
};

// The markers of an answer line: the caller may leave the answer empty, or must give one.
inline constexpr std::string_view optionalMarker = ";";
inline constexpr std::string_view requiredMarker = ":";

// What stands before the number on a level line.
inline constexpr std::string_view levelMark = "^";

// How a disk file's channel ends every line; the reader splits the file by it.
inline constexpr std::string_view lineEnd = "\r\n";

// One line as the format describes it.
struct QuestionnaireLine {
    LineKind kind = LineKind::Empty;
    std::string_view prefix = "";  // an answer line's type: "", "#" (a phone number) or "?" (yes or no)
    std::string_view marker = "";  // an answer line's marker
    std::string_view text = "";    // a display line's text, or an answer line's prompt
    float level = 0.0f;            // a level line's security level
};

constexpr QuestionnaireLine displayLine(std::string_view text) { return {LineKind::Display, "", "", text}; }
constexpr QuestionnaireLine answerLine(std::string_view prefix, std::string_view marker, std::string_view prompt) {
    return {LineKind::Answer, prefix, marker, prompt};
}
constexpr QuestionnaireLine bracketLine() { return {LineKind::Bracket}; }
constexpr QuestionnaireLine levelLine(float level) { return {LineKind::Level, "", "", "", level}; }
constexpr QuestionnaireLine emptyLine() { return {LineKind::Empty}; }

// A line's text without its line end, in the pieces it is printed in (a
// piece is one item of the print statement). Defined here, so that a writer
// of one known kind (the free text's display lines, a run's closing text of
// a million lines) compiles to that kind's pieces alone.
class LineText {
public:
    explicit LineText(const QuestionnaireLine& line) {
        switch (line.kind) {
        case LineKind::Display:
            pieces_[0] = line.text;
            count_ = 1;
            return;
        case LineKind::Answer:
            pieces_ = {line.prefix, line.marker, line.text};
            count_ = 3;
            return;
        case LineKind::Bracket:
            pieces_[0] = "+";
            count_ = 1;
            return;
        case LineKind::Level: level(line.level); return;
        case LineKind::Empty:
            pieces_[0] = "";
            count_ = 1;
            return;
        }
    }
    LineText(const LineText&) = delete;  // the pieces may point into the text of the level's number
    LineText& operator=(const LineText&) = delete;

    std::span<const std::string_view> pieces() const { return {pieces_.data(), count_}; }
    // Whether a line of the file, without its line end, is exactly this text.
    bool is(std::string_view text) const;
    std::string whole() const;

private:
    // "^" and the level as numbers print.
    void level(float level);

    std::string number_;
    std::array<std::string_view, 3> pieces_{};
    std::size_t count_ = 0;
};

// The text after a level line's mark, if the text begins as a level line's
// does: the number as printed, or whatever stands in its place.
std::optional<std::string_view> levelNumberText(std::string_view text);

// The runs of lines that stand between the entries and around them.
enum class LineRun {
    GroupStart,         // before the first follow-up of a yes/no answer line
    GroupEnd,           // after its last follow-up
    BeforeClosingText,  // between the last entry and the closing text's lines
};

std::span<const QuestionnaireLine> linesOf(LineRun run);

// The lines of a questionnaire as they are written, one by one: the
// interview writes them to the file; the reader of a written file checks
// them against the file's lines. Each line comes with the statement that
// writes it, which a failure to write it names.
class QuestionnaireLines {
public:
    virtual ~QuestionnaireLines() = default;
    virtual void write(const QuestionnaireLine& line, CallSite site) = 0;
    // A run of lines, as a whole; the reader takes the PC's groups with one
    // bracket line here.
    virtual void writeRun(LineRun run, CallSite site) {
        for (const QuestionnaireLine& line : linesOf(run)) write(line, site);
    }
};

}  // namespace question
