#include "questionnaire/BlockWalk.h"

#include <array>

#include "console/Numbers.h"

namespace question {

namespace {

const QuestionBlock& blockAt(std::size_t position) { return questionBlockTable[position]; }

// Walks the blocks in order and keeps what the later ones depend on.
class BlockWalk {
public:
    BlockWalk(BlockAnswerer& answerer, QuestionnaireLines& lines) : answerer_(answerer), lines_(lines) {}

    void run() {
        for (std::size_t at = 0; at < questionBlockTable.size(); ++at) {
            const QuestionBlock& block = blockAt(at);
            if (block.parent && !answeredYes(blockPosition(*block.parent))) continue;
            switch (block.kind) {
            case BlockKind::NameChoice: nameBlock(block); break;
            case BlockKind::YesNo:
            case BlockKind::AccessLevel: yesNoBlock(block, at); break;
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
        if (block.kind == BlockKind::AccessLevel) {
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
        lines_.writeRun(LineRun::GroupStart, groupBoundSite(blockAt(*group).entry, LineRun::GroupStart));
        openGroup_ = group;
    }

    // The group ends after the last follow-up entry written: once no later
    // block of the group can still be asked, whatever this block's answer.
    void closeGroupWhenDone(const QuestionBlock& block, std::size_t at) {
        std::optional<std::size_t> group = groupOf(block);
        if (!group || openGroup_ != group) return;
        for (std::size_t later = at + 1; later < questionBlockTable.size(); ++later)
            if (groupOf(blockAt(later)) == group && stillAskable(blockAt(later), at)) return;
        lines_.writeRun(LineRun::GroupEnd, groupBoundSite(blockAt(*group).entry, LineRun::GroupEnd));
        openGroup_.reset();
    }

    // Whether a block after `answeredUpTo` may yet be asked, given the answers so far.
    bool stillAskable(const QuestionBlock& block, std::size_t answeredUpTo) const {
        if (!block.parent) return true;
        std::size_t parent = blockPosition(*block.parent);
        if (parent <= answeredUpTo) return answeredYes(parent);
        return stillAskable(blockAt(parent), answeredUpTo);
    }

    BlockAnswerer& answerer_;
    QuestionnaireLines& lines_;
    std::array<bool, questionBlockTable.size()> yes_{};  // by position; a skipped block counts as no
    std::optional<std::size_t> openGroup_;               // the block whose follow-ups are open
};

}  // namespace

void walkQuestionBlocks(BlockAnswerer& answerer, QuestionnaireLines& lines) { BlockWalk(answerer, lines).run(); }

}  // namespace question
