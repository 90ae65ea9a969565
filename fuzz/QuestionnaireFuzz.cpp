// The reader of a written questionnaire on any bytes: it refuses them with
// a line of the file, or reads answers that, given to a whole batch run,
// write the same bytes again (the PC's groups with one bracket line in the
// balanced form, which then reads back as itself to the same answers); and
// a run that opens every read with those answers, Enter alone on each,
// writes what the answers write.
//
// Input: the file's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "questionnaire/QuestionnaireReader.h"
#include "support/InterviewRun.h"
#include "support/RedirectedBytes.h"

using namespace question;
using namespace question::test;

namespace {

std::string scriptOf(QuestionnaireAnswers answers) {
    answers.path = "out.que";
    return answerScript(answers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string detail = "file \"" + fuzz::escaped(file) + "\"";
    const QuestionnaireReading reading = readQuestionnaire(file);
    if (reading.refusal) {
        const long lines = static_cast<long>(std::count(file.begin(), file.end(), '\n'));
        FUZZ_CHECK(reading.refusal->line >= 1 && reading.refusal->line <= lines + 1, "a refusal names a line", detail);
        FUZZ_CHECK(reading.refusal->text.starts_with("expected "), "a refusal says what was expected", detail);
        return 0;
    }
    const std::string script = scriptOf(reading.answers);
    const InterviewResult written = runAnswerFile(script, AnswerFileOptions{true, PlainRuns::On, 0});
    FUZZ_CHECK(written.status == 0, "the script runs to the end", detail);
    FUZZ_CHECK(written.diagnostics.empty(), "the script's every answer is taken", detail);
    if (reading.mends.empty()) {
        FUZZ_CHECK(written.questionnaire == file, "the script writes the file again", detail);
    } else {
        const QuestionnaireReading again = readQuestionnaire(written.questionnaire);
        FUZZ_CHECK(!again.refusal && again.mends.empty(), "the balanced form reads as itself", detail);
        FUZZ_CHECK(scriptOf(again.answers) == script, "the balanced form has the same answers", detail);
    }
    QuestionnaireAnswers from = reading.answers;
    from.path = "out.que";
    const std::string enters(static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n')), '\n');
    const InterviewResult opened = runAnswerFile(enters, AnswerFileOptions{true, PlainRuns::On, 0, &from});
    FUZZ_CHECK(opened.status == 0 && opened.questionnaire == written.questionnaire,
               "Enter alone on every opened read writes what the answers write", detail);
    return 0;
}
