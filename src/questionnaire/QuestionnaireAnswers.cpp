#include "questionnaire/QuestionnaireAnswers.h"

#include <utility>

#include "console/AnswerText.h"
#include "console/Numbers.h"
#include "questionnaire/BlockWalk.h"

namespace question {

// Cold, as the reader (see QuestionnaireReader.cpp): only --answers and
// --from come here, and so this file holds nothing else.

std::string countAnswer(const FreeTextAnswers& text) { return std::to_string(text.lines.size()); }

std::string pathAnswer(std::string_view path) {
    // As it stands, unless the string item would change it (blanks at its
    // ends, a comma, a double quote first): then between double quotes.
    std::string quoted(1, '"');
    quoted.append(path);
    quoted.push_back('"');
    std::string bytes;
    for (const std::string& answer : {std::string(path), quoted})
        if (answer.size() <= maxLineLength && parseStringItem(answer) == path && inputBytesFor(answer, bytes))
            return answer;
    return {};
}

bool inputBytesFor(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (char c : text) {
        const std::optional<char> byte = inputByteFor(static_cast<unsigned char>(c));
        if (!byte) return false;
        bytes.push_back(*byte);
    }
    return true;
}

namespace {

// The script's lines, each handed to the sink whole: one buffer serves
// every line, so a script of any length makes no text per line.
class ScriptLines {
public:
    explicit ScriptLines(ScriptSink& sink) : sink_(sink) {}

    void add(std::string_view answer) {
        inputBytesFor(answer, bytes_);  // the reader gives only texts that keys type
        bytes_ += '\n';
        sink_.add(bytes_);
    }

    void addFreeText(const FreeTextAnswers& text) {
        add(text.wanted ? "Y" : "N");
        if (!text.wanted) return;
        add(countAnswer(text));
        for (std::string_view line : text.lines) add(line);
    }

private:
    ScriptSink& sink_;
    std::string bytes_;
};

// The reads of the blocks in the order the walk asks them, each answered
// as the answers give it; the lines the walk writes go nowhere.
class ScriptAnswerer : public BlockAnswerer, public QuestionnaireLines {
public:
    ScriptAnswerer(const std::vector<BlockAnswer>& answers, ScriptLines& script) : answers_(answers), script_(script) {}

    float nameOption(const QuestionBlock& block) override {
        return parseNumberItem(add(of(block).answer)).value_or(3.0f);
    }
    bool yesNo(const QuestionBlock& block, bool) override { return add(of(block).answer) == "Y"; }
    std::string_view marker(const QuestionBlock& block) override {
        return add(of(block).followUp) == "2" ? requiredMarker : optionalMarker;
    }
    float level(const QuestionBlock& block) override { return parseNumberItem(add(of(block).followUp)).value_or(0.0f); }
    void write(const QuestionnaireLine&, CallSite) override {}

private:
    const BlockAnswer& of(const QuestionBlock& block) const {
        static const BlockAnswer none;
        const std::size_t at = blockPosition(block.entry);
        return at < answers_.size() ? answers_[at] : none;
    }
    // An answer the reading left empty is a read the run never came to.
    const std::string& add(const std::string& answer) {
        if (!answer.empty()) script_.add(answer);
        return answer;
    }

    const std::vector<BlockAnswer>& answers_;
    ScriptLines& script_;
};

}  // namespace

void answerScript(const QuestionnaireAnswers& answers, ScriptSink& sink) {
    ScriptLines script(sink);
    script.add(answers.path);
    script.addFreeText(answers.introduction);
    ScriptAnswerer blocks(answers.blocks, script);
    walkQuestionBlocks(blocks, blocks);
    script.addFreeText(answers.closing);
    sink.add("\n");  // the final key wait
}

std::string answerScript(const QuestionnaireAnswers& answers) {
    StringSink script;
    answerScript(answers, script);
    return std::move(script.text);
}

}  // namespace question
