// The program on terminals of every kind: the keypad in application mode
// under tmux, 8-bit, CP437 and ASCII terminals chosen by the locale or by
// --charset, and dumb terminals. The raw bytes a terminal receives are read
// on a pseudo-terminal of the test's own; the questionnaire is checked in
// the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/Locales.h"
#include "support/ProgramRun.h"
#include "support/PseudoTerminal.h"
#include "support/SideBySide.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

const std::string pathPrompt = "tknewu.que):";
const std::string introductionPrompt = "prompting the user for information:";
const std::string countPrompt = "How many lines of text would you like to enter:";
const std::string textHeading = "hit <ENTER> at the end of each line.";
const std::string nameOptionPrompt = "Please enter option:";
const std::string closingPrompt = "questionnaire, or something like that):";
const std::string exitPrompt = "Press any key to continue....";

// The yes/no questions that name option 3 leaves, declined.
const Answers declinedAfterName = declinedAfter(Entry::FullName);

// ---------------------------------------------------------------------------
// The keypad

// tmux hands a pane the keypad's application forms only while the pane asks
// for them; without them keypad Enter is a line feed, which does nothing.
TEST(TerminalKinds, KeypadEnterAndDigitsAnswerTheWholeInterviewInTmux) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25);
    ASSERT_TRUE(tmux.waitForText(pathPrompt)) << tmux.dump();
    EXPECT_TRUE(tmux.keypadApplicationMode());
    auto answer = [&](const std::string& wait, std::vector<std::string> keys) {
        ASSERT_TRUE(tmux.waitForText(wait)) << tmux.dump();
        keys.push_back("KPEnter");
        tmux.sendKeys(keys);
    };
    tmux.type("out.que");
    tmux.sendKeys({"KPEnter"});
    answer(introductionPrompt, {"y"});
    answer(countPrompt, {"KP2"});
    ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
    tmux.type("first ");
    tmux.sendKeys({"KP1", "KPEnter"});
    tmux.type("second");
    tmux.sendKeys({"KPEnter"});
    answer(nameOptionPrompt, {"KP3"});
    for (const std::string& no : declinedAfterName) tmux.sendKeys({no, "KPEnter"});
    answer(closingPrompt, {"n"});
    ASSERT_TRUE(tmux.waitForText(exitPrompt)) << tmux.dump();
    tmux.sendKeys({"KP5"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    EXPECT_FALSE(tmux.keypadApplicationMode()) << "the keypad is left as it was found";
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_EQ(readFile(dir.file("out.que")), "first 1\r\nsecond\r\n");
}

// The keypad's keys as the Linux console sends them (KP1 + 2 - 3 * 4 / 5
// Enter), to a terminal of each family, and a negative level typed on that
// family's own keypad. The Linux console's keypad stays numeric; to xterm,
// SS3 Q-S are F2-F4, which do nothing.
TEST(TerminalKinds, KeypadOfEachFamilyTypesItsCharacters) {
    const std::string linuxKeypad = "\x1bOq\x1bOl\x1bOr\x1bOS\x1bOs\x1bOR\x1bOt\x1bOQ\x1bOu\x1bOM";
    struct Case {
        std::string term;
        bool applicationMode;
        std::string line;   // what the Linux console's keys type
        std::string level;  // -5 and Enter on the family's own keypad
    };
    const Case cases[] = {
        {"linux", false, "1+2-3*4/5", "\x1bOS\x1bOu\x1bOM"},
        {"vt220", true, "1+2-3*4/5", "\x1bOS\x1bOu\x1bOM"},
        {"xterm", true, "1+2345", "\x1bOm\x1bOu\x1bOM"},
    };
    const std::string levelPrompt = "What security level (number) what you like to assign them:";
    runEachSideBySide(cases, [&](const Case& c) {
        SCOPED_TRACE("TERM=" + c.term);
        ScratchDirectory dir;
        TmuxSession tmux(binary, dir.path(), 80, 25, "TERM=" + c.term);
        ASSERT_TRUE(tmux.waitForText(pathPrompt)) << tmux.dump();
        EXPECT_EQ(tmux.keypadApplicationMode(), c.applicationMode);
        tmux.type("out.que");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitForText(introductionPrompt)) << tmux.dump();
        tmux.sendKeys({"y", "Enter"});
        ASSERT_TRUE(tmux.waitForText(countPrompt)) << tmux.dump();
        tmux.sendKeys({"1", "Enter"});
        ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
        tmux.sendBytes(linuxKeypad);
        ASSERT_TRUE(tmux.waitForText(nameOptionPrompt)) << tmux.dump();
        tmux.answer(blockAnswersBefore(Entry::SysopAccessLevel,
                                       {{Entry::SysopStatus, {"y", "1"}}, {Entry::BoardNumber, {"y", "1"}}}) +
                    Answers{"y"});
        ASSERT_TRUE(tmux.waitForText(levelPrompt)) << tmux.dump();
        tmux.sendBytes(c.level);
        tmux.answer(Answers{"n"} + declinedAfter(Entry::ComputerType));  // the block after the level, and the rest
        ASSERT_TRUE(tmux.waitForText(closingPrompt)) << tmux.dump();
        tmux.sendKeys({"n", "Enter"});
        ASSERT_TRUE(tmux.waitForText(exitPrompt)) << tmux.dump();
        tmux.sendKeys({"x"});
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
        EXPECT_FALSE(tmux.keypadApplicationMode());
        EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
        const std::string file = readFile(dir.file("out.que"));
        EXPECT_TRUE(file.starts_with(c.line + "\r\n")) << file;
        EXPECT_NE(file.find("\r\n^-5 \r\n"), std::string::npos) << file;
    });
}

