#pragma once
// Where the console's keys come from: the keyboard of a real terminal, the
// bytes of redirected standard input, or a test's script.

#include <bitset>
#include <optional>
#include <string_view>

#include "platform/Key.h"

namespace question {

// A set of character codes 0..255.
using CharacterCodes = std::bitset<256>;

class KeySource {
public:
    virtual ~KeySource() = default;

    // Waits for the next key and takes it. The real terminal is brought up to
    // date with the display before the wait begins.
    virtual Key waitKey() = 0;

    // True when a key can be taken without waiting.
    virtual bool keyWaiting() = 0;

    // Drops every key typed ahead.
    virtual void discardTypeAhead() = 0;

    // The character codes the editor types into an answer as themselves:
    // the only ones a plain run holds. Told once, before any run is taken;
    // until then no run is given.
    virtual void setPlainCharacters(const CharacterCodes& codes) { (void)codes; }

    // Takes the plain characters waiting at the front, as one run: keys of
    // their own codes among the plain characters. Taking them is the same as
    // taking their keys one by one. The run stays valid until the next call
    // on this source. Empty when the next key is anything else, when nothing is
    // waiting without a wait, or when a signal is waiting to be taken; a
    // source that has no cheaper way than key by key always gives nothing.
    virtual std::string_view takePlainRun() { return {}; }

    // Takes a whole line waiting at the front: a run of plain characters as
    // takePlainRun gives it (it may be empty) and the Enter that ends it.
    // Taking it is the same as taking those keys one by one; the line stays
    // valid until the next call on this source. Nothing, and nothing taken,
    // when the line end is not waiting without a wait, when anything else
    // comes first, or when a signal is waiting to be taken.
    virtual std::optional<std::string_view> takePlainLine() { return std::nullopt; }

    // At the normal end of a run: whether input already read is left after
    // the line the last key came from (that line counted whole, up to its
    // line end; lineEnded: the key was that line end). Nothing more is read.
    virtual bool inputLeftAfterLine(bool lineEnded) const {
        (void)lineEnded;
        return false;
    }
    // ... and how many lines of it, up to the last that holds anything but
    // its line end: 0 when what is left is empty lines or nothing. A last
    // line without its line end counts.
    virtual long linesLeftAfterLine(bool lineEnded) const {
        (void)lineEnded;
        return 0;
    }

    // Characters of a script written in another set that the PC's set
    // lacks, dropped (each rang the bell) since the last call.
    virtual std::size_t takeDroppedCharacters() { return 0; }
};

}  // namespace question
