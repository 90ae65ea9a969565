#pragma once
// Redirected standard input as keys: the bytes of a file or a pipe (or of a
// terminal left in its own line mode), read in blocks and handed out one key
// at a time, or as runs of plain characters and whole lines, which a batch
// run is mostly made of. Each platform gives only its reads and the events
// (signals, control events) that come between them.
//
// Each byte is the key of that character code, except: 0 is taken as
// character 254; 254 only sounds the bell; and since files may end their
// lines in a line feed alone, a line feed ends the line as Enter does,
// unless it directly follows a carriage return, when it is the second half
// of that line end and is dropped.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ByteScan.h"
#include "platform/Key.h"
#include "platform/KeySource.h"
#include "platform/Process.h"

namespace question {

// What a platform gives the reader of redirected input.
class InputBytes {
public:
    virtual ~InputBytes() = default;

    // Reads what is there into `room`, waiting while nothing is: how many
    // bytes, 0 once the input has ended (or failed), nothing when an event
    // cut the read short (the event is then taken before the next key).
    virtual std::optional<std::size_t> read(std::span<char> room) = 0;

    // Before a read that may wait: waits until the input is readable, where
    // the platform waits apart from the read itself. A key when an event
    // that makes one came first.
    virtual std::optional<Key> waitReadable() = 0;

    // Whether a read would find bytes (or the end) without waiting.
    virtual bool readable() = 0;

    // Whether a read would find bytes (or the end) after waiting at most
    // this long; an event cuts the wait short. For the first bytes, which
    // a pipe's writer may not have written yet when the run starts.
    virtual bool readableWithin(int milliseconds) {
        (void)milliseconds;
        return readable();
    }

    // Takes the events that came; a key when one of them makes one (a break,
    // the end of the run).
    virtual std::optional<Key> takeEvents() = 0;

    // Whether an event waits to be taken, without taking it.
    virtual bool eventWaiting() = 0;
};

// Input whose bytes are in hand before the run (the answers of a by-name
// run): handed out at once, then the end. The events between them are the
// platform's, from `events`, whose own bytes are never read.
class BytesInHand final : public InputBytes {
public:
    BytesInHand(std::string bytes, std::unique_ptr<InputBytes> events)
        : bytes_(std::move(bytes)), events_(std::move(events)) {}

    std::optional<std::size_t> read(std::span<char> room) override;
    std::optional<Key> waitReadable() override { return events_->takeEvents(); }
    bool readable() override { return true; }
    std::optional<Key> takeEvents() override { return events_->takeEvents(); }
    bool eventWaiting() override { return events_->eventWaiting(); }

private:
    std::string bytes_;
    std::size_t position_ = 0;  // handed out so far
    std::unique_ptr<InputBytes> events_;
};

// A terminal in its own line mode shows its own character set, and a script
// may be written in one: the key of the character at the front of bytes
// that begin with a byte from 80h up, and how many bytes it takes (0 when
// they end inside the character).
using LineCharacters = std::function<DecodedCharacter(std::string_view bytes)>;

// What the first bytes of redirected input say of the set it is written in.
enum class ByteOrderMark : std::uint8_t {
    none,
    utf8,   // EF BB BF: a script an editor saved as UTF-8 (the mark is dropped)
    utf16,  // FF FE or FE FF: two bytes a character, which no key types
};

class RedirectedInput final : public KeySource {
public:
    // lineCharacters: standard input is a terminal in its own line mode,
    // whose bytes from 80h up are its set's characters, one key each;
    // without it the bytes are the PC's codes as they stand.
    RedirectedInput(std::unique_ptr<InputBytes> bytes, Process& process, LineCharacters lineCharacters = {});

    Key waitKey() override;
    bool keyWaiting() override;
    // Redirected input is a script of answers, not keys typed in haste: the
    // bytes already in hand are kept.
    void discardTypeAhead() override {}
    void setPlainCharacters(const CharacterCodes& codes) override;
    std::string_view takePlainRun() override;
    std::optional<std::string_view> takePlainLine() override;

    bool inputLeftAfterLine(bool lineEnded) const override;
    long linesLeftAfterLine(bool lineEnded) const override;
    std::size_t takeDroppedCharacters() override;

    // Says what mark the first bytes begin with; a UTF-8 mark is taken, so
    // that the first key is the script's first character. Before any key is
    // taken. A pipe is waited for a moment at most (firstBytesWait): input
    // that has not begun by then, as a person's typing, is taken as bytes.
    ByteOrderMark takeByteOrderMark();
    static constexpr int firstBytesWait = 200;  // milliseconds

    // The bytes from 80h up are characters of a script's set from now on,
    // one key each; a character the PC's set lacks rings the bell, and is
    // counted as dropped.
    void readScriptAs(LineCharacters characters);

    // The key a byte other than a line feed stands for.
    static Key keyOfByte(std::uint8_t byte);

private:
    // Reads more bytes; with wait, after waiting for them. False when none
    // came (the end, an event, or nothing there without a wait).
    bool fill(bool wait);
    std::optional<Key> nextBuffered();
    std::optional<Key> translate(std::uint8_t byte);
    std::string_view waiting() const { return {buffer_.get() + position_, size_ - position_}; }
    // Where the input already read goes on after the line the last key came
    // from; npos when the rest of that line is not read yet.
    std::size_t afterLine(bool lineEnded) const;

    std::unique_ptr<InputBytes> bytes_;
    Process& process_;
    LineCharacters lineCharacters_;
    bool lineTerminal_;          // a terminal in its own line mode, not a script
    CharacterCodes plainCodes_;  // as the editor gave them
    std::size_t dropped_ = 0;
    // The characters a run may hold: those the editor types as themselves
    // that this reader also passes on as their own keys, one by one.
    bytescan::ByteSet plain_;
    static constexpr std::size_t bufferCapacity = 65536;
    std::unique_ptr<char[]> buffer_;  // bytes read and not yet taken: position_..size_
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool afterCarriageReturn_ = false;  // the last byte taken was a carriage return
    bool ended_ = false;
    std::deque<Key> eventKeys_;  // keys of events met in a wait, taken before the bytes
};

}  // namespace question
