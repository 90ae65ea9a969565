// An existing questionnaire is replaced whole: the run writes a new file
// beside it that keeps its owner, group and mode, and only the run's own
// close renames it over the old one. A run that ends early leaves the old
// file as it was and keeps what it wrote under the name it reports. Where a
// new file could not keep who may read the old one, the file is written in
// place as the PC wrote it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "errors/RunTimeError.h"
#include "files/FileChannels.h"
#include "support/ChannelFixture.h"
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

const std::string path = "/work/live.que";
const std::string old = "OLD\r\nline2\r\n";
// The first name the memory files make beside it (process 1, count 1).
const std::string partial = "/work/live.que.partial-1-aaaaab";

// 600 bytes of lines: one 512-byte block reaches the file before the close.
std::string sixHundredBytes() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "12345678\r\n";
    return text;
}

struct ReplacementFixture : ChannelFixture {
    ReplacementFixture() {
        files.files[path] = old;
        files.facts[path] = FileFacts{.owner = 1000, .group = 100, .mode = 0640};
    }
    void writeSixHundredBytes() {
        for (int i = 0; i < 60; ++i) line("12345678");
    }
    // Every file of the tree but `path`.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& [name, content] : files.files)
            if (name != path) names.push_back(name);
        return names;
    }
};

TEST(FileReplacement, OldFileStaysWholeUntilTheCloseRenamesTheNewOneOverIt) {
    ReplacementFixture f;
    f.channels.openForOutput(path, 1);
    f.writeSixHundredBytes();
    EXPECT_EQ(f.files.files[path], old) << "a reader sees the old questionnaire, whole";
    EXPECT_EQ(f.files.files[partial], sixHundredBytes().substr(0, 512));
    f.channels.closeChannel(1);

    EXPECT_EQ(f.files.files[path], sixHundredBytes());
    EXPECT_TRUE(f.others().empty()) << f.others().front();
    FileFacts kept = f.files.facts[path];
    EXPECT_EQ(kept.owner, 1000u);
    EXPECT_EQ(kept.group, 100u);
    EXPECT_EQ(kept.mode, 0640u);
    EXPECT_TRUE(f.channels.keptFile().empty());
    EXPECT_EQ(f.files.openHandles(), 0);
    // The rest written, on the disk, then renamed, then the directory synced;
    // the old file is never cut.
    const std::vector<std::string>& log = f.files.log;
    auto at = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
    EXPECT_EQ(std::count(log.begin(), log.end(), "truncate"), 0);
    EXPECT_LT(at("write 88"), at("sync"));
    EXPECT_LT(at("sync"), at("rename " + partial + " " + path));
    EXPECT_LT(at("rename " + partial + " " + path), at("sync directory of " + path));
}

TEST(FileReplacement, NewFileIsCreatedInPlaceAsBefore) {
    ChannelFixture f;
    f.channels.openForOutput("/work/new.que", 1);
    f.line("a");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files, (std::map<std::string, std::string>{{"/work/new.que", "a\r\n"}}));
    EXPECT_EQ(f.files.log, (std::vector<std::string>{"open /work/new.que", "create /work/new.que", "truncate",
                                                     "write 3", "seek", "close"}));
}

TEST(FileReplacement, UserAttributesAreTheNewFilesToo) {
    ReplacementFixture f;
    const std::vector<std::pair<std::string, std::string>> attributes = {{"user.board", "keep"}, {"user.empty", ""}};
    f.files.facts[path].attributes = attributes;
    f.channels.openForOutput(path, 1);
    EXPECT_EQ(f.files.facts[partial].attributes, attributes) << "given before a byte is written";
    f.line("new");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.files[path], "new\r\n");
    EXPECT_EQ(f.files.facts[path].attributes, attributes);
    EXPECT_TRUE(f.process.diagnostics.empty());
}

TEST(FileReplacement, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    ReplacementFixture f;
    f.files.directories.insert("/board");
    f.files.files["/board/real.que"] = old;
    f.files.files.erase(path);
    f.files.links[path] = "/board/real.que";
    f.channels.openForOutput(path, 1);
    f.line("new");
    f.channels.closeChannel(1);
    EXPECT_EQ(f.files.links[path], "/board/real.que");
    EXPECT_EQ(f.files.files["/board/real.que"], "new\r\n");
    EXPECT_EQ(f.files.files.size(), 1u) << "the new file was made beside the target, and renamed over it";
}

TEST(FileReplacement, DanglingSymbolicLinkIsFileNotFound) {
    ChannelFixture f;
    f.files.links[path] = "/work/gone.que";
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput(path, 1); }), err::fileNotFound);
    EXPECT_TRUE(f.files.files.empty());
    EXPECT_EQ(f.files.openHandles(), 0);
}

