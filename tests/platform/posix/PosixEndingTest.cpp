// The ends of a POSIX run on standard error: every signal whose default
// action ends a process by its name, and the terminal that went away.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/Ending.h"
#include "platform/posix/PosixEnding.h"

namespace question::test {
namespace {

// Every signal whose default action ends a run, on standard error by the name
// kill(1) knows it by, and the terminal that went away in words.
TEST(PosixEndingWords, EverySignalByItsName) {
    struct Case {
        Ending ending;
        std::string words;
    };
    std::vector<Case> cases = {
        {{EndingCause::Break}, "ended by SIGINT"},
        {{EndingCause::HangUp}, "ended by SIGHUP"},
        {{EndingCause::Terminate}, "ended by SIGTERM"},
        {{EndingCause::Quit}, "ended by SIGQUIT"},
        {{EndingCause::TerminalGone}, "ended: the terminal went away"},
        {endingForSignal(SIGUSR1), "ended by SIGUSR1"},
        {endingForSignal(SIGUSR2), "ended by SIGUSR2"},
        {endingForSignal(SIGALRM), "ended by SIGALRM"},
        {endingForSignal(SIGVTALRM), "ended by SIGVTALRM"},
        {endingForSignal(SIGPROF), "ended by SIGPROF"},
        {endingForSignal(SIGXCPU), "ended by SIGXCPU"},
        {endingForSignal(SIGIO), "ended by SIGIO"},
        {endingForSignal(SIGPWR), "ended by SIGPWR"},
        {endingForSignal(SIGSTKFLT), "ended by SIGSTKFLT"},
        {endingForSignal(SIGRTMIN), "ended by SIGRTMIN"},
        {endingForSignal(SIGRTMIN + 1), "ended by SIGRTMIN+1"},
        {endingForSignal(SIGRTMIN + (SIGRTMAX - SIGRTMIN) / 2),
         "ended by SIGRTMIN+" + std::to_string((SIGRTMAX - SIGRTMIN) / 2)},
        {endingForSignal(SIGRTMAX - (SIGRTMAX - SIGRTMIN) / 2 + 1),
         "ended by SIGRTMAX-" + std::to_string((SIGRTMAX - SIGRTMIN) / 2 - 1)},
        {endingForSignal(SIGRTMAX - 1), "ended by SIGRTMAX-1"},
        {endingForSignal(SIGRTMAX), "ended by SIGRTMAX"},
    };
    for (const Case& c : cases) EXPECT_EQ(endingWords(c.ending), c.words);
}

TEST(SignalName, EachNumberItsOwnName) {
    std::vector<std::string> names;  // Linux's 31 standard signals, then the real-time ones
    for (int signal = 1; signal <= 31; ++signal) names.push_back(signalName(signal));
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) names.push_back(signalName(signal));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(names[i].starts_with("SIG")) << names[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    }
    EXPECT_EQ(signalName(0), "signal 0");
    EXPECT_EQ(signalName(SIGRTMAX + 1), "signal " + std::to_string(SIGRTMAX + 1));
}

}  // namespace
}  // namespace question::test
