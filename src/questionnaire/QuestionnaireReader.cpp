#include "questionnaire/QuestionnaireReader.h"

#include "console/Keyboard.h"
#include "console/LineEditor.h"
#include "console/Numbers.h"
#include "questionnaire/BlockWalk.h"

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
};

class FileLines {
public:
    // A line ends at its line feed; the line end the format writes is CR LF.
    explicit FileLines(std::string_view bytes) {
        static_assert(lineEnd == "\r\n");
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t feed = bytes.find('\n', start);
            if (feed == std::string_view::npos) {
                lines_.push_back({bytes.substr(start), LineEnding::None});
                break;
            }
            const bool carriageReturn = feed > start && bytes[feed - 1] == '\r';
            lines_.push_back({bytes.substr(start, feed - start - (carriageReturn ? 1 : 0)),
                              carriageReturn ? LineEnding::CrLf : LineEnding::LfAlone});
            start = feed + 1;
        }
    }

    std::size_t size() const { return lines_.size(); }
    const FileLine& at(std::size_t index) const {
        static const FileLine pastEnd{{}, LineEnding::PastEnd};
        return index < lines_.size() ? lines_[index] : pastEnd;
    }
    // A whole line of exactly the text the format gives this line.
    bool holds(std::size_t index, const QuestionnaireLine& written) const {
        const FileLine& line = at(index);
        return line.ending == LineEnding::CrLf && LineText(written).is(line.text);
    }
    // Every line of the run, from `index` on.
    bool holds(std::size_t index, LineRun run) const {
        for (const QuestionnaireLine& written : linesOf(run))
            if (!holds(index++, written)) return false;
        return true;
    }

private:
    std::vector<FileLine> lines_;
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
        if (inputByteFor(static_cast<unsigned char>(c))) continue;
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

// ---------------------------------------------------------------------------
// The entries' lines, as the walk writes them with either marker

class CollectedLines : public QuestionnaireLines {
public:
    void write(const QuestionnaireLine& line, CallSite) override { lines.push_back(line); }

    std::vector<QuestionnaireLine> lines;
};

// An entry's lines with the optional marker and with the required one.
struct EntryForms {
    Entry entry;
    std::vector<QuestionnaireLine> optional;
    std::vector<QuestionnaireLine> required;
};

