#pragma once
// The five kinds of line of the questionnaire file the board plays to new
// callers. The interview writes to the file through these and nothing else.

#include <string_view>

#include "console/Console.h"

namespace question {

class QuestionnaireWriter {
public:
    explicit QuestionnaireWriter(Console& console, int channel = 1) : console_(console), channel_(channel) {}

    // A text shown to the caller unchanged.
    void displayLine(std::string_view text, CallSite site = CallSite::current());
    // A line the caller answers: type prefix ("", "#" or "?"), marker (";" or ":"), prompt.
    void answerLine(std::string_view prefix, std::string_view marker, std::string_view prompt,
                    CallSite site = CallSite::current());
    // "+": the bounds of the follow-up entries of a yes/no answer line.
    void bracketLine(CallSite site = CallSite::current());
    // "^" and the security level as numbers print.
    void levelLine(float level, CallSite site = CallSite::current());
    void emptyLine(CallSite site = CallSite::current());

private:
    Console& console_;
    int channel_;
};

}  // namespace question