// PuTTY sends Ctrl-Left and Ctrl-Right as SS3 D and C while cursor keys are
// in normal mode, calling itself xterm or putty. The program sets that mode
// at the start, whatever the shell left, so SS3 D and C can only be those
// keys; to the VT100 family they stay Left and Right.
TEST(TerminalKinds, PuttysCtrlArrowsMoveByWords) {
    struct Case {
        std::string term;
        std::string line;  // "abc def", then SS3 D and X; Ctrl-B twice, SS3 C and Y
    };
    const Case cases[] = {
        {"xterm", "abc Yef"},
        {"putty", "abc Yef"},
        {"putty-256color", "abc Yef"},
        {"vt220", "aYc deX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("TERM=" + c.term);
        ScratchDirectory dir;
        // The shell before it left cursor keys in application mode.
        TmuxSession tmux(binary, dir.path(), 80, 25, "TERM=" + c.term, "printf '\\033[?1h'");
        ASSERT_TRUE(tmux.waitForText(pathPrompt)) << tmux.dump();
        EXPECT_FALSE(tmux.cursorKeysApplicationMode());
        tmux.type("out.que");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitForText(introductionPrompt)) << tmux.dump();
        tmux.sendKeys({"y", "Enter"});
        ASSERT_TRUE(tmux.waitForText(countPrompt)) << tmux.dump();
        tmux.sendKeys({"1", "Enter"});
        ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
        tmux.type("abc def");
        tmux.sendBytes("\x1bOD" "X");
        // Ctrl-B is Ctrl-Left everywhere; then SS3 C.
        tmux.sendBytes("\x02\x02\x1bOC" "Y\r");
        ASSERT_TRUE(tmux.waitForText(nameOptionPrompt)) << tmux.dump();
        tmux.answer(blockAnswers());
        ASSERT_TRUE(tmux.waitForText(closingPrompt)) << tmux.dump();
        tmux.sendKeys({"n", "Enter"});
        ASSERT_TRUE(tmux.waitForText(exitPrompt)) << tmux.dump();
        tmux.sendKeys({"x"});
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
        EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
        EXPECT_TRUE(readFile(dir.file("out.que")).starts_with(c.line + "\r\n")) << readFile(dir.file("out.que"));
    }
}

