// The bell at the terminal: a paste far past the 255 limit is refused group
// by group, and the terminal hears at most one bell in a quarter of a second
// of it, not one per group.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "support/ProgramRun.h"
#include "support/PseudoTerminal.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

TEST(TerminalBell, APasteOfManyRefusedGroupsRingsAtMostFourTimesASecond) {
    ScratchDirectory dir;
    PseudoTerminal terminal;
    const pid_t child = terminal.start(binary, dir.path());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(terminal.waitForOutput("tknewu.que):")) << terminal.output();
    const std::size_t before = terminal.output().size();
    const auto start = std::chrono::steady_clock::now();
    // 20 000 characters: 1 234 groups of 16 past the limit, each one refused.
    terminal.send(std::string(20000, 'a') + "\r");
    ASSERT_TRUE(terminal.waitForOutput("information:")) << terminal.output().substr(before, 2000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string output = terminal.output().substr(before);
    const auto bells = static_cast<long>(std::count(output.begin(), output.end(), '\a'));
    const long quarters = static_cast<long>(elapsed / std::chrono::milliseconds(250));
    EXPECT_GE(bells, 1);
    EXPECT_LE(bells, quarters + 1) << "in " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
                                   << " ms";
    // The name holds what the groups let in: at least 240 characters (how the
    // paste fell into reads decides the rest).
    bool named = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        named = named || (name.size() >= 240 && name.size() <= 255 && name == std::string(name.size(), 'a'));
    }
    EXPECT_TRUE(named) << "no questionnaire named by the paste";
    terminal.hangUp();
    EXPECT_EQ(waitForChild(child), 129);
}

}  // namespace
}  // namespace question::test
