/*
 * Turns a questionnaire's answers into a text of NAME: VALUE lines and back, and lists what
 * differs between two sets of answers. The reader first files each line under its name, in any
 * order, and judges the question blocks only once the whole text is read, because a follow-up
 * counts only when its parent was answered yes. A fault in the text is thrown as Refused from
 * wherever it is found, and readAnswersByName turns it into a line number and a reason. The
 * printer and the comparison share blockValue, and the reader checks its decoding with the
 * printer's spelledText, so both directions must change together.
 */
#include "questionnaire/AnswersByName.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "console/Keyboard.h"
#include "console/LineEditor.h"
#include "console/Numbers.h"
#include "errors/RunTimeError.h"
#include "platform/vt/Cp437.h"
#include "questionnaire/EditDistance.h"

namespace question {

// Only --answers-by-name and --by-name come here, once, before any
// interview: cold code by the build's rule, as the reader (see
// QuestionnaireReader.cpp), so this file holds nothing else.

namespace {

// ---------------------------------------------------------------------------
// The names

constexpr std::string_view pathName = "path";
constexpr std::string_view introductionName = "introduction";
constexpr std::string_view closingName = "closing";

// The name option's choices by word, in the order of their numbers.
constexpr std::string_view nameChoices[] = {"full", "first-last", "none"};

// The block must have a parent: the optional is dereferenced unchecked.
std::string_view parentName(const QuestionBlock& block) { return questionBlocks()[blockPosition(*block.parent)].name; }

// Changes A to Z only, whatever the locale, so the bytes of a UTF-8 character pass through whole.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The result is a view into the caller's text and must not outlive it. A text of nothing but
// blanks and tabs gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last + 1 - first);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The order matters to nearestName, where the earlier of two equally near names wins.
std::vector<std::string_view> allNames() {
    std::vector<std::string_view> names{pathName, introductionName, closingName};
    for (const QuestionBlock& block : questionBlocks()) names.push_back(block.name);
    return names;
}

// The strict comparison keeps the first name at the least distance. The list always holds the
// three fixed names, so there is always one to suggest.
std::string_view nearestName(std::string_view name) {
    std::string_view nearest;
    std::size_t best = SIZE_MAX;
    for (std::string_view known : allNames())
        if (const std::size_t distance = editDistance(name, known); distance < best) {
            best = distance;
            nearest = known;
        }
    return nearest;
}

// ---------------------------------------------------------------------------
// The spelling of a text

constexpr char hexDigits[] = "0123456789ABCDEF";

// Small letters do not count, so "\x0A" is an escape while "\x0a" is four ordinary characters.
bool isEscapeDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "\x" and two capital hex digits at `at`.
bool escapeAt(std::string_view text, std::size_t at) {
    // The length is tested first, as the last character read is at + 3: a text that ends in "\x4"
    // holds no escape there.
    return at + 3 < text.size() && text[at] == '\\' && text[at + 1] == 'x' && isEscapeDigit(text[at + 2]) &&
           isEscapeDigit(text[at + 3]);
}

// Takes only what isEscapeDigit accepts: '7' gives 7 and 'C' gives 12.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

std::string codePointName(char32_t codePoint) {
    std::string name = "U+";
    bool started = false;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const auto digit = static_cast<std::size_t>((codePoint >> shift) & 0xF);
        // Leading zeros are dropped down to four digits: 0x41 gives U+0041, and 0x1F600 starts at
        // shift 16 and gives U+1F600.
        if (digit != 0 || shift < 16) started = true;
        if (started) name += hexDigits[digit];
    }
    return name;
}

std::string byteName(unsigned char byte) { return std::string{hexDigits[byte >> 4], hexDigits[byte & 0x0F], 'h'}; }

// ---------------------------------------------------------------------------
// The lines of the file

struct Given {
    long line = 0;  // 0: not given
    std::string value;
};

class Refused {
public:
    Refused(long line, std::string why) : line(line), why(std::move(why)) {}
    long line;
    std::string why;
};

// Judges the decoded text, one byte a character, so a letter that takes two bytes in UTF-8 counts
// once towards the length. An empty result means no fault.
std::string textLineFault(std::string_view text) {
    if (text.size() > maxLineLength)
        return "a text line of " + std::to_string(text.size()) + " characters: a line holds at most 255";
    for (char c : text)
        if (!inputByteFor(static_cast<unsigned char>(c)))
            return "the character " + byteName(static_cast<unsigned char>(c)) + " in a text line: no key types it";
    return {};
}

// A value of the spelled kind (the path, a text line), after the one blank
// that parts it from what stands before.
std::string spelledValue(std::string_view rest, long line, std::string_view lead) {
    // Only one blank is taken off; a second one is part of the value, so "path:  a" names " a".
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    std::string why;
    std::optional<std::string> text = textOfSpelling(rest, why, lead);
    if (!text) throw Refused(line, why);
    return *text;
}

struct FreeTextGiven {
    long line = 0;
    FreeTextAnswers answers;
};

class FormReader {
public:
    QuestionnaireAnswers read(std::string_view bytes) {
        // These are the UTF-16 byte order marks, little-endian and big-endian. Testing them first
        // gives a clearer reason than the NUL or the unknown name that would be met later.
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
            throw Refused(1, "a UTF-16 file (as PowerShell 5.1's > writes): save it as UTF-8");
        // Left in place, the UTF-8 mark would become part of the first line's name.
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        long number = 0;
        std::size_t start = 0;
        // A newline at the very end starts no further line. An empty text skips the loop and is
        // refused in answers() for want of a path.
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            // Lines count from 1, and blank lines and comments count too, so the number matches
            // what an editor shows.
            readLine(line, ++number);
            start = end + 1;
        }
        return answers();
    }

private:
    void readLine(std::string_view line, long number) {
        // UTF-16 without a byte order mark shows itself here, since its ASCII characters each
        // carry a zero byte.
        if (line.find('\0') != std::string_view::npos)
            throw Refused(number, "a NUL byte: a UTF-16 file? save it as UTF-8");
        const std::string_view content = trimmed(line);
        // This returns before text_ is reset, so comments and blank lines may stand between the
        // lines of a text without ending it.
        if (content.empty() || content.front() == '#') return;
        // The text is cut from the line as it stands, not from the trimmed content: a blank at the
        // end must reach the spelling check, which refuses it, instead of being lost without a
        // word.
        if (content.front() == '|') return textLine(line.substr(line.find('|') + 1), number);
        // Any other line ends the text before it. Text lines are taken again only after the next
        // "introduction: yes" or "closing: yes".
        text_ = nullptr;
        // The first colon parts name and value, so in "path: C:\tk\a.que" the drive's colon stays
        // in the value.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            throw Refused(number, "expected NAME: VALUE, a # comment or a | text line, and " +
                                      quotedForScript(content.substr(0, 40)) + " stands there");
        const std::string name = lowerCase(trimmed(line.substr(0, colon)));
        const std::string_view rest = line.substr(colon + 1);
        Given* given = slotFor(name, number);
        // The line number doubles as the mark that a name was given, so a repeat is caught even
        // when the first value was empty.
        if (given->line != 0)
            throw Refused(number, quoted(name) + " is given twice (first at line " + std::to_string(given->line) + ")");
        given->line = number;
        if (name == pathName) {
            // The path is not trimmed like the other values, because blanks can be part of it; it
            // has to be spelled as the form spells it.
            given->value = spelledValue(rest, number, "path: ");
            return;
        }
        given->value = std::string(trimmed(rest));
        if (name == introductionName || name == closingName) freeTextQuestion(name, *given, number);
    }

    // The pointer leads to a member or into blocks_, which keeps its size after construction, so
    // it stays good while the reader lives. It is never null: an unknown name throws.
    Given* slotFor(const std::string& name, long number) {
        if (name == pathName) return &path_;
        if (name == introductionName) return &introduction_;
        if (name == closingName) return &closing_;
        for (std::size_t at = 0; at < questionBlocks().size(); ++at)
            if (name == questionBlocks()[at].name) return &blocks_[at];
        // The name is cut to 40 bytes for the message, but the suggestion is looked up with the
        // whole of it.
        throw Refused(number, "unknown name " + quotedForScript(name.substr(0, 40)) + "; did you mean " +
                                  quoted(nearestName(name)) + "?");
    }

    void freeTextQuestion(const std::string& name, const Given& given, long number) {
        FreeTextAnswers& text = name == introductionName ? introductionText_ : closingText_;
        const std::string word = lowerCase(given.value);
        if (word != "yes" && word != "no")
            throw Refused(number,
                          quoted(name) + " is yes or no, and " + quotedForScript(given.value) + " stands there");
        text.wanted = word == "yes";
        // After a no, text_ stays null from readLine's reset, so a text line that follows is
        // refused. A yes with no lines after it is accepted as an empty text.
        if (text.wanted) text_ = &text;
    }

    void textLine(std::string_view rest, long number) {
        if (text_ == nullptr)
            throw Refused(number, "a text line belongs after \"introduction: yes\" or \"closing: yes\"");
        // "|abc" is refused, while "| abc" gives "abc" and "|  abc" gives " abc", as spelledValue
        // takes off one blank.
        if (!rest.empty() && rest.front() != ' ')
            throw Refused(number, "a text line is \"| \" and the text, or \"|\" alone for an empty line");
        std::string text = spelledValue(rest, number, "| ");
        // Checked after decoding, so a character written as \xHH must be one that a key can type
        // as well.
        if (std::string fault = textLineFault(text); !fault.empty()) throw Refused(number, fault);
        text_->lines.push_back(text);
    }

    // The blocks answered as the walk reaches them: a follow-up is asked
    // only after a yes to the block it follows up.
    QuestionnaireAnswers answers() {
        QuestionnaireAnswers answers;
        if (path_.line == 0) throw Refused(0, "no path: a line \"path: FILE\" names the questionnaire to write");
        answers.path = pathAnswer(path_.value);
        // An empty answer from pathAnswer is taken as a path that the prompt cannot accept; it
        // also stops "path:" with nothing after it if that comes back empty.
        if (answers.path.empty())
            throw Refused(path_.line,
                          "the path prompt cannot take this path (at most 255 characters, each one a key "
                          "can type)");
        answers.introduction = introductionText_;
        answers.closing = closingText_;
        const std::span<const QuestionBlock> blocks = questionBlocks();
        answers.blocks.resize(blocks.size());
        // Both are indexed like questionBlocks(). A parent has to stand before its follow-ups
        // there, because its entries are read when the follow-up's turn comes.
        std::vector<bool> yes(blocks.size(), false), asked(blocks.size(), false);
        for (std::size_t at = 0; at < blocks.size(); ++at) {
            const QuestionBlock& block = blocks[at];
            const Given& given = blocks_[at];
            const std::string word = lowerCase(given.value);
            if (block.parent) {
                const std::size_t parent = blockPosition(*block.parent);
                // A parent that was not asked itself counts as no, so everything below it in a
                // chain is left unasked too.
                asked[at] = asked[parent] && yes[parent];
                if (!asked[at]) {
                    // An explicit "no" to a question that is not asked does no harm and passes, as
                    // does a missing line; the block's answer then keeps its default. Any other
                    // value contradicts the parent and is refused.
                    if (given.line != 0 && word != "no")
                        throw Refused(given.line, quoted(block.name) + " follows up " + quoted(parentName(block)) +
                                                      ", which is not asked for: give " +
                                                      quoted(std::string(parentName(block)) + ": optional") +
                                                      " (or required), or leave this line out");
                    continue;
                }
            }
            asked[at] = true;
            BlockAnswer& answer = answers.blocks[at];
            switch (block.kind) {
            case BlockKind::NameChoice: nameAnswer(given, answer); break;
            case BlockKind::YesNo: yesNoAnswer(block, given, answer); break;
            case BlockKind::AccessLevel: levelAnswer(block, given, answer); break;
            }
            // Only "Y" opens the follow-ups. A name block answers "1" to "3", so it never counts
            // as yes.
            yes[at] = answer.answer == "Y";
        }
        return answers;
    }

    // Splits the value at its first blank or tab: "first-last  required" gives the choice
    // "first-last" and the marker "required". Without a blank the whole value is the choice and
    // the marker is empty.
    static void nameAnswer(const Given& given, BlockAnswer& answer) {
        const std::string words = lowerCase(given.value);
        const std::size_t blank = words.find_first_of(" \t");
        const std::string_view choice = trimmed(std::string_view(words).substr(0, blank));
        const std::string_view marker =
            blank == std::string::npos ? std::string_view{} : trimmed(std::string_view(words).substr(blank));
        const auto* found = std::find(std::begin(nameChoices), std::end(nameChoices), choice);
        // A name line left out means none, as the other blocks left out mean no. A line given with
        // an empty value is not none and is refused below.
        const bool none = given.line == 0 || choice == "none";
        // None is set apart first because it is in nameChoices too and would otherwise be asked
        // for a marker. Past this test, found points at a real choice unless none is set.
        if (!none && (found == std::end(nameChoices) || (marker != "optional" && marker != "required")))
            throw Refused(given.line, "\"name\" is full, first-last (each then optional or required) or none, and " +
                                          quotedForScript(given.value) + " stands there");
        if (none) {
            if (!marker.empty())
                throw Refused(given.line, "\"name: none\" asks no name, so it takes no optional or required");
            answer.answer = "3";
            return;
        }
        // The prompt's number is the position plus one: "first-last" stands at index 1 and gives
        // "2". The follow-up is "1" for optional and "2" for required, which blockValue turns
        // back.
        answer.answer = std::to_string(found - std::begin(nameChoices) + 1);
        answer.followUp = marker == "optional" ? "1" : "2";
    }

    static void yesNoAnswer(const QuestionBlock& block, const Given& given, BlockAnswer& answer) {
        const std::string word = lowerCase(given.value);
        // The line is tested as well as the word: a question left out is a no, but "NAME:" with
        // nothing after it is refused.
        if (given.line == 0 || word == "no") {
            answer.answer = "N";
            return;
        }
        if (word != "optional" && word != "required")
            throw Refused(given.line, quoted(block.name) + " is no, optional or required, and " +
                                          quotedForScript(given.value) + " stands there");
        answer.answer = "Y";
        answer.followUp = word == "optional" ? "1" : "2";
    }

    // Reads the level as a number, formats it again and accepts only a value that equals the
    // result, so the stored follow-up is the one spelling that stands for that number.
    static void levelAnswer(const QuestionBlock& block, const Given& given, BlockAnswer& answer) {
        if (given.line == 0 || lowerCase(given.value) == "no") {
            answer.answer = "N";
            return;
        }
        const std::string what = quoted(block.name) + " is no or a level as --answers gives it";
        std::optional<float> level;
        try {
            // A bad number shows itself in two ways, an exception or an empty result, and both end
            // as a Refused that carries the line.
            level = parseNumberItem(given.value);
        } catch (const RunTimeError& error) {  // what the prompt would show before "Redo from start"
            throw Refused(given.line, what + ", and " + quotedForScript(given.value) + " stands there (" +
                                          std::string(error.message()) + ")");
        }
        if (!level) throw Refused(given.line, what + ", and " + quotedForScript(given.value) + " stands there");
        const std::optional<std::string> canonical = answerForPrint(formatNumber(*level));
        if (!canonical) throw Refused(given.line, what + ", and " + quotedForScript(given.value) + " stands there");
        // The refusal names the spelling to use, so the line can be corrected by copying it.
        if (*canonical != given.value)
            throw Refused(given.line, what + ": write " + quoted(*canonical) + " for " + quoted(given.value));
        answer.answer = "Y";
        answer.followUp = *canonical;
    }

    Given path_, introduction_, closing_;
    // One slot a block, at the same index as in questionBlocks(); slotFor and answers() both rely
    // on that.
    std::vector<Given> blocks_ = std::vector<Given>(questionBlocks().size());
    FreeTextAnswers introductionText_, closingText_;
    FreeTextAnswers* text_ = nullptr;  // the text whose lines follow
};

