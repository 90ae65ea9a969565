#include "interview/QuestionBlocks.h"

#include <array>
#include <span>
#include <string>

#include "console/Keyboard.h"
#include "console/Numbers.h"

namespace question {

namespace {

// ---------------------------------------------------------------------------
// The questionnaire entries a yes writes, line by line.

enum class LineKind {
    Display,        // text shown to the caller
    Answer,         // prefix, the marker the sysop chose, prompt
    ExtraOptional,  // ";" alone: one more optional answer, whatever was chosen
    Level,          // "^" and the security level
    Empty,
};

struct EntryLine {
    LineKind kind;
    std::string_view prefix = "";  // answer lines: "", "#" or "?"
    std::string_view text = "";    // display text, or the answer line's prompt
};

enum class Entry {
    FullName,
    FirstAndLastName,
    StreetAddress,
    CityAndState,
    ZipCode,
    Age,
    VoicePhone,
    DataPhone,
    MothersMaidenName,
    Occupation,
    SysopStatus,
    BoardName,
    BoardNumber,
    BoardSoftware,
    SysopAccessLevel,
    ComputerType,
    ProgrammerStatus,
    Languages,
    Comments,
};

// The follow-ups of a yes/no answer line (the sysop group, the languages)
// stand between bracket lines; those are written by the driver, so that they
// pair up whichever follow-ups the sysop asks for.
const std::vector<EntryLine>& entryLines(Entry entry) {
    using enum LineKind;
    // clang-format off
    static const std::vector<EntryLine> fullName{
        {Empty}, {Empty}, {Answer, "", "Please enter your FULL name: "}, {Empty}};
    static const std::vector<EntryLine> firstAndLastName{
        {Empty}, {Empty},
        {Answer, "", "Please enter your FIRST name: "}, {Empty},
        {Answer, "", "Please enter your LAST name: "}, {Empty}};
    static const std::vector<EntryLine> streetAddress{
        {Display, "", "Please enter your street address (including apt. # if applicable): "},
        {Answer, "", ""}, {Empty}};
    static const std::vector<EntryLine> cityAndState{{Answer, "", "Please enter your City, State: "}, {Empty}};
    static const std::vector<EntryLine> zipCode{{Answer, "", "Please enter your Zip Code: "}, {Empty}};
    static const std::vector<EntryLine> age{{Answer, "", "Please enter your age: "}, {Empty}};
    static const std::vector<EntryLine> voicePhone{{Answer, "#", "Please enter your voice phone #: "}, {Empty}};
    static const std::vector<EntryLine> dataPhone{{Answer, "#", "Please enter your data phone #: "}, {Empty}};
    static const std::vector<EntryLine> mothersMaidenName{
        {Display, "", "Please enter your mothers maiden name"},
        {Answer, "", "(In case password is lost): "}, {Empty}};
    static const std::vector<EntryLine> occupation{{Answer, "", "Please enter your current occupation: "}, {Empty}};
    static const std::vector<EntryLine> sysopStatus{{Answer, "?", "Are you currently a sysop (Y/N): "}, {Empty}};
    static const std::vector<EntryLine> boardName{{Answer, "", "Please enter the name of your BBS: "}, {Empty}};
    static const std::vector<EntryLine> boardNumber{
        {Answer, "#", "Please enter the phone number of your BBS: "}, {Empty}};
    static const std::vector<EntryLine> boardSoftware{
        {Answer, "", "Please enter the BBS software do you use: "}, {Empty}};
    // No empty line: the group's closing bracket follows directly.
    static const std::vector<EntryLine> sysopAccessLevel{{Level}};
    static const std::vector<EntryLine> computerType{
        {Answer, "", "Please enter the type of computer you use: "}, {Empty}};
    static const std::vector<EntryLine> programmerStatus{
        {Answer, "?", "Do you use any programming languages (Y/N): "}, {Empty}};
    static const std::vector<EntryLine> languages{
        {Answer, "", "Please enter the languages you use: "}, {ExtraOptional}};
    // The last entry of the body: no empty line follows it.
    static const std::vector<EntryLine> comments{
        {Display, "", "Please enter any additional comments you may have: "}, {Answer, "", ""}, {ExtraOptional}};

    // clang-format on
    switch (entry) {
    case Entry::FullName: return fullName;
    case Entry::FirstAndLastName: return firstAndLastName;
    case Entry::StreetAddress: return streetAddress;
    case Entry::CityAndState: return cityAndState;
    case Entry::ZipCode: return zipCode;
    case Entry::Age: return age;
    case Entry::VoicePhone: return voicePhone;
    case Entry::DataPhone: return dataPhone;
    case Entry::MothersMaidenName: return mothersMaidenName;
    case Entry::Occupation: return occupation;
    case Entry::SysopStatus: return sysopStatus;
    case Entry::BoardName: return boardName;
    case Entry::BoardNumber: return boardNumber;
    case Entry::BoardSoftware: return boardSoftware;
    case Entry::SysopAccessLevel: return sysopAccessLevel;
    case Entry::ComputerType: return computerType;
    case Entry::ProgrammerStatus: return programmerStatus;
    case Entry::Languages: return languages;
    case Entry::Comments: return comments;
    }
    return comments;  // not reached: every entry has its case
}

// The marker goes into answer lines; the level into the level line.
void writeEntry(QuestionnaireWriter& writer, Entry entry, std::string_view marker, float level = 0.0f) {
    for (const EntryLine& line : entryLines(entry)) {
        switch (line.kind) {
        case LineKind::Display: writer.displayLine(line.text); break;
        case LineKind::Answer: writer.answerLine(line.prefix, marker, line.text); break;
        case LineKind::ExtraOptional: writer.answerLine("", optionalMarker, ""); break;
        case LineKind::Level: writer.levelLine(level); break;
        case LineKind::Empty: writer.emptyLine(); break;
        }
    }
}

// ---------------------------------------------------------------------------
// The Optional/Required menus.

struct MarkerMenu {
    MarkerMenuWording wording;
    int blankLinesBefore;
    std::string_view firstLine;
    int secondLineIndent;  // lines "2." up under "1."
};

constexpr std::string_view secondMenuLine = "2. Required.";

constexpr std::array markerMenus{
    MarkerMenu{MarkerMenuWording::Name, 0, " Do you wish for this information to be:      1. Optional.", 46},
    MarkerMenu{MarkerMenuWording::Address, 2, " Do you wish for this information to be: 1. Optional.", 41},
    MarkerMenu{MarkerMenuWording::Standard, 2, " Would you like this information to be: 1. Optional.", 40},
};

const MarkerMenu& markerMenu(MarkerMenuWording wording) {
    for (const MarkerMenu& menu : markerMenus)
        if (menu.wording == wording) return menu;
    return markerMenus.back();
}

// ---------------------------------------------------------------------------
// The blocks.

enum class BlockKind {
    NameChoice,   // a numbered choice of name prompts instead of a yes/no question
    YesNo,        // the ordinary block: yes/no, then the marker menu
    AccessLevel,  // yes/no, then a number instead of the marker menu
};

enum class ScreenLead {
    ClearOnly,
    ClearTwoBlank,
    TwoBlank,  // keeps the screen of the block before
};

struct QuestionBlock {
    int order;
    BlockKind kind;
    ScreenLead lead;
    std::string_view displayLine;  // empty: none
    std::string_view prompt;
    MarkerMenuWording menu;  // unused by the access-level block
    Entry entry;
    int parent;  // 0: asked whatever was answered before
    // The block's entry is a yes/no answer line whose follow-ups (the blocks
    // below it) stand between brackets.
    bool bracketsFollowUps = false;
};

using enum BlockKind;
using enum ScreenLead;
using enum MarkerMenuWording;

// clang-format off
constexpr std::array questionBlocks{
    // The name block draws its own screen of options and picks one of two entries.
    QuestionBlock{1, NameChoice, ClearOnly, "", " Please enter option: ", MarkerMenuWording::Name, Entry::FullName, 0},
    QuestionBlock{2, YesNo, ClearOnly, "", " Do you wish to prompt user for address: ", Address,
                  Entry::StreetAddress, 0},
    QuestionBlock{3, YesNo, ClearTwoBlank, "", "Would you like to prompt user for City & State: ", Standard,
                  Entry::CityAndState, 0},
    QuestionBlock{4, YesNo, ClearTwoBlank, "", "Would you like to prompt user for Zip Code: ", Standard,
                  Entry::ZipCode, 0},
    QuestionBlock{5, YesNo, ClearTwoBlank, "", "Would you like to prompt user for age: ", Standard, Entry::Age, 0},
    QuestionBlock{6, YesNo, ClearTwoBlank, "", "Would you like to prompt user for a voice phone #: ", Standard,
                  Entry::VoicePhone, 0},
    QuestionBlock{7, YesNo, ClearTwoBlank, "", "Would you like to prompt user for a data phone #: ", Standard,
                  Entry::DataPhone, 0},
    QuestionBlock{8, YesNo, ClearTwoBlank, "Would you like to prompt user for mothers maiden name ",
                  "(In case password if forgotten): ", Standard, Entry::MothersMaidenName, 0},
    QuestionBlock{9, YesNo, ClearTwoBlank, "", "Would you like to prompt user for thier occupation: ", Standard,
                  Entry::Occupation, 0},
    QuestionBlock{10, YesNo, ClearTwoBlank, "", "Would you like to ask user if they are a sysop: ", Standard,
                  Entry::SysopStatus, 0, true},
    QuestionBlock{11, YesNo, ClearTwoBlank, "", "Would you like to ask the BBS name of a sysop: ", Standard,
                  Entry::BoardName, 10},
    QuestionBlock{12, YesNo, ClearTwoBlank, "", "Would you like to ask the BBS number of a sysop: ", Standard,
                  Entry::BoardNumber, 10},
    QuestionBlock{13, YesNo, ClearTwoBlank, "", "Would you like to ask the BBS software type of a sysop: ", Standard,
                  Entry::BoardSoftware, 12},
    QuestionBlock{14, AccessLevel, ClearTwoBlank, "",
                  "Would you like to automatically raie the access level of a sysop: ", Standard,
                  Entry::SysopAccessLevel, 12},
    QuestionBlock{15, YesNo, ClearTwoBlank, "", "Would you like to prompt user for type of computer: ", Standard,
                  Entry::ComputerType, 0},
    QuestionBlock{16, YesNo, ClearTwoBlank, "", "Would you like to ask users if they program computers: ", Standard,
                  Entry::ProgrammerStatus, 0, true},
    QuestionBlock{17, YesNo, TwoBlank, "", "If they do program, would you like to ask what languages: ", Standard,
                  Entry::Languages, 16},
    QuestionBlock{18, YesNo, ClearTwoBlank, "", "Would you like to prompt user for comments: ", Standard,
                  Entry::Comments, 0},
};
// clang-format on

const QuestionBlock& blockAt(int order) { return questionBlocks[static_cast<std::size_t>(order - 1)]; }

// The block whose follow-ups this block belongs to, or 0.
int groupOf(const QuestionBlock& block) {
    for (int parent = block.parent; parent != 0; parent = blockAt(parent).parent)
        if (blockAt(parent).bracketsFollowUps) return parent;
    return 0;
}

void showLead(Console& console, const QuestionBlock& block) {
    if (block.lead != TwoBlank) console.clearScreen();
    if (block.lead != ClearOnly) printBlankLines(console, 2);
    if (!block.displayLine.empty()) console.printTextLine(block.displayLine);
}

// Runs the blocks in order and keeps what the later ones depend on.
class BlockRun {
public:
    BlockRun(Console& console, QuestionnaireWriter& writer) : console_(console), writer_(writer) {}

