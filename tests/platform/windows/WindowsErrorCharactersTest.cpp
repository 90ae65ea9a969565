// Which bytes a Windows standard error shows as they are: those of its
// console's code page, where it is a set the program knows.

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/WindowsProcess.h"

namespace question::test {
namespace {

TEST(WindowsErrorCharacters, TheCodePagesSet) {
    const std::string bytes = "caf\x82 \xE9 \x81 \x1B";
    const std::pair<unsigned, std::string> cases[] = {
        {437, "caf\x82 \xE9 \x81 \\x1B"},       // the PC's own: its codes as they are
        {65001, "caf\\x82 \\xE9 \\x81 \\x1B"},  // UTF-8: no byte alone from 80h up
        {1252, "caf\x82 \xE9 \\x81 \\x1B"},     // 81h is no character of 1252
        {28591, "caf\\x82 \xE9 \\x81 \\x1B"},   // Latin-1: 80h..9Fh are controls
        {850, "caf\\x82 \\xE9 \\x81 \\x1B"},    // a set without a table: as ASCII
    };
    for (const auto& [codePage, shown] : cases) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(escapedForErrors(bytes, errorCharactersOfCodePage(codePage)), shown);
    }
}

}  // namespace
}  // namespace question::test