// ---------------------------------------------------------------------------
// The printer

// The form's lines, each handed to the sink whole.
class FormLines {
public:
    explicit FormLines(ScriptSink& sink) : sink_(sink) {}

    // One line of pieces.
    void add(std::initializer_list<std::string_view> pieces) {
        // The buffer is reused from line to line, so the sink gets a view that the next call
        // overwrites if it takes a view at all. The pieces are copied before the call returns, so
        // they may be temporaries.
        line_.clear();
        for (std::string_view piece : pieces) line_.append(piece);
        line_ += '\n';
        sink_.add(line_);
    }

    void addQuestion(std::string_view question, std::string_view values) {
        // No pieces make an empty line, which sets each question apart from the one before.
        add({});
        add({"# ", question});
        add({"#   ", values});
    }

    void addFreeText(std::string_view name, std::string_view question, const FreeTextAnswers& text) {
        addQuestion(question, "yes or no; after yes, its lines, each as \"| \" and the line (\"|\" alone: empty)");
        add({name, ": ", text.wanted ? "yes" : "no"});
        // Lines kept with an unwanted text are not printed: the reader would refuse them after a
        // no.
        if (!text.wanted) return;
        for (std::string_view line : text.lines) {
            if (line.empty())
                add({"|"});
            else
                add({"| ", spelledText(line)});
        }
    }

private:
    ScriptSink& sink_;
    std::string line_;
};

