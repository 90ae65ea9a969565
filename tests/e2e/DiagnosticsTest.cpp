// The line a script reads on standard error when a run is cut short: the
// name typed, the report's text and the system's reason, for fatal errors,
// a break and the ending signals; none after a normal end, and none when
// standard error is the very terminal that shows the screen.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "support/ProgramRun.h"
#include "support/Prompts.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;


// After the path: thirty lines of introduction of 60 characters, more than
// three buffers of the questionnaire.
std::string longIntroduction() {
    std::string answers = "y\n30\n";
    for (int line = 0; line < 30; ++line) answers += std::string(60, 'a' + line % 26) + "\n";
    return answers;
}

struct DiagnosticCase {
    const char* name;
    RunOptions options;
    int status;
    std::string line;  // what standard error holds, without its line end
};

void PrintTo(const DiagnosticCase& c, std::ostream* out) { *out << c.name; }

const std::vector<DiagnosticCase> diagnosticCases = {
    {"MissingDirectory",
     {.input = "nodir/x.que\n"},
     1,
     "question: nodir/x.que: Path not found (No such file or directory)"},
    // A refused name says which rule it broke.
    {"RefusedCharacter", {.input = "a;b.que\n"}, 1, "question: a;b.que: Bad file name (the character ';')"},
    {"RefusedPlus", {.input = "c++/x.que\n"}, 1, "question: c++/x.que: Bad file name (the character '+')"},
    {"LeadingDot",
     {.input = ".hidden/x.que\n"},
     1,
     "question: .hidden/x.que: Bad file name (a name part begins with a dot)"},
    {"SecondDot",
     {.input = "tknewu.que.new\n"},
     1,
     "question: tknewu.que.new: Bad file name (a second dot in one name part)"},
    {"AboveTheRoot", {.input = "c:\\..\n"}, 1, "question: c:\\..: Bad file name ('..' above the root)"},
    // The prompt is no shell: what a shell would have expanded is named.
    {"Tilde",
     {.input = "~/x.que\n"},
     1,
     "question: ~/x.que: Path not found (No such file or directory); ~ is not expanded here: type the whole path"},
    {"HomeVariable",
     {.input = "$HOME/x.que\n"},
     1,
     "question: $HOME/x.que: Path not found (No such file or directory); $HOME is not expanded here: type the "
     "whole path"},
    {"PrinterThatIsNotThere",
     {.input = "lpt3:\n"},
     1,
     "question: lpt3:: Device unavailable (No such file or directory)"},
    {"FileSizeLimit",
     {.input = "out.que\n" + longIntroduction(), .fileSizeLimit = 512},
     1,
     "question: out.que: Disk full (File too large)"},
    // A typed name's bytes that standard error cannot show as they are are
    // written \xHH: a control byte never reaches the terminal or the log.
    {"ControlByteInTheTypedName",
     {.input = "no\x01"
               "dir/x.que\n",
      .environment = {{"LC_ALL", "C.UTF-8"}}},
     1,
     "question: no\\x01dir/x.que: Bad file name (the control character 01h)"},
    // The PC's e acute: no character alone on a UTF-8 or Latin-1 standard
    // error, its own glyph on a cp437 one.
    {"PcLetterOnUtf8",
     {.input = "no\x82"
               "dir/x.que\n",
      .environment = {{"LC_ALL", "C.UTF-8"}}},
     1,
     "question: no\\x82dir/x.que: Path not found (No such file or directory)"},
    {"PcLetterOnLatin1",
     {.input = "no\x82"
               "dir/x.que\n",
      .environment = {{"LC_ALL", "en_US.ISO-8859-1"}}},
     1,
     "question: no\\x82dir/x.que: Path not found (No such file or directory)"},
    {"PcLetterOnCp437",
     {.arguments = {"--charset", "cp437"},
      .input = "no\x82"
               "dir/x.que\n"},
     1,
     "question: no\x82"
     "dir/x.que: Path not found (No such file or directory)"},
    {"Latin1LetterOnLatin1",
     {.input = "no\xE9"
               "dir/x.que\n",
      .environment = {{"LC_ALL", "en_US.ISO-8859-1"}}},
     1,
     "question: no\xE9"
     "dir/x.que: Path not found (No such file or directory)"},
    // The command line's names are escaped the same way.
    {"ControlByteInAnOption",
     {.arguments = {"--x\x01"}, .environment = {{"LC_ALL", "C.UTF-8"}}},
     2,
     "question: unknown option '--x\\x01' (question --help lists the options)"},
    {"DeleteInAnAnswersPath",
     {.arguments = {"--answers", "nodir/a\x7F.que"}, .environment = {{"LC_ALL", "C.UTF-8"}}},
     1,
     "question: nodir/a\\x7F.que: No such file or directory"},
    {"InputPastEndOfFile", {.input = "out.que\n"}, 1, "question: input line 2: Input past end of file"},
    {"Break", {.input = "out.que\nn\n\x03"}, 130, "question: *Break*"},
    {"Sigterm",
     {.input = "out.que\n", .keepInputOpen = true, .signalWhenOutput = introductionPrompt, .signal = SIGTERM},
     143,
     "question: ended by SIGTERM"},
    {"Sighup",
     {.input = "out.que\n", .keepInputOpen = true, .signalWhenOutput = introductionPrompt, .signal = SIGHUP},
     129,
     "question: ended by SIGHUP"},
};

