#include "platform/vt/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <memory>
#include <string>

#include "platform/vt/Cp437.h"

namespace question {

namespace {

// ---------------------------------------------------------------- the key table
//
// The bytes after ESC, one row per sequence, so that the variants different
// terminals send for one key stand side by side. CSI is ESC [, SS3 is ESC O.
// Where two families of terminals send one sequence for different keys, each
// has a row of its own, marked with the family, side by side.
// Only unmodified keys and the few modified ones that have no generic form
// are listed; xterm's and rxvt's modifier forms are derived from these rows.
constexpr KeyFamilies xterm = familyBit(KeyFamily::xterm);
constexpr KeyFamilies vt100 = familyBit(KeyFamily::vt100);
constexpr KeyFamilies putty = familyBit(KeyFamily::putty);

constexpr KeySequence keySequences[] = {
    // Cursor keys: CSI in normal cursor mode, SS3 in application cursor mode.
    // The program sets normal mode, so SS3 is PuTTY's Ctrl with the arrow
    // there, from PuTTY by either name; the VT100 family keeps it the arrow.
    {"[A", keyUp},
    {"[B", keyDown},
    {"[C", keyRight},
    {"[D", keyLeft},
    {"OA", keyUp, 0, vt100},
    {"OB", keyDown, 0, vt100},
    {"OC", keyRight, 0, vt100},
    {"OD", keyLeft, 0, vt100},
    {"OA", keyUp, modCtrl, xterm | putty},
    {"OB", keyDown, modCtrl, xterm | putty},
    {"OC", keyRight, modCtrl, xterm | putty},
    {"OD", keyLeft, modCtrl, xterm | putty},

    // Home and End: xterm (CSI and SS3 H F), tmux and the Linux console
    // (VT220's Find and Select, 1~ 4~), rxvt (7~ 8~).
    {"[H", keyHome},
    {"[F", keyEnd},
    {"OH", keyHome},
    {"OF", keyEnd},
    {"[1~", keyHome},
    {"[4~", keyEnd},
    {"[7~", keyHome},
    {"[8~", keyEnd},

    // The editing block of VT220 and everything since.
    {"[2~", keyInsert},
    {"[3~", keyDelete},
    {"[5~", keyPageUp},
    {"[6~", keyPageDown},

    {"[Z", keyShiftTab},

    // F1-F4: xterm and tmux (SS3 P-S), rxvt and old xterm (11~-14~), the
    // Linux console (CSI [ A-E, also F5). SS3 Q-S are the VT100's PF2-PF4,
    // which the Linux console, VT100, VT220 and PuTTY send for the keypad's
    // / * - (on the Linux console, SS3 P is Num Lock, which does nothing as
    // F1 does).
    {"OP", keyF1},
    {"OQ", keyF2, 0, xterm},
    {"OQ", '/', 0, vt100 | putty},
    {"OR", keyF3, 0, xterm},
    {"OR", '*', 0, vt100 | putty},
    {"OS", keyF4, 0, xterm},
    {"OS", '-', 0, vt100 | putty},
    {"[11~", keyF1},
    {"[12~", keyF2},
    {"[13~", keyF3},
    {"[14~", keyF4},
    {"[[A", keyF1},
    {"[[B", keyF2},
    {"[[C", keyF3},
    {"[[D", keyF4},
    {"[[E", keyF5},

    // F5-F12 as every VT220-like terminal numbers them (16~ and 22~ are gaps).
    {"[15~", keyF5},
    {"[17~", keyF6},
    {"[18~", keyF7},
    {"[19~", keyF8},
    {"[20~", keyF9},
    {"[21~", keyF10},
    {"[23~", keyF11},
    {"[24~", keyF12},

    // rxvt and the Linux console send Shift-F1 and Shift-F2 as F11 and F12, and
    // Shift-F3 to Shift-F10 as VT220's F13-F20.
    {"[25~", keyF3, modShift},
    {"[26~", keyF4, modShift},
    {"[28~", keyF5, modShift},
    {"[29~", keyF6, modShift},
    {"[31~", keyF7, modShift},
    {"[32~", keyF8, modShift},
    {"[33~", keyF9, modShift},
    {"[34~", keyF10, modShift},

    // rxvt's Shift arrows (CSI a-d) and Ctrl arrows (SS3 a-d).
    {"[a", keyUp, modShift},
    {"[b", keyDown, modShift},
    {"[c", keyRight, modShift},
    {"[d", keyLeft, modShift},
    {"Oa", keyUp, modCtrl},
    {"Ob", keyDown, modCtrl},
    {"Oc", keyRight, modCtrl},
    {"Od", keyLeft, modCtrl},

    // The keypad in application mode (DECKPAM, which the program sets, and
    // which tmux and screen keep for the terminal outside): SS3 and a letter
    // for Enter, the digits and the operators. They are the PC's keypad keys,
    // so the character each one types. xterm's operators are SS3 j k m o;
    // the VT100 layout has PF2-PF4 where the PC has / * -, and its comma
    // (SS3 l) where the PC has +, which the Linux console sends for +. The
    // PC's keypad has no comma, so SS3 l is + from every terminal.
    {"OM", ctrl('M')},
    {"Oj", '*'},
    {"Ok", '+'},
    {"Ol", '+'},
    {"Om", '-'},
    {"On", '.'},
    {"Oo", '/'},
    {"Op", '0'},
    {"Oq", '1'},
    {"Or", '2'},
    {"Os", '3'},
    {"Ot", '4'},
    {"Ou", '5'},
    {"Ov", '6'},
    {"Ow", '7'},
    {"Ox", '8'},
    {"Oy", '9'},
    {"OX", '='},
};

constexpr unsigned char escapeByte = ctrl('[');
constexpr unsigned char deleteByte = deleteCode;

// An X10 mouse report: CSI M and three bytes of button and position, five
// bytes after the ESC.
constexpr std::string_view x10MouseReport = "[M";
constexpr std::size_t x10MouseLength = x10MouseReport.size() + 3;

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool isParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isParameterOrIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSequenceIntroducer(unsigned char c) { return c == '[' || c == 'O'; }
// OSC, DCS, APC, PM and SOS: ESC and one of these begins a string.
bool isStringIntroducer(unsigned char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }
constexpr unsigned char oscIntroducer = ']';
constexpr unsigned char stringTerminator = '\\';  // ST is ESC and this

const KeySequence* findRow(std::string_view bytes, KeyFamily family) {
    const auto* found =
        std::find_if(std::begin(keySequences), std::end(keySequences),
                     [bytes, family](const KeySequence& row) { return row.bytes == bytes && row.sentBy(family); });
    return found == std::end(keySequences) ? nullptr : found;
}

// A modified form names its key by an unmodified row; a row that is itself a
// modified key (rxvt's Shift arrows) takes no further modifiers.
std::optional<Key> modifiedKey(std::string_view baseBytes, std::uint8_t modifiers, KeyFamily family) {
    const KeySequence* row = findRow(baseBytes, family);
    if (row == nullptr || row->modifiers != 0) return std::nullopt;
    return Key{row->code, modifiers, {}};
}

// xterm's modifier parameter: 1 plus a bit set of Shift 1, Alt 2, Ctrl 4 and
// Meta 8. The PC has no Meta key; Meta counts as Alt.
std::optional<std::uint8_t> xtermModifiers(int parameter) {
    if (parameter < 1 || parameter > 16) return std::nullopt;
    const int bits = parameter - 1;
    std::uint8_t modifiers = 0;
    if (bits & 1) modifiers |= modShift;
    if (bits & (2 | 8)) modifiers |= modAlt;
    if (bits & 4) modifiers |= modCtrl;
    return modifiers;
}

// The numbers of a parameter string "n" or "n;m"; an empty number is 1, as
// ECMA-48 defaults it. Anything else is no key's parameter string.
struct Parameters {
    int count = 0;
    int values[2] = {1, 1};
};

std::optional<Parameters> parseParameters(std::string_view text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    for (;;) {
        if (parameters.count == 2) return std::nullopt;
        const std::size_t separator = text.find(';');
        const std::string_view field = text.substr(0, separator);
        int value = 1;
        if (!field.empty()) {
            if (!std::all_of(field.begin(), field.end(), [](char c) { return isDigit(c); })) return std::nullopt;
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
        }
        parameters.values[parameters.count++] = value;
        if (separator == std::string_view::npos) return parameters;
        text.remove_prefix(separator + 1);
    }
}

// The key of one whole sequence (the bytes after ESC, final byte included).
std::optional<Key> lookupSequence(std::string_view bytes, KeyFamily family) {
    if (const KeySequence* row = findRow(bytes, family)) return row->key();
    if (bytes.size() < 2 || bytes.substr(0, 2) == "[[") return std::nullopt;

    const char finalByte = bytes.back();
    const std::string_view parameterText = bytes.substr(1, bytes.size() - 2);

    // rxvt: CSI n $ is Shift, CSI n ^ Ctrl, CSI n @ Ctrl-Shift with key CSI n ~.
    if (bytes.front() == '[' && (finalByte == '$' || finalByte == '^' || finalByte == '@')) {
        if (parameterText.empty() ||
            !std::all_of(parameterText.begin(), parameterText.end(), [](char c) { return isDigit(c); }))
            return std::nullopt;
        const std::uint8_t modifiers = finalByte == '$' ? modShift : finalByte == '^' ? modCtrl : modCtrl | modShift;
        return modifiedKey(std::string("[").append(parameterText).append("~"), modifiers, family);
    }

    const std::optional<Parameters> parameters = parseParameters(parameterText);
    if (!parameters || parameters->count == 0) return std::nullopt;

    // xterm: CSI n ; m ~ is key CSI n ~ with modifiers m.
    if (finalByte == '~') {
        if (bytes.front() != '[' || parameters->count != 2) return std::nullopt;
        const std::optional<std::uint8_t> modifiers = xtermModifiers(parameters->values[1]);
        if (!modifiers) return std::nullopt;
        return modifiedKey("[" + std::to_string(parameters->values[0]) + "~", *modifiers, family);
    }

    // xterm: CSI 1 ; m X is key X (CSI X or SS3 X, so F1-F4 come as CSI 1;m P-S);
    // older xterm and konsole put the modifier alone, as in CSI m X or SS3 m X.
    int modifierParameter = parameters->values[0];
    if (parameters->count == 2) {
        if (parameters->values[0] != 1) return std::nullopt;
        modifierParameter = parameters->values[1];
    }
    const std::optional<std::uint8_t> modifiers = xtermModifiers(modifierParameter);
    if (!modifiers) return std::nullopt;
    for (const char introducer : {'[', 'O'}) {
        const char base[] = {introducer, finalByte};
        if (auto key = modifiedKey(std::string_view(base, 2), *modifiers, family)) return key;
    }
    return std::nullopt;
}

// ------------------------------------------------------------ decoding one key

// What the bytes at the front of the input make.
struct Step {
    enum Kind {
        complete,     // one key, of length bytes
        dropped,      // length bytes of an unknown or broken sequence, dropped whole
        overlong,     // length bytes of a sequence too long to be a key; the rest follows
        incomplete,   // the bytes so far begin a key: wait for more
        stringStart,  // length bytes begin a reply string, dropped up to its end
    } kind = incomplete;
    std::size_t length = 0;
    Key key{};
    bool timesOut = false;  // incomplete, and taken as it stands when no byte follows in time
    bool osc = false;       // stringStart: an OSC, which BEL ends too
};

Step keyStep(std::size_t length, Key key) { return Step{Step::complete, length, pcKey(key), false}; }
Step droppedStep(std::size_t length) { return Step{Step::dropped, length, {}, false}; }
Step waitStep(bool timesOut) { return Step{Step::incomplete, 0, {}, timesOut}; }

// The input begins with `prefix` more bytes than the step counted.
Step withPrefix(Step step, std::size_t prefix, std::uint8_t modifiers) {
    if (step.kind == Step::incomplete) return step;
    step.length += prefix;
    if (step.kind == Step::complete)
        step.key = pcKey(Key{step.key.code, static_cast<std::uint8_t>(step.key.modifiers | modifiers), {}});
    return step;
}

// The start of a sequence, when no byte follows it in time: ESC [ or ESC O
// alone is Alt with [ or O; anything longer is dropped whole.
Step unfinishedSequence(std::string_view bytes, bool final) {
    if (!final) return waitStep(true);
    if (bytes.size() == 1) return keyStep(1, characterKey(static_cast<std::uint8_t>(bytes.front()), modAlt));
    return droppedStep(bytes.size());
}

// A sequence after its ESC: bytes begins with '[' or 'O'. A CSI runs through
// parameter and intermediate bytes to a final byte; SS3 takes one final byte
// (after parameter bytes, in the older modifier form); the Linux console's
// CSI [ takes one more byte, an X10 mouse report three. A byte that cannot
// continue the sequence ends it as broken, and is decoded again on its own.
Step decodeSequence(std::string_view bytes, KeyFamily family, bool final) {
    const bool csi = bytes.front() == '[';
    if (csi && bytes.size() > 1 && bytes[1] == '[') {
        if (bytes.size() < 3) return unfinishedSequence(bytes, final);
        const auto c = static_cast<unsigned char>(bytes[2]);
        if (c < 0x20 || c > 0x7E) return droppedStep(2);
        if (auto key = lookupSequence(bytes.substr(0, 3), family)) return keyStep(3, *key);
        return droppedStep(3);
    }
    if (bytes.starts_with(x10MouseReport)) {
        // Its three bytes may be any at all: they are the report's, not keys.
        if (bytes.size() < x10MouseLength) return unfinishedSequence(bytes, final);
        return droppedStep(x10MouseLength);
    }
    for (std::size_t index = 1; index < bytes.size(); ++index) {
        const auto c = static_cast<unsigned char>(bytes[index]);
        // rxvt ends its Shift keys with $, which ECMA-48 counts as an
        // intermediate byte: after a number it is taken as the final byte.
        const bool rxvtShift = csi && c == '$' && isDigit(static_cast<unsigned char>(bytes[index - 1]));
        if (isFinalByte(c) || rxvtShift) {
            const std::size_t length = index + 1;
            if (auto key = lookupSequence(bytes.substr(0, length), family)) return keyStep(length, *key);
            return droppedStep(length);
        }
        const bool continues = csi ? isParameterOrIntermediate(c) : isParameterByte(c);
        if (!continues) {
            // ESC [ or ESC O followed by what no sequence holds: Alt with [ or O.
            if (index == 1) return keyStep(1, characterKey(static_cast<std::uint8_t>(bytes.front()), modAlt));
            return droppedStep(index);
        }
        if (index + 2 >= KeyDecoder::maxSequenceLength) return Step{Step::overlong, index + 1, {}, false};
    }
    return unfinishedSequence(bytes, final);
}

// One UTF-8 character, mapped to its PC character code. A malformed byte is
// one unmappable key, and decoding goes on with the byte after it.
Step decodeUtf8(std::string_view bytes) {
    const Utf8Character character = readUtf8(bytes);
    if (character.incomplete) return waitStep(false);
    if (character.length == 0) return keyStep(1, namedKey(keyUnmappable));
    const std::size_t length = character.length;
    const char32_t codePoint = character.codePoint;
    // The glyphs of the control codes (a note for 13, a heart for 3) would act
    // as Enter or break if they were taken as their codes: they are refused.
    const std::optional<std::uint8_t> code = unicodeToCp437(codePoint);
    if (!code || *code < 0x20 || *code == deleteByte) return keyStep(length, namedKey(keyUnmappable));
    return keyStep(length, characterKey(*code));
}

// A byte 80h..FFh of an 8-bit set: one character. In the ISO sets 80h..9Fh
// are controls, and no set's character may stand for a control code.
Step decodeEightBit(unsigned char byte, Charset charset) {
    const std::optional<std::uint8_t> code = pcCodeOfByte(charset, byte);
    if (!code || *code < 0x20 || *code == deleteByte) return keyStep(1, namedKey(keyUnmappable));
    return keyStep(1, characterKey(*code));
}

Key controlOrAsciiKey(unsigned char c, const DecoderSettings& settings) {
    if (c == 0) return namedKey(keyCtrl2);
    if (c == settings.eraseCharacter) return characterKey(ctrl('H'));
    // The other one of Backspace and Delete is Ctrl-Backspace.
    if ((settings.eraseCharacter == ctrl('H') && c == deleteByte) ||
        (settings.eraseCharacter == deleteByte && c == ctrl('H')))
        return characterKey(deleteByte);
    return characterKey(c);
}

Step decodeKey(std::string_view bytes, const DecoderSettings& settings, bool final);

// ESC alone may be the Esc key or the start of a sequence: only a short wait
// tells. ESC before anything but a sequence is Alt with the key that follows.
Step decodeEscape(std::string_view bytes, const DecoderSettings& settings, bool final) {
    if (bytes.size() == 1) return final ? keyStep(1, characterKey(escapeByte)) : waitStep(true);
    const auto next = static_cast<unsigned char>(bytes[1]);
    if (isSequenceIntroducer(next)) return withPrefix(decodeSequence(bytes.substr(1), settings.family, final), 1, 0);
    if (isStringIntroducer(next) && bytes.size() == 2 && !final) return waitStep(true);
    if (isStringIntroducer(next) && bytes.size() > 2)
        return Step{Step::stringStart, 2, {}, false, next == oscIntroducer};
    if (next == escapeByte) {
        if (bytes.size() == 2) return final ? keyStep(2, characterKey(escapeByte, modAlt)) : waitStep(true);
        if (isSequenceIntroducer(static_cast<unsigned char>(bytes[2])))
            return withPrefix(decodeSequence(bytes.substr(2), settings.family, final), 2, modAlt);
        return keyStep(2, characterKey(escapeByte, modAlt));
    }
    return withPrefix(decodeKey(bytes.substr(1), settings, final), 1, modAlt);
}

// A byte 80h..FFh and what follows it.
Step decodeHighByte(std::string_view bytes, Charset charset) {
    // A terminal that shows only ASCII sends no such byte; taking them as
    // UTF-8 there lets a UTF-8 keyboard behind it type all the same.
    if (charset == Charset::utf8 || charset == Charset::ascii) return decodeUtf8(bytes);
    return decodeEightBit(static_cast<unsigned char>(bytes[0]), charset);
}

Step decodeKey(std::string_view bytes, const DecoderSettings& settings, bool final) {
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c == escapeByte) return decodeEscape(bytes, settings, final);
    if (c >= 0x80) return decodeHighByte(bytes, settings.charset);
    return keyStep(1, controlOrAsciiKey(c, settings));
}

// A disabled erase character (0), ESC, or a printable one cannot stand for
// Backspace without taking a key away: then Delete is the erase character.
DecoderSettings usableSettings(DecoderSettings settings) {
    const std::uint8_t erase = settings.eraseCharacter;
    if (erase == 0 || erase == escapeByte || (erase >= 0x20 && erase != deleteByte))
        settings.eraseCharacter = deleteByte;
    return settings;
}

}  // namespace

