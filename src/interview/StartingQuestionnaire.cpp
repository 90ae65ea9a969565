#include "interview/StartingQuestionnaire.h"

#include <utility>
#include <vector>

#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "questionnaire/QuestionnaireReader.h"

namespace question {

// Cold, as the reader (see QuestionnaireReader.cpp).

namespace {

// Whether the path prompt takes the whole path as the same file: a
// directory on the way may have a name that a typed one may not (a dot
// first, two dots). Empty when it does; else why not.
[[gnu::cold]] std::string wholePathRefusal(const std::string& whole, FileServices& files) {
    try {
        const OutputName again = resolveOutputName(whole, files);
        if (again.device || again.pathName != whole) return "it names another file";
    } catch (const RunTimeError& error) {
        return std::string(error.message());
    }
    return {};
}

}  // namespace

[[gnu::cold]] StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files,
                                                              PathAnswer form) {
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
    // The whole path is what this run opens: the current directory joined
    // to the name, "." and ".." taken away, no link followed.
    std::vector<ErrorLine> notes;
    if (form == PathAnswer::Whole && name.pathName != path) {
        const std::string asGiven = "; the script names the file as given, from this directory";
        if (std::string whole = pathAnswer(name.pathName); whole.empty())
            notes.push_back(ErrorLine::about(path, "the whole path (" + std::to_string(name.pathName.size()) +
                                                       " characters) does not fit the path prompt's 255" + asGiven));
        else if (std::string refusal = wholePathRefusal(name.pathName, files); !refusal.empty())
            notes.push_back(ErrorLine::about(
                path, "the path prompt refuses the whole path " + name.pathName + " (" + refusal + ")" + asGiven));
        else
            answers.path = std::move(whole);
    }

    std::string bytes;
    if (const FileResult read = files.readWhole(name.pathName, bytes); read.failed()) return refuse(read.reason);

    QuestionnaireReading reading = readQuestionnaire(bytes);
    if (reading.refusal) {
        starting.remarks.push_back(ErrorLine::atLine(path, reading.refusal->line, reading.refusal->text));
        return starting;
    }
    for (const FileRemark& mend : reading.mends)
        starting.remarks.push_back(ErrorLine::atLine(path, mend.line, mend.text));
    for (ErrorLine& note : notes) starting.remarks.push_back(std::move(note));
    std::string keep = std::move(answers.path);
    answers = std::move(reading.answers);
    answers.path = std::move(keep);
    starting.answers = std::move(answers);
    return starting;
}

[[gnu::cold]] AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files) {
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files, PathAnswer::Whole);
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