const std::vector<EntryForms>& entryForms() {
    static const std::vector<EntryForms> forms = [] {
        std::vector<EntryForms> all;
        for (Entry entry : questionnaireEntries()) {
            CollectedLines optional, required;
            writeEntry(optional, entry, optionalMarker);
            writeEntry(required, entry, requiredMarker);
            all.push_back({entry, std::move(optional.lines), std::move(required.lines)});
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

// Whether a written line is empty: no piece of it prints anything.
bool isEmpty(const QuestionnaireLine& line) { return LineText(line).is(""); }

// What an entry's lines from `at` show: whether it begins there (its lines
// up to the first that is not empty match), and the marker it carries.
struct EntryStart {
    bool begins = false;
    std::string_view marker;  // empty when its marked line holds neither marker
};

// A level line of an entry stands for any level: the walk asks the level of the line it finds.
bool lineMatches(const FileLines& lines, std::size_t index, const QuestionnaireLine& written) {
    if (written.kind == LineKind::Level) return levelAnswer(lines.at(index)).has_value();
    return lines.holds(index, written);
}

EntryStart entryStart(const FileLines& lines, std::size_t at, Entry entry) {
    const EntryForms& forms = formsOf(entry);
    EntryStart start;
    std::size_t first = 0;
    while (first < forms.optional.size() && isEmpty(forms.optional[first])) {
        if (!lines.holds(at + first, forms.optional[first])) return start;
        ++first;
    }
    if (first == forms.optional.size()) return start;
    start.begins =
        lineMatches(lines, at + first, forms.optional[first]) || lineMatches(lines, at + first, forms.required[first]);
    // The marked line is the first where the two forms differ.
    for (std::size_t k = 0; k < forms.optional.size(); ++k) {
        if (forms.optional[k].marker == forms.required[k].marker) continue;
        if (lines.holds(at + k, forms.optional[k])) start.marker = optionalMarker;
        if (lines.holds(at + k, forms.required[k])) start.marker = requiredMarker;
        break;
    }
    return start;
}

bool beginsEntry(const FileLines& lines, std::size_t at) {
    for (Entry entry : questionnaireEntries())
        if (entryStart(lines, at, entry).begins) return true;
    return false;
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
                       shown(LineText(optional).whole()) + " or " + shown(LineText(required).whole()));
                return;
            }
            break;
        case LineKind::Level:
            expect(levelAnswer(lines_.at(cursor_)) && lines_.holds(cursor_, line),
                   "a level line (\"^\" and a number as the program prints it)");
            return;
        case LineKind::Empty: expect(lines_.holds(cursor_, line), "an empty line"); return;
        case LineKind::Display:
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
        startMend_ = FileRemark{static_cast<long>(cursor_) + 1,
                                "no bracket line \"+\" opens the group of follow-ups here, as the PC wrote it;"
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
            expect(false, "the bracket line \"+\" that closes the group of follow-ups");
            return;
        }
        mends_.push_back(FileRemark{static_cast<long>(cursor_) + 1,
                                    "no bracket line \"+\" closes the group of follow-ups opened at line " +
                                        std::to_string(openedAt_ + 1) +
                                        ", as the PC wrote it; written again, the group closes here"});
    }

    void expect(bool matches, const std::string& expected) {
        if (refusal_) return;
        if (matches) {
            ++cursor_;
            return;
        }
        refusal_ = remark(cursor_, expected, standsThere(lines_.at(cursor_)));
    }

    const FileLines& lines_;
    std::size_t cursor_;
    std::optional<FileRemark> refusal_;
    std::vector<FileRemark> mends_;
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

// The lines of a free-text section, each checked; nothing when all are sound.
std::optional<FileRemark> readFreeText(const FileLines& lines, std::size_t from, std::size_t to,
                                       FreeTextAnswers& text) {
    for (std::size_t index = from; index < to; ++index) {
        if (auto fault = freeTextFault(lines, index)) return fault;
        text.lines.emplace_back(lines.at(index).text);
    }
    // A count is a single-precision number: beyond 2^24 not every count is one.
    const std::size_t count = text.lines.size();
    if (static_cast<double>(static_cast<float>(count)) != static_cast<double>(count))
        return remark(to - 1, "a text of a length that a line count can ask for",
                      "its " + std::to_string(count) + "th line stands there");
    return std::nullopt;
}

}  // namespace

QuestionnaireReading readQuestionnaire(std::string_view bytes) {
    QuestionnaireReading reading;
    QuestionnaireAnswers& answers = reading.answers;
    answers.blocks.resize(questionBlocks().size());
    const FileLines lines(bytes);
    const std::size_t count = lines.size();

    // The introduction: up to the first line that begins an entry; in a
    // file with no entry, up to the lines that stand before a closing text.
    std::size_t entries = 0;
    while (entries < count && !beginsEntry(lines, entries)) ++entries;
    if (entries == count) {
        entries = 0;
        while (entries < count && !lines.holds(entries, LineRun::BeforeClosingText)) ++entries;
    }
    reading.refusal = readFreeText(lines, 0, entries, answers.introduction);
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
    if (after == count) return reading;
    const std::span<const QuestionnaireLine> lead = linesOf(LineRun::BeforeClosingText);
    for (std::size_t k = 0; k < lead.size(); ++k, ++after) {
        if (lines.holds(after, lead[k])) continue;
        reading.refusal =
            remark(after,
                   k == 0 ? "a line of a later entry, the two empty lines before the closing text, or the end"
                          : "the second of the two empty lines before the closing text",
                   standsThere(lines.at(after)));
        return reading;
    }
    answers.closing.wanted = true;
    reading.refusal = readFreeText(lines, after, count, answers.closing);
    return reading;
}

}  // namespace question
