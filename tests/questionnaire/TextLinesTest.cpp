// The lines of a free-text section held once: as views of a file's bytes,
// or added one by one, and a copy that is added to leaves the other alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "questionnaire/TextLines.h"

namespace question::test {
namespace {

std::vector<std::string> linesOf(const TextLines& lines) { return {lines.begin(), lines.end()}; }

TEST(TextLines, AViewOfAFileGivesItsLinesAndKeepsTheBytesAlive) {
    auto file = std::make_shared<const std::string>("intro\r\n\r\nab\r\n  \r\n;prompt\r\n");
    const std::string_view section = std::string_view(*file).substr(0, 17);  // the first four lines
    const TextLines lines(file, section, 4);
    file.reset();
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"intro", "", "ab", "  "}));
}

TEST(TextLines, LinesAddedOneByOneKeepTheirBytesAndACarriageReturnOfTheirOwn) {
    TextLines lines;
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.begin(), lines.end());
    for (std::string_view line : {"one", "", "ends in CR\r", "last"}) lines.push_back(line);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"one", "", "ends in CR\r", "last"}));
}

TEST(TextLines, ACopyAddedToLeavesTheOtherAndTheFileAsTheyWere) {
    auto file = std::make_shared<const std::string>("a\r\nb\r\n");
    const TextLines view(file, *file, 2);
    TextLines added = view;
    added.push_back("c");
    TextLines again = added;
    again.push_back("d");
    EXPECT_EQ(linesOf(view), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(linesOf(added), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(linesOf(again), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(*file, "a\r\nb\r\n");
    EXPECT_EQ(view, (TextLines{"a", "b"}));
    EXPECT_NE(view, added);
    EXPECT_NE((TextLines{"ab"}), (TextLines{"a", "b"}));
}

}  // namespace
}  // namespace question::test