    void run() {
        for (const QuestionBlock& block : questionBlocks) {
            if (block.parent != 0 && !answeredYes(block.parent)) continue;
            switch (block.kind) {
            case NameChoice: nameBlock(block); break;
            case YesNo: yesNoBlock(block); break;
            case AccessLevel: accessLevelBlock(block); break;
            }
            closeGroupWhenDone(block);
        }
    }

private:
    bool answeredYes(int order) const { return yes_[static_cast<std::size_t>(order)]; }

    void nameBlock(const QuestionBlock& block) {
        console_.clearScreen();
        printBlankLines(console_, 1);
        console_.printTextLine("Do you wish to prompt the user for:   1. Full Name.");
        console_.printTextLine(std::string(38, ' ') + "2. First/Last name separately.");
        console_.printTextLine(std::string(38, ' ') + "3. No name prompt.");
        printBlankLines(console_, 1);
        float option = console_.readNumber(block.prompt);
        if (numbersEqual(option, 3.0f)) return;
        std::string_view marker = askMarker(console_, block.menu);
        writeEntry(writer_, numbersEqual(option, 1.0f) ? Entry::FullName : Entry::FirstAndLastName, marker);
    }

    void yesNoBlock(const QuestionBlock& block) {
        showLead(console_, block);
        if (!askYesNo(console_, block.prompt)) return;
        yes_[static_cast<std::size_t>(block.order)] = true;
        std::string_view marker = askMarker(console_, block.menu);
        openGroupFor(block);
        writeEntry(writer_, block.entry, marker);
    }

