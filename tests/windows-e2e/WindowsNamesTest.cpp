// The Windows program under wine, started as a sysop's Windows starts it:
// from a network share (wine's dosdevices/unc), with a drive's own current
// directory in the environment, from a directory deep enough that the path
// passes 260 characters, and with the board holding the questionnaire open.
// Each run is batch: the answers on standard input, everything else declined.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interview/GoldenQuestionnaires.h"
#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"
#include "windows-e2e/WineRun.h"

namespace question::test {
namespace {

std::string declined() { return answerKeys(Script{}.all(), "\n"); }

// The launcher with its options, starting question.exe with the answers.
RunResult launch(const std::vector<std::string>& options, const std::string& answers, const std::string& directory) {
    std::string arguments;
    for (const std::string& option : options) arguments += shellQuoted(option) + " ";
    arguments += "-- " + shellQuoted(windowsQuestionPath());
    return runProgram(withArguments(launcher(), arguments), {.input = answers, .directory = directory});
}

// A name of wine's prefix that stands for a directory of this tree (a share
// under dosdevices/unc, a drive's letter), for as long as the object lives.
class PrefixLink {
public:
    PrefixLink(const std::string& place, const std::string& target)
        : link_(std::string(QUESTION_WINEPREFIX) + "/dosdevices/" + place) {
        std::filesystem::create_directories(std::filesystem::path(link_).parent_path());
        std::filesystem::remove(link_);
        std::filesystem::create_directory_symlink(target, link_);
    }
    ~PrefixLink() { std::filesystem::remove(link_); }
    PrefixLink(const PrefixLink&) = delete;
    PrefixLink& operator=(const PrefixLink&) = delete;

private:
    std::string link_;
};

std::string shareName() { return "question-" + std::to_string(::getpid()); }

struct ShareCase {
    const char* what;
    bool startOnShare;         // the current directory is the share's root
    std::string answer;        // @SHARE@ is \\localhost\NAME, @OTHER@ the other directory as Z:
    bool writtenOnShare;       // where the file must be: on the share, or in the other directory
    std::string expectedName;  // the file's name there
};

// A share as the current directory, a typed share, a typed drive from a share.
TEST(NamesOnWindows, ASharedDirectoryAndATypedDriveAreWhereTheyAreTyped) {
    const std::vector<ShareCase> cases = {
        {"a typed drive from a share", true, "@OTHER@\\abs.que", false, "abs.que"},
        {"a relative name from a share", true, "rel.que", true, "rel.que"},
        {"a name from the share's root", true, "\\root.que", true, "root.que"},
        {"a typed share from a drive", false, "@SHARE@\\unc.que", true, "unc.que"},
        {"a typed share from the share", true, "@SHARE@\\again.que", true, "again.que"},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory share, other;
        PrefixLink link("unc/localhost/" + shareName(), share.path());
        const std::string shareRoot = "\\\\localhost\\" + shareName();
        std::string answer = c.answer;
        for (std::size_t at; (at = answer.find("@SHARE@")) != std::string::npos;) answer.replace(at, 7, shareRoot);
        for (std::size_t at; (at = answer.find("@OTHER@")) != std::string::npos;)
            answer.replace(at, 7, windowsPath(other.path()));
        std::vector<std::string> options;
        if (c.startOnShare) options = {"--cd", shareRoot};
        const RunResult run = launch(options, answer + "\n" + declined(), other.path());
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string& written = c.writtenOnShare ? share.path() : other.path();
        const std::string& untouched = c.writtenOnShare ? other.path() : share.path();
        EXPECT_EQ(filesIn(written), std::vector<std::string>{c.expectedName});
        EXPECT_EQ(filesIn(untouched), std::vector<std::string>{});
    }
}

// d:x.que is in the current directory the system keeps for drive D ("=D:"),
// and at D's root when it keeps none.
TEST(NamesOnWindows, ADriveWithoutABackslashIsThatDrivesCurrentDirectory) {
    ScratchDirectory drive, start;
    std::filesystem::create_directory(drive.file("sub"));
    // A letter wine's prefix does not use.
    std::string letter;
    for (char c = 'p'; c <= 'y' && letter.empty(); ++c)
        if (!std::filesystem::exists(std::string(QUESTION_WINEPREFIX) + "/dosdevices/" + c + ":")) letter = c;
    ASSERT_FALSE(letter.empty());
    PrefixLink link(letter + ":", drive.path());
    const std::string upper(1, static_cast<char>(letter[0] - 'a' + 'A'));

    RunResult run =
        launch({"--env", "=" + upper + ":=" + upper + ":\\sub"}, letter + ":x.que\n" + declined(), start.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fileExists(drive.file("sub/x.que")));

    run = launch({}, letter + ":y.que\n" + declined(), start.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fileExists(drive.file("y.que")));
    EXPECT_EQ(filesIn(start.path()), std::vector<std::string>{});
}

// A current directory of some 200 characters and a relative answer that
// takes the path past 260: a new file, and an existing one replaced (its
// partial's name longer still).
TEST(NamesOnWindows, APathPastTwoHundredAndSixtyCharactersIsWritten) {
    ScratchDirectory root;
    std::string deep = root.path();
    while (windowsPath(deep).size() < 200) deep += "/" + std::string(40, 'd');
    std::filesystem::create_directories(deep);
    const std::string sub(60, 's');
    std::filesystem::create_directory(deep + "/" + sub);
    const std::string answer = sub + "\\" + std::string(30, 'q') + ".que";
    ASSERT_GT(windowsPath(deep).size() + 1 + answer.size(), 260u);
    const std::string file = deep + "/" + sub + "/" + std::string(30, 'q') + ".que";

    RunResult run = launch({}, answer + "\n" + declined(), deep);
    EXPECT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(fileExists(file));
    EXPECT_EQ(readFile(file), "");

    writeFile(file, "the old questionnaire");
    run = launch({}, answer + "\n" + declined(), deep);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(readFile(file), "the old questionnaire");
    EXPECT_EQ(filesIn(deep + "/" + sub).size(), 1u) << "nothing is left beside it";
}

// The board holds the questionnaire open while the sysop answers the path.
// Where it keeps the file from being deleted, the file can never be
// replaced: the run is refused at once, with the reason on standard error,
// and the old file stays as it was with nothing beside it.
TEST(NamesOnWindows, ABoardHoldingTheFileIsRefusedAtTheOpenUnlessItLetsItBeReplaced) {
    struct HoldCase {
        const char* what;
        const char* share;  // the board's share mode: 1 read, 2 write, 4 delete
        bool refused;
    };
    const HoldCase cases[] = {
        {"nothing shared", "0", true},
        {"reading shared", "1", true},
        {"reading and writing shared", "3", true},
        // ReplaceFileW reads the file it replaces.
        {"writing and deleting shared", "6", true},
        {"everything shared", "7", false},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        writeFile(dir.file("held.que"), "the board's");
        const RunResult run =
            launch({"--hold", windowsPath(dir.file("held.que")), c.share}, "held.que\n" + declined(), dir.path());
        if (c.refused) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
            EXPECT_NE(run.errors.find("held.que: Permission denied"), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find("another program holds the file"), std::string::npos) << run.errors;
            EXPECT_EQ(readFile(dir.file("held.que")), "the board's");
        } else {
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(readFile(dir.file("held.que")), "");
        }
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"held.que"});
    }
}