// The cases where a new file could not keep what the board's file has, or
// the user may make none: the file is written in place, and standard error
// says why.
struct InPlaceCase {
    const char* what;
    std::function<void(MemoryFiles&)> prepare;
    const char* why;  // the line's end on standard error
};

const std::vector<InPlaceCase> inPlaceCases = {
    {"a second link", [](MemoryFiles& files) { files.facts[path].links = 2; },
     "it has another link, which a new file would not be"},
    {"an access list", [](MemoryFiles& files) { files.facts[path].hasAccessList = true; },
     "it has an access list, which a new file would not get"},
    {"an access list that refuses its deletion", [](MemoryFiles& files) { files.facts[path].deleteRefused = true; },
     "its access list does not let this user delete it, as replacing it would"},
    {"a file mounted on its name", [](MemoryFiles& files) { files.facts[path].mountRoot = true; },
     "it is mounted on its name, where no other file can be put"},
    {"an owner that cannot be kept", [](MemoryFiles& files) { files.ownerFailure = FileFailure::AccessRefused; },
     "a new file cannot be given its owner, group and mode"},
    {"a directory that takes no new file", [](MemoryFiles& files) { files.closedDirectories.insert("/work"); },
     "the directory takes no new file from this user"},
};

// Nothing reaches the live file before the run's close: the run writes a
// staged copy (beside it, or where the directory takes none, elsewhere, and
// standard error says where), and only the close writes it over the file
// itself, which keeps its identity; the old bytes are kept beside the staged
// copy until then, and both copies are gone after it.
TEST(FileReplacement, WrittenInPlaceOnlyAtTheCloseFromAStagedCopy) {
    for (const InPlaceCase& c : inPlaceCases) {
        SCOPED_TRACE(c.what);
        ReplacementFixture f;
        f.files.directories.insert("/tmp");
        c.prepare(f.files);
        FileIdentity before;
        ASSERT_FALSE(f.files.pathIdentity(path, before).failed());
        f.channels.openForOutput(path, 1);
        std::vector<std::string> lines{"question: " + path + ": written in place: " + c.why};
        const bool elsewhere = f.files.closedDirectories.contains("/work");
        ASSERT_EQ(f.others().size(), 1u);
        const std::string staged = f.others().front();
        EXPECT_TRUE(staged.starts_with(elsewhere ? "/tmp/live.que.partial-" : "/work/live.que.partial-")) << staged;
        if (elsewhere)
            lines.push_back("question: " + path + ": the new questionnaire is written first to " + staged +
                            ", on another file system");
        EXPECT_EQ(f.process.diagnostics, lines);
        f.writeSixHundredBytes();
        EXPECT_EQ(f.files.files[path], old) << "untouched until the close";
        EXPECT_EQ(f.files.files[staged], sixHundredBytes().substr(0, 512));
        f.channels.closeChannel(1);
        EXPECT_EQ(f.files.files[path], sixHundredBytes());
        EXPECT_TRUE(f.others().empty()) << f.others().front();
        EXPECT_EQ(f.files.openHandles(), 0);
        FileIdentity after;
        ASSERT_FALSE(f.files.pathIdentity(path, after).failed());
        EXPECT_EQ(after.fileId, before.fileId) << "the same file, written over";
        EXPECT_TRUE(f.channels.keptFile().empty());
        // The staged copy on the disk, then the old bytes beside it, then the
        // file written over and synced, and only then the copies removed.
        const std::vector<std::string>& log = f.files.log;
        auto at = [&](const std::string& prefix) {
            return std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.starts_with(prefix); }) -
                   log.begin();
        };
        auto last = [&](const std::string& prefix) {
            return log.rend() -
                   std::find_if(log.rbegin(), log.rend(), [&](const std::string& e) { return e.starts_with(prefix); }) -
                   1;
        };
        EXPECT_EQ(std::count(log.begin(), log.end(), "truncate"), 0);
        EXPECT_LT(at("sync directory of " + staged), at("backup"));
        EXPECT_LT(last("sync directory of /"), at("write at 0 600"));
        EXPECT_LT(at("write at 0 600"), at("size 600"));
        EXPECT_LT(at("size 600"), last("sync"));
        EXPECT_LT(last("sync"), at("remove " + staged));
        const std::string backup = staged.substr(0, staged.find_last_of('/')) + "/live.que.old-";
        EXPECT_LT(at("remove " + staged), at("remove " + backup));
    }
}

