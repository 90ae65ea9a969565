#pragma once
// The name of the copy a run writes beside an existing questionnaire before
// it takes the old file's place: NAME.partial-PID-XXXXXX, saying whose copy
// it is and which run left it. Both file services name it so, and the copy
// of the old bytes kept while a file is written in place.

#include <array>
#include <string>
#include <string_view>

namespace question {

// Six random bytes, as each system gives them, for the name's last part.
using PartialNameBytes = std::array<unsigned char, 6>;

// Six letters or digits made of the bytes: the last part of the name, and
// of any other name a file service makes beside the questionnaire.
std::string nameToken(const PartialNameBytes& bytes);

// The name (without its directory) for the copy of `name` made by process
// `processId`; `name` is cut so that the whole stays within 255 characters.
std::string partialName(std::string_view name, unsigned long processId, const PartialNameBytes& bytes);

// The name of the copy of a file's old bytes that a run keeps while it
// writes the new ones over them: NAME.old-PID-XXXXXX, cut as partialName is.
std::string backupName(std::string_view name, unsigned long processId, const PartialNameBytes& bytes);

}  // namespace question