// What the sysop is told names the file as Windows does, with backslashes.
TEST(NamesOnWindows, MessagesNameTheFileWithBackslashes) {
    ScratchDirectory dir;
    writeFile(dir.file("old.que"), "old");
    // The input ends in mid-interview: the old file stays, the new one is kept beside it.
    const RunResult run = launch({}, "old.que\ny\n3\nfirst\n", dir.path());
    EXPECT_EQ(run.status, 1);
    const std::string named = windowsPath(dir.file("old.que"));
    EXPECT_NE(run.output.find(named + " is unchanged; what was written is in " + named + ".partial-"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find('/'), std::string::npos) << run.output;
}

// The program file carries the manifest that makes it long-path aware,
// which Windows reads where its LongPathsEnabled policy is set.
TEST(NamesOnWindows, TheProgramIsLongPathAware) {
    const std::string program = readFile(QUESTION_WINDOWS_BINARY);
    const std::size_t manifest = program.find("<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\"");
    ASSERT_NE(manifest, std::string::npos);
    const std::size_t end = program.find("</assembly>", manifest);
    ASSERT_NE(end, std::string::npos);
    const std::string text = program.substr(manifest, end - manifest);
    EXPECT_NE(
        text.find(
            "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"),
        std::string::npos)
        << text;
}

// A questionnaire that is a symbolic link (a reparse point to Windows) is
// replaced where it leads, and stays a link: the new file is made beside the
// target, also where that is another file system, which a rename beside the
// link could not reach.
TEST(NamesOnWindows, ALinkStaysALinkAndItsTargetIsReplaced) {
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.file("target"));
    writeFile(dir.file("target/real.que"), "OLD\r\n");
    std::filesystem::create_symlink("target/real.que", dir.file("tknewu.que"));
    RunResult run = launch({}, "tknewu.que\n" + declined(), dir.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("tknewu.que")));
    EXPECT_EQ(std::filesystem::read_symlink(dir.file("tknewu.que")), "target/real.que");
    EXPECT_EQ(readFile(dir.file("target/real.que")), "");
    EXPECT_EQ(filesIn(dir.file("target")), std::vector<std::string>{"real.que"});
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"target", "tknewu.que"}));

    // The target on another file system (a tmpfs).
    std::string far = "/dev/shm/question-link-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || mkdtemp(far.data()) == nullptr)
        GTEST_SKIP() << "no /dev/shm for a second file system";
    writeFile(far + "/far.que", "OLD\r\n");
    std::filesystem::create_symlink(far + "/far.que", dir.file("far.que"));
    run = launch({}, "far.que\n" + declined(), dir.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("far.que")));
    EXPECT_EQ(readFile(far + "/far.que"), "");
    EXPECT_EQ(filesIn(far), std::vector<std::string>{"far.que"});
    std::filesystem::remove_all(far);
}