// The reverse of the reader's answers: "2" with follow-up "1" gives "first-last optional". Any
// follow-up but "1" reads as required, and any answer but those named gives none or no. A level is
// returned as it is stored.
std::string blockValue(const QuestionBlock& block, const BlockAnswer& answer) {
    const std::string_view marker = answer.followUp == "1" ? "optional" : "required";
    switch (block.kind) {
    case BlockKind::NameChoice:
        if (answer.answer == "1" || answer.answer == "2")
            return std::string(nameChoices[answer.answer == "1" ? 0 : 1]) + " " + std::string(marker);
        return "none";
    case BlockKind::YesNo: return answer.answer == "Y" ? std::string(marker) : "no";
    case BlockKind::AccessLevel: return answer.answer == "Y" ? answer.followUp : "no";
    }
    return "no";
}

std::string blockValues(const QuestionBlock& block) {
    std::string values;
    switch (block.kind) {
    case BlockKind::NameChoice: values = "full or first-last, then optional or required; or none"; break;
    case BlockKind::YesNo: values = "no, optional or required"; break;
    case BlockKind::AccessLevel: values = "no, or the level (a number)"; break;
    }
    if (block.parent) values += "; asked when " + std::string(parentName(block)) + " is not no";
    return values;
}

}  // namespace