// GNU screen keeps the keypad's mode per window, as tmux does per pane: run
// under screen inside tmux, keypad Enter still ends the answers.
TEST(TerminalKinds, KeypadEnterAnswersUnderGnuScreen) {
    if (std::system("command -v screen >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU screen is not installed";
    ScratchDirectory dir;
    ScratchDirectory screenDir;  // its sockets, in a directory of the test's own
    const std::string wrapper = screenDir.file("under-screen");
    // No detaching when tmux goes away at the end of a failed test: screen
    // and the program end with it.
    writeFile(screenDir.file("screenrc"), "autodetach off\n");
    writeFile(wrapper, "#!/bin/sh\nexec screen -q -c '" + screenDir.file("screenrc") + "' '" + binary + "'\n");
    chmod(wrapper.c_str(), 0700);
    TmuxSession tmux(wrapper, dir.path(), 80, 25, "SCREENDIR=" + screenDir.path() + "/sockets");
    ASSERT_TRUE(tmux.waitForText(pathPrompt)) << tmux.dump();
    tmux.type("out.que");
    tmux.sendKeys({"KPEnter"});
    ASSERT_TRUE(tmux.waitForText(introductionPrompt)) << tmux.dump();
    tmux.sendKeys({"y", "KPEnter"});
    ASSERT_TRUE(tmux.waitForText(countPrompt)) << tmux.dump();
    tmux.sendKeys({"KP1", "KPEnter"});
    ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
    tmux.type("under screen ");
    tmux.sendKeys({"KP7", "KPEnter"});
    ASSERT_TRUE(tmux.waitForText(nameOptionPrompt)) << tmux.dump();
    tmux.sendKeys({"KP3", "KPEnter"});
    for (const std::string& no : declinedAfterName) tmux.sendKeys({no, "KPEnter"});
    ASSERT_TRUE(tmux.waitForText(closingPrompt)) << tmux.dump();
    tmux.sendKeys({"n", "KPEnter"});
    ASSERT_TRUE(tmux.waitForText(exitPrompt)) << tmux.dump();
    tmux.sendKeys({"x"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_EQ(readFile(dir.file("out.que")), "under screen 7\r\n");
}

// ---------------------------------------------------------------------------
// Character sets

// A run on a pseudo-terminal up to the introduction's free-text line, the
// line typed, and the rest declined; the exit status.
// With an echo to wait for, the line is typed, its echo awaited, and only
// then ended. The last key ends a line too, for a dumb terminal's line mode.
int runWithTextLine(PseudoTerminal& terminal, pid_t child, const std::string& typed, std::string& failure,
                    const std::string& echo = "", const std::string& path = "out.que") {
    const std::pair<std::string, std::string> steps[] = {
        {pathPrompt, path + "\r"}, {introductionPrompt, "y\r"}, {countPrompt, "1\r"},
        {textHeading, typed}, {echo, "\r"}, {nameOptionPrompt, "3\r"},
    };
    for (const auto& [wait, keys] : steps) {
        if (!terminal.waitForOutput(wait)) {
            failure = "no \"" + wait + "\"";
            return -1;
        }
        terminal.send(keys);
    }
    for (const std::string& no : declinedAfterName) terminal.send(no + "\r");
    for (const auto& [wait, keys] : {std::pair<std::string, std::string>{closingPrompt, "n\r"}, {exitPrompt, "x\r"}}) {
        if (!terminal.waitForOutput(wait)) {
            failure = "no \"" + wait + "\"";
            return -1;
        }
        terminal.send(keys);
    }
    const int status = waitForChild(child);
    terminal.readRest();
    return status;
}

// Every byte below 20h that the presenter itself sends: ESC of its
// sequences, CR, LF and BS for the cursor, BEL for the bell.
bool onlyPresenterControls(const std::string& output) {
    for (char c : output) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != 0x1B && byte != '\r' && byte != '\n' && byte != '\b' && byte != '\a') return false;
        if (byte == 0x7F) return false;
    }
    return true;
}

bool hasByteIn(const std::string& output, unsigned char low, unsigned char high) {
    for (char c : output) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= low && byte <= high) return true;
    }
    return false;
}

struct CharsetCase {
    std::string what;
    TerminalRunOptions options;
    std::string typed;  // e acute, the light shade where the set has it, Ctrl-A, and the byte BCh of the set
                        // (KOI8-R: its row 9 for the others)
    std::string echo;   // how the terminal is to show them
    std::string file;   // the PC's codes of them in the questionnaire
    bool noC1;          // the terminal may take 80h..9Fh as controls: none may be sent
    bool onlyAscii;
};

TerminalRunOptions withLocale(std::map<std::string, std::string> variables, std::vector<std::string> arguments = {}) {
    TerminalRunOptions options;
    options.unset = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const auto& [name, value] : variables) options.environment[name] = value;
    options.arguments = std::move(arguments);
    return options;
}

