// The ends of a run: the error texts, the report's form and location, and
// whole interviews in-process that end by a failing file call, a break, a
// hang-up or a termination signal, with the exact report, the bytes that
// reached the questionnaire and the exit status.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Startup.h"
#include "console/Termination.h"
#include "errors/RunTimeError.h"
#include "interview/Interview.h"
#include "platform/ProgramWords.h"
#include "questionnaire/BlockWalk.h"
#include "support/BlockAnswers.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ScreenText.h"
#include "support/ScriptedKeys.h"

namespace question::test {
namespace {

// SIGHUP, which the C library of Windows does not name.
constexpr int hangUpSignal = 1;
// SIGUSR1 on Linux: any other signal that ends the run.
constexpr int userSignal = 10;

// ---------------------------------------------------------------------------
// Texts and the report's form

TEST(ErrorMessage, NumbersWithoutAnEntryAreUnprintable) {
    for (int number : {1, 8, 12, 100, 0, 254, 255, 256, -1})
        EXPECT_EQ(errorMessage(number), "Unprintable error") << number;
}

TEST(ErrorMessage, EveryNumberTheProgramRaisesHasItsText) {
    const std::vector<std::pair<int, std::string>> texts = {
        {6, "Overflow"},
        {7, "Out of memory"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {24, "Device timeout"},
        {25, "Device fault"},
        {27, "Out of paper"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {57, "Device I/O error"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {72, "Disk-media error"},
        {75, "Path/File access error"},
        {76, "Path not found"},
    };
    for (const auto& [number, text] : texts) EXPECT_EQ(errorMessage(number), text) << number;
}

TEST(ErrorLocationForm, FourUpperCaseHexDigitsAColonAndFourMore) {
    EXPECT_EQ(formatLocation({0, 0}), "0000:0000");
    EXPECT_EQ(formatLocation({0x00AB, 0x0C3F}), "00AB:0C3F");
    EXPECT_EQ(formatLocation({0xFFFF, 0xFFFF}), "FFFF:FFFF");
    EXPECT_EQ(formatLocation({0x1, 0xA}), "0001:000A");
}

TEST(FatalReport, FormPerClassOfError) {
    ErrorLocation at{0x12AB, 0x0042};
    EXPECT_EQ(fatalReport(RunTimeError(61), at), "\r\nDisk full in module QUESTION at address 12AB:0042\r\n");
    EXPECT_EQ(fatalReport(RunTimeError(100), at), "\r\nUnprintable error in module QUESTION at address 12AB:0042\r\n");
    EXPECT_EQ(fatalReport(RunTimeError(ErrorClass::Internal, "String space corrupt"), at),
              "\r\nString space corrupt in module QUESTION at address 12AB:0042\r\n");
    EXPECT_EQ(fatalReport(RunTimeError(ErrorClass::Startup, "Requires DOS 2.10 or later"), at),
              "\r\nRequires DOS 2.10 or later\r\n");
}

TEST(DiagnosticLine, EachPartOnlyWhereThePlaceNamesIt) {
    FailurePlace place;
    EXPECT_EQ(diagnosticLine("*Break*", place).text(), "question: *Break*");
    place.name = "nodir/x.que";
    EXPECT_EQ(diagnosticLine("Bad file name", place).text(), "question: nodir/x.que: Bad file name");
    place.reason = "No such file or directory";
    EXPECT_EQ(diagnosticLine("Path not found", place).text(),
              "question: nodir/x.que: Path not found (No such file or directory)");
    place.advice = "~ is not expanded here: type the whole path";
    EXPECT_EQ(diagnosticLine("Path not found", place).text(),
              "question: nodir/x.que: Path not found (No such file or directory); ~ is not expanded here: type the "
              "whole path");
    place.advice.clear();
    place.keptName = "x.que.partial";
    EXPECT_EQ(diagnosticLine("Disk full", place).text(),
              "question: nodir/x.que: Disk full (No such file or directory); kept in x.que.partial");
    place.keptName.clear();
    place.replacedUnconfirmed = true;
    EXPECT_EQ(diagnosticLine("Device I/O error", place).text(),
              "question: nodir/x.que: Device I/O error (No such file or directory); the new questionnaire is in "
              "place, not confirmed on the disk");
}

TEST(LowLevelReport, CodeAndTextOnLinesOfTheirOwn) {
    EXPECT_EQ(lowLevelReport(stackOverflow), "\r\nrun-time error R6000\r\n- stack overflow\r\n");
}

TEST(ExitStatus, OnlyTheNormalEndIsZero) {
    EXPECT_EQ(exitStatus::normal, 0);
    EXPECT_EQ(exitStatus::failure, 1);
    EXPECT_EQ(endingStatus({EndingCause::Break}), 130);
    EXPECT_EQ(exitStatus::lowLevel, 255);
    EXPECT_EQ(endingStatus({EndingCause::Terminate}), 128 + SIGTERM);
    EXPECT_EQ(endingStatus({EndingCause::HangUp}), 128 + hangUpSignal);
    EXPECT_EQ(endingStatus({EndingCause::None}), 0);
}

// Every way a run is ended from outside gives the status a shell reports for
// the signal that ends it so (128 plus its number), on every platform.
TEST(ExitStatus, EachEndingGivesTheStatusOfItsSignal) {
    EXPECT_EQ(endingStatus({EndingCause::Break}), 130);
    EXPECT_EQ(endingStatus({EndingCause::HangUp}), 129);
    EXPECT_EQ(endingStatus({EndingCause::TerminalGone}), 129);
    EXPECT_EQ(endingStatus({EndingCause::Terminate}), 143);
    EXPECT_EQ(endingStatus({EndingCause::Quit}), 131);
    EXPECT_EQ(endingStatus({EndingCause::OtherSignal, userSignal}), 128 + userSignal);
}

// ---------------------------------------------------------------------------
// Whole interviews in-process

// The line in the interview's sources where a statement stands, so that a
// report can be checked to name the interview and not the services.
int sourceLine(const std::string& relativePath, const std::string& statement) {
    auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream source(root / relativePath);
    std::string text;
    int number = 0, found = 0, matches = 0;
    while (std::getline(source, text)) {
        ++number;
        if (text.find(statement) != std::string::npos) {
            found = number;
            ++matches;
        }
    }
    EXPECT_EQ(matches, 1) << statement << " in " << relativePath;
    return found;
}

const std::string questionnairePath = "/work/q.que";

std::string padded(std::string text, std::size_t width) {
    text.resize(width, '.');
    return text;
}

// Sixty introduction lines of 40 bytes (2520 bytes with their line ends, so
// the first four flushes of the questionnaire fall inside them), yes to
// every question block with their follow-ups, and a short closing text.
struct Script {
    std::vector<std::string> introLines;
    std::vector<std::string> closingLines;
    std::vector<std::string> answers;

    Script() {
        for (int i = 1; i <= 60; ++i) introLines.push_back(padded("Introduction line " + std::to_string(i) + " ", 40));
        for (int i = 1; i <= 3; ++i) closingLines.push_back("Closing line " + std::to_string(i));
        answers = {"q.que", "y", "60"};
        answers.insert(answers.end(), introLines.begin(), introLines.end());
        // The full name and every menu optional but the sysop status's; the level 50.
        answers = answers + acceptedBlocks("1", "1", "50", {{Entry::SysopStatus, {"y", "2"}}});
        answers.insert(answers.end(), {"y", "3"});
        answers.insert(answers.end(), closingLines.begin(), closingLines.end());
    }
    std::size_t introBytes() const { return introLines.size() * 42; }
    std::size_t closingBytes() const {
        std::size_t bytes = 0;
        for (const auto& line : closingLines) bytes += line.size() + 2;
        return bytes;
    }
};

struct InterviewRun {
    explicit InterviewRun(bool redirected = true, MemoryFiles* fileServices = nullptr)
        : process(redirected, redirected),
          files(fileServices ? *fileServices : ownFiles),
          console(Platform{display, keys, files, process}) {}

    void answer(const std::vector<std::string>& answers) {
        for (const auto& text : answers) keys.type(text + "\r");
    }
    int run() { return runProgram(console); }
    std::string file() const {
        return files.files.contains(questionnairePath) ? files.files.at(questionnairePath) : "";
    }

    TextDisplay display{80, 25};
    ScriptedKeys keys;
    FakeProcess process;
    MemoryFiles ownFiles;
    MemoryFiles& files;
    Console console;
};

const std::regex reportTail(R"(\r\n([^\r\n]*) in module QUESTION at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n$)");

struct Report {
    std::string text;
    ErrorLocation location;
};

// The report that ends the output, if the output ends with one.
std::optional<Report> finalReport(const std::string& output) {
    std::smatch match;
    if (!std::regex_search(output, match, reportTail)) return std::nullopt;
    return Report{match[1].str(), ErrorLocation{static_cast<std::uint16_t>(std::stoul(match[2].str(), nullptr, 16)),
                                                static_cast<std::uint16_t>(std::stoul(match[3].str(), nullptr, 16))}};
}

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t found = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
    return found;
}

TEST(WholeRun, NormalEndWritesTheWholeQuestionnaireAndGivesZero) {
    Script script;
    InterviewRun run;
    run.answer(script.answers);
    run.keys.type("x");  // the credits' key
    EXPECT_EQ(run.run(), 0) << run.process.output;
    EXPECT_EQ(run.keys.remaining(), 0u) << "the script and the interview disagree";
    EXPECT_EQ(count(run.process.output, " in module QUESTION"), 0u);
    EXPECT_TRUE(run.process.diagnostics.empty()) << run.process.diagnostics.front();
    std::string file = run.file();
    ASSERT_GT(file.size(), 2560u);
    std::string intro;
    for (const auto& line : script.introLines) intro += line + "\r\n";
    EXPECT_EQ(file.substr(0, intro.size()), intro);
    EXPECT_EQ(file.substr(file.size() - script.closingBytes()),
              "Closing line 1\r\nClosing line 2\r\nClosing line 3\r\n");
    EXPECT_EQ(run.files.openHandles(), 0);
}

// How the Nth call's failure shows, by the kind of call and the class of
// the failure (which errno or Win32 code is which class, each platform's own
// tests say).
struct FailureNumbers {
    FileFailure failure;
    int open;    // opening the existing file (0: the open goes on to create)
    int create;  // creating it
    int write;   // writing a buffer (and the cut at the first flush)
    int close;   // closing the file
};

const std::vector<FailureNumbers> failureNumbers = {
    {FileFailure::AccessRefused, 75, 75, 75, 75},
    {FileFailure::IsDirectory, 75, 75, 57, 57},
    {FileFailure::PathNotFound, 76, 76, 57, 57},
    {FileFailure::NotFound, 0, 76, 57, 57},
    {FileFailure::NoFreeHandle, 67, 67, 57, 57},
    {FileFailure::BadName, 64, 64, 57, 57},
    {FileFailure::IoError, 57, 57, 57, 57},
    {FileFailure::InUse, 70, 70, 70, 70},
    {FileFailure::ReadOnly, 70, 70, 70, 70},
    {FileFailure::NoDevice, 68, 68, 68, 68},
    {FileFailure::NotReady, 71, 71, 71, 71},
    {FileFailure::UnknownMedium, 72, 72, 72, 72},
    {FileFailure::DiskFull, 67, 67, 61, 61},
    {FileFailure::QuotaExceeded, 67, 67, 61, 61},
    {FileFailure::TooLarge, 67, 67, 61, 61},
    {FileFailure::TimedOut, 57, 57, 57, 57},
    {FileFailure::Other, 67, 67, 57, 57},
    {FileFailure::None, 0, 0, 61, 0},  // a write that delivers 100 bytes only
};

constexpr std::size_t shortCount = 100;

// For N = 1, 2, ... the Nth file call of the run fails, with every class
// that maps to a number (and a short write): the report, the questionnaire's
// bytes afterwards and the exit status; until the run makes fewer than N calls.
TEST(WholeRun, FaultOnEachFileCall) {
    Script script;
    InterviewRun reference;
    reference.answer(script.answers);
    ASSERT_EQ(reference.run(), 0);
    const std::string full = reference.file();
    const std::vector<std::string> calls = reference.files.log;  // a disk file: one entry per counted call
    ASSERT_EQ(static_cast<int>(calls.size()), reference.files.calls);

    const int openLine = sourceLine("src/interview/Interview.cpp", "console.openForOutput(path, 1);");
    const int closeLine = sourceLine("src/interview/Interview.cpp", "console.closeChannel(1);");
    const int textLine =
        sourceLine("src/interview/FreeText.cpp", "writer.write(displayLine(line), std::source_location::current());");
    std::optional<std::uint16_t> interviewSegment, freeTextSegment;
    auto sameSegment = [](std::optional<std::uint16_t>& seen, std::uint16_t segment) {
        if (!seen) seen = segment;
        return *seen == segment;
    };

    std::size_t flushes = 0;  // buffers handed to a write so far, in the reference run
    int lastN = 0;
    for (int n = 1;; ++n) {
        const std::string call = n <= static_cast<int>(calls.size()) ? calls[n - 1] : "";
        bool anyFailed = false;
        std::optional<ErrorLocation> locationAtN;
        for (const FailureNumbers& fault : failureNumbers) {
            SCOPED_TRACE("call " + std::to_string(n) + " (" + call + "), " + failureName(fault.failure));
            MemoryFiles files;
            files.failAt = n;
            files.failWith = fault.failure;
            files.shortCount = shortCount;
            InterviewRun run(true, &files);
            run.answer(script.answers);
            int status = run.run();
            if (files.calls < n) {
                EXPECT_EQ(status, 0);
                continue;
            }
            anyFailed = true;

            // What the reference run tells of this call.
            int number = 0;
            std::string kept = full;
            std::optional<int> line;  // the interview's statement the report must name
            bool inFreeText = false;
            if (call.starts_with("open")) {
                number = fault.open;
                kept = "";
                line = openLine;
            } else if (call.starts_with("create")) {
                number = fault.create;
                kept = "";
                line = openLine;
            } else if (call == "truncate") {
                // The cut failed: its flush counts as failed, and the buffer
                // it held is lost as a failed write loses it; the
                // termination's close writes nothing over the file.
                number = fault.write;
                kept = "";
            } else if (call.starts_with("write")) {
                number = fault.write;
                std::size_t start = 512 * flushes;
                kept = full.substr(0, start + (fault.failure == FileFailure::None ? shortCount : 0));
                bool last = n + 1 < static_cast<int>(calls.size()) && calls[n] == "seek";
                if (last) line = closeLine;
            } else if (call == "close") {
                number = fault.close;
                line = closeLine;
            }
            if (fault.failure == FileFailure::None && !call.starts_with("write"))
                number = 0;  // only a write can be cut short
            // The byte whose arrival set off the flush: inside the sysop's own
            // text, the statement is the one that writes those lines.
            if ((call == "truncate" || call.starts_with("write")) && !line) {
                std::size_t trigger = 512 * (flushes + 1);
                inFreeText = trigger < script.introBytes() || trigger >= full.size() - script.closingBytes();
                if (inFreeText) line = textLine;
            }

            if (number == 0) {  // the failure changed nothing: a missing file is what the open expects
                EXPECT_EQ(status, 0) << run.process.output;
                EXPECT_EQ(run.file(), full);
                continue;
            }
            EXPECT_EQ(status, 1);
            auto report = finalReport(run.process.output);
            ASSERT_TRUE(report) << run.process.output.substr(
                run.process.output.size() > 200 ? run.process.output.size() - 200 : 0);
            EXPECT_EQ(report->text, errorMessage(number)) << number;
            EXPECT_EQ(count(run.process.output, " in module QUESTION"), 1u);
            // Standard error gets the name as typed and the system's reason,
            // where there is one (a write cut short has none).
            const std::string reason =
                fault.failure == FileFailure::None ? "" : " (" + failureName(fault.failure) + ")";
            EXPECT_EQ(run.process.diagnostics, std::vector<std::string>{"question: q.que: " + report->text + reason});
            if (kept.empty() && line == openLine)
                EXPECT_FALSE(files.files.contains(questionnairePath)) << "nothing is created";
            else
                EXPECT_EQ(run.file(), kept) << "size " << run.file().size() << ", expected " << kept.size();
            EXPECT_EQ(files.openHandles(), 0);
            if (line) {
                EXPECT_EQ(report->location.offset, *line);
                EXPECT_TRUE(sameSegment(inFreeText ? freeTextSegment : interviewSegment, report->location.segment));
            }
            // Whatever the failure, the same call names the same statement.
            if (!locationAtN) locationAtN = report->location;
            EXPECT_EQ(report->location, *locationAtN);
        }
        if (call.starts_with("write")) ++flushes;
        if (!anyFailed) break;
        lastN = n;
    }
    EXPECT_EQ(lastN, static_cast<int>(calls.size())) << "every call of the run was made to fail";
    ASSERT_TRUE(interviewSegment && freeTextSegment);
    EXPECT_NE(*interviewSegment, *freeTextSegment);
}

TEST(WholeRun, ReportIsTheSameInTwoRuns) {
    Script script;
    std::vector<std::string> reports;
    for (int i = 0; i < 2; ++i) {
        MemoryFiles files;
        files.failAt = 5;  // the second buffer
        files.failWith = FileFailure::DiskFull;
        InterviewRun run(true, &files);
        run.answer(script.answers);
        EXPECT_EQ(run.run(), 1);
        auto at = run.process.output.rfind("\r\nDisk full");
        ASSERT_NE(at, std::string::npos);
        reports.push_back(run.process.output.substr(at));
    }
    EXPECT_EQ(reports[0], reports[1]);
}

// The lines the walk of the blocks writes, each with its bytes in the file
// and the statement it is written by.
class SitedLines : public QuestionnaireLines {
public:
    struct Line {
        std::string bytes;
        CallSite site;
    };
    void write(const QuestionnaireLine& line, CallSite site) override {
        lines.push_back({LineText(line).whole() + std::string(lineEnd), site});
    }
    std::vector<Line> lines;
};

// Every block answered as acceptedBlocks("1", "1", "50") answers it.
class EveryBlockYes : public BlockAnswerer {
public:
    float nameOption(const QuestionBlock&) override { return 1.0f; }
    bool yesNo(const QuestionBlock&, bool) override { return true; }
    std::string_view marker(const QuestionBlock&) override { return optionalMarker; }
    float level(const QuestionBlock&) override { return 50.0f; }
};

// Introduction lines whose bytes, line ends included, come to `bytes` (2 or more).
std::vector<std::string> introductionOf(std::size_t bytes) {
    const std::size_t count = (bytes + 256) / 257;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) lines.emplace_back(bytes / count + (i < bytes % count ? 1 : 0) - 2, 'i');
    return lines;
}

std::pair<std::uint16_t, std::uint16_t> key(ErrorLocation at) { return {at.segment, at.offset}; }

// A buffer's write that fails names the statement whose byte it was written
// for. In the entries that is the entry's row and the line's kind: each line
// of the file is brought to the start of a buffer in turn (by the length of
// the introduction) and the write of the buffer before it fails.
TEST(WholeRun, AFailedWriteInTheEntriesNamesTheEntrysRowAndLineKind) {
    SitedLines walked;
    EveryBlockYes yes;
    walkQuestionBlocks(yes, walked);
    ASSERT_FALSE(walked.lines.empty());

    // Some of the lines, by the entry that writes them.
    const std::map<std::string, CallSite> pinned = {
        {";Please enter your FULL name: \r\n", entryLineSite(Entry::FullName, LineKind::Answer)},
        {"Please enter your street address (including apt. # if applicable): \r\n",
         entryLineSite(Entry::StreetAddress, LineKind::Display)},
        {";Please enter your age: \r\n", entryLineSite(Entry::Age, LineKind::Answer)},
        {"^ 50 \r\n", entryLineSite(Entry::SysopAccessLevel, LineKind::Level)},
    };
    std::set<std::string> pinnedSeen;
    const ErrorLocation sysopGroupOpens = locationOf(groupBoundSite(Entry::SysopStatus, LineRun::GroupStart));
    const ErrorLocation languagesGroupCloses = locationOf(groupBoundSite(Entry::ProgrammerStatus, LineRun::GroupEnd));
    std::set<std::pair<std::uint16_t, std::uint16_t>> named;
    // One statement per row and kind: the same row and statement, the same
    // location; different ones, different locations.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::pair<std::uint16_t, std::uint8_t>> statementAt;

    std::size_t at = 0;  // the line's offset after the introduction
    for (const SitedLines::Line& line : walked.lines) {
        SCOPED_TRACE("the line " + quotedForScript(line.bytes) + " at " + std::to_string(at));
        const std::size_t start = at;
        at += line.bytes.size();
        ASSERT_TRUE(line.site.ofRow()) << "a line of the entries is written by its entry's row";
        const ErrorLocation expected = locationOf(line.site);
        const auto place = statementAt.emplace(key(expected), std::pair{line.site.row(), line.site.statement()}).first;
        EXPECT_EQ(place->second, std::pair(line.site.row(), line.site.statement())) << "two statements, one location";

        std::size_t introduction = (512 - start % 512) % 512;
        if (introduction < 2) introduction += 512;
        const std::vector<std::string> introLines = introductionOf(introduction);
        std::vector<std::string> answers = {"q.que", "y", std::to_string(introLines.size())};
        answers = answers + introLines + acceptedBlocks("1", "1", "50") + std::vector<std::string>{"n"};

        InterviewRun reference;
        reference.answer(answers);
        reference.keys.type("x");
        ASSERT_EQ(reference.run(), 0);
        ASSERT_EQ(reference.file().substr(introduction + start, line.bytes.size()), line.bytes);
        // The write of the buffers before the line's first byte.
        const std::size_t buffers = (introduction + start) / 512;
        int failAt = 0;
        std::size_t writes = 0;
        for (std::size_t call = 0; call < reference.files.log.size() && failAt == 0; ++call)
            if (reference.files.log[call].starts_with("write") && ++writes == buffers)
                failAt = static_cast<int>(call) + 1;
        ASSERT_NE(failAt, 0);

        MemoryFiles files;
        files.failAt = failAt;
        files.failWith = FileFailure::DiskFull;
        InterviewRun run(true, &files);
        run.answer(answers);
        run.keys.type("x");
        EXPECT_EQ(run.run(), 1);
        const auto report = finalReport(run.process.output);
        ASSERT_TRUE(report) << run.process.output.substr(run.process.output.size() - 200);
        EXPECT_EQ(report->text, "Disk full");
        EXPECT_EQ(report->location, expected);
        named.insert(key(report->location));
        if (auto found = pinned.find(line.bytes); found != pinned.end()) {
            pinnedSeen.insert(line.bytes);
            EXPECT_EQ(report->location, locationOf(found->second));
        }
        if (line.bytes == "+\r\n" && pinnedSeen.insert("the sysop group's opening").second) {
            EXPECT_EQ(report->location, sysopGroupOpens);
        }
    }
    EXPECT_EQ(pinnedSeen.size(), pinned.size() + 1) << "a pinned line the walk did not write";
    EXPECT_TRUE(named.contains(key(languagesGroupCloses)));
    // The entries' rows and kinds name more places than there are kinds of line.
    EXPECT_GT(named.size(), 5u * 3u);
}

// A close that fails while the termination closes what a failure left open
// is reported in the same form; the run still ends, with every handle given up.
class ClosesFail : public MemoryFiles {
public:
    FileResult close(int handle) override {
        MemoryFiles::close(handle);
        return {FileFailure::IoError, "I/O error"};
    }
};

TEST(WholeRun, FailedCloseDuringTerminationIsReportedToo) {
    Script script;
    ClosesFail files;
    files.failAt = 4;  // the first buffer's write is refused: the file stays open
    files.failWith = FileFailure::AccessRefused;
    InterviewRun run(true, &files);
    run.answer(script.answers);
    EXPECT_EQ(run.run(), 1);
    const std::string& output = run.process.output;
    auto first = output.find("\r\nPath/File access error in module QUESTION at address ");
    ASSERT_NE(first, std::string::npos) << output;
    auto location = output.substr(first + 55, 9);
    EXPECT_EQ(output.substr(first), "\r\nPath/File access error in module QUESTION at address " + location +
                                        "\r\n\r\nDevice I/O error in module QUESTION at address " + location + "\r\n");
    EXPECT_EQ(files.openHandles(), 0);
    EXPECT_EQ(run.file(), "");
}

// ---------------------------------------------------------------------------
// Over an existing questionnaire

const std::string oldQuestionnaire = "OLD\r\nline2\r\n";
const std::string keptPath = questionnairePath + ".partial-1-aaaaab";  // the memory files' first

// The line that names the kept file: whether it is complete, and if so the
// command that puts it in place.
std::string keptLine(bool complete = false) {
    const auto command = programWords().putInPlace;
    return "\r\n" + questionnairePath + " is unchanged; what was written is in " + keptPath +
           (!complete ? ", not complete (the run ended before its last answer)"
            : command ? ", complete: " + command(keptPath, questionnairePath, false) + " puts it in place"
                      : ", complete") +
           "\r\n";
}

// Every file of the tree but the questionnaire.
std::vector<std::string> othersThan(const MemoryFiles& files, const std::string& path) {
    std::vector<std::string> names;
    for (const auto& [name, content] : files.files)
        if (name != path) names.push_back(name);
    return names;
}

// For N = 1, 2, ... the Nth file call of a run over an existing file fails:
// the path then holds the old questionnaire or the whole new one, never a
// part; what the run wrote and did not put there is in the one file kept
// beside it, which the output names.
TEST(WholeRun, FaultOnEachFileCallOverAnExistingFile) {
    Script script;
    MemoryFiles referenceFiles;
    referenceFiles.files[questionnairePath] = oldQuestionnaire;
    InterviewRun reference(true, &referenceFiles);
    reference.answer(script.answers);
    ASSERT_EQ(reference.run(), 0);
    const std::string full = reference.file();
    ASSERT_GT(full.size(), 2560u);
    EXPECT_TRUE(othersThan(referenceFiles, questionnairePath).empty());
    const std::vector<std::string> calls = referenceFiles.log;

    int lastN = 0;
    for (int n = 1;; ++n) {
        const std::string call = n <= static_cast<int>(calls.size()) ? calls[n - 1] : "";
        bool anyFailed = false;
        for (FileFailure failure :
             {FileFailure::IoError, FileFailure::DiskFull, FileFailure::AccessRefused, FileFailure::None}) {
            SCOPED_TRACE("call " + std::to_string(n) + " (" + call + "), " + failureName(failure));
            MemoryFiles files;
            files.files[questionnairePath] = oldQuestionnaire;
            files.failAt = n;
            files.failWith = failure;
            files.shortCount = shortCount;
            InterviewRun run(true, &files);
            run.answer(script.answers);
            int status = run.run();
            if (files.calls < n) continue;
            anyFailed = true;
            EXPECT_EQ(files.openHandles(), 0);
            const std::string now = run.file();
            const std::vector<std::string> others = othersThan(files, questionnairePath);
            if (status == 0) {
                EXPECT_EQ(now, full) << "a failure that changes nothing, or one that sends the run in place";
                EXPECT_TRUE(others.empty());
                continue;
            }
            EXPECT_EQ(status, 1);
            if (call.starts_with("sync directory")) {
                EXPECT_EQ(now, full) << "the rename was done";
                EXPECT_TRUE(others.empty());
                const std::string line =
                    "\r\n" + questionnairePath +
                    " holds the new questionnaire; the disk did not confirm its directory entry\r\n";
                ASSERT_TRUE(run.process.output.ends_with(line))
                    << run.process.output.substr(run.process.output.size() - 200);
                EXPECT_TRUE(finalReport(run.process.output.substr(0, run.process.output.size() - line.size())));
                continue;
            }
            EXPECT_TRUE(finalReport(run.process.output) || run.process.output.ends_with(keptLine()) ||
                        run.process.output.ends_with(keptLine(true)))
                << run.process.output.substr(run.process.output.size() - 200);
            EXPECT_EQ(now, oldQuestionnaire) << "the old file is left as it was";
            if (others.empty()) {
                EXPECT_EQ(count(run.process.output, " is unchanged; "), 0u);
                continue;
            }
            ASSERT_EQ(others, std::vector<std::string>{keptPath});
            const std::string kept = files.files[keptPath];
            EXPECT_EQ(kept, full.substr(0, kept.size())) << "what was written, in order";
            bool completed = call == "sync" || call.starts_with("rename") ||
                             (call == "close" && std::any_of(calls.begin() + n, calls.end(), [](const std::string& c) {
                                  return c.starts_with("rename");
                              }));
            if (completed) {
                EXPECT_EQ(kept, full);
            } else {
                EXPECT_TRUE(kept.size() % 512 == 0 || kept.size() % 512 == shortCount) << kept.size();
            }
            EXPECT_TRUE(run.process.output.ends_with(keptLine(completed)))
                << run.process.output.substr(run.process.output.size() - 200);
        }
        if (!anyFailed) break;
        lastN = n;
    }
    EXPECT_EQ(lastN, static_cast<int>(calls.size())) << "every call of the run was made to fail";
}

// The kept file is named after what ended the run: the report, "*Break*"
// or, for a signal, on a line of its own.
TEST(WholeRun, KeptFileIsNamedAfterWhatEndedTheRun) {
    struct Case {
        const char* what;
        std::function<void(ScriptedKeys&)> end;
        int status;
        std::string before;  // what the output shows just before the kept line
    };
    const std::vector<Case> cases = {
        {"input that ends", [](ScriptedKeys&) {}, 1, "Input past end of file"},
        {"a break", [](ScriptedKeys& keys) { keys.press(characterKey(3)); }, 130, "*Break*"},
        {"SIGTERM",
         [](ScriptedKeys& keys) {
             keys.press(Key{keyTerminate, 0, {EndingCause::Terminate}});
         },
         143, "second\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFiles files;
        files.files[questionnairePath] = oldQuestionnaire;
        InterviewRun run(true, &files);
        run.answer({"q.que", "y", "3", "first", "second"});
        c.end(run.keys);
        EXPECT_EQ(run.run(), c.status);
        EXPECT_EQ(run.file(), oldQuestionnaire);
        EXPECT_EQ(files.files[keptPath], "first\r\nsecond\r\n");
        const std::string& output = run.process.output;
        ASSERT_TRUE(output.ends_with(keptLine())) << output.substr(output.size() - 120);
        std::string shown = output.substr(0, output.size() - keptLine().size());
        if (c.status == 1) shown = finalReport(shown) ? finalReport(shown)->text : "(no report)";
        EXPECT_TRUE(shown.ends_with(c.before)) << shown.substr(shown.size() > 80 ? shown.size() - 80 : 0);
    }
}

// A break whose closing of the file then fails has lost data: the status
// says so, for a new file and for a replacement alike.
TEST(WholeRun, BreakWhoseCloseFailsEndsWithStatusOne) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        ClosesFail files;
        if (existing) files.files[questionnairePath] = oldQuestionnaire;
        InterviewRun run(true, &files);
        run.answer({"q.que", "y", "3", "first"});
        run.keys.type("se");
        run.keys.press(characterKey(3));
        EXPECT_EQ(run.run(), 1);
        const std::string& output = run.process.output;
        EXPECT_NE(output.find("*Break*\r\nDevice I/O error in module QUESTION at address "), std::string::npos)
            << output.substr(output.size() - 150);
        EXPECT_EQ(files.openHandles(), 0);
        if (existing) {
            EXPECT_EQ(run.file(), oldQuestionnaire);
        }
    }
}

// A break in mid-answer with both streams on the terminal.
TEST(WholeRun, BreakInMidAnswerShowsBreakThenTheExitPrompt) {
    Script script;
    InterviewRun run(false);
    std::vector<std::string> before(script.answers.begin(), script.answers.begin() + 3 + 5);  // five text lines
    run.answer(before);
    run.keys.type("half typed");
    run.keys.press(characterKey(3));
    run.keys.type("k");  // the exit prompt's key
    EXPECT_EQ(run.run(), 130);
    EXPECT_EQ(run.keys.remaining(), 0u);
    EXPECT_GE(run.keys.discards(), 2);  // at the break, and before the exit prompt's key

    auto rows = screenRows(run.display);
    int row = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find("half typed") != std::string::npos) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << dumpScreen(run.display);
    EXPECT_EQ(rows[row], "half typed*Break*") << dumpScreen(run.display);
    EXPECT_EQ(rows[row + 1], "Hit any key to return to system") << dumpScreen(run.display);
    EXPECT_EQ(run.display.cursorRow(), row + 3);
    EXPECT_EQ(run.display.cursorColumn(), 1);

