#pragma once
// The question blocks: on each, whether new callers are asked one kind of
// detail, and whether the answer is optional or required. The blocks are one
// table, each row keyed by the questionnaire entry a yes writes.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "questionnaire/QuestionnaireWriter.h"

namespace question {

// The three wordings of the Optional/Required menu.
enum class MarkerMenuWording { Name, Address, Standard };

inline constexpr std::string_view optionalMarker = ";";
inline constexpr std::string_view requiredMarker = ":";

// The questionnaire entries a yes writes.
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
    Entry entry;  // the name block's is the full name; its option may pick the first and last names instead
    BlockKind kind;
    ScreenLead lead;
    std::string_view displayLine;  // empty: none
    std::string_view prompt;
    MarkerMenuWording menu;  // unused by the access-level block
    // Asked only after a yes to the block of this entry, which stands
    // earlier in the table; none: asked whatever was answered before.
    std::optional<Entry> parent = std::nullopt;
    // The block's entry is a yes/no answer line whose follow-ups (the blocks
    // below it) stand between brackets.
    bool bracketsFollowUps = false;
};

// The name block's screen: its question and its three options, numbered.
inline constexpr std::string_view nameQuestion = "Do you wish to prompt the user for:";
inline constexpr std::string_view nameOptions[] = {"1. Full Name.", "2. First/Last name separately.",
                                                   "3. No name prompt."};

// The blocks in the order they are asked.
std::span<const QuestionBlock> questionBlocks();
// The position of a block in that order.
std::size_t blockPosition(Entry entry);

// Every entry that has lines of its own, in the order of its table.
std::span<const Entry> questionnaireEntries();

// The lines of a questionnaire as a walk of the blocks hands them on: the
// interview writes them to the file, the reader of a written file checks
// them against its lines.
class QuestionnaireLines {
public:
    virtual ~QuestionnaireLines() = default;
    virtual void displayLine(std::string_view text) = 0;
    virtual void answerLine(std::string_view prefix, std::string_view marker, std::string_view prompt) = 0;
    virtual void levelLine(float level) = 0;
    virtual void emptyLine() = 0;
    // The bounds of the follow-ups of a yes/no answer line: "+" before the
    // first, "+" and an empty line after the last.
    virtual void groupStart() = 0;
    virtual void groupEnd() = 0;
};

// The lines of one entry with the chosen marker (and level, for the level line).
void writeEntry(QuestionnaireLines& lines, Entry entry, std::string_view marker, float level = 0.0f);

// Who answers the blocks' questions: the sysop at the console, or the lines
// of a questionnaire written before.
class BlockAnswerer {
public:
    virtual ~BlockAnswerer() = default;
    virtual float nameOption(const QuestionBlock& block) = 0;
    // groupStartFirst: a yes writes its group's opening bracket before the entry.
    virtual bool yesNo(const QuestionBlock& block, bool groupStartFirst) = 0;
    // After a yes (for the name block, an option other than 3).
    virtual std::string_view marker(const QuestionBlock& block) = 0;
    // After a yes to the access-level block.
    virtual float level(const QuestionBlock& block) = 0;
};

// Every block in table order, each answered by `answerer` and its entry
// handed to `lines` as soon as it is answered.
void walkQuestionBlocks(BlockAnswerer& answerer, QuestionnaireLines& lines);

struct QuestionnaireAnswers;

// Y or YES in any case, once the read has dropped the blanks around it;
// every other answer, the empty one included, is no.
bool isYesAnswer(std::string_view answer);

// Asks one yes/no question with a prompted string read; the read opens
// with `opening` in its text.
bool askYesNo(Console& console, std::string_view prompt, std::string_view opening = {},
              CallSite site = CallSite::current());

// Shows the menu and reads a number: exactly 1 is the optional marker, any
// other number the required one. The sysop is never asked again.
std::string_view askMarker(Console& console, MarkerMenuWording menu, std::string_view opening = {},
                           CallSite site = CallSite::current());

// Every block in order, each writing its entry as soon as it is answered;
// with `from`, each read opens with the answer it gives for it.
void runQuestionBlocks(Console& console, QuestionnaireWriter& writer, const QuestionnaireAnswers* from = nullptr);

// Empty lines on the screen, as the screens of the interview lead with.
void printBlankLines(Console& console, int count);

}  // namespace question
