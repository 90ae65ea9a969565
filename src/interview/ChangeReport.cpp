/*
 * Puts into words what a run did to its questionnaire, by comparing the bytes held before the run
 * with those after it. Both reports go through changesMade, which sorts the outcome into a new
 * file, an unreadable old file, an old file the reader refuses, or a list of changed answers.
 * checkReport takes the new bytes from the memory of a check; replacementLine reads them back from
 * the file, so it must run after the replacement is in place.
 */
#include "interview/ChangeReport.h"

#include <vector>

#include "questionnaire/AnswersByName.h"
#include "questionnaire/QuestionnaireReader.h"

namespace question {

// Only --check and a replacement at a terminal come here, once, at the end:
// cold code by the build's rule (QUESTION_COLD_SOURCES in CMakeLists.txt),
// so this file holds nothing else.

namespace {

// A newline ends a line and does not start another, so "a\nb\n" and "a\nb" both give two lines,
// while an empty line in the middle is kept. A carriage return stays part of its line.
std::vector<std::string> fileLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Lines that differ, place by place, for a file the reader does not take.
std::size_t linesThatDiffer(std::string_view before, std::string_view after) {
    // Nothing is realigned after an insertion: "a\nb\n" against "x\na\nb\n" counts 3, two places
    // that differ and one that only the longer file has.
    const std::vector<std::string> was = fileLines(before);
    const std::vector<std::string> is = fileLines(after);
    std::size_t differ = 0;
    for (std::size_t at = 0; at < std::max(was.size(), is.size()); ++at)
        if (at >= was.size() || at >= is.size() || was[at] != is[at]) ++differ;
    return differ;
}

std::string countOf(std::size_t count, std::string_view one) {
    return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

struct Changes {
    bool newFile = false;
    std::optional<std::string> unreadable;  // why the old file could not be read
    std::optional<FileRemark> refused;      // the reader's refusal of the old file
    std::size_t linesDiffer = 0;            // when it was refused
    std::vector<AnswerChange> byQuestion;   // otherwise
};

Changes changesMade(const WatchedFiles& files, const std::string& after) {
    Changes changes;
    // This test must come before the one on the old bytes: a new file has no old bytes either and
    // would be reported as unreadable.
    if (!files.existed()) {
        changes.newFile = true;
        return changes;
    }
    if (!files.oldBytes()) {
        // Even an empty reason sets the optional, so the callers must test whether it is set, not
        // whether it holds text.
        changes.unreadable = files.oldBytesReason();
        return changes;
    }
    const QuestionnaireReading before = readQuestionnaire(*files.oldBytes());
    if (before.refusal) {
        changes.refused = before.refusal;
        changes.linesDiffer = linesThatDiffer(*files.oldBytes(), after);
        return changes;
    }
    // What the run writes is always a file the reader takes.
    const QuestionnaireReading now = readQuestionnaire(after);
    changes.byQuestion = answerChanges(before.answers, now.answers);
    return changes;
}

}  // namespace

std::string checkReport(const WatchedFiles& files, const ScriptFit& fit) {
    std::string report = "question --check: ";
    if (files.openedPath().empty()) {
        report += "the run opened no questionnaire\n";
    } else {
        report += files.openedPath() + ": ";
        const Changes changes = changesMade(files, files.writtenBytes());
        if (changes.newFile) {
            report += "a new file\n";
        } else if (changes.unreadable) {
            // The reason stands in brackets as the file services gave it.
            report += "the file there cannot be read (" + *changes.unreadable + "); the run replaces it\n";
        } else if (changes.refused) {
            // The noun and the verb follow the count separately: "1 line differs", "3 lines
            // differ".
            report += countOf(changes.linesDiffer, "line") + (changes.linesDiffer == 1 ? " differs" : " differ") +
                      "; the file there is not one this program "
                      "writes (line " +
                      std::to_string(changes.refused->line) + ": " + changes.refused->text + ")\n";
        } else if (changes.byQuestion.empty()) {
            report += "no change\n";
        } else {
            report += "the run changes " + countOf(changes.byQuestion.size(), "answer") + "\n";
            for (const AnswerChange& change : changes.byQuestion)
                report += "  " + change.question + ": " + change.before + " -> " + change.after + "\n";
        }
    }
    // The verdict on the answers is added in every case, even when no questionnaire was opened.
    report += fit.fits() ? "question --check: the answers fit the interview\n"
                         : "question --check: " + misfitWords(fit) + "\n";
    return report;
}

std::optional<ErrorLine> replacementLine(const WatchedFiles& files, FileServices& services) {
    if (!files.existed() || files.openedPath().empty()) return std::nullopt;
    const std::string& path = files.openedPath();
    if (!files.oldBytes()) return std::nullopt;  // a device, or a file that could not be read
    std::string after;
    // A watched run passes its writes straight through and keeps no copy, so writtenBytes would be
    // empty here.
    if (services.readWhole(path, after).failed()) return std::nullopt;
    const Changes changes = changesMade(files, after);
    // A new file and an unreadable old one have already returned above, so only a refusal or the
    // list of answers remains.
    if (changes.refused) return ErrorLine::about(path, "replaced a file this program did not write");
    if (changes.byQuestion.empty()) return ErrorLine::about(path, "replaced, no change");
    std::string said = "replaced: ";
    for (std::size_t at = 0; at < changes.byQuestion.size(); ++at) {
        const AnswerChange& change = changes.byQuestion[at];
        // All changes share one line, parted by semicolons, where checkReport gives each its own.
        if (at > 0) said += "; ";
        said += change.question + " " + change.before + " -> " + change.after;
    }
    return ErrorLine::about(path, said);
}

}  // namespace question
