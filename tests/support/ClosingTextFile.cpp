/*
 * Builds a questionnaire file and its answer script from one set of generated lines, and rewrites
 * such a script's code 82h as UTF-8.
 */
#include "support/ClosingTextFile.h"

#include "support/BlockAnswers.h"

namespace question::test {

ClosingTextFile closingTextFile(const std::string& path, int lines) {
    ClosingTextFile made{"\r\n\r\n", {}};
    Answers closing;
    for (int i = 0; i < lines; ++i) {
        std::string line(78, static_cast<char>('a' + i % 26));
        line[static_cast<std::size_t>(i) % line.size()] = '\x82';
        made.file += line + "\r\n";
        closing.push_back(line);
    }
    Answers blocks = blockAnswers();
    for (std::string& answer : blocks)
        if (answer == "n") answer = "N";  // a no as the script writes it
    made.script =
        answerKeys(Answers{path, "N"} + blocks + Answers{"Y", std::to_string(lines)} + closing + Answers{""}, "\n");
    return made;
}

std::string withUtf8EAcute(std::string script) {
    // Stepping by two passes the pair of bytes just written.
    for (std::size_t at = 0; (at = script.find('\x82', at)) != std::string::npos; at += 2)
        script.replace(at, 1, "\xC3\xA9");
    return script;
}

}  // namespace question::test
