/*
 * Runs a whole interview in one process and gathers what it left behind. The string, key-list and
 * answer-file forms each build a key source and a process, and all end in the overload that takes
 * both by reference, which puts a Console on them with a fresh MemoryFiles and calls runProgram. A
 * run can also end early: StoppingKeys throws KeysRanOut out of a wait, and that overload catches
 * it. For answer files, TracingProcess adds an ordered record of output, bells and screens.
 */
#include "support/InterviewRun.h"

#include <cstdint>
#include <optional>

#include "console/Console.h"
#include "interview/Interview.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/RedirectedBytes.h"
#include "support/ScriptedKeys.h"

namespace question::test {

namespace {

// Not derived from std::exception, so a handler for that type does not catch it on its way out
// through the program.
struct KeysRanOut {};

// The script's keys; with `stop`, the wait after the last one ends the run.
class StoppingKeys : public KeySource {
public:
    StoppingKeys(ScriptedKeys& script, bool stop) : script_(script), stop_(stop) {}

    Key waitKey() override {
        // Only a wait ends the run: keyWaiting still answers for a used-up script, so polling does
        // not stop the program.
        if (stop_ && script_.remaining() == 0) throw KeysRanOut{};
        return script_.waitKey();
    }
    bool keyWaiting() override { return script_.keyWaiting(); }
    void discardTypeAhead() override { script_.discardTypeAhead(); }

private:
    ScriptedKeys& script_;
    bool stop_;
};

// A process that writes down, in order, what a user of the run could see:
// standard output, the bells, and the screen whenever the terminal would be
// brought up to date.
class TracingProcess : public FakeProcess {
public:
    // The base is told that input is redirected. The display is kept by reference, so it must
    // outlive this process.
    TracingProcess(bool outputRedirected, const TextDisplay& display)
        : FakeProcess(true, outputRedirected), display_(display) {}

    void writeOutput(std::string_view bytes) override {
        FakeProcess::writeOutput(bytes);
        trace.append(bytes);
    }
    void writeDiagnostic(const ErrorLine& line) override {
        FakeProcess::writeDiagnostic(line);
        trace += "\n[standard error] ";
        trace.append(diagnostics.back());
        trace += "\n";
    }
    void bell() override {
        FakeProcess::bell();
        trace += "\n[bell]\n";
        snapshot();
    }
    void present() override {
        FakeProcess::present();
        trace += "\n[present]\n";
        snapshot();
    }

    std::string trace;

private:
    // The screen in full when it changed since the last snapshot, else a
    // mark that it did not (most presents of a long file find nothing new).
    void snapshot() {
        // The hash starts anew for each snapshot and takes in every cell's character and attribute
        // but not the cursor, which gets its own line below even when the cells are unchanged.
        // lastHash_ is empty at first, so the first snapshot is written in full.
        std::uint64_t hash = 1469598103934665603ull;
        for (int row = 1; row <= display_.rows(); ++row) {
            const Cell* cells = display_.rowCells(row);
            for (int column = 0; column < display_.columns(); ++column)
                hash = (hash ^ (cells[column].character | cells[column].attribute << 8)) * 1099511628211ull;
        }
        if (hash != lastHash_) {
            for (int row = 1; row <= display_.rows(); ++row) trace += display_.rowBytes(row) + "\n";
        } else {
            trace += "the same screen\n";
        }
        lastHash_ = hash;
        trace += "cursor " + std::to_string(display_.cursorRow()) + "," + std::to_string(display_.cursorColumn()) +
                 (display_.cursorVisible() ? " shown " : " hidden ") +
                 (display_.cursorShape() == CursorShape::Underline ? "underline\n" : "block\n");
    }

    const TextDisplay& display_;
    std::optional<std::uint64_t> lastHash_;
};

}  // namespace

InterviewResult runAnswerFile(const std::string& bytes, const AnswerFileOptions& options) {
    TextDisplay display;
    TracingProcess process(options.outputRedirected, display);
    AnswerFileKeys keys(bytes, process, options.runs, options.chunk);
    InterviewResult result = runWholeInterview(keys, process, display, options.from);
    // The shared overload knows only FakeProcess, so the trace is added here.
    result.trace = process.trace;
    return result;
}

namespace {

InterviewResult runScript(ScriptedKeys& script, const InterviewOptions& options) {
    StoppingKeys source(script, options.stopWhenKeysRunOut);
    FakeProcess process(options.inputRedirected, options.outputRedirected);
    TextDisplay display;
    return runWholeInterview(source, process, display);
}

}  // namespace

InterviewResult runWholeInterview(std::string_view keys, const InterviewOptions& options) {
    ScriptedKeys script;
    script.type(keys);
    return runScript(script, options);
}

InterviewResult runWholeInterview(const std::vector<Key>& keys, const InterviewOptions& options) {
    ScriptedKeys script;
    for (const Key& key : keys) script.press(key);
    return runScript(script, options);
}

InterviewResult runWholeInterview(KeySource& keys, FakeProcess& process, TextDisplay& display,
                                  const QuestionnaireAnswers* from) {
    MemoryFiles files;
    const std::map<std::string, std::string> before = files.files;

    InterviewResult result;
    {
        // The inner block destroys the console before the display and files are copied below,
        // after a normal end and a stop alike. A stopped run keeps status -1.
        Console console(Platform{display, keys, files, process});
        try {
            result.status = runProgram(console, from);
        } catch (const KeysRanOut&) {
            result.stopped = true;
        }
    }
    result.display = display;
    result.files = files.files;
    for (const auto& [path, content] : files.files) {
        // Files present at the start are skipped even if the run changed them; of several new
        // files, the last in path order is kept.
        if (before.contains(path)) continue;
        result.questionnairePath = path;
        result.questionnaire = content;
    }
    result.output = process.output;
    result.bells = process.bells;
    result.diagnostics = process.diagnostics;
    return result;
}

}  // namespace question::test
