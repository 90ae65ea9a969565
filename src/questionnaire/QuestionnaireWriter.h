#pragma once
// The questionnaire file's writer: each line printed from its description
// (QuestionnaireLines.h) as one statement to the questionnaire's channel.

#include "console/Console.h"
#include "questionnaire/QuestionnaireLines.h"

namespace question {

class QuestionnaireWriter final : public QuestionnaireLines {
public:
    explicit QuestionnaireWriter(Console& console, int channel = 1) : console_(console), channel_(channel) {}

    // Defined here, as LineText: a call with a line of a known kind prints
    // that kind's pieces and nothing else.
    void write(const QuestionnaireLine& line, CallSite site) override {
        const LineText text(line);
        const std::span<const std::string_view> pieces = text.pieces();
        console_.selectChannel(channel_, site);
        for (std::size_t at = 0; at + 1 < pieces.size(); ++at) console_.printText(pieces[at], site);
        console_.printTextLine(pieces.back(), site);
    }

private:
    Console& console_;
    int channel_;
};

}  // namespace question