    std::string lines;
    for (int i = 0; i < 5; ++i) lines += script.introLines[i] + "\r\n";
    EXPECT_EQ(run.file(), lines);
    EXPECT_EQ(run.files.openHandles(), 0);
}

TEST(WholeRun, BreakWithRedirectedStreamsEndsWithBreakAlone) {
    Script script;
    InterviewRun run(true);
    run.answer({"q.que", "y", "2", "one"});
    run.keys.type("tw");
    run.keys.press(characterKey(3));
    EXPECT_EQ(run.run(), 130);
    const std::string& output = run.process.output;
    ASSERT_GE(output.size(), 7u);
    EXPECT_EQ(output.substr(output.size() - 7), "*Break*");
    EXPECT_EQ(count(output, "Hit any key"), 0u);
    EXPECT_EQ(run.process.diagnostics, std::vector<std::string>{"question: *Break*"});
    EXPECT_EQ(run.file(), "one\r\n");
}

// A termination signal or a terminal that ended: the file closed with every
// line, nothing shown, no key read.
TEST(WholeRun, TerminationEndsWithoutTheExitPrompt) {
    struct Case {
        Ending ending;
        int status;
    };
    // The words are the platform's (tested with each platform).
    for (const Case& c :
         {Case{{EndingCause::Terminate}, 143}, Case{{EndingCause::HangUp}, 129}, Case{{EndingCause::Quit}, 131},
          Case{{EndingCause::OtherSignal, userSignal}, 138}, Case{{EndingCause::TerminalGone}, 129}}) {
        SCOPED_TRACE(static_cast<int>(c.ending.cause));
        Script script;
        InterviewRun run(false);
        run.answer({"q.que", "y", "3", "first", "second"});
        run.keys.type("thi");
        run.keys.press(Key{keyTerminate, 0, c.ending});
        run.keys.type("left over");
        EXPECT_EQ(run.run(), c.status);
        EXPECT_EQ(run.keys.remaining(), 9u) << "no key is read after the end";
        EXPECT_EQ(run.file(), "first\r\nsecond\r\n");
        EXPECT_EQ(run.files.openHandles(), 0);
        EXPECT_EQ(run.process.diagnostics, std::vector<std::string>{"question: " + endingWords(c.ending)});
        std::string screen = dumpScreen(run.display);
        EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("*Break*"), std::string::npos) << screen;
    }
}

