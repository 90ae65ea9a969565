#include "interview/StartingQuestionnaire.h"

#include <utility>

#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "questionnaire/QuestionnaireReader.h"

namespace question {

// Cold, as the reader (see QuestionnaireReader.cpp).

[[gnu::cold]] StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files) {
    StartingQuestionnaire starting;
    const std::string named = "question: " + std::string(path) + ": ";
    auto refuse = [&](const std::string& why) {
        starting.remarks.push_back(named + why);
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
    const std::string at = "question: " + std::string(path) + ":";
    if (reading.refusal) {
        starting.remarks.push_back(at + std::to_string(reading.refusal->line) + ": " + reading.refusal->text);
        return starting;
    }
    for (const FileRemark& mend : reading.mends)
        starting.remarks.push_back(at + std::to_string(mend.line) + ": " + mend.text);
    std::string keep = std::move(answers.path);
    answers = std::move(reading.answers);
    answers.path = std::move(keep);
    starting.answers = std::move(answers);
    return starting;
}

[[gnu::cold]] std::string remarkLines(const StartingQuestionnaire& starting) {
    std::string lines;
    for (const std::string& remark : starting.remarks) lines += remark + "\n";
    return lines;
}

[[gnu::cold]] AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files) {
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files);
    AnswerScriptRun run;
    run.errors = remarkLines(starting);
    if (!starting.answers) {
        run.status = exitStatus::failure;
        return run;
    }
    run.output = answerScript(*starting.answers);
    return run;
}

RunStart startRun(const CommandLine& commandLine, FileServices& files, const EarlyWriter& standardOutput,
                  const EarlyWriter& standardError) {
    switch (commandLine.request) {
    case CommandLine::Request::Help: standardOutput(helpText()); return RunStart{exitStatus::normal, {}};
    case CommandLine::Request::Version: standardOutput(versionText()); return RunStart{exitStatus::normal, {}};
    case CommandLine::Request::Refused:
        standardError(commandLine.refusal + "\n");
        return RunStart{exitStatus::usage, {}};
    case CommandLine::Request::Answers: {
        const AnswerScriptRun run = answerScriptRun(commandLine.answersOf, files);
        standardError(run.errors);
        standardOutput(run.output);
        return RunStart{run.status, {}};
    }
    case CommandLine::Request::Interview: break;
    }
    if (!commandLine.from) return RunStart{};
    StartingQuestionnaire from = readStartingQuestionnaire(*commandLine.from, files);
    standardError(remarkLines(from));
    if (!from.answers) return RunStart{exitStatus::failure, {}};
    return RunStart{{}, std::move(from)};
}

}  // namespace question
