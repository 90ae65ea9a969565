#pragma once
// A key source that plays a script of keys. With TypedAhead every key of the
// script is already waiting when the editor looks (pasted or redirected
// input); with OneAtATime each key arrives only after the editor has looked.

#include <deque>
#include <string_view>
#include <vector>

#include "platform/KeySource.h"

namespace question::test {

enum class Arrival { TypedAhead, OneAtATime };

class ScriptedKeys : public KeySource {
public:
    explicit ScriptedKeys(Arrival arrival = Arrival::OneAtATime) : arrival_(arrival) {}

    // Appends the bytes of text as character keys.
    ScriptedKeys& type(std::string_view text);
    ScriptedKeys& press(Key key);
    ScriptedKeys& press(KeyCode code, std::uint8_t modifiers = 0);

    Key waitKey() override;
    bool keyWaiting() override;
    void discardTypeAhead() override;

    std::size_t remaining() const { return script_.size(); }
    int waits() const { return waits_; }
    int discards() const { return discards_; }

private:
    Arrival arrival_;
    std::deque<Key> script_;
    int waits_ = 0;
    int discards_ = 0;
};

}  // namespace question::test
