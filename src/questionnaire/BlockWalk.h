#pragma once
// The walk of the question blocks: which block is asked, given the answers
// before it, and where a group's brackets go. The interview walks the blocks
// with the sysop's answers and writes the file; the reader of a written file
// walks them with the answers the file's lines give and checks every line
// the walk writes against the file's.

#include "questionnaire/BlockTable.h"
#include "questionnaire/QuestionnaireLines.h"

namespace question {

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

}  // namespace question
