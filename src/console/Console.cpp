#include "console/Console.h"

#include "console/Numbers.h"

namespace question {

Console::Console(const Platform& platform)
    : process(platform.process),
      keys(platform.keys),
      screen(platform.display, platform.process),
      channels(platform.files, screen, platform.process),
      print(screen, channels),
      keyboard(screen, platform.keys, platform.process) {}

void Console::clearScreen(CallSite site) {
    enter(site);
    screen.clearScreen();
}

void Console::printText(std::string_view text, CallSite site) {
    enter(site);
    print.printText(text);
}

void Console::printTextLine(std::string_view text, CallSite site) {
    enter(site);
    print.printTextLine(text);
}

void Console::selectChannel(int number, CallSite site) {
    enter(site);
    print.selectChannel(number);
}

void Console::openForOutput(std::string_view name, int number, CallSite site) {
    enter(site);
    channels.openForOutput(name, number);
}

void Console::closeChannel(int number, CallSite site) {
    enter(site);
    // A script that does not fit the interview replaces no questionnaire.
    channels.closeChannel(number, writesNothing || keyboard.scriptFit().fits());
}

std::string Console::readString(std::string_view prompt, std::string_view opening, CallSite site) {
    enter(site);
    return keyboard.readString(prompt, opening);
}

const std::string& Console::readLine(std::string_view opening, CallSite site) {
    enter(site);
    return keyboard.readLine(opening);
}

float Console::readNumber(std::string_view prompt, std::string_view opening, CallSite site) {
    enter(site);
    return keyboard.readNumber(prompt, opening);
}

void Console::waitForKey(CallSite site) {
    enter(site);
    // The final key wait: every line of the questionnaire has been printed.
    channels.markComplete();
    keyboard.waitForKey();
}

void Console::titlePause(CallSite site) {
    enter(site);
    if (screen.outputRedirected) {
        // Nothing is there to see: only the count of the busy pause is kept.
        countedLoop(50000.0f, [] {});
        return;
    }
    // The busy count would pass in microseconds on today's machines; hold the
    // title for a moment a person can see. Keys typed meanwhile stay typed ahead.
    process.hold(std::chrono::milliseconds(1500));
}

}  // namespace question
