#pragma once
// The sysop's own text before the questions and after them. With the
// answers of a questionnaire written before, each read opens with the one
// that questionnaire gives for it.

#include <string_view>

#include "console/Console.h"
#include "questionnaire/QuestionnaireAnswers.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

// How a section's screen asks whether it is wanted: the lines before the
// yes/no prompt, and the prompt.
struct FreeTextQuestion {
    std::string_view leadLines[2];  // an empty one is not shown
    std::string_view prompt;
};

inline constexpr FreeTextQuestion introductionQuestion{
    {"Do you wish to include any instructions or comments before the", ""},
    "questionnaire begins prompting the user for information: "};
inline constexpr FreeTextQuestion closingQuestion{
    {"Would you like to display any closing comments to the user before ",
     "they continue the new user process (eg. Thanks for filling out the"},
    "questionnaire, or something like that): "};

void collectTextLines(Console& console, float count, QuestionnaireWriter& writer,
                      const FreeTextAnswers* from = nullptr);
void runIntroduction(Console& console, QuestionnaireWriter& writer, const FreeTextAnswers* from = nullptr);
void runClosing(Console& console, QuestionnaireWriter& writer, const FreeTextAnswers* from = nullptr);

}  // namespace question
