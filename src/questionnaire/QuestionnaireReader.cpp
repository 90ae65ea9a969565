#include "questionnaire/QuestionnaireReader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>

#include "console/AnswerText.h"
#include "console/Numbers.h"
#include "platform/vt/KeyDecoder.h"
#include "questionnaire/BlockTable.h"
#include "questionnaire/BlockWalk.h"
#include "questionnaire/EditDistance.h"

namespace question {

// The reader runs once, before any interview, and only for --answers and
// --from: this file is cold code by the build's rule (QUESTION_COLD_SOURCES
// in CMakeLists.txt), so it holds nothing an ordinary run calls.

namespace {

// ---------------------------------------------------------------------------
// The file's lines

enum class LineEnding { CrLf, LfAlone, None, PastEnd };

struct FileLine {
    std::string_view text;  // without its line end
    LineEnding ending;
    std::size_t start;  // where it begins in the file; past the end: the file's size
};

// The file's lines, found as the reading reaches them. The reading looks a
// few lines ahead at most and says which lines it has passed, so that the
// lines kept stay few however long the file is: the file's bytes are all
// that grows with it.
class FileLines {
public:
    // A line ends at its line feed; the line end the format writes is CR LF.
    explicit FileLines(std::string_view bytes) : bytes_(bytes), pastEnd_{{}, LineEnding::PastEnd, bytes.size()} {
        static_assert(lineEnd == "\r\n");
    }

    const FileLine& at(std::size_t index) const {
        // A line already let go is found again from the first line.
        if (index < first_) {
            kept_.clear();
            passed_ = 0;
            first_ = 0;
            next_ = 0;
        }
        while (index >= first_ + kept() && next_ < bytes_.size()) findNext();
        return index < first_ + kept() ? kept_[passed_ + index - first_] : pastEnd_;
    }
    bool ends(std::size_t index) const { return at(index).ending == LineEnding::PastEnd; }
    // The lines before `index` are not asked for again.
    void letGo(std::size_t index) const {
        const std::size_t passed = std::min(index > first_ ? index - first_ : 0, kept());
        passed_ += passed;
        first_ += passed;
        // The lines let go are taken out of the vector now and then, in one move.
        if (passed_ >= 64 && passed_ * 2 >= kept_.size()) {
            kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(passed_));
            passed_ = 0;
        }
    }

    // A whole line of exactly the text the format gives this line.
    bool holds(std::size_t index, const QuestionnaireLine& written) const {
        const FileLine& line = at(index);
        return line.ending == LineEnding::CrLf && LineText(written).is(line.text);
    }
    bool holds(std::size_t index, std::string_view whole) const {
        const FileLine& line = at(index);
        return line.ending == LineEnding::CrLf && line.text == whole;
    }
    // Every line of the run, from `index` on.
    bool holds(std::size_t index, LineRun run) const {
        for (const QuestionnaireLine& written : linesOf(run))
            if (!holds(index++, written)) return false;
        return true;
    }

private:
    std::size_t kept() const { return kept_.size() - passed_; }

    void findNext() const {
        const std::size_t start = next_;
        const std::size_t feed = bytes_.find('\n', start);
        if (feed == std::string_view::npos) {
            kept_.push_back({bytes_.substr(start), LineEnding::None, start});
            next_ = bytes_.size();
            return;
        }
        const bool carriageReturn = feed > start && bytes_[feed - 1] == '\r';
        kept_.push_back({bytes_.substr(start, feed - start - (carriageReturn ? 1 : 0)),
                         carriageReturn ? LineEnding::CrLf : LineEnding::LfAlone, start});
        next_ = feed + 1;
    }

