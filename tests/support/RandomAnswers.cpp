#include "support/RandomAnswers.h"

#include <array>
#include <vector>

#include "support/BlockAnswers.h"

namespace question::test {

namespace {

class AnswerWriter {
public:
    explicit AnswerWriter(std::uint32_t seed) : random_(seed) {}

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    std::string lineEnd() {
        switch (below(4)) {
        case 0: return "\r\n";
        case 1: return "\r";
        default: return "\n";
        }
    }

    // One byte of a free-text line: mostly plain text, some of it from the
    // upper half, and the bytes that act as keys or are read differently.
    char textByte() {
        static constexpr std::array<std::uint8_t, 27> special{0x00, 0xFE, 0xE0, 0xF0, 0xFD, 0x09, 0x1B, 0x08, 0x02,
                                                              0x06, 0x0B, 0x0E, 0x05, 0x15, 0x1C, 0x1D, 0x12, 0x14,
                                                              0x0A, 0x07, 0x0C, 0x01, 0x04, 0x7F, 0x1A, 0x1E, 0x0D};
        const std::size_t kind = below(100);
        if (kind < 80) return static_cast<char>(0x20 + below(0x5F));
        if (kind < 90) return static_cast<char>(0x80 + below(0x80));
        if (kind < 91 && chance(0.05)) return 0x03;  // Ctrl-C now and then
        return static_cast<char>(special[below(special.size())]);
    }

    std::size_t lineLength() {
        // The edges of the groups and of the limit, or anything up to 600.
        static constexpr std::array<std::size_t, 24> edges{0,   1,   15,  16,  17,  31,  32,  33,  239, 240, 241, 254,
                                                           255, 256, 257, 270, 271, 272, 273, 300, 511, 512, 513, 600};
        if (chance(0.4)) return edges[below(edges.size())];
        return 15 + below(586);
    }

    std::string textLine(double specialShare) {
        std::string line;
        const std::size_t length = lineLength();
        for (std::size_t i = 0; i < length; ++i)
            line.push_back(chance(specialShare) ? textByte() : static_cast<char>(0x20 + below(0x5F)));
        return line;
    }

    std::string answer(const std::string& text) { return text + lineEnd(); }

    std::string file() {
        const double specialShare = chance(0.3) ? 0.0 : 0.02 + 0.2 * chance(0.3);
        std::string input = answer("out.que");
        const bool instructions = chance(0.7);
        input += answer(instructions ? "y" : "n");
        if (instructions) {
            const std::size_t count = below(12);
            input += answer(std::to_string(count));
            for (std::size_t i = 0; i < count; ++i) input += answer(textLine(specialShare));
        }
        // Name option 3 and no to the questions it leaves, or now and then a
        // wrong or random answer on the way.
        input += answer("3");
        static const Answers declinedAfterName = declinedAfter(Entry::FullName);
        for (const std::string& no : declinedAfterName) input += answer(chance(0.05) ? textLine(specialShare) : no);
        const bool closing = chance(0.7);
        input += answer(closing ? "y" : "n");
        if (closing) {
            const std::size_t count = below(12);
            input += answer(std::to_string(count));
            for (std::size_t i = 0; i < count; ++i) input += answer(textLine(specialShare));
        }
        input += answer("");
        if (chance(0.25)) input.resize(below(input.size() + 1));
        return input;
    }

private:
    std::mt19937 random_;
};

}  // namespace

std::string randomAnswerFile(std::uint32_t seed) { return AnswerWriter(seed).file(); }

}  // namespace question::test
