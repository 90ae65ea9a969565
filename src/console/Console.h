#pragma once
// The console and file services as the interview sees them, on one platform.
// Every service the interview calls notes its call site, so that a failure
// names the interview's statement and never a place inside the services.

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "console/Keyboard.h"
#include "console/PrintStatement.h"
#include "console/Screen.h"
#include "errors/RunTimeError.h"
#include "files/FileChannels.h"
#include "platform/FileServices.h"
#include "platform/KeySource.h"
#include "platform/Process.h"
#include "platform/TextDisplay.h"

namespace question {

struct Platform {
    TextDisplay& display;
    KeySource& keys;
    FileServices& files;
    Process& process;
};

class Console {
public:
    explicit Console(const Platform& platform);

    void clearScreen(CallSite site = std::source_location::current());
    void printText(std::string_view text, CallSite site = std::source_location::current());
    void printTextLine(std::string_view text, CallSite site = std::source_location::current());
    void selectChannel(int number, CallSite site = std::source_location::current());
    void openForOutput(std::string_view name, int number, CallSite site = std::source_location::current());
    void closeChannel(int number, CallSite site = std::source_location::current());
    // Each read of an answer opens with `opening` in its text, as if typed.
    std::string readString(std::string_view prompt, std::string_view opening = {},
                           CallSite site = std::source_location::current());
    // The line read stays valid until the next read.
    const std::string& readLine(std::string_view opening = {}, CallSite site = std::source_location::current());
    float readNumber(std::string_view prompt, std::string_view opening = {},
                     CallSite site = std::source_location::current());
    void waitForKey(CallSite site = std::source_location::current());
    // The hold of the title screen.
    void titlePause(CallSite site = std::source_location::current());

    // Where the interview last called a service (worked out only when a
    // report needs it; a long batch run calls the services millions of times).
    ErrorLocation callSite() const { return callSite_ ? locationOf(*callSite_) : ErrorLocation{}; }

    Process& process;
    KeySource& keys;
    Screen screen;
    FileChannels channels;
    PrintStatement print;
    Keyboard keyboard;
    // The file services write nothing (a check): the new file takes the old
    // one's place at the end whatever the script's fit, since a copy kept
    // aside would not be there to name.
    bool writesNothing = false;

private:
    void enter(const CallSite& site) { callSite_ = site; }

    std::optional<CallSite> callSite_;
};

}  // namespace question
