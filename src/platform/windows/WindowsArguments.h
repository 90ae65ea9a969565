#pragma once
// The command line as Windows gives it: UTF-16 arguments (wmain), split by
// the C run-time's own quoting rules, turned into the program's CP437 names
// as a typed name is, so that an argument names the file it names in
// Explorer, whatever the system's ANSI code page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ErrorLine.h"

namespace question {

struct ProgramArguments {
    std::vector<std::string> arguments;  // after the program's name, in CP437
    // A character of an argument that CP437 lacks: the one line for standard
    // error, naming it; none when every argument was taken.
    std::optional<ErrorLine> refusal;
};

ProgramArguments cp437Arguments(int count, const wchar_t* const* arguments);

}  // namespace question