namespace {

// A wanted text without lines gives "0 lines", which keeps it apart from "no"; a single one gives
// "1 line".
std::string textValue(const FreeTextAnswers& text) {
    if (!text.wanted) return "no";
    const std::size_t count = text.lines.size();
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

void compareTexts(std::vector<AnswerChange>& changes, std::string_view question, const FreeTextAnswers& before,
                  const FreeTextAnswers& after) {
    std::string was = textValue(before);
    std::string is = textValue(after);
    if (was == is && before.lines == after.lines) return;
    // Two texts can have as many lines and still differ: the change then reads from "2 lines" to
    // "2 lines, changed", so the two sides never look alike.
    if (was == is) is += ", changed";
    changes.push_back({std::string(question), std::move(was), std::move(is)});
}

}  // namespace

// Lists the changes in the order of the form: introduction, blocks, closing. The path is not
// compared. Blocks are compared by their printed values, so a difference that the form would not
// show is no change.
std::vector<AnswerChange> answerChanges(const QuestionnaireAnswers& before, const QuestionnaireAnswers& after) {
    std::vector<AnswerChange> changes;
    compareTexts(changes, "introduction text", before.introduction, after.introduction);
    const std::span<const QuestionBlock> blocks = questionBlocks();
    for (std::size_t at = 0; at < blocks.size(); ++at) {
        const BlockAnswer none;
        // Either set may hold fewer blocks than there are questions; what it lacks is compared as
        // a default answer instead of being read past the end.
        const BlockAnswer& was = at < before.blocks.size() ? before.blocks[at] : none;
        const BlockAnswer& is = at < after.blocks.size() ? after.blocks[at] : none;
        std::string from = blockValue(blocks[at], was);
        std::string to = blockValue(blocks[at], is);
        if (from != to) changes.push_back({std::string(blocks[at].name), std::move(from), std::move(to)});
    }
    compareTexts(changes, "closing text", before.closing, after.closing);
    return changes;
}

std::string spelledText(std::string_view text) {
    std::string spelled;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // A blank is escaped only as the last character, where an editor might strip it: "ab" and
        // two blanks becomes "ab \x20". A backslash is escaped only where it would read as an
        // escape: the text \x41 becomes \x5Cx41, while C:\tk stays as it is.
        const bool escaped = byte < 0x20 || byte == 0x7F || byte == 0xFF || (byte == ' ' && at + 1 == text.size()) ||
                             (byte == '\\' && escapeAt(text, at));
        if (escaped) {
            spelled += "\\x";
            spelled += hexDigits[byte >> 4];
            spelled += hexDigits[byte & 0x0F];
        } else if (byte >= 0x80) {
            // The upper half of CP437 goes out as UTF-8, so byte 82h becomes the two bytes C3 A9.
            appendUtf8(spelled, cp437ToUnicode(byte));
        } else {
            spelled += static_cast<char>(byte);
        }
    }
    return spelled;
}