const std::string utf8Typed = "\xC3\xA9\xE2\x96\x91\x01\xE2\x95\x9D";  // é ░ Ctrl-A ╝
const std::string pcCodes = "\x82\xB0\x01\xBC";

const std::vector<CharsetCase> charsetCases = {
    {"UTF-8 by the locale", withLocale({{"LANG", "en_US.UTF-8"}}), utf8Typed,
     "\xC3\xA9\xE2\x96\x91\xE2\x98\xBA\xE2\x95\x9D", pcCodes, false, false},
    {"no locale at all is UTF-8", withLocale({}), utf8Typed, "\xC3\xA9\xE2\x96\x91\xE2\x98\xBA\xE2\x95\x9D", pcCodes,
     false, false},
    // Latin-1 has no shade; its BCh is one quarter, the PC's ACh.
    {"--charset latin1", withLocale({{"LANG", "en_US.UTF-8"}}, {"--charset", "latin1"}), "\xE9\x01\xBC",
     "\xE9o\xBC", "\x82\x01\xAC", true, false},
    {"Latin-1 by the locale", withLocale({{"LANG", "en_US.ISO-8859-1"}}), "\xE9\x01\xBC", "\xE9o\xBC",
     "\x82\x01\xAC", true, false},
    {"--charset=cp437", withLocale({{"LANG", "en_US.UTF-8"}}, {"--charset=cp437"}), pcCodes, "\x82\xB0o\xBC",
     pcCodes, false, false},
    // An ASCII terminal shows stand-ins; a UTF-8 keyboard behind it types.
    {"--charset ascii", withLocale({{"LANG", "en_US.UTF-8"}}, {"--charset", "ascii"}), utf8Typed, "e#o+", pcCodes,
     true, true},
    // LC_ALL comes before LANG. KOI8-R has the double corner; its dot,
    // division sign, shade and integral at 80h..9Fh are typed, and shown as
    // stand-ins.
    {"KOI8-R by LC_ALL", withLocale({{"LC_ALL", "ru_RU.KOI8-R"}, {"LANG", "en_US.UTF-8"}}),
     "\x9E\x9F\x90\x9B\x01\xAE", "./#|o\xAE", "\xFA\xF6\xB0\xF5\x01\xBC", true, false},
};

// One run of a case: the echo and the file, no control of the answer and no
// byte the set forbids on the terminal, and the keypad's mode set and reset.
void checkCharsetRun(const CharsetCase& c) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    PseudoTerminal terminal;
    const pid_t child = terminal.start(binary, dir.path(), c.options);
    ASSERT_GT(child, 0);
    std::string failure;
    EXPECT_EQ(runWithTextLine(terminal, child, c.typed, failure, textHeading + "\r\n" + c.echo), 0) << failure;
    const std::string& output = terminal.output();
    EXPECT_EQ(readFile(dir.file("out.que")), c.file + "\r\n");
    EXPECT_TRUE(onlyPresenterControls(output)) << "a control byte of the answer reached the terminal";
    if (c.noC1) {
        EXPECT_FALSE(hasByteIn(output, 0x80, 0x9F)) << "a C1 control reached the terminal";
    }
    if (c.onlyAscii) {
        EXPECT_FALSE(hasByteIn(output, 0x80, 0xFF));
    }
    // The keypad goes into application mode with the terminal, and back at
    // the end, after everything else.
    const std::size_t keypadSet = output.find("\x1b=");
    const std::size_t keypadReset = output.rfind("\x1b>");
    EXPECT_NE(keypadSet, std::string::npos);
    ASSERT_NE(keypadReset, std::string::npos);
    EXPECT_LT(keypadSet, keypadReset);
    EXPECT_EQ(output.find("\x1b=", keypadReset), std::string::npos);
}

TEST(TerminalKinds, SameAnswersGiveTheSameFileInEverySetAndNoStrayControl) {
    runEachSideBySide(charsetCases, checkCharsetRun);
}

