// A written questionnaire as the starting point, through the built program:
// --answers prints the script that writes the file again, --from opens every
// read with the file's answer, and a file that fits no reading is refused
// with the line that does not fit, before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ClosingTextFile.h"
#include "support/ProgramRun.h"
#include "support/RandomAnswers.h"

namespace question::test {
namespace {

// The tests build a questionnaire file, pass it to the program with --answers or --from, and
// compare exit status, both output streams and the file's bytes. Random runs supply valid files,
// whose printed scripts are fed back as input to check that the same bytes come out. A table of
// edited files supplies the invalid ones, each with the exact message expected. The last tests
// cover the file's name: which ones are refused, and how the script quotes one.
const std::string binary = QUESTION_BINARY;

RunResult run(const std::vector<std::string>& arguments, const std::string& input, const std::string& directory) {
    return runProgram(binary, {.arguments = arguments, .input = input, .directory = directory});
}

// Splits at each LF and drops whatever follows the last one: "a\nb\n" gives a and b, while "a\nb"
// gives only a. The callers rely on one element for each finished script line.
std::vector<std::string> linesOf(const std::string& script) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = script.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(script.substr(start, end - start));
    return lines;
}

// Random runs that end well: each file's script writes it again, --from with
// Enter alone writes it again, and --from with Esc before each of another
// run's answers writes that run's file.
TEST(StartingQuestionnaire, RandomRunsMakeTheRoundTrip) {
    struct Written {
        std::string file;
        std::string script;
        std::unique_ptr<ScratchDirectory> dir;  // where it was written, which its script names
    };
    std::vector<Written> written;
    for (std::uint32_t seed = 2201; written.size() < 12 && seed < 2300; ++seed) {
        auto dir = std::make_unique<ScratchDirectory>();
        if (run({}, randomAnswerFile(seed), dir->path()).status != 0) continue;
        const std::string file = readFile(dir->file("out.que"));
        const RunResult answers = run({"--answers", "out.que"}, "", dir->path());
        ASSERT_EQ(answers.status, 0) << "seed " << seed << ": " << answers.errors;
        EXPECT_EQ(answers.errors, "");
        written.push_back({file, answers.output, std::move(dir)});
    }
    ASSERT_GE(written.size(), 6u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const Written& one = written[i];
        {
            // From another directory, the script writes the file where it stood.
            std::filesystem::remove(one.dir->file("out.que"));
            ScratchDirectory elsewhere;
            const RunResult again = run({}, one.script, elsewhere.path());
            EXPECT_EQ(again.status, 0);
            EXPECT_EQ(readFile(one.dir->file("out.que")), one.file);
            EXPECT_FALSE(fileExists(elsewhere.file("out.que")));
        }
        {
            ScratchDirectory dir;
            writeFile(dir.file("out.que"), one.file);
            const RunResult enters =
                run({"--from", "out.que"}, std::string(linesOf(one.script).size(), '\n'), dir.path());
            EXPECT_EQ(enters.status, 0) << enters.errors;
            EXPECT_EQ(enters.errors, "");
            EXPECT_EQ(readFile(dir.file("out.que")), one.file);
        }
        {
            const Written& other = written[(i + 1) % written.size()];
            // The path read keeps its opening (Enter): the file here, not the other one's.
            const std::vector<std::string> lines = linesOf(other.script);
            std::string replaced = "\n";
            for (std::size_t k = 1; k < lines.size(); ++k) replaced += "\x1b" + lines[k] + "\n";
            ScratchDirectory dir;
            writeFile(dir.file("out.que"), one.file);
            const RunResult changed = run({"--from", "out.que"}, replaced, dir.path());
            EXPECT_EQ(changed.status, 0) << changed.errors;
            EXPECT_EQ(readFile(dir.file("out.que")), other.file);
        }
        if (HasFailure()) return;
    }
}

struct EditedFile {
    const char* name;
    // A std::string and not a C string, because one case contains zero bytes.
    std::string bytes;
    std::string says;  // standard error after "question: live.que:"
};

// GoogleTest finds this by argument lookup, so it stays in the type's namespace. Failures then
// show the case name instead of a dump of the object.
void PrintTo(const EditedFile& c, std::ostream* out) { *out << c.name; }

const std::string ageLines = ";Please enter your age: \r\n\r\n";
const std::string sysopLines = "?;Are you currently a sysop (Y/N): \r\n\r\n";
const std::string afterAge =
    "expected a line of a later entry, the two empty lines before the closing text, or the end";
// What a refusal where an entry's line was expected adds.
const std::string rule =
    "; prompts, markers and the lines around them stay as the program writes them, and text belongs in the "
    "introduction (before the first entry) or the closing text (after the last)";

const std::vector<EditedFile> editedFiles = {
    {"AChangedPromptText", "Welcome\r\n" + ageLines + ";Please enter your AGE: \r\n\r\n",
     "4: " + afterAge + ", and \";Please enter your AGE: \" stands there" + rule},
    {"AnUnknownMarker", ageLines + "!Please enter your voice phone #: \r\n\r\n",
     "3: " + afterAge +
         ", and \"!Please enter your voice phone #: \" stands there, which looks like \"#;Please enter your voice "
         "phone #: \" (the voice-phone entry's prompt, which stays as the program writes it)" +
         rule},
    {"ALineInsertedBetweenEntries", ageLines + "my note\r\n#;Please enter your voice phone #: \r\n\r\n",
     "3: " + afterAge + ", and \"my note\" stands there" + rule},
    {"AnEntryOutOfOrder", "#;Please enter your voice phone #: \r\n\r\n" + ageLines,
     "3: " + afterAge +
         ", and \";Please enter your age: \" stands there, the age entry's prompt out of the order in which the "
         "program writes the entries" +
         rule},
    {"AnEntrysFirstLineMissing", ageLines + ":(In case password is lost): \r\n\r\n",
     "3: " + afterAge +
         ", and \":(In case password is lost): \" stands there, the maiden-name entry's prompt without all of that "
         "entry's lines before it" +
         rule},
    // Where one line was expected, it is named with its entry.
    {"AChangedSecondLineOfAnEntry", "Please enter your mothers maiden name\r\n:(In case pw is lost): \r\n\r\n",
     "2: expected \";(In case password is lost): \" or \":(In case password is lost): \" (the maiden-name entry's "
     "prompt, which stays as the program writes it), and \":(In case pw is lost): \" stands there" +
         rule},
    {"TheEmptyLineAfterAnEntryMissing", ";Please enter your age: \r\n#;Please enter your voice phone #: \r\n",
     "2: expected an empty line, and \"#;Please enter your voice phone #: \" stands there" + rule},
    // Inside a group the line named is the one that changed, not the group's "+".
    {"AChangedPromptInTheSysopGroup", sysopLines + "+\r\n;PLEASE enter the name of your BBS: \r\n\r\n+\r\n\r\n",
     "4: expected the first line of a follow-up after the bracket line \"+\" at line 3, and \";PLEASE enter the name "
     "of your BBS: \" stands there, which looks like \";Please enter the name of your BBS: \" (the board-name "
     "entry's prompt, which stays as the program writes it)" +
         rule},
    {"ALineInsertedInTheLanguagesGroup",
     "?;Do you use any programming languages (Y/N): \r\n\r\n+\r\n;Please enter the languages you use: \r\nmy "
     "note\r\n;\r\n+\r\n\r\n",
     "5: expected \";\" (the languages entry's line, which stays as the program writes it), and \"my note\" stands "
     "there" +
         rule},
    {"ALineLongerThan255", std::string(256, 'x') + "\r\n",
     "1: expected a text line of at most 255 characters, and a line of 256 stands there"},
    {"ATabInFreeText", "Name:\there\r\n",
     "1: expected a text line that keys can type, and \"Name:\\x09here\" stands there, whose character 09h no key "
     "types"},
    {"ALoneCarriageReturn", "one\rtwo\r\n",
     "1: expected a text line that keys can type, and \"one\\x0Dtwo\" stands there, whose character 0Dh no key types"},
    {"TheByteThatTheKeypadDrops", "x\xFDy\r\n",
     "1: expected a text line that keys can type, and \"x\\xFDy\" stands there, whose character FDh no key types"},
    {"AnEscape", "\x1b[1mBold\r\n",
     "1: expected a text line that keys can type, and \"\\x1B[1mBold\" stands there, whose character 1Bh no key types"},
    {"ALevelThatNoNumberPrints",
     sysopLines + "+\r\n#;Please enter the phone number of your BBS: \r\n\r\n^ 100.0 \r\n+\r\n\r\n",
     "6: expected a level line (\"^\" and a number as the program prints it), and \"^ 100.0 \" stands there" + rule},
    {"OneEmptyLineAfterTheEntries", ageLines + "\r\nThanks\r\n",
     "4: expected the second of the two empty lines before the closing text, and \"Thanks\" stands there" + rule},
    {"BinaryJunk",
     std::string("\x7f"
                 "ELF\x02\x01\x01\0\0\0",
                 10),
     "1: expected a text line that keys can type, and \"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00\" stands there, whose "
     "character 02h no key types"},
};

class EditedFileRun : public ::testing::TestWithParam<EditedFile> {};

// Both options refuse the file alike, and neither writes anything: the
// script is not printed, no interview starts, the file stays as it is.
TEST_P(EditedFileRun, IsRefusedWithTheLineThatDoesNotFit) {
    const EditedFile& c = GetParam();
    for (const char* option : {"--answers", "--from"}) {
        SCOPED_TRACE(option);
        ScratchDirectory dir;
        writeFile(dir.file("live.que"), c.bytes);
        // The input offers an answer for a path prompt, so an interview that did start could go on
        // and show itself in the output or the file.
        const RunResult refused = run({option, "live.que"}, "live.que\n", dir.path());
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, "question: live.que:" + c.says + "\n");
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(readFile(dir.file("live.que")), c.bytes);
    }
}

