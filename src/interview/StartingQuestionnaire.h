#pragma once
// A questionnaire named on the command line as the starting point of a run
// (--answers, --from): read whole and checked before anything else happens.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileChannels.h"
#include "interview/CommandLine.h"
#include "platform/ErrorLine.h"
#include "platform/FileServices.h"
#include "platform/RedirectedInput.h"
#include "questionnaire/QuestionnaireAnswers.h"

namespace question {

struct StartingQuestionnaire {
    std::optional<QuestionnaireAnswers> answers;  // nothing when the file is refused
    // The file as it was read, for the run's open to check: nothing where
    // the system cannot tell a file's identity.
    std::optional<FileChannels::ReadFile> read;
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

// A writer of standard output gives back why it could not write all it
// was given: the system's reason, or that the reader has gone (a closed
// pipe), after which the run ends quietly, as cat does.
struct WriteFailure {
    std::string reason;
    bool readerGone = false;
};
using EarlyWriter = std::function<std::optional<WriteFailure>(const std::string&)>;
using EarlyErrorWriter = std::function<void(const ErrorLine&)>;

// The PC code from 80h up as the set of a script's --charset writes it;
// nothing where the set has no character for it. An empty function: the
// script's bytes are the PC's codes as they stand.
using ScriptCharacters = std::function<std::optional<std::string>(std::uint8_t code)>;
// The positional script, in the set of inSet; or the answers by name,
// always UTF-8.
enum class ScriptForm { Positional, ByName };
// What --answers does: the file's script to standard output, handed to the
// writer in pieces of a bounded size as it is made (so a file of any size
// needs no second copy of itself), the lines for standard error as they
// come; gives the exit status. A script the set cannot write is refused
// before any of it is written, and a write that fails ends the making.
int printAnswerScript(std::string_view path, FileServices& files, const EarlyWriter& standardOutput,
                      const EarlyErrorWriter& standardError, const ScriptCharacters& inSet = {},
                      ScriptForm form = ScriptForm::Positional);

// --by-name: the answers by name in the file, read and checked; nothing,
// with the line for standard error, when they are refused.
struct ByNameAnswers {
    std::optional<QuestionnaireAnswers> answers;
    std::vector<ErrorLine> errors;
};
ByNameAnswers readByNameFile(std::string_view file, FileServices& files);

// What a run does with its command line before the interview, the same on
// every platform: --help, --version, a refused option and --answers end the
// run with their status; --from reads and checks its questionnaire, and a
// refused one ends the run too. The console is not made yet, so what is
// said goes through the two writers.
struct RunStart {
    std::optional<int> exitStatus;              // the run ends here with it
    std::optional<StartingQuestionnaire> from;  // what --from named, read and accepted
    // --by-name: the answers the run takes, and the bytes of redirected
    // input that give them (the PC's codes), which the run reads in place
    // of its own.
    std::optional<QuestionnaireAnswers> byName;
    std::optional<std::string> batchInput;
};
RunStart startRun(const CommandLine& commandLine, FileServices& files, const EarlyWriter& standardOutput,
                  const EarlyErrorWriter& standardError, const ScriptCharacters& scriptCharacters = {});

// What the first bytes of redirected input say: the line for standard error
// (empty when none), and whether the run is refused before it starts (a
// UTF-16 file, whose characters no key types).
struct InputStart {
    ErrorLine line;
    bool refused = false;
};
InputStart inputStart(ByteOrderMark mark);

}  // namespace question
