/*
 * Looks blocks up in the constant table by scanning names or climbing parent links; results point
 * into the table itself, never to copies.
 */
#include "questionnaire/BlockTable.h"

namespace question {

std::span<const QuestionBlock> questionBlocks() { return questionBlockTable; }

const QuestionBlock* blockNamed(std::string_view name) {
    for (const QuestionBlock& block : questionBlockTable)
        if (block.name == name) return &block;
    return nullptr;
}

std::optional<std::size_t> groupOf(const QuestionBlock& block) {
    // Begins at the parent, so sysop is outside its own group; board-software climbs past
    // board-number to sysop, position 9. Parents stand earlier, so the climb ends.
    for (std::optional<Entry> parent = block.parent; parent; parent = questionBlockTable[blockPosition(*parent)].parent)
        if (questionBlockTable[blockPosition(*parent)].bracketsFollowUps) return blockPosition(*parent);
    return std::nullopt;
}

}  // namespace question
