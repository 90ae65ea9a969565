// The answers by name through the built program: --answers-by-name prints
// them, --by-name runs on them as a batch run, whatever the locale; a
// refused file is one line naming FILE:LINE, status 1, and nothing written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "support/ProgramRun.h"
#include "support/RandomAnswers.h"

namespace question::test {
namespace {

// Turns a questionnaire into answers by name and runs the program on them, expecting the same
// bytes back. The round trips keep the questionnaire in one directory and the answers in another,
// so the run has to reach the file through the path the answers carry. They also delete the
// questionnaire before each rerun, since a file left in place would match without having been
// written. The other tests check the wording of the form, edit it by hand, or pass files and
// option pairs that must be refused.
const std::string binary = QUESTION_BINARY;

// LC_ALL and LC_CTYPE outrank LANG, so they are unset for LANG=C to take effect; the UTF-8 cases
// then run in a plain C locale whatever the caller's environment. Without an input argument the
// program gets empty standard input.
RunResult run(const std::vector<std::string>& arguments, const std::string& directory, const std::string& input = "") {
    return runProgram(binary, {.arguments = arguments,
                               .input = input,
                               .directory = directory,
                               .environment = {{"LANG", "C"}},
                               .unset = {"LC_ALL", "LC_CTYPE"}});
}

// Every golden file: by name and back writes it again byte for byte, with
// the transcript of the positional script's run, from another directory.
TEST(ByNameRun, EveryGoldenFileIsWrittenAgainByName) {
    for (const GoldenQuestionnaire& golden : goldenQuestionnaires()) {
        SCOPED_TRACE(golden.name);
        ScratchDirectory board;
        const std::string live = board.file("live.que");
        writeFile(live, golden.expected);
        const RunResult form = run({"--answers-by-name", "live.que"}, board.path());
        ASSERT_EQ(form.status, 0) << form.errors;
        EXPECT_EQ(form.errors, "");
        // The positional script has to be taken now, while live.que still exists; it is replayed
        // further down for comparison.
        const RunResult script = run({"--answers", "live.que"}, board.path());
        ASSERT_EQ(script.status, 0) << script.errors;

        ScratchDirectory home;
        writeFile(home.file("board.answers"), form.output);
        std::filesystem::remove(live);
        // The line on standard input must play no part: the answers come from the file, and the
        // empty standard error shows it is not reported as unused input either.
        const RunResult byName = run({"--by-name", "board.answers"}, home.path(), "ignored\n");
        EXPECT_EQ(byName.status, 0) << byName.errors;
        EXPECT_EQ(byName.errors, "");
        EXPECT_EQ(readFile(live), golden.expected);
        // The answers file is still alone here, so the questionnaire went to the board directory
        // and nothing was left beside the answers.
        EXPECT_EQ(filesIn(home.path()), std::vector<std::string>{"board.answers"});

        std::filesystem::remove(live);
        const RunResult positional = run({}, home.path(), script.output);
        EXPECT_EQ(positional.status, 0);
        EXPECT_EQ(readFile(live), golden.expected);
        EXPECT_EQ(byName.output, positional.output);
        if (HasFailure()) return;
    }
}

// Each answer stands under its question as the screen asks it.
TEST(ByNameRun, EachAnswerStandsUnderItsQuestionAsTheScreenAsksIt) {
    ScratchDirectory dir;
    // An empty questionnaire is one where everything was declined, which is why the answers below
    // read "no" or "none".
    writeFile(dir.file("live.que"), "");
    const RunResult form = run({"--answers-by-name", "live.que"}, dir.path());
    ASSERT_EQ(form.status, 0) << form.errors;
    // A question the screen breaks over two lines, such as the maiden name one, stands here on a
    // single comment line. The program's own spelling, "raie" included, is part of the match.
    for (const std::string_view asked : {
             "# Would you like to prompt user for age:\n#   no, optional or required\nage: no\n",
             "# Would you like to prompt user for mothers maiden name (In case password if forgotten):\n",
             "# Do you wish to prompt the user for: 1. Full Name. 2. First/Last name separately. 3. No name prompt.\n"
             "#   full or first-last, then optional or required; or none\nname: none\n",
             "# Would you like to automatically raie the access level of a sysop:\n"
             "#   no, or the level (a number); asked when board-number is not no\naccess-level: no\n",
             "# Please enter the drive, path, and file name of your Tindrake new user questionnaire. (eg. "
             "c:\\tk\\work\\tknewu.que):\n",
         })
        EXPECT_NE(form.output.find(asked), std::string::npos) << asked << "\nin\n" << form.output;
    // The argument was the relative name live.que, but the form must hold the full path, or it
    // could not be run from another directory.
    EXPECT_NE(form.output.find("\npath: " + dir.file("live.que") + "\n"), std::string::npos);
}

// Random runs of the built program: their answers by name, run again from
// another directory, write each file again byte for byte.
TEST(ByNameRun, RandomRunsAreWrittenAgainByName) {
    int files = 0;
    // Up to 299 seeds are tried until 40 usable files are found; a seed that yields none is
    // skipped, not failed.
    for (std::uint32_t seed = 4101; seed < 4400 && files < 40; ++seed) {
        ScratchDirectory board;
        // Random answers may be refused, which ends the run with a nonzero status, or may leave no
        // out.que; neither gives a file to compare.
        if (run({}, board.path(), randomAnswerFile(seed)).status != 0) continue;
        if (!fileExists(board.file("out.que"))) continue;
        const std::string file = readFile(board.file("out.que"));
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RunResult form = run({"--answers-by-name", "out.que"}, board.path());
        ASSERT_EQ(form.status, 0) << form.errors;
        ++files;
        ScratchDirectory home;
        writeFile(home.file("out.answers"), form.output);
        std::filesystem::remove(board.file("out.que"));
        const RunResult again = run({"--by-name", "out.answers"}, home.path());
        EXPECT_EQ(again.status, 0) << again.errors;
        EXPECT_EQ(again.errors, "");
        EXPECT_EQ(readFile(board.file("out.que")), file);
        if (HasFailure()) return;
    }
    // Guards against a test that passes because nearly every seed was skipped.
    EXPECT_GE(files, 20);
}

// An edit changes one answer: the age made required, a closing line added.
TEST(ByNameRun, AnEditedAnswerChangesOnlyItsEntry) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), ";Please enter your age: \r\n\r\n#;Please enter your voice phone #: \r\n\r\n");
    const RunResult form = run({"--answers-by-name", "live.que"}, dir.path());
    ASSERT_EQ(form.status, 0) << form.errors;
    std::string edited = form.output;
    // The counts 13 and 11 are the lengths of the texts searched for. If the form no longer holds
    // one of them, find gives npos and replace throws, so the test fails instead of running an
    // unedited form.
    edited.replace(edited.find("age: optional"), 13, "age: required");
    edited.replace(edited.find("closing: no"), 11, "closing: yes\n| Merci, caf\xC3\xA9 \xE2\x96\x91");
    writeFile(dir.file("edited"), edited);
    const RunResult ran = run({"--by-name", "edited"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.errors;
    // Only the age mark changes, from ";" to ":", and the phone entry stays as it was. The closing
    // text is UTF-8 in the form but PC character codes in the file: C3 A9 becomes 82 and E2 96 91
    // becomes B0.
    EXPECT_EQ(
        readFile(dir.file("live.que")),
        ":Please enter your age: \r\n\r\n#;Please enter your voice phone #: \r\n\r\n\r\n\r\nMerci, caf\x82 \xB0\r\n");
}

// A refused file: one line with its FILE:LINE, status 1, nothing written or
// created, the live file as it was.
TEST(ByNameRun, ARefusedFileWritesNothing) {
    ScratchDirectory dir;
    const std::string live = ";Please enter your age: \r\n\r\n";
    writeFile(dir.file("live.que"), live);
    writeFile(dir.file("bad.answers"), "path: " + dir.file("live.que") + "\nsysop: no\nboard-name: optional\n");
    // The explicit length of 6 keeps the zero bytes, at which a plain literal would be cut off.
    // The bytes are a little-endian byte order mark and two characters.
    writeFile(dir.file("utf16.answers"), std::string("\xFF\xFEp\0a\0", 6));
    const std::pair<std::string, std::string> cases[] = {
        {"bad.answers",
         "question: bad.answers:3: \"board-name\" follows up \"sysop\", which is not asked for: give "
         "\"sysop: optional\" (or required), or leave this line out\n"},
        {"utf16.answers",
         "question: utf16.answers:1: a UTF-16 file (as PowerShell 5.1's > writes): save it as UTF-8\n"},
        {"missing.answers", "question: missing.answers: No such file or directory\n"},
    };
    for (const auto& [file, says] : cases) {
        SCOPED_TRACE(file);
        const RunResult refused = run({"--by-name", file}, dir.path());
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, says);
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(readFile(dir.file("live.que")), live);
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"bad.answers", "live.que", "utf16.answers"}));
    }
}

// Options that give the answers twice, or a script and a run at once.
TEST(ByNameRun, OptionsThatDoNotGoTogetherAreRefused) {
    ScratchDirectory dir;
    // The message names the options in the program's order, not the command line's: the first case
    // gives --by-name before --from but is told of --from first. Neither a nor b exists, so the
    // options are judged before a file is looked for.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--by-name", "a", "--from", "b"}, "--from and --by-name do not go together"},
        {{"--answers-by-name", "a", "--by-name", "b"}, "--answers-by-name and --by-name do not go together"},
        {{"--from", "b", "--answers", "a"}, "--answers and --from do not go together"},
    };
    for (const auto& [arguments, says] : cases) {
        const RunResult refused = run(arguments, dir.path());
        // Status 2 sets a wrong command line apart from a refused answers file, which ends with 1.
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.errors, "question: " + says + " (question --help lists the options)\n");
    }
}

}  // namespace
}  // namespace question::test