// The file keeps the name its directory holds: wine's directories are
// case-sensitive, and a board that opens TKNEWU.QUE must find it.
TEST(NamesOnWindows, ReplacingKeepsTheNamesLettersAsTheDirectoryHoldsThem) {
    ScratchDirectory dir;
    writeFile(dir.file("TKNEWU.QUE"), "OLD\r\n");
    const RunResult run = launch({}, "tknewu.que\n" + declined(), dir.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"TKNEWU.QUE"});
    EXPECT_EQ(readFile(dir.file("TKNEWU.QUE")), "");
}

// The system's device names with nothing behind them: CON with no console
// (the run's streams are files), and a serial port the prefix has no device
// for. Each is "Device unavailable", as a named device that is not there.
TEST(NamesOnWindows, ADeviceWithNothingBehindItIsUnavailable) {
    for (const char* name : {"CON", "con", "COM9", "LPT3"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "COM9" &&
            std::filesystem::exists(std::string(QUESTION_WINEPREFIX) + "/dosdevices/com9"))
            continue;
        ScratchDirectory dir;
        const RunResult run = launch({}, std::string(name) + "\n" + declined(), dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("Device unavailable"), std::string::npos) << run.output;
        EXPECT_NE(run.errors.find(std::string(name) + ": Device unavailable"), std::string::npos) << run.errors;
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace question::test
