// The five line kinds of the questionnaire file: their exact bytes on the
// channel, and the screen left alone by them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/Console.h"
#include "questionnaire/QuestionnaireWriter.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ScreenText.h"
#include "support/ScriptedKeys.h"

namespace question::test {
namespace {

// Runs a real Console over in-memory files, scripted keys and a text display, so that each line
// written can be checked both as bytes in the file and as its effect on the screen. The
// constructor clears the screen and opens channel 1, the writer's calls follow, and closeAndRead
// ends the run. A parameterized test takes one call at a time; the last test takes several in a
// row.
struct WriterFixture {
    WriterFixture() : console(Platform{display, keys, files, process}), writer(console) {
        console.clearScreen();
        console.openForOutput("w.que", 1);
    }
    // Closes before it looks, so the bytes are those of the finished file. The lookup yields an
    // empty string for a file that was never made, which no expected text here equals.
    std::string closeAndRead() {
        console.closeChannel(1);
        return files.files["/work/w.que"];
    }
    // Members are built in the order declared: the four that the console is given come before it,
    // and the console before the writer that uses it.
    TextDisplay display;
    ScriptedKeys keys;
    MemoryFiles files;
    FakeProcess process;
    Console console;
    QuestionnaireWriter writer;
};

struct LineCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits or
    // underscores.
    std::string name;
    std::function<void(QuestionnaireWriter&)> write;
    std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the struct's
// raw bytes.
void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

class WriterLine : public testing::TestWithParam<LineCase> {};

TEST_P(WriterLine, WritesExactlyItsBytes) {
    WriterFixture f;
    GetParam().write(f.writer);
    // A print after the line's end goes to the screen again.
    f.console.printText("after");
    EXPECT_EQ(f.closeAndRead(), GetParam().bytes);
    // Row 1 is where printing starts on the cleared screen, so the line itself moved nothing
    // there.
    EXPECT_EQ(rowText(f.display, 1), "after");
}

// A level keeps a place for its sign and a space after it: 100 gives "^ 100 ", -5 gives "^-5 ".
INSTANTIATE_TEST_SUITE_P(
    Questionnaire, WriterLine,
    testing::Values(
        LineCase{"Display", [](QuestionnaireWriter& w) { w.displayLine(" Welcome, \"caller\" "); },
                 " Welcome, \"caller\" \r\n"},
        LineCase{"EmptyDisplay", [](QuestionnaireWriter& w) { w.displayLine(""); }, "\r\n"},
        LineCase{"AnswerWithoutPrefix",
                 [](QuestionnaireWriter& w) { w.answerLine("", ":", "Please enter your age: "); },
                 ":Please enter your age: \r\n"},
        LineCase{"PhoneAnswer",
                 [](QuestionnaireWriter& w) { w.answerLine("#", ";", "Please enter your voice phone #: "); },
                 "#;Please enter your voice phone #: \r\n"},
        LineCase{"YesNoAnswer",
                 [](QuestionnaireWriter& w) { w.answerLine("?", ":", "Are you currently a sysop (Y/N): "); },
                 "?:Are you currently a sysop (Y/N): \r\n"},
        LineCase{"MarkerAlone", [](QuestionnaireWriter& w) { w.answerLine("", ";", ""); }, ";\r\n"},
        LineCase{"Bracket", [](QuestionnaireWriter& w) { w.bracketLine(); }, "+\r\n"},
        LineCase{"Level100", [](QuestionnaireWriter& w) { w.levelLine(100.0f); }, "^ 100 \r\n"},
        LineCase{"LevelNegative", [](QuestionnaireWriter& w) { w.levelLine(-5.0f); }, "^-5 \r\n"},
        LineCase{"LevelZero", [](QuestionnaireWriter& w) { w.levelLine(0.0f); }, "^ 0 \r\n"},
        LineCase{"LevelFraction", [](QuestionnaireWriter& w) { w.levelLine(2.5f); }, "^ 2.5 \r\n"},
        LineCase{"Empty", [](QuestionnaireWriter& w) { w.emptyLine(); }, "\r\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(QuestionnaireWriter, LinesFollowEachOtherWithNothingBetween) {
    WriterFixture f;
    f.writer.bracketLine();
    f.writer.answerLine("", ";", "Please enter the languages you use: ");
    f.writer.answerLine("", ";", "");
    f.writer.bracketLine();
    f.writer.emptyLine();
    EXPECT_EQ(f.closeAndRead(), "+\r\n;Please enter the languages you use: \r\n;\r\n+\r\n\r\n");
    EXPECT_EQ(rowText(f.display, 1), "");
}

}  // namespace
}  // namespace question::test