// The case name becomes the end of the test's name, so names must be unique and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, EditedFileRun, ::testing::ValuesIn(editedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// What an editor does to a file that the strict reading refuses is read,
// and both options say what writing the answers again changes.
TEST(StartingQuestionnaire, AFileAnEditorSavedIsReadWithAWordOnWhatIsMended) {
    const std::string lineFeeds = "read with mends: the line ends in LF alone; written again, every line ends in CR LF";
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"Welcome\r\nto the board\n", "Welcome\r\nto the board\r\n", "2: " + lineFeeds},
        {";Please enter your age: \r\n\n", ageLines, "2: " + lineFeeds},
        {ageLines + "\r\n\r\nThanks", ageLines + "\r\n\r\nThanks\r\n",
         "5: read with mends: the last line has no line end; written again, it ends in CR LF"},
        {";Please enter your age:\n\n", ageLines,
         "1: read with mends: the line ends in LF alone (as 1 more lines do); written again, every line ends in CR "
         "LF\nquestion: live.que:1: read with mends: \";Please enter your age:\" is the age entry's line without its "
         "trailing blank; written again as \";Please enter your age: \""},
    };
    for (const auto& [file, written, says] : cases) {
        SCOPED_TRACE(says);
        ScratchDirectory dir;
        writeFile(dir.file("live.que"), file);
        const RunResult answers = run({"--answers", "live.que"}, "", dir.path());
        EXPECT_EQ(answers.status, 0);
        EXPECT_EQ(answers.errors, "question: live.que:" + says + "\n");
        const RunResult from = run({"--from", "live.que"}, std::string(200, '\n'), dir.path());
        EXPECT_EQ(from.status, 0);
        EXPECT_TRUE(from.errors.starts_with("question: live.que:" + says + "\n")) << from.errors;
        EXPECT_EQ(readFile(dir.file("live.que")), written);
    }
}

