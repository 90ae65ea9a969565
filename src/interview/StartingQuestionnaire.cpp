#include "interview/StartingQuestionnaire.h"

#include <utility>

#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "interview/QuestionnaireReader.h"

namespace question {

// Cold, as the reader (see QuestionnaireReader.cpp).

[[gnu::cold]] StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files) {
    StartingQuestionnaire starting;
    auto refuse = [&](const std::string& why) {
        starting.remarks.push_back(ErrorLine::about(path, why));
        return starting;
    };

    // The run's first answer names the file again: the path prompt must take it.
    QuestionnaireAnswers answers;
    answers.path = pathAnswer(path);
    if (answers.path.empty())
        return refuse("the path prompt cannot take this name (at most 255 characters, each one a key can type)");
    OutputName name;
    try {
        name = resolveOutputName(path, files);
    } catch (const RunTimeError& error) {
        return refuse("the path prompt cannot take this name: " + std::string(error.message()));
    }
    if (name.device) return refuse("names a device, not a questionnaire file");

    std::string bytes;
    if (const FileResult read = files.readWhole(name.pathName, bytes); read.failed()) return refuse(read.reason);

    QuestionnaireReading reading = readQuestionnaire(bytes);
    if (reading.refusal) {
        starting.remarks.push_back(ErrorLine::atLine(path, reading.refusal->line, reading.refusal->text));
        return starting;
    }
    for (const FileRemark& mend : reading.mends)
        starting.remarks.push_back(ErrorLine::atLine(path, mend.line, mend.text));
    std::string keep = std::move(answers.path);
    answers = std::move(reading.answers);
    answers.path = std::move(keep);
    starting.answers = std::move(answers);
    return starting;
}

[[gnu::cold]] AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files) {
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files);
    AnswerScriptRun run;
    run.errors = starting.remarks;
    if (!starting.answers) {
        run.status = exitStatus::failure;
        return run;
    }
    run.output = answerScript(*starting.answers);
    return run;
}

RunStart startRun(const CommandLine& commandLine, FileServices& files, const EarlyWriter& standardOutput,
                  const EarlyErrorWriter& standardError) {
    switch (commandLine.request) {
    case CommandLine::Request::Help: standardOutput(helpText()); return RunStart{exitStatus::normal, {}};
    case CommandLine::Request::Version: standardOutput(versionText()); return RunStart{exitStatus::normal, {}};
    case CommandLine::Request::Refused: standardError(commandLine.refusal); return RunStart{exitStatus::usage, {}};
    case CommandLine::Request::Answers: {
        const AnswerScriptRun run = answerScriptRun(commandLine.answersOf, files);
        for (const ErrorLine& line : run.errors) standardError(line);
        standardOutput(run.output);
        return RunStart{run.status, {}};
    }
    case CommandLine::Request::Interview: break;
    }
    if (!commandLine.from) return RunStart{};
    StartingQuestionnaire from = readStartingQuestionnaire(*commandLine.from, files);
    for (const ErrorLine& line : from.remarks) standardError(line);
    if (!from.answers) return RunStart{exitStatus::failure, {}};
    return RunStart{{}, std::move(from)};
}

}  // namespace question