// ------------------------------------------------------------------ the decoder

DecodedCharacter decodeCharacter(std::string_view bytes, Charset charset) {
    const Step step = decodeHighByte(bytes, charset);
    if (step.kind != Step::complete) return DecodedCharacter{};
    return DecodedCharacter{step.key, step.length};
}

std::function<DecodedCharacter(std::string_view bytes)> charactersOfSet(Charset charset) {
    return [charset](std::string_view bytes) { return decodeCharacter(bytes, charset); };
}

std::optional<std::string> bytesOfCode(std::uint8_t code, Charset charset) {
    using Codes = std::array<std::optional<std::string>, 256>;
    static std::array<std::unique_ptr<Codes>, static_cast<std::size_t>(Charset::ascii) + 1> sets;
    std::unique_ptr<Codes>& codes = sets[static_cast<std::size_t>(charset)];
    if (!codes) {
        codes = std::make_unique<Codes>();
        const GlyphBytes glyphs(charset);
        for (int pc = 0; pc < 256; ++pc) {
            if (pc < 0x80) {  // the same byte in every set a script is read in
                (*codes)[static_cast<std::size_t>(pc)] = std::string(1, static_cast<char>(pc));
                continue;
            }
            std::string bytes;
            glyphs.append(bytes, static_cast<std::uint8_t>(pc));
            // A stand-in or a set's control reads back as another key, or none.
            const DecodedCharacter back = static_cast<unsigned char>(bytes.front()) >= 0x80
                                              ? decodeCharacter(bytes, charset)
                                              : DecodedCharacter{};
            if (back.length == bytes.size() && back.key == characterKey(static_cast<std::uint8_t>(pc)))
                (*codes)[static_cast<std::size_t>(pc)] = std::move(bytes);
        }
    }
    return (*codes)[code];
}