// The exit prompt after a report or a break: a hang-up or a termination
// signal ends it with that signal's status; any key, Ctrl-C included, leaves
// the status as it was.
TEST(WholeRun, ExitPromptEndsOnAHangUpOrATerminationSignal) {
    struct Case {
        Key key;
        int afterReport;
        int afterBreak;
    };
    for (const Case& c : {Case{Key{keyTerminate, 0, {EndingCause::HangUp}}, 129, 129},
                          Case{Key{keyTerminate, 0, {EndingCause::Terminate}}, 143, 143},
                          Case{Key{keyTerminate, 0, {EndingCause::OtherSignal, userSignal}}, 138, 138},
                          Case{Key{keyTerminate, 0, {EndingCause::TerminalGone}}, 129, 129},
                          Case{characterKey('k'), 1, 130}, Case{characterKey(3), 1, 130}}) {
        SCOPED_TRACE(c.key.code);
        SCOPED_TRACE(static_cast<int>(c.key.ending.cause));
        InterviewRun report(false);
        report.answer({"nowhere/q.que"});
        report.keys.press(c.key);
        EXPECT_EQ(report.run(), c.afterReport);
        EXPECT_EQ(report.keys.remaining(), 0u);
        std::string screen = dumpScreen(report.display);
        EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos) << screen;

        InterviewRun broken(false);
        broken.answer({"q.que", "y", "2", "one"});
        broken.keys.press(characterKey(3));
        broken.keys.press(c.key);
        EXPECT_EQ(broken.run(), c.afterBreak);
        EXPECT_EQ(broken.file(), "one\r\n");
    }
}

