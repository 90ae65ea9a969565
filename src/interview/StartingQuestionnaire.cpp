#include "interview/StartingQuestionnaire.h"

#include <utility>
#include <vector>

#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "interview/QuestionnaireReader.h"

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
    // The whole path is what this run opens: the current directory joined
    // to the name, "." and ".." taken away, no link followed.
    std::vector<std::string> notes;
    if (form == PathAnswer::Whole && name.pathName != path) {
        const std::string asGiven = "; the script names the file as given, from this directory";
        if (std::string whole = pathAnswer(name.pathName); whole.empty())
            notes.push_back(named + "the whole path (" + std::to_string(name.pathName.size()) +
                            " characters) does not fit the path prompt's 255" + asGiven);
        else if (std::string refusal = wholePathRefusal(name.pathName, files); !refusal.empty())
            notes.push_back(named + "the path prompt refuses the whole path " + name.pathName + " (" + refusal + ")" +
                            asGiven);
        else
            answers.path = std::move(whole);
    }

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
    for (std::string& note : notes) starting.remarks.push_back(std::move(note));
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
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files, PathAnswer::Whole);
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
