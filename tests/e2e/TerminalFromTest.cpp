// --from on a real terminal: every read opens with the file's answer drawn
// as if typed, the cursor after it; Enter alone on every read writes the
// file again, and Esc with a new text changes one answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;


const GoldenQuestionnaire& documentedExample() { return goldenQuestionnaires().front(); }

// How many reads the file's run has: the lines of its answer script.
std::size_t readsOf(const std::string& directory) {
    const RunResult answers = runProgram(binary, {.arguments = {"--answers", "live.que"}, .directory = directory});
    EXPECT_EQ(answers.status, 0) << answers.errors;
    return static_cast<std::size_t>(std::count(answers.output.begin(), answers.output.end(), '\n'));
}

bool rowIs(const std::vector<std::string>& rows, const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
}

TEST(TerminalFrom, EnterAloneOnEveryOpenedReadWritesTheFileAgain) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), documentedExample().expected);
    const std::size_t reads = readsOf(dir.path());
    TmuxSession session(binary, dir.path(), 80, 25, "", "", {"--from", "live.que"});

    // The path prompt shows the path, the cursor after it.
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, pathPrompt + "live.que"); }))
        << session.dump();
    const auto [row, column] = session.cursor();
    EXPECT_EQ(session.screen()[static_cast<std::size_t>(row - 1)], pathPrompt + "live.que");
    EXPECT_EQ(column, static_cast<int>(pathPrompt.size() + std::string("live.que").size()) + 1);

    // The next read opens with the introduction's yes.
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, introductionPrompt + "Y"); }))
        << session.dump();
    EXPECT_EQ(session.cursor().second, static_cast<int>(introductionPrompt.size()) + 2);

    for (std::size_t read = 1; read < reads; ++read) session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    EXPECT_EQ(readFile(dir.file("live.que")), documentedExample().expected);
    EXPECT_EQ(session.settingsAfter(), session.settingsBefore());
}

TEST(TerminalFrom, EscAndANewTextChangeOneAnswer) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), documentedExample().expected);
    const std::size_t reads = readsOf(dir.path());
    TmuxSession session(binary, dir.path(), 80, 25, "", "", {"--from", "live.que"});
    ASSERT_TRUE(session.waitForText(pathPrompt + "live.que")) << session.dump();

    // Up to the closing text's line, the last read before the final key wait.
    for (std::size_t read = 0; read + 2 < reads; ++read) session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, "Thank you."); })) << session.dump();
    // A lone Esc is told from the start of a key's sequence by a pause: the
    // text is typed once the Esc has erased the line.
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return !rowIs(rows, "Thank you."); })) << session.dump();
    EXPECT_EQ(session.cursor().second, 1);
    session.type("Thanks a lot.");
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, "Thanks a lot."); })) << session.dump();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText(exitPrompt)) << session.dump();
    session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();

    std::string changed = documentedExample().expected;
    changed.replace(changed.find("Thank you."), 10, "Thanks a lot.");
    EXPECT_EQ(readFile(dir.file("live.que")), changed);
}

// The row that begins with `start`, as tmux gives it with its styles.
std::string styledRow(const TmuxSession& session, const std::string& start) {
    const std::vector<std::string> rows = session.screen();
    const std::vector<std::string> styled = session.styledScreen();
    for (std::size_t row = 0; row < rows.size() && row < styled.size(); ++row)
        if (rows[row].starts_with(start)) return styled[row];
    return {};
}

// An opened answer is a default, in reverse video (black on light grey, the
// PC's 70h) until a key makes it something else: a typed character
// replaces it, and the rest of the run goes on from the new answer.
TEST(TerminalFrom, ATypedKeyReplacesTheOpenedAnswer) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), documentedExample().expected);
    const std::size_t reads = readsOf(dir.path());
    TmuxSession session(binary, dir.path(), 80, 25, "", "", {"--from", "live.que"});
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, pathPrompt + "live.que"); }))
        << session.dump();
    const std::string reverse = "\x1b[30m\x1b[47m";
    EXPECT_NE(styledRow(session, pathPrompt).find(reverse + "live.que"), std::string::npos)
        << styledRow(session, pathPrompt);

    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, introductionPrompt + "Y"); }))
        << session.dump();
    EXPECT_NE(styledRow(session, introductionPrompt).find(reverse + "Y"), std::string::npos);
    session.type("n");
    ASSERT_TRUE(session.waitFor([](const auto& rows) { return rowIs(rows, introductionPrompt + "n"); }))
        << session.dump();
    EXPECT_EQ(styledRow(session, introductionPrompt).find("47m"), std::string::npos)
        << styledRow(session, introductionPrompt);

    // Without the introduction: its count and its two lines are not asked.
    for (std::size_t read = 2 + 3; read <= reads; ++read) session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    std::string expected = documentedExample().expected;
    const std::string lastIntroductionLine = "Please answer honestly.\r\n";
    expected.erase(0, expected.find(lastIntroductionLine) + lastIntroductionLine.size());
    EXPECT_EQ(readFile(dir.file("live.que")), expected);
}

// A dumb terminal keeps its own line mode and echoes what is typed: each
// opened read shows the file's answer after its prompt as a default, in
// brackets; Enter alone keeps it, a line typed replaces it whole.
TEST(TerminalFrom, DumbTerminalShowsEachDefaultAndATypedLineReplacesIt) {
    ScratchDirectory dir;
    std::string script = "live.que\nY\n1\nWelcome.\n3\n";
    for (int no = 0; no < 13; ++no) script += "N\n";
    script += "\n";
    const RunResult written = runProgram(binary, {.input = script, .directory = dir.path()});
    ASSERT_EQ(written.status, 0) << written.errors;
    const std::string live = readFile(dir.file("live.que"));
    ASSERT_EQ(live, "Welcome.\r\n");
    const std::size_t reads = readsOf(dir.path());

    TmuxSession session(binary, dir.path(), 80, 25, "TERM=dumb", "", {"--from", "live.que"});
    ASSERT_TRUE(session.waitForText(pathPrompt + "[live.que]")) << session.dump();
    // The cursor after the default and one blank, where the terminal echoes.
    EXPECT_EQ(session.cursor().second, static_cast<int>(pathPrompt.size() + std::string("[live.que] ").size()) + 1);
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText(introductionPrompt + "[Y]")) << session.dump();
    // The yes typed again is the answer, not a second Y after the first.
    session.type("Y");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("How many lines of text would you like to enter: [1]")) << session.dump();
    EXPECT_TRUE(session.waitForText(introductionPrompt + "[Y] Y")) << session.dump();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("[Welcome.]")) << session.dump();
    session.type("Hello.");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("Please enter option: [3]")) << session.dump();
    for (std::size_t read = 4; read < reads; ++read) session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    EXPECT_EQ(readFile(dir.file("live.que")), "Hello.\r\n");
    EXPECT_EQ(session.settingsAfter(), session.settingsBefore());
}

}  // namespace
}  // namespace question::test
