#pragma once
// The questionnaire file's writer: each line printed from its description
// (QuestionnaireLines.h) as one statement to the questionnaire's channel.

#include "console/Console.h"
#include "questionnaire/QuestionnaireLines.h"

namespace question {

class QuestionnaireWriter final : public QuestionnaireLines {
public:
    explicit QuestionnaireWriter(Console& console, int channel = 1) : console_(console), channel_(channel) {}

    void write(const QuestionnaireLine& line, CallSite site) override;

private:
    Console& console_;
    int channel_;
};

}  // namespace question
