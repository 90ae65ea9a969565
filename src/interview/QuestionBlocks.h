#pragma once
// The question blocks as the sysop sees them: each block's screen, its
// question and its menu, one row per block of the block table
// (questionnaire/BlockTable.h), joined to it by the entry; and the sysop's
// answers to them, walked as that table is walked.

#include <string_view>

#include "console/Console.h"
#include "questionnaire/BlockTable.h"
#include "questionnaire/BlockWalk.h"
#include "questionnaire/QuestionnaireAnswers.h"

namespace question {

// The three wordings of the Optional/Required menu.
enum class MarkerMenuWording { Name, Address, Standard };

enum class ScreenLead {
    ClearOnly,
    ClearTwoBlank,
    TwoBlank,  // keeps the screen of the block before
};

struct BlockScreen {
    Entry entry;  // the block's, as in the block table
    ScreenLead lead;
    std::string_view displayLine;  // empty: none
    std::string_view prompt;
    MarkerMenuWording menu;  // unused by the access-level block
};

// The name block's screen: its question and its three options, numbered.
inline constexpr std::string_view nameQuestion = "Do you wish to prompt the user for:";
inline constexpr std::string_view nameOptions[] = {"1. Full Name.", "2. First/Last name separately.",
                                                   "3. No name prompt."};

// The screen of a block.
const BlockScreen& screenOf(const QuestionBlock& block);

// Y or YES in any case, once the read has dropped the blanks around it;
// every other answer, the empty one included, is no.
bool isYesAnswer(std::string_view answer);

// Asks one yes/no question with a prompted string read; the read opens
// with `opening` in its text.
bool askYesNo(Console& console, std::string_view prompt, std::string_view opening = {},
              CallSite site = std::source_location::current());

// Shows the menu and reads a number: exactly 1 is the optional marker, any
// other number the required one. The sysop is never asked again.
std::string_view askMarker(Console& console, MarkerMenuWording menu, std::string_view opening = {},
                           CallSite site = std::source_location::current());

// Every block in order, each writing its entry to `lines` as soon as it is
// answered; with `from`, each read opens with the answer it gives for it.
void runQuestionBlocks(Console& console, QuestionnaireLines& lines, const QuestionnaireAnswers* from = nullptr);

// Empty lines on the screen, as the screens of the interview lead with.
void printBlankLines(Console& console, int count);

}  // namespace question
