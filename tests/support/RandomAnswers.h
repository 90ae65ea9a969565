#pragma once
// Random answer files for whole batch runs: an interview that mostly goes as
// scripted, with free-text lines of every length from a few bytes to past
// the 255 limit and across the edges of the groups of 16, bytes of every
// kind in them (control codes, NUL, FEh, the keyboard's marks E0h, F0h and
// FDh, the editing keys), LF, CR LF and CR line ends, and now and then an
// input that ends in the middle of a line.

#include <cstdint>
#include <random>
#include <string>

namespace question::test {

// The same seed gives the same file.
std::string randomAnswerFile(std::uint32_t seed);

}  // namespace question::test
