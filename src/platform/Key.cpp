/*
 * Strips the modifiers that the PC's key codes don't tell apart.
 */
#include "platform/Key.h"

namespace question {

Key pcKey(Key key) {
    if (key.code >= keyUp && key.code <= keyDelete) key.modifiers &= static_cast<std::uint8_t>(~modShift);
    if (key.isCharacter()) {
        // Tested before the mask below clears modCtrl: 13 becomes 10.
        if (key.code == ctrl('M') && (key.modifiers & modCtrl)) key.code = ctrl('J');
        key.modifiers &= modAlt;
    }
    return key;
}

}  // namespace question
