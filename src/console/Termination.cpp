#include "console/Termination.h"

#include <optional>
#include <vector>

#include "console/Numbers.h"
#include "platform/ProgramWords.h"

namespace question {

std::string fatalReport(const RunTimeError& error, ErrorLocation location) {
    std::string report = "\r\n" + error.message();
    if (error.kind() != ErrorClass::Startup) report += " in module QUESTION at address " + formatLocation(location);
    report += "\r\n";
    return report;
}

ErrorLine diagnosticLine(std::string_view text, const FailurePlace& place) {
    std::string line(text);
    if (!place.reason.empty()) line += " (" + place.reason + ")";
    if (!place.advice.empty()) line += "; " + place.advice;
    if (!place.keptWords.empty())
        line += "; " + place.keptWords;
    else if (!place.keptName.empty())
        line += "; kept in " + place.keptName;
    if (place.replacedUnconfirmed) line += "; the new questionnaire is in place, not confirmed on the disk";
    if (place.inputLine > 0) return ErrorLine::atInputLine(place.inputLine, line);
    return place.name.empty() ? ErrorLine::plain(line) : ErrorLine::about(place.name, line);
}

namespace {

// ": CMD puts it in place" (or "back"), in the platform's words; "" where it
// has none.
std::string commandWords(std::string_view file, std::string_view over, bool copy, std::string_view where) {
    if (programWords().putInPlace == nullptr) return "";
    return ": " + programWords().putInPlace(file, over, copy) + " puts it " + std::string(where);
}

// The kept new questionnaire: whether it is whole, and if so the one command
// that puts it in place (a move over the file a rename would have replaced,
// or a copy over the file written in place).
std::string completeWords(const KeptFiles& kept) {
    if (!kept.complete) return ", not complete (the run ended before its last answer)";
    return ", complete" + commandWords(kept.newCopy, kept.inPlace ? kept.path : kept.target, kept.inPlace, "in place");
}

// A last step that failed while it wrote over the live file: where both
// questionnaires are.
std::string damagedWords(const KeptFiles& kept) {
    std::string words = kept.path + " may be damaged: the new questionnaire is in " + kept.newCopy;
    if (kept.oldCopy.empty()) return words + commandWords(kept.newCopy, kept.path, true, "in place");
    return words + "; the old one is in " + kept.oldCopy + commandWords(kept.oldCopy, kept.path, true, "back");
}

}  // namespace

std::string keptFileLine(const FileChannels& channels) {
    const KeptFiles& kept = channels.kept();
    if (!kept.unconfirmed.empty())
        return "\r\n" + kept.unconfirmed +
               " holds the new questionnaire; the disk did not confirm its directory entry\r\n";
    if (kept.liveDamaged) return "\r\n" + damagedWords(kept) + "\r\n";
    // A run that ended normally keeps its screen as the PC left it: its line
    // is standard error's alone.
    if (kept.newCopy.empty() || kept.because != KeptBecause::EndedEarly) return "";
    return "\r\n" + kept.path + " is unchanged; what was written is in " + kept.newCopy + completeWords(kept) + "\r\n";
}

std::string keptFileWords(const FileChannels& channels) {
    const KeptFiles& kept = channels.kept();
    if (kept.liveDamaged) return damagedWords(kept);
    if (kept.newCopy.empty()) return "";
    return "kept in " + kept.newCopy + completeWords(kept);
}

std::optional<ErrorLine> keptAtTheEndLine(const FileChannels& channels, const ScriptFit& fit) {
    const KeptFiles& kept = channels.kept();
    if (!fit.fits()) {
        if (kept.because == KeptBecause::ScriptMisfit && !kept.newCopy.empty())
            return ErrorLine::about(kept.name, "kept as it was: " + misfitWords(fit) +
                                                   "; the new questionnaire is in " + kept.newCopy +
                                                   completeWords(kept));
        const std::string& name = channels.lastOpened();
        return name.empty() ? ErrorLine::plain(misfitWords(fit)) : ErrorLine::about(name, misfitWords(fit));
    }
    if (kept.because == KeptBecause::ChangedMeanwhile)
        return ErrorLine::about(kept.name,
                                "changed by something else since this run opened it; kept as it is; the new "
                                "questionnaire is in " +
                                    kept.newCopy + completeWords(kept));
    return std::nullopt;
}

namespace {

// What standard error is told of how the run ended; no text: nothing.
struct EndReport {
    std::string text;
    FailurePlace place;
};

// Closes every channel still open; a failure while closing is reported in
// the same form and the rest are still closed. Then the end's line and the
// close failures' go to standard error, the end's naming the file kept
// beside the questionnaire, which is known only now. Returns whether a
// close failed.
bool closeRemaining(Console& console, EndReport end = {}) {
    bool failed = false;
    std::vector<ErrorLine> lines;
    while (console.channels.anyOpen()) {
        try {
            console.channels.closeAllChannels();
        } catch (const RunTimeError& error) {
            failed = true;
            console.screen.writeDirect(fatalReport(error, console.callSite()));
            lines.push_back(diagnosticLine(error.message(), error.place()));
        } catch (const InterruptedCall&) {
            // The run is ending already; the channel was given up.
        }
    }
    std::string kept = keptFileLine(console.channels);
    if (!kept.empty()) console.screen.writeDirect(kept);
    if (!end.text.empty()) {
        end.place.keptName = console.channels.keptFile();
        end.place.keptWords = keptFileWords(console.channels);
        end.place.replacedUnconfirmed = !console.channels.unconfirmedReplacement().empty();
        lines.insert(lines.begin(), diagnosticLine(end.text, end.place));
    }
    for (const ErrorLine& line : lines) console.process.writeDiagnostic(line);
    return failed;
}

// terminateProgram, with the line for standard error. The exit prompt runs
// after a fatal error or a break (`errorEnded`), and after a failed close;
// a signal that ends it ends the run with that signal's status.
int finishRun(Console& console, int status, bool errorEnded, EndReport end) {
    // A file that could not be closed lost data: a script must see a
    // failure, whatever ended the run.
    if (closeRemaining(console, std::move(end))) {
        status = exitStatus::failure;
        errorEnded = true;
    }
    if (errorEnded)
        if (Ending ending = exitPrompt(console); ending.cause != EndingCause::None) status = endingStatus(ending);
    console.process.present();
    return status;
}

}  // namespace

Ending exitPrompt(Console& console) {
    if (console.process.inputRedirected() || console.process.outputRedirected()) return {};
    console.screen.writeDirect("\r\nHit any key to return to system");
    // The fixed busy count before the wait; a count, not a timed wait.
    [[maybe_unused]] volatile int steps = 0;  // keeps the empty iterations from being optimised away
    for (int round = 0; round < 200; ++round)
        for (int step = 0; step < 1000; ++step) steps = step;
    console.keys.discardTypeAhead();
    Key key = console.keys.waitKey();  // any key ends it, Ctrl-C included
    if (key.code == keyTerminate) return key.ending;
    console.screen.writeDirect("\r\n");
    return {};
}

int terminateProgram(Console& console, int status) { return finishRun(console, status, false, {}); }

int reportFatalError(Console& console, const RunTimeError& error) {
    console.print.abandon();
    console.screen.writeDirect(fatalReport(error, console.callSite()));
    return finishRun(console, exitStatus::failure, true, {error.message(), error.place()});
}

int breakProgram(Console& console) {
    console.print.abandon();
    console.keys.discardTypeAhead();
    console.screen.writeDirect("*Break*");
    return finishRun(console, endingStatus({EndingCause::Break}), true, {"*Break*", {}});
}

int endProgram(Console& console) {
    console.keyboard.reportInputLeft();
    // A script that does not fit, or a file changed meanwhile: the run went
    // as the PC's would, but what it wrote did not take the place of the
    // file, and a script must see that.
    const std::optional<ErrorLine> line = keptAtTheEndLine(console.channels, console.keyboard.scriptFit());
    int status = terminateProgram(console, line ? exitStatus::failure : exitStatus::normal);
    if (line) console.process.writeNotice(*line);
    return status;
}

int startupFailure(Console& console, const RunTimeError& error) {
    console.screen.writeDirect(fatalReport(error, {}));
    // No exit prompt after a start-up failure.
    return finishRun(console, exitStatus::failure, false, {error.message(), error.place()});
}

int terminateOnSignal(Console& console, const Ending& ending) {
    console.print.abandon();
    // Nobody to answer an exit prompt.
    closeRemaining(console, {endingWords(ending), {}});
    console.process.present();
    return endingStatus(ending);
}

int endOnInterruption(Console& console) {
    Key key = console.keys.waitKey();
    if (key.code == keyTerminate) return terminateOnSignal(console, key.ending);
    return breakProgram(console);  // SIGINT: the break
}

}  // namespace question