// Where the system stages no copy (the old way, as on a system whose
// services do not), the old file is written in place from the first flush,
// as the PC did.
TEST(FileReplacement, WrittenInPlaceFromTheFirstFlushWhereNothingIsStaged) {
    for (const InPlaceCase& c : inPlaceCases) {
        SCOPED_TRACE(c.what);
        ReplacementFixture f;
        f.files.staging = false;
        c.prepare(f.files);
        f.channels.openForOutput(path, 1);
        EXPECT_EQ(f.process.diagnostics,
                  std::vector<std::string>{"question: " + path + ": written in place: " + c.why});
        f.writeSixHundredBytes();
        EXPECT_EQ(f.files.files[path], sixHundredBytes().substr(0, 512));
        EXPECT_TRUE(f.others().empty());
        f.channels.closeChannel(1);
        EXPECT_EQ(f.files.files[path], sixHundredBytes());
        EXPECT_TRUE(f.others().empty());
        EXPECT_EQ(f.files.openHandles(), 0);
    }
}

// An early end of a staged run leaves the live file as it was; the staged
// copy is kept and named, complete once the run reached its final key wait,
// and put back by a copy over the file.
TEST(FileReplacement, EarlyEndOfAStagedRunKeepsTheLiveFileAndNamesTheCopy) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "at the final key wait" : "during the interview");
        ReplacementFixture f;
        f.files.facts[path].links = 2;
        f.channels.openForOutput(path, 1);
        f.writeSixHundredBytes();
        if (complete) f.channels.markComplete();
        f.channels.closeAllChannels();
        EXPECT_EQ(f.files.files[path], old);
        EXPECT_EQ(f.files.files[partial], sixHundredBytes());
        EXPECT_EQ(f.channels.keptFile(), partial);
        EXPECT_TRUE(f.channels.kept().inPlace);
        EXPECT_EQ(f.channels.kept().complete, complete);
        EXPECT_EQ(f.files.openHandles(), 0);
    }
}

// The termination's close: the run did not reach its own, so nothing is
// renamed; what was written is kept beside the old file and named.
TEST(FileReplacement, RunThatEndsEarlyKeepsTheOldFileAndItsOwnOutputBesideIt) {
    ReplacementFixture f;
    f.channels.openForOutput(path, 1);
    f.writeSixHundredBytes();
    f.channels.closeAllChannels();
    EXPECT_EQ(f.files.files[path], old);
    EXPECT_EQ(f.files.files[partial], sixHundredBytes());
    EXPECT_EQ(f.channels.keptFile(), partial);
    EXPECT_EQ(f.channels.keptFileFor(), path);
    EXPECT_EQ(f.files.openHandles(), 0);
}

TEST(FileReplacement, RunThatEndsBeforeWritingLeavesNoFileBeside) {
    ReplacementFixture f;
    f.channels.openForOutput(path, 1);
    f.channels.closeAllChannels();
    EXPECT_EQ(f.files.files[path], old);
    EXPECT_TRUE(f.others().empty());
    EXPECT_TRUE(f.channels.keptFile().empty());
}

// Each call of a replacement failing: the run's error, what the path holds
// and what is kept beside it.
struct ReplacementFault {
    const char* call;     // the log entry's start
    int occurrence;       // which entry of that kind: 1 for the first
    FileFailure failure;  // None: a write cut short after 100 bytes
    int number;           // 0: no error (the file is written in place, or the failure does not matter)
    bool replaced;        // the path holds the new bytes
    const char* kept;     // what the kept file holds: "" (no file kept), "100", "block", "all"
};

void PrintTo(const ReplacementFault& fault, std::ostream* out) {
    *out << fault.call << " #" << fault.occurrence << " " << fault.failure;
}

class ReplacementFaults : public ::testing::TestWithParam<ReplacementFault> {};

