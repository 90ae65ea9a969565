// What the Windows program says of itself: its help text speaks of the
// console's control events and their statuses and offers no option of its
// own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interview/CommandLine.h"
#include "platform/ProgramWords.h"

namespace question::test {
namespace {

TEST(WindowsHelpText, NamesTheConsolesEventsWithTheirStatuses) {
    const std::string help = helpText();
    for (const char* line : {
             "  130  a break (Ctrl-C or Ctrl-Break)\n",
             "  129  the console was closed\n",
             "  143  shut-down\n",
             "\nThe manual: question-manual.txt, in the zip beside question.exe.\n",
         })
        EXPECT_NE(help.find(line), std::string::npos) << line << " is not in\n" << help;
    // Nothing of a POSIX system: no signal, no manual page, no character set.
    for (const char* word : {"SIG", "signal", "man question", "stack", "--charset", "255"})
        EXPECT_EQ(help.find(word), std::string::npos) << word << " is in\n" << help;
}

TEST(WindowsCommandLine, TakesNoCharacterSet) {
    EXPECT_TRUE(programWords().options.empty());
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--charset", "cp437"}, std::vector<std::string_view>{"--charset=cp437"}}) {
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.request, CommandLine::Request::Refused);
        EXPECT_EQ(line.refusal.text(), "question: unknown option '--charset' (question --help lists the options)");
    }
}

// A kept questionnaire is put in place with cmd's own commands.
TEST(WindowsProgramWords, PutInPlaceInCmdsWords) {
    ASSERT_NE(programWords().putInPlace, nullptr);
    EXPECT_EQ(programWords().putInPlace("C:\\tk\\a b.que.partial-1-x", "C:\\tk\\a b.que", false),
              "move /y \"C:\\tk\\a b.que.partial-1-x\" \"C:\\tk\\a b.que\"");
    EXPECT_EQ(programWords().putInPlace("K", "P", true), "copy /y \"K\" \"P\"");
}

}  // namespace
}  // namespace question::test