class Diagnostic : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostic, OneLineOnStandardError) {
    const DiagnosticCase& c = GetParam();
    ScratchDirectory dir;
    RunOptions options = c.options;
    options.directory = dir.path();
    const RunResult run = runProgram(binary, options);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.errors, c.line + "\n");
    // The transcript keeps the PC's report, which names no path.
    EXPECT_EQ(run.output.find("question: "), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Ends, Diagnostic, ::testing::ValuesIn(diagnosticCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every other signal whose default action ends a process, sent from outside
// at a prompt: standard error names it as kill(1) does.
TEST(DiagnosticOfASignal, NamesEveryEndingSignalByItsName) {
    const std::pair<int, std::string> signals[] = {
        {SIGQUIT, "SIGQUIT"},         {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},   {SIGALRM, "SIGALRM"},
        {SIGVTALRM, "SIGVTALRM"},     {SIGPROF, "SIGPROF"},     {SIGXCPU, "SIGXCPU"},   {SIGIO, "SIGIO"},
        {SIGPWR, "SIGPWR"},           {SIGSTKFLT, "SIGSTKFLT"}, {SIGRTMIN, "SIGRTMIN"}, {SIGRTMIN + 3, "SIGRTMIN+3"},
        {SIGRTMAX - 2, "SIGRTMAX-2"}, {SIGRTMAX, "SIGRTMAX"},
    };
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        ScratchDirectory dir;
        const RunResult run = runProgram(binary, {.input = "out.que\n",
                                                  .keepInputOpen = true,
                                                  .signalWhenOutput = introductionPrompt,
                                                  .signal = signal,
                                                  .directory = dir.path()});
        EXPECT_EQ(run.status, 128 + signal) << run.output;
        EXPECT_EQ(run.errors, "question: ended by " + name + "\n");
    }
}

// Over an existing questionnaire, a run cut short keeps what it wrote beside
// the old file, and the line names that file.
TEST(DiagnosticOverAnExistingFile, NamesTheFileKeptBesideIt) {
    ScratchDirectory dir;
    writeFile(dir.file("out.que"), "the old questionnaire\r\n");
    const RunResult run = runProgram(binary, {.input = "out.que\ny\n2\nline one\n\x03", .directory = dir.path()});
    EXPECT_EQ(run.status, 130) << run.output;
    std::smatch kept;
    ASSERT_TRUE(std::regex_match(
        run.errors, kept,
        std::regex(
            R"(question: \*Break\*; kept in (\S+\.partial-\S+), not complete \(the run ended before its last answer\)\n)")))
        << run.errors;
    EXPECT_EQ(std::filesystem::path(kept[1].str()).parent_path(), std::filesystem::path(dir.path()));
    EXPECT_EQ(readFile(kept[1].str()), "line one\r\n");
    EXPECT_EQ(readFile(dir.file("out.que")), "the old questionnaire\r\n");
}

// A run in a terminal whose standard error is the screen's own terminal
// shows the report on the screen and writes no line besides; with standard
// error sent to a file, the file holds the line.
TEST(DiagnosticOnTheTerminal, OnlyWhereStandardErrorIsNotTheScreen) {
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "standard error a file" : "standard error the screen's terminal");
        ScratchDirectory dir;
        writeFile(dir.file("run"), "#!/bin/sh\nexec '" + binary + "'" + (toFile ? " 2>errors" : "") + "\n");
        ASSERT_EQ(chmod(dir.file("run").c_str(), 0755), 0);
        TmuxSession tmux(dir.file("run"), dir.path());
        ASSERT_TRUE(tmux.waitForText("(eg. c:\\tk\\work\\tknewu.que):")) << tmux.dump();
        tmux.type("nodir/x.que");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitForText("Hit any key to return to system")) << tmux.dump();
        tmux.sendKeys({"q"});
        EXPECT_EQ(tmux.waitForExit(), 1) << tmux.dump();
        EXPECT_TRUE(screenHas(tmux.screen(), "Path not found in module QUESTION at address")) << tmux.dump();
        EXPECT_FALSE(screenHas(tmux.screen(), "question: nodir/x.que")) << tmux.dump();
        if (toFile) {
            EXPECT_EQ(readFile(dir.file("errors")),
                      "question: nodir/x.que: Path not found (No such file or directory)\n");
        }
    }
}

// With standard output redirected the terminal shows only the echo of the
// keys. The line on standard error starts on a row of its own below an
// answer cut short, and stays there once the terminal is restored.
TEST(DiagnosticOnTheTerminal, StartsOnARowOfItsOwnAfterTheEcho) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25, "", "exec >transcript");
    const std::string pathPrompt = "(eg. c:\\tk\\work\\tknewu.que): ";
    ASSERT_TRUE(tmux.waitFor([&](const auto&) {
        return readFile(dir.file("transcript")).find(pathPrompt) != std::string::npos;
    })) << readFile(dir.file("transcript"));
    tmux.type("yes");
    ASSERT_TRUE(tmux.waitForText("yes")) << tmux.dump();
    tmux.sendKeys({"C-c"});
    EXPECT_EQ(tmux.waitForExit(), 130) << tmux.dump();
    const std::vector<std::string> rows = tmux.screen();
    ASSERT_GE(rows.size(), 2u) << tmux.dump();
    EXPECT_EQ(rows[0], "yes") << tmux.dump();
    EXPECT_EQ(rows[1], "question: *Break*") << tmux.dump();
    EXPECT_NE(readFile(dir.file("transcript")).find(pathPrompt + "*Break*"), std::string::npos);
}

}  // namespace
}  // namespace question::test
