/*
 * Builds the copy's file name, shortening only the original name so the tail and token stay whole.
 */
#include "platform/PartialName.h"

namespace question {

std::string nameToken(const PartialNameBytes& bytes) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string token;
    for (unsigned char byte : bytes) token += letters[byte % letters.size()];
    return token;
}

std::string partialName(std::string_view name, unsigned long processId, const PartialNameBytes& bytes) {
    constexpr std::size_t nameMax = 255;
    const std::string tail = ".partial-" + std::to_string(processId) + "-";
    // With process 1234 the tail takes 14 characters, so at most 255 - 14 - 6 = 235 of name
    // remain.
    if (name.size() + tail.size() + bytes.size() > nameMax) name = name.substr(0, nameMax - tail.size() - bytes.size());
    return std::string(name) + tail + nameToken(bytes);
}

}  // namespace question
