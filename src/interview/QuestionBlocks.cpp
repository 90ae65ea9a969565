/*
 * Holds the wording and layout of the question blocks' screens and puts the questions to the sysop
 * at the console. runQuestionBlocks hands a SysopAnswerer to walkQuestionBlocks, together with the
 * lines to be written; the answerer shows the screen for a block and returns what was typed. A
 * block's position in the block table selects both its screen and its earlier answer, so the
 * screen table must keep the block table's order, which is checked at compile time.
 */
#include "interview/QuestionBlocks.h"

#include <array>
#include <string>

#include "console/Keyboard.h"
#include "console/Numbers.h"

namespace question {

namespace {

// ---------------------------------------------------------------------------
// The Optional/Required menus.

struct MarkerMenu {
    MarkerMenuWording wording;
    // Blank lines that askMarker prints to set the menu off from the question above it; 0 puts it
    // directly below.
    int blankLinesBefore;
    std::string_view firstLine;
    int secondLineIndent;  // lines "2." up under "1."
};

constexpr std::string_view secondMenuLine = "2. Required.";

// The indents are the offset of "1." in the first line and must change with its wording: for Name,
// 40 characters of question and 6 blanks make 46; for Address, 40 and 1 make 41.
constexpr std::array markerMenus{
    MarkerMenu{MarkerMenuWording::Name, 0, " Do you wish for this information to be:      1. Optional.", 46},
    MarkerMenu{MarkerMenuWording::Address, 2, " Do you wish for this information to be: 1. Optional.", 41},
    MarkerMenu{MarkerMenuWording::Standard, 2, " Would you like this information to be: 1. Optional.", 40},
};

// A wording without a row of its own falls back to the last row, so Standard has to stay last.
const MarkerMenu& markerMenu(MarkerMenuWording wording) {
    for (const MarkerMenu& menu : markerMenus)
        if (menu.wording == wording) return menu;
    return markerMenus.back();
}

// ---------------------------------------------------------------------------
// The blocks' screens, in the order of the block table.

using enum ScreenLead;
using enum MarkerMenuWording;

// clang-format off
constexpr std::array blockScreens{
    // The name block draws its own screen of options.
    BlockScreen{Entry::FullName, ClearOnly, "", " Please enter option: ", MarkerMenuWording::Name},
    BlockScreen{Entry::StreetAddress, ClearOnly, "", " Do you wish to prompt user for address: ", Address},
    BlockScreen{Entry::CityAndState, ClearTwoBlank, "", "Would you like to prompt user for City & State: ", Standard},
    BlockScreen{Entry::ZipCode, ClearTwoBlank, "", "Would you like to prompt user for Zip Code: ", Standard},
    BlockScreen{Entry::Age, ClearTwoBlank, "", "Would you like to prompt user for age: ", Standard},
    BlockScreen{Entry::VoicePhone, ClearTwoBlank, "", "Would you like to prompt user for a voice phone #: ", Standard},
    BlockScreen{Entry::DataPhone, ClearTwoBlank, "", "Would you like to prompt user for a data phone #: ", Standard},
    BlockScreen{Entry::MothersMaidenName, ClearTwoBlank, "Would you like to prompt user for mothers maiden name ",
                "(In case password if forgotten): ", Standard},
    BlockScreen{Entry::Occupation, ClearTwoBlank, "", "Would you like to prompt user for thier occupation: ", Standard},
    BlockScreen{Entry::SysopStatus, ClearTwoBlank, "", "Would you like to ask user if they are a sysop: ", Standard},
    BlockScreen{Entry::BoardName, ClearTwoBlank, "", "Would you like to ask the BBS name of a sysop: ", Standard},
    BlockScreen{Entry::BoardNumber, ClearTwoBlank, "", "Would you like to ask the BBS number of a sysop: ", Standard},
    BlockScreen{Entry::BoardSoftware, ClearTwoBlank, "", "Would you like to ask the BBS software type of a sysop: ",
                Standard},
    BlockScreen{Entry::SysopAccessLevel, ClearTwoBlank, "",
                "Would you like to automatically raie the access level of a sysop: ", Standard},
    BlockScreen{Entry::ComputerType, ClearTwoBlank, "", "Would you like to prompt user for type of computer: ",
                Standard},
    BlockScreen{Entry::ProgrammerStatus, ClearTwoBlank, "", "Would you like to ask users if they program computers: ",
                Standard},
    BlockScreen{Entry::Languages, TwoBlank, "", "If they do program, would you like to ask what languages: ",
                Standard},
    BlockScreen{Entry::Comments, ClearTwoBlank, "", "Would you like to prompt user for comments: ", Standard},
};
// clang-format on

// One screen per block, row by row the block table's.
constexpr bool screensInStep() {
    // Sizes are compared first, so that the loop cannot index past the end of the block table.
    if (blockScreens.size() != questionBlockTable.size()) return false;
    for (std::size_t at = 0; at < blockScreens.size(); ++at)
        if (blockScreens[at].entry != questionBlockTable[at].entry) return false;
    return true;
}
// screenOf looks a screen up by the block's position alone. Two rows out of order would show one
// block's prompt and store the reply as another's answer, so the build stops instead.
static_assert(screensInStep(), "the screens and the block table are out of step");

// ClearOnly clears, TwoBlank only prints two blank lines, and ClearTwoBlank does both. Languages
// uses TwoBlank, so its question appears below the programmer question, which stays in view.
void showLead(Console& console, const BlockScreen& screen) {
    if (screen.lead != TwoBlank) console.clearScreen();
    if (screen.lead != ClearOnly) printBlankLines(console, 2);
    if (!screen.displayLine.empty()) console.printTextLine(screen.displayLine);
}

// The sysop answers at the console; with a questionnaire's answers, each
// read opens with the one it gives for that read.
class SysopAnswerer : public BlockAnswerer {
public:
    // Keeps a reference and a pointer, not copies: the console and the earlier answers must
    // outlive the answerer. A null from makes the reads open empty.
    SysopAnswerer(Console& console, const QuestionnaireAnswers* from) : console_(console), from_(from) {}

