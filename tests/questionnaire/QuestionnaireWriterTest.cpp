// The five line kinds of the questionnaire file: their exact bytes on the
// channel, and the screen left alone by them.

#include <gtest/gtest.h>

#include <string>

#include "console/Console.h"
#include "questionnaire/QuestionnaireWriter.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ScreenText.h"
#include "support/ScriptedKeys.h"

namespace question::test {
namespace {

// Writes questionnaire lines through a real Console onto in-memory files and a text display, then
// compares the file's bytes and the screen's first row. The fixture opens channel 1 before a test
// writes, and closeAndRead closes it before the bytes are compared. The parameterized cases run
// twice, once through the writer and once through LineText, so both must agree on the same bytes.
// A last test writes several lines and runs in a row.
struct WriterFixture {
    WriterFixture() : console(Platform{display, keys, files, process}), writer(console) {
        console.clearScreen();
        console.openForOutput("w.que", 1);
    }
    std::string closeAndRead() {
        console.closeChannel(1);
        return files.files["/work/w.que"];
    }
    // Members are built in this order: console's initializer takes the four above it and writer's
    // takes console, so neither may move up.
    TextDisplay display;
    ScriptedKeys keys;
    MemoryFiles files;
    FakeProcess process;
    Console console;
    QuestionnaireWriter writer;
};

struct LineCase {
    std::string name;
    QuestionnaireLine line;
    std::string bytes;
};

// GoogleTest finds this overload by its name and prints the case's name for the parameter.
void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

class WriterLine : public testing::TestWithParam<LineCase> {};

TEST_P(WriterLine, WritesExactlyItsBytes) {
    WriterFixture f;
    f.writer.write(GetParam().line, std::source_location::current());
    // A print after the line's end goes to the screen again.
    f.console.printText("after");
    EXPECT_EQ(f.closeAndRead(), GetParam().bytes);
    // The screen was cleared first, so "after" stands alone in row 1 only if the writer put
    // nothing there.
    EXPECT_EQ(rowText(f.display, 1), "after");
}

// The reader takes a line by the same description: its text, and nothing
// more or less, is the line's.
TEST_P(WriterLine, TheReadersTextIsTheWrittenLine) {
    const LineText text(GetParam().line);
    EXPECT_EQ(text.whole() + std::string(lineEnd), GetParam().bytes);
    // Cuts the line end off again: MarkerAlone's three bytes become ";".
    const std::string written = GetParam().bytes.substr(0, GetParam().bytes.size() - lineEnd.size());
    EXPECT_TRUE(text.is(written));
    EXPECT_FALSE(text.is(written + " "));
    EXPECT_FALSE(text.is("x" + written));
    // For an empty line size() - 1 would wrap around, substr would return the same empty text, and
    // the check would fail.
    if (!written.empty()) {
        EXPECT_FALSE(text.is(written.substr(0, written.size() - 1)));
    }
}

// A level of zero or more has a blank where the minus sign would stand: 100 gives "^ 100 " and -5
// gives "^-5 ".
INSTANTIATE_TEST_SUITE_P(
    Questionnaire, WriterLine,
    testing::Values(LineCase{"Display", displayLine(" Welcome, \"caller\" "), " Welcome, \"caller\" \r\n"},
                    LineCase{"EmptyDisplay", displayLine(""), "\r\n"},
                    LineCase{"AnswerWithoutPrefix", answerLine("", ":", "Please enter your age: "),
                             ":Please enter your age: \r\n"},
                    LineCase{"PhoneAnswer", answerLine("#", ";", "Please enter your voice phone #: "),
                             "#;Please enter your voice phone #: \r\n"},
                    LineCase{"YesNoAnswer", answerLine("?", ":", "Are you currently a sysop (Y/N): "),
                             "?:Are you currently a sysop (Y/N): \r\n"},
                    LineCase{"MarkerAlone", answerLine("", ";", ""), ";\r\n"},
                    LineCase{"Bracket", bracketLine(), "+\r\n"}, LineCase{"Level100", levelLine(100.0f), "^ 100 \r\n"},
                    LineCase{"LevelNegative", levelLine(-5.0f), "^-5 \r\n"},
                    LineCase{"LevelZero", levelLine(0.0f), "^ 0 \r\n"},
                    LineCase{"LevelFraction", levelLine(2.5f), "^ 2.5 \r\n"}, LineCase{"Empty", emptyLine(), "\r\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(QuestionnaireWriter, LinesFollowEachOtherWithNothingBetween) {
    WriterFixture f;
    const CallSite here = std::source_location::current();
    f.writer.writeRun(LineRun::GroupStart, here);
    f.writer.write(answerLine("", ";", "Please enter the languages you use: "), here);
    f.writer.write(answerLine("", ";", ""), here);
    f.writer.writeRun(LineRun::GroupEnd, here);
    f.writer.writeRun(LineRun::BeforeClosingText, here);
    // Of the three empty lines after the second "+", GroupEnd writes the first and
    // BeforeClosingText the other two.
    EXPECT_EQ(f.closeAndRead(), "+\r\n;Please enter the languages you use: \r\n;\r\n+\r\n\r\n\r\n\r\n");
    EXPECT_EQ(rowText(f.display, 1), "");
}

}  // namespace
}  // namespace question::test
