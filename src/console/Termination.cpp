#include "console/Termination.h"

#include <csignal>

#include "console/Numbers.h"

namespace question {

std::string fatalReport(const RunTimeError& error, ErrorLocation location) {
    std::string report = "\r\n" + error.message();
    if (error.kind() != ErrorClass::Startup) report += " in module QUESTION at address " + formatLocation(location);
    report += "\r\n";
    return report;
}

std::string keptFileLine(const QuestionnaireFile& channels) {
    if (channels.keptFile().empty()) return "";
    return "\r\n" + channels.keptFileFor() + " is unchanged; what was written is in " + channels.keptFile() + "\r\n";
}

namespace {

// Closes every channel still open; a failure while closing is reported in
// the same form and the rest are still closed. Returns whether one failed.
bool closeRemaining(Console& console) {
    bool failed = false;
    while (console.channels.anyOpen()) {
        try {
            console.channels.closeAllChannels();
        } catch (const RunTimeError& error) {
            failed = true;
            console.lastErrorCode = error.number() == 0 ? err::unprintable : error.number();
            console.screen.writeDirect(fatalReport(error, console.callSite()));
        }
    }
    std::string kept = keptFileLine(console.channels);
    if (!kept.empty()) console.screen.writeDirect(kept);
    return failed;
}

}  // namespace

void exitPrompt(Console& console) {
    if (console.process.inputRedirected() || console.process.outputRedirected()) return;
    console.screen.writeDirect("\r\nHit any key to return to system");
    // The fixed busy count before the wait; a count, not a timed wait.
    [[maybe_unused]] volatile int steps = 0;  // keeps the empty iterations from being optimised away
    for (int round = 0; round < 200; ++round)
        for (int step = 0; step < 1000; ++step) steps = step;
    console.keys.discardTypeAhead();
    console.keys.waitKey();  // any key ends it, Ctrl-C included
    console.screen.writeDirect("\r\n");
}

int terminateProgram(Console& console, int status) {
    // A file that could not be closed lost data: a script must see a
    // failure, whatever ended the run.
    if (closeRemaining(console)) status = exitStatus::failure;
    if (console.lastErrorCode != 0) exitPrompt(console);
    console.process.present();
    return status;
}

int reportFatalError(Console& console, const RunTimeError& error) {
    console.print.abandon();
    console.lastErrorCode = error.number() == 0 ? err::unprintable : error.number();
    console.screen.writeDirect(fatalReport(error, console.callSite()));
    return terminateProgram(console, exitStatus::failure);
}

int breakProgram(Console& console) {
    console.print.abandon();
    console.keys.discardTypeAhead();
    console.lastErrorCode = -1;  // a break has no error number, but counts as one
    console.screen.writeDirect("*Break*");
    return terminateProgram(console, exitStatus::breakKey);
}

int endProgram(Console& console) {
    console.lastErrorCode = 0;
    return terminateProgram(console, exitStatus::normal);
}

int startupFailure(Console& console, const RunTimeError& error) {
    console.screen.writeDirect(fatalReport(error, {}));
    console.lastErrorCode = 0;  // no exit prompt after a start-up failure
    return terminateProgram(console, exitStatus::failure);
}

int terminateOnSignal(Console& console, int signal) {
    console.print.abandon();
    console.lastErrorCode = 0;  // nobody to answer an exit prompt
    closeRemaining(console);
    console.process.present();
    return exitStatus::signalBase + (signal == 0 ? SIGHUP : signal);
}

}  // namespace question
