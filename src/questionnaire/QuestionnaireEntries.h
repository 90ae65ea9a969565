#pragma once
// The questionnaire's entries: the lines a yes to a question block writes.

#include <span>
#include <string_view>

#include "questionnaire/QuestionnaireLines.h"

namespace question {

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

// Every entry, in the order of its table.
std::span<const Entry> questionnaireEntries();

// The statement that writes an entry's lines of one kind, which a failure to
// write one of them names: one for each entry row and line kind, the same
// in every run of a build.
CallSite entryLineSite(Entry entry, LineKind kind);
// The statement that writes a bound of the group of follow-ups (GroupStart
// or GroupEnd) of the entry whose follow-ups it bounds.
CallSite groupBoundSite(Entry entry, LineRun bound);

// The lines of one entry with the chosen marker (and level, for the level
// line), handed to `lines` one by one.
void writeEntry(QuestionnaireLines& lines, Entry entry, std::string_view marker, float level = 0.0f);

}  // namespace question
