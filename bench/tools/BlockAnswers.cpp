// Prints the answers that decline every question block, one a line, as the
// interview asks them: the whole-run benchmark script scripts its runs with
// these, so that they follow the block table.

#include <cstdio>

#include "support/BlockAnswers.h"

int main() {
    for (const std::string& answer : question::test::blockAnswers()) std::printf("%s\n", answer.c_str());
    return 0;
}
