// The Windows program under wine against the POSIX program, run for run:
// the same answers on redirected standard input give the same questionnaire
// bytes, the same transcript and the same exit status; each program's help
// is the same text in its own platform's words.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "support/ProgramRun.h"
#include "support/RandomAnswers.h"
#include "windows-e2e/WineRun.h"

namespace question::test {
namespace {

const std::string posixProgram = QUESTION_BINARY;

struct Outcome {
    RunResult run;
    std::vector<std::pair<std::string, std::string>> files;  // every file the run left, with its bytes
};

Outcome runIn(const std::string& program, const std::string& input,
              const std::function<void(const ScratchDirectory&)>& prepare,
              const std::vector<std::string>& arguments = {}) {
    ScratchDirectory dir;
    prepare(dir);
    Outcome outcome;
    // The directory's own path may appear in a typed answer: both runs type
    // the same one.
    std::string typed = input;
    for (std::size_t at; (at = typed.find("@DIR@")) != std::string::npos;) typed.replace(at, 5, dir.path());
    outcome.run = runProgram(program, {.arguments = arguments, .input = typed, .directory = dir.path()});
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries)
        outcome.files.emplace_back(std::filesystem::relative(entry, dir.path()).string(),
                                   std::filesystem::is_regular_file(entry) ? readFile(entry.string()) : "<directory>");
    // The transcript names no directory: the answers echoed name the same one.
    // A whole path the program makes (--answers) is in its own system's
    // spelling: wine's drive Z: with backslashes.
    std::string windowsDirectory = "Z:" + dir.path() + "\\";
    std::replace(windowsDirectory.begin(), windowsDirectory.end(), '/', '\\');
    for (std::size_t at; (at = outcome.run.output.find(windowsDirectory)) != std::string::npos;)
        outcome.run.output.replace(at, windowsDirectory.size(), "@DIR@/");
    for (std::size_t at; (at = outcome.run.output.find(dir.path())) != std::string::npos;)
        outcome.run.output.replace(at, dir.path().size(), "@DIR@");
    return outcome;
}

// The lines for scripts on standard error without the system's reason at
// their end, which each system words in its own way.
std::string withoutReasons(const std::string& errors) {
    std::string lines;
    std::size_t start = 0;
    while (start < errors.size()) {
        std::size_t end = errors.find('\n', start);
        if (end == std::string::npos) end = errors.size();
        std::string line = errors.substr(start, end - start);
        if (std::size_t reason = line.rfind(" ("); line.ends_with(")") && reason != std::string::npos)
            line.erase(reason);
        lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

// The lines with each \xHH of a byte from 80h up written as the byte: which
// of those bytes a line escapes is its standard error's character set's
// (the POSIX program's locale, the console's code page under wine), while
// the control bytes are escaped alike everywhere and stay as they are here.
std::string highBytesAsBytes(const std::string& errors) {
    std::string bytes;
    for (std::size_t at = 0; at < errors.size(); ++at) {
        const std::string_view rest = std::string_view(errors).substr(at);
        constexpr std::string_view hex = "0123456789ABCDEF";
        if (rest.size() >= 4 && rest.starts_with("\\x") && hex.find(rest[2]) >= 8 && hex.find(rest[2]) < 16 &&
            hex.find(rest[3]) != std::string_view::npos) {
            bytes += static_cast<char>(std::stoi(std::string(rest.substr(2, 2)), nullptr, 16));
            at += 3;
        } else {
            bytes += errors[at];
        }
    }
    return bytes;
}

void expectSameRun(
    const std::string& input,
    const std::function<void(const ScratchDirectory&)>& prepare = [](const ScratchDirectory&) {},
    const std::vector<std::string>& arguments = {}) {
    Outcome posix = runIn(posixProgram, input, prepare, arguments);
    Outcome windows = runIn(windowsQuestion(), input, prepare, arguments);
    // wine has been seen to fail before the program starts when many runs
    // begin at once. The program has not run then (it always shows its title
    // first), so the run is made again, twice at most, and the log says so.
    for (int again = 0; again < 2 && !wineFailure(windows.run).empty(); ++again) {
        std::cerr << wineFailure(windows.run) << "\nrunning it again\n";
        windows = runIn(windowsQuestion(), input, prepare, arguments);
    }
    ASSERT_EQ(wineFailure(windows.run), "");
    EXPECT_EQ(windows.run.status, posix.run.status);
    EXPECT_EQ(windows.run.output, posix.run.output);
    EXPECT_EQ(windows.files, posix.files);
    EXPECT_EQ(withoutReasons(highBytesAsBytes(windows.run.errors)), withoutReasons(highBytesAsBytes(posix.run.errors)));
}

class GoldenParity : public testing::TestWithParam<GoldenQuestionnaire> {};

TEST_P(GoldenParity, SameBytesTranscriptAndStatus) {
    expectSameRun("out.que\n" + answerKeys(GetParam().script.all(), "\n"));
}

TEST_P(GoldenParity, SameWithCarriageReturnLineFeed) {
    expectSameRun("out.que\r\n" + answerKeys(GetParam().script.all(), "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Questionnaire, GoldenParity, testing::ValuesIn(goldenQuestionnaires()),
                         [](const testing::TestParamInfo<GoldenQuestionnaire>& info) { return info.param.name; });

using namespace std::string_literals;

std::string declined() { return answerKeys(Script{}.all(), "\n"); }
std::string declinedAfterIntroduction() { return declined().substr(2); }

struct ParityCase {
    const char* what;
    std::string input;
    std::function<void(const ScratchDirectory&)> prepare = [](const ScratchDirectory&) {};
};

// The names and answers that end a run with a report, and the answers that
// are asked again.
const std::vector<ParityCase> errorCases = {
    {"a byte the path rules refuse", "a+b.que\n" + declined()},
    // Standard error escapes the control byte of a typed name the same way.
    {"a control byte in the typed name",
     "no\x01"
     "dir\\q.que\n" +
         declined()},
    {"a control byte in a refused answer",
     "out.que\ny\nt\x01"
     "e\x7F"
     "st\n0\n" +
         declinedAfterIntroduction()},
    {"two dots in a name", "a.b.que\n" + declined()},
    {"a name starting with a dot", ".que\n" + declined()},
    {"an empty name", "\n" + declined()},
    {"the keyboard is no output", "KYBD:\n" + declined()},
    {"no pipe device", "PIPE:\n" + declined()},
    {"a printer with an option", "LPT1:XYZ\n" + declined()},
    {"a missing directory", "nowhere\\q.que\n" + declined()},
    {"a directory of that name", "sub\n" + declined(),
     [](const ScratchDirectory& dir) { std::filesystem::create_directory(dir.file("sub")); }},
    {"an existing longer file is cut to the new one", "old.que\n" + declined(),
     [](const ScratchDirectory& dir) { writeFile(dir.file("old.que"), std::string(5000, 'x')); }},
    {"the DOS form of an absolute path",
     "z:@DIR@\\dos.que\n" + answerKeys(goldenQuestionnaires()[0].script.all(), "\n")},
    {"the questionnaire on the console", "CONS:\n" + answerKeys(goldenQuestionnaires()[0].script.all(), "\n")},
    {"the questionnaire on the screen", "SCRN:\n" + answerKeys(goldenQuestionnaires()[0].script.all(), "\n")},
    {"input ends in mid-interview", "q.que\ny\n3\nfirst\nsec"},
    {"input ends at once", ""},
    {"a comma in a yes/no answer", "out.que\nn\n3\nn\nn\nn\nYES,\n y \n2\nn\nn\nn\nn\nn\nn\nn\nn\nn\n"},
    {"a number that is no number", "out.que\ny\nmany\n1e40\n-1\n2\none\ntwo\n" + declinedAfterIntroduction()},
    {"bytes 0, 254 and 255 in an answer",
     "out.que\ny\n1\na\0b\xFE"
     "c\xFF"
     "d\n"s +
         declinedAfterIntroduction()},
};

void PrintTo(const ParityCase& c, std::ostream* out) { *out << c.what; }

class ErrorParity : public testing::TestWithParam<ParityCase> {};

TEST_P(ErrorParity, SameReportBytesAndStatus) { expectSameRun(GetParam().input, GetParam().prepare); }

INSTANTIATE_TEST_SUITE_P(Runs, ErrorParity, testing::ValuesIn(errorCases),
                         [](const testing::TestParamInfo<ParityCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Random answer files (control bytes, long lines, every line end, input
// that ends in mid-line): both programs take their plain lines and runs
// whole and the rest key by key.
TEST(BatchParity, RandomAnswerFilesGiveTheSameRun) {
    for (std::uint32_t seed = 2001; seed <= 2006; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectSameRun(randomAnswerFile(seed));
        if (HasFailure()) return;
    }
}

// A written questionnaire as the starting point: both programs print the
// same script for it (or refuse it with the same line), and --from with
// Enter alone on every read writes it again in both.
TEST(StartingQuestionnaireParity, SameScriptRefusalAndRewrittenFile) {
    // A few golden files (every entry among them), the PC's one-bracket
    // group, and two refused files.
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 4; ++i) files.push_back(goldenQuestionnaires()[i].expected);
    files.push_back("?;Are you currently a sysop (Y/N): \r\n\r\n+\r\n;Please enter the name of your BBS: \r\n\r\n");
    files.push_back("Welcome\r\n;Please enter your age: \r\nthe empty line missing\r\n");
    files.push_back("caf\x82 \xFE\x01\r\n\r\n\r\nbye\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const std::string& file = files[i];
        auto prepare = [&file](const ScratchDirectory& dir) { writeFile(dir.file("live.que"), file); };
        expectSameRun("", prepare, {"--answers", "live.que"});
        const Outcome script = runIn(posixProgram, "", prepare, {"--answers", "live.que"});
        const std::size_t reads =
            static_cast<std::size_t>(std::count(script.run.output.begin(), script.run.output.end(), '\n'));
        expectSameRun(std::string(std::max<std::size_t>(reads, 1), '\n'), prepare, {"--from", "live.que"});
        if (HasFailure()) return;
    }
}

// Answers by name: both programs print the same form for a file (the path
// in each system's spelling), run the same form to the same questionnaire
// and transcript, and refuse the same form with the same line.
TEST(ByNameParity, SameFormRunAndRefusal) {
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("golden file " + std::to_string(i));
        const std::string file = goldenQuestionnaires()[i].expected;
        auto prepare = [&file](const ScratchDirectory& dir) { writeFile(dir.file("live.que"), file); };
        expectSameRun("", prepare, {"--answers-by-name", "live.que"});
        if (HasFailure()) return;
    }
    const std::vector<std::string> forms = {
        "path: out.que\nname: full required\nage: optional\nsysop: optional\nboard-number: required\n"
        "access-level: -5\nclosing: yes\n| Merci, caf\xC3\xA9\n|\n| tab\\x09and blank\\x20\n",
        "\xEF\xBB\xBFpath: out.que\r\nintroduction: yes\r\n| Hello\r\n",
        "path: out.que\nsysop: no\nboard-name: optional\n",
        "path: out.que\nclosing: yes\n| 5 \xE2\x82\xAC\n",
        std::string("\xFF\xFEp\0a\0", 6),
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        auto prepare = [&form](const ScratchDirectory& dir) { writeFile(dir.file("board.answers"), form); };
        expectSameRun("ignored\n", prepare, {"--by-name", "board.answers"});
        if (HasFailure()) return;
    }
}

// A check: both programs run the interview, write nothing, and say the same
// of what the run would change and whether the script fits.
TEST(CheckParity, SameReportNothingWritten) {
    const std::string file = goldenQuestionnaires()[0].expected;
    auto prepare = [&file](const ScratchDirectory& dir) { writeFile(dir.file("live.que"), file); };
    const std::string same = "live.que\n" + answerKeys(goldenQuestionnaires()[0].script.all(), "\n") + "\n";
    const std::string other = "live.que\n" + answerKeys(goldenQuestionnaires()[1].script.all(), "\n") + "\n";
    const std::string declined = answerKeys(Script{}.all(), "\n") + "\n";
    for (const std::string& input : {same, other, other + "one more\n", "new.que\n" + declined}) {
        SCOPED_TRACE(input);
        expectSameRun(input, prepare, {"--check"});
        if (HasFailure()) return;
    }
    auto byName = [](const ScratchDirectory& dir) {
        writeFile(dir.file("live.que"), ";Please enter your age: \r\n\r\n");
        writeFile(dir.file("live.answers"), "path: live.que\nage: required\nclosing: yes\n| Thanks\n");
    };
    expectSameRun("", byName, {"--check", "--by-name", "live.answers"});
}

// The command line: the version and the refused options and arguments, the
// same from both programs.
TEST(CommandLineParity, SameVersionRefusalsAndStatus) {
    for (const char* arguments : {"--version", "--bogus", "extra", "--help extra"}) {
        SCOPED_TRACE(arguments);
        RunResult posix = runProgram(withArguments(posixProgram, arguments), {});
        RunResult windows = runProgram(withArguments(windowsQuestion(), arguments), {});
        ASSERT_EQ(wineFailure(windows), "");
        EXPECT_EQ(windows.status, posix.status);
        EXPECT_EQ(windows.output, posix.output);
        EXPECT_EQ(windows.errors, posix.errors);
    }
}

// The lines of a text with each run of blanks as one, so that a column set
// further right or left reads the same.
std::vector<std::string> looseLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != ' ' || lines.back().empty() || lines.back().back() != ' ')
            lines.back() += c;
    }
    lines.pop_back();
    return lines;
}

// The lines of one text that the other does not have, in order.
std::vector<std::string> linesOnlyIn(const std::vector<std::string>& lines, const std::vector<std::string>& other) {
    std::vector<std::string> only;
    for (const std::string& line : lines)
        if (std::find(other.begin(), other.end(), line) == other.end()) only.push_back(line);
    return only;
}

// Each program's help says the same but for the lines of its platform: the
// POSIX program's character-set option, signals, stack limit and manual
// page; the Windows program's console events.
TEST(CommandLineParity, HelpInEachProgramsOwnWords) {
    for (const char* arguments : {"--help", "-h"}) {
        SCOPED_TRACE(arguments);
        RunResult posix = runProgram(withArguments(posixProgram, arguments), {});
        RunResult windows = runProgram(withArguments(windowsQuestion(), arguments), {});
        ASSERT_EQ(wineFailure(windows), "");
        EXPECT_EQ(posix.status, 0);
        EXPECT_EQ(windows.status, 0);
        EXPECT_EQ(windows.errors, "");
        const std::vector<std::string> posixLines = looseLines(posix.output);
        const std::vector<std::string> windowsLines = looseLines(windows.output);
        EXPECT_EQ(linesOnlyIn(posixLines, windowsLines),
                  (std::vector<std::string>{
                      " --charset NAME the character set of the terminal and of answer scripts",
                      " 130 a break (Ctrl-C, or SIGINT from outside)",
                      " 128+n ended by signal n: 143 SIGTERM, 129 SIGHUP or a terminal that went away",
                      " 255 a low-level start-up failure (a stack limit below 256 KiB)",
                      "The manual page: man question (docs/question.1 in the sources).",
                  }));
        EXPECT_EQ(linesOnlyIn(windowsLines, posixLines), (std::vector<std::string>{
                                                             " 130 a break (Ctrl-C or Ctrl-Break)",
                                                             " 129 the console was closed",
                                                             " 143 shut-down",
                                                             "The manual: question-manual.txt, in the zip beside "
                                                             "question.exe.",
                                                         }));
        EXPECT_GT(windowsLines.size(), 20u) << windows.output;
    }
}

// --charset is the POSIX program's: the Windows one refuses it as it refuses
// any option it does not know.
TEST(CommandLineParity, TheWindowsProgramTakesNoCharacterSet) {
    for (const char* arguments : {"--charset cp437", "--charset=utf-8"}) {
        SCOPED_TRACE(arguments);
        RunResult windows = runProgram(withArguments(windowsQuestion(), arguments), {.input = "out.que\n"});
        ASSERT_EQ(wineFailure(windows), "");
        EXPECT_EQ(windows.status, 2);
        EXPECT_EQ(windows.output, "");
        EXPECT_EQ(windows.errors, "question: unknown option '--charset' (question --help lists the options)\n");
    }
}

// A run that wine could not start is told apart from the program's own
// failures, which show that it ran: its screen text, or its own line on
// standard error.
TEST(WineFailure, ToldApartFromTheProgramsOwnFailures) {
    RunResult missing = runProgram(wineOnAMissingProgram(), {});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(wineFailure(missing), "") << missing.errors;
    RunResult refused = runProgram(withArguments(windowsQuestion(), "--bogus"), {});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(wineFailure(refused), "");
    ScratchDirectory dir;
    RunResult failed = runProgram(windowsQuestion(), {.input = "nodir\\x.que\n", .directory = dir.path()});
    EXPECT_EQ(failed.status, 1) << failed.output << failed.errors;
    EXPECT_EQ(wineFailure(failed), "");
}

}  // namespace
}  // namespace question::test
