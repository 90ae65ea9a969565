#pragma once
// The eighteen question blocks: on each, whether new callers are asked one
// kind of detail, and whether the answer is optional or required.

#include "console/Console.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

void runQuestionBlocks(Console& console, QuestionnaireWriter& writer);

}  // namespace question