// Decodes UTF-8 and \xHH into CP437 bytes, then spells the result again and accepts only an exact
// match. On failure it returns nothing and leaves the reason in why, which is not touched on
// success.
std::optional<std::string> textOfSpelling(std::string_view spelled, std::string& why, std::string_view lead) {
    std::string text;
    for (std::size_t at = 0; at < spelled.size();) {
        const auto byte = static_cast<unsigned char>(spelled[at]);
        if (escapeAt(spelled, at)) {
            // Two digits make one byte: \x1B gives 1 * 16 + 11 = 27.
            text += static_cast<char>(hexValue(spelled[at + 2]) * 16 + hexValue(spelled[at + 3]));
            at += 4;
            continue;
        }
        // A bare tab or control character passes here and is caught by the comparison at the end.
        if (byte < 0x80) {
            text += static_cast<char>(byte);
            ++at;
            continue;
        }
        const Utf8Character character = readUtf8(spelled.substr(at));
        if (character.length == 0) {
            why = "the byte " + byteName(byte) + " is not UTF-8: save the file as UTF-8";
            return std::nullopt;
        }
        const std::optional<std::uint8_t> code = unicodeToCp437(character.codePoint);
        if (!code) {
            why = "the character " + codePointName(character.codePoint) + " is not in the PC's character set";
            return std::nullopt;
        }
        text += static_cast<char>(*code);
        at += character.length;
    }
    // Each text has one spelling: "\x41" decodes to "A", which is spelled "A", so it is refused.
    // The lead makes the advice a whole line, such as "path: A", ready to be copied.
    if (const std::string canonical = spelledText(text); canonical != spelled) {
        why =
            "spelled otherwise than the form spells it (a tab, a control character or a blank at the end is "
            "\\xHH): write " +
            quoted(std::string(lead) + canonical);
        return std::nullopt;
    }
    return text;
}

