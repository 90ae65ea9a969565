// The PC's rule for the modifiers a key carries, which every key source
// (a terminal's bytes, the Windows console's key records) applies.

#include <gtest/gtest.h>

#include "platform/Key.h"

namespace question::test {
namespace {

struct PcKeyCase {
    const char* name;
    Key reported;
    Key pc;
};

TEST(PcKey, ShiftWithTheGreyKeysIsTheKeyAloneAndCharactersKeepOnlyAlt) {
    const std::uint8_t ctrlShift = modCtrl | modShift;
    const PcKeyCase cases[] = {
        {"Shift-Left", namedKey(keyLeft, modShift), namedKey(keyLeft)},
        {"Shift-Up", namedKey(keyUp, modShift), namedKey(keyUp)},
        {"Shift-Home", namedKey(keyHome, modShift), namedKey(keyHome)},
        {"Shift-PgDn", namedKey(keyPageDown, modShift), namedKey(keyPageDown)},
        {"Shift-Insert", namedKey(keyInsert, modShift), namedKey(keyInsert)},
        {"Shift-Delete", namedKey(keyDelete, modShift), namedKey(keyDelete)},
        {"Ctrl-Shift-Left", namedKey(keyLeft, ctrlShift), namedKey(keyLeft, modCtrl)},
        {"Ctrl-Shift-End", namedKey(keyEnd, ctrlShift), namedKey(keyEnd, modCtrl)},
        {"Alt-Shift-Right", namedKey(keyRight, modAlt | modShift), namedKey(keyRight, modAlt)},
        // Not grey keys: Shift stays, the editor tells them apart.
        {"Shift-F1", namedKey(keyF1, modShift), namedKey(keyF1, modShift)},
        {"Shift-Tab", namedKey(keyShiftTab), namedKey(keyShiftTab)},
        {"Ctrl-Left", namedKey(keyLeft, modCtrl), namedKey(keyLeft, modCtrl)},
        // Characters: Shift and Ctrl are in the code already.
        {"Shift-a", characterKey('A', modShift), characterKey('A')},
        {"Ctrl-A", characterKey(1, modCtrl), characterKey(1)},
        {"Alt-Shift-a", characterKey('A', modAlt | modShift), characterKey('A', modAlt)},
        {"Ctrl-Enter", characterKey(13, modCtrl), characterKey(10)},
        {"Enter", characterKey(13), characterKey(13)},
    };
    for (const PcKeyCase& c : cases) {
        const Key pc = pcKey(c.reported);
        EXPECT_EQ(pc.code, c.pc.code) << c.name;
        EXPECT_EQ(pc.modifiers, c.pc.modifiers) << c.name;
    }
}

}  // namespace
}  // namespace question::test
