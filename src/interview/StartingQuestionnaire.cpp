#include "interview/StartingQuestionnaire.h"

#include <new>
#include <utility>

#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "interview/QuestionnaireReader.h"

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

    std::string bytes;
    if (const FileResult read = files.readWhole(name.pathName, bytes); read.failed()) return refuse(read.reason);

    QuestionnaireReading reading;
    try {
        reading = readQuestionnaire(bytes);
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory to read it");
    }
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

namespace {

// The script's bytes in a script's set: those below 80h stand as they are.
[[gnu::cold]] std::string inScriptSet(std::string_view path, std::string script, const ScriptCharacters& inSet,
                                      std::string& refusal) {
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
            refusal = "question: " + std::string(path) + ": line " + std::to_string(line) +
                      " of the answers holds the PC's character " + hex[code >> 4] + hex[code & 0x0F] +
                      "h, which the set of --charset has no character for: print the answers without --charset";
            return {};
        }
        bytes += *written;
    }
    return bytes;
}

}  // namespace

[[gnu::cold]] AnswerScriptRun answerScriptRun(std::string_view path, FileServices& files,
                                              const ScriptCharacters& inSet) {
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files);
    AnswerScriptRun run;
    run.errors = remarkLines(starting);
    if (!starting.answers) {
        run.status = exitStatus::failure;
        return run;
    }
    try {
        run.output = answerScript(*starting.answers);
        if (inSet) {
            std::string refusal;
            run.output = inScriptSet(path, std::move(run.output), inSet, refusal);
            if (!refusal.empty()) {
                run.errors += refusal + "\n";
                run.status = exitStatus::failure;
            }
        }
    } catch (const std::bad_alloc&) {
        run.output.clear();
        run.errors += "question: " + std::string(path) + ": not enough memory to print its answers\n";
        run.status = exitStatus::failure;
    }
    return run;
}

InputStart inputStart(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::none: break;
    case ByteOrderMark::utf8:
        return {"question: standard input begins with a UTF-8 byte-order mark: its characters are read as UTF-8",
                false};
    case ByteOrderMark::utf16:
        return {
            "question: standard input is UTF-16 (it begins with a byte-order mark), whose characters no key "
            "types: write the answers as bytes (PowerShell: Set-Content -Encoding Byte, or Out-File -Encoding "
            "ascii; cmd: question < answers)",
            true};
    }
    return {};
}

RunStart startRun(const CommandLine& commandLine, FileServices& files, const EarlyWriter& standardOutput,
                  const EarlyWriter& standardError, const ScriptCharacters& scriptCharacters) {
    // Output that does not reach its reader is no success. Standard error's
    // own failure has nowhere to be told.
    auto print = [&](const std::string& text, std::string_view what, int status) {
        const std::optional<WriteFailure> failure = standardOutput(text);
        if (!failure) return RunStart{status, {}};
        if (!failure->readerGone)
            standardError("question: standard output: " + std::string(what) + " not written whole (" + failure->reason +
                          ")\n");
        return RunStart{exitStatus::failure, {}};
    };
    switch (commandLine.request) {
    case CommandLine::Request::Help: return print(helpText(), "the help was", exitStatus::normal);
    case CommandLine::Request::Version: return print(versionText(), "the version was", exitStatus::normal);
    case CommandLine::Request::Refused:
        standardError(commandLine.refusal + "\n");
        return RunStart{exitStatus::usage, {}};
    case CommandLine::Request::Answers: {
        const AnswerScriptRun run = answerScriptRun(commandLine.answersOf, files, scriptCharacters);
        standardError(run.errors);
        if (run.output.empty()) return RunStart{run.status, {}};
        return print(run.output, "the answers were", run.status);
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
