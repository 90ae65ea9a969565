#pragma once
// The line editor every answer is typed in: one line of up to 255
// characters, shown from where the prompt stopped, edited with the PC's keys.

#include <cstdint>
#include <string>

#include "console/Screen.h"
#include "platform/KeySource.h"
#include "platform/Process.h"

namespace question {

class LineEditor {
public:
    LineEditor(Screen& screen, KeySource& keys, Process& process);

    // Edits one line from the cursor's position and returns it at Enter.
    // Ctrl-C and Ctrl-Break throw BreakRequest (after moving the cursor to the
    // end of the text); the end of redirected input raises 62 "Input past end
    // of file"; a hang-up or termination signal throws TerminationRequest.
    std::string editLine();

private:
    Screen& screen_;
    KeySource& keys_;
    Process& process_;
};

}  // namespace question
