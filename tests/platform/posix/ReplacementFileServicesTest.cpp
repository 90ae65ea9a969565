// What the POSIX file services tell and give for a replacement, on real
// files: the directory by its real path, the user's extended attributes
// read and given to the new file, and a file bound over its name told
// apart from one that only lies on another file system.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/posix/PosixFileServices.h"
#include "support/ProgramRun.h"

namespace question::test {
namespace {

namespace fs = std::filesystem;

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string text = resolved ? resolved : "";
    std::free(resolved);
    return text;
}

// A directory reached through a link is named by its real path, so that the
// new file and a message about it name where it really is; a link to the
// file names the file it points to.
TEST(ReplacementFileServices, ResolvedPathNamesTheRealDirectory) {
    ScratchDirectory dir;
    fs::create_directories(dir.file("real/board"));
    writeFile(dir.file("real/board/q.que"), "old");
    fs::create_directory_symlink("real", dir.file("d"));
    fs::create_symlink("real/board/q.que", dir.file("link.que"));
    const std::string real = realPath(dir.path());
    PosixFileServices files;
    struct Case {
        std::string path;
        std::string resolved;
    };
    for (const Case& c : {Case{dir.file("d/board/q.que"), real + "/real/board/q.que"},
                          Case{dir.file("link.que"), real + "/real/board/q.que"},
                          Case{dir.file("real/board/q.que"), real + "/real/board/q.que"}}) {
        SCOPED_TRACE(c.path);
        std::string target;
        ASSERT_FALSE(files.resolveLink(c.path, target).failed());
        EXPECT_EQ(target, c.resolved);
    }
    std::string target;
    EXPECT_EQ(files.resolveLink(dir.file("gone/q.que"), target).failure, FileFailure::NotFound);
}

TEST(ReplacementFileServices, UserAttributesAreReadAndGivenToTheNewFile) {
    ScratchDirectory dir;
    const std::string path = dir.file("q.que");
    writeFile(path, "old");
    const std::string value = std::string("keep\0me", 7);
    if (setxattr(path.c_str(), "user.board", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes (" << std::strerror(errno) << ")";
    ASSERT_EQ(setxattr(path.c_str(), "user.empty", "", 0, 0), 0);

    PosixFileServices files;
    FileResult old = files.openExisting(path);
    ASSERT_FALSE(old.failed());
    FileFacts facts;
    ASSERT_FALSE(files.fileFacts(old.handle(), facts).failed());
    std::sort(facts.attributes.begin(), facts.attributes.end());
    const std::vector<std::pair<std::string, std::string>> expected = {{"user.board", value}, {"user.empty", ""}};
    EXPECT_EQ(facts.attributes, expected);
    EXPECT_FALSE(facts.mountRoot);

    facts.mode = 0444;  // the attributes go on while the new file may still be written
    std::string created;
    FileResult made = files.createBeside(path, created);
    ASSERT_FALSE(made.failed());
    ASSERT_FALSE(files.setOwnerAndMode(made.handle(), facts).failed());
    FileFacts fresh;
    ASSERT_FALSE(files.fileFacts(made.handle(), fresh).failed());
    std::sort(fresh.attributes.begin(), fresh.attributes.end());
    EXPECT_EQ(fresh.attributes, expected);
    EXPECT_EQ(fresh.mode, 0444u);
    files.close(made.handle());
    files.close(old.handle());
}

// A file bound over another's name is a mount of its own; a file on the
// same file system as its directory, or on another one mounted over the
// directory, is not.
TEST(ReplacementFileServices, FileBoundOverItsNameIsAMountRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    ScratchDirectory dir;
    writeFile(dir.file("real.que"), "real");
    writeFile(dir.file("q.que"), "covered");
    if (mount(dir.file("real.que").c_str(), dir.file("q.que").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here (" << std::strerror(errno) << ")";
    PosixFileServices files;
    FileResult bound = files.openExisting(dir.file("q.que"));
    FileResult plain = files.openExisting(dir.file("real.que"));
    FileFacts boundFacts, plainFacts;
    bool told = !bound.failed() && !files.fileFacts(bound.handle(), boundFacts).failed() && !plain.failed() &&
                !files.fileFacts(plain.handle(), plainFacts).failed();
    files.close(bound.handle());
    files.close(plain.handle());
    umount2(dir.file("q.que").c_str(), MNT_DETACH);
    ASSERT_TRUE(told);
    EXPECT_TRUE(boundFacts.mountRoot);
    EXPECT_FALSE(plainFacts.mountRoot);
}

}  // namespace
}  // namespace question::test
