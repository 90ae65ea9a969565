// The advice on standard error for a typed path that a shell would have
// expanded: the prompt takes "~" and "$NAME" as they stand.

#include <gtest/gtest.h>

#include "files/OutputNames.h"

namespace question::test {
namespace {

struct AdviceCase {
    const char* typed;
    const char* advice;  // empty: none
};

TEST(ShellExpansionAdvice, NamesWhatAShellWouldHaveExpanded) {
    const AdviceCase cases[] = {
        {"~/x.que", "~ is not expanded here: type the whole path"},
        {"~sysop/x.que", "~ is not expanded here: type the whole path"},
        {"~", "~ is not expanded here: type the whole path"},
        {"$HOME/x.que", "$HOME is not expanded here: type the whole path"},
        {"/srv/$BOARD_DIR/x.que", "$BOARD_DIR is not expanded here: type the whole path"},
        {"${HOME}/x.que", "${HOME} is not expanded here: type the whole path"},
        {"$1/x.que$HOME", "$HOME is not expanded here: type the whole path"},
        {"a~b/x.que", ""},
        {"x.que", ""},
        {"cost$/x.que", ""},
        {"${}/x.que", ""},
        {"c:\\tk\\work\\tknewu.que", ""},
        {"", ""},
    };
    for (const AdviceCase& c : cases) EXPECT_EQ(shellExpansionAdvice(c.typed), c.advice) << "typed: " << c.typed;
}

}  // namespace
}  // namespace question::test
