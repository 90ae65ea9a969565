// The built program over a questionnaire that already exists: the file at
// the path changes once, at the normal end, by a rename; every other end
// leaves it as it was and keeps the run's output beside it under a name the
// screen gives. Permission bits, owner and symbolic links survive; where a
// new file could not keep who may read the old one, or the directory takes
// none, the file itself is written over at the normal end (LiveFileRunTest
// holds those cases to every end). A whole disk is refused.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Tmux.h"

namespace question::test {
namespace {

namespace fs = std::filesystem;

const std::string binary = QUESTION_BINARY;
const std::string oldBytes = "OLD\r\nline2\r\n";

// The sysop's answers: `introLines` lines of 40 bytes before the questions
// (42 in the file each), then every question declined and no closing text.
std::string introductionThenDeclined(int introLines) {
    std::string input = "y\n" + std::to_string(introLines) + "\n";
    for (int i = 1; i <= introLines; ++i) {
        std::string text = "Introduction " + std::to_string(i) + ":";
        input += text + std::string(40 - text.size(), '=') + "\n";
    }
    return input + answerKeys(blockAnswers() + Answers{"n"}, "\n");
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file kept beside `name`, if there is exactly one such file.
std::optional<std::string> keptBeside(const std::string& directory, const std::string& name) {
    const std::regex pattern(std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") +
                             R"(\.partial-[0-9]+-[a-z0-9]{6})");
    std::optional<std::string> found;
    for (const std::string& entry : namesIn(directory)) {
        if (!std::regex_match(entry, pattern)) continue;
        if (found) return std::nullopt;
        found = entry;
    }
    return found;
}

// The screen's line that names the file kept by an early end; `complete`:
// the end came at the final key wait, and the line gives the command that
// puts the file in place (a rename over `target`, the file a link leads to).
std::string keptLine(const std::string& path, const std::string& kept, bool complete = false,
                     const std::string& target = "") {
    return path + " is unchanged; what was written is in " + kept +
           (complete ? ", complete: mv -- " + kept + " " + (target.empty() ? path : target) + " puts it in place"
                     : ", not complete (the run ended before its last answer)");
}

struct Ending {
    const char* what;
    std::string input;  // after the path
    int status;
    std::optional<rlim_t> fileSizeLimit = std::nullopt;
    std::size_t written = 0;  // bytes the run wrote: the whole questionnaire when 0
};

// Every end of a batch run, with and without an old file at the path: the
// bytes of the path, of the kept file, and that nothing else is left.
TEST(ReplacementRun, EachEndOfARunWithAndWithoutAnOldFile) {
    ScratchDirectory reference;
    RunResult whole =
        runProgram(binary, {.input = "live.que\n" + introductionThenDeclined(30), .directory = reference.path()});
    ASSERT_EQ(whole.status, 0) << whole.output;
    const std::string full = readFile(reference.file("live.que"));
    ASSERT_EQ(full.size(), 30u * 42);

    const std::vector<Ending> endings = {
        {"normal end", introductionThenDeclined(30), 0},
        // Twenty lines are answered, 512 of their 840 bytes already written.
        {"a break", introductionThenDeclined(30).substr(0, 5 + 20 * 41) + "\x03", 130, std::nullopt, 20 * 42},
        {"end of input after the path", "", 1, std::nullopt, 0},
        {"a full disk", introductionThenDeclined(30), 1, rlim_t{1000}, 1000},
    };
    for (bool oldFile : {true, false}) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(ending.what) + (oldFile ? ", over an old file" : ", a new file"));
            ScratchDirectory dir;
            if (oldFile) writeFile(dir.file("live.que"), oldBytes);
            RunResult run = runProgram(
                binary,
                {.input = "live.que\n" + ending.input, .directory = dir.path(), .fileSizeLimit = ending.fileSizeLimit});
            EXPECT_EQ(run.status, ending.status) << run.output.substr(run.output.size() - 200);
            std::size_t written = ending.status == 0 ? full.size() : ending.written;
            const std::string wrote = full.substr(0, written);
            std::optional<std::string> kept = keptBeside(dir.path(), "live.que");
            if (!oldFile || ending.status == 0) {
                EXPECT_EQ(readFile(dir.file("live.que")), wrote);
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"live.que"});
                EXPECT_EQ(run.output.find(" is unchanged; "), std::string::npos);
            } else if (written == 0) {
                EXPECT_EQ(readFile(dir.file("live.que")), oldBytes);
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"live.que"}) << "nothing written, nothing kept";
            } else {
                EXPECT_EQ(readFile(dir.file("live.que")), oldBytes);
                ASSERT_TRUE(kept);
                EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"live.que", *kept}));
                EXPECT_EQ(readFile(dir.file(*kept)), wrote);
                EXPECT_TRUE(run.output.ends_with("\r\n" + keptLine(dir.file("live.que"), dir.file(*kept)) + "\r\n"))
                    << run.output.substr(run.output.size() - 200);
            }
        }
    }
}

