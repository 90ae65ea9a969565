// Whole batch runs of an answer file, taken key by key and in plain runs
// (with whole plain lines, or runs alone): they must give the same exit
// status, questionnaire, standard output, standard error, bells and
// screens, whatever the bytes.
//
// Input: byte 0 chooses the screen (bit 0: redirected as well) and the size
// of the reads (bits 1-7: 0 for the whole file at once, else that many
// bytes); byte 1 bit 0 takes runs alone; the rest is the answer file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "support/InterviewRun.h"
#include "support/RedirectedBytes.h"

using namespace question;
using namespace question::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 16384) return 0;
    const bool outputRedirected = (data[0] & 1) != 0;
    const std::size_t chunk = data[0] >> 1;
    const PlainRuns mode = (data[1] & 1) != 0 ? PlainRuns::RunsOnly : PlainRuns::On;
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);

    const InterviewResult keyByKey = runAnswerFile(input, AnswerFileOptions{outputRedirected, PlainRuns::Off, chunk});
    const InterviewResult runs = runAnswerFile(input, AnswerFileOptions{outputRedirected, mode, chunk});
    const std::string detail = "input \"" + fuzz::escaped(input) + "\"";
    FUZZ_CHECK(runs.status == keyByKey.status, "the same exit status", detail);
    FUZZ_CHECK(runs.files == keyByKey.files, "the same questionnaire", detail);
    FUZZ_CHECK(runs.bells == keyByKey.bells, "the same bells", detail);
    FUZZ_CHECK(runs.diagnostics == keyByKey.diagnostics, "the same standard error", detail);
    FUZZ_CHECK(runs.output == keyByKey.output, "the same standard output", detail);
    FUZZ_CHECK(runs.trace == keyByKey.trace, "the same screens at the same moments", detail);
    return 0;
}
