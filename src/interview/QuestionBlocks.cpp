#include "interview/QuestionBlocks.h"

#include <array>
#include <string>

#include "console/Keyboard.h"
#include "console/Numbers.h"
#include "interview/QuestionnaireAnswers.h"

namespace question {

namespace {

// ---------------------------------------------------------------------------
// The questionnaire entries a yes writes, line by line.

enum class LineKind {
    End,            // past the entry's last line
    Display,        // text shown to the caller
    Answer,         // prefix, the marker the sysop chose, prompt
    ExtraOptional,  // ";" alone: one more optional answer, whatever was chosen
    Level,          // "^" and the security level
    Empty,
};

struct EntryLine {
    LineKind kind = LineKind::End;
    std::string_view prefix = "";  // answer lines: "", "#" or "?"
    std::string_view text = "";    // display text, or the answer line's prompt
};

// The most lines an entry has (the first and last names).
constexpr std::size_t maxEntryLines = 6;

struct EntryText {
    Entry entry;
    EntryLine lines[maxEntryLines];  // up to the first End
};

using enum LineKind;

// The follow-ups of a yes/no answer line (the sysop group, the languages)
// stand between bracket lines; those are written by the driver, so that they
// pair up whichever follow-ups the sysop asks for.
// clang-format off
constexpr EntryText entryTexts[] = {
    {Entry::FullName, {{Empty}, {Empty}, {Answer, "", "Please enter your FULL name: "}, {Empty}}},
    {Entry::FirstAndLastName, {{Empty}, {Empty},
                               {Answer, "", "Please enter your FIRST name: "}, {Empty},
                               {Answer, "", "Please enter your LAST name: "}, {Empty}}},
    {Entry::StreetAddress, {{Display, "", "Please enter your street address (including apt. # if applicable): "},
                            {Answer, "", ""}, {Empty}}},
    {Entry::CityAndState, {{Answer, "", "Please enter your City, State: "}, {Empty}}},
    {Entry::ZipCode, {{Answer, "", "Please enter your Zip Code: "}, {Empty}}},
    {Entry::Age, {{Answer, "", "Please enter your age: "}, {Empty}}},
    {Entry::VoicePhone, {{Answer, "#", "Please enter your voice phone #: "}, {Empty}}},
    {Entry::DataPhone, {{Answer, "#", "Please enter your data phone #: "}, {Empty}}},
    {Entry::MothersMaidenName, {{Display, "", "Please enter your mothers maiden name"},
                                {Answer, "", "(In case password is lost): "}, {Empty}}},
    {Entry::Occupation, {{Answer, "", "Please enter your current occupation: "}, {Empty}}},
    {Entry::SysopStatus, {{Answer, "?", "Are you currently a sysop (Y/N): "}, {Empty}}},
    {Entry::BoardName, {{Answer, "", "Please enter the name of your BBS: "}, {Empty}}},
    {Entry::BoardNumber, {{Answer, "#", "Please enter the phone number of your BBS: "}, {Empty}}},
    {Entry::BoardSoftware, {{Answer, "", "Please enter the BBS software do you use: "}, {Empty}}},
    // No empty line: the group's closing bracket follows directly.
    {Entry::SysopAccessLevel, {{Level}}},
    {Entry::ComputerType, {{Answer, "", "Please enter the type of computer you use: "}, {Empty}}},
    {Entry::ProgrammerStatus, {{Answer, "?", "Do you use any programming languages (Y/N): "}, {Empty}}},
    {Entry::Languages, {{Answer, "", "Please enter the languages you use: "}, {ExtraOptional}}},
    // The last entry of the body: no empty line follows it.
    {Entry::Comments, {{Display, "", "Please enter any additional comments you may have: "}, {Answer, "", ""},
                       {ExtraOptional}}},
};
// clang-format on

// The position of the entry's lines in the table, or the table's size.
constexpr std::size_t entryTextOf(Entry entry) {
    std::size_t at = 0;
    while (at < std::size(entryTexts) && entryTexts[at].entry != entry) ++at;
    return at;
}

}  // namespace

void writeEntry(QuestionnaireLines& lines, Entry entry, std::string_view marker, float level) {
    for (const EntryLine& line : entryTexts[entryTextOf(entry)].lines) {
        switch (line.kind) {
        case End: return;
        case Display: lines.displayLine(line.text); break;
        case Answer: lines.answerLine(line.prefix, marker, line.text); break;
        case ExtraOptional: lines.answerLine("", optionalMarker, ""); break;
        case Level: lines.levelLine(level); break;
        case Empty: lines.emptyLine(); break;
        }
    }
}

namespace {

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

using enum BlockKind;
using enum ScreenLead;
using enum MarkerMenuWording;

// clang-format off
constexpr std::array blockTable{
    // The name block draws its own screen of options and picks one of two entries.
    QuestionBlock{Entry::FullName, NameChoice, ClearOnly, "", " Please enter option: ", MarkerMenuWording::Name},
    QuestionBlock{Entry::StreetAddress, YesNo, ClearOnly, "", " Do you wish to prompt user for address: ", Address},
    QuestionBlock{Entry::CityAndState, YesNo, ClearTwoBlank, "", "Would you like to prompt user for City & State: ",
                  Standard},
    QuestionBlock{Entry::ZipCode, YesNo, ClearTwoBlank, "", "Would you like to prompt user for Zip Code: ", Standard},
    QuestionBlock{Entry::Age, YesNo, ClearTwoBlank, "", "Would you like to prompt user for age: ", Standard},
    QuestionBlock{Entry::VoicePhone, YesNo, ClearTwoBlank, "", "Would you like to prompt user for a voice phone #: ",
                  Standard},
    QuestionBlock{Entry::DataPhone, YesNo, ClearTwoBlank, "", "Would you like to prompt user for a data phone #: ",
                  Standard},
    QuestionBlock{Entry::MothersMaidenName, YesNo, ClearTwoBlank,
                  "Would you like to prompt user for mothers maiden name ", "(In case password if forgotten): ",
                  Standard},
    QuestionBlock{Entry::Occupation, YesNo, ClearTwoBlank, "",
                  "Would you like to prompt user for thier occupation: ", Standard},
    QuestionBlock{Entry::SysopStatus, YesNo, ClearTwoBlank, "", "Would you like to ask user if they are a sysop: ",
                  Standard, std::nullopt, true},
    QuestionBlock{Entry::BoardName, YesNo, ClearTwoBlank, "", "Would you like to ask the BBS name of a sysop: ",
                  Standard, Entry::SysopStatus},
    QuestionBlock{Entry::BoardNumber, YesNo, ClearTwoBlank, "", "Would you like to ask the BBS number of a sysop: ",
                  Standard, Entry::SysopStatus},
    QuestionBlock{Entry::BoardSoftware, YesNo, ClearTwoBlank, "",
                  "Would you like to ask the BBS software type of a sysop: ", Standard, Entry::BoardNumber},
    QuestionBlock{Entry::SysopAccessLevel, AccessLevel, ClearTwoBlank, "",
                  "Would you like to automatically raie the access level of a sysop: ", Standard, Entry::BoardNumber},
    QuestionBlock{Entry::ComputerType, YesNo, ClearTwoBlank, "", "Would you like to prompt user for type of computer: ",
                  Standard},
    QuestionBlock{Entry::ProgrammerStatus, YesNo, ClearTwoBlank, "",
                  "Would you like to ask users if they program computers: ", Standard, std::nullopt, true},
    QuestionBlock{Entry::Languages, YesNo, TwoBlank, "", "If they do program, would you like to ask what languages: ",
                  Standard, Entry::ProgrammerStatus},
    QuestionBlock{Entry::Comments, YesNo, ClearTwoBlank, "", "Would you like to prompt user for comments: ", Standard},
};
// clang-format on

// The position of the block keyed by `entry`, or the table's size.
constexpr std::size_t positionOf(Entry entry) {
    std::size_t at = 0;
    while (at < blockTable.size() && blockTable[at].entry != entry) ++at;
    return at;
}

// What the table must hold for the driver to walk it: one block per entry,
// every entry a block can write with its lines, every parent a block that
// stands earlier.
constexpr bool tableHolds() {
    for (std::size_t at = 0; at < blockTable.size(); ++at) {
        const QuestionBlock& block = blockTable[at];
        if (positionOf(block.entry) != at || entryTextOf(block.entry) == std::size(entryTexts)) return false;
        if (block.parent && positionOf(*block.parent) >= at) return false;
    }
    for (std::size_t at = 0; at < std::size(entryTexts); ++at)
        if (entryTextOf(entryTexts[at].entry) != at) return false;
    return entryTextOf(Entry::FirstAndLastName) != std::size(entryTexts);
}
static_assert(tableHolds(), "a block without its entry's lines, a duplicate, or a parent that does not come first");

const QuestionBlock& blockAt(std::size_t position) { return blockTable[position]; }

// The position of the block whose follow-ups this block belongs to, if any.
std::optional<std::size_t> groupOf(const QuestionBlock& block) {
    for (std::optional<Entry> parent = block.parent; parent; parent = blockAt(positionOf(*parent)).parent)
        if (blockAt(positionOf(*parent)).bracketsFollowUps) return positionOf(*parent);
    return std::nullopt;
}

// Walks the blocks in order and keeps what the later ones depend on.
class BlockWalk {
public:
    BlockWalk(BlockAnswerer& answerer, QuestionnaireLines& lines) : answerer_(answerer), lines_(lines) {}

