// The number printer and reader side by side with the C library's: the same
// values through formatNumber and snprintf("%.7G"), the same texts through
// parseNumber and strtof.

#include "console/Numbers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using question::formatNumber;
using question::parseNumber;

// Half random bit patterns (every decade), half values of everyday size.
const std::vector<float>& sampleValues() {
    static const std::vector<float> values = [] {
        std::vector<float> result;
        std::mt19937 random(12345);
        std::uniform_int_distribution<std::uint32_t> everydayExponent(110, 150);
        while (result.size() < 4096) {
            std::uint32_t bits = static_cast<std::uint32_t>(random());
            if (result.size() % 2 == 1) bits = (bits & 0x807FFFFFu) | (everydayExponent(random) << 23);
            if ((bits & 0x7F800000u) == 0x7F800000u) continue;  // no infinities or NaNs
            float x;
            std::memcpy(&x, &bits, sizeof x);
            result.push_back(x);
        }
        return result;
    }();
    return values;
}

// The printed texts of the sample values, as an answer would hold them.
const std::vector<std::string>& sampleTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (float x : sampleValues()) result.push_back(formatNumber(x));
        return result;
    }();
    return texts;
}

void formatNumberBench(benchmark::State& state) {
    const std::vector<float>& values = sampleValues();
    std::size_t k = 0;
    for (auto _ : state) {
        std::string text = formatNumber(values[k++ % values.size()]);
        benchmark::DoNotOptimize(text);
    }
}

void snprintfBench(benchmark::State& state) {
    const std::vector<float>& values = sampleValues();
    std::size_t k = 0;
    for (auto _ : state) {
        char text[32];
        int length = std::snprintf(text, sizeof text, "%.7G", values[k++ % values.size()]);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
    }
}

void parseNumberBench(benchmark::State& state) {
    const std::vector<std::string>& texts = sampleTexts();
    std::size_t k = 0;
    for (auto _ : state) {
        question::ParsedNumber number = parseNumber(texts[k++ % texts.size()], 0);
        benchmark::DoNotOptimize(number);
    }
}

void strtofBench(benchmark::State& state) {
    const std::vector<std::string>& texts = sampleTexts();
    std::size_t k = 0;
    for (auto _ : state) {
        char* end = nullptr;
        float value = std::strtof(texts[k++ % texts.size()].c_str(), &end);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(end);
    }
}

}  // namespace

BENCHMARK(formatNumberBench)->Name("Print/formatNumber");
BENCHMARK(snprintfBench)->Name("Print/snprintf_7G");
BENCHMARK(parseNumberBench)->Name("Read/parseNumber");
BENCHMARK(strtofBench)->Name("Read/strtof");

BENCHMARK_MAIN();