TEST_P(ReplacementFaults, OldFileIsLeftAsItWasUnlessTheRenameWasDone) {
    const ReplacementFault& fault = GetParam();
    // Where the call comes in a run that is not failed.
    ReplacementFixture reference;
    reference.channels.openForOutput(path, 1);
    reference.writeSixHundredBytes();
    reference.channels.closeChannel(1);
    const std::vector<std::string>& log = reference.files.log;
    auto entry = log.begin();
    for (int seen = 0; entry != log.end(); ++entry)
        if (entry->starts_with(fault.call) && ++seen == fault.occurrence) break;
    ASSERT_NE(entry, log.end()) << fault.call;

    ReplacementFixture f;
    f.files.failAt = static_cast<int>(entry - log.begin()) + 1;
    f.files.failWith = fault.failure;
    f.files.shortCount = 100;
    int number = f.errorOf([&] {
        f.channels.openForOutput(path, 1);
        f.writeSixHundredBytes();
        f.channels.closeChannel(1);
    });
    if (number != 0) f.errorOf([&] { f.channels.closeAllChannels(); });  // the termination's close
    EXPECT_EQ(number, fault.number);
    EXPECT_EQ(f.files.files[path], fault.replaced ? sixHundredBytes() : old);
    const std::string kept = fault.kept;
    const std::string all = sixHundredBytes();
    std::string expected = kept == "block" ? all.substr(0, 512) : kept == "100" ? all.substr(0, 100) : all;
    // Only a failure after the rename leaves the new file in place unconfirmed.
    EXPECT_EQ(f.channels.unconfirmedReplacement(), fault.replaced && fault.number != 0 ? path : "");
    if (kept.empty()) {
        EXPECT_TRUE(f.others().empty()) << f.others().front();
        EXPECT_TRUE(f.channels.keptFile().empty());
    } else {
        ASSERT_EQ(f.others(), std::vector<std::string>{partial});
        EXPECT_EQ(f.files.files[partial], expected);
        EXPECT_EQ(f.channels.keptFile(), partial);
    }
    EXPECT_FALSE(f.channels.anyOpen());
    EXPECT_EQ(f.files.openHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ReplacementFaults,
    ::testing::Values(ReplacementFault{"resolve", 1, FileFailure::IoError, err::deviceIoError, false, ""},
                      // The new file cannot be made: the open fails as a create does.
                      ReplacementFault{"create beside", 1, FileFailure::NoFreeHandle, err::tooManyFiles, false, ""},
                      ReplacementFault{"create beside", 1, FileFailure::DiskFull, err::tooManyFiles, false, ""},
                      ReplacementFault{"create beside", 1, FileFailure::QuotaExceeded, err::tooManyFiles, false, ""},
                      ReplacementFault{"create beside", 1, FileFailure::IoError, err::deviceIoError, false, ""},
                      // The directory gone since the open.
                      ReplacementFault{"create beside", 1, FileFailure::NotFound, err::pathNotFound, false, ""},
                      ReplacementFault{"owner and mode", 1, FileFailure::DiskFull, err::tooManyFiles, false, ""},
                      // An owner that cannot be given: written in place.
                      ReplacementFault{"owner and mode", 1, FileFailure::AccessRefused, 0, true, ""},
                      ReplacementFault{"close", 1, FileFailure::IoError, 0, true, ""},  // the old file's, only opened
                      ReplacementFault{"write 512", 1, FileFailure::None, err::diskFull, false, "100"},
                      ReplacementFault{"write 512", 1, FileFailure::DiskFull, err::diskFull, false, ""},
                      ReplacementFault{"write 512", 1, FileFailure::IoError, err::deviceIoError, false, ""},
                      ReplacementFault{"write 88", 1, FileFailure::DiskFull, err::diskFull, false, "block"},
                      ReplacementFault{"write 88", 1, FileFailure::IoError, err::deviceIoError, false, "block"},
                      ReplacementFault{"sync", 1, FileFailure::IoError, err::deviceIoError, false, "all"},
                      ReplacementFault{"sync", 1, FileFailure::DiskFull, err::diskFull, false, "all"},
                      ReplacementFault{"close", 2, FileFailure::IoError, err::deviceIoError, false, "all"},
                      ReplacementFault{"rename", 1, FileFailure::AccessRefused, err::pathFileAccessError, false, "all"},
                      ReplacementFault{"rename", 1, FileFailure::InUse, err::permissionDenied, false, "all"},
                      ReplacementFault{"sync directory", 1, FileFailure::IoError, err::deviceIoError, true, ""}));

// A whole disk named as the path is refused before a byte reaches it.
TEST(FileReplacement, BlockDeviceIsRefusedWithNothingWritten) {
    ChannelFixture f;
    f.files.directories.insert("/dev");
    f.files.blockDevices.insert("/dev/loop0");
    EXPECT_EQ(f.errorOf([&] { f.channels.openForOutput("/dev/loop0", 1); }), err::pathFileAccessError);
    EXPECT_EQ(f.files.writes.size(), 0u);
    EXPECT_FALSE(f.channels.anyOpen());
    EXPECT_EQ(f.files.openHandles(), 0);
}

// A flush whose cut fails has lost its bytes, as a failed write does: the
// close must not write them over the file it failed on.
TEST(FileReplacement, FailedCutLeavesNoBytesForTheCloseToWrite) {
    ChannelFixture f;
    f.files.files[path] = old;
    f.files.facts[path].links = 2;  // written in place
    f.channels.openForOutput(path, 1);
    f.files.failAt = f.files.calls + 1;  // the cut at the first flush
    f.files.failWith = FileFailure::Other;
    EXPECT_EQ(f.errorOf([&] {
        for (int i = 0; i < 60; ++i) f.line("12345678");
    }),
              err::deviceIoError);
    f.channels.closeAllChannels();
    EXPECT_EQ(f.files.writes.size(), 0u);
    EXPECT_EQ(f.files.files[path], old);
}

}  // namespace
}  // namespace question::test
