// The live questionnaire is never at risk: where it must be written in place
// (a second link, an access list, an owner a new file cannot get, a
// directory that takes no new file, a file bound over its name) the run
// writes a staged copy and only its normal end writes that over the file;
// every other end, a signal at any moment included, leaves the file as it
// was and names what it kept. A script that does not fit the interview, and
// a file that something else changed meanwhile, replace nothing. The last
// step's faults (a full disk, a write or a sync that fails) leave the file
// old, new, or named as damaged with both copies on the disk and named.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/PseudoTerminal.h"

namespace question::test {
namespace {

namespace fs = std::filesystem;

const std::string binary = QUESTION_BINARY;
const std::string oldBytes = "OLD\r\nline2\r\n";
constexpr int introLines = 30;

std::string introLine(int i) {
    std::string text = "Introduction " + std::to_string(i) + ":";
    return text + std::string(40 - text.size(), '=');
}

// The answers after the path: `introLines` lines of introduction (42 bytes
// each in the file, so that blocks reach the disk during the run), every
// question declined, no closing text.
std::string answersAfterPath() {
    std::string input = "y\n" + std::to_string(introLines) + "\n";
    for (int i = 1; i <= introLines; ++i) input += introLine(i) + "\n";
    return input + answerKeys(blockAnswers() + Answers{"n"}, "\n");
}

int shell(const std::string& command) { return runProgram("/bin/sh", {.input = command + "\n"}).status; }

// The questionnaire these answers write, made at a new path.
const std::string& fullQuestionnaire() {
    static const std::string full = [] {
        ScratchDirectory dir;
        RunResult run = runProgram(binary, {.input = "new.que\n" + answersAfterPath(), .directory = dir.path()});
        return run.status == 0 ? readFile(dir.file("new.que")) : std::string();
    }();
    return full;
}

struct FileState {
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

void PrintTo(const FileState& s, std::ostream* out) {
    *out << "inode " << s.inode << " owner " << s.owner << ":" << s.group << " mode " << std::oct << s.mode << std::dec
         << " links " << s.links;
}

FileState stateOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return {status.st_ino, status.st_uid, status.st_gid, status.st_mode & 07777, status.st_nlink};
}

// An access list that lets one more user read (the owner's, the group's
// and the others' entries of mode 0644, the named user, the mask), written
// as the system keeps it; false where the file system keeps none.
bool giveAccessList(const std::string& path, std::uint32_t reader) {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t noId = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 6, noId}, {0x02, 4, reader}, {0x04, 6, noId}, {0x10, 6, noId}, {0x20, 4, noId}};
    std::string list(4, '\0');
    list[0] = 2;  // the version of the format
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}

std::string accessListOf(const std::string& path) {
    char list[256];
    ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", list, sizeof list);
    return size > 0 ? std::string(list, static_cast<std::size_t>(size)) : std::string();
}

// A user of the sysop's own and the board's group, made for the test and
// removed after it (needs root).
struct SharedGroup {
    SharedGroup() {
        static int count = 0;
        const std::string tag = std::to_string(getpid()) + "x" + std::to_string(++count);
        user = "qs" + tag;
        group = "qb" + tag;
        made = shell("groupadd " + group + " && useradd -M -N -g users -s /bin/false " + user + " && usermod -aG " +
                     group + " " + user + " 2>/dev/null") == 0;
        if (!made) return;
        RunResult ids = runProgram(
            "/bin/sh", {.input = "id -u " + user + "; id -g " + user + "; getent group " + group + " | cut -d: -f3\n"});
        std::istringstream in(ids.output);
        in >> uid >> gid >> boardGid;
    }
    ~SharedGroup() {
        if (!user.empty()) shell("userdel " + user + " 2>/dev/null; groupdel " + group + " 2>/dev/null");
    }
    // The program run as the sysop, a member of the board's group.
    std::vector<std::string> runAs() const {
        return {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                "--groups=" + std::to_string(boardGid)};
    }
    std::string user, group;
    int uid = 0, gid = 0, boardGid = 0;
    bool made = false;
};

