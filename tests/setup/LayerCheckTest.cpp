// scripts/check-layers on a small tree of its own: the layers are read from
// the drawing in docs/DEVELOPING.md, and the includes from the compiler, so
// a relative include that goes up a layer fails the check as a plain one does,
// and so does a header that no source file includes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ProgramRun.h"
#include "support/Shell.h"

namespace question::test {
namespace {

// This file is tests/setup/LayerCheckTest.cpp in the source tree.
const std::filesystem::path sourceDirectory = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// A tree with the checkout's script and a drawing of three layers, one of
// them split as the platform folder is; every file compiles with g++.
class LayerTree {
public:
    LayerTree() {
        std::filesystem::create_directories(tree_.file("scripts"));
        std::filesystem::copy(sourceDirectory / "scripts/check-layers", tree_.file("scripts/check-layers"));
        std::filesystem::create_directories(tree_.file("docs"));
        writeFile(tree_.file("docs/DEVELOPING.md"),
                  "# Developing\n\nThe folders are layers: each line below includes only itself and the lines\nunder it.\n\n"
                  "```\nconsole        the screen\nfiles\nplatform       posix | windows  ->  vt  ->  the interfaces\n```\n");
        add("console/Screen.h", "#pragma once\n#include \"files/Channel.h\"\n");
        add("console/Screen.cpp", "#include \"console/Screen.h\"\n");
        add("files/Channel.h", "#pragma once\n#include \"platform/Grid.h\"\n");
        add("files/Channel.cpp", "#include \"files/Channel.h\"\n");
        add("platform/Grid.h", "#pragma once\n");
        add("platform/vt/Decoder.h", "#pragma once\n#include \"platform/Grid.h\"\n");
        add("platform/posix/Keys.cpp", "#include \"platform/vt/Decoder.h\"\n");
        add("platform/windows/Keys.cpp", "#include \"platform/vt/Decoder.h\"\n");
    }

    void add(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(tree_.file("src/" + name)).parent_path());
        writeFile(tree_.file("src/" + name), text);
    }

    // Runs the check on compile commands for every source file.
    ShellRun check() {
        std::string database = "[\n";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.file("src"))) {
            if (entry.path().extension() != ".cpp")
                continue;
            if (database.size() > 2)
                database += ",\n";
            const std::string file = entry.path().string();
            database += "{\n  \"directory\": \"" + tree_.file("build") + "\",\n  \"command\": \"/usr/bin/g++ -I" +
                        tree_.file("src") + " -std=c++20 -o x.o -c " + file + "\",\n  \"file\": \"" + file + "\"\n}";
        }
        database += "\n]\n";
        std::filesystem::create_directories(tree_.file("build"));
        writeFile(tree_.file("build/compile_commands.json"), database);
        return runShell(shellQuoted(tree_.file("scripts/check-layers")) + " build 2>&1");
    }

private:
    ScratchDirectory tree_;
};

TEST(LayerCheck, ATreeWhoseIncludesGoDownPasses) {
    LayerTree tree;
    ShellRun run = tree.check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

struct UpwardInclude {
    const char* file;
    const char* text;
    const char* line;  // what the check says
};

class LayerCheckUpward : public ::testing::TestWithParam<UpwardInclude> {};

TEST_P(LayerCheckUpward, FailsWithTheFileAndWhatItReads) {
    LayerTree tree;
    tree.add(GetParam().file, GetParam().text);
    ShellRun run = tree.check();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(GetParam().line), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerCheckUpward,
    ::testing::Values(
        // The include that a text search for "console/" in an include line
        // would pass: the compiler reads it all the same.
        UpwardInclude{"files/Names.cpp", "#include \"../console/Screen.h\"\n",
                      "src/files/Names.cpp reads src/console/Screen.h: files may not include console (a layer above it)"},
        UpwardInclude{"files/Names.cpp", "#include \"console/Screen.h\"\n",
                      "src/files/Names.cpp reads src/console/Screen.h: files may not include console (a layer above it)"},
        // A header that no source file includes is checked as well.
        UpwardInclude{"platform/vt/Stray.h", "#pragma once\n#include \"../../files/Channel.h\"\n",
                      "src/platform/vt/Stray.h reads src/files/Channel.h: platform/vt may not include files"},
        UpwardInclude{"platform/Stray.h", "#pragma once\n#include \"platform/vt/Decoder.h\"\n",
                      "src/platform/Stray.h reads src/platform/vt/Decoder.h: platform may not include platform/vt"},
        // The back ends are siblings.
        UpwardInclude{"platform/posix/Keys.h", "#pragma once\n#include \"../windows/Keys.cpp\"\n",
                      "platform/posix may not include platform/windows (its sibling)"},
        // A folder the drawing does not name.
        UpwardInclude{"extra/Thing.cpp", "\n", "src/extra: not in the drawing of the layers"}));

TEST(LayerCheck, AnIncludeTheCompilerCannotFindFailsTheCheck) {
    LayerTree tree;
    tree.add("files/Broken.cpp", "#include \"files/Missing.h\"\n");
    ShellRun run = tree.check();
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("Missing.h"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace question::test
