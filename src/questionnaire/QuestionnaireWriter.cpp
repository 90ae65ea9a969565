/*
 * Writes questionnaire lines through the console's print calls. Each method selects channel_ anew,
 * so a line reaches its file even if another channel was selected in between. Only the last print
 * of a line ends it: "#", ";" and "Age" given to answerLine make the single line "#;Age".
 */
#include "questionnaire/QuestionnaireWriter.h"

#include "console/Numbers.h"

namespace question {

void QuestionnaireWriter::displayLine(std::string_view text, CallSite site) {
    console_.selectChannel(channel_, site);
    console_.printTextLine(text, site);
}

void QuestionnaireWriter::answerLine(std::string_view prefix, std::string_view marker, std::string_view prompt,
                                     CallSite site) {
    console_.selectChannel(channel_, site);
    console_.printText(prefix, site);
    console_.printText(marker, site);
    console_.printTextLine(prompt, site);
}

void QuestionnaireWriter::bracketLine(CallSite site) {
    console_.selectChannel(channel_, site);
    console_.printTextLine("+", site);
}

void QuestionnaireWriter::levelLine(float level, CallSite site) {
    console_.selectChannel(channel_, site);
    console_.printText("^", site);
    console_.printTextLine(formatNumber(level), site);
}

void QuestionnaireWriter::emptyLine(CallSite site) {
    console_.selectChannel(channel_, site);
    console_.printTextLine("", site);
}

}  // namespace question