    std::string_view bytes_;
    // The lines found and not let go are kept_ from passed_ on.
    mutable std::vector<FileLine> kept_;
    mutable std::size_t passed_ = 0;
    mutable std::size_t first_ = 0;  // the number of the first line kept
    mutable std::size_t next_ = 0;   // where the line after the kept ones begins
    FileLine pastEnd_;
};

std::string shown(std::string_view text) {
    constexpr std::size_t most = 60;
    if (text.size() <= most) return quotedForScript(text);
    return quotedForScript(text.substr(0, most)) + "...";
}

std::string standsThere(const FileLine& line) {
    switch (line.ending) {
    case LineEnding::CrLf: break;
    case LineEnding::LfAlone: return shown(line.text) + " stands there, ending in LF alone";
    case LineEnding::None: return shown(line.text) + " stands there, without a line end";
    case LineEnding::PastEnd: return "the file ends there";
    }
    return shown(line.text) + " stands there";
}

FileRemark remark(std::size_t index, const std::string& expected, const std::string& found) {
    return FileRemark{static_cast<long>(index) + 1, "expected " + expected + ", and " + found};
}

// What a sysop who edited the file can do about a line where an entry's
// line was expected.
constexpr std::string_view entryRule =
    "; prompts, markers and the lines around them stay as the program writes them, and text belongs in the "
    "introduction (before the first entry) or the closing text (after the last)";

FileRemark entryRemark(std::size_t index, const std::string& expected, const std::string& found) {
    FileRemark said = remark(index, expected, found);
    said.text += entryRule;
    return said;
}

// Whether a key types the character: inputByteFor, asked once for each code.
bool typedByAKey(unsigned char code) {
    static const std::array<bool, 256> typed = [] {
        std::array<bool, 256> all{};
        for (std::size_t c = 0; c < all.size(); ++c) all[c] = inputByteFor(static_cast<unsigned char>(c)).has_value();
        return all;
    }();
    return typed[code];
}

// A line of free text: as the whole-line read takes it and a run writes it.
std::optional<FileRemark> freeTextFault(const FileLines& lines, std::size_t index) {
    const FileLine& line = lines.at(index);
    if (line.ending == LineEnding::LfAlone)
        return remark(index, "a line ending in CR LF", shown(line.text) + " ends in LF alone");
    if (line.ending == LineEnding::None)
        return remark(index, "a line ending in CR LF", shown(line.text) + " ends the file without one");
    if (line.text.size() > maxLineLength)
        return remark(index, "a text line of at most 255 characters",
                      "a line of " + std::to_string(line.text.size()) + " stands there");
    for (char c : line.text) {
        if (typedByAKey(static_cast<unsigned char>(c))) continue;
        static constexpr char hex[] = "0123456789ABCDEF";
        const auto code = static_cast<unsigned char>(c);
        return remark(index, "a text line that keys can type",
                      shown(line.text) + " stands there, whose character " + hex[code >> 4] + hex[code & 0x0F] +
                          "h no key types");
    }
    return std::nullopt;
}

// A level line: "^" and a number as numbers print, with the answer that reads it back.
std::optional<std::string> levelAnswer(const FileLine& line) {
    if (line.ending != LineEnding::CrLf) return std::nullopt;
    const std::optional<std::string_view> number = levelNumberText(line.text);
    if (!number) return std::nullopt;
    return answerForPrint(*number);
}

// The bracket line as a remark shows it.
std::string bracketShown() { return shown(LineText(bracketLine()).whole()); }

// ---------------------------------------------------------------------------
// The entries' lines, as the walk writes them with either marker

class CollectedLines : public QuestionnaireLines {
public:
    void write(const QuestionnaireLine& line, CallSite) override { lines.push_back(line); }

    std::vector<QuestionnaireLine> lines;
};

// An entry's lines with the optional marker and with the required one, and
// the text of each as a line of the file shows it.
struct EntryForms {
    Entry entry;
    std::vector<QuestionnaireLine> optional;
    std::vector<QuestionnaireLine> required;
    std::vector<std::string> optionalText;
    std::vector<std::string> requiredText;
    std::size_t first = 0;   // its first line that is not empty
    std::size_t marked = 0;  // its marked line: the first where the two forms differ
};

std::vector<std::string> textsOf(const std::vector<QuestionnaireLine>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const QuestionnaireLine& line : lines) texts.push_back(LineText(line).whole());
    return texts;
}

const std::vector<EntryForms>& entryForms() {
    static const std::vector<EntryForms> forms = [] {
        std::vector<EntryForms> all;
        for (Entry entry : questionnaireEntries()) {
            CollectedLines optional, required;
            writeEntry(optional, entry, optionalMarker);
            writeEntry(required, entry, requiredMarker);
            EntryForms form{entry, std::move(optional.lines), std::move(required.lines), {}, {}};
            form.optionalText = textsOf(form.optional);
            form.requiredText = textsOf(form.required);
            while (form.first < form.optional.size() && form.optionalText[form.first].empty()) ++form.first;
            while (form.marked < form.optional.size() &&
                   form.optional[form.marked].marker == form.required[form.marked].marker)
                ++form.marked;
            all.push_back(std::move(form));
        }
        return all;
    }();
    return forms;
}

const EntryForms& formsOf(Entry entry) {
    for (const EntryForms& forms : entryForms())
        if (forms.entry == entry) return forms;
    return entryForms().front();  // not reached: every entry has its lines
}

