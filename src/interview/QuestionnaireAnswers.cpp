#include "interview/QuestionnaireAnswers.h"

#include "console/Keyboard.h"
#include "console/LineEditor.h"

namespace question {

// Cold, as the reader (see QuestionnaireReader.cpp): only --answers and
// --from come here.

std::string countAnswer(const FreeTextAnswers& text) { return std::to_string(text.lines.size()); }

[[gnu::cold]] std::string pathAnswer(std::string_view path) {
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

[[gnu::cold]] bool inputBytesFor(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (char c : text) {
        const std::optional<char> byte = inputByteFor(static_cast<unsigned char>(c));
        if (!byte) return false;
        bytes.push_back(*byte);
    }
    return true;
}

namespace {

[[gnu::cold]] void addLine(std::string& script, std::string_view answer) {
    std::string bytes;
    inputBytesFor(answer, bytes);  // the reader gives only texts that keys type
    script += bytes;
    script += '\n';
}

[[gnu::cold]] void addFreeText(std::string& script, const FreeTextAnswers& text) {
    addLine(script, text.wanted ? "Y" : "N");
    if (!text.wanted) return;
    addLine(script, countAnswer(text));
    for (const std::string& line : text.lines) addLine(script, line);
}

}  // namespace

[[gnu::cold]] std::string answerScript(const QuestionnaireAnswers& answers) {
    std::string script;
    addLine(script, answers.path);
    addFreeText(script, answers.introduction);
    for (const BlockAnswer& block : answers.blocks) {
        if (block.answer.empty()) continue;  // not asked
        addLine(script, block.answer);
        if (!block.followUp.empty()) addLine(script, block.followUp);
    }
    addFreeText(script, answers.closing);
    script += '\n';  // the final key wait
    return script;
}

}  // namespace question