// In a terminal, mid-run: more than a block has been written, yet the path
// still holds the old bytes. Then Ctrl-C, SIGTERM or SIGKILL ends the run.
TEST(ReplacementRun, MidRunThePathHoldsTheOldFileAndEveryEndKeepsIt) {
    struct Case {
        const char* what;
        std::function<void(TmuxSession&)> end;
        int status;
        std::size_t kept;  // bytes in the kept file: all typed, or only the blocks written
    };
    const std::vector<Case> cases = {
        {"Ctrl-C", [](TmuxSession& tmux) { tmux.sendKeys({"C-c"}); }, 130, 15 * 42},
        {"SIGTERM", [](TmuxSession& tmux) { kill(tmux.programPid(), SIGTERM); }, 143, 15 * 42},
        {"SIGKILL", [](TmuxSession& tmux) { kill(tmux.programPid(), SIGKILL); }, 128 + SIGKILL, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        writeFile(dir.file("live.que"), oldBytes);
        TmuxSession tmux(binary, dir.path());
        ASSERT_TRUE(tmux.waitForText("questionnaire. (eg. c:\\tk\\work\\tknewu.que):")) << tmux.dump();
        tmux.type("live.que");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitForText("prompting the user for information:")) << tmux.dump();
        tmux.sendKeys({"y", "Enter"});
        ASSERT_TRUE(tmux.waitForText("How many lines of text would you like to enter:")) << tmux.dump();
        tmux.sendKeys({"20", "Enter"});
        std::string typed;
        for (int i = 1; i <= 15; ++i) {
            std::string text = "Line " + std::to_string(i) + " ";
            text += std::string(40 - text.size(), '-');
            typed += text + "\r\n";
            tmux.type(text);
            tmux.sendKeys({"Enter"});
            ASSERT_TRUE(tmux.waitForText(text)) << tmux.dump();
        }
        // A sixteenth line begun shows that the fifteenth has been taken.
        tmux.type("Line 16");
        ASSERT_TRUE(tmux.waitForText("Line 16")) << tmux.dump();

        std::optional<std::string> kept = keptBeside(dir.path(), "live.que");
        ASSERT_TRUE(kept) << "the new file is made at the open";
        EXPECT_EQ(readFile(dir.file(*kept)), typed.substr(0, 512));
        EXPECT_EQ(readFile(dir.file("live.que")), oldBytes) << "a caller mid-run is played the old questionnaire";
        EXPECT_EQ(fs::status(dir.file(*kept)).permissions() & fs::perms::all, fs::perms(0644)) << "given the old mode";

        c.end(tmux);
        if (c.status == 130) {
            ASSERT_TRUE(tmux.waitForText("Hit any key to return to system")) << tmux.dump();
            tmux.sendKeys({"q"});
        }
        EXPECT_EQ(tmux.waitForExit(), c.status) << tmux.dump();
        EXPECT_EQ(readFile(dir.file("live.que")), oldBytes);
        ASSERT_EQ(keptBeside(dir.path(), "live.que"), kept);
        EXPECT_EQ(readFile(dir.file(*kept)), typed.substr(0, c.kept));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"live.que", *kept}));
        // The name says whose run left it.
        if (c.status != 128 + SIGKILL) {
            const std::string line = keptLine(dir.file("live.que"), dir.file(*kept));
            EXPECT_TRUE(tmux.waitFor([&](const std::vector<std::string>& rows) {
                std::string joined;
                for (const auto& row : rows) joined += row;
                return joined.find(line) != std::string::npos;
            })) << tmux.dump();
        }
    }
}

