#pragma once
// The eighteen question blocks: on each, whether new callers are asked one
// kind of detail, and whether the answer is optional or required.

#include <string>
#include <string_view>

#include "console/Console.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

// The three wordings of the Optional/Required menu.
enum class MarkerMenuWording { Name, Address, Standard };

inline constexpr std::string_view optionalMarker = ";";
inline constexpr std::string_view requiredMarker = ":";

// Y or YES in any case, once the read has dropped the blanks around it;
// every other answer, the empty one included, is no.
bool isYesAnswer(std::string_view answer);

// Asks one yes/no question with a prompted string read.
bool askYesNo(Console& console, std::string_view prompt, CallSite site = CallSite::current());

// Shows the menu and reads a number: exactly 1 is the optional marker, any
// other number the required one. The sysop is never asked again.
std::string_view askMarker(Console& console, MarkerMenuWording menu, CallSite site = CallSite::current());

// Blocks 1 to 18 in order, each writing its entry as soon as it is answered.
void runQuestionBlocks(Console& console, QuestionnaireWriter& writer);

// Empty lines on the screen, as the screens of the interview lead with.
void printBlankLines(Console& console, int count);

}  // namespace question
