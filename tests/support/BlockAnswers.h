#pragma once
// The sysop's answers to the question blocks, walked from the program's own
// block table: every block in the order it is asked, the follow-ups of a no
// left out as the interview leaves them out. A script names only the blocks
// it answers; a new block in the table is declined by every script that does
// not name it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interview/QuestionBlocks.h"

namespace question::test {

using Answers = std::vector<std::string>;

Answers operator+(Answers first, const Answers& second);

// Each answer followed by `lineEnd`.
std::string answerKeys(const Answers& answers, const std::string& lineEnd);

// The answers of named blocks, by the entry the block is keyed by (the name
// block's is the full name: its answers are the option, then the menu choice).
using BlockScript = std::map<Entry, Answers>;

// What declines a block: name option 3 (no name prompt), otherwise no.
Answers declined(const QuestionBlock& block);

// The answers of every block that is asked, in order: `answer` gives each
// block's. Whether a parent was answered yes is read from its answers as the
// interview reads them.
Answers walkBlocks(const std::function<Answers(const QuestionBlock&)>& answer);

// Every block asked: the given answers, declines for the rest. A block given
// that the walk never asks is a fault of the script (std::logic_error).
Answers blockAnswers(const BlockScript& given = {});

// The blocks asked before `stop`, which must be asked: the given answers,
// declines for the rest.
Answers blockAnswersBefore(Entry stop, const BlockScript& given = {});

// The blocks asked after `from`, all declined; `from` itself and its
// follow-ups are the caller's.
Answers declinedAfter(Entry from);

// A whole interview after the path: no introduction, these block answers,
// no closing text.
Answers withoutFreeText(const Answers& blocks);

// Every block accepted: name option `nameOption` (1 full name, 2 first and
// last), `menuChoice` on every menu, `level` for the access level; given
// answers instead where named.
Answers acceptedBlocks(const std::string& nameOption, const std::string& menuChoice, const std::string& level,
                       const BlockScript& given = {});

}  // namespace question::test
