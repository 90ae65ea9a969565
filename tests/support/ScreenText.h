#pragma once
// The display as text, for comparing screens in tests.

#include <string>
#include <vector>

#include "platform/TextDisplay.h"

namespace question::test {

// One row's bytes with trailing blanks removed.
std::string rowText(const TextDisplay& display, int row);
// All rows, trailing blanks removed.
std::vector<std::string> screenRows(const TextDisplay& display);
// All rows numbered, for failure messages.
std::string dumpScreen(const TextDisplay& display);

}  // namespace question::test
