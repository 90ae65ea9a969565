#pragma once
// The reader of a written questionnaire: from a file's bytes, the answers of
// a run that writes those bytes.
//
// Many runs write the same bytes; the reader takes entries before free text.
// The introduction is the lines before the first line that begins an entry
// (the name entry's two empty lines and its prompt, or another entry's first
// line); the entries follow in the order of the block table, each as the
// walk of the blocks writes it; after the last entry come the closing
// text's two empty lines and its lines, or nothing. In a file with no entry
// the introduction ends at the first two empty lines in a row. A free-text
// line holds at most 255 characters, each one a key can type.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/QuestionnaireAnswers.h"

namespace question {

// A line of the file (counted from 1 by its line feeds) and what is said of it.
struct FileRemark {
    long line = 0;
    std::string text;
};

struct QuestionnaireReading {
    // The first line that fits no reading: what was expected, and what
    // stands there. The answers are then incomplete.
    std::optional<FileRemark> refusal;
    // Lines the answers do not write again as they stand: the PC's groups
    // with one bracket line, which the answers write balanced, and what an
    // editor did to a file (read with mends: ...).
    std::vector<FileRemark> mends;
    // What the sysop should know of a file read as it stands: a prompt that
    // an editor trimmed, read as text.
    std::vector<FileRemark> notes;
    QuestionnaireAnswers answers;  // without the path
};

// The answers' free text is a view of the file's bytes (or of their mended
// form), which the answers keep: the first form takes them without a copy.
QuestionnaireReading readQuestionnaire(std::shared_ptr<const std::string> bytes);
QuestionnaireReading readQuestionnaire(std::string_view bytes);

}  // namespace question
