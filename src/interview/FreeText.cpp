#include "interview/FreeText.h"

namespace question {

void collectTextLines(Console&, float, QuestionnaireWriter&) {}
void runIntroduction(Console&, QuestionnaireWriter&) {}
void runClosing(Console&, QuestionnaireWriter&) {}

}  // namespace question