// Owner, group and permission bits of the old file are the new file's; a
// symbolic link stays a link, and the file it names is the one replaced.
TEST(ReplacementRun, OwnerModeAndLinksAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
    ScratchDirectory dir;
    fs::create_directory(dir.file("board"));
    writeFile(dir.file("board/real.que"), oldBytes);
    ASSERT_EQ(chown(dir.file("board/real.que").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir.file("board/real.que").c_str(), 0640), 0);
    fs::create_symlink("board/real.que", dir.file("live.que"));

    RunResult run = runProgram(binary, {.input = "live.que\n" + introductionThenDeclined(2), .directory = dir.path()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(dir.file("live.que")));
    EXPECT_EQ(fs::read_symlink(dir.file("live.que")), "board/real.que");
    EXPECT_EQ(readFile(dir.file("board/real.que")).size(), 2u * 42);
    struct stat status {};
    ASSERT_EQ(stat(dir.file("board/real.que").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"board", "live.que"}));
    EXPECT_EQ(namesIn(dir.file("board")), std::vector<std::string>{"real.que"});
}

// Gives a file (or, as the default for new files, a directory) an access
// control list that lets one more user read: the owner's, the group's and
// the others' entries of mode 0644, the named user, and the mask. False where
// the file system keeps no such lists.
bool giveAccessList(const std::string& path, const char* attribute, std::uint32_t reader) {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t noId = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 6, noId}, {0x02, 4, reader}, {0x04, 4, noId}, {0x10, 4, noId}, {0x20, 4, noId}};
    std::string list(4, '\0');
    list[0] = 2;  // the version of the format
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return setxattr(path.c_str(), attribute, list.data(), list.size(), 0) == 0;
}