    void run() {
        for (std::size_t at = 0; at < blockTable.size(); ++at) {
            const QuestionBlock& block = blockAt(at);
            if (block.parent && !answeredYes(positionOf(*block.parent))) continue;
            switch (block.kind) {
            case NameChoice: nameBlock(block); break;
            case YesNo:
            case AccessLevel: yesNoBlock(block, at); break;
            }
            closeGroupWhenDone(block, at);
        }
    }

private:
    bool answeredYes(std::size_t position) const { return yes_[position]; }

    void nameBlock(const QuestionBlock& block) {
        float option = answerer_.nameOption(block);
        if (numbersEqual(option, 3.0f)) return;
        std::string_view marker = answerer_.marker(block);
        writeEntry(lines_, numbersEqual(option, 1.0f) ? Entry::FullName : Entry::FirstAndLastName, marker);
    }

    void yesNoBlock(const QuestionBlock& block, std::size_t at) {
        std::optional<std::size_t> group = groupOf(block);
        if (!answerer_.yesNo(block, group && openGroup_ != group)) return;
        yes_[at] = true;
        if (block.kind == AccessLevel) {
            float level = answerer_.level(block);
            openGroupFor(block);
            writeEntry(lines_, block.entry, optionalMarker, level);
            return;
        }
        std::string_view marker = answerer_.marker(block);
        openGroupFor(block);
        writeEntry(lines_, block.entry, marker);
    }

