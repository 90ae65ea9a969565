#pragma once
// Whether a script (the answers on redirected input) fits the interview:
// every answer taken as it stands, no line cut short, and nothing left
// unread at the end but empty lines. A script that does not fit gave some
// question the answer meant for another (one line too many or too few
// earlier on shifts every answer after it), so what the run wrote is not
// what its author meant, and it must not replace a questionnaire.

#include <string>

namespace question {

struct ScriptFit {
    long refusedLine = 0;  // the first input line whose answer was refused (Redo from start); 0: none
    long cutLine = 0;      // the first input line that lost characters to the length of an answer; 0: none
    long leftLine = 0;     // the first input line left unread at the normal end; 0: none
    // Lines left unread, up to the last that holds anything but its line
    // end (counted in what was read already: nothing more is read).
    long linesLeft = 0;

    bool fits() const { return refusedLine == 0 && cutLine == 0 && linesLeft == 0; }
    // Why it does not fit, the first fault in the order of the input: "input
    // line 16 was refused", "input line 3 was cut short", "1 line more than
    // the interview asks (from input line 18)"; "" when it fits.
    std::string why() const;
};

// The end of a line on standard error about a script that does not fit:
// "input line 16 was refused, so the script does not fit the interview".
std::string misfitWords(const ScriptFit& fit);

}  // namespace question
