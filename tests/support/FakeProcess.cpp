/*
 * Answers environment lookups from the test's own map; an absent name gives nullopt, not empty
 * text.
 */
#include "support/FakeProcess.h"

namespace question::test {

std::optional<std::string> FakeProcess::environment(const std::string& name) const {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
}

}  // namespace question::test
