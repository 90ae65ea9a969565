#pragma once
// The answers of a whole run, one per read in the order the screens ask
// them: what the reader of a written questionnaire recovers, what --answers
// prints as a script, and what --from opens each read with.

#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/ScriptSink.h"
#include "questionnaire/TextLines.h"

namespace question {

struct FreeTextAnswers {
    bool wanted = false;  // the yes/no question before the section
    TextLines lines;      // its count is the line count answered
};

// A block's answers; an empty text is a read the run never came to.
struct BlockAnswer {
    std::string answer;    // "Y" or "N"; the name block's option "1", "2" or "3"
    std::string followUp;  // the menu choice "1" or "2", or the access level
};

struct QuestionnaireAnswers {
    std::string path;  // the answer at the path prompt
    FreeTextAnswers introduction;
    std::vector<BlockAnswer> blocks;  // by position in the block table
    FreeTextAnswers closing;
};

// The answer line of a free-text section's count.
std::string countAnswer(const FreeTextAnswers& text);

// The answer that the path prompt takes as `path` (between double quotes
// where the string item needs them); empty when no answer gives it.
std::string pathAnswer(std::string_view path);

// The bytes of redirected input that type `text` into an empty answer;
// false when a character of it cannot be typed (see inputByteFor).
bool inputBytesFor(std::string_view text, std::string& bytes);

// The script that, as standard input, gives these answers: one line per
// read, plain LF line ends, and an empty line for the final key wait. It is
// handed to `script` line by line as it is made; the string form keeps it
// whole.
void answerScript(const QuestionnaireAnswers& answers, ScriptSink& script);
std::string answerScript(const QuestionnaireAnswers& answers);

}  // namespace question
