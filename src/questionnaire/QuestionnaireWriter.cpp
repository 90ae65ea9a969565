/*
 * Selects the channel, then prints a questionnaire line's pieces in order.
 */
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

void QuestionnaireWriter::write(const QuestionnaireLine& line, CallSite site) {
    const LineText text(line);
    const std::span<const std::string_view> pieces = text.pieces();
    console_.selectChannel(channel_, site);
    // Of three pieces, 0 and 1 print here.
    for (std::size_t at = 0; at + 1 < pieces.size(); ++at) console_.printText(pieces[at], site);
    // back() needs at least one piece.
    console_.printTextLine(pieces.back(), site);
}

}  // namespace question
