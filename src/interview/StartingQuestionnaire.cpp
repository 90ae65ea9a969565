#include "interview/StartingQuestionnaire.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "files/FileDigest.h"
#include "files/OutputNames.h"
#include "interview/FreeText.h"
#include "interview/Interview.h"
#include "interview/QuestionBlocks.h"
#include "questionnaire/AnswersByName.h"
#include "questionnaire/QuestionnaireReader.h"

namespace question {

namespace {

// Whether the path prompt takes the whole path as the same file: a
// directory on the way may have a name that a typed one may not (a dot
// first, two dots). Empty when it does; else why not.
std::string wholePathRefusal(const std::string& whole, FileServices& files) {
    try {
        const OutputName again = resolveOutputName(whole, files);
        if (again.device || again.pathName != whole) return "it names another file";
    } catch (const RunTimeError& error) {
        return std::string(error.message());
    }
    return {};
}

std::string trimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

std::string freeTextQuestion(const FreeTextQuestion& question) {
    std::string asked;
    for (std::string_view line : question.leadLines)
        if (!line.empty()) asked += trimmedText(line) + " ";
    return asked + trimmedText(question.prompt);
}

// Each question as its screen asks it, on one line.
ByNameQuestions screenQuestions() {
    ByNameQuestions questions;
    questions.path = std::string(pathLeadLine) + " " + trimmedText(pathPrompt);
    questions.introduction = freeTextQuestion(introductionQuestion);
    questions.closing = freeTextQuestion(closingQuestion);
    questions.block = [](const QuestionBlock& block) {
        if (block.kind == BlockKind::NameChoice) {
            std::string question(nameQuestion);
            for (std::string_view option : nameOptions) question += " " + std::string(option);
            return question;
        }
        const BlockScreen& screen = screenOf(block);
        std::string question;
        if (!screen.displayLine.empty()) question = trimmedText(screen.displayLine) + " ";
        return question + trimmedText(screen.prompt);
    };
    return questions;
}

}  // namespace

StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files, PathAnswer form) {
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
        std::string why = "the path prompt cannot take this name: " + error.message();
        if (!error.place().reason.empty()) why += " (" + error.place().reason + ")";
        // A kept copy's name breaks the rule of one dot a part on purpose:
        // no run can write over it.
        if (path.find(".partial-") != std::string_view::npos)
            why +=
                "; a NAME.partial-PID-XXXXXX file is the copy a run kept beside its questionnaire, and its name "
                "has one dot too many for the prompt: copy it to a name with one dot and name that";
        return refuse(why);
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
    if (FileIdentity identity; !files.pathIdentity(name.pathName, identity).failed()) {
        FileDigest digest;
        digest.add(bytes);
        starting.read = FileChannels::ReadFile{name.pathName, identity, digest.value()};
    }

    QuestionnaireReading reading;
    try {
        reading = readQuestionnaire(std::make_shared<const std::string>(std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory to read it");
    }
    if (reading.refusal) {
        starting.remarks.push_back(ErrorLine::atLine(path, reading.refusal->line, reading.refusal->text));
        return starting;
    }
    for (const std::vector<FileRemark>* said : {&reading.mends, &reading.notes})
        for (const FileRemark& remark : *said)
            starting.remarks.push_back(ErrorLine::atLine(path, remark.line, remark.text));
    for (ErrorLine& note : notes) starting.remarks.push_back(std::move(note));
    std::string keep = std::move(answers.path);
    answers = std::move(reading.answers);
    answers.path = std::move(keep);
    starting.answers = std::move(answers);
    return starting;
}

namespace {

// The script's bytes in a script's set: those below 80h stand as they are.
std::string inScriptSet(std::string_view path, std::string_view script, const ScriptCharacters& inSet,
                        ErrorLine& refusal) {
    std::string bytes;
    long line = 1;
    for (const char c : script) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\n') ++line;
        if (code < 0x80) {
            bytes.push_back(c);
            continue;
        }
        const std::optional<std::string> written = inSet(code);
        if (!written) {
            static constexpr char hex[] = "0123456789ABCDEF";
            refusal =
                ErrorLine::about(path, "line " + std::to_string(line) + " of the answers holds the PC's character " +
                                           hex[code >> 4] + hex[code & 0x0F] +
                                           "h, which the set of --charset has no character for: print the "
                                           "answers without --charset");
            return {};
        }
        bytes += *written;
    }
    return bytes;
}

}  // namespace

AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files, const ScriptCharacters& inSet,
                                ScriptForm form) {
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files, PathAnswer::Whole);
    AnswerScriptRun run;
    run.errors = starting.remarks;
    if (!starting.answers) {
        run.status = exitStatus::failure;
        return run;
    }
    try {
        if (form == ScriptForm::ByName) {
            run.output = answersByName(*starting.answers, screenQuestions());
            return run;
        }
        run.output = answerScript(*starting.answers);
        if (inSet) {
            ErrorLine refusal;
            run.output = inScriptSet(path, run.output, inSet, refusal);
            if (!refusal.empty()) {
                run.errors.push_back(refusal);
                run.status = exitStatus::failure;
            }
        }
    } catch (const std::bad_alloc&) {
        run.output.clear();
        run.errors.push_back(ErrorLine::about(path, "not enough memory to print its answers"));
        run.status = exitStatus::failure;
    }
    return run;
}

