/*
 * Feeds an answer file's bytes in chunks to a RedirectedInput reader, whose plain runs and whole
 * lines AnswerFileKeys passes on or holds back.
 */
#include "support/RedirectedBytes.h"

#include <algorithm>
#include <memory>

namespace question::test {

std::optional<std::size_t> RedirectedBytes::read(std::span<char> room) {
    // Ten bytes in chunks of 4, given room enough, come as 4, 4 and 2, then 0.
    const std::size_t count = std::min({room.size(), chunk_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, count, room.data());
    position_ += count;
    return count;
}

AnswerFileKeys::AnswerFileKeys(std::string bytes, Process& process, PlainRuns runs, std::size_t chunk)
    : reader_(std::make_unique<RedirectedBytes>(std::move(bytes), chunk), process), runs_(runs) {}

std::string_view AnswerFileKeys::takePlainRun() {
    if (runs_ == PlainRuns::Off) return {};
    return reader_.takePlainRun();
}

std::optional<std::string_view> AnswerFileKeys::takePlainLine() {
    // RunsOnly is refused here too, though takePlainRun still serves it.
    if (runs_ != PlainRuns::On) return std::nullopt;
    return reader_.takePlainLine();
}

}  // namespace question::test
