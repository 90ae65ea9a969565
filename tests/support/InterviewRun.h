#pragma once
// A whole interview in-process: the answers as one string of keys in, the
// questionnaire's bytes, the exit status, what reached standard output and
// the screen out.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/QuestionnaireAnswers.h"
#include "platform/Key.h"
#include "platform/KeySource.h"
#include "platform/TextDisplay.h"

namespace question::test {

struct InterviewOptions {
    bool inputRedirected = false;
    bool outputRedirected = false;
    // Stop the run at the first wait for a key once the keys are used up,
    // leaving the screen as that read shows it (instead of running on into
    // the end of input).
    bool stopWhenKeysRunOut = false;
};

struct InterviewResult {
    int status = -1;
    bool stopped = false;                      // the run was stopped at a read (stopWhenKeysRunOut)
    std::string questionnaire;                 // the bytes of the one file the run created
    std::string questionnairePath;             // empty when no file was created
    std::map<std::string, std::string> files;  // every file of the tree afterwards
    std::string output;                        // standard output
    TextDisplay display;                       // the screen at the end
    int bells = 0;
    std::vector<std::string> diagnostics;  // the lines for standard error
    // runAnswerFile: standard output, every bell and the screen at every
    // present, in the order they happened.
    std::string trace;
};

// `keys` are typed one at a time, as a sysop types: "out.que\r" + "n\r" ...
InterviewResult runWholeInterview(std::string_view keys, const InterviewOptions& options = {});
// The same with any PC keys, named keys among them.
InterviewResult runWholeInterview(const std::vector<Key>& keys, const InterviewOptions& options = {});

class FakeProcess;
enum class PlainRuns;

// An answer file as redirected standard input (AnswerFileKeys), read in
// chunks of `chunk` bytes (0: all at once), with or without plain runs.
struct AnswerFileOptions {
    bool outputRedirected = true;
    PlainRuns runs;
    std::size_t chunk = 0;
    // Every read opens with the answer these give for it (--from).
    const QuestionnaireAnswers* from = nullptr;
};
InterviewResult runAnswerFile(const std::string& bytes, const AnswerFileOptions& options);

// The same on a key source and a process of the caller's, drawn on `display`
// (which the result copies at the end).
InterviewResult runWholeInterview(KeySource& keys, FakeProcess& process, TextDisplay& display,
                                  const QuestionnaireAnswers* from = nullptr);

}  // namespace question::test
