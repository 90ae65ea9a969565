// What a terminal's output settings do to the bytes that go to column 1, as
// stty sets them: the table the program's line ends and its return after
// the echo of Enter are chosen by.

#include <gtest/gtest.h>

#include <termios.h>

#include "platform/posix/TerminalSession.h"

namespace question {
namespace {

TEST(LineModeOutput, EachSettingSaysWhatReachesColumnOne) {
    struct Case {
        const char* what;
        tcflag_t flags;
        bool lineFeedReturns;
        bool returnPasses;
        bool returnPassesAfterEcho;
    };
    const Case cases[] = {
        {"opost onlcr (the usual)", OPOST | ONLCR, true, true, true},
        {"-onlcr", OPOST, false, true, true},
        {"-opost (onlcr has no effect)", ONLCR | OCRNL, false, true, true},
        {"ocrnl", OPOST | ONLCR | OCRNL, true, false, false},
        {"ocrnl -onlcr", OPOST | OCRNL, false, false, false},
        {"onlret -onlcr", OPOST | ONLRET, false, true, true},
        {"onocr -onlcr", OPOST | ONOCR, false, true, true},
        {"onlret onocr -onlcr", OPOST | ONLRET | ONOCR, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineModeOutput output = lineModeOutput(c.flags);
        EXPECT_EQ(output.lineFeedReturns, c.lineFeedReturns);
        EXPECT_EQ(output.returnPasses, c.returnPasses);
        EXPECT_EQ(output.returnPassesAfterEcho, c.returnPassesAfterEcho);
    }
}

}  // namespace
}  // namespace question
