/*
 * Runs the interview as a fixed sequence of screens and turns the way a run ends into an exit
 * status. runInterview asks for the path, opens that file as channel 1, and passes one writer on
 * that channel through the introduction, the question blocks and the closing text. Answers from an
 * earlier questionnaire, when given, travel alongside and supply the opening text of the reads.
 * Failures, breaks and signals arrive as exceptions, which runProgram hands to the ending that
 * fits their type.
 */
#include "interview/Interview.h"

#include <string>

#include "console/Startup.h"
#include "console/Termination.h"
#include "interview/FreeText.h"
#include "interview/QuestionBlocks.h"
#include "questionnaire/QuestionnaireAnswers.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

namespace {

// The count must not be negative: the cast to an unsigned size would turn -1 into an enormous
// length.
std::string indent(int blanks, const std::string& text) {
    return std::string(static_cast<std::size_t>(blanks), ' ') + text;
}

// The credit wording.
const std::string authorName = "Sam Sample";
const std::string boardLine = "The Sample Board BBS  (555) 555-0142";
const std::string producerCredit = "A Placeholder Software production";
const std::string softwareCredit = "Tindrake BBS is written and published by the Tindrake Authors";
const std::string authorStreet = "100 Example Lane";
const std::string authorCity = "Sampleton, XX 00000";

void titleScreen(Console& console) {
    console.clearScreen();
    printBlankLines(console, 5);
    console.printTextLine(indent(16, "Tindrake BBS New User Questionnaire Generator"));
    printBlankLines(console, 1);
    console.printTextLine(indent(31, "By: " + authorName));
    printBlankLines(console, 1);
    console.printTextLine(indent(21, boardLine));
    printBlankLines(console, 3);
    console.printTextLine(indent(23, producerCredit));
    printBlankLines(console, 4);
    console.printTextLine(" " + softwareCredit);
}

void creditsScreen(Console& console) {
    console.clearScreen();
    printBlankLines(console, 3);
    console.printTextLine("The Tindrake BBS New User Questionaire Generator is brought to you courtesy");
    printBlankLines(console, 1);
    console.printTextLine("of " + authorName + " and " + boardLine + ".");
    printBlankLines(console, 3);
    console.printTextLine("                    This program may be used to update the");
    console.printTextLine("                    questionaire whenever you wish!");
    printBlankLines(console, 4);
    console.printTextLine("If you enjoy using Tindrake BBS New User Questionaire Generator, and would like");
    console.printTextLine("to make a contribution of a dollar or so, I won't turn it away, but it is");
    console.printTextLine("not required.");
    console.printTextLine("                                                      Thanks,");
    console.printTextLine(indent(54, authorName));
    console.printTextLine(indent(54, authorStreet));
    console.printTextLine(indent(54, authorCity));
    printBlankLines(console, 2);
    console.printTextLine(softwareCredit);
    printBlankLines(console, 1);
}

}  // namespace

// A null from means a fresh interview: the path read opens empty, and the sections get null in
// turn.
void runInterview(Console& console, const QuestionnaireAnswers* from) {
    titleScreen(console);
    console.titlePause();

    console.clearScreen();
    printBlankLines(console, 2);
    console.printTextLine(pathLeadLine);
    std::string path =
        console.readString(pathPrompt, from != nullptr ? std::string_view(from->path) : std::string_view());
    // The file must be open before the writer is used, and the channel number here, in the writer
    // and in closeChannel has to stay the same.
    console.openForOutput(path, 1);

    QuestionnaireWriter writer(console, 1);
    // The null test comes before a member's address is taken, so that the section receives a true
    // null pointer and not an address worked out from one.
    runIntroduction(console, writer, from != nullptr ? &from->introduction : nullptr);
    runQuestionBlocks(console, writer, from);
    runClosing(console, writer, from != nullptr ? &from->closing : nullptr);

    creditsScreen(console);
    console.printText("Press any key to continue....");
    console.waitForKey();
    // The channel stays open through the credits and the wait for a key. An exception thrown
    // before this line skips it and leaves the ending to runProgram.
    console.closeChannel(1);
}

int runProgram(Console& console, const QuestionnaireAnswers* from) {
    try {
        // Caught apart from the interview because a start-up error has its own ending; no screen
        // of the interview has been shown by then.
        startupChecks(console);
    } catch (const RunTimeError& error) {
        return startupFailure(console, error);
    }
    try {
        runInterview(console, from);
        // Stands inside the try block, so an exception of the types below that is thrown while
        // ending is also turned into a status.
        return endProgram(console);
    } catch (const RunTimeError& error) {
        return reportFatalError(console, error);
    } catch (const BreakRequest&) {
        return breakProgram(console);
    } catch (const TerminationRequest& request) {
        return terminateOnSignal(console, request.ending);
    } catch (const InterruptedCall&) {
        return endOnInterruption(console);
    }
}

}  // namespace question
