#include "platform/RedirectedInput.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace question {

RedirectedInput::RedirectedInput(std::unique_ptr<InputBytes> bytes, Process& process, LineCharacters lineCharacters)
    : bytes_(std::move(bytes)),
      process_(process),
      lineCharacters_(std::move(lineCharacters)),
      lineTerminal_(static_cast<bool>(lineCharacters_)) {}

void RedirectedInput::setPlainCharacters(const CharacterCodes& codes) {
    plainCodes_ = codes;
    CharacterCodes plain = codes;
    // The bytes that are not the keys of their own codes, and the carriage
    // return, whose line feed may follow in the next run.
    for (const std::size_t byte : {0x00, 0x0A, 0x0D, 0xFE}) plain.reset(byte);
    // A terminal's or a script's characters beyond ASCII are its set's, one key each.
    if (lineCharacters_)
        for (std::size_t byte = 0x80; byte < 0x100; ++byte) plain.reset(byte);
    plain_ = bytescan::ByteSet(plain);
}

Key RedirectedInput::keyOfByte(std::uint8_t byte) {
    switch (byte) {
    case 0x00: return characterKey(254);
    case 0xFE: return namedKey(keyUnmappable);
    default: return characterKey(byte);
    }
}

std::optional<Key> RedirectedInput::translate(std::uint8_t byte) {
    bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = byte == 0x0D;
    if (byte != 0x0A) return keyOfByte(byte);
    if (afterCarriageReturn) return std::nullopt;
    return characterKey(0x0D);
}

bool RedirectedInput::fill(bool wait) {
    if (ended_) return false;
    if (position_ == size_) {
        size_ = 0;
        position_ = 0;
    } else if (size_ == bufferCapacity && position_ > 0) {
        // Full, with the start of a character at its end: the rest is read
        // after it.
        std::memmove(buffer_.get(), buffer_.get() + position_, size_ - position_);
        size_ -= position_;
        position_ = 0;
    }
    if (size_ == bufferCapacity) return true;  // full: nothing more to read yet
    if (wait) {
        if (auto key = bytes_->waitReadable()) {
            eventKeys_.push_back(*key);
            return false;
        }
    } else if (!bytes_->readable()) {
        return false;
    }
    // The buffer is not cleared first: a short input touches only the
    // memory its bytes need.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(bufferCapacity);
    const std::optional<std::size_t> count = bytes_->read(std::span(buffer_.get() + size_, bufferCapacity - size_));
    if (!count) return false;  // cut short by an event, which the key wait takes
    if (*count == 0) {
        ended_ = true;
        return false;
    }
    size_ += *count;
    return true;
}

std::optional<Key> RedirectedInput::nextBuffered() {
    while (position_ < size_) {
        const auto byte = static_cast<std::uint8_t>(buffer_[position_]);
        if (lineCharacters_ && byte >= 0x80) {
            // A character of the terminal's set; one cut off by the end of
            // what was read waits for the rest.
            const DecodedCharacter character = lineCharacters_(waiting());
            if (character.length == 0) return std::nullopt;
            position_ += character.length;
            afterCarriageReturn_ = false;  // the line end it may have followed is over
            if (!lineTerminal_ && character.key.code == keyUnmappable) ++dropped_;
            return character.key;
        }
        ++position_;
        if (auto key = translate(byte)) return key;
    }
    return std::nullopt;
}

Key RedirectedInput::waitKey() {
    for (;;) {
        if (auto key = bytes_->takeEvents()) return *key;
        if (!eventKeys_.empty()) {
            Key key = eventKeys_.front();
            eventKeys_.pop_front();
            return key;
        }
        if (auto key = nextBuffered()) return *key;
        if (ended_) return namedKey(keyEndOfInput);
        // Only a wait that may block needs the screen and the transcript up
        // to date; bytes already read are keys without waiting.
        process_.present();
        fill(true);
    }
}

bool RedirectedInput::keyWaiting() {
    // Bytes already read, or bytes the input can give without waiting.
    if (position_ < size_ || !eventKeys_.empty()) return true;
    return fill(false) && position_ < size_;
}

// A run or a line is a view into the bytes read: they stay where they are
// until the next read.
std::string_view RedirectedInput::takePlainRun() {
    // An event that came is taken before the next key, as waitKey does.
    if (!eventKeys_.empty() || bytes_->eventWaiting()) return {};
    const std::string_view bytes = waiting();
    const std::size_t length = plain_.leadingLength(bytes);
    if (length == 0) return {};
    position_ += length;
    afterCarriageReturn_ = false;  // none of them is a carriage return
    return bytes.substr(0, length);
}