// A locale named without a codeset has the set it is installed with: here
// locales generated for the test into a private LOCPATH. Not installed, it
// is the C locale, UTF-8.
TEST(TerminalKinds, LocaleWithoutCodesetTakesTheSetItIsInstalledWith) {
    const std::string& locales = generatedLocales();
    if (locales.empty()) GTEST_SKIP() << "localedef or the locale sources are missing";
    ScratchDirectory noLocales;
    const std::vector<CharsetCase> cases = {
        {"en_US installed with Latin-1", withLocale({{"LANG", "en_US"}, {"LOCPATH", locales}}), "\xE9\x01\xBC",
         "\xE9o\xBC", "\x82\x01\xAC", true, false},
        {"de_DE@euro installed with Latin-9", withLocale({{"LANG", "de_DE@euro"}, {"LOCPATH", locales}}),
         "\xE9\x01\xFC", "\xE9o\xFC", "\x82\x01\x81", true, false},
        {"ru_RU.KOI8-R installed", withLocale({{"LANG", "ru_RU.KOI8-R"}, {"LOCPATH", locales}}),
         "\x9E\x9F\x90\x9B\x01\xAE", "./#|o\xAE", "\xFA\xF6\xB0\xF5\x01\xBC", true, false},
        // russian is ru_RU.KOI8-R by the system's locale.alias.
        {"russian, an alias of ru_RU.KOI8-R", withLocale({{"LANG", "russian"}, {"LOCPATH", locales}}),
         "\x9E\x9F\x90\x9B\x01\xAE", "./#|o\xAE", "\xFA\xF6\xB0\xF5\x01\xBC", true, false},
        {"en_US not installed", withLocale({{"LANG", "en_US"}, {"LOCPATH", noLocales.path()}}), utf8Typed,
         "\xC3\xA9\xE2\x96\x91\xE2\x98\xBA\xE2\x95\x9D", pcCodes, false, false},
    };
    runEachSideBySide(cases, checkCharsetRun);
}