    void accessLevelBlock(const QuestionBlock& block) {
        showLead(console_, block);
        if (!askYesNo(console_, block.prompt)) return;
        yes_[static_cast<std::size_t>(block.order)] = true;
        printBlankLines(console_, 2);
        float level = console_.readNumber(" What security level (number) what you like to assign them: ");
        openGroupFor(block);
        writeEntry(writer_, block.entry, optionalMarker, level);
    }

    // The opening bracket goes just before the first follow-up entry written.
    void openGroupFor(const QuestionBlock& block) {
        int group = groupOf(block);
        if (group == 0 || openGroup_ == group) return;
        writer_.bracketLine();
        openGroup_ = group;
    }

    // The group ends after the last follow-up entry written: once no later
    // block of the group can still be asked, whatever this block's answer.
    void closeGroupWhenDone(const QuestionBlock& block) {
        int group = groupOf(block);
        if (group == 0 || openGroup_ != group) return;
        for (int later = block.order + 1; later <= static_cast<int>(questionBlocks.size()); ++later)
            if (groupOf(blockAt(later)) == group && stillAskable(blockAt(later), block.order)) return;
        writer_.bracketLine();
        writer_.emptyLine();
        openGroup_ = 0;
    }

    // Whether a block after `answeredUpTo` may yet be asked, given the answers so far.
    bool stillAskable(const QuestionBlock& block, int answeredUpTo) const {
        if (block.parent == 0) return true;
        if (block.parent <= answeredUpTo) return answeredYes(block.parent);
        return stillAskable(blockAt(block.parent), answeredUpTo);
    }

