#include "platform/windows/ConsoleKeys.h"

#include <algorithm>
#include <array>
#include <windows.h>

#include "platform/vt/Cp437.h"

namespace question {

namespace {

// Cursor and editing keys (the grey ones and the keypad's with Num Lock
// off give the same virtual keys), the function keys, and the two keys the
// PC reports without a character when Ctrl is held.
constexpr std::array keyRows{
    ConsoleKeyRow{VK_UP, 0x48, keyUp},         ConsoleKeyRow{VK_DOWN, 0x50, keyDown},
    ConsoleKeyRow{VK_LEFT, 0x4B, keyLeft},     ConsoleKeyRow{VK_RIGHT, 0x4D, keyRight},
    ConsoleKeyRow{VK_HOME, 0x47, keyHome},     ConsoleKeyRow{VK_END, 0x4F, keyEnd},
    ConsoleKeyRow{VK_PRIOR, 0x49, keyPageUp},  ConsoleKeyRow{VK_NEXT, 0x51, keyPageDown},
    ConsoleKeyRow{VK_INSERT, 0x52, keyInsert}, ConsoleKeyRow{VK_DELETE, 0x53, keyDelete},
    ConsoleKeyRow{VK_F1, 0x3B, keyF1},         ConsoleKeyRow{VK_F2, 0x3C, keyF2},
    ConsoleKeyRow{VK_F3, 0x3D, keyF3},         ConsoleKeyRow{VK_F4, 0x3E, keyF4},
    ConsoleKeyRow{VK_F5, 0x3F, keyF5},         ConsoleKeyRow{VK_F6, 0x40, keyF6},
    ConsoleKeyRow{VK_F7, 0x41, keyF7},         ConsoleKeyRow{VK_F8, 0x42, keyF8},
    ConsoleKeyRow{VK_F9, 0x43, keyF9},         ConsoleKeyRow{VK_F10, 0x44, keyF10},
    ConsoleKeyRow{VK_F11, 0x57, keyF11},       ConsoleKeyRow{VK_F12, 0x58, keyF12},
    ConsoleKeyRow{VK_CANCEL, 0x46, keyBreak},  ConsoleKeyRow{VK_SNAPSHOT, 0x37, keyCtrlPrtSc},
};

std::uint8_t modifiersOf(std::uint32_t state) {
    std::uint8_t modifiers = 0;
    if (state & SHIFT_PRESSED) modifiers |= modShift;
    if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= modCtrl;
    if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifiers |= modAlt;
    return modifiers;
}

const ConsoleKeyRow* rowOf(const KeyRecord& record) {
    const auto* found = std::find_if(keyRows.begin(), keyRows.end(), [&](const ConsoleKeyRow& row) {
        return record.virtualKey != 0 ? row.virtualKey == record.virtualKey : row.scanCode == record.scanCode;
    });
    return found == keyRows.end() ? nullptr : found;
}

// AltGr is Right Alt with Left Ctrl: its characters are plain characters.
bool isAltGr(std::uint32_t state) { return (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED); }

}  // namespace

std::span<const ConsoleKeyRow> consoleKeyTable() { return keyRows; }

std::optional<Key> ConsoleKeyTranslator::translate(const KeyRecord& record) {
    // The console reports Shift with the grey keys as it does with any
    // other: the PC's rule for them is the one every key source applies.
    std::optional<Key> key = recordKey(record);
    if (key) *key = pcKey(*key);
    return key;
}

std::optional<Key> ConsoleKeyTranslator::recordKey(const KeyRecord& record) {
    // A character typed as Alt and keypad digits arrives when Alt is released.
    const bool altNumpad = !record.keyDown && record.virtualKey == VK_MENU && record.character != 0;
    if (!record.keyDown && !altNumpad) return std::nullopt;
    std::uint8_t modifiers = modifiersOf(record.controlKeys);

    if (record.character >= 0xD800 && record.character <= 0xDBFF) {
        highSurrogate_ = true;
        return std::nullopt;
    }
    if (record.character >= 0xDC00 && record.character <= 0xDFFF) {
        // A character outside the BMP: the PC has no code for it.
        const bool whole = highSurrogate_;
        highSurrogate_ = false;
        return whole ? std::optional<Key>(namedKey(keyUnmappable)) : std::nullopt;
    }
    highSurrogate_ = false;

    if (const ConsoleKeyRow* row = rowOf(record)) {
        // Ctrl-PrtSc is a key of its own; PrtSc alone is the system's.
        if (row->code == keyCtrlPrtSc && !(modifiers & modCtrl)) return std::nullopt;
        if (row->code == keyBreak) return namedKey(keyBreak);
        if (row->code == keyCtrlPrtSc) return namedKey(keyCtrlPrtSc);
        return namedKey(row->code, modifiers);
    }
    if (record.virtualKey == VK_TAB && (modifiers & modShift)) return namedKey(keyShiftTab);
    // Ctrl-2 and Ctrl-Space: the PC gives them no character code.
    if ((modifiers & modCtrl) && !isAltGr(record.controlKeys) &&
        (record.virtualKey == '2' || record.virtualKey == VK_SPACE))
        return namedKey(keyCtrl2);

    if (record.character == 0) {
        // Alt with a letter or digit types nothing, but is a key of its own.
        const bool letterOrDigit = (record.virtualKey >= 'A' && record.virtualKey <= 'Z') ||
                                   (record.virtualKey >= '0' && record.virtualKey <= '9');
        if ((modifiers & modAlt) && letterOrDigit)
            return characterKey(static_cast<std::uint8_t>(record.virtualKey), modAlt);
        return std::nullopt;  // Shift, Ctrl, Alt, Caps Lock alone, and keys the PC lacks
    }

    const char16_t c = record.character;
    const std::uint8_t alt = (modifiers & modAlt) && !isAltGr(record.controlKeys) && !altNumpad ? modAlt : 0;
    // Control characters are what the keys send (Enter 13, Backspace 8,
    // Ctrl-Backspace 127, Ctrl-A 1); other characters are glyphs.
    if (c < 0x20 || c == 0x7F) return characterKey(static_cast<std::uint8_t>(c), alt);
    const std::optional<std::uint8_t> code = unicodeToCp437(c);
    // The pictures of the control codes would act as Enter or Ctrl-C.
    if (!code || *code < 0x20 || *code == 0x7F) return namedKey(keyUnmappable);
    return characterKey(*code, alt);
}

}  // namespace question