KeyDecoder::KeyDecoder(DecoderSettings settings) : settings_(usableSettings(settings)) {}

std::span<const KeySequence> KeyDecoder::sequences() { return keySequences; }

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys) {
    if (bytes.empty()) return;
    lastByte_ = now;
    pending_.append(bytes);
    decode(false, keys);
}

void KeyDecoder::decode(bool final, std::vector<Key>& keys) {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        if (skippingSequence_) {
            const auto c = static_cast<unsigned char>(rest.front());
            if (isParameterOrIntermediate(c)) {
                rest.remove_prefix(1);
                continue;
            }
            skippingSequence_ = false;
            if (isFinalByte(c)) rest.remove_prefix(1);
            continue;
        }
        if (string_ != ControlString::none) {
            rest.remove_prefix(skipControlString(rest, final));
            if (string_ != ControlString::none) break;  // it goes on, or its ESC waits for the next byte
            continue;
        }
        const Step step = decodeKey(rest, settings_, final);
        if (step.kind == Step::incomplete) break;
        if (step.kind == Step::complete) keys.push_back(step.key);
        if (step.kind == Step::overlong) skippingSequence_ = true;
        if (step.kind == Step::stringStart) {
            string_ = step.osc ? ControlString::osc : ControlString::other;
            stringLength_ = 0;
        }
        rest.remove_prefix(step.length);
    }
    // An overlong sequence or a string that stops short is over once the
    // wait runs out.
    if (final) {
        skippingSequence_ = false;
        string_ = ControlString::none;
    }
    pending_.erase(0, pending_.size() - rest.size());
}

