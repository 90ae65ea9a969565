#include <array>
#include <string>
#include <string_view>

#include "platform/ProgramWords.h"

namespace question {

namespace {

// The console's control events with the statuses endingStatus gives them
// (those a POSIX shell gives the matching signals, so one script reads both
// programs). The program takes no option of its own: the console shows the
// PC's own characters, so there is no character set to choose.
constexpr std::array statuses{
    StatusLine{"130", "a break (Ctrl-C or Ctrl-Break)"},
    StatusLine{"129", "the console was closed"},
    StatusLine{"143", "shut-down"},
};

// The command that puts a kept questionnaire in place, in cmd's words; a
// Windows name holds no double quote, so quoting each name is enough.
std::string putInPlace(std::string_view kept, std::string_view target, bool copy) {
    return std::string(copy ? "copy /y \"" : "move /y \"") + std::string(kept) + "\" \"" + std::string(target) + "\"";
}

constexpr ProgramWords words{
    {}, statuses, "The manual: question-manual.txt, in the zip beside question.exe.", putInPlace};

}  // namespace

const ProgramWords& programWords() { return words; }

}  // namespace question
