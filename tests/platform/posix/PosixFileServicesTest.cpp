// The cut at the first flush on the real file system: it leaves the file
// ending where the handle stands, whether or not there was anything to cut.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

#include "platform/posix/PosixFileServices.h"
#include "support/ProgramRun.h"

namespace question {
namespace {

using test::readFile;
using test::ScratchDirectory;
using test::writeFile;

struct CutCase {
    const char* name;
    std::string before;      // the file's bytes when it is opened
    std::size_t writeFirst;  // bytes written before the cut
    std::string after;       // the file's bytes after the cut and one more write
};

TEST(PosixFileServices, TruncateHereCutsAtThePositionAndLeavesAFileWithNothingPastIt) {
    const CutCase cases[] = {
        {"a new, empty file", "", 0, "new"},
        {"an old file cut whole", "old questionnaire\r\n", 0, "new"},
        {"cut after bytes written over the old ones", "old questionnaire\r\n", 4, "1234new"},
        {"the position at the end: nothing to cut", "1234", 4, "1234new"},
    };
    for (const CutCase& c : cases) {
        ScratchDirectory dir;
        const std::string path = dir.file("the.que");
        PosixFileServices files;
        if (!c.before.empty() || c.writeFirst > 0) writeFile(path, c.before);
        FileResult opened = files.openExisting(path);
        if (opened.failure == FileFailure::NotFound) opened = files.create(path);
        ASSERT_FALSE(opened.failed()) << c.name;
        const int handle = opened.handle();
        ASSERT_GE(handle, 0) << c.name;
        const std::string first = "1234";
        if (c.writeFirst > 0) {
            ASSERT_EQ(files.write(handle, reinterpret_cast<const std::uint8_t*>(first.data()), c.writeFirst).value, 4)
                << c.name;
        }
        EXPECT_FALSE(files.truncateHere(handle).failed()) << c.name;
        const std::string next = "new";
        EXPECT_EQ(files.write(handle, reinterpret_cast<const std::uint8_t*>(next.data()), next.size()).value, 3)
            << c.name;
        EXPECT_FALSE(files.close(handle).failed()) << c.name;
        EXPECT_EQ(readFile(path), c.after) << c.name;
    }
}

}  // namespace
}  // namespace question
