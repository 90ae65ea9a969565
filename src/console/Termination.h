#pragma once
// Every way the run ends: the normal end, a fatal run-time error, a break,
// a hang-up or termination signal, and a failed start-up check. Each closes
// the open channels (so the questionnaire keeps what was written), shows
// what it must, and gives the exit status a script can trust.

#include <optional>

#include "console/Console.h"
#include "errors/RunTimeError.h"

namespace question {

// The statuses of the ends the program decides itself; a run ended from
// outside has the status its platform gives (endingStatus).
namespace exitStatus {
inline constexpr int normal = 0;
inline constexpr int failure = 1;     // a fatal run-time report, or a failed start-up check
inline constexpr int usage = 2;       // an unknown option or argument
inline constexpr int lowLevel = 255;  // the low-level start-up failures
}  // namespace exitStatus

// The report line of a fatal error: CR LF, the text, and for numbered errors
// and internal failures " in module QUESTION at address SSSS:OOOO", CR LF.
std::string fatalReport(const RunTimeError& error, ErrorLocation location);

// The line a script reads on standard error when a run is cut short:
// "question: NAME: TEXT (REASON); kept in KEPT", each part only where the
// place names it. The screen keeps the PC's report as it is.
ErrorLine diagnosticLine(std::string_view text, const FailurePlace& place = {});

// The line that names the file a run kept beside a questionnaire it did not
// replace, or the questionnaire replaced whose directory the disk did not
// confirm (in the report's form); "" when neither.
std::string keptFileLine(const FileChannels& channels);
// The same for the line of an early end on standard error: "kept in KEPT,
// complete: mv -- KEPT TARGET puts it in place", or where both copies of a
// failed last step are; "" when nothing was kept.
std::string keptFileWords(const FileChannels& channels);
// The line of a normal end whose new questionnaire did not take the file's
// place, or that wrote a new file from a script that does not fit; none when
// the run ended as it should.
std::optional<ErrorLine> keptAtTheEndLine(const FileChannels& channels, const ScriptFit& fit);

int reportFatalError(Console& console, const RunTimeError& error);
int breakProgram(Console& console);
int endProgram(Console& console);
int startupFailure(Console& console, const RunTimeError& error);
// A hang-up, a termination or a terminal that ended: no exit prompt.
int terminateOnSignal(Console& console, const Ending& ending);

// A file call cut short by a signal that ends the run: the run ends as that
// signal (taken from the keys) ends it.
int endOnInterruption(Console& console);

// Returns why the run was ended from outside during the wait (a hang-up, a
// termination), or no cause when a key ended it or there was no prompt.
Ending exitPrompt(Console& console);
// Closes what is open, runs the exit prompt when an error or break ended the
// run, and returns the exit status.
int terminateProgram(Console& console, int exitStatus);

}  // namespace question
