#pragma once
// A broken invariant is a crash: libFuzzer keeps the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace question::fuzz {

// The bytes of a text as C escapes, so a report can be read and pasted.
inline std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' || byte == '"') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            out += buffer;
        }
    }
    return out;
}

[[noreturn]] inline void broken(const char* invariant, const std::string& detail = {}) {
    std::fprintf(stderr, "broken invariant: %s\n  %s\n", invariant, detail.c_str());
    std::abort();
}

}  // namespace question::fuzz

// FUZZ_CHECK(condition, invariant[, detail]): the detail is built only when
// the invariant is broken, so checks cost nothing on the fuzzer's hot path.
#define FUZZ_CHECK(condition, ...)                               \
    do {                                                         \
        if (!(condition)) ::question::fuzz::broken(__VA_ARGS__); \
    } while (false)
