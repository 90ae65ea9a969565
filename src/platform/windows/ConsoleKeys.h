#pragma once
// Key records of the Windows console as PC keys. The console reports each
// key with its virtual-key code, its scan code, the character it types and
// the state of Shift, Ctrl and Alt, much as the PC's keyboard BIOS did: one
// table maps the keys without a character to the PC's named keys, and
// characters go through CP437.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/Key.h"

namespace question {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct KeyRecord {
    bool keyDown = true;
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    char16_t character = 0;
    std::uint32_t controlKeys = 0;  // the record's dwControlKeyState
};

// One row of the key table: a key without a character of its own.
struct ConsoleKeyRow {
    std::uint16_t virtualKey;
    std::uint16_t scanCode;  // the PC's scan code, for records that carry no virtual key
    KeyCode code;
};

std::span<const ConsoleKeyRow> consoleKeyTable();

class ConsoleKeyTranslator {
public:
    // The key a record stands for, or nothing (a key released, a Shift or
    // Ctrl key alone, the first half of a character outside the BMP).
    std::optional<Key> translate(const KeyRecord& record);

private:
    // The key as the record reports it, modifiers and all.
    std::optional<Key> recordKey(const KeyRecord& record);

    bool highSurrogate_ = false;
};

}  // namespace question
