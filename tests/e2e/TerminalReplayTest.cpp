// The program's bytes on a pseudo-terminal replayed into an independent
// terminal emulator (libvterm), resized where the terminal was: what a
// terminal shows after a resize, cell for cell.

#include <gtest/gtest.h>

#if QUESTION_HAVE_VTERM

#include <csignal>
#include <string>
#include <string_view>
#include <vector>
#include <vterm.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/PseudoTerminal.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

class Emulator {
public:
    Emulator(int rows, int columns) : terminal_(vterm_new(rows, columns)) {
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(terminal_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(std::string_view bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }
    void resize(int rows, int columns) { vterm_set_size(terminal_, rows, columns); }

    // Every row as ASCII text (anything else as '?'), trailing blanks removed.
    std::vector<std::string> rows() const {
        int rows = 0, columns = 0;
        vterm_get_size(terminal_, &rows, &columns);
        std::vector<std::string> text;
        for (int row = 0; row < rows; ++row) {
            std::string line;
            for (int column = 0; column < columns; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                const std::uint32_t c = cell.chars[0];
                line.push_back(c == 0 ? ' ' : c < 0x80 ? static_cast<char>(c) : '?');
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            text.push_back(line);
        }
        return text;
    }

    // Whether the cell shows the PC's 70h: black on light grey (colour 7).
    bool reverseVideo(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        if (cell.attrs.reverse) return true;
        return VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 7 && VTERM_COLOR_IS_INDEXED(&cell.fg) &&
               cell.fg.indexed.idx == 0;
    }

private:
    VTerm* terminal_;
    VTermScreen* screen_;
};

std::string numbered(const std::vector<std::string>& rows) {
    std::string out;
    for (std::size_t row = 0; row < rows.size(); ++row) out += std::to_string(row + 1) + "|" + rows[row] + "\n";
    return out;
}

// The terminal made narrower while the title is held: the title is drawn
// again for the new size before the path prompt comes, and the emulator
// shows the title's rows cut at the new width.
TEST(TerminalReplay, ResizeDuringTheTitleShowsTheTitleCutAtTheNewWidth) {
    const std::string titleLast = "Tindrake BBS is written and published by the Tindrake Authors";
    const std::string pathPrompt = "tknewu.que):";
    constexpr int narrow = 50;
    ScratchDirectory dir;
    PseudoTerminal terminal;
    terminal.resize(25, 80);
    const pid_t child = terminal.start(binary, dir.path());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(terminal.waitForOutput(titleLast)) << terminal.output();
    const std::size_t resizedAt = terminal.output().size();
    terminal.resize(25, narrow);
    kill(child, SIGWINCH);
    ASSERT_TRUE(terminal.waitForOutput(titleLast.substr(0, narrow - 1), resizedAt)) << "no repaint";
    const std::string output = terminal.output();
    EXPECT_EQ(output.find(pathPrompt), std::string::npos) << "the hold ended at the resize";

    Emulator emulator(25, 80);
    emulator.feed(std::string_view(output).substr(0, resizedAt));
    std::vector<std::string> cut = emulator.rows();
    for (std::string& row : cut) {
        row.resize(std::min<std::size_t>(row.size(), narrow));
        while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    emulator.resize(25, narrow);
    emulator.feed(std::string_view(output).substr(resizedAt));
    EXPECT_EQ(emulator.rows(), cut) << numbered(emulator.rows());

    // The run goes on as usual.
    ASSERT_TRUE(terminal.waitForOutput(pathPrompt, resizedAt)) << terminal.output();
    terminal.send("out.que\r" + answerKeys(withoutFreeText(blockAnswers()), "\r") + "x");
    EXPECT_EQ(waitForChild(child), 0);
    EXPECT_TRUE(fileExists(dir.file("out.que")));
}

// An opened answer as a terminal shows it: in reverse video while it is a
// default, in the terminal's own colours once a typed key replaced it.
TEST(TerminalReplay, AnOpenedAnswerIsShownInReverseVideoUntilAKeyReplacesIt) {
    const std::string pathPrompt = "tknewu.que): ";
    const std::string introductionPrompt = "prompting the user for information: ";
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), "Hello.\r\n");
    PseudoTerminal terminal;
    terminal.resize(25, 80);
    const pid_t child = terminal.start(binary, dir.path(), {.arguments = {"--from", "live.que"}});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(terminal.waitForOutput("live.que")) << terminal.output();

    auto columnAfter = [](const std::vector<std::string>& rows, const std::string& prompt, int& row) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (const std::size_t at = rows[r].find(prompt); at != std::string::npos) {
                row = static_cast<int>(r);
                return static_cast<int>(at + prompt.size());
            }
        return -1;
    };
    {
        Emulator emulator(25, 80);
        emulator.feed(terminal.output());
        int row = 0;
        const int column = columnAfter(emulator.rows(), pathPrompt, row);
        ASSERT_GE(column, 0) << numbered(emulator.rows());
        for (int c = column; c < column + 8; ++c) EXPECT_TRUE(emulator.reverseVideo(row, c)) << c;
        EXPECT_FALSE(emulator.reverseVideo(row, column - 1));
        EXPECT_FALSE(emulator.reverseVideo(row, column + 8));
    }

    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForOutput(introductionPrompt)) << terminal.output();
    const std::size_t typedAt = terminal.output().size();
    terminal.send("n");
    ASSERT_TRUE(terminal.waitForOutput("n", typedAt)) << terminal.output();
    Emulator emulator(25, 80);
    emulator.feed(terminal.output());
    int row = 0;
    const int column = columnAfter(emulator.rows(), introductionPrompt, row);
    ASSERT_GE(column, 0) << numbered(emulator.rows());
    EXPECT_EQ(emulator.rows()[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(column)), "n");
    EXPECT_FALSE(emulator.reverseVideo(row, column));
    terminal.hangUp();
    waitForChild(child);
}

}  // namespace
}  // namespace question::test

#endif
