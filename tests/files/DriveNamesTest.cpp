// Output names on a system with drives of its own: its current directory
// begins with a drive ("C:\tk\work") or a network share
// ("\\server\share\dir"), a typed drive names that drive (a relative name
// starts from that drive's own current directory), a typed share names that
// share, and the names are joined by backslashes as the system joins them.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "errors/RunTimeError.h"
#include "files/OutputNames.h"
#include "support/MemoryFiles.h"

namespace question::test {
namespace {

// The path a name resolves to, or "error N".
std::string resolved(const std::string& name, MemoryFiles& files) {
    try {
        return resolveOutputName(name, files).pathName;
    } catch (const RunTimeError& error) {
        return "error " + std::to_string(error.number());
    }
}

std::string resolved(const std::string& name, const std::string& current) {
    MemoryFiles files;
    files.cwd = current;
    files.driveDirectories = {{'D', "D:\\boards\\main"}, {'E', "E:\\"}};
    return resolved(name, files);
}

struct DriveCase {
    const char* typed;
    const char* path;
};

TEST(DriveNames, TheTypedDriveOrTheCurrentOneBeginsThePath) {
    const DriveCase cases[] = {
        {"tknewu.que", "C:\\tk\\work\\tknewu.que"},
        {"c:\\tk\\work\\tknewu.que", "C:\\tk\\work\\tknewu.que"},
        {"d:\\boards\\tknewu.que", "D:\\boards\\tknewu.que"},
        {"D:/boards/tknewu.que", "D:\\boards\\tknewu.que"},
        {"\\tknewu.que", "C:\\tknewu.que"},
        {"c:tknewu.que", "C:\\tk\\work\\tknewu.que"},      // relative on the current drive
        {"d:tknewu.que", "D:\\boards\\main\\tknewu.que"},  // relative on another: its own current directory
        {"d:..\\tknewu.que", "D:\\boards\\tknewu.que"},
        {"d:..\\..\\..\\tknewu.que", "error 64"},  // above that drive's root
        {"e:tknewu.que", "E:\\tknewu.que"},        // a drive whose current directory is its root
        {"f:tknewu.que", "error 68"},              // a drive that has no current directory
        {"f:\\tknewu.que", "F:\\tknewu.que"},      // ... is not asked for an absolute name
        {"..\\tknewu.que", "C:\\tk\\tknewu.que"},
        {"..\\..\\..\\tknewu.que", "error 64"},  // above the root
        {"d:\\..\\tknewu.que", "error 64"},
        {"c:\\a:b", "error 64"},  // a colon past the drive
        {"c:", "C:\\tk\\work"},
        {"c:\\", "C:\\"},
    };
    for (const DriveCase& c : cases) EXPECT_EQ(resolved(c.typed, "C:\\tk\\work"), c.path) << c.typed;
}

TEST(DriveNames, ATypedShareIsThatShareWhateverTheCurrentDirectory) {
    const DriveCase cases[] = {
        {"\\\\server\\share\\x.que", "\\\\server\\share\\x.que"},
        {"//server/share/bbs/x.que", "\\\\server\\share\\bbs\\x.que"},
        {"\\\\server\\share\\bbs\\..\\x.que", "\\\\server\\share\\x.que"},
        {"\\\\server\\share\\..\\x.que", "error 64"},                  // above the share's root
        {"\\\\10.0.0.5\\share\\x.que", "\\\\10.0.0.5\\share\\x.que"},  // a server's name may hold dots
        {"\\\\server", "error 64"},                                    // no share
        {"\\\\server\\\\x.que", "error 64"},                           // an empty share name
        {"\\\\ser;ver\\share\\x.que", "error 64"},
        {"\\\\server\\sh+are\\x.que", "error 64"},
        {"\\\\?\\c:\\x.que", "error 64"},  // the system's own long form is no name to type
    };
    for (const DriveCase& c : cases) {
        EXPECT_EQ(resolved(c.typed, "C:\\tk\\work"), c.path) << c.typed;
        EXPECT_EQ(resolved(c.typed, "\\\\board\\files\\tk"), c.path) << c.typed << " from a share";
    }
}

TEST(DriveNames, ACurrentDirectoryOnAShareIsWhereRelativeNamesStart) {
    const DriveCase cases[] = {
        {"x.que", "\\\\board\\files\\tk\\x.que"},
        {"..\\x.que", "\\\\board\\files\\x.que"},
        {"..\\..\\x.que", "error 64"},  // above the share's root
        {"\\x.que", "\\\\board\\files\\x.que"},
        {"c:\\bbs\\abs.que", "C:\\bbs\\abs.que"},  // a typed drive is that drive
        {"d:abs.que", "D:\\boards\\main\\abs.que"},
    };
    for (const DriveCase& c : cases) EXPECT_EQ(resolved(c.typed, "\\\\board\\files\\tk"), c.path) << c.typed;
    EXPECT_EQ(resolved("x.que", "\\\\board\\files"), "\\\\board\\files\\x.que");
}

TEST(DriveNames, ADriveLetterOfTheCurrentDirectoryIsTakenInCapitals) {
    EXPECT_EQ(resolved("q.que", "e:\\Boards"), "E:\\Boards\\q.que");
    EXPECT_EQ(resolved("q.que", "C:\\"), "C:\\q.que");
}

TEST(DriveNames, WithoutDrivesThePrefixNamesTheOneTree) {
    EXPECT_EQ(resolved("d:\\boards\\q.que", "/home/sysop"), "/boards/q.que");
    EXPECT_EQ(resolved("d:q.que", "/home/sysop"), "/home/sysop/q.que");
    EXPECT_EQ(resolved("\\\\server\\share\\q.que", "/home/sysop"), "/server/share/q.que");
}

TEST(DriveNames, TheDriveCountsTowardsTheLengthLimit) {
    // The longest name the system opens, and the drive's two bytes count
    // like any other.
    MemoryFiles files;
    files.cwd = "C:\\tk";
    const std::size_t longest = files.longestPath();
    std::string name = "\\" + std::string(longest - 3, 'a');
    EXPECT_EQ(resolved("c:" + name, files).size(), longest);
    EXPECT_EQ(resolved("c:" + name + "b", files), "error 64");
}

}  // namespace
}  // namespace question::test
