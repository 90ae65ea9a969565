#pragma once
// A questionnaire whose answer script is long: no introduction, every block
// declined, and a closing text of many lines of 78 characters, each with the
// PC code 82h (é) at a place of its own, so that a script printed in pieces
// has pieces that end inside lines and beside such codes.

#include <string>

namespace question::test {

struct ClosingTextFile {
    std::string file;    // the questionnaire's bytes
    std::string script;  // what --answers prints for it, `path` first
};

ClosingTextFile closingTextFile(const std::string& path, int lines);

// The script with each 82h as UTF-8 writes it (é).
std::string withUtf8EAcute(std::string script);

}  // namespace question::test
