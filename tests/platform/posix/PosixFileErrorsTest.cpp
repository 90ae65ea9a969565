// The system's errno values as the program's classes of file failure, each
// with the system's own words for it; and the real calls giving them.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/PosixFileErrors.h"
#include "platform/posix/PosixFileServices.h"
#include "support/MemoryFiles.h"
#include "support/ProgramRun.h"

namespace question {
namespace {

using test::ScratchDirectory;
using test::writeFile;

// Pins the class of file failure that each errno value becomes. The first test feeds a table of
// values straight to fileFailureForErrno and posixFailure; the second provokes some of the same
// errors with calls through PosixFileServices on a scratch directory. Together they show both the
// mapping and that the file calls go through it.
struct ErrnoClass {
    int errnoValue;
    // Printed when a row fails, since several rows share a class and the bare number says little.
    const char* name;
    FileFailure failure;
};

TEST(PosixFileErrors, EachErrnoIsItsClassWithTheSystemsReason) {
    const ErrnoClass rows[] = {
        {ENOENT, "ENOENT", FileFailure::NotFound},
        {ENOTDIR, "ENOTDIR", FileFailure::PathNotFound},
        {EEXIST, "EEXIST", FileFailure::Exists},
        {EACCES, "EACCES", FileFailure::AccessRefused},
        {EPERM, "EPERM", FileFailure::AccessRefused},
        {EISDIR, "EISDIR", FileFailure::IsDirectory},
        {EROFS, "EROFS", FileFailure::ReadOnly},
        {EBUSY, "EBUSY", FileFailure::InUse},
        {ETXTBSY, "ETXTBSY", FileFailure::InUse},
        {EAGAIN, "EAGAIN", FileFailure::InUse},
        {EDEADLK, "EDEADLK", FileFailure::InUse},
        {ENOLCK, "ENOLCK", FileFailure::InUse},
        {EMFILE, "EMFILE", FileFailure::NoFreeHandle},
        {ENFILE, "ENFILE", FileFailure::NoFreeHandle},
        {ENAMETOOLONG, "ENAMETOOLONG", FileFailure::BadName},
        {ELOOP, "ELOOP", FileFailure::BadName},
        {ENXIO, "ENXIO", FileFailure::NoDevice},
        {ENODEV, "ENODEV", FileFailure::NoDevice},
        {ENOMEDIUM, "ENOMEDIUM", FileFailure::NotReady},
        {EMEDIUMTYPE, "EMEDIUMTYPE", FileFailure::UnknownMedium},
        {ENOSPC, "ENOSPC", FileFailure::DiskFull},
        {EDQUOT, "EDQUOT", FileFailure::QuotaExceeded},
        {EFBIG, "EFBIG", FileFailure::TooLarge},
        {ETIMEDOUT, "ETIMEDOUT", FileFailure::TimedOut},
        {EIO, "EIO", FileFailure::IoError},
        {EINTR, "EINTR", FileFailure::Interrupted},
        {EINVAL, "EINVAL", FileFailure::Other},
        {EBADF, "EBADF", FileFailure::Other},
    };
    for (const ErrnoClass& row : rows) {
        EXPECT_EQ(fileFailureForErrno(row.errnoValue), row.failure) << row.name;
        // The full result must agree with the bare mapping above and also count as failed, even
        // for values that fall into Other.
        const FileResult failed = posixFailure(row.errnoValue);
        EXPECT_TRUE(failed.failed()) << row.name;
        EXPECT_EQ(failed.failure, row.failure) << row.name;
        // The reason keeps apart what the class merges: EACCES and EPERM are both AccessRefused
        // but have different words.
        EXPECT_EQ(failed.reason, std::strerror(row.errnoValue)) << row.name;
    }
}

// The real file system's refusals arrive as their classes.
TEST(PosixFileErrors, RealCallsGiveTheirClasses) {
    ScratchDirectory dir;
    PosixFileServices files;
    const FileResult missing = files.openExisting(dir.file("none.que"));
    EXPECT_EQ(missing.failure, FileFailure::NotFound);
    EXPECT_EQ(missing.reason, std::strerror(ENOENT));

    writeFile(dir.file("plain"), "x");
    // A plain file stands where a directory is needed, so the system answers ENOTDIR and not
    // ENOENT.
    EXPECT_EQ(files.openExisting(dir.file("plain") + "/q.que").failure, FileFailure::PathNotFound);
    // Creating must refuse a name already taken and not empty the file behind it.
    EXPECT_EQ(files.create(dir.file("plain")).failure, FileFailure::Exists);
    // An empty file name leaves the scratch directory itself as the path.
    EXPECT_EQ(files.openExisting(dir.file("")).failure, FileFailure::IsDirectory);
    // 300 letters exceed the 255 bytes that common Linux file systems allow in one name part,
    // though the whole path is well within its limit.
    EXPECT_EQ(files.openExisting(dir.file(std::string(300, 'n'))).failure, FileFailure::BadName);
    // No file is open under this number, so the system gives EBADF, which the table above puts in
    // Other.
    EXPECT_EQ(files.close(9999).failure, FileFailure::Other);

    const FileResult opened = files.openExisting(dir.file("plain"));
    // An assertion that stops the test, because the handle below means something only after a
    // successful open.
    ASSERT_FALSE(opened.failed()) << opened.reason;
    EXPECT_FALSE(files.close(opened.handle()).failed());
}

}  // namespace
}  // namespace question
