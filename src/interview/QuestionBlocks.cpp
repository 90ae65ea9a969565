#include "interview/QuestionBlocks.h"

namespace question {

void runQuestionBlocks(Console&, QuestionnaireWriter&) {}

}  // namespace question
