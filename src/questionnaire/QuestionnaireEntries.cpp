#include "questionnaire/QuestionnaireEntries.h"

#include <array>
#include <cstdint>
#include <source_location>

#include "questionnaire/BlockTable.h"

namespace question {

namespace {

// The lines of an entry, as the table gives them.
enum class EntryLineKind {
    End,            // past the entry's last line
    Display,        // text shown to the caller
    Answer,         // prefix, the marker the sysop chose, prompt
    ExtraOptional,  // ";" alone: one more optional answer, whatever was chosen
    Level,          // "^" and the security level
    Empty,
};

struct EntryLine {
    EntryLineKind kind = EntryLineKind::End;
    std::string_view prefix = "";  // answer lines: "", "#" or "?"
    std::string_view text = "";    // display text, or the answer line's prompt
};

// The most lines an entry has (the first and last names).
constexpr std::size_t maxEntryLines = 6;

struct EntryText {
    Entry entry;
    EntryLine lines[maxEntryLines];  // up to the first End
};

using enum EntryLineKind;

// The file of the table, for the statements its rows stand for.
constexpr std::source_location entryTable = std::source_location::current();

// The follow-ups of a yes/no answer line (the sysop group, the languages)
// stand between bracket lines; those are written by the walk of the blocks,
// so that they pair up whichever follow-ups the sysop asks for.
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

// Every entry once, every block's entry among them, and the name block's other one.
constexpr bool entriesHold() {
    for (std::size_t at = 0; at < std::size(entryTexts); ++at)
        if (entryTextOf(entryTexts[at].entry) != at) return false;
    for (const QuestionBlock& block : questionBlockTable)
        if (entryTextOf(block.entry) == std::size(entryTexts)) return false;
    return entryTextOf(Entry::FirstAndLastName) != std::size(entryTexts);
}
static_assert(entriesHold(), "an entry twice, or a block whose entry has no lines");

constexpr std::array allEntries = [] {
    std::array<Entry, std::size(entryTexts)> entries{};
    for (std::size_t at = 0; at < entries.size(); ++at) entries[at] = entryTexts[at].entry;
    return entries;
}();

}  // namespace

std::span<const Entry> questionnaireEntries() { return allEntries; }

CallSite entryLineSite(Entry entry, LineKind kind) {
    return CallSite(entryTable, static_cast<std::uint16_t>(entryTextOf(entry)), static_cast<std::uint8_t>(kind));
}

CallSite groupBoundSite(Entry entry, LineRun bound) {
    // After the five line kinds' statements.
    constexpr std::uint8_t first = static_cast<std::uint8_t>(LineKind::Empty) + 1;
    const std::uint8_t statement = bound == LineRun::GroupEnd ? first + 1 : first;
    return CallSite(entryTable, static_cast<std::uint16_t>(entryTextOf(entry)), statement);
}

void writeEntry(QuestionnaireLines& lines, Entry entry, std::string_view marker, float level) {
    for (const EntryLine& entryLine : entryTexts[entryTextOf(entry)].lines) {
        QuestionnaireLine line;
        switch (entryLine.kind) {
        case End: return;
        case Display: line = displayLine(entryLine.text); break;
        case Answer: line = answerLine(entryLine.prefix, marker, entryLine.text); break;
        case ExtraOptional: line = answerLine("", optionalMarker, ""); break;
        case Level: line = levelLine(level); break;
        case Empty: line = emptyLine(); break;
        }
        lines.write(line, entryLineSite(entry, line.kind));
    }
}

}  // namespace question
