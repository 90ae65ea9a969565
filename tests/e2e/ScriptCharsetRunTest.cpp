// The set an answer script is written in, through the built program: a
// UTF-16 file is refused before the run starts, a UTF-8 byte-order mark makes
// a UTF-8 script, and --charset NAME reads a script and prints --answers in
// that set, so that a script edited in a UTF-8 editor writes the PC's codes.
// Without either, the bytes are the PC's codes as they stand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BlockAnswers.h"
#include "support/ProgramRun.h"
#include "support/Prompts.h"

namespace question::test {
namespace {

const std::string binary = QUESTION_BINARY;

// A run that declines every block and has one closing line: the script's
// lines, each ended by LF.
std::string closingScript(const std::string& path, const std::string& closingLine) {
    return answerKeys(Answers{path, "N"} + blockAnswers() + Answers{"Y", "1", closingLine, ""}, "\n");
}

// The input line of its closing line: after the path, the introduction's
// no, the blocks, the closing text's yes and its count.
const std::string closingLineNumber = std::to_string(2 + blockAnswers().size() + 3);

// The questionnaire such a run writes.
std::string closingFile(const std::string& closingLine) { return "\r\n\r\n" + closingLine + "\r\n"; }

const std::string utf8Mark = "\xEF\xBB\xBF";
const std::string utf8Line = "caf\xC3\xA9 \xE2\x96\x91";  // café ░, as a UTF-8 editor saves it
const std::string pcLine = "caf\x82 \xB0";                // the same in the PC's codes

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string errors;  // standard error, whole
    std::string file;    // what out.que holds; "-" when it is not made
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

const std::string utf16Refusal =
    "question: standard input is UTF-16 (it begins with a byte-order mark), whose characters no key types: write the "
    "answers as bytes (PowerShell: Set-Content -Encoding Byte, or Out-File -Encoding ascii; cmd: question < "
    "answers)\n";
const std::string utf8Said =
    "question: standard input begins with a UTF-8 byte-order mark: its characters are read as UTF-8\n";

const std::vector<StartCase> startCases = {
    {"BytesAsTheyStand", {}, closingScript("out.que", pcLine), 0, "", closingFile(pcLine)},
    {"UTF8WithoutTheOptionStaysBytes", {}, closingScript("out.que", utf8Line), 0, "", closingFile(utf8Line)},
    {"UTF8Mark", {}, utf8Mark + closingScript("out.que", utf8Line), 0, utf8Said, closingFile(pcLine)},
    // With the mark the path is the path: no file named with the mark's bytes.
    {"UTF8MarkWithTheOption",
     {"--charset", "utf-8"},
     utf8Mark + closingScript("out.que", utf8Line),
     0,
     utf8Said,
     closingFile(pcLine)},
    {"CharsetUTF8", {"--charset", "utf-8"}, closingScript("out.que", utf8Line), 0, "", closingFile(pcLine)},
    {"CharsetLatin1", {"--charset=latin1"}, closingScript("out.que", "caf\xE9"), 0, "", closingFile("caf\x82")},
    {"CharsetCp437IsTheBytes", {"--charset", "cp437"}, closingScript("out.que", pcLine), 0, "", closingFile(pcLine)},
    // The euro sign is no character of the PC: the bell, and the line says so.
    {"ACharacterThePCLacks",
     {"--charset", "utf-8"},
     closingScript("out.que", "5 \xE2\x82\xAC"),
     0,
     "question: input line " + closingLineNumber + ": 1 character dropped that the PC's character set lacks\n",
     closingFile("5 ")},
    {"UTF16LittleEndian", {}, "\xFF\xFEo\0u\0t\0.\0q\0u\0e\0\n\0", 1, utf16Refusal, "-"},
    {"UTF16BigEndian", {}, std::string("\xFE\xFF\0o\0u\0t", 7), 1, utf16Refusal, "-"},
    {"UTF16WithTheOption", {"--charset", "utf-8"}, "\xFF\xFE", 1, utf16Refusal, "-"},
};

class ScriptStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ScriptStart, IsReadInItsSet) {
    const StartCase& c = GetParam();
    ScratchDirectory dir;
    const RunResult run = runProgram(binary, {.arguments = c.arguments, .input = c.input, .directory = dir.path()});
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(run.errors, c.errors);
    if (c.file == "-") {
        EXPECT_EQ(run.output, "") << "refused before the title screen";
        EXPECT_FALSE(fileExists(dir.file("out.que")));
    } else {
        EXPECT_NE(run.output.find(titleText), std::string::npos);
        EXPECT_EQ(readFile(dir.file("out.que")), c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptStart, ::testing::ValuesIn(startCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A relative path after a UTF-8 mark names the file, not a new one whose
// name begins with the mark's bytes, and the live file is replaced.
TEST(ScriptStart, AMarkBeforeARelativePathReplacesTheNamedFile) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), closingFile("old"));
    const RunResult answers = runProgram(binary, {.arguments = {"--answers", "live.que"}, .directory = dir.path()});
    ASSERT_EQ(answers.status, 0) << answers.errors;
    std::string script = answers.output;
    const std::size_t old = script.find("\nold\n");
    ASSERT_NE(old, std::string::npos) << script;
    script.replace(old + 1, 3, "new");
    const RunResult run = runProgram(binary, {.input = utf8Mark + script, .directory = dir.path()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, utf8Said);
    EXPECT_EQ(readFile(dir.file("live.que")), closingFile("new"));
    EXPECT_FALSE(fileExists(dir.file(utf8Mark + "live.que")));
}

// question --charset S --answers F | question --charset S writes F again
// byte for byte, and the script between them is in S.
TEST(ScriptCharset, AnswersInTheSetWriteTheFileAgain) {
    struct Case {
        const char* charset;
        std::string closingLine;  // the PC's codes
        std::string scriptLine;   // as the set writes it
    };
    const std::vector<Case> cases = {
        {"utf-8", pcLine + "\x01", utf8Line + "\x01"},  // a control code a key types stays itself
        {"latin1", "caf\x82", "caf\xE9"},
        {"cp437", pcLine, pcLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        ScratchDirectory dir;
        const std::string file = closingFile(c.closingLine);
        writeFile(dir.file("live.que"), file);
        const RunResult answers = runProgram(
            binary, {.arguments = {"--charset", c.charset, "--answers", "live.que"}, .directory = dir.path()});
        ASSERT_EQ(answers.status, 0) << answers.errors;
        EXPECT_EQ(answers.errors, "");
        EXPECT_NE(answers.output.find("\n" + c.scriptLine + "\n"), std::string::npos) << answers.output;
        writeFile(dir.file("live.que"), "");
        const RunResult run = runProgram(
            binary, {.arguments = {"--charset", c.charset}, .input = answers.output, .directory = dir.path()});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(readFile(dir.file("live.que")), file);
    }
}

// A PC character that the set has no character for is no script of that set.
TEST(ScriptCharset, AnswersThatTheSetCannotWriteAreRefused) {
    ScratchDirectory dir;
    writeFile(dir.file("live.que"), closingFile(pcLine));
    const RunResult run =
        runProgram(binary, {.arguments = {"--charset", "latin1", "--answers", "live.que"}, .directory = dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "question: live.que: line " + closingLineNumber +
                              " of the answers holds the PC's character B0h, which the set of --charset "
                              "has no character for: print the answers without --charset\n");
}

// The code the set lacks stands at the end of a script of many pieces of
// standard output: still nothing is printed.
TEST(ScriptCharset, ABigScriptTheSetCannotWriteIsRefusedBeforeAnyOfIt) {
    ScratchDirectory dir;
    std::string file = "\r\n\r\n";
    for (int i = 0; i < 20000; ++i) file += "caf\x82 " + std::string(70, 'a' + i % 26) + "\r\n";
    file += pcLine + "\r\n";
    writeFile(dir.file("live.que"), file);
    const RunResult run =
        runProgram(binary, {.arguments = {"--charset", "latin1", "--answers", "live.que"}, .directory = dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "question: live.que: line " + std::to_string(2 + blockAnswers().size() + 2 + 20001) +
                              " of the answers holds the PC's character B0h, which the set of --charset "
                              "has no character for: print the answers without --charset\n");
}

}  // namespace
}  // namespace question::test