ByNameAnswers readByNameFile(std::string_view file, FileServices& files) {
    ByNameAnswers read;
    std::string bytes;
    if (const FileResult result = files.readWhole(std::string(file), bytes); result.failed()) {
        read.errors.push_back(ErrorLine::about(file, result.reason));
        return read;
    }
    ByNameReading reading = readAnswersByName(bytes);
    if (!reading.answers) {
        read.errors.push_back(reading.line > 0 ? ErrorLine::atLine(file, reading.line, reading.refusal)
                                               : ErrorLine::about(file, reading.refusal));
        return read;
    }
    read.answers = std::move(reading.answers);
    return read;
}

InputStart inputStart(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::none: break;
    case ByteOrderMark::utf8:
        return {
            ErrorLine::plain("standard input begins with a UTF-8 byte-order mark: its characters are read as UTF-8"),
            false};
    case ByteOrderMark::utf16:
        return {ErrorLine::plain(
                    "standard input is UTF-16 (it begins with a byte-order mark), whose characters no key types: "
                    "write the answers as bytes (PowerShell: Set-Content -Encoding Byte, or Out-File "
                    "-Encoding ascii; cmd: question < answers)"),
                true};
    }
    return {};
}

RunStart startRun(const CommandLine& commandLine, FileServices& files, const EarlyWriter& standardOutput,
                  const EarlyErrorWriter& standardError, const ScriptCharacters& scriptCharacters) {
    // Output that does not reach its reader is no success. Standard error's
    // own failure has nowhere to be told.
    auto print = [&](const std::string& text, std::string_view what, int status) {
        const std::optional<WriteFailure> failure = standardOutput(text);
        if (!failure) return RunStart{status, {}, {}, {}};
        if (!failure->readerGone)
            standardError(ErrorLine::about("standard output",
                                           std::string(what) + " not written whole (" + failure->reason + ")"));
        return RunStart{exitStatus::failure, {}, {}, {}};
    };
    switch (commandLine.request) {
    case CommandLine::Request::Help: return print(helpText(), "the help was", exitStatus::normal);
    case CommandLine::Request::Version: return print(versionText(), "the version was", exitStatus::normal);
    case CommandLine::Request::Refused:
        standardError(commandLine.refusal);
        return RunStart{exitStatus::usage, {}, {}, {}};
    case CommandLine::Request::Answers: {
        const AnswerScriptRun run =
            answerScriptRun(commandLine.answersOf, files, scriptCharacters,
                            commandLine.answersByName ? ScriptForm::ByName : ScriptForm::Positional);
        for (const ErrorLine& line : run.errors) standardError(line);
        if (run.output.empty()) return RunStart{run.status, {}, {}, {}};
        return print(run.output, "the answers were", run.status);
    }
    case CommandLine::Request::Interview: break;
    }
    if (commandLine.byName) {
        ByNameAnswers read = readByNameFile(*commandLine.byName, files);
        for (const ErrorLine& line : read.errors) standardError(line);
        if (!read.answers) return RunStart{exitStatus::failure, {}, {}, {}};
        RunStart start;
        start.batchInput = answerScript(*read.answers);
        start.byName = std::move(read.answers);
        return start;
    }
    if (!commandLine.from) return RunStart{};
    StartingQuestionnaire from = readStartingQuestionnaire(*commandLine.from, files);
    for (const ErrorLine& line : from.remarks) standardError(line);
    if (!from.answers) return RunStart{exitStatus::failure, {}, {}, {}};
    return RunStart{{}, std::move(from), {}, {}};
}

}  // namespace question