TEST(TerminalKinds, UnknownCharsetIsRefusedBeforeAnythingRuns) {
    ScratchDirectory dir;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--charset", "latin2"}, "unknown character set 'latin2' (utf-8, cp437, latin1, latin9, cp1252, koi8-r, ascii)"},
        {{"--charset="}, "unknown character set ''"},
        {{"--charset"}, "option '--charset' needs a value (NAME)"},
    };
    for (const auto& [arguments, complaint] : cases) {
        SCOPED_TRACE(arguments.back());
        RunResult run = runProgram(binary, {.arguments = arguments, .input = "out.que\n", .directory = dir.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find(complaint), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(fileExists(dir.file("out.que")));
    // A name in any of its spellings is taken.
    RunResult run = runProgram(binary, {.arguments = {"--charset=ISO-8859-1"}, .input = "", .directory = dir.path()});
    EXPECT_EQ(run.errors.find("character set"), std::string::npos) << run.errors;
}

// ---------------------------------------------------------------------------
// Dumb terminals

// A dumb terminal gets the screen as the stream a redirected run writes,
// with the terminal's own echo in place of the program's, and not one
// escape sequence.
TEST(TerminalKinds, DumbTerminalShowsTheTranscriptOfABatchRun) {
    const std::vector<std::pair<std::string, std::string>> answers = {
        {pathPrompt, "out.que"},         {introductionPrompt, "y"}, {countPrompt, "1"},
        {textHeading, "plain text"},     {nameOptionPrompt, "3"},
    };
    std::string batchInput;
    for (const auto& [wait, typed] : answers) batchInput += typed + "\r";
    for (const std::string& no : declinedAfterName) batchInput += no + "\r";
    batchInput += "n\rx\r";
    ScratchDirectory batchDir;
    const RunResult batch = runProgram(binary, {.input = batchInput, .directory = batchDir.path()});
    ASSERT_EQ(batch.status, 0);

    struct Variant {
        std::string what;
        TerminalRunOptions options;
    };
    const Variant variants[] = {
        {"TERM=dumb", TerminalRunOptions{{{"TERM", "dumb"}}}},
        {"TERM empty", TerminalRunOptions{{{"TERM", ""}}}},
        {"TERM unset", TerminalRunOptions{{}, {"TERM"}}},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.what);
        ScratchDirectory dir;
        PseudoTerminal terminal;
        const pid_t child = terminal.start(binary, dir.path(), variant.options);
        ASSERT_GT(child, 0);
        // Each answer after its question, as a person types at a dumb terminal.
        bool reached = true;
        for (const auto& [wait, typed] : answers) {
            reached = reached && terminal.waitForOutput(wait);
            terminal.send(typed + "\r");
        }
        std::string lines;
        for (const std::string& no : declinedAfterName) lines += no + "\r";
        terminal.send(lines);
        reached = reached && terminal.waitForOutput(closingPrompt);
        terminal.send("n\r");
        reached = reached && terminal.waitForOutput(exitPrompt);
        // The key wait takes a whole line, so nothing is left for the shell.
        terminal.send("x\r");
        EXPECT_TRUE(reached) << terminal.output();
        EXPECT_EQ(waitForChild(child), 0);
        terminal.readRest();
        // The terminal makes each LF CR LF itself: the program's line ends
        // reach it as CR LF, as in the batch run's transcript.
        const std::string& output = terminal.output();
        EXPECT_EQ(output.find("\r\r\n"), std::string::npos);
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << "an escape sequence reached a dumb terminal";
        EXPECT_EQ(readFile(dir.file("out.que")), readFile(batchDir.file("out.que")));
        EXPECT_EQ(readFile(dir.file("out.que")), "plain text\r\n");
        // Up to the typed-ahead declines, which the terminal echoed at once,
        // before the questions that take them, the two are the same bytes.
        const std::size_t typedAhead = batch.output.find(nameOptionPrompt) + nameOptionPrompt.size() + 1;
        EXPECT_EQ(output.substr(0, typedAhead + 3), batch.output.substr(0, typedAhead) + "3\r\n");
        EXPECT_TRUE(output.ends_with(exitPrompt + "x\r\n")) << output;
    }
}

// Where the program leaves the terminal's output processing as it is (a
// dumb terminal, or answers redirected with the screen on the terminal), its
// line ends reach the terminal as CR LF, whether the terminal makes each LF
// CR LF (ONLCR, as usual) or not.
TEST(TerminalKinds, LineEndsReachATerminalInItsLineModeAsCrLf) {
    const std::string answers = "out.que\n" + answerKeys(withoutFreeText(blockAnswers()), "\n") + "x\n";
    struct Case {
        std::string what;
        std::string term;
        bool onlcr;
        bool answersRedirected;
    };
    const Case cases[] = {
        {"TERM=dumb, ONLCR on", "dumb", true, false},
        {"TERM=dumb, ONLCR off", "dumb", false, false},
        {"answers redirected, ONLCR on", "xterm", true, true},
        {"answers redirected, ONLCR off", "xterm", false, true},
    };
    const std::string titleLine = "Tindrake BBS New User Questionnaire Generator";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        writeFile(dir.file("answers"), answers);
        PseudoTerminal terminal;
        TerminalRunOptions options{{{"TERM", c.term}}};
        options.arguments = {"-c", std::string("stty ") + (c.onlcr ? "onlcr" : "-onlcr") + "; exec '" + binary + "'" +
                                       (c.answersRedirected ? " < answers" : "")};
        const pid_t child = terminal.start("/bin/sh", dir.path(), options);
        ASSERT_GT(child, 0);
        if (!c.answersRedirected) {
            EXPECT_TRUE(terminal.waitForOutput(pathPrompt)) << terminal.output();
            terminal.send(answers);
        }
        EXPECT_EQ(waitForChild(child), 0);
        terminal.readRest();
        const std::string& output = terminal.output();
        EXPECT_EQ(output.find("\r\r\n"), std::string::npos) << "a line end reached the terminal as CR CR LF";
        EXPECT_NE(output.find("\r\n"), std::string::npos);
        if (!c.answersRedirected) {
            EXPECT_NE(output.find(titleLine + "\r\n"), std::string::npos) << output;
        }
        EXPECT_TRUE(fileExists(dir.file("out.que")));
    }
}