    // The opening bracket goes just before the first follow-up entry written.
    void openGroupFor(const QuestionBlock& block) {
        std::optional<std::size_t> group = groupOf(block);
        if (!group || openGroup_ == group) return;
        lines_.groupStart();
        openGroup_ = group;
    }

    // The group ends after the last follow-up entry written: once no later
    // block of the group can still be asked, whatever this block's answer.
    void closeGroupWhenDone(const QuestionBlock& block, std::size_t at) {
        std::optional<std::size_t> group = groupOf(block);
        if (!group || openGroup_ != group) return;
        for (std::size_t later = at + 1; later < blockTable.size(); ++later)
            if (groupOf(blockAt(later)) == group && stillAskable(blockAt(later), at)) return;
        lines_.groupEnd();
        openGroup_.reset();
    }

    // Whether a block after `answeredUpTo` may yet be asked, given the answers so far.
    bool stillAskable(const QuestionBlock& block, std::size_t answeredUpTo) const {
        if (!block.parent) return true;
        std::size_t parent = positionOf(*block.parent);
        if (parent <= answeredUpTo) return answeredYes(parent);
        return stillAskable(blockAt(parent), answeredUpTo);
    }

    BlockAnswerer& answerer_;
    QuestionnaireLines& lines_;
    std::array<bool, blockTable.size()> yes_{};  // by position; a skipped block counts as no
    std::optional<std::size_t> openGroup_;       // the block whose follow-ups are open
};

void showLead(Console& console, const QuestionBlock& block) {
    if (block.lead != TwoBlank) console.clearScreen();
    if (block.lead != ClearOnly) printBlankLines(console, 2);
    if (!block.displayLine.empty()) console.printTextLine(block.displayLine);
}

// The sysop answers at the console; with a questionnaire's answers, each
// read opens with the one it gives for that read.
class SysopAnswerer : public BlockAnswerer {
public:
    SysopAnswerer(Console& console, const QuestionnaireAnswers* from) : console_(console), from_(from) {}

