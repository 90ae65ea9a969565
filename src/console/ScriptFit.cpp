#include "console/ScriptFit.h"

namespace question {

std::string ScriptFit::why() const {
    // The fault that came first in the input is the one that shifted the rest.
    long first = 0;
    std::string words;
    auto consider = [&](long line, std::string text) {
        if (line == 0 || (first != 0 && line >= first)) return;
        first = line;
        words = std::move(text);
    };
    consider(refusedLine, "input line " + std::to_string(refusedLine) + " was refused");
    consider(cutLine, "input line " + std::to_string(cutLine) + " was cut short");
    if (linesLeft > 0)
        consider(leftLine, std::to_string(linesLeft) + (linesLeft == 1 ? " line" : " lines") +
                               " more than the interview asks (from input line " + std::to_string(leftLine) + ")");
    return words;
}

std::string misfitWords(const ScriptFit& fit) { return fit.why() + ", so the script does not fit the interview"; }

}  // namespace question