// An open or a write that a signal ending the run cut short (Interrupted): no
// report, the channel given up with nothing more written to it, and the run
// ends as the signal (the keys' next event) ends it.
TEST(WholeRun, CallCutShortBySignalEndsAsThatSignal) {
    Script script;
    InterviewRun reference;
    reference.answer(script.answers);
    reference.keys.type("x");
    ASSERT_EQ(reference.run(), 0);
    const std::vector<std::string> calls = reference.files.log;
    const std::string full = reference.file();

    struct Case {
        Key event;
        int status;
    };
    for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
        const std::string& call = calls[n - 1];
        if (!call.starts_with("open") && !call.starts_with("create") && !call.starts_with("write")) continue;
        for (const Case& c :
             {Case{Key{keyTerminate, 0, {EndingCause::Terminate}}, 143}, Case{namedKey(keyBreak), 130}}) {
            SCOPED_TRACE("call " + std::to_string(n) + " (" + call + ")");
            SCOPED_TRACE(c.status);
            MemoryFiles files;
            files.failAt = n;
            files.failWith = FileFailure::Interrupted;
            InterviewRun run(true, &files);
            // The signal is the next event wherever the call falls: every
            // answer waits behind it.
            std::string keys;
            for (const auto& answer : script.answers) keys += answer + "\r";
            keys += "x";
            struct SignalFirst : ScriptedKeys {
                Key event;
                int failAt = 0;
                MemoryFiles* files = nullptr;
                Key waitKey() override {
                    if (files->calls >= failAt && event.code != 0) {
                        Key key = event;
                        event = Key{};
                        return key;
                    }
                    return ScriptedKeys::waitKey();
                }
            } keysFirst;
            keysFirst.event = c.event;
            keysFirst.failAt = n;
            keysFirst.files = &files;
            keysFirst.type(keys);
            Console console(Platform{run.display, keysFirst, files, run.process});
            EXPECT_EQ(runProgram(console), c.status);
            EXPECT_EQ(run.process.output.find(" in module QUESTION"), std::string::npos) << run.process.output;
            EXPECT_EQ(files.openHandles(), 0);
            // Nothing more reaches the files after the call that was cut short.
            ASSERT_GE(files.log.size(), static_cast<std::size_t>(n));
            for (std::size_t later = static_cast<std::size_t>(n); later < files.log.size(); ++later)
                EXPECT_TRUE(files.log[later].starts_with("close")) << files.log[later];
            std::string kept = files.files.contains(questionnairePath) ? files.files.at(questionnairePath) : "";
            EXPECT_EQ(kept, full.substr(0, kept.size()));
            if (c.status == 130) {
                EXPECT_EQ(run.process.output.substr(run.process.output.size() - 7), "*Break*");
            }
        }
    }
}

}  // namespace
}  // namespace question::test