// What an entry's lines from `at` show: whether it begins there (its lines
// up to the first that is not empty match), and the marker it carries.
struct EntryStart {
    bool begins = false;
    std::string_view marker;  // empty when its marked line holds neither marker
};

// A level line of an entry stands for any level: the walk asks the level of the line it finds.
bool lineMatches(const FileLines& lines, std::size_t index, const QuestionnaireLine& written, const std::string& text) {
    if (written.kind == LineKind::Level) return levelAnswer(lines.at(index)).has_value();
    return lines.holds(index, text);
}

EntryStart entryStart(const FileLines& lines, std::size_t at, Entry entry) {
    const EntryForms& forms = formsOf(entry);
    EntryStart start;
    if (forms.first == forms.optional.size()) return start;
    for (std::size_t k = 0; k < forms.first; ++k)
        if (!lines.holds(at + k, forms.optionalText[k])) return start;
    const std::size_t first = forms.first;
    start.begins = lineMatches(lines, at + first, forms.optional[first], forms.optionalText[first]) ||
                   lineMatches(lines, at + first, forms.required[first], forms.requiredText[first]);
    if (forms.marked < forms.optional.size()) {
        if (lines.holds(at + forms.marked, forms.optionalText[forms.marked])) start.marker = optionalMarker;
        if (lines.holds(at + forms.marked, forms.requiredText[forms.marked])) start.marker = requiredMarker;
    }
    return start;
}

// The entries whose first line that is not empty stands `first` lines after
// their start, with the bytes that line can begin with: an entry begins at
// a line only where the line `first` lines on begins so. A run of empty
// lines, or text that begins otherwise, is passed by a few looks.
struct EntriesStartingAt {
    std::size_t first = 0;
    std::array<bool, 256> firstBytes{};
    std::vector<Entry> entries;
};

const std::vector<EntriesStartingAt>& entriesByFirstLine() {
    static const std::vector<EntriesStartingAt> groups = [] {
        std::vector<EntriesStartingAt> all;
        for (const EntryForms& forms : entryForms()) {
            if (forms.first == forms.optional.size()) continue;
            auto group = std::find_if(all.begin(), all.end(), [&](const auto& g) { return g.first == forms.first; });
            if (group == all.end()) group = all.insert(all.end(), EntriesStartingAt{forms.first, {}, {}});
            group->entries.push_back(forms.entry);
            for (const auto* form : {&forms.optional, &forms.required}) {
                const QuestionnaireLine& line = (*form)[forms.first];
                const std::string text = line.kind == LineKind::Level ? std::string(levelMark) : LineText(line).whole();
                group->firstBytes[static_cast<unsigned char>(text.front())] = true;
            }
        }
        return all;
    }();
    return groups;
}