// A board's directory with its live questionnaire, set up as one of the
// cases that must be written in place. The run goes under setpriv when it
// needs a user of its own; TMPDIR is a directory of the test's.
struct Board {
    Board() {
        fs::permissions(dir.path(), fs::perms(0755));
        fs::create_directory(dir.file("board"));
        fs::create_directory(dir.file("tmp"));
        fs::permissions(dir.file("tmp"), fs::perms(01777));
        live = dir.file("board/live.que");
        writeFile(live, oldBytes);
    }
    ~Board() {
        if (bound) shell("umount '" + live + "'");
    }
    RunOptions options(std::string input) const {
        RunOptions run{
            .input = std::move(input), .directory = dir.file("board"), .environment = {{"TMPDIR", dir.file("tmp")}}};
        if (!runAs.empty()) {
            run.arguments = runAs;
            run.arguments.push_back(programCopy);
        }
        return run;
    }
    std::string program() const { return runAs.empty() ? binary : "/usr/bin/setpriv"; }

    ScratchDirectory dir;
    std::string live;
    std::vector<std::string> runAs;  // setpriv's options; empty: as the test's user
    std::string programCopy;         // the program where another user may run it
    bool bound = false;
    std::string expectedWhere;  // the start of the staged copy's line on standard error, "" when beside
    std::unique_ptr<SharedGroup> sysop;
};

struct InPlaceCase {
    const char* what;
    const char* why;
    // Makes the case; false where it cannot be made here.
    std::function<bool(Board&)> prepare;
};

const std::vector<InPlaceCase> inPlaceCases = {
    {"a second link", "it has another link, which a new file would not be",
     [](Board& b) {
         fs::create_hard_link(b.live, b.dir.file("board/other.que"));
         return true;
     }},
    {"an access list", "it has an access list, which a new file would not get",
     [](Board& b) { return giveAccessList(b.live, 65534); }},
    {"the board's file written through the board's group", "a new file cannot be given its owner, group and mode",
     [](Board& b) {
         b.sysop = std::make_unique<SharedGroup>();
         if (!b.sysop->made) return false;
         b.runAs = b.sysop->runAs();
         if (chown(b.dir.file("board").c_str(), 0, static_cast<gid_t>(b.sysop->boardGid)) != 0) return false;
         fs::permissions(b.dir.file("board"), fs::perms(02775));
         if (chown(b.live.c_str(), 65534, static_cast<gid_t>(b.sysop->boardGid)) != 0) return false;
         fs::permissions(b.live, fs::perms(0664));
         return true;
     }},
    {"a directory the user may not write", "the directory takes no new file from this user",
     [](Board& b) {
         b.runAs = {"--reuid=65534", "--regid=65534", "--clear-groups"};
         fs::permissions(b.live, fs::perms(0666));
         b.expectedWhere = "the new questionnaire is written first to " + b.dir.file("tmp") + "/live.que.partial-";
         return true;
     }},
    {"a file bound over its name", "it is mounted on its name, where no other file can be put",
     [](Board& b) {
         writeFile(b.dir.file("real.que"), oldBytes);
         if (shell("mount --bind '" + b.dir.file("real.que") + "' '" + b.live + "' 2>/dev/null") != 0) return false;
         b.bound = true;
         return true;
     }},
};

// The files a run left (beside the live file and under TMPDIR), by path.
std::vector<std::string> leftOver(const Board& b) {
    std::vector<std::string> left;
    for (const std::string& name : filesIn(b.dir.file("board")))
        if (name != "live.que" && name != "other.que") left.push_back(b.dir.file("board/" + name));
    for (const std::string& name : filesIn(b.dir.file("tmp"))) left.push_back(b.dir.file("tmp/" + name));
    return left;
}

// The files standard error names as kept ("kept in X, ..."), each once.
std::vector<std::string> namedKept(const std::string& errors) {
    std::vector<std::string> named;
    const std::regex kept(R"(kept in (\S+), (not )?complete)");
    for (auto it = std::sregex_iterator(errors.begin(), errors.end(), kept); it != std::sregex_iterator(); ++it)
        named.push_back((*it)[1]);
    return named;
}