ByNameReading readAnswersByName(std::string_view bytes) {
    ByNameReading reading;
    try {
        // A reader serves one text only, since its slots are never cleared. On a refusal the
        // assignment does not happen, and answers stays as ByNameReading made it.
        reading.answers = FormReader().read(bytes);
    } catch (const Refused& refused) {
        reading.line = refused.line;
        reading.refusal = refused.why;
    }
    return reading;
}

void answersByName(const QuestionnaireAnswers& answers, const ByNameQuestions& questions, ScriptSink& sink) {
    sink.add(
        "# The answers by name of a Tindrake new-user questionnaire: question --by-name\n"
        "# FILE runs them. One NAME: VALUE a line, in any order; a question left out\n"
        "# is answered no. A text line is \"| \" and the line (\"|\" alone: an empty\n"
        "# line); \\xHH is the byte HH: a tab \\x09, a blank that ends a line \\x20.\n");
    FormLines form(sink);
    form.addQuestion(questions.path,
                     "the path, which the run replaces (a whole path writes the same file from any directory)");
    // Prints the string that the prompt's answer stands for, or the answer itself where it does
    // not parse as one; on reading, pathAnswer makes the prompt's answer again.
    form.add({pathName, ": ", spelledText(parseStringItem(answers.path).value_or(answers.path))});
    form.addFreeText(introductionName, questions.introduction, answers.introduction);
    const std::span<const QuestionBlock> blocks = questionBlocks();
    for (std::size_t at = 0; at < blocks.size(); ++at) {
        const QuestionBlock& block = blocks[at];
        const BlockAnswer none;
        // A block that the answers do not reach is printed with a default answer, so the form
        // still shows every question.
        const BlockAnswer& answer = at < answers.blocks.size() ? answers.blocks[at] : none;
        form.addQuestion(questions.block(block), blockValues(block));
        form.add({block.name, ": ", blockValue(block, answer)});
    }
    form.addFreeText(closingName, questions.closing, answers.closing);
}

std::string answersByName(const QuestionnaireAnswers& answers, const ByNameQuestions& questions) {
    StringSink form;
    answersByName(answers, questions, form);
    return std::move(form.text);
}

}  // namespace question
