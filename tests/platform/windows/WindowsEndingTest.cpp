// The ends of a Windows run on standard error: by what the user did at the
// console, never by a POSIX signal.

#include <gtest/gtest.h>

#include <string>

#include "platform/Ending.h"

namespace question::test {
namespace {

TEST(WindowsEndingWords, WhatTheUserDidAndNoSignal) {
    const std::pair<Ending, std::string> cases[] = {
        {{EndingCause::Break}, "ended by Ctrl-C or Ctrl-Break"},
        {{EndingCause::TerminalGone}, "ended: the console was closed"},
        {{EndingCause::Terminate}, "ended by shut-down"},
        {{EndingCause::HangUp}, "ended: the console went away"},
        {{EndingCause::Quit}, "ended by a request to quit"},
    };
    for (const auto& [ending, words] : cases) EXPECT_EQ(endingWords(ending), words);
}

}  // namespace
}  // namespace question::test
