#pragma once
// What a run changes in the questionnaire at its path, by question: the
// report of a check (--check), and the line a replacement at a terminal
// ends with.

#include <optional>
#include <string>

#include "console/ScriptFit.h"
#include "files/WatchedFiles.h"
#include "platform/ErrorLine.h"

namespace question {

// What the run would change, by question, and whether its script fits the
// interview; the text for standard output after the transcript, each line
// with its line end.
std::string checkReport(const WatchedFiles& files, const ScriptFit& fit);

// The line after a run that replaced a questionnaire it could read before:
// what the replacement changed. Nothing when the run replaced no file.
std::optional<ErrorLine> replacementLine(const WatchedFiles& files, FileServices& services);

}  // namespace question
