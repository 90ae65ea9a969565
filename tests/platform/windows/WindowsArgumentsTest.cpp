// The command line's UTF-16 arguments as the PC's names.

#include <gtest/gtest.h>

#include "platform/windows/WindowsArguments.h"

namespace question::test {
namespace {

TEST(WindowsArguments, EachArgumentInThePcsBytes) {
    const wchar_t* given[] = {L"question.exe", L"--from", L"caf\u00E9 \u00C7\u00FC.que", L"\u2302\u00A0"};
    const ProgramArguments taken = cp437Arguments(4, given);
    EXPECT_FALSE(taken.refusal);
    EXPECT_EQ(taken.arguments, (std::vector<std::string>{"--from", "caf\x82 \x80\x81.que", "\x7F\xFF"}));
}

// The first character the PC lacks is named, whether it takes one UTF-16
// unit or a surrogate pair; a lone surrogate is no character either.
TEST(WindowsArguments, ACharacterThePcLacksIsNamed) {
    struct Case {
        const wchar_t* argument;
        const char* refusal;
    };
    const Case cases[] = {
        {L"\u20AC.que", "question: argument 1 (\"?.que\") holds U+20AC"},
        {L"a\U0001F600\u20AC", "question: argument 1 (\"a??\") holds U+1F600"},
        {L"x\xD800y", "question: argument 1 (\"x?y\") holds U+D800"},
    };
    for (const Case& c : cases) {
        const wchar_t* given[] = {L"question.exe", c.argument};
        const ProgramArguments taken = cp437Arguments(2, given);
        ASSERT_TRUE(taken.refusal);
        EXPECT_TRUE(taken.refusal->text().starts_with(c.refusal)) << taken.refusal->text();
    }
}

}  // namespace
}  // namespace question::test
