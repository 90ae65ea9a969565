#pragma once
// PC key events. Character codes 0..255 are the real bytes a key yields;
// named keys and the events that are not keys at all have invented codes
// from 1000 up, so the two never mix.

#include <cstddef>
#include <cstdint>

#include "platform/Ending.h"

namespace question {

enum KeyCode : int {
    // Named keys of the PC keyboard.
    keyUp = 1000,
    keyDown,
    keyLeft,
    keyRight,
    keyHome,
    keyEnd,
    keyPageUp,
    keyPageDown,
    keyInsert,
    keyDelete,
    keyShiftTab,
    keyF1,
    keyF2,
    keyF3,
    keyF4,
    keyF5,
    keyF6,
    keyF7,
    keyF8,
    keyF9,
    keyF10,
    keyF11,
    keyF12,
    keyCtrl2,       // Ctrl-2 (and Ctrl-Space): the PC gives no character code for it
    keyCtrlPrtSc,   // Ctrl-PrtSc
    keyUnmappable,  // a typed character that has no code in the PC character set
    keyBreak,       // Ctrl-Break (a SIGINT from outside is queued as one)

    // Events that are not keys.
    keyEndOfInput = 2000,  // redirected standard input has no byte left
    keyTerminate,          // the run is ended from outside: Key::ending says why
};

enum KeyModifier : std::uint8_t {
    modShift = 1,
    modAlt = 2,
    modCtrl = 4,
};

struct Key {
    int code = 0;                // a character code 0..255 or a KeyCode
    std::uint8_t modifiers = 0;  // KeyModifier bits, for named keys and Alt with a character
    Ending ending;               // with keyTerminate: why the run ends

    bool isCharacter() const { return code >= 0 && code <= 255; }
    friend bool operator==(const Key&, const Key&) = default;
};

// The character code Ctrl with a key gives, as the key table names them:
// ctrl('M') is 13 (Enter), ctrl('[') 27 (Esc), ctrl('^') 30.
constexpr std::uint8_t ctrl(char key) { return static_cast<std::uint8_t>(key & 0x1F); }
// Ctrl-Backspace, and the DEL byte of a terminal.
inline constexpr std::uint8_t deleteCode = 0x7F;

// A key decoded from the bytes at the front of a stream, and how many of
// them it took; 0 when they end inside it.
struct DecodedCharacter {
    Key key;
    std::size_t length = 0;
};

inline Key characterKey(std::uint8_t code, std::uint8_t modifiers = 0) { return Key{code, modifiers, {}}; }
inline Key namedKey(KeyCode code, std::uint8_t modifiers = 0) { return Key{code, modifiers, {}}; }

// A key as the PC's keyboard gives it, whichever source reported it (a
// terminal's bytes, the Windows console's key records). Shift with the grey
// cursor and editing keys (Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins,
// Del) gives the same codes as without it. A character carries only Alt,
// since Shift and Ctrl are already part of its code; Ctrl with Enter is
// Ctrl-J.
Key pcKey(Key key);

}  // namespace question
