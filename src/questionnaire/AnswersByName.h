#pragma once
// The answers of a run by name: a script a sysop edits by hand, in which
// every question is one `NAME: VALUE` line, so that an edit changes one
// answer and can never shift another. A run turns it into the answers of the
// same walk of the blocks that the reader of a questionnaire recovers, and
// the interview runs on those.
//
// The form, in UTF-8 (a byte-order mark allowed), lines ending in LF or
// CR LF:
// - `#` first (after blanks): a comment; an empty line or one of blanks: nothing.
// - `NAME: VALUE`: one answer. The names are the blocks' (`age`), `path`,
//   `introduction` and `closing`; each is given at most once, in any order.
//   A block left out is answered no, a text left out is not wanted.
//   Values: `no`, `optional` or `required` for a block's question and its
//   marker; `name: full optional`, `name: first-last required` or
//   `name: none`; the access level as --answers prints it (`100`, `-5`), or
//   `no`; `yes` or `no` for the two texts; the path as the prompt takes it.
// - `|`: a line of the text named last (`introduction: yes`, `closing: yes`),
//   in the order typed: `|` alone is an empty line, otherwise `| ` and the
//   line. The path and a text line are spelled so that editors keep them:
//   `\xHH` (two capital hex digits) stands for a tab, a control character,
//   the no-break space FFh, a blank that ends the line, and a backslash that
//   would read as such an escape; every other character is itself in UTF-8
//   and is typed as a key types it (e as 82h). Any other spelling is
//   refused, with the one to use: each text has exactly one.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/BlockTable.h"
#include "questionnaire/QuestionnaireAnswers.h"
#include "questionnaire/ScriptSink.h"

namespace question {

struct ByNameReading {
    std::optional<QuestionnaireAnswers> answers;  // nothing when refused
    long line = 0;                                // the refused line, from 1; 0 for the file as a whole
    std::string refusal;                          // what is wrong there
};

ByNameReading readAnswersByName(std::string_view bytes);

// How the screens ask the questions, for the comments above the answers:
// the interview's words, one line each.
struct ByNameQuestions {
    std::string path;
    std::string introduction;
    std::string closing;
    std::function<std::string(const QuestionBlock&)> block;
};

// The answers by name, with a comment above each that asks its question as
// the screen does. Every block is listed; those the walk does not reach
// (the follow-ups of a no) stand as `no`. Handed to `form` line by line as
// it is made; the string form keeps it whole.
void answersByName(const QuestionnaireAnswers& answers, const ByNameQuestions& questions, ScriptSink& form);
std::string answersByName(const QuestionnaireAnswers& answers, const ByNameQuestions& questions);

// One answer that differs between two runs, in the words of the form:
// {"age", "optional", "required"}, {"closing text", "1 line", "2 lines"}.
struct AnswerChange {
    std::string question;
    std::string before;
    std::string after;
};

// What differs from `before` to `after`, question by question in the order
// the screens ask them (the path is not compared); empty when nothing does.
std::vector<AnswerChange> answerChanges(const QuestionnaireAnswers& before, const QuestionnaireAnswers& after);

// A text as the form spells it (without the leading `| `), and back: the
// bytes, or nothing with `why` set when it is not spelled as the form says
// (naming the spelling to use, after `lead`).
std::string spelledText(std::string_view text);
std::optional<std::string> textOfSpelling(std::string_view spelled, std::string& why, std::string_view lead = {});

}  // namespace question