bool beginsEntry(const FileLines& lines, std::size_t at) {
    for (const EntriesStartingAt& group : entriesByFirstLine()) {
        const std::string_view text = lines.at(at + group.first).text;
        if (text.empty() || !group.firstBytes[static_cast<unsigned char>(text.front())]) continue;
        for (Entry entry : group.entries)
            if (entryStart(lines, at, entry).begins) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The entries' lines by their text, for what a refusal or a mend says of a line

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// An entry's line with the entry it belongs to, by its text without
// trailing blanks: what an editor that trims (or pads) a line leaves of it.
struct EntryLineText {
    std::string text;
    std::string_view entry;  // the name of the block that asks for it
    std::string_view what;   // "prompt" or "line", as a remark calls it
    std::size_t order;       // its entry's place in the file's order of entries
};

// An answer line with a prompt is the entry's prompt; any other, its line.
std::string_view entryLineKind(const QuestionnaireLine& line) {
    return line.kind == LineKind::Answer && !line.text.empty() ? "prompt" : "line";
}

std::string_view entryName(Entry entry) {
    for (const QuestionBlock& block : questionBlocks())
        if (block.entry == entry) return block.name;
    return entry == Entry::FirstAndLastName ? "name" : "";
}

const std::vector<std::pair<std::string, EntryLineText>>& entryLinesByTrimmedText() {
    static const std::vector<std::pair<std::string, EntryLineText>> lines = [] {
        std::vector<std::pair<std::string, EntryLineText>> all;
        std::size_t order = 0;
        for (const EntryForms& forms : entryForms())
            for (const std::vector<QuestionnaireLine>* form : {&forms.optional, &forms.required}) {
                for (const QuestionnaireLine& line : *form) {
                    if (line.kind != LineKind::Answer && line.kind != LineKind::Display) continue;
                    std::string text = LineText(line).whole();
                    std::string trimmed(withoutTrailingBlanks(text));
                    if (trimmed.empty()) continue;
                    all.push_back({std::move(trimmed),
                                   EntryLineText{std::move(text), entryName(forms.entry), entryLineKind(line), order}});
                }
                if (form == &forms.required) ++order;
            }
        return all;
    }();
    return lines;
}

// How a refusal names an entry's line that stays as the program writes it.
std::string entryLineNamed(const std::string& text, std::string_view entry, std::string_view what) {
    return shown(text) + " (the " + std::string(entry) + " entry's " + std::string(what) +
           ", which stays as the program writes it)";
}

// Where a refusal expected one of several lines: the first line, of the
// entries that may come from there on, that what stands there was likely
// made from (a prompt retyped or reworded a little, at most a change in
// three characters), for the sysop to put back; empty when none is near.
std::string looksLike(const FileLine& line, std::size_t fromEntry) {
    if (line.ending == LineEnding::PastEnd || line.text.size() > maxLineLength) return {};
    // An entry's own line that begins no entry here: an entry moved, or
    // lines of its own before it missing or changed.
    for (const auto& [key, entryLine] : entryLinesByTrimmedText())
        if (entryLine.text == line.text)
            return ", the " + std::string(entryLine.entry) + " entry's " + std::string(entryLine.what) +
                   (entryLine.order < fromEntry ? " out of the order in which the program writes the entries"
                                                : " without all of that entry's lines before it");
    // Of the first entry with a line near enough, its nearest line.
    const EntryLineText* nearest = nullptr;
    std::size_t fewest = 0;
    for (const auto& [key, entryLine] : entryLinesByTrimmedText()) {
        if (entryLine.order < fromEntry || entryLine.text == line.text) continue;
        if (nearest != nullptr && entryLine.order != nearest->order) break;
        const std::size_t changes = editDistance(line.text, entryLine.text);
        if (changes * 3 > entryLine.text.size() || (nearest != nullptr && changes >= fewest)) continue;
        nearest = &entryLine;
        fewest = changes;
    }
    if (nearest == nullptr) return {};
    return ", which looks like " + entryLineNamed(nearest->text, nearest->entry, nearest->what);
}

// ---------------------------------------------------------------------------
// The walk of the blocks over the file's lines

// The lines the walk writes, checked against the file's from a cursor on.
class MatchedLines : public QuestionnaireLines {
public:
    MatchedLines(const FileLines& lines, std::size_t start) : lines_(lines), cursor_(start) {}

    void write(const QuestionnaireLine& line, CallSite) override {
        switch (line.kind) {
        case LineKind::Answer:
            // A marked line whose marker the file does not show: either marker is expected.
            if (line.marker.empty()) {
                const QuestionnaireLine optional = answerLine(line.prefix, optionalMarker, line.text);
                const QuestionnaireLine required = answerLine(line.prefix, requiredMarker, line.text);
                expect(lines_.holds(cursor_, optional) || lines_.holds(cursor_, required),
                       shown(LineText(optional).whole()) + " or " +
                           entryLineNamed(LineText(required).whole(), entry_, entryLineKind(line)));
                return;
            }
            [[fallthrough]];
        case LineKind::Display:
            if (!entry_.empty()) {
                expect(lines_.holds(cursor_, line),
                       entryLineNamed(LineText(line).whole(), entry_, entryLineKind(line)));
                return;
            }
            break;
        case LineKind::Level:
            expect(levelAnswer(lines_.at(cursor_)) && lines_.holds(cursor_, line),
                   "a level line (" + shown(levelMark) + " and a number as the program prints it)");
            return;
        case LineKind::Empty: expect(lines_.holds(cursor_, line), "an empty line"); return;
        case LineKind::Bracket: break;
        }
        expect(lines_.holds(cursor_, line), shown(LineText(line).whole()));
    }

    void writeRun(LineRun run, CallSite site) override {
        switch (run) {
        case LineRun::GroupStart: groupStart(); return;
        case LineRun::GroupEnd: groupEnd(site); return;
        case LineRun::BeforeClosingText: QuestionnaireLines::writeRun(run, site); return;
        }
    }

    std::size_t cursor() const { return cursor_; }
    // The entry whose lines come next, which a refusal names.
    void enter(Entry entry) {
        entry_ = entryName(entry);
        const std::span<const Entry> order = questionnaireEntries();
        nextEntry_ = static_cast<std::size_t>(std::find(order.begin(), order.end(), entry) - order.begin()) + 1;
    }
    // The place, in the file's order of entries, of the first that may come next.
    std::size_t nextEntry() const { return nextEntry_; }
    const std::optional<FileRemark>& refusal() const { return refusal_; }
    std::vector<FileRemark> takeMends() { return std::move(mends_); }

private:
    // The PC wrote some groups with one bracket line; the answers write both.
    void groupStart() {
        if (refusal_) return;
        openedAt_ = cursor_;
        startMissing_ = !lines_.holds(cursor_, LineRun::GroupStart);
        if (!startMissing_) {
            cursor_ += linesOf(LineRun::GroupStart).size();
            return;
        }
        startMend_ =
            FileRemark{static_cast<long>(cursor_) + 1, "no bracket line " + bracketShown() +
                                                           " opens the group of follow-ups here, as the PC wrote it;"
                                                           " written again, the group opens with one"};
    }

    void groupEnd(CallSite site) {
        if (refusal_) return;
        const std::span<const QuestionnaireLine> closing = linesOf(LineRun::GroupEnd);
        if (lines_.holds(cursor_, closing.front())) {
            for (const QuestionnaireLine& line : closing) write(line, site);
            if (startMissing_) mends_.push_back(startMend_);
            return;
        }
        if (startMissing_) {
            expect(false, "the bracket line " + bracketShown() + " that closes the group of follow-ups");
            return;
        }
        mends_.push_back(FileRemark{
            static_cast<long>(cursor_) + 1,
            "no bracket line " + bracketShown() + " closes the group of follow-ups opened at line " +
                std::to_string(openedAt_ + 1) + ", as the PC wrote it; written again, the group closes here"});
    }

    void expect(bool matches, const std::string& expected) {
        if (refusal_) return;
        if (matches) {
            ++cursor_;
            return;
        }
        refusal_ = entryRemark(cursor_, expected, standsThere(lines_.at(cursor_)));
    }

    const FileLines& lines_;
    std::size_t cursor_;
    std::optional<FileRemark> refusal_;
    std::vector<FileRemark> mends_;
    std::string_view entry_;
    std::size_t nextEntry_ = 0;
    std::size_t openedAt_ = 0;
    bool startMissing_ = false;
    FileRemark startMend_;
};

// Answers each block by what the file's lines at the cursor show: yes when
// the block's entry begins there.
class FileAnswerer : public BlockAnswerer {
public:
    FileAnswerer(const FileLines& lines, MatchedLines& matched, std::vector<BlockAnswer>& answers)
        : lines_(lines), matched_(matched), answers_(answers) {}

    float nameOption(const QuestionBlock& block) override {
        std::string& answer = answers_[blockPosition(block.entry)].answer;
        answer.assign(1, '3');
        if (matched_.refusal()) return 3.0f;
        for (const auto& [entry, option] : {std::pair{Entry::FullName, '1'}, std::pair{Entry::FirstAndLastName, '2'}}) {
            const EntryStart start = entryStart(lines_, matched_.cursor(), entry);
            if (!start.begins) continue;
            marker_ = start.marker;
            matched_.enter(entry);
            answer.assign(1, option);
            return option == '1' ? 1.0f : 2.0f;
        }
        return 3.0f;
    }

    bool yesNo(const QuestionBlock& block, bool groupStartFirst) override {
        std::string& answer = answers_[blockPosition(block.entry)].answer;
        answer.assign(1, 'N');
        if (matched_.refusal()) return false;
        std::size_t at = matched_.cursor();
        // After the group's opening bracket; or, as the PC wrote some groups, without it.
        const std::size_t opening = linesOf(LineRun::GroupStart).size();
        if (groupStartFirst && lines_.holds(at, LineRun::GroupStart) &&
            entryStart(lines_, at + opening, block.entry).begins)
            at += opening;
        const EntryStart start = entryStart(lines_, at, block.entry);
        // A level line that no number prints is refused as the level line it stands for.
        const bool looseLevel = block.kind == BlockKind::AccessLevel && lines_.at(at).ending == LineEnding::CrLf &&
                                levelNumberText(lines_.at(at).text).has_value();
        if (!start.begins && !looseLevel) return false;
        marker_ = start.marker;
        matched_.enter(block.entry);
        level_ = levelAnswer(lines_.at(at));
        answer.assign(1, 'Y');
        return true;
    }

    std::string_view marker(const QuestionBlock& block) override {
        // A marked line with neither marker is refused where it stands.
        answers_[blockPosition(block.entry)].followUp.assign(1, marker_ == requiredMarker ? '2' : '1');
        return marker_;
    }

    float level(const QuestionBlock& block) override {
        if (!level_) return 0.0f;  // refused where it stands
        answers_[blockPosition(block.entry)].followUp = *level_;
        return parseNumberItem(*level_).value_or(0.0f);
    }

private:
    const FileLines& lines_;
    MatchedLines& matched_;
    std::vector<BlockAnswer>& answers_;
    std::string_view marker_;
    std::optional<std::string> level_;
};

// Whether a run can ask for a text of this many lines: a count is a
// single-precision number, and beyond 2^24 not every count is one.
bool countCanBeAsked(std::size_t count) {
    return static_cast<double>(static_cast<float>(count)) == static_cast<double>(count);
}

// The lines of a free-text section from `from` up to `to` or the file's end,
// each checked, as a view of the file's bytes; or the first line that fits
// no free text. The lines passed are let go as the check goes.
std::optional<FileRemark> readFreeText(const FileLines& lines, std::size_t from, std::size_t to,
                                       const std::shared_ptr<const std::string>& file, FreeTextAnswers& text) {
    const std::size_t start = lines.at(from).start;
    std::size_t index = from;
    for (; index < to && !lines.ends(index); lines.letGo(++index))
        if (auto fault = freeTextFault(lines, index)) return fault;
    const std::size_t count = index - from;
    if (!countCanBeAsked(count))
        return remark(index - 1, "a text of a length that a line count can ask for",
                      "its " + std::to_string(count) + "th line stands there");
    text.lines = TextLines(file, std::string_view(*file).substr(start, lines.at(index).start - start), count);
    return std::nullopt;
}

constexpr std::size_t toTheEnd = std::numeric_limits<std::size_t>::max();

// The file as its lines stand, read one way only.
QuestionnaireReading strictReading(const std::shared_ptr<const std::string>& file) {
    QuestionnaireReading reading;
    QuestionnaireAnswers& answers = reading.answers;
    answers.blocks.resize(questionBlocks().size());
    const std::string_view bytes = *file;

    // The introduction: up to the first line that begins an entry; in a
    // file with no entry, up to the lines that stand before a closing text.
    std::size_t entries = 0;
    {
        const FileLines scan(bytes);
        std::optional<std::size_t> beforeClosing;
        for (; !scan.ends(entries) && !beginsEntry(scan, entries); scan.letGo(++entries))
            if (!beforeClosing && scan.holds(entries, LineRun::BeforeClosingText)) beforeClosing = entries;
        if (scan.ends(entries)) entries = beforeClosing.value_or(entries);
    }
    const FileLines lines(bytes);
    reading.refusal = readFreeText(lines, 0, entries, file, answers.introduction);
    if (reading.refusal) return reading;
    answers.introduction.wanted = !answers.introduction.lines.empty();

    MatchedLines matched(lines, entries);
    FileAnswerer answerer(lines, matched, answers.blocks);
    walkQuestionBlocks(answerer, matched);
    reading.mends = matched.takeMends();
    if (matched.refusal()) {
        reading.refusal = matched.refusal();
        return reading;
    }

    // After the entries: nothing, or the lines before the closing text and its lines.
    std::size_t after = matched.cursor();
    if (lines.ends(after)) return reading;
    const std::span<const QuestionnaireLine> lead = linesOf(LineRun::BeforeClosingText);
    for (std::size_t k = 0; k < lead.size(); ++k, ++after) {
        if (lines.holds(after, lead[k])) continue;
        // A group's bracket line that fits, with a follow-up line after it
        // that does not: that line is the one that changed.
        if (k == 0 && lines.holds(after, LineRun::GroupStart)) {
            const std::size_t opening = linesOf(LineRun::GroupStart).size();
            reading.refusal = entryRemark(
                after + opening,
                "the first line of a follow-up after the bracket line \"+\" at line " + std::to_string(after + 1),
                standsThere(lines.at(after + opening)) + looksLike(lines.at(after + opening), matched.nextEntry()));
            return reading;
        }
        reading.refusal =
            entryRemark(after,
                        k == 0 ? "a line of a later entry, the two empty lines before the closing text, or the end"
                               : "the second of the two empty lines before the closing text",
                        standsThere(lines.at(after)) + looksLike(lines.at(after), matched.nextEntry()));
        return reading;
    }
    answers.closing.wanted = true;
    reading.refusal = readFreeText(lines, after, toTheEnd, file, answers.closing);
    return reading;
}

// ---------------------------------------------------------------------------
// What editors do to a file

constexpr std::string_view readWithMends = "read with mends: ";

// The entry line a file's line stands for once its trailing blanks are
// mended; nothing when it is one as it stands, or none.
const EntryLineText* entryLineMended(std::string_view text) {
    const std::string_view trimmed = withoutTrailingBlanks(text);
    // Most lines of text begin as no entry line does.
    static const std::array<bool, 256> firstBytes = [] {
        std::array<bool, 256> first{};
        for (const auto& [key, line] : entryLinesByTrimmedText()) first[static_cast<unsigned char>(key.front())] = true;
        return first;
    }();
    if (trimmed.empty() || !firstBytes[static_cast<unsigned char>(trimmed.front())]) return nullptr;
    const EntryLineText* found = nullptr;
    for (const auto& [key, line] : entryLinesByTrimmedText()) {
        if (line.text == text) return nullptr;
        if (key == trimmed) found = &line;
    }
    return found;
}

// The file with the mends an editor's changes need: every line ended by
// CR LF, the last one too, and each entry line with its own trailing blanks.
// One remark per kind of mend, at its first line.
struct MendedFile {
    std::string bytes;
    std::vector<FileRemark> mends;
    std::vector<long> blanksMended;  // the lines whose blanks were mended, in order
    long lines = 0;
};

// The lines in `asTheyStand` (in order) keep their blanks.
MendedFile mendedFile(std::string_view bytes, const std::vector<long>& asTheyStand = {}) {
    MendedFile mended;
    mended.bytes.reserve(bytes.size() + bytes.size() / 16);
    std::optional<FileRemark> lineFeeds, blanks, lastLine;
    long lineFeedCount = 0;
    long number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        ++number;
        const std::size_t feed = bytes.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? bytes.size() : feed;
        const bool carriageReturn = end > start && bytes[end - 1] == '\r';
        std::string_view text = bytes.substr(start, end - start - (carriageReturn ? 1 : 0));
        if (feed == std::string_view::npos && !lastLine)
            lastLine = FileRemark{
                number, std::string(readWithMends) + "the last line has no line end; written again, it ends in CR LF"};
        else if (feed != std::string_view::npos && !carriageReturn && ++lineFeedCount == 1)
            lineFeeds = FileRemark{number, ""};
        const bool keepsBlanks = std::binary_search(asTheyStand.begin(), asTheyStand.end(), number);
        // A level line's number ends in a blank, as numbers print.
        std::string level;
        if (!keepsBlanks && text.starts_with(levelMark)) {
            level = std::string(withoutTrailingBlanks(text)) + " ";
            if (level == text || !levelAnswer(FileLine{level, LineEnding::CrLf, 0})) level.clear();
        }
        if (!level.empty()) {
            if (!blanks)
                blanks = FileRemark{number, std::string(readWithMends) + shown(text) +
                                                " is the access level's line without its one trailing blank; "
                                                "written again as " +
                                                shown(level)};
            text = level;
            mended.blanksMended.push_back(number);
        } else if (const EntryLineText* line = keepsBlanks ? nullptr : entryLineMended(text)) {
            if (!blanks) {
                const bool trimmed = line->text.size() > text.size();
                blanks =
                    FileRemark{number, std::string(readWithMends) + shown(text) + " is the " +
                                           std::string(line->entry) + " entry's line " +
                                           (trimmed ? "without its trailing blank" : "with blanks it does not have") +
                                           "; written again as " + shown(line->text)};
            }
            text = line->text;
            mended.blanksMended.push_back(number);
        }
        mended.bytes.append(text);
        mended.bytes.append(lineEnd);
        start = end + 1;
    }
    mended.lines = number;
    if (lineFeeds)
        lineFeeds->text = std::string(readWithMends) + "the line ends in LF alone" +
                          (lineFeedCount > 1 ? " (as " + std::to_string(lineFeedCount - 1) + " more lines do)" : "") +
                          "; written again, every line ends in CR LF";
    for (std::optional<FileRemark>* mend : {&lineFeeds, &lastLine, &blanks})
        if (*mend) mended.mends.push_back(std::move(**mend));
    std::sort(mended.mends.begin(), mended.mends.end(),
              [](const FileRemark& a, const FileRemark& b) { return a.line < b.line; });
    return mended;
}

// Whether the answers ask for nothing: no entry, only free text.
bool asksNothing(const QuestionnaireAnswers& answers) {
    for (const BlockAnswer& block : answers.blocks)
        if (block.answer == "Y" || block.answer == "1" || block.answer == "2") return false;
    return true;
}

// A file read as text alone whose lines hold entry lines with their
// trailing blanks trimmed: the sysop is told, at the first of them.
std::optional<FileRemark> trimmedEntryAsText(std::string_view bytes) {
    const FileLines lines(bytes);
    for (std::size_t index = 0; !lines.ends(index); lines.letGo(++index)) {
        const std::string_view text = lines.at(index).text;
        const EntryLineText* line = entryLineMended(text);
        if (line == nullptr || line->text.size() <= text.size()) continue;
        return FileRemark{static_cast<long>(index) + 1, shown(text) + " is read as text; the " +
                                                            std::string(line->entry) + " entry's line ends in a blank"};
    }
    return std::nullopt;
}

// A file that begins with a UTF-8 byte-order mark, as an editor saves one:
// its characters in the PC's codes, or the line of one the PC lacks.
std::string fromUtf8(std::string_view bytes, std::optional<FileRemark>& refusal) {
    std::string codes;
    codes.reserve(bytes.size());
    long line = 1;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            if (byte == '\n') ++line;
            codes.push_back(static_cast<char>(byte));
            ++at;
            continue;
        }
        const DecodedCharacter character = decodeCharacter(bytes.substr(at), Charset::utf8);
        if (character.length == 0 || !character.key.isCharacter()) {
            refusal = FileRemark{line,
                                 "expected a character of the PC's set (the file is read as UTF-8, for the "
                                 "byte-order mark it begins with), and one it lacks stands there"};
            return {};
        }
        codes.push_back(static_cast<char>(character.key.code));
        at += character.length;
    }
    return codes;
}

}  // namespace