    float nameOption(const QuestionBlock& block) override {
        console_.clearScreen();
        printBlankLines(console_, 1);
        // The options stand one under the other, the first after the question.
        const std::string question = std::string(nameQuestion) + "   ";
        for (std::size_t at = 0; at < std::size(nameOptions); ++at)
            console_.printTextLine((at == 0 ? question : std::string(question.size(), ' ')) +
                                   std::string(nameOptions[at]));
        printBlankLines(console_, 1);
        return console_.readNumber(block.prompt, opening(block).answer);
    }

    bool yesNo(const QuestionBlock& block, bool) override {
        showLead(console_, block);
        return askYesNo(console_, block.prompt, opening(block).answer);
    }

    std::string_view marker(const QuestionBlock& block) override {
        return askMarker(console_, block.menu, opening(block).followUp);
    }

    float level(const QuestionBlock& block) override {
        printBlankLines(console_, 2);
        return console_.readNumber(" What security level (number) what you like to assign them: ",
                                   opening(block).followUp);
    }

private:
    const BlockAnswer& opening(const QuestionBlock& block) const {
        static const BlockAnswer none;
        const std::size_t at = positionOf(block.entry);
        if (from_ == nullptr || at >= from_->blocks.size()) return none;
        return from_->blocks[at];
    }

    Console& console_;
    const QuestionnaireAnswers* from_;
};

// The file's writer as the walk hands it lines.
class WriterLines : public QuestionnaireLines {
public:
    explicit WriterLines(QuestionnaireWriter& writer) : writer_(writer) {}
    void displayLine(std::string_view text) override { writer_.displayLine(text); }
    void answerLine(std::string_view prefix, std::string_view marker, std::string_view prompt) override {
        writer_.answerLine(prefix, marker, prompt);
    }
    void levelLine(float level) override { writer_.levelLine(level); }
    void emptyLine() override { writer_.emptyLine(); }
    void groupStart() override { writer_.bracketLine(); }
    void groupEnd() override {
        writer_.bracketLine();
        writer_.emptyLine();
    }

private:
    QuestionnaireWriter& writer_;
};

constexpr std::array allEntries = [] {
    std::array<Entry, std::size(entryTexts)> entries{};
    for (std::size_t at = 0; at < entries.size(); ++at) entries[at] = entryTexts[at].entry;
    return entries;
}();

}  // namespace

std::span<const QuestionBlock> questionBlocks() { return blockTable; }

std::size_t blockPosition(Entry entry) { return positionOf(entry); }

std::span<const Entry> questionnaireEntries() { return allEntries; }

void walkQuestionBlocks(BlockAnswerer& answerer, QuestionnaireLines& lines) { BlockWalk(answerer, lines).run(); }

void printBlankLines(Console& console, int count) {
    for (int i = 0; i < count; ++i) console.printTextLine("");
}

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
    return numbersEqual(choice, 1.0f) ? optionalMarker : requiredMarker;
}

void runQuestionBlocks(Console& console, QuestionnaireWriter& writer, const QuestionnaireAnswers* from) {
    SysopAnswerer answerer(console, from);
    WriterLines lines(writer);
    walkQuestionBlocks(answerer, lines);
}

}  // namespace question