struct Programs {
    Programs() {
        fs::permissions(dir.path(), fs::perms(0755));
        copy = dir.file("question");
        fs::copy_file(binary, copy);
        fs::permissions(copy, fs::perms(0755));
    }
    ScratchDirectory dir;
    std::string copy;
};

// Every in-place case, with the ends a run can have: the normal end, SIGINT
// at the first question, and SIGINT, SIGTERM, SIGHUP and SIGKILL at a random
// line of the interview. The live file holds the old bytes until the normal
// end and the complete new ones after it, and keeps its inode, owner, group,
// mode, links and access list; the lines name every file kept, which holds
// what was written so far; nothing else is left behind.
TEST(LiveFileRun, EveryEndOfEveryInPlaceCaseKeepsTheLiveFileWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "the cases need files of other owners and users of their own, made as root";
    const std::string& full = fullQuestionnaire();
    ASSERT_GT(full.size(), 1024u);
    Programs programs;
    std::mt19937 random(std::random_device{}());
    struct End {
        const char* what;
        int signal;  // 0: the normal end
        bool atFirstQuestion;
    };
    const std::vector<End> ends = {{"the normal end", 0, false}, {"SIGINT at the first question", SIGINT, true},
                                   {"SIGINT", SIGINT, false},    {"SIGTERM", SIGTERM, false},
                                   {"SIGHUP", SIGHUP, false},    {"SIGKILL", SIGKILL, false}};
    for (const InPlaceCase& c : inPlaceCases) {
        for (const End& end : ends) {
            const int line = 1 + static_cast<int>(random() % introLines);
            SCOPED_TRACE(
                std::string(c.what) + ", " + end.what +
                (end.signal && !end.atFirstQuestion ? " after introduction line " + std::to_string(line) : ""));
            Board b;
            b.programCopy = programs.copy;
            if (!c.prepare(b)) {
                std::cout << "not made here: " << c.what << "\n";
                break;
            }
            const FileState before = stateOf(b.live);
            const std::string list = accessListOf(b.live);
            std::string input = "live.que\n" + answersAfterPath();
            RunOptions options = b.options(input);
            if (end.signal) {
                // The run waits for more input where the signal comes.
                const std::string shown = end.atFirstQuestion ? "prompting the user for information:" : introLine(line);
                options.input =
                    input.substr(0, input.find(shown) == std::string::npos ? input.find('\n') + 1
                                                                           : input.find(shown) + shown.size() + 1);
                options.keepInputOpen = true;
                options.signalWhenOutput = shown;
                options.signal = end.signal;
            }
            RunResult run = runProgram(b.program(), options);
            const std::string written = readFile(b.live);
            EXPECT_EQ(run.errors.find("question: live.que: written in place: " + std::string(c.why)), 0u) << run.errors;
            if (!b.expectedWhere.empty()) {
                EXPECT_NE(run.errors.find(b.expectedWhere), std::string::npos) << run.errors;
            }
            if (end.signal == 0) {
                EXPECT_EQ(run.status, 0) << run.errors;
                EXPECT_EQ(written, full);
                EXPECT_TRUE(leftOver(b).empty()) << leftOver(b).front();
            } else {
                EXPECT_EQ(run.status, 128 + end.signal) << run.errors;
                EXPECT_EQ(written, oldBytes) << "the live file is as it was";
                std::vector<std::string> named = namedKept(run.errors);
                for (const std::string& kept : named) {
                    const std::string bytes = readFile(kept);
                    EXPECT_EQ(bytes, full.substr(0, bytes.size())) << kept << " holds what was written";
                }
                std::vector<std::string> left = leftOver(b);
                if (end.signal == SIGKILL) {
                    EXPECT_LE(left.size(), 1u);
                    for (const std::string& kept : left) {
                        const std::string bytes = readFile(kept);
                        EXPECT_EQ(bytes, full.substr(0, bytes.size())) << kept;
                    }
                } else {
                    EXPECT_EQ(left, named) << run.errors;
                }
                if (end.atFirstQuestion) {
                    EXPECT_TRUE(left.empty()) << "nothing was written yet";
                }
            }
            if (fs::exists(b.dir.file("board/other.que"))) {
                EXPECT_EQ(readFile(b.dir.file("board/other.que")), written) << "the other link is the same file";
            }
            EXPECT_EQ(stateOf(b.live), before);
            EXPECT_EQ(accessListOf(b.live), list);
        }
    }
}

