#include "interview/FreeText.h"

#include "console/Numbers.h"
#include "interview/QuestionBlocks.h"

namespace question {

namespace {

std::string_view yesNoOpening(const FreeTextAnswers* from) {
    if (from == nullptr) return {};
    return from->wanted ? "Y" : "N";
}

std::string countOpening(const FreeTextAnswers* from) {
    if (from == nullptr || !from->wanted) return {};
    return countAnswer(*from);
}

bool askWanted(Console& console, const FreeTextQuestion& question, const FreeTextAnswers* from) {
    for (std::string_view line : question.leadLines)
        if (!line.empty()) console.printTextLine(line);
    return askYesNo(console, question.prompt, yesNoOpening(from));
}

}  // namespace

void collectTextLines(Console& console, float count, QuestionnaireWriter& writer, const FreeTextAnswers* from) {
    static const TextLines none;
    const TextLines& given = from != nullptr ? from->lines : none;
    TextLines::const_iterator next = given.begin();
    countedLoop(count, [&] {
        // A line beyond the ones given opens empty.
        std::string_view opening;
        if (next != given.end()) opening = *next++;
        const std::string& line = console.readLine(opening);
        writer.write(displayLine(line), std::source_location::current());
        // The whole-line read ends no line of its own: this one puts the next
        // typed line on the row below, as it stands on the next line of the file.
        console.printTextLine("");
    });
}

void runIntroduction(Console& console, QuestionnaireWriter& writer, const FreeTextAnswers* from) {
    console.clearScreen();
    printBlankLines(console, 3);
    if (!askWanted(console, introductionQuestion, from)) return;
    printBlankLines(console, 2);
    float count = console.readNumber("How many lines of text would you like to enter: ", countOpening(from));
    printBlankLines(console, 2);
    console.printTextLine("Please enter the text to display before questionaire below. Please");
    console.printTextLine("hit <ENTER> at the end of each line.");
    collectTextLines(console, count, writer, from);
}

void runClosing(Console& console, QuestionnaireWriter& writer, const FreeTextAnswers* from) {
    console.clearScreen();
    printBlankLines(console, 2);
    if (!askWanted(console, closingQuestion, from)) return;
    printBlankLines(console, 2);
    float count = console.readNumber(" How many lines would you like to use for this statement: ", countOpening(from));
    printBlankLines(console, 1);
    console.printTextLine("Please enter text now (Hit <Enter> at the end of each line):");
    // Written before the count is used: a count below 1 still leaves them.
    writer.writeRun(LineRun::BeforeClosingText, std::source_location::current());
    collectTextLines(console, count, writer, from);
}

}  // namespace question
