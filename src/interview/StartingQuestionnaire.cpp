/*
 * Settles what a run does with its command line before the interview: either an exit status, or
 * the answers the run starts from. A questionnaire is resolved by name, read whole and turned into
 * answers, with its complaints gathered as lines that the caller prints. Printing those answers
 * sends the script through a chain of sinks: an optional converter to a character set, then a
 * buffer that hands bounded pieces to the writer. A sink has no result to give back, so trouble
 * inside one leaves as an exception, which printAnswerScript turns into a message and a status.
 */
#include "interview/StartingQuestionnaire.h"

#include <algorithm>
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
#include "questionnaire/ScriptSink.h"

namespace question {

namespace {

// Whether the path prompt takes the whole path as the same file: a
// directory on the way may have a name that a typed one may not (a dot
// first, two dots). Empty when it does; else why not.
std::string wholePathRefusal(const std::string& whole, FileServices& files) {
    // Resolves the whole path a second time and wants the same path back. A name that the prompt's
    // rules reject comes as a RunTimeError, whose message becomes the reason.
    try {
        const OutputName again = resolveOutputName(whole, files);
        if (again.device || again.pathName != whole) return "it names another file";
    } catch (const RunTimeError& error) {
        return std::string(error.message());
    }
    return {};
}

// Takes blanks from both ends, not tabs; a text of blanks alone gives an empty string.
std::string trimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // The first non-blank exists here, so the last one does too. For "  ab " they are at 2 and 3,
    // and the length is 3 + 1 - 2 = 2.
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

// The lead lines come before the prompt, each followed by one blank, so that the question reads as
// one sentence; empty lines are passed over and leave no double blank.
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
        // The name block's question and options come from their own constants, so this case
        // returns before the screen table is consulted.
        if (block.kind == BlockKind::NameChoice) {
            std::string question(nameQuestion);
            for (std::string_view option : nameOptions) question += " " + std::string(option);
            return question;
        }
        const BlockScreen& screen = screenOf(block);
        std::string question;
        // The display line is optional; the blank after it is added just when there is one.
        if (!screen.displayLine.empty()) question = trimmedText(screen.displayLine) + " ";
        return question + trimmedText(screen.prompt);
    };
    return questions;
}

}  // namespace

