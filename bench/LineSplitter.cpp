// The least a reader of a whole questionnaire file does, for
// scripts/bench-whole-run: the file read whole and split into its lines (a
// view of each), and their count printed.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: LineSplitter FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string_view> lines;
    const std::string_view all(bytes);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::printf("%zu\n", lines.size());
    return 0;
}
