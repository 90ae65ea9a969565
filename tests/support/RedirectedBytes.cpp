#include "support/RedirectedBytes.h"

#include <algorithm>

namespace question::test {

RedirectedBytes::RedirectedBytes(std::string bytes, Process& process, PlainRuns runs, std::size_t chunk)
    : process_(process), bytes_(std::move(bytes)), runs_(runs), chunk_(chunk == 0 ? bytes_.size() + 1 : chunk) {}

Key RedirectedBytes::waitKey() {
    for (;;) {
        while (position_ < available_)
            if (auto key = translator_.translate(static_cast<std::uint8_t>(bytes_[position_++]))) return *key;
        if (ended_) return namedKey(keyEndOfInput);
        // A read that may wait; at the end of the bytes it finds nothing.
        process_.present();
        if (available_ == bytes_.size()) ended_ = true;
        available_ = std::min(bytes_.size(), available_ + chunk_);
    }
}

bool RedirectedBytes::keyWaiting() { return position_ < available_; }

std::string_view RedirectedBytes::takePlainRun() {
    if (runs_ == PlainRuns::Off) return {};
    const std::string_view waiting = std::string_view(bytes_).substr(position_, available_ - position_);
    const std::size_t length = RedirectedInput::plainLength(waiting);
    if (length == 0) return {};
    position_ += length;
    translator_.tookPlainRun();
    return waiting.substr(0, length);
}

std::optional<std::string_view> RedirectedBytes::takePlainLine() {
    if (runs_ != PlainRuns::On) return std::nullopt;
    const std::string_view waiting = std::string_view(bytes_).substr(position_, available_ - position_);
    const auto line = translator_.takePlainLine(waiting);
    if (!line) return std::nullopt;
    position_ += line->taken();
    return waiting.substr(line->start, line->length);
}

}  // namespace question::test
