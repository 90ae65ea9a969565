#include "platform/PartialName.h"

#include <gtest/gtest.h>

#include <string>

namespace question {
namespace {

TEST(PartialName, NamesTheFileTheProcessAndSixLettersOrDigits) {
    EXPECT_EQ(partialName("tknewu.que", 4711, {0, 1, 25, 26, 35, 36}), "tknewu.que.partial-4711-abz09a");
    // Every byte gives a letter or a digit.
    EXPECT_EQ(partialName("q", 7, {255, 254, 200, 100, 50, 37}), "q.partial-7-dcu2ob");
}

TEST(PartialName, ALongNameIsCutSoTheWholeStaysWithin255Characters) {
    const std::string name(260, 'n');
    const std::string partial = partialName(name, 123456, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(partial.size(), 255u);
    EXPECT_EQ(partial, std::string(255 - 22, 'n') + ".partial-123456-aaaaaa");
    // A name that fits is kept whole.
    const std::string fits(255 - 21, 'f');
    EXPECT_EQ(partialName(fits, 12345, {0, 0, 0, 0, 0, 0}), fits + ".partial-12345-aaaaaa");
}

}  // namespace
}  // namespace question
