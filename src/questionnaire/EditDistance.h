#pragma once
// How far apart two texts are, for the messages that name what a sysop
// most likely meant: a name mistyped, a prompt retyped.

#include <cstddef>
#include <string_view>

namespace question {

// The fewest one-character edits (an insertion, a deletion, a change) that
// turn one text into the other.
std::size_t editDistance(std::string_view a, std::string_view b);

}  // namespace question
