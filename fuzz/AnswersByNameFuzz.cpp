// The answers by name on any bytes: they are refused with a line of the
// file and a reason, or read to answers that, printed by name again and read
// back, are the same answers, and whose script a whole batch run takes to
// its end, every answer as it stands. Any text spelled as the form spells it
// reads back as itself.
//
// Input: the file's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "questionnaire/AnswersByName.h"
#include "support/InterviewRun.h"
#include "support/RedirectedBytes.h"

using namespace question;
using namespace question::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string detail = "file \"" + fuzz::escaped(file) + "\"";

    std::string why;
    const std::optional<std::string> text = textOfSpelling(spelledText(file), why);
    FUZZ_CHECK(text && *text == file, "a spelled text reads back as itself", detail);

    const ByNameReading reading = readAnswersByName(file);
    if (!reading.answers) {
        const long lines = static_cast<long>(std::count(file.begin(), file.end(), '\n'));
        FUZZ_CHECK(reading.line >= 0 && reading.line <= lines + 1, "a refusal names a line", detail);
        FUZZ_CHECK(!reading.refusal.empty(), "a refusal says what is wrong", detail);
        return 0;
    }
    const ByNameQuestions questions{"path?", "introduction?", "closing?",
                                    [](const QuestionBlock& block) { return std::string(block.name); }};
    const std::string script = answerScript(*reading.answers);
    const ByNameReading again = readAnswersByName(answersByName(*reading.answers, questions));
    FUZZ_CHECK(again.answers && answerScript(*again.answers) == script, "printed by name, the same answers", detail);
    FUZZ_CHECK(answerChanges(*reading.answers, *again.answers).empty(), "no change between the same answers", detail);
    QuestionnaireAnswers local = *reading.answers;
    local.path = "out.que";
    const InterviewResult run = runAnswerFile(answerScript(local), AnswerFileOptions{true, PlainRuns::On, 0});
    FUZZ_CHECK(run.status == 0, "the answers run to the end", detail);
    FUZZ_CHECK(run.diagnostics.empty(), "every answer is taken as it stands", detail);
    return 0;
}
