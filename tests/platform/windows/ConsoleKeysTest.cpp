// The console's key records as PC keys, against the terminal's bytes for the
// same keys: both sources give the editor the same key.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/vt/KeyDecoder.h"
#include "platform/windows/ConsoleKeys.h"

namespace question::test {
namespace {

// The key a terminal's bytes decode to.
Key fromTerminal(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(bytes, KeyDecoder::Clock::now(), keys);
    decoder.tick(KeyDecoder::Clock::now() + KeyDecoder::escapeTimeout * 2, keys);
    return keys.size() == 1 ? keys.front() : Key{-1, 0, {}};
}

Key fromConsole(WORD virtualKey, DWORD state) {
    ConsoleKeyTranslator translator;
    std::optional<Key> key = translator.translate(KeyRecord{true, virtualKey, 0, 0, state | ENHANCED_KEY});
    return key ? *key : Key{-1, 0, {}};
}

struct GreyKey {
    const char* name;
    WORD virtualKey;
    const char*
        xtermFinal;  // the key's xterm sequence with a modifier parameter: "D" for CSI 1;m D, "3~" for CSI 3;m ~
};

// xterm's modifier parameter: Shift 2, Alt 3, Alt-Shift 4, Ctrl 5, Ctrl-Shift 6.
std::string xterm(const GreyKey& key, int modifier) {
    std::string final = key.xtermFinal;
    if (final.size() == 1) return "\x1b[1;" + std::to_string(modifier) + final;
    return "\x1b[" + final.substr(0, final.size() - 1) + ";" + std::to_string(modifier) + "~";
}

TEST(ConsoleKeys, ShiftWithAGreyKeyIsWhatTheTerminalsBytesForItAre) {
    const GreyKey keys[] = {
        {"Up", VK_UP, "A"},       {"Down", VK_DOWN, "B"},   {"Right", VK_RIGHT, "C"}, {"Left", VK_LEFT, "D"},
        {"Home", VK_HOME, "H"},   {"End", VK_END, "F"},     {"PgUp", VK_PRIOR, "5~"}, {"PgDn", VK_NEXT, "6~"},
        {"Ins", VK_INSERT, "2~"}, {"Del", VK_DELETE, "3~"},
    };
    struct Modifiers {
        const char* name;
        DWORD state;
        int xterm;
    };
    const Modifiers modifiers[] = {
        {"Shift", SHIFT_PRESSED, 2},
        {"Ctrl-Shift", SHIFT_PRESSED | LEFT_CTRL_PRESSED, 6},
        {"Alt-Shift", SHIFT_PRESSED | LEFT_ALT_PRESSED, 4},
    };
    for (const GreyKey& key : keys)
        for (const Modifiers& m : modifiers) {
            const Key console = fromConsole(key.virtualKey, m.state);
            const Key terminal = fromTerminal(xterm(key, m.xterm));
            EXPECT_EQ(console, terminal) << m.name << "-" << key.name;
            EXPECT_EQ(console.modifiers & modShift, 0) << m.name << "-" << key.name;
            // ... and the key without Shift.
            EXPECT_EQ(console, fromConsole(key.virtualKey, m.state & ~SHIFT_PRESSED)) << m.name << "-" << key.name;
        }
}

TEST(ConsoleKeys, ShiftWithAFunctionKeyStaysAKeyOfItsOwn) {
    EXPECT_EQ(fromConsole(VK_F1, SHIFT_PRESSED), namedKey(keyF1, modShift));
    EXPECT_EQ(fromConsole(VK_F1, SHIFT_PRESSED), fromTerminal("\x1b[1;2P"));
}

}  // namespace
}  // namespace question::test
