// The typed questionnaire name: which names select a device, how a path is
// normalised into the one file tree, and which names are refused.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <unistd.h>

#include "console/PrintStatement.h"
#include "errors/RunTimeError.h"
#include "files/FileChannels.h"
#include "files/OutputNames.h"
#include "platform/posix/PosixFileServices.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ProgramRun.h"

namespace question::test {
namespace {

// Runs typed names through resolveOutputName and compares each outcome, flattened into one text,
// with the expected text. The fake-file tests set the current directory, or its failure, by hand
// on MemoryFiles; the last test takes the same table to PosixFileServices in a scratch directory
// and writes real files. Rows write the current directory as "~", so expand has to be given the
// directory in force before a row can be compared. A refusal arrives as a thrown RunTimeError and
// is turned into text too, which lets accepted and refused names share one table.
const char* deviceText(DeviceName device) {
    switch (device) {
    case DeviceName::Keyboard: return "KYBD";
    case DeviceName::Screen: return "SCRN";
    case DeviceName::Console: return "CONS";
    case DeviceName::Com1: return "COM1";
    case DeviceName::Com2: return "COM2";
    case DeviceName::Lpt1: return "LPT1";
    case DeviceName::Lpt2: return "LPT2";
    case DeviceName::Lpt3: return "LPT3";
    case DeviceName::Pipe: return "PIPE";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // warns about unhandled enumerators can point at a device added later.
    return "?";
}

// "~" stands for the current directory in the expected outcomes.
std::string expand(const std::string& expected, const std::string& cwd) {
    // Only a leading tilde is replaced, so device texts, error texts and absolute paths pass
    // through unchanged. With cwd "/work", "~/sub/x.que" becomes "/work/sub/x.que" and a bare "~"
    // becomes "/work". A cwd of "/" would give a doubled slash, which is why the root cases below
    // spell out their paths.
    if (expected.empty() || expected[0] != '~') return expected;
    return cwd + expected.substr(1);
}

// The outcome of a name as one text: the normalised path, "device NAME
// [option]", or "error N" with the rule a refused name broke.
std::string outcomeOf(std::string_view name, FileServices& files) {
    try {
        OutputName resolved = resolveOutputName(name, files);
        // A set device decides the outcome and pathName is then not looked at. The brackets make
        // an empty option and leading blanks visible, as in "[]" and "[  BiN]".
        if (resolved.device)
            return std::string("device ") + deviceText(*resolved.device) + " [" + resolved.optionText + "]";
        return resolved.pathName;
    } catch (const RunTimeError& error) {
        std::string outcome = "error " + std::to_string(error.number());
        // Only a bad file name carries its reason into the text; an unreadable current directory,
        // for one, comes out as plain "error 68".
        if (error.number() == err::badFileName) outcome += " (" + error.place().reason + ")";
        return outcome;
    }
}

struct NameCase {
    // A string and not a character pointer, because one row holds a null byte in the middle and is
    // built with its explicit length of 7.
    std::string typed;
    std::string outcome;
};

// Two tests walk this table. A row whose outcome begins with "~/" is also opened as a real file by
// the last test, so its directory must exist there.
std::vector<NameCase> nameTable() {
    std::vector<NameCase> table = {
        // Plain names, kept as typed: no upper-casing, no eight-and-three cut.
        {"questionnaire", "~/questionnaire"},
        {"ab.cdef", "~/ab.cdef"},
        {"abcdefghij.txt", "~/abcdefghij.txt"},
        {"TkNewU.Que", "~/TkNewU.Que"},
        {"abc.", "~/abc."},
        {"a b.que", "~/a b.que"},
        {"caf\xe9.que", "~/caf\xe9.que"},
        {"prn", "~/prn"},
        {"scrn", "~/scrn"},
        {"lpt1", "~/lpt1"},
        // Drive prefixes name the one tree.
        {"c:\\tk\\work\\tknewu.que", "/tk/work/tknewu.que"},
        {"C:/tk\\work/tknewu.que", "/tk/work/tknewu.que"},
        {"c:tknewu.que", "~/tknewu.que"},
        {"z:sub\\x.que", "~/sub/x.que"},
        {"a:b", "~/b"},
        {"c:", "~"},
        {"c:\\", "/"},
        // Separators, "." and "..".
        {"\\tk\\work\\x.que", "/tk/work/x.que"},
        {"/tk/work\\x.que", "/tk/work/x.que"},
        {"sub\\\\x.que", "~/sub/x.que"},
        {"sub/", "~/sub"},
        {".", "~"},
        {"sub/./x.que", "~/sub/x.que"},
        {"sub\\..\\x.que", "~/x.que"},
        {"/a/b/../../c", "/c"},
        {"..", "/"},
        {"../..", "error 64 ('..' above the root)"},
        {"c:\\..", "error 64 ('..' above the root)"},
        {"/a/../..", "error 64 ('..' above the root)"},
        // Refused bytes and shapes.
        {"a;b.que", "error 64 (the character ';')"},
        {"a+b.que", "error 64 (the character '+')"},
        {"a,b", "error 64 (the character ',')"},
        {"ab:c", "error 64 (the character ':')"},
        {"1:x.que", "error 64 (the character ':')"},
        {"c:d:x.que", "error 64 (the character ':')"},
        {"scrnx:", "error 64 (the character ':')"},
        {"abcd:", "error 64 (the character ':')"},
        {"a\"b", "error 64 (the character '\"')"},
        {"a<b", "error 64 (the character '<')"},
        {"a>b", "error 64 (the character '>')"},
        {"a=b", "error 64 (the character '=')"},
        {"a[b", "error 64 (the character '[')"},
        {"a]b", "error 64 (the character ']')"},
        {"a|b", "error 64 (the character '|')"},
        {"*.que", "error 64 (the character '*')"},
        {"x?.que", "error 64 (the character '?')"},
        {"a\tb", "error 64 (the control character 09h)"},
        {std::string("a\x1f", 2), "error 64 (the control character 1Fh)"},
        {std::string("sub/a\0b", 7), "error 64 (the control character 00h)"},
        {"ab.cd.ef", "error 64 (a second dot in one name part)"},
        {"sub.d.x/y", "error 64 (a second dot in one name part)"},
        {". ", "error 64 (a name part begins with a dot)"},
        {".profile", "error 64 (a name part begins with a dot)"},
        {"sub\\.hidden", "error 64 (a name part begins with a dot)"},
        {"...", "error 64 (a name part begins with a dot)"},
        {"c:\\tk\\.\\..\\..\\x", "error 64 ('..' above the root)"},
        // Devices: the first four letters in any case, a colon fifth.
        {"scrn:", "device SCRN []"},
        {"SCRN:", "device SCRN []"},
        {"ScRn:", "device SCRN []"},
        {"cOnS:", "device CONS []"},
        {"kybd:", "device KYBD []"},
        {"Pipe:", "device PIPE []"},
        {"com1:9600,n,8,1", "device COM1 [9600,n,8,1]"},
        {"COM2:", "device COM2 []"},
        {"lpt1:", "device LPT1 []"},
        {"lpt1:bin", "device LPT1 [bin]"},
        {"Lpt2:  BiN", "device LPT2 [  BiN]"},
        {"LPT3:Bin", "device LPT3 [Bin]"},
        {"lpt1:x", "error 64 (a printer takes no option but BIN)"},
        {"lpt1:bin2", "error 64 (a printer takes no option but BIN)"},
        {"lpt1:bin ", "error 64 (a printer takes no option but BIN)"},
    };
    // The platform's limit counts the path's terminating null byte.
    table.push_back({"/" + std::string(PATH_MAX - 2, 'a'), "/" + std::string(PATH_MAX - 2, 'a')});
    // One byte over the limit. With a PATH_MAX of 4096, the slash and 4095 letters make 4096
    // characters, and the null byte makes 4097; the row before stops at 4095 characters and just
    // fits.
    table.push_back(
        {"/" + std::string(PATH_MAX - 1, 'a'), "error 64 (the whole path is longer than the system takes)"});
    // The limit is held against the normalised path, not the typed text: this name is PATH_MAX + 6
    // characters long, but ".." drops the long part and leaves "/b".
    table.push_back({"/" + std::string(PATH_MAX, 'a') + "/../b", "/b"});
    return table;
}

TEST(OutputNames, EachTypedNameHasItsOutcome) {
    MemoryFiles files;
    // The table counts on a directory exactly one level deep: ".." then gives "/", while "../.."
    // goes above the root and is refused.
    files.cwd = "/work";
    for (const auto& entry : nameTable())
        EXPECT_EQ(outcomeOf(entry.typed, files), expand(entry.outcome, files.cwd))
            << "typed: " << entry.typed.substr(0, 80);
}

TEST(OutputNames, TheCurrentDirectoryCountsTowardsTheLimit) {
    MemoryFiles files;
    // The directory is PATH_MAX - 7 characters long. "/x.que" adds 6 and the null byte 1, which
    // meets PATH_MAX exactly; "/xy.que" is one character too many.
    files.cwd = "/" + std::string(PATH_MAX - 8, 'd');
    EXPECT_EQ(outcomeOf("x.que", files), files.cwd + "/x.que");
    EXPECT_EQ(outcomeOf("xy.que", files), "error 64 (the whole path is longer than the system takes)");
    // The directory is a single long part, so ".." removes all of it and the same file name fits.
    EXPECT_EQ(outcomeOf("../xy.que", files), "/xy.que");
}

TEST(OutputNames, TheCurrentDirectoryIsTakenAsItIs) {
    // The system's own names are not held to the rules for typed ones.
    MemoryFiles files;
    // A leading dot, a plus sign and a semicolon would each be refused in a typed name.
    files.cwd = "/home/.config/a+b;c";
    EXPECT_EQ(outcomeOf("x.que", files), "/home/.config/a+b;c/x.que");
    EXPECT_EQ(outcomeOf("..\\x.que", files), "/home/.config/x.que");
    // At the root the join must not double the slash, and ".." has no part left to remove.
    files.cwd = "/";
    EXPECT_EQ(outcomeOf("x.que", files), "/x.que");
    EXPECT_EQ(outcomeOf("..", files), "error 64 ('..' above the root)");
}

TEST(OutputNames, AnUnreadableCurrentDirectoryIsDeviceUnavailable) {
    MemoryFiles files;
    // The failure's own class is NotFound, yet the outcome must be error 68 and not one that
    // speaks of a missing file.
    files.currentDirectoryFailure = FileFailure::NotFound;
    // Each of these forms starts from the current directory: a plain name, a drive prefix with no
    // separator after it, a drive prefix alone, and a leading "..".
    for (const char* relative : {"x.que", "c:x.que", "c:", "..\\x"})
        EXPECT_EQ(outcomeOf(relative, files), "error 68") << relative;
    // Names that do not need it still resolve.
    EXPECT_EQ(outcomeOf("c:\\tk\\x.que", files), "/tk/x.que");
    EXPECT_EQ(outcomeOf("/tk/x.que", files), "/tk/x.que");
    EXPECT_EQ(outcomeOf("scrn:", files), "device SCRN []");
}

// Changes into a directory for the life of the object.
class InDirectory {
public:
    // The old directory is saved in the initialiser, before the body changes it. The current
    // directory belongs to the whole process, so other code running meanwhile sees the change as
    // well.
    explicit InDirectory(const std::string& directory) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~InDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(OutputNames, RelativeNamesOpenTheirFilesInTheCurrentDirectory) {
    // The same table on the real file tree: every accepted relative file name
    // creates exactly the file it resolves to, letters as typed.
    ScratchDirectory scratch;
    // The system reports the current directory with links resolved, so a scratch path that runs
    // through a link would not match the resolved names.
    std::string root = std::filesystem::canonical(scratch.path()).string();
    std::filesystem::create_directory(root + "/sub");
    // Declared after scratch and so destroyed before it: the process has left the directory by the
    // time scratch goes.
    InDirectory inside(root);

    PosixFileServices files;
    TextDisplay display;
    FakeProcess process;
    Screen screen(display, process);
    FileChannels channels(files, screen, process);
    PrintStatement print(screen, channels);

    int opened = 0;
    for (const auto& entry : nameTable()) {
        std::string expected = expand(entry.outcome, root);
        // Passes over devices, refusals, absolute paths and the bare "~". "~/sub" has the right
        // prefix but is the directory made above, so it cannot be opened as a file.
        if (entry.outcome.rfind("~/", 0) != 0 || entry.outcome == "~/sub") continue;
        EXPECT_EQ(outcomeOf(entry.typed, files), expected) << entry.typed;
        channels.openForOutput(entry.typed, 1);
        print.selectChannel(1);
        print.printTextLine(entry.typed);
        // Closed before the file is read back, and so that channel 1 is free for the next row.
        channels.closeChannel(1);
        // Three rows resolve to sub/x.que, and the second text is shorter than the first, so this
        // also shows that opening for output drops the old contents.
        EXPECT_EQ(readFile(expected), entry.typed + "\r\n") << entry.typed;
        ++opened;
    }
    // Keeps the test from passing with nothing opened, should the filter or the table change;
    // sixteen rows get through it now.
    EXPECT_GT(opened, 10);
    // The mixed-case name made that file and no upper-cased one.
    EXPECT_TRUE(std::filesystem::exists(root + "/TkNewU.Que"));
    // Holds only on a file system that tells upper from lower case.
    EXPECT_FALSE(std::filesystem::exists(root + "/TKNEWU.QUE"));
}

}  // namespace
}  // namespace question::test