// The rows of a terminal that does only what the bytes say (CR to column 1,
// LF one row down and nothing else, BS back one column) that do not begin in
// column 1: each as the text it begins with.
std::vector<std::string> rowsNotInColumnOne(const std::string& output) {
    std::vector<std::string> rows;
    int column = 0;
    bool rowBegun = false;  // a character has been drawn since the last LF
    for (std::size_t at = 0; at < output.size(); ++at) {
        const auto byte = static_cast<unsigned char>(output[at]);
        if (byte == '\r') {
            column = 0;
        } else if (byte == '\n') {
            rowBegun = false;
        } else if (byte == '\b') {
            column = std::max(column - 1, 0);
        } else if (byte == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (byte >= 0x20 && (byte < 0x80 || byte >= 0xC0)) {  // a character, or a UTF-8 one's first byte
            if (!rowBegun && column != 0) rows.push_back(output.substr(at, 40));
            rowBegun = true;
            ++column;
        }
    }
    return rows;
}

// A dumb terminal left with output settings that do not turn the echo of
// Enter into CR LF: the program brings the cursor back to column 1 after the
// echo, and its own line ends reach column 1 however the settings treat CR
// and LF. Every answer is typed after its prompt, as a sysop types.
TEST(TerminalKinds, DumbTerminalStartsEveryRowInColumnOneWhateverItsOutputSettings) {
    // Each setting, and what follows the echo of the first text line, which
    // no prompt follows: the echo's own line end, and the program's return
    // to column 1 where the echo lacks it, before it waits for the next line.
    const std::pair<std::string, std::string> cases[] = {
        {"onlcr", "\r\n"},               {"-onlcr", "\n\r"},
        {"-opost", "\n\r"},              {"ocrnl", "\r\n"},
        {"ocrnl -onlcr", "\n\b"},        {"onlret -onlcr", "\n\r"},
        {"onlret onocr -onlcr", "\n\b"},  // ONLRET counts the LF as column 1, where ONOCR drops a CR
    };
    for (const auto& [setting, firstLineEnd] : cases) {
        SCOPED_TRACE("stty " + setting);
        ScratchDirectory dir;
        PseudoTerminal terminal;
        TerminalRunOptions options{{{"TERM", "dumb"}}};
        options.arguments = {"-c", "stty " + setting + "; exec '" + binary + "'"};
        const pid_t child = terminal.start("/bin/sh", dir.path(), options);
        ASSERT_GT(child, 0);
        std::vector<std::pair<std::string, std::string>> steps = {
            {pathPrompt, "out.que"}, {introductionPrompt, "y"}, {countPrompt, "2"},
            {textHeading, "first"},  {firstLineEnd, "second"}, {nameOptionPrompt, "3"},
        };
        for (const std::string& no : declinedAfterName) steps.emplace_back(": ", no);
        steps.emplace_back(closingPrompt, "n");
        steps.emplace_back(exitPrompt, "x");
        std::size_t from = 0;
        for (const auto& [wait, typed] : steps) {
            ASSERT_TRUE(terminal.waitForOutput(wait, from)) << "no \"" << wait << "\"\n" << terminal.output();
            from = terminal.output().size();
            terminal.send(typed + "\r");
            // Its echo first: the next prompt is looked for after it.
            ASSERT_TRUE(terminal.waitForOutput(typed, from)) << terminal.output();
            from = terminal.output().find(typed, from) + typed.size();
        }
        EXPECT_EQ(waitForChild(child), 0);
        terminal.readRest();
        EXPECT_EQ(rowsNotInColumnOne(terminal.output()), std::vector<std::string>{}) << terminal.output();
        // The final key wait's line too: the shell's prompt starts in column 1.
        const std::string& output = terminal.output();
        EXPECT_EQ(output.substr(output.rfind(exitPrompt) + exitPrompt.size()).substr(0, 1 + firstLineEnd.size()),
                  "x" + firstLineEnd);
        EXPECT_EQ(readFile(dir.file("out.que")), "first\r\nsecond\r\n");
    }
}

// The answers' control characters reach a dumb terminal as glyphs, never as
// the controls themselves: here the questionnaire itself goes to the screen.
TEST(TerminalKinds, DumbTerminalShowsControlsOfAnAnswerAsGlyphs) {
    for (const auto& [locale, shown] : {std::pair<std::string, std::string>{"en_US.UTF-8", "a\xE2\x98\xBA" "b"},
                                        {"en_US.US-ASCII", "aob"}}) {
        SCOPED_TRACE(locale);
        ScratchDirectory dir;
        PseudoTerminal terminal;
        TerminalRunOptions options = withLocale({{"TERM", "dumb"}, {"LANG", locale}});
        const pid_t child = terminal.start(binary, dir.path(), options);
        ASSERT_GT(child, 0);
        std::string failure;
        // Ctrl-V first: the terminal's line mode passes the Ctrl-A on as a byte.
        EXPECT_EQ(runWithTextLine(terminal, child, "a\x16\x01" "b", failure, "", "scrn:"), 0) << failure;
        const std::string& output = terminal.output();
        EXPECT_EQ(output.find('\x1b'), std::string::npos);
        EXPECT_EQ(output.find('\x01'), std::string::npos) << "the answer's Ctrl-A reached the terminal";
        EXPECT_NE(output.find(shown + "\r"), std::string::npos) << output;
    }
}

// A dumb terminal's characters are read in its set, as a raw terminal's are.
TEST(TerminalKinds, DumbTerminalReadsCharactersInItsSet) {
    for (const auto& [locale, typed] : {std::pair<std::string, std::string>{"en_US.UTF-8", "caf\xC3\xA9 ok"},
                                        {"de_DE.ISO-8859-1", "caf\xE9 ok"}}) {
        SCOPED_TRACE(locale);
        ScratchDirectory dir;
        PseudoTerminal terminal;
        const pid_t child = terminal.start(binary, dir.path(), withLocale({{"TERM", "dumb"}, {"LANG", locale}}));
        ASSERT_GT(child, 0);
        std::string failure;
        EXPECT_EQ(runWithTextLine(terminal, child, typed, failure), 0) << failure;
        EXPECT_EQ(readFile(dir.file("out.que")), "caf\x82 ok\r\n");
    }
}

// The end of input typed at a dumb terminal (Ctrl-D) is the end of redirected
// input; the report stands in the stream once, with no second line on
// standard error, which is the same terminal.
TEST(TerminalKinds, DumbTerminalEndOfInputIsReportedOnce) {
    ScratchDirectory dir;
    PseudoTerminal terminal;
    const pid_t child = terminal.start(binary, dir.path(), TerminalRunOptions{{{"TERM", "dumb"}}});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(terminal.waitForOutput(pathPrompt));
    terminal.send("\x04");
    EXPECT_EQ(waitForChild(child), 1);
    terminal.readRest();
    const std::string& output = terminal.output();
    const std::size_t report = output.find("Input past end of file");
    ASSERT_NE(report, std::string::npos) << output;
    EXPECT_EQ(output.find("Input past end of file", report + 1), std::string::npos) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
}

// In tmux, which keeps the terminal's line mode for the pane: the screen
// shows plain lines, each typed answer once, and the file is as usual.
TEST(TerminalKinds, DumbTerminalInTmuxRunsTheWholeInterview) {
    ScratchDirectory dir;
    TmuxSession tmux(binary, dir.path(), 80, 25, "TERM=dumb");
    ASSERT_TRUE(tmux.waitForText(pathPrompt)) << tmux.dump();
    tmux.type("out.que");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(introductionPrompt)) << tmux.dump();
    // The path was shown once, by the terminal, after its prompt.
    EXPECT_TRUE(screenHas(tmux.screen(), "questionnaire. (eg. c:\\tk\\work\\tknewu.que): out.que")) << tmux.dump();
    tmux.sendKeys({"y", "Enter"});
    ASSERT_TRUE(tmux.waitForText(countPrompt)) << tmux.dump();
    tmux.sendKeys({"1", "Enter"});
    ASSERT_TRUE(tmux.waitForText(textHeading)) << tmux.dump();
    tmux.type("one line");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(nameOptionPrompt)) << tmux.dump();
    tmux.sendKeys({"3", "Enter"});
    for (const std::string& no : declinedAfterName) tmux.sendKeys({no, "Enter"});
    ASSERT_TRUE(tmux.waitForText(closingPrompt)) << tmux.dump();
    tmux.sendKeys({"n", "Enter"});
    ASSERT_TRUE(tmux.waitForText(exitPrompt)) << tmux.dump();
    tmux.sendKeys({"x", "Enter"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    EXPECT_EQ(tmux.settingsBefore(), tmux.settingsAfter());
    EXPECT_EQ(readFile(dir.file("out.que")), "one line\r\n");
}

}  // namespace
}  // namespace question::test
