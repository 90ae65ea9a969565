#pragma once
// The sysop's own text before the questions and after them.

#include "console/Console.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

void collectTextLines(Console& console, float count, QuestionnaireWriter& writer);
void runIntroduction(Console& console, QuestionnaireWriter& writer);
void runClosing(Console& console, QuestionnaireWriter& writer);

}  // namespace question
