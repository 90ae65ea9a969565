/*
 * Feeds keys from a queue that type and press fill and waitKey empties, counting waits and
 * discards as it goes. The arrival mode changes only what keyWaiting and discardTypeAhead make of
 * the keys still queued.
 */
#include "support/ScriptedKeys.h"

namespace question::test {

ScriptedKeys& ScriptedKeys::type(std::string_view text) {
    for (char c : text) script_.push_back(characterKey(static_cast<std::uint8_t>(c)));
    return *this;
}

ScriptedKeys& ScriptedKeys::press(Key key) {
    script_.push_back(key);
    return *this;
}

ScriptedKeys& ScriptedKeys::press(KeyCode code, std::uint8_t modifiers) { return press(namedKey(code, modifiers)); }

Key ScriptedKeys::waitKey() {
    ++waits_;
    // An exhausted script gives end of input instead of blocking.
    if (script_.empty()) return namedKey(keyEndOfInput);
    Key key = script_.front();
    script_.pop_front();
    return key;
}

bool ScriptedKeys::keyWaiting() { return arrival_ == Arrival::TypedAhead && !script_.empty(); }

void ScriptedKeys::discardTypeAhead() {
    ++discards_;
    // Keys of a one-at-a-time script are not typed yet, so nothing is waiting.
    if (arrival_ == Arrival::TypedAhead) script_.clear();
}

}  // namespace question::test
