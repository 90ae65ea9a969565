#pragma once
// The interview's own texts as the whole-run tests wait for them and find
// them on the screen, each written once: the title, the prompts of the path
// and the free-text sections, the name block's option prompt and the two
// final waits. A prompt ends in its blank; a terminal's screen read back
// drops the blanks at the end of a row, which the Shown forms leave out.

#include <string>

namespace question::test {

inline std::string withoutTrailingBlanks(const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline const std::string titleText = "Tindrake BBS New User Questionnaire Generator";
inline const std::string pathPrompt = "questionnaire. (eg. c:\\tk\\work\\tknewu.que): ";
inline const std::string introductionPrompt = "questionnaire begins prompting the user for information: ";
inline const std::string countPrompt = "How many lines of text would you like to enter: ";
inline const std::string textHeading = "hit <ENTER> at the end of each line.";
inline const std::string nameOptionPrompt = "Please enter option: ";
inline const std::string closingPrompt = "questionnaire, or something like that): ";
// The wait after the credits, and the one after a fatal report.
inline const std::string exitPrompt = "Press any key to continue....";
inline const std::string fatalExitPrompt = "Hit any key to return to system";

inline const std::string pathPromptShown = withoutTrailingBlanks(pathPrompt);
inline const std::string introductionPromptShown = withoutTrailingBlanks(introductionPrompt);
inline const std::string countPromptShown = withoutTrailingBlanks(countPrompt);
inline const std::string nameOptionPromptShown = withoutTrailingBlanks(nameOptionPrompt);
inline const std::string closingPromptShown = withoutTrailingBlanks(closingPrompt);

}  // namespace question::test
