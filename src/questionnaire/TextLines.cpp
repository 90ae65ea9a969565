#include "questionnaire/TextLines.h"

#include <utility>

namespace question {

namespace {

constexpr std::string_view lineEnding = "\r\n";

}  // namespace

TextLines::TextLines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) push_back(line);
}

TextLines::TextLines(std::shared_ptr<const std::string> owner, std::string_view bytes, std::size_t count)
    : owner_(std::move(owner)), bytes_(bytes), count_(count) {}

void TextLines::push_back(std::string_view line) {
    // Lines are added to bytes of its own that no copy shares: else to a copy.
    std::shared_ptr<std::string> own;
    if (ownBytes_ && owner_.use_count() == 1)
        own = std::const_pointer_cast<std::string>(std::move(owner_));
    else
        own = std::make_shared<std::string>(bytes_);
    own->append(line);
    own->append(lineEnding);
    bytes_ = *own;
    owner_ = std::move(own);
    ownBytes_ = true;
    ++count_;
}

TextLines::const_iterator::const_iterator(std::string_view rest) : rest_(rest) {
    // Every line ends in CR LF: the line is what stands before them.
    const std::size_t feed = rest_.find('\n');
    if (feed == std::string_view::npos) {
        line_ = rest_;
        next_ = rest_.size();
        return;
    }
    line_ = rest_.substr(0, feed > 0 && rest_[feed - 1] == '\r' ? feed - 1 : feed);
    next_ = feed + 1;
}

TextLines::const_iterator& TextLines::const_iterator::operator++() {
    *this = const_iterator(rest_.substr(next_));
    return *this;
}

}  // namespace question