bool hasAccessList(const std::string& path) {
    return getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

struct InPlace {
    const char* what;
    // False where the case cannot be made on this file system.
    std::function<bool(const ScratchDirectory&)> prepare;
    bool unprivileged;
};

// Where a new file could not keep who may read the old one, or the
// directory takes no new file, the old file is written in place, as before.
TEST(ReplacementRun, WrittenInPlaceWhereANewFileWouldChangeWhoMayReadIt) {
    if (geteuid() != 0) GTEST_SKIP() << "the cases need files of other owners, made as root";
    const std::vector<InPlace> cases = {
        {"a second link",
         [](const ScratchDirectory& dir) {
             fs::create_hard_link(dir.file("live.que"), dir.file("other.que"));
             return true;
         },
         false},
        {"a file of another owner that the user may write",
         [](const ScratchDirectory& dir) {
             fs::permissions(dir.file("live.que"), fs::perms(0666));
             return true;
         },
         true},
        {"a writable file in a directory the user may not write",
         [](const ScratchDirectory& dir) {
             fs::permissions(dir.path(), fs::perms(0755));
             return chown(dir.file("live.que").c_str(), 65534, 65534) == 0;
         },
         true},
        {"an access list",
         [](const ScratchDirectory& dir) {
             return giveAccessList(dir.file("live.que"), "system.posix_acl_access", 65534);
         },
         false},
        {"a directory whose default access list a new file would get",
         [](const ScratchDirectory& dir) { return giveAccessList(dir.path(), "system.posix_acl_default", 65534); },
         false},
    };
    ScratchDirectory programs;
    fs::permissions(programs.path(), fs::perms(0755));
    const std::string program = programs.file("question");
    fs::copy_file(binary, program);
    fs::permissions(program, fs::perms(0755));
    for (const InPlace& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        fs::permissions(dir.path(), fs::perms(0777));
        writeFile(dir.file("live.que"), oldBytes);
        if (!c.prepare(dir)) {
            std::cout << "not made on this file system: " << c.what << "\n";
            continue;
        }
        const bool listed = hasAccessList(dir.file("live.que"));
        const std::vector<std::string> before = namesIn(dir.path());
        RunOptions options{.input = "live.que\n" + introductionThenDeclined(2), .directory = dir.path()};
        if (c.unprivileged) options.userId = 65534;
        RunResult run = runProgram(program, options);
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        const std::string written = readFile(dir.file("live.que"));
        EXPECT_EQ(written.size(), 2u * 42);
        EXPECT_EQ(namesIn(dir.path()), before) << "no new file was made";
        if (fileExists(dir.file("other.que"))) {
            EXPECT_EQ(readFile(dir.file("other.que")), written);
        }
        EXPECT_EQ(hasAccessList(dir.file("live.que")), listed) << "who may read it is as before";
    }
}

// A whole disk named as the path: refused at the open, before a byte is
// written (it would otherwise get the questionnaire over its first blocks).
TEST(ReplacementRun, LoopDeviceIsRefusedWithNothingWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "setting up a loop device needs root";
    ScratchDirectory dir;
    const std::string image = dir.file("disk.img");
    writeFile(image, std::string(65536, 'Z'));
    RunResult setUp = runProgram("/bin/sh", {.input = "exec losetup --find --show '" + image + "' 2>/dev/null\n"});
    std::string device = setUp.output.substr(0, setUp.output.find('\n'));
    if (setUp.status != 0 || !device.starts_with("/dev/loop")) GTEST_SKIP() << "no loop device can be set up here";

    RunResult run =
        runProgram(binary, {.input = device + "\n" + introductionThenDeclined(30), .directory = dir.path()});
    runProgram("/bin/sh", {.input = "exec losetup -d '" + device + "'\n"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("\r\nPath/File access error in module QUESTION at address "), std::string::npos)
        << run.output.substr(run.output.size() - 200);
    EXPECT_EQ(run.output.find("Introduction 1:"), std::string::npos) << "refused before any question";
    EXPECT_EQ(readFile(image), std::string(65536, 'Z'));
}

// ---------------------------------------------------------------------------
// Real faults around the replacement.

// Runs a shell command as the test's set-up; its status.
int setUp(const std::string& command) { return runProgram("/bin/sh", {.input = command + "\n"}).status; }

// A small ext4 file system of its own, on a loop device, mounted at `mount`
// for the test's length. Needs root and a loop device.
struct SmallFileSystem {
    SmallFileSystem(const ScratchDirectory& dir, const std::string& options)
        : image(dir.file("disk.img")), mount(dir.file("mnt")) {
        fs::create_directory(mount);
        mounted = setUp("truncate -s 8M '" + image + "' && mkfs.ext4 -q -F " + options + " '" + image +
                        "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + mount + "' 2>/dev/null") == 0;
    }
    ~SmallFileSystem() {
        if (mounted) setUp("umount '" + mount + "'");
    }
    std::string file(const std::string& name) const { return mount + "/" + name; }
    std::string image;
    std::string mount;
    bool mounted = false;
};

// A file system out of inodes: the new file cannot be made, so the open is
// refused before a byte is written, and the old questionnaire stays whole;
// nothing is left beside it.
TEST(ReplacementRun, FileSystemOutOfInodesRefusesTheOpenAndKeepsTheOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    ScratchDirectory dir;
    SmallFileSystem disk(dir, "-N 64 -b 1024");
    if (!disk.mounted) GTEST_SKIP() << "no loop device or mkfs.ext4 here";
    writeFile(disk.file("q.que"), oldBytes);
    ASSERT_EQ(setUp("i=0; while touch '" + disk.file("") + "f'$i 2>/dev/null; do i=$((i+1)); done; [ $i -gt 0 ]"), 0);
    const std::vector<std::string> before = namesIn(disk.mount);

    RunResult run = runProgram(binary, {.input = "q.que\n" + introductionThenDeclined(30), .directory = disk.mount});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("q.que\r\n\r\nToo many files in module QUESTION at address "), std::string::npos)
        << run.output.substr(run.output.size() - 200);
    EXPECT_EQ(run.output.find("Introduction 1:"), std::string::npos) << "refused before any question";
    EXPECT_EQ(run.errors, "question: q.que: Too many files (No space left on device)\n");
    EXPECT_EQ(readFile(disk.file("q.que")), oldBytes);
    EXPECT_EQ(namesIn(disk.mount), before) << "nothing made beside it";
}

// The directory's sync after the rename fails (a fault injected by strace):
// the new questionnaire is in place, and the run says so on the screen and
// on standard error, with status 1.
TEST(ReplacementRun, FailureAfterTheRenameSaysTheNewFileIsInPlace) {
    if (setUp("strace -f -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
    ScratchDirectory reference;
    RunResult whole =
        runProgram(binary, {.input = "q.que\n" + introductionThenDeclined(30), .directory = reference.path()});
    ASSERT_EQ(whole.status, 0);
    const std::string full = readFile(reference.file("q.que"));

    struct Case {
        const char* what;
        std::vector<std::string> injection;  // strace's options
        std::string reason;
    };
    for (const Case& c :
         {Case{
              "the directory's fsync, the run's second", {"-e", "inject=fsync:error=EIO:when=2"}, "Input/output error"},
          Case{"the directory's open",
               {"-e", "trace=openat", "-e", "inject=openat:error=EMFILE"},
               "Too many open files"}}) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        writeFile(dir.file("q.que"), oldBytes);
        std::vector<std::string> arguments = {"-f", "-o", "/dev/null"};
        if (c.injection[1].starts_with("trace="))
            arguments.insert(arguments.end(), {"-P", fs::canonical(dir.path()).string()});
        arguments.insert(arguments.end(), c.injection.begin(), c.injection.end());
        arguments.push_back(binary);
        // The leak checker of a sanitized build cannot work under a tracer.
        RunResult run = runProgram("/usr/bin/strace", {.arguments = arguments,
                                                       .input = "q.que\n" + introductionThenDeclined(30),
                                                       .directory = dir.path(),
                                                       .environment = {{"ASAN_OPTIONS", "detect_leaks=0"}}});
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_EQ(readFile(dir.file("q.que")), full) << "the new questionnaire is in place";
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"q.que"});
        const std::string line = "\r\n" + dir.file("q.que") +
                                 " holds the new questionnaire; the disk did not confirm its directory entry\r\n";
        EXPECT_TRUE(run.output.ends_with(line)) << run.output.substr(run.output.size() - 200);
        EXPECT_NE(run.output.find("\r\nDevice I/O error in module QUESTION at address "), std::string::npos);
        EXPECT_EQ(run.errors, "question: q.que: Device I/O error (" + c.reason +
                                  "); the new questionnaire is in place, not confirmed on the disk\n");
    }
}

// A questionnaire that is a file bound over its name (mount --bind) cannot
// be replaced by a rename: this is found at the open, and the file is
// written in place, as standard error says.
TEST(ReplacementRun, BindMountedFileIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    ScratchDirectory dir;
    fs::create_directory(dir.file("src"));
    fs::create_directory(dir.file("dst"));
    writeFile(dir.file("src/real.que"), oldBytes);
    writeFile(dir.file("dst/q.que"), "");
    if (setUp("mount --bind '" + dir.file("src/real.que") + "' '" + dir.file("dst/q.que") + "' 2>/dev/null") != 0)
        GTEST_SKIP() << "no bind mount here";
    RunResult run =
        runProgram(binary, {.input = "q.que\n" + introductionThenDeclined(2), .directory = dir.file("dst")});
    setUp("umount '" + dir.file("dst/q.que") + "'");
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors,
              "question: q.que: written in place: it is mounted on its name, where no other file can be put\n");
    EXPECT_EQ(readFile(dir.file("src/real.que")).size(), 2u * 42) << "the bound file has the new questionnaire";
    EXPECT_EQ(namesIn(dir.file("src")), std::vector<std::string>{"real.que"});
    EXPECT_EQ(namesIn(dir.file("dst")), std::vector<std::string>{"q.que"});
}

