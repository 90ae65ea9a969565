#pragma once
// The sysop's answers: prompted string and number answers with their
// "Redo from start" rule, whole lines, the key wait (the rules of an
// answer's text are in AnswerText.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/AnswerText.h"
#include "console/LineEditor.h"
#include "console/Screen.h"
#include "console/ScriptFit.h"
#include "platform/KeySource.h"
#include "platform/Process.h"

namespace question {

class Keyboard {
public:
    Keyboard(Screen& screen, KeySource& keys, Process& process);

    // A read opens with `opening` in its text, the cursor after it; a read
    // asked again after "Redo from start" opens empty.
    std::string readString(std::string_view prompt, std::string_view opening = {});
    float readNumber(std::string_view prompt, std::string_view opening = {});
    // The line read stays valid until the next read.
    const std::string& readLine(std::string_view opening = {});
    void waitForKey();
    // At the normal end of a batch run: says on standard error where input
    // already read was left unused.
    void reportInputLeft();
    // Whether the script on redirected input fits the interview so far (at
    // the normal end: whole); a run at the keyboard always fits.
    ScriptFit scriptFit() const;

private:
    // The prompted read: prompt, edit, line end, then the item; a wrong answer
    // or an error while the item is taken asks again. The item gives nothing
    // for a wrong answer and throws RunTimeError for an error; `wrong` says
    // what is wrong with a refused text, for a script's line.
    template <class Value>
    Value promptedRead(std::string_view prompt, std::string_view opening,
                       const std::function<std::optional<Value>(std::string_view)>& item,
                       std::string (*wrong)(std::string_view));
    void promptLineEnd();
    // Redirected input: the line a refused answer came from, for a script.
    void reportRefusal(std::string_view text, std::string_view why);

    Screen& screen_;
    KeySource& keys_;
    Process& process_;
    LineEditor editor_;
    // The key wait took a key of the input, and it was a line end.
    bool keyTaken_ = false;
    bool keyEndedLine_ = false;
    long firstRefusedLine_ = 0;  // redirected input: the first line whose answer was refused
};

// What is wrong with a text the string item or the number item refused.
std::string stringItemFault(std::string_view text);
std::string numberItemFault(std::string_view text);

}  // namespace question