// A file that cannot be read, and a name the path prompt cannot take.
TEST(StartingQuestionnaire, AFileThatCannotBeTheStartingPointIsNamedWithTheReason) {
    ScratchDirectory dir;
    writeFile(dir.file("a+b.que"), "");
    const std::string longName(256, 'q');
    const std::pair<std::string, std::string> cases[] = {
        {"missing.que", "question: missing.que: No such file or directory\n"},
        {".", "question: .: Is a directory\n"},
        {"/dev/null", "question: /dev/null: not a regular file\n"},
        {"a+b.que", "question: a+b.que: the path prompt cannot take this name: Bad file name (the character '+')\n"},
        {longName, "question: " + longName +
                       ": the path prompt cannot take this name (at most 255 characters, each one a key can type)\n"},
    };
    for (const auto& [name, says] : cases) {
        const RunResult refused = run({"--answers", name}, "", dir.path());
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_EQ(refused.errors, says);
        EXPECT_EQ(refused.output, "");
    }
}

// The path line of the script is the whole path, ".." and "." taken away
// and the blank that leads the typed name kept, and it names the same file
// from any directory.
TEST(StartingQuestionnaire, TheScriptNamesTheWholePathAsThePromptTakesIt) {
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.file("sub"));
    writeFile(dir.file(" lead.que"), "");
    const RunResult answers = run({"--answers", " sub/.././ lead.que"}, "", dir.path());
    ASSERT_EQ(answers.status, 0) << answers.errors;
    EXPECT_EQ(answers.errors, "");
    EXPECT_TRUE(answers.output.starts_with(dir.file(" lead.que") + "\nN\n3\n")) << answers.output;
    std::filesystem::remove(dir.file(" lead.que"));
    EXPECT_EQ(run({}, answers.output, dir.file("sub")).status, 0);
    EXPECT_TRUE(fileExists(dir.file(" lead.que")));
    EXPECT_FALSE(fileExists(dir.file("sub/ lead.que")));
}