// The user's extended attributes of the old file are the new file's.
TEST(ReplacementRun, UserAttributesAreKept) {
    ScratchDirectory dir;
    writeFile(dir.file("q.que"), oldBytes);
    if (setxattr(dir.file("q.que").c_str(), "user.board", "keep", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    struct stat before {};
    ASSERT_EQ(stat(dir.file("q.que").c_str(), &before), 0);
    RunResult run = runProgram(binary, {.input = "q.que\n" + introductionThenDeclined(2), .directory = dir.path()});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    struct stat after {};
    ASSERT_EQ(stat(dir.file("q.que").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a new file";
    char value[16] = {};
    EXPECT_EQ(getxattr(dir.file("q.que").c_str(), "user.board", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "keep");
}

// The questionnaire's directory reached through a link that is changed
// while the run waits: the run keeps to the directory it opened at the
// start. An early end names the file kept there; at the normal end the path
// leads to another file than the one opened, so nothing is replaced: the new
// questionnaire is kept beside the old one and named, status 1, and the
// directory the link now names is not touched.
TEST(ReplacementRun, DirectoryLinkChangedDuringTheRunKeepsToTheDirectoryOpened) {
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "the normal end" : "Ctrl-C");
        ScratchDirectory dir;
        fs::create_directory(dir.file("real1"));
        fs::create_directory(dir.file("real2"));
        writeFile(dir.file("real1/q.que"), oldBytes);
        writeFile(dir.file("real2/q.que"), "OTHER\r\n");
        fs::create_directory_symlink("real1", dir.file("d"));
        TmuxSession tmux(binary, dir.path());
        ASSERT_TRUE(tmux.waitForText("questionnaire. (eg. c:\\tk\\work\\tknewu.que):")) << tmux.dump();
        tmux.answer({"d/q.que", "y", "2", "first line"});
        ASSERT_TRUE(tmux.waitForText("first line")) << tmux.dump();
        fs::remove(dir.file("d"));
        fs::create_directory_symlink("real2", dir.file("d"));
        if (finish) {
            tmux.answer(Answers{"second line"} + blockAnswers() + Answers{"n", ""});
            EXPECT_EQ(tmux.waitForExit(), 1) << tmux.dump();
            EXPECT_EQ(readFile(dir.file("real1/q.que")), oldBytes);
            std::optional<std::string> kept = keptBeside(dir.file("real1"), "q.que");
            ASSERT_TRUE(kept);
            EXPECT_EQ(readFile(dir.file("real1/" + *kept)), "first line\r\nsecond line\r\n");
        } else {
            tmux.sendKeys({"C-c"});
            ASSERT_TRUE(tmux.waitForText("Hit any key to return to system")) << tmux.dump();
            tmux.sendKeys({"q"});
            EXPECT_EQ(tmux.waitForExit(), 130) << tmux.dump();
            EXPECT_EQ(readFile(dir.file("real1/q.que")), oldBytes);
            std::optional<std::string> kept = keptBeside(dir.file("real1"), "q.que");
            ASSERT_TRUE(kept);
            EXPECT_EQ(readFile(dir.file("real1/" + *kept)), "first line\r\n");
            const std::string where = fs::canonical(dir.file("real1")).string() + "/" + *kept;
            EXPECT_TRUE(tmux.waitFor([&](const std::vector<std::string>& rows) {
                std::string joined;
                for (const auto& row : rows) joined += row;
                return joined.find("is unchanged; what was written is in " + where) != std::string::npos;
            })) << tmux.dump();
        }
        EXPECT_EQ(readFile(dir.file("real2/q.que")), "OTHER\r\n");
        EXPECT_EQ(namesIn(dir.file("real2")), std::vector<std::string>{"q.que"});
    }
}

}  // namespace
}  // namespace question::test
