#include "support/InterviewRun.h"

#include "console/Console.h"
#include "interview/Interview.h"
#include "support/FakeProcess.h"
#include "support/MemoryFiles.h"
#include "support/ScriptedKeys.h"

namespace question::test {

namespace {

struct KeysRanOut {};

// The script's keys; with `stop`, the wait after the last one ends the run.
class StoppingKeys : public KeySource {
public:
    StoppingKeys(ScriptedKeys& script, bool stop) : script_(script), stop_(stop) {}

    Key waitKey() override {
        if (stop_ && script_.remaining() == 0) throw KeysRanOut{};
        return script_.waitKey();
    }
    bool keyWaiting() override { return script_.keyWaiting(); }
    void discardTypeAhead() override { script_.discardTypeAhead(); }

private:
    ScriptedKeys& script_;
    bool stop_;
};

InterviewResult runScript(ScriptedKeys& script, const InterviewOptions& options) {
    StoppingKeys source(script, options.stopWhenKeysRunOut);
    FakeProcess process(options.inputRedirected, options.outputRedirected);
    MemoryFiles files;
    const std::map<std::string, std::string> before = files.files;

    InterviewResult result;
    {
        Console console(Platform{result.display, source, files, process});
        try {
            result.status = runProgram(console);
        } catch (const KeysRanOut&) {
            result.stopped = true;
        }
    }
    result.files = files.files;
    for (const auto& [path, content] : files.files) {
        if (before.contains(path)) continue;
        result.questionnairePath = path;
        result.questionnaire = content;
    }
    result.output = process.output;
    result.bells = process.bells;
    return result;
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

}  // namespace question::test
