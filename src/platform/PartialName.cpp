/*
 * Builds the two kinds of copy name through one shared helper, so they differ only in the marker
 * put between the file's name and the process id.
 */
#include "platform/PartialName.h"

namespace question {

std::string nameToken(const PartialNameBytes& bytes) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string token;
    // One letter per byte, by remainder: 255 % 36 is 3, giving 'd'.
    for (unsigned char byte : bytes) token += letters[byte % letters.size()];
    return token;
}

namespace {

std::string nameWithTail(std::string_view name, std::string_view kind, unsigned long processId,
                         const PartialNameBytes& bytes) {
    constexpr std::size_t nameMax = 255;
    const std::string tail = std::string(kind) + std::to_string(processId) + "-";
    // Only the name is shortened, so the parts that tell copies apart stay whole. With ".partial-"
    // and process 1234 the tail takes 14 and the token 6, leaving 235.
    if (name.size() + tail.size() + bytes.size() > nameMax) name = name.substr(0, nameMax - tail.size() - bytes.size());
    return std::string(name) + tail + nameToken(bytes);
}

}  // namespace

std::string partialName(std::string_view name, unsigned long processId, const PartialNameBytes& bytes) {
    return nameWithTail(name, ".partial-", processId, bytes);
}

std::string backupName(std::string_view name, unsigned long processId, const PartialNameBytes& bytes) {
    return nameWithTail(name, ".old-", processId, bytes);
}

}  // namespace question
