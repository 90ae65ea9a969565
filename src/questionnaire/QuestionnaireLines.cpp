/*
 * Compares a line's text with its described pieces, or joins them, without a second copy of the
 * format, and keeps the fixed runs of lines as constant tables.
 */
#include "questionnaire/QuestionnaireLines.h"

#include "console/Numbers.h"

namespace question {

void LineText::level(float level) {
    number_ = formatNumber(level);
    // The second piece is a view into number_, so number_ has to be filled first.
    pieces_ = {levelMark, number_};
    count_ = 2;
}

bool LineText::is(std::string_view text) const {
    for (std::string_view piece : pieces()) {
        if (!text.starts_with(piece)) return false;
        text.remove_prefix(piece.size());
    }
    // Text left after the last piece, as in "++" against a bracket line, is no match.
    return text.empty();
}

std::string LineText::whole() const {
    std::string text;
    for (std::string_view piece : pieces()) text += piece;
    return text;
}

std::optional<std::string_view> levelNumberText(std::string_view text) {
    if (!text.starts_with(levelMark)) return std::nullopt;
    // A bare "^" gives an empty view, not nullopt; the view points into the caller's text.
    return text.substr(levelMark.size());
}

namespace {

constexpr QuestionnaireLine groupStartLines[] = {bracketLine()};
// The empty line keeps the entry after the group apart from the bracket.
constexpr QuestionnaireLine groupEndLines[] = {bracketLine(), emptyLine()};
constexpr QuestionnaireLine beforeClosingLines[] = {emptyLine(), emptyLine()};

}  // namespace

std::span<const QuestionnaireLine> linesOf(LineRun run) {
    switch (run) {
    case LineRun::GroupStart: return groupStartLines;
    case LineRun::GroupEnd: return groupEndLines;
    case LineRun::BeforeClosingText: return beforeClosingLines;
    }
    return {};
}

}  // namespace question