// A directory on the way whose name the prompt refuses (a dot first): the
// script names the file as given, and says so.
TEST(StartingQuestionnaire, AWholePathThePromptRefusesIsGivenAsTyped) {
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.file(".hidden"));
    writeFile(dir.file(".hidden/live.que"), "");
    const RunResult answers = run({"--answers", "live.que"}, "", dir.file(".hidden"));
    ASSERT_EQ(answers.status, 0) << answers.errors;
    EXPECT_TRUE(answers.output.starts_with("live.que\n")) << answers.output;
    EXPECT_EQ(answers.errors, "question: live.que: the path prompt refuses the whole path " +
                                  dir.file(".hidden/live.que") +
                                  " (Bad file name); the script names the file as given, from this directory\n");
}

// The live file of a board, its script taken to another directory and run
// there: the live file is replaced, and nothing new appears where it ran.
TEST(StartingQuestionnaire, TheScriptRunFromAnotherDirectoryReplacesTheLiveFile) {
    ScratchDirectory board;
    std::filesystem::create_directory(board.file("live"));
    std::filesystem::create_directory(board.file("home"));
    const std::string live = board.file("live/tknewu.que");
    writeFile(live, ";Please enter your age: \r\n\r\n");
    const RunResult answers = run({"--answers", "tknewu.que"}, "", board.file("live"));
    ASSERT_EQ(answers.status, 0) << answers.errors;
    std::string script = answers.output;
    const std::string age = "Y\n1\n";  // the age's yes and its optional marker
    const std::size_t at = script.find(age);
    ASSERT_NE(at, std::string::npos) << script;
    script.replace(at, age.size(), "Y\n2\n");
    const RunResult ran = run({}, script, board.file("home"));
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(readFile(live), ":Please enter your age: \r\n\r\n");
    EXPECT_FALSE(fileExists(board.file("home/tknewu.que")));
}

// A whole path longer than the path prompt takes: the script names the
// file as given, and says so.
TEST(StartingQuestionnaire, AWholePathTooLongForThePromptIsGivenAsTyped) {
    ScratchDirectory dir;
    std::string deep = dir.path();
    while (deep.size() < 260) {
        deep += "/" + std::string(40, 'd');
        std::filesystem::create_directory(deep);
    }
    writeFile(deep + "/live.que", "");
    const RunResult answers = run({"--answers", "live.que"}, "", deep);
    ASSERT_EQ(answers.status, 0) << answers.errors;
    EXPECT_TRUE(answers.output.starts_with("live.que\n")) << answers.output;
    EXPECT_EQ(answers.errors, "question: live.que: the whole path (" + std::to_string(deep.size() + 9) +
                                  " characters) does not fit the path prompt's 255; the script names the file as "
                                  "given, from this directory\n");
}

// A script of many pieces of standard output, each piece ending inside a
// line and beside a PC code from 80h up: printed byte for byte, in the PC's
// codes and in a set, and run again it writes the file again.
TEST(StartingQuestionnaire, ABigFilesScriptIsPrintedWhole) {
    ScratchDirectory dir;
    const ClosingTextFile big = closingTextFile(dir.file("live.que"), 20000);
    writeFile(dir.file("live.que"), big.file);
    const std::string inUtf8 = withUtf8EAcute(big.script);

    const RunResult answers = run({"--answers", "live.que"}, "", dir.path());
    EXPECT_EQ(answers.status, 0) << answers.errors;
    EXPECT_EQ(answers.errors, "");
    EXPECT_TRUE(answers.output == big.script)
        << "the script differs from byte "
        << std::ranges::mismatch(answers.output, big.script).in1 - answers.output.begin();
    const RunResult inSet = run({"--charset", "utf-8", "--answers", "live.que"}, "", dir.path());
    EXPECT_EQ(inSet.status, 0) << inSet.errors;
    EXPECT_TRUE(inSet.output == inUtf8) << "the script differs from byte "
                                        << std::ranges::mismatch(inSet.output, inUtf8).in1 - inSet.output.begin();

    writeFile(dir.file("live.que"), "");
    const RunResult again = run({"--charset", "utf-8"}, inSet.output, dir.path());
    EXPECT_EQ(again.status, 0) << again.errors;
    EXPECT_TRUE(readFile(dir.file("live.que")) == big.file);
}

}  // namespace
}  // namespace question::test
