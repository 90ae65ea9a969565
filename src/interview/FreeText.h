#pragma once
// The sysop's own text before the questions and after them. With the
// answers of a questionnaire written before, each read opens with the one
// that questionnaire gives for it.

#include "console/Console.h"
#include "questionnaire/QuestionnaireAnswers.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

void collectTextLines(Console& console, float count, QuestionnaireWriter& writer,
                      const FreeTextAnswers* from = nullptr);
void runIntroduction(Console& console, QuestionnaireWriter& writer, const FreeTextAnswers* from = nullptr);
void runClosing(Console& console, QuestionnaireWriter& writer, const FreeTextAnswers* from = nullptr);

}  // namespace question