// The same runs killed at every moment of the interview by SIGKILL, ten
// times over: the live file is never anything but the old questionnaire.
TEST(LiveFileRun, KillAtAnyMomentNeverTouchesTheLiveFile) {
    const std::string& full = fullQuestionnaire();
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 10; ++round) {
        const int line = 1 + static_cast<int>(random() % introLines);
        SCOPED_TRACE("after introduction line " + std::to_string(line));
        Board b;
        fs::create_hard_link(b.live, b.dir.file("board/other.que"));
        const std::string input = "live.que\n" + answersAfterPath();
        RunOptions options = b.options(input.substr(0, input.find(introLine(line)) + 41));
        options.keepInputOpen = true;
        options.signalWhenOutput = introLine(line);
        options.signal = SIGKILL;
        RunResult run = runProgram(b.program(), options);
        EXPECT_EQ(run.status, 128 + SIGKILL);
        EXPECT_EQ(readFile(b.live), oldBytes);
        for (const std::string& kept : leftOver(b)) {
            const std::string bytes = readFile(kept);
            EXPECT_EQ(bytes, full.substr(0, bytes.size())) << kept;
        }
    }
}

// ---------------------------------------------------------------------------
// A script that does not fit the interview

// A live questionnaire with most questions asked, and the script that
// --answers gives for it, one line per answer.
struct LiveWithScript {
    LiveWithScript() {
        const Answers answers = Answers{"live.que", "n"} +
                                blockAnswers({{Entry::FullName, {"1", "2"}},
                                              {Entry::StreetAddress, {"y", "1"}},
                                              {Entry::VoicePhone, {"y", "2"}},
                                              {Entry::Comments, {"y", "1"}}}) +
                                Answers{"y", "1", "Thank you.", ""};
        RunResult made = runProgram(binary, {.input = answerKeys(answers, "\n"), .directory = dir.path()});
        ok = made.status == 0;
        original = readFile(dir.file("live.que"));
        RunResult printed = runProgram(binary, {.arguments = {"--answers", "live.que"}, .directory = dir.path()});
        ok = ok && printed.status == 0;
        std::istringstream in(printed.output);
        for (std::string line; std::getline(in, line);) script.push_back(line);
    }
    std::string joined(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    // The script with its first "N" answer after the introduction turned
    // into "Y": the question that follows it is now asked, and takes the
    // next line's answer, as a shifted script does. Empty lines after it
    // let the shifted run reach its end.
    std::vector<std::string> shifted() const {
        std::vector<std::string> lines = script;
        for (std::size_t i = 3; i < lines.size(); ++i)
            if (lines[i] == "N") {
                lines[i] = "Y";
                refusedAt = static_cast<long>(i) + 2;  // the menu takes the next "N": refused
                break;
            }
        lines.insert(lines.end(), 12, "");
        return lines;
    }
    ScratchDirectory dir;
    std::string original;
    std::vector<std::string> script;
    mutable long refusedAt = 0;
    bool ok = false;
};

std::optional<std::string> partialBeside(const std::string& directory, const std::string& of = "live.que") {
    std::optional<std::string> found;
    for (const std::string& name : filesIn(directory))
        if (name.starts_with(of + ".partial-")) {
            if (found) return std::nullopt;
            found = directory + "/" + name;
        }
    return found;
}

// The shifted script over the live file: the run goes on as the PC's would,
// the old file stays, the complete new one is kept beside it and named with
// the command that puts it in place, status 1. The same script to a new path
// writes it, status 1, with the line that says why.
TEST(LiveFileRun, ShiftedScriptKeepsTheLiveFileAndWritesANewOne) {
    LiveWithScript l;
    ASSERT_TRUE(l.ok);
    std::vector<std::string> shifted = l.shifted();
    ASSERT_GT(l.refusedAt, 0);
    RunResult run = runProgram(binary, {.input = l.joined(shifted), .directory = l.dir.path()});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(readFile(l.dir.file("live.que")), l.original);
    std::optional<std::string> kept = partialBeside(fs::canonical(l.dir.path()).string());
    ASSERT_TRUE(kept);
    const std::string live = fs::canonical(l.dir.file("live.que")).string();
    const std::string why = "input line " + std::to_string(l.refusedAt) + " was refused";
    const std::string line = "question: " + shifted[0] + ": kept as it was: " + why +
                             ", so the script does not fit the interview; the new questionnaire is in " + *kept +
                             ", complete: mv -- " + *kept + " " + live + " puts it in place\n";
    EXPECT_TRUE(run.errors.ends_with(line)) << run.errors;
    EXPECT_EQ(run.output.find("partial"), std::string::npos) << "the transcript is the PC's";

    // The same script to a new path: written, and said.
    std::vector<std::string> toNew = shifted;
    toNew[0] = "new.que";
    RunResult fresh = runProgram(binary, {.input = l.joined(toNew), .directory = l.dir.path()});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_TRUE(fresh.errors.ends_with("question: new.que: " + why + ", so the script does not fit the interview\n"))
        << fresh.errors;
    EXPECT_EQ(readFile(l.dir.file("new.que")), readFile(*kept)) << "the kept file is what the run wrote";
}

// One line more than the interview asks, with text on it, does not fit;
// empty lines after the end do, and so does Enter everywhere with --from.
TEST(LiveFileRun, LinesLeftAtTheEndFitOnlyWhenEmpty) {
    LiveWithScript l;
    ASSERT_TRUE(l.ok);
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> arguments;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"an extra line with text", l.joined(l.script) + "\nBye.\n", {}, false},
        {"extra empty lines", l.joined(l.script) + "\n\n\n\n", {}, true},
        {"Enter everywhere with --from", std::string(4000, '\n'), {"--from", "live.que"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(l.dir.file("live.que"), l.original);
        for (const std::string& name : filesIn(l.dir.path()))
            if (name != "live.que") fs::remove(l.dir.file(name));
        struct stat before {};
        ASSERT_EQ(stat(l.dir.file("live.que").c_str(), &before), 0);
        RunResult run = runProgram(binary, {.arguments = c.arguments, .input = c.input, .directory = l.dir.path()});
        struct stat after {};
        ASSERT_EQ(stat(l.dir.file("live.que").c_str(), &after), 0);
        EXPECT_EQ(readFile(l.dir.file("live.que")), l.original) << "the same answers";
        if (c.fits) {
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
            EXPECT_FALSE(partialBeside(l.dir.path()));
            EXPECT_EQ(run.errors.find("does not fit"), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(after.st_ino, before.st_ino) << "kept as it was";
            EXPECT_TRUE(partialBeside(l.dir.path()));
            EXPECT_NE(run.errors.find("2 lines more than the interview asks"), std::string::npos) << run.errors;
        }
    }
}

// ---------------------------------------------------------------------------
// Lost updates: a run that waits at a question while something else changes
// the file it opened.

// Run A reads its answers from a FIFO, so that it waits at a question for as
// long as the test likes.
struct HeldRun {
    HeldRun(const std::string& directory, std::vector<std::string> arguments) : dir(directory) {
        fifo = directory + "/answers.fifo";
        mkfifo(fifo.c_str(), 0600);
        std::string command = "cd '" + directory + "' && exec '" + binary + "'";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        command += " <'" + fifo + "' >'" + directory + "/a.out' 2>'" + directory + "/a.err'";
        thread = std::thread([this, command] { result = runProgram("/bin/sh", {.input = command + "\n"}); });
        writer = open(fifo.c_str(), O_WRONLY);
    }
    ~HeldRun() {
        if (writer >= 0) close(writer);
        if (thread.joinable()) thread.join();
    }
    void send(const std::string& bytes) const {
        [[maybe_unused]] ssize_t ignored = write(writer, bytes.data(), bytes.size());
    }
    // Waits until standard output holds the text.
    bool waitForOutput(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (readFile(dir + "/a.out").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    RunResult finish() {
        close(writer);
        writer = -1;
        thread.join();
        result.errors = readFile(dir + "/a.err");
        return result;
    }
    std::string dir, fifo;
    std::thread thread;
    int writer = -1;
    RunResult result;
};

// Run A (--from live.que) waits at the first question while the file is
// replaced by another run, rewritten in place (also with the same size and
// modification time), removed, or replaced by a link to another file. At its
// normal end A leaves the file at the path as it is, keeps its own beside it
// and names it, status 1.
TEST(LiveFileRun, ARunNeverUndoesAChangeMadeMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> change;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"replaced by another run",
         [](const std::string& dir) {
             runProgram(binary, {.input = "live.que\n" + answerKeys(Answers{"n"} + blockAnswers() + Answers{"n"}, "\n"),
                                 .directory = dir});
         },
         false},
        {"rewritten in place",
         [](const std::string& dir) { writeFile(dir + "/live.que", "Something else entirely\r\n"); }, false},
        {"rewritten in place, same size and time",
         [](const std::string& dir) {
             struct stat before {};
             stat((dir + "/live.que").c_str(), &before);
             std::string bytes = readFile(dir + "/live.que");
             bytes[bytes.size() / 2] ^= 1;
             std::fstream out(dir + "/live.que", std::ios::in | std::ios::out | std::ios::binary);
             out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
             out.close();
             const timespec times[2] = {before.st_atim, before.st_mtim};
             utimensat(AT_FDCWD, (dir + "/live.que").c_str(), times, 0);
         },
         false},
        {"removed", [](const std::string& dir) { fs::remove(dir + "/live.que"); }, true},
        {"replaced by a link",
         [](const std::string& dir) {
             writeFile(dir + "/elsewhere.que", "ELSEWHERE\r\n");
             fs::create_symlink("elsewhere.que", dir + "/link.tmp");
             fs::rename(dir + "/link.tmp", dir + "/live.que");
         },
         false},
    };
    for (const Case& c : cases) {
        for (bool beforeOpen : {false, true}) {
            // Removed before the open, the path is a new file's.
            if (beforeOpen && c.removed) continue;
            SCOPED_TRACE(std::string(c.what) + (beforeOpen ? ", between the read and the path's Enter" : ""));
            LiveWithScript l;
            ASSERT_TRUE(l.ok);
            const std::string dir = fs::canonical(l.dir.path()).string();
            HeldRun a(dir, {"--from", "live.que"});
            if (beforeOpen) {
                ASSERT_TRUE(a.waitForOutput("questionnaire. (eg. c:\\tk\\work\\tknewu.que):"))
                    << readFile(dir + "/a.out");
                c.change(dir);
            }
            a.send("\n");  // the path's Enter: the file is opened
            ASSERT_TRUE(a.waitForOutput("prompting the user for information:")) << readFile(dir + "/a.out");
            if (!beforeOpen) c.change(dir);
            const std::string changed = c.removed ? "" : readFile(dir + "/live.que");
            a.send(std::string(l.script.size() + 2, '\n'));
            RunResult run = a.finish();
            EXPECT_EQ(run.status, 1) << run.errors;
            EXPECT_EQ(fs::exists(fs::symlink_status(dir + "/live.que")), !c.removed);
            if (!c.removed) {
                EXPECT_EQ(readFile(dir + "/live.que"), changed) << "the other change stands";
            }
            std::optional<std::string> kept = partialBeside(dir);
            if (!kept) kept = partialBeside(dir, "elsewhere.que");  // made beside the link's target
            ASSERT_TRUE(kept) << run.errors;
            EXPECT_EQ(readFile(*kept), l.original) << "A's questionnaire, whole";
            EXPECT_NE(
                run.errors.find("question: live.que: changed by something else since this run opened it; kept as it "
                                "is; the new questionnaire is in " +
                                *kept + ", complete"),
                std::string::npos)
                << run.errors;
        }
    }
}

// ---------------------------------------------------------------------------
// The last step's faults

// A file system that fills up while the last step writes the staged copy
// over the live file (a small tmpfs, filled while the run waits at its final
// key): the run reports the full disk, names the live file as damaged and
// both copies, which hold the new and the old questionnaire.
TEST(LiveFileRun, DiskThatFillsDuringTheLastStepNamesBothCopies) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    ScratchDirectory dir;
    const std::string mount = dir.file("mnt");
    fs::create_directory(mount);
    if (shell("mount -t tmpfs -o size=1m tmpfs '" + mount + "' 2>/dev/null") != 0) GTEST_SKIP() << "no tmpfs here";
    struct Unmount {
        std::string at;
        ~Unmount() { shell("umount '" + at + "'"); }
    } unmount{mount};
    writeFile(mount + "/live.que", oldBytes);
    fs::create_hard_link(mount + "/live.que", mount + "/other.que");
    // A closing text of 300 KiB: the staged copy takes it, the live file
    // must grow by as much.
    std::string closing;
    const int closingLines = 4000;
    for (int i = 0; i < closingLines; ++i) closing += std::string(76, 'c') + "\n";
    const std::string answers = "live.que\n" + answerKeys(Answers{"n"} + blockAnswers(), "\n") + "y\n" +
                                std::to_string(closingLines) + "\n" + closing;
    HeldRun run(mount, {});
    run.send(answers);
    ASSERT_TRUE(run.waitForOutput("Press any key to continue....")) << readFile(mount + "/a.err");
    // Room for the staged copy's last block and the old bytes' copy, not
    // for the live file's growth.
    struct statvfs room {};
    ASSERT_EQ(statvfs(mount.c_str(), &room), 0);
    const auto free = static_cast<std::size_t>(room.f_bavail) * room.f_frsize;
    ASSERT_GT(free, 64u * 1024);
    writeFile(mount + "/filler", std::string(free - 32 * 1024, 'f'));
    run.send("\n");
    RunResult result = run.finish();
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(readFile(mount + "/a.out").find("Disk full in module QUESTION"), std::string::npos);
    const std::regex named(R"(live\.que may be damaged: the new questionnaire is in (\S+); the old one is in (\S+): )"
                           R"(cp -- (\S+) (\S+) puts it back)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.errors, found, named)) << result.errors;
    EXPECT_EQ(readFile(found[2]), oldBytes);
    EXPECT_EQ(found[3], found[2]);
    const std::string newBytes = readFile(found[1]);
    EXPECT_GT(newBytes.size(), 300u * 1024);
    EXPECT_TRUE(newBytes.ends_with(std::string(76, 'c') + "\r\n"));
    EXPECT_NE(result.errors.find("which keeps no file across a restart"), std::string::npos) << result.errors;
}

// strace's fault injection into the last step's writes and syncs over the
// live file: a write refused leaves it old, a sync refused leaves it new but
// unconfirmed; either way it is named as damaged, with both copies named.
TEST(LiveFileRun, FailedWriteOrSyncInTheLastStepNamesBothCopies) {
    if (shell("strace -f -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
    const std::string& full = fullQuestionnaire();
    struct Case {
        const char* what;
        std::string injection;
        bool liveIsNew;
        const char* report;
    };
    // The last step's calls in order: the staged copy's fsync, its
    // directory's, then the old bytes' copy (one pwrite, its fsync, its
    // directory's), then the live file's pwrite and fsync.
    const std::vector<Case> cases = {
        {"the write over the live file", "inject=pwrite64:error=ENOSPC:when=2", false, "Disk full"},
        {"the live file's sync", "inject=fsync:error=EIO:when=5", true, "Device I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        writeFile(dir.file("live.que"), oldBytes);
        fs::create_hard_link(dir.file("live.que"), dir.file("other.que"));
        RunResult run =
            runProgram("/usr/bin/strace", {.arguments = {"-f", "-o", "/dev/null", "-e", c.injection, binary},
                                           .input = "live.que\n" + answersAfterPath(),
                                           .directory = dir.path(),
                                           .environment = {{"ASAN_OPTIONS", "detect_leaks=0"}}});
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.output.find(std::string(c.report) + " in module QUESTION"), std::string::npos);
        EXPECT_EQ(readFile(dir.file("live.que")), c.liveIsNew ? full : oldBytes);
        const std::regex named(
            R"(live\.que may be damaged: the new questionnaire is in (\S+); the old one is in (\S+): )");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(run.errors, found, named)) << run.errors;
        EXPECT_EQ(readFile(found[1]), full);
        EXPECT_EQ(readFile(found[2]), oldBytes);
        // The screen names them too.
        EXPECT_NE(run.output.find("may be damaged: the new questionnaire is in " + found[1].str()), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Standard error on the screen's terminal

// Whether what the terminal was sent leaves its cursor at the start of a row:
// after a line end, or after a move to a row's first column, with nothing
// but the modes of the restore after it.
bool startsARow(const std::string& sent) {
    static const std::regex rowStart("(\r\n|\x1b\\[[0-9]+H)(\x1b[>=]|\x1b\\[[0-9;?]*[a-zA-Z]|\x1b\\[[0-9]+ q)*$");
    return std::regex_search(sent, rowStart);
}

// With standard error the terminal the screen is drawn on, the lines the
// screen never showed come after the terminal is restored, each on a row of
// its own: why the file is written in place, at the normal end and after a
// break, whose kept file the screen names.
TEST(LiveFileRun, LinesTheScreenNeverShowedComeAfterTheRestore) {
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "Ctrl-C" : "the normal end");
        ScratchDirectory dir;
        writeFile(dir.file("live.que"), oldBytes);
        fs::create_hard_link(dir.file("live.que"), dir.file("other.que"));
        PseudoTerminal terminal;
        pid_t child = terminal.start(binary, dir.path());
        ASSERT_TRUE(terminal.waitForOutput("questionnaire. (eg. c:\\tk\\work\\tknewu.que):")) << terminal.output();
        terminal.send("live.que\r");
        ASSERT_TRUE(terminal.waitForOutput("prompting the user for information:")) << terminal.output();
        terminal.send("y\r");
        ASSERT_TRUE(terminal.waitForOutput("How many lines")) << terminal.output();
        terminal.send("1\r");
        terminal.send("first\r");
        ASSERT_TRUE(terminal.waitForOutput("Please enter option:")) << terminal.output();
        if (broken) {
            terminal.send("\x03");
            ASSERT_TRUE(terminal.waitForOutput("Hit any key to return to system")) << terminal.output();
            terminal.send("q");
        } else {
            terminal.send(answerKeys(blockAnswers() + Answers{"n"}, "\r"));
            ASSERT_TRUE(terminal.waitForOutput("Press any key to continue....")) << terminal.output();
            terminal.send("q");
        }
        EXPECT_EQ(waitForChild(child), broken ? 130 : 0);
        terminal.readRest();
        const std::string& out = terminal.output();
        const std::string line =
            "question: live.que: written in place: it has another link, which a new file would not be\r\n";
        const std::size_t at = out.rfind(line);
        ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
        const std::string last = broken ? "Hit any key to return to system" : "Press any key to continue....";
        EXPECT_GT(at, out.rfind(last)) << "after the screen's last text";
        EXPECT_TRUE(startsARow(out.substr(0, at))) << testing::PrintToString(out.substr(at > 200 ? at - 200 : 0, 200));
        EXPECT_EQ(out.find("\x1b", at), std::string::npos) << "after the restore, nothing more is drawn";
        if (broken) {
            EXPECT_NE(out.find("is unchanged; what was written is in "), std::string::npos);
            EXPECT_EQ(readFile(dir.file("live.que")), oldBytes);
        } else {
            EXPECT_EQ(readFile(dir.file("live.que")), readFile(dir.file("other.que")));
            EXPECT_NE(readFile(dir.file("live.que")), oldBytes);
        }
    }
}

}  // namespace
}  // namespace question::test
