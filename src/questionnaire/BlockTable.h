#pragma once
// The question blocks' structure: on each, whether new callers are asked one
// kind of detail. The blocks are one table in the order they are asked, each
// row keyed by the questionnaire entry a yes writes, with the block's kind,
// the block it follows up, whether its follow-ups stand in a group, and its
// name. What the sysop sees of each block (its screen, its prompt, its menu)
// is the interview's, in a table of its own kept in step with this one.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "questionnaire/QuestionnaireEntries.h"

namespace question {

enum class BlockKind {
    NameChoice,   // a numbered choice of name prompts instead of a yes/no question
    YesNo,        // the ordinary block: yes/no, then the marker menu
    AccessLevel,  // yes/no, then a number instead of the marker menu
};

struct QuestionBlock {
    Entry entry;  // the name block's is the full name; its option may pick the first and last names instead
    BlockKind kind;
    // A short, stable name: lower case, words joined by "-". Answers given
    // by name name the block by it.
    std::string_view name;
    // Asked only after a yes to the block of this entry, which stands
    // earlier in the table; none: asked whatever was answered before.
    std::optional<Entry> parent = std::nullopt;
    // The block's entry is a yes/no answer line whose follow-ups (the blocks
    // below it) stand between brackets, as a group.
    bool bracketsFollowUps = false;
};

// clang-format off
inline constexpr std::array questionBlockTable{
    // The name block offers the full name, the first and last names, or none.
    QuestionBlock{Entry::FullName, BlockKind::NameChoice, "name"},
    QuestionBlock{Entry::StreetAddress, BlockKind::YesNo, "address"},
    QuestionBlock{Entry::CityAndState, BlockKind::YesNo, "city-state"},
    QuestionBlock{Entry::ZipCode, BlockKind::YesNo, "zip-code"},
    QuestionBlock{Entry::Age, BlockKind::YesNo, "age"},
    QuestionBlock{Entry::VoicePhone, BlockKind::YesNo, "voice-phone"},
    QuestionBlock{Entry::DataPhone, BlockKind::YesNo, "data-phone"},
    QuestionBlock{Entry::MothersMaidenName, BlockKind::YesNo, "maiden-name"},
    QuestionBlock{Entry::Occupation, BlockKind::YesNo, "occupation"},
    QuestionBlock{Entry::SysopStatus, BlockKind::YesNo, "sysop", std::nullopt, true},
    QuestionBlock{Entry::BoardName, BlockKind::YesNo, "board-name", Entry::SysopStatus},
    QuestionBlock{Entry::BoardNumber, BlockKind::YesNo, "board-number", Entry::SysopStatus},
    QuestionBlock{Entry::BoardSoftware, BlockKind::YesNo, "board-software", Entry::BoardNumber},
    QuestionBlock{Entry::SysopAccessLevel, BlockKind::AccessLevel, "access-level", Entry::BoardNumber},
    QuestionBlock{Entry::ComputerType, BlockKind::YesNo, "computer"},
    QuestionBlock{Entry::ProgrammerStatus, BlockKind::YesNo, "programmer", std::nullopt, true},
    QuestionBlock{Entry::Languages, BlockKind::YesNo, "languages", Entry::ProgrammerStatus},
    QuestionBlock{Entry::Comments, BlockKind::YesNo, "comments"},
};
// clang-format on

// The position of the block keyed by `entry`, or the table's size.
constexpr std::size_t blockPosition(Entry entry) {
    std::size_t at = 0;
    while (at < questionBlockTable.size() && questionBlockTable[at].entry != entry) ++at;
    return at;
}

// What the table must hold for the walk: one block per entry, every parent a
// block that stands earlier, and names that are distinct, non-empty, lower
// case words joined by "-".
constexpr bool blockTableHolds() {
    for (std::size_t at = 0; at < questionBlockTable.size(); ++at) {
        const QuestionBlock& block = questionBlockTable[at];
        if (blockPosition(block.entry) != at) return false;
        if (block.parent && blockPosition(*block.parent) >= at) return false;
        const std::string_view name = block.name;
        if (name.empty() || name.front() == '-' || name.back() == '-') return false;
        for (char c : name) {
            const bool letter = c >= 'a' && c <= 'z';
            if (!letter && c != '-') return false;
        }
        for (std::size_t other = 0; other < at; ++other)
            if (questionBlockTable[other].name == name) return false;
    }
    return true;
}
static_assert(blockTableHolds(), "a duplicate block or name, a parent that does not come first, or a malformed name");

// The blocks in the order they are asked.
std::span<const QuestionBlock> questionBlocks();

// The block of that name; none when no block has it.
const QuestionBlock* blockNamed(std::string_view name);

// The position of the block whose follow-ups this block belongs to, if any.
std::optional<std::size_t> groupOf(const QuestionBlock& block);

}  // namespace question
