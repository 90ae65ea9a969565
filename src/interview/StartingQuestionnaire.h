#pragma once
// A questionnaire named on the command line as the starting point of a run
// (--answers, --from): read whole and checked before anything else happens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interview/QuestionnaireAnswers.h"
#include "platform/FileServices.h"

namespace question {

struct StartingQuestionnaire {
    std::optional<QuestionnaireAnswers> answers;  // nothing when the file is refused
    // The lines for standard error, each without its line end: the refusal,
    // or what the answers write otherwise than the file stands.
    std::vector<std::string> remarks;
};

// The file at `path` (as the path prompt takes it: the answers begin with
// it), read and turned into the answers of a run that writes it.
StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files);

// What --answers prints: the answer script for standard output, the lines
// for standard error (each with its line end), and the exit status.
struct AnswerScriptRun {
    std::string output;
    std::string errors;
    int status = 0;
};
AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files);

// The lines for standard error, each with its line end.
std::string remarkLines(const StartingQuestionnaire& starting);

}  // namespace question