std::size_t KeyDecoder::skipControlString(std::string_view bytes, bool final) {
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        const auto c = static_cast<unsigned char>(bytes[index]);
        if (c == escapeByte) {
            // ST ends the string. An ESC before anything else ends it too,
            // and begins a sequence of its own. Its next byte may still
            // be on its way.
            if (index + 1 == bytes.size() && !final) return index;
            string_ = ControlString::none;
            if (index + 1 == bytes.size() || bytes[index + 1] == stringTerminator)
                return std::min(index + 2, bytes.size());
            return index;
        }
        if ((c == ctrl('G') && string_ == ControlString::osc) ||
            (c == 0x9C && isEightBitControl(settings_.charset, c))) {
            string_ = ControlString::none;
            return index + 1;
        }
        if (stringLength_ == maxControlStringLength) {
            string_ = ControlString::none;
            return index;
        }
        ++stringLength_;
    }
    return bytes.size();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
    // Every unfinished sequence times out; a UTF-8 character does not.
    bool timesOut = skippingSequence_ || string_ != ControlString::none;
    if (!timesOut && !pending_.empty()) {
        const Step step = decodeKey(pending_, settings_, false);
        timesOut = step.kind == Step::incomplete && step.timesOut;
    }
    if (!timesOut) return std::nullopt;
    return lastByte_ + escapeTimeout;
}

void KeyDecoder::tick(Clock::time_point now, std::vector<Key>& keys) {
    const std::optional<Clock::time_point> due = deadline();
    if (!due || now < *due) return;
    decode(true, keys);
}

}  // namespace question
