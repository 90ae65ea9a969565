/*
 * Builds the keys a test types into the interview by walking questionBlocks() in table order. The
 * private walk leaves out the follow-ups of a no and can stop before a given block; walkGiven puts
 * a lookup by entry on top of it, with a fallback for blocks the script does not name. The public
 * functions mostly differ in that fallback and in the stop. A script that does not fit the table
 * raises std::logic_error, because a list out of step with the questions would answer the wrong
 * ones.
 */
#include "support/BlockAnswers.h"

#include <optional>
#include <set>
#include <stdexcept>

#include "console/Keyboard.h"

namespace question::test {

namespace {

std::string nameOf(Entry entry) { return "block " + std::to_string(static_cast<int>(entry)); }

// A yes/no block's answers say yes when the first answer the read accepts
// is a yes; answers the read refuses (a stray comma) are asked again.
bool answeredYes(const Answers& answers) {
    // The first item the parser accepts decides alone: for {"y", "2"} the "2" is not looked at. An
    // empty list, or one with no accepted item, counts as no.
    for (const std::string& answer : answers) {
        std::optional<std::string> item = parseStringItem(answer);
        if (item) return isYesAnswer(*item);
    }
    return false;
}

// The walk of the table up to `stop` (every block without one).
Answers walk(const std::function<Answers(const QuestionBlock&)>& answer, std::optional<Entry> stop) {
    Answers answers;
    std::set<Entry> yes;
    bool stopped = false;
    for (const QuestionBlock& block : questionBlocks()) {
        // This relies on the table listing a parent before its follow-ups. A skipped block does
        // not enter `yes`, so its own follow-ups are skipped as well.
        if (block.parent && !yes.contains(*block.parent)) continue;
        // Tested after the parent, so a stop whose parent was declined is passed over and ends in
        // the throw below. An empty `stop` equals no entry, and the walk runs to the end.
        if (stop == block.entry) {
            stopped = true;
            break;
        }
        Answers given = answer(block);
        // A name block answers with an option number, not a yes or no, so it is kept from counting
        // as an accepted parent.
        if (block.kind != BlockKind::NameChoice && answeredYes(given)) yes.insert(block.entry);
        answers.insert(answers.end(), given.begin(), given.end());
    }
    if (stop && !stopped) throw std::logic_error("the script never reaches " + nameOf(*stop));
    return answers;
}

// The given answers where named, `otherwise` for the rest; every block
// named must be asked.
Answers walkGiven(const BlockScript& given, const std::function<Answers(const QuestionBlock&)>& otherwise,
                  std::optional<Entry> stop) {
    std::set<Entry> used;
    Answers answers = walk(
        [&](const QuestionBlock& block) {
            auto found = given.find(block.entry);
            if (found == given.end()) return otherwise(block);
            used.insert(block.entry);
            return found->second;
        },
        stop);
    // With a stop, answers given for the stop block itself or for a later one are refused too,
    // since the walk ends before asking them.
    for (const auto& [entry, _] : given)
        if (!used.contains(entry))
            throw std::logic_error("the script answers " + nameOf(entry) + ", which the interview does not ask");
    return answers;
}

}  // namespace

Answers operator+(Answers first, const Answers& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::string answerKeys(const Answers& answers, const std::string& lineEnd) {
    std::string keys;
    // The last answer gets its line end too: {"n", "3"} with "\r" becomes "n\r3\r".
    for (const std::string& answer : answers) keys += answer + lineEnd;
    return keys;
}

Answers declined(const QuestionBlock& block) { return {block.kind == BlockKind::NameChoice ? "3" : "n"}; }

Answers walkBlocks(const std::function<Answers(const QuestionBlock&)>& answer) { return walk(answer, std::nullopt); }

Answers blockAnswers(const BlockScript& given) { return walkGiven(given, declined, std::nullopt); }

Answers blockAnswersBefore(Entry stop, const BlockScript& given) { return walkGiven(given, declined, stop); }

Answers declinedAfter(Entry from) {
    Answers answers;
    bool after = false;
    for (const QuestionBlock& block : questionBlocks()) {
        if (block.entry == from) {
            if (block.parent) throw std::logic_error(nameOf(from) + " is a follow-up: what follows it depends on it");
            after = true;
        } else if (after && !block.parent) {
            // Every block with a parent follows either `from` or a block declined here.
            answers = answers + declined(block);
        }
    }
    if (!after) throw std::logic_error("no block for " + nameOf(from));
    return answers;
}

Answers withoutFreeText(const Answers& blocks) { return Answers{"n"} + blocks + Answers{"n"}; }

Answers acceptedBlocks(const std::string& nameOption, const std::string& menuChoice, const std::string& level,
                       const BlockScript& given) {
    // A given entry replaces the block's whole list, so it has to bring its own menu choice or
    // level.
    return walkGiven(
        given,
        [&](const QuestionBlock& block) -> Answers {
            switch (block.kind) {
            case BlockKind::NameChoice: return {nameOption, menuChoice};
            case BlockKind::YesNo: return {"y", menuChoice};
            case BlockKind::AccessLevel: return {"y", level};
            }
            return {};
        },
        std::nullopt);
}

}  // namespace question::test