QuestionnaireReading readQuestionnaire(std::shared_ptr<const std::string> file) {
    // Saved by an editor as UTF-8: read in the PC's characters, and said so.
    static constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
    std::optional<FileRemark> markMend;
    if (file->starts_with(utf8Mark)) {
        std::optional<FileRemark> refusal;
        std::string codes = fromUtf8(std::string_view(*file).substr(utf8Mark.size()), refusal);
        if (refusal) {
            QuestionnaireReading refused;
            refused.refusal = std::move(refusal);
            return refused;
        }
        file = std::make_shared<const std::string>(std::move(codes));
        markMend = FileRemark{1, std::string(readWithMends) +
                                     "the file begins with a UTF-8 byte-order mark: its text is read from UTF-8 "
                                     "into the PC's characters; written again in them, without the mark"};
    }
    auto withMark = [&](QuestionnaireReading reading) {
        if (markMend && !reading.refusal) reading.mends.insert(reading.mends.begin(), *markMend);
        return reading;
    };
    const std::string_view bytes = *file;

    // Every file the strict reading takes is read as it stands.
    QuestionnaireReading strict = strictReading(file);
    if (!strict.refusal) {
        if (asksNothing(strict.answers))
            if (std::optional<FileRemark> warning = trimmedEntryAsText(bytes)) strict.notes.push_back(*warning);
        return withMark(std::move(strict));
    }
    // What an editor did, mended where the strict reading refuses the file.
    MendedFile mended = mendedFile(bytes);
    if (mended.mends.empty()) return strict;
    QuestionnaireReading reading = strictReading(std::make_shared<const std::string>(std::move(mended.bytes)));
    // Refused all the same: at the first line that fits no reading, unless
    // that is the end a mended last line end made, which the file does not have.
    if (reading.refusal) {
        const auto feeds = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
        return reading.refusal->line <= feeds + 1 ? reading : strict;
    }
    // Blanks are mended for an entry's lines: a line the reading takes as
    // free text (which looks like a trimmed prompt or level) keeps its own.
    std::vector<long> inText;
    const auto introduction = static_cast<long>(reading.answers.introduction.lines.size());
    const long closingFrom = mended.lines - static_cast<long>(reading.answers.closing.lines.size());
    for (long line : mended.blanksMended)
        if (line <= introduction || line > closingFrom) inText.push_back(line);
    if (!inText.empty()) {
        MendedFile again = mendedFile(bytes, inText);
        QuestionnaireReading keptText = strictReading(std::make_shared<const std::string>(std::move(again.bytes)));
        if (!keptText.refusal && !again.mends.empty()) {
            mended = std::move(again);
            reading = std::move(keptText);
        }
    }
    mended.mends.insert(mended.mends.end(), reading.mends.begin(), reading.mends.end());
    reading.mends = std::move(mended.mends);
    return withMark(std::move(reading));
}

QuestionnaireReading readQuestionnaire(std::string_view bytes) {
    return readQuestionnaire(std::make_shared<const std::string>(bytes));
}

}  // namespace question