std::optional<std::string_view> RedirectedInput::takePlainLine() {
    // A terminal's characters beyond ASCII are its set's, one key each: a
    // person types those lines, key by key is fast enough.
    if (lineTerminal_ || !eventKeys_.empty() || bytes_->eventWaiting()) return std::nullopt;
    const std::string_view bytes = waiting();
    // A line feed that ends a carriage return's line is dropped first.
    const std::size_t start = afterCarriageReturn_ && !bytes.empty() && bytes.front() == 0x0A ? 1 : 0;
    const std::size_t length = plain_.leadingLength(bytes.substr(start));
    if (start + length == bytes.size()) return std::nullopt;  // the line end is not there yet
    // Taken one by one, the plain characters and then a carriage return or
    // a line feed (here always Enter) are the line's keys and its Enter.
    const char end = bytes[start + length];
    if (end != 0x0D && end != 0x0A) return std::nullopt;
    afterCarriageReturn_ = end == 0x0D;
    position_ += start + length + 1;
    return bytes.substr(start, length);
}

std::size_t RedirectedInput::afterLine(bool lineEnded) const {
    const std::string_view bytes = waiting();
    std::size_t at = 0;
    bool afterCarriageReturn = afterCarriageReturn_;
    if (!lineEnded) {
        while (at < bytes.size() && bytes[at] != 0x0D && bytes[at] != 0x0A) ++at;
        if (at == bytes.size()) return std::string_view::npos;  // the rest of the line is not read yet
        afterCarriageReturn = bytes[at++] == 0x0D;
    }
    // A line feed that ends a carriage return's line is part of that line.
    if (afterCarriageReturn && at < bytes.size() && bytes[at] == 0x0A) ++at;
    return at;
}

bool RedirectedInput::inputLeftAfterLine(bool lineEnded) const {
    // A terminal in its own line mode holds what a person typed, not a script.
    if (lineTerminal_) return false;
    const std::size_t at = afterLine(lineEnded);
    return at != std::string_view::npos && at < waiting().size();
}

long RedirectedInput::linesLeftAfterLine(bool lineEnded) const {
    if (lineTerminal_) return 0;
    const std::size_t start = afterLine(lineEnded);
    if (start == std::string_view::npos) return 0;
    // CR, LF or CR LF ends a line, as it ends an answer.
    const std::string_view bytes = waiting().substr(start);
    long lines = 0;
    long lastWithText = 0;
    bool text = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c != 0x0D && c != 0x0A) {
            text = true;
            continue;
        }
        ++lines;
        if (text) lastWithText = lines;
        text = false;
        if (c == 0x0D && at + 1 < bytes.size() && bytes[at + 1] == 0x0A) ++at;
    }
    if (text) lastWithText = lines + 1;
    return lastWithText;
}

std::size_t RedirectedInput::takeDroppedCharacters() { return std::exchange(dropped_, 0); }

ByteOrderMark RedirectedInput::takeByteOrderMark() {
    static constexpr std::array<std::pair<std::string_view, ByteOrderMark>, 3> marks{{
        {"\xEF\xBB\xBF", ByteOrderMark::utf8},
        {"\xFF\xFE", ByteOrderMark::utf16},
        {"\xFE\xFF", ByteOrderMark::utf16},
    }};
    // Until the bytes hold a mark whole, or begin with none; the end, an
    // event, or a pipe with nothing in it yet end the wait too.
    for (;;) {
        const std::string_view start = waiting();
        bool mayBegin = false;
        for (const auto& [mark, kind] : marks) {
            if (start.starts_with(mark)) {
                if (kind == ByteOrderMark::utf8) position_ += mark.size();
                return kind;
            }
            mayBegin = mayBegin || mark.starts_with(start);
        }
        if (!mayBegin || !bytes_->readableWithin(firstBytesWait) || !fill(false)) return ByteOrderMark::none;
    }
}

void RedirectedInput::readScriptAs(LineCharacters characters) {
    lineCharacters_ = std::move(characters);
    setPlainCharacters(plainCodes_);
}

std::optional<std::size_t> BytesInHand::read(std::span<char> room) {
    const std::size_t count = std::min(room.size(), bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, count, room.data());
    position_ += count;
    return count;
}

}  // namespace question
