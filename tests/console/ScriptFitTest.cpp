// Whether a script fits the interview, and why not: the first fault in the
// order of the input is the one named, since it shifted every answer after it.

#include <gtest/gtest.h>

#include "console/ScriptFit.h"

namespace question::test {
namespace {

TEST(ScriptFit, TheFirstFaultOfTheInputIsTheOneNamed) {
    struct Case {
        ScriptFit fit;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{.refusedLine = 16}, "input line 16 was refused"},
        {{.cutLine = 3}, "input line 3 was cut short"},
        {{.leftLine = 18, .linesLeft = 1}, "1 line more than the interview asks (from input line 18)"},
        {{.leftLine = 18, .linesLeft = 2}, "2 lines more than the interview asks (from input line 18)"},
        {{.refusedLine = 16, .cutLine = 3}, "input line 3 was cut short"},
        {{.refusedLine = 16, .leftLine = 40, .linesLeft = 1}, "input line 16 was refused"},
        {{.refusedLine = 16, .cutLine = 16}, "input line 16 was refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.fit.fits(), std::string(c.why).empty());
        EXPECT_EQ(c.fit.why(), c.why);
    }
    EXPECT_EQ(misfitWords({.refusedLine = 16}), "input line 16 was refused, so the script does not fit the interview");
}

}  // namespace
}  // namespace question::test