StartingQuestionnaire readStartingQuestionnaire(std::string_view path, FileServices& files, PathAnswer form) {
    StartingQuestionnaire starting;
    // Every refusal through here returns with `answers` still empty, which is how callers tell a
    // refused file from an accepted one.
    auto refuse = [&](const std::string& why) {
        starting.remarks.push_back(ErrorLine::about(path, why));
        return starting;
    };

    // The run's first answer names the file again: the path prompt must take it.
    QuestionnaireAnswers answers;
    // This is the text to type, perhaps between double quotes, and not always the path itself.
    // Empty means that neither form can be typed.
    answers.path = pathAnswer(path);
    if (answers.path.empty())
        return refuse("the path prompt cannot take this name (at most 255 characters, each one a key can type)");
    OutputName name;
    try {
        // The prompt's own name rules apply here, before the file is touched; a name they reject
        // becomes a refusal of this file instead of ending the run.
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
    // The answer as given is already in place, so each branch that cannot use the whole path just
    // leaves a note and keeps it. These are notes, not refusals: the script still works from this
    // directory.
    if (form == PathAnswer::Whole && name.pathName != path) {
        const std::string asGiven = "; the script names the file as given, from this directory";
        // `whole` stays in scope through the else branches, which lets the last one move it into
        // the answers once both checks have passed.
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
    // A failed identity is no refusal: `read` stays empty and the reading goes on.
    if (FileIdentity identity; !files.pathIdentity(name.pathName, identity).failed()) {
        FileDigest digest;
        // The digest has to be taken before the reader gets the bytes, since they are moved away
        // below. It covers the same bytes that the answers are made from.
        digest.add(bytes);
        starting.read = FileChannels::ReadFile{name.pathName, identity, digest.value()};
    }

    QuestionnaireReading reading;
    try {
        reading = readQuestionnaire(std::make_shared<const std::string>(std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory to read it");
    }
    // By now `read` may be filled in although the file is refused, so `answers` is what decides.
    if (reading.refusal) {
        starting.remarks.push_back(ErrorLine::atLine(path, reading.refusal->line, reading.refusal->text));
        return starting;
    }
    // What was mended comes first, then the reader's notes, then the notes about the path; the
    // caller prints them in this order.
    for (const std::vector<FileRemark>* said : {&reading.mends, &reading.notes})
        for (const FileRemark& remark : *said)
            starting.remarks.push_back(ErrorLine::atLine(path, remark.line, remark.text));
    for (ErrorLine& note : notes) starting.remarks.push_back(std::move(note));
    // The reader's answers replace the whole object, path included, so the path answer worked out
    // above is set aside and put back.
    std::string keep = std::move(answers.path);
    answers = std::move(reading.answers);
    answers.path = std::move(keep);
    starting.answers = std::move(answers);
    return starting;
}

namespace {

// Standard output while a script is made: a buffer of a fixed size (a
// pipe's whole buffer on Linux), handed to the writer each time it fills and
// at the end. A write that fails ends the making, by OutputStopped.
struct OutputStopped {
    WriteFailure failure;
};

// Collects bytes until the piece is full, then passes it on. With 60000 bytes held, an add of
// 10000 takes 5536, hands over 65536 and keeps 4464. Nothing is flushed on destruction, so the
// owner must call flush after the last add or lose the tail.
class PieceOutput final : public ScriptSink {
public:
    static constexpr std::size_t pieceSize = std::size_t{64} << 10;

    explicit PieceOutput(const EarlyWriter& writer) : writer_(writer) { piece_.reserve(pieceSize); }

    void add(std::string_view bytes) override {
        while (!bytes.empty()) {
            // The piece has room at this point, because a full one is flushed at once; so each
            // turn takes at least one byte and the loop ends.
            const std::size_t taken = std::min(bytes.size(), pieceSize - piece_.size());
            piece_.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            if (piece_.size() == pieceSize) flush();
        }
    }

    void flush() {
        if (piece_.empty()) return;
        // The piece is cleared only after the writer has taken it; a failure leaves by the throw.
        if (std::optional<WriteFailure> failure = writer_(piece_)) throw OutputStopped{std::move(*failure)};
        piece_.clear();
    }

private:
    // Held by reference: the writer must outlive this object.
    const EarlyWriter& writer_;
    std::string piece_;
};

// A PC code from 80h up that the script's set has no character for, and
// the line of the script that holds it.
struct NotInScriptSet {
    long line;
    std::uint8_t code;
};

// The script's bytes in a script's set, handed on to `next`: those below
// 80h stand as they are. Without `next` it only checks, so that a script
// the set cannot write is refused before any of it is written.
class InScriptSet final : public ScriptSink {
public:
    InScriptSet(const ScriptCharacters& inSet, ScriptSink* next) : inSet_(inSet), next_(next) {}

    void add(std::string_view bytes) override {
        while (!bytes.empty()) {
            const auto high =
                std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            const auto plain = static_cast<std::size_t>(high - bytes.begin());
            line_ += std::count(bytes.begin(), high, '\n');
            if (next_ != nullptr && plain > 0) next_->add(bytes.substr(0, plain));
            bytes.remove_prefix(plain);
            if (bytes.empty()) return;
            const auto code = static_cast<std::uint8_t>(bytes.front());
            const std::optional<std::string> written = inSet_(code);
            if (!written) throw NotInScriptSet{line_, code};
            if (next_ != nullptr) next_->add(*written);
            bytes.remove_prefix(1);
        }
    }

private:
    const ScriptCharacters& inSet_;
    ScriptSink* next_;
    // Counts on across calls of add, since one line may arrive in several pieces; each pass needs
    // a new object to start at 1 again.
    long line_ = 1;
};

ErrorLine notInScriptSetLine(std::string_view path, const NotInScriptSet& refused) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // The two hex digits are the high and low halves of the code: 130 gives 8 and 2, written as
    // 82h.
    return ErrorLine::about(path, "line " + std::to_string(refused.line) + " of the answers holds the PC's character " +
                                      hex[refused.code >> 4] + hex[refused.code & 0x0F] +
                                      "h, which the set of --charset has no character for: print the answers "
                                      "without --charset");
}

// Output that does not reach its reader is no success; a reader that has
// gone ends the run quietly. Standard error's own failure has nowhere to be
// told.
int failedOutput(const WriteFailure& failure, std::string_view what, const EarlyErrorWriter& standardError) {
    if (!failure.readerGone)
        standardError(
            ErrorLine::about("standard output", std::string(what) + " not written whole (" + failure.reason + ")"));
    // Failure in both cases: a reader that has gone silences the message, not the status.
    return exitStatus::failure;
}

}  // namespace

int printAnswerScript(std::string_view path, FileServices& files, const EarlyWriter& standardOutput,
                      const EarlyErrorWriter& standardError, const ScriptCharacters& inSet, ScriptForm form) {
    const StartingQuestionnaire starting = readStartingQuestionnaire(path, files, PathAnswer::Whole);
    // Printed before the answers are looked at, because a refusal is among these lines too.
    for (const ErrorLine& line : starting.remarks) standardError(line);
    if (!starting.answers) return exitStatus::failure;
    // The one maker of the script's bytes, whatever takes them.
    auto make = [&](ScriptSink& sink) {
        if (form == ScriptForm::ByName)
            answersByName(*starting.answers, screenQuestions(), sink);
        else
            answerScript(*starting.answers, sink);
    };
    // An empty inSet means no conversion, and the by-name form does not go through the set at all.
    const bool inASet = inSet && form == ScriptForm::Positional;
    try {
        if (inASet) {
            // The first of two passes over the same answers: it makes the entire script with no
            // sink behind it, so an unwritable code throws before the output exists.
            InScriptSet check(inSet, nullptr);
            make(check);
        }
        PieceOutput output(standardOutput);
        if (inASet) {
            InScriptSet written(inSet, &output);
            make(written);
        } else {
            make(output);
        }
        // Hands over the last, partly filled piece. It stays inside the try because this write can
        // fail like the others.
        output.flush();
    } catch (const NotInScriptSet& refused) {
        standardError(notInScriptSetLine(path, refused));
        return exitStatus::failure;
    } catch (const OutputStopped& stopped) {
        return failedOutput(stopped.failure, "the answers were", standardError);
    } catch (const std::bad_alloc&) {
        // Pieces may already have been written by then; the failure status tells the caller that
        // the script is not complete.
        standardError(ErrorLine::about(path, "not enough memory to print its answers"));
        return exitStatus::failure;
    }
    return exitStatus::normal;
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
        // A line number above zero points into the file; otherwise the refusal concerns the file
        // as a whole.
        read.errors.push_back(reading.line > 0 ? ErrorLine::atLine(file, reading.line, reading.refusal)
                                               : ErrorLine::about(file, reading.refusal));
        return read;
    }
    read.answers = std::move(reading.answers);
    return read;
}

InputStart inputStart(ByteOrderMark mark) {
    switch (mark) {
    // Without a mark the result is an empty line and no refusal.
    case ByteOrderMark::none: break;
    case ByteOrderMark::utf8:
        // Only a notice: the run goes on.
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
    auto print = [&](const std::string& text, std::string_view what) {
        const std::optional<WriteFailure> failure = standardOutput(text);
        // Help and version end the run even when the write succeeds, so the status is always set
        // here.
        return RunStart{failure ? failedOutput(*failure, what, standardError) : exitStatus::normal, {}, {}, {}};
    };
    switch (commandLine.request) {
    case CommandLine::Request::Help: return print(helpText(), "the help was");
    case CommandLine::Request::Version: return print(versionText(), "the version was");
    case CommandLine::Request::Refused:
        standardError(commandLine.refusal);
        return RunStart{exitStatus::usage, {}, {}, {}};
    case CommandLine::Request::Answers: {
        const ScriptForm form = commandLine.answersByName ? ScriptForm::ByName : ScriptForm::Positional;
        const int status =
            printAnswerScript(commandLine.answersOf, files, standardOutput, standardError, scriptCharacters, form);
        return RunStart{status, {}, {}, {}};
    }
    // The one request that goes on past the switch; the others have returned with a status.
    case CommandLine::Request::Interview: break;
    }
    // Looked at before --from: when it is set, both outcomes return here and no starting
    // questionnaire is read.
    if (commandLine.byName) {
        ByNameAnswers read = readByNameFile(*commandLine.byName, files);
        for (const ErrorLine& line : read.errors) standardError(line);
        if (!read.answers) return RunStart{exitStatus::failure, {}, {}, {}};
        RunStart start;
        // The script has to be made before the answers are moved into the result on the next line.
        start.batchInput = answerScript(*read.answers);
        start.byName = std::move(read.answers);
        return start;
    }
    // No status and no answers: a plain interview follows.
    if (!commandLine.from) return RunStart{};
    // The default form keeps the path as given, so no notes about a whole path arise here.
    StartingQuestionnaire from = readStartingQuestionnaire(*commandLine.from, files);
    for (const ErrorLine& line : from.remarks) standardError(line);
    if (!from.answers) return RunStart{exitStatus::failure, {}, {}, {}};
    return RunStart{{}, std::move(from), {}, {}};
}

}  // namespace question