    Console& console_;
    QuestionnaireWriter& writer_;
    std::array<bool, questionBlocks.size() + 1> yes_{};  // by order; a skipped block counts as no
    int openGroup_ = 0;                                  // the block whose follow-ups are open, or 0
};

}  // namespace

void printBlankLines(Console& console, int count) {
    for (int i = 0; i < count; ++i) console.printTextLine("");
}

bool isYesAnswer(std::string_view answer) {
    std::string upper = upperCase(answer);
    return textEqual(upper, "Y") || textEqual(upper, "YES");
}

bool askYesNo(Console& console, std::string_view prompt, CallSite site) {
    return isYesAnswer(console.readString(prompt, site));
}

std::string_view askMarker(Console& console, MarkerMenuWording wording, CallSite site) {
    const MarkerMenu& menu = markerMenu(wording);
    printBlankLines(console, menu.blankLinesBefore);
    console.printTextLine(menu.firstLine, site);
    console.printTextLine(
        std::string(static_cast<std::size_t>(menu.secondLineIndent), ' ') + std::string(secondMenuLine), site);
    float choice = console.readNumber("Please select: ", site);
    return numbersEqual(choice, 1.0f) ? optionalMarker : requiredMarker;
}

void runQuestionBlocks(Console& console, QuestionnaireWriter& writer) { BlockRun(console, writer).run(); }

}  // namespace question
