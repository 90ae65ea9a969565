#pragma once
// A questionnaire named on the command line as the starting point of a run
// (--answers, --from): read whole and checked before anything else happens.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interview/CommandLine.h"
#include "platform/ErrorLine.h"
#include "platform/FileServices.h"
#include "questionnaire/QuestionnaireAnswers.h"

namespace question {

struct StartingQuestionnaire {
    std::optional<QuestionnaireAnswers> answers;  // nothing when the file is refused
    // The lines for standard error: the refusal, or what the answers write
    // otherwise than the file stands.
    std::vector<ErrorLine> remarks;
};

// How the answers name the file again at the path prompt: as it was given
// (--from, whose run starts where it was given), or made whole from the
// current directory, so that a script written here writes the same file
// from any directory (--answers).
enum class PathAnswer { AsGiven, Whole };

// The file at `path` (as the path prompt takes it: the answers begin with
// it), read and turned into the answers of a run that writes it.
StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files,
                                                PathAnswer form = PathAnswer::AsGiven);

// What --answers prints: the answer script for standard output, the lines
// for standard error, and the exit status.
struct AnswerScriptRun {
    std::string output;
    std::vector<ErrorLine> errors;
    int status = 0;
};
AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files);

// What a run does with its command line before the interview, the same on
// every platform: --help, --version, a refused option and --answers end the
// run with their status; --from reads and checks its questionnaire, and a
// refused one ends the run too. The console is not made yet, so what is
// said goes through the two writers.
struct RunStart {
    std::optional<int> exitStatus;              // the run ends here with it
    std::optional<StartingQuestionnaire> from;  // what --from named, read and accepted
};
using EarlyWriter = std::function<void(const std::string&)>;
using EarlyErrorWriter = std::function<void(const ErrorLine&)>;
RunStart startRun(const CommandLine& commandLine, FileServices& files, const EarlyWriter& standardOutput,
                  const EarlyErrorWriter& standardError);

}  // namespace question