    // Returns the number as read; it is not checked here against the options shown.
    float nameOption(const QuestionBlock& block) override {
        console_.clearScreen();
        printBlankLines(console_, 1);
        // The options stand one under the other, the first after the question.
        const std::string question = std::string(nameQuestion) + "   ";
        // Later options are indented by the length of the question with its three blanks, so they
        // follow a change in its wording.
        for (std::size_t at = 0; at < std::size(nameOptions); ++at)
            console_.printTextLine((at == 0 ? question : std::string(question.size(), ' ')) +
                                   std::string(nameOptions[at]));
        printBlankLines(console_, 1);
        return console_.readNumber(screenOf(block).prompt, opening(block).answer);
    }

    // The bool the walk passes is not used: the opening text comes from the earlier questionnaire
    // alone.
    bool yesNo(const QuestionBlock& block, bool) override {
        const BlockScreen& screen = screenOf(block);
        showLead(console_, screen);
        return askYesNo(console_, screen.prompt, opening(block).answer);
    }

    // Does not clear the screen, so the menu appears below the yes/no question just answered.
    std::string_view marker(const QuestionBlock& block) override {
        return askMarker(console_, screenOf(block).menu, opening(block).followUp);
    }

    // Opens with followUp, the same field marker uses: it holds a block's second answer, after the
    // yes/no in answer.
    float level(const QuestionBlock& block) override {
        printBlankLines(console_, 2);
        return console_.readNumber(" What security level (number) what you like to assign them: ",
                                   opening(block).followUp);
    }

private:
    // Gives an empty answer when there is no earlier questionnaire or when it has no block at that
    // position. The empty one is static because a reference to it is returned.
    const BlockAnswer& opening(const QuestionBlock& block) const {
        static const BlockAnswer none;
        const std::size_t at = blockPosition(block.entry);
        if (from_ == nullptr || at >= from_->blocks.size()) return none;
        return from_->blocks[at];
    }

    Console& console_;
    const QuestionnaireAnswers* from_;
};

}  // namespace

// The position is not checked against the table's size, so the block's entry must be one that the
// block table holds.
const BlockScreen& screenOf(const QuestionBlock& block) { return blockScreens[blockPosition(block.entry)]; }

// A count of 0 prints nothing, which the Name menu relies on.
void printBlankLines(Console& console, int count) {
    for (int i = 0; i < count; ++i) console.printTextLine("");
}

// Case does not matter, so "y" and "Yes" count as yes. Other text, such as "yep", is a no, and the
// question is not asked again.
bool isYesAnswer(std::string_view answer) {
    std::string upper = upperCase(answer);
    return textEqual(upper, "Y") || textEqual(upper, "YES");
}

bool askYesNo(Console& console, std::string_view prompt, std::string_view opening, CallSite site) {
    return isYesAnswer(console.readString(prompt, opening, site));
}

std::string_view askMarker(Console& console, MarkerMenuWording wording, std::string_view opening, CallSite site) {
    const MarkerMenu& menu = markerMenu(wording);
    printBlankLines(console, menu.blankLinesBefore);
    console.printTextLine(menu.firstLine, site);
    console.printTextLine(
        std::string(static_cast<std::size_t>(menu.secondLineIndent), ' ') + std::string(secondMenuLine), site);
    float choice = console.readNumber("Please select: ", opening, site);
    // Only 1 gives the optional marker. Other numbers, such as 0 or 3, count as required just as 2
    // does, without a second prompt.
    return numbersEqual(choice, 1.0f) ? optionalMarker : requiredMarker;
}

// The answerer lives only for this call, so the walk must not keep a reference to it.
void runQuestionBlocks(Console& console, QuestionnaireLines& lines, const QuestionnaireAnswers* from) {
    SysopAnswerer answerer(console, from);
    walkQuestionBlocks(answerer, lines);
}

}  // namespace question
