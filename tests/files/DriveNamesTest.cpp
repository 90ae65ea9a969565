// Output names on a system with drives of its own: its current directory
// begins with a drive ("C:/tk/work"), and a typed drive prefix names that
// drive instead of the one tree.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

// The path a name resolves to, or "error N".
std::string resolved(const std::string& name, const std::string& current) {
    MemoryFiles files;
    files.cwd = current;
    try {
        return resolveOutputName(name, files).pathName;
    } catch (const RunTimeError& error) {
        return "error " + std::to_string(error.number());
    }
}

struct DriveCase {
    const char* typed;
    const char* path;
};

TEST(DriveNames, TheTypedDriveOrTheCurrentOneBeginsThePath) {
    const DriveCase cases[] = {
        {"tknewu.que", "C:/tk/work/tknewu.que"},
        {"c:\\tk\\work\\tknewu.que", "C:/tk/work/tknewu.que"},
        {"d:\\boards\\tknewu.que", "D:/boards/tknewu.que"},
        {"D:/boards/tknewu.que", "D:/boards/tknewu.que"},
        {"\\tknewu.que", "C:/tknewu.que"},
        {"c:tknewu.que", "C:/tk/work/tknewu.que"},  // relative on the current drive
        {"d:tknewu.que", "D:/tknewu.que"},          // relative on another: from its root
        {"..\\tknewu.que", "C:/tk/tknewu.que"},
        {"..\\..\\..\\tknewu.que", "error 64"},  // above the root
        {"d:\\..\\tknewu.que", "error 64"},
        {"c:\\a:b", "error 64"},  // a colon past the drive
        {"c:", "C:/tk/work"},
    };
    for (const DriveCase& c : cases) EXPECT_EQ(resolved(c.typed, "C:/tk/work"), c.path) << c.typed;
}

TEST(DriveNames, ADriveLetterOfTheCurrentDirectoryIsTakenInCapitals) {
    EXPECT_EQ(resolved("q.que", "e:/Boards"), "E:/Boards/q.que");
    EXPECT_EQ(resolved("q.que", "C:/"), "C:/q.que");
}

TEST(DriveNames, WithoutDrivesThePrefixNamesTheOneTree) {
    EXPECT_EQ(resolved("d:\\boards\\q.que", "/home/sysop"), "/boards/q.que");
    EXPECT_EQ(resolved("d:q.que", "/home/sysop"), "/home/sysop/q.que");
}

TEST(DriveNames, TheDriveCountsTowardsTheLengthLimit) {
    // PATH_MAX counts the terminating null byte: the longest name leaves one
    // byte for it, and the drive's two bytes count like any other.
    std::string name = "\\" + std::string(PATH_MAX - 4, 'a');
    EXPECT_EQ(resolved("c:" + name, "C:/tk").size(), PATH_MAX - 1u);
    EXPECT_EQ(resolved("c:" + name + "b", "C:/tk"), "error 64");
}

}  // namespace
}  // namespace question::test
