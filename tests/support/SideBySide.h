#pragma once

// Cases that are independent of each other, run side by side. A run in a
// terminal spends most of its time waiting (the program's start, the title's
// hold, the screen to settle), and a sweep over many in-process runs or
// values is work for every core, so a test that walks several cases runs
// them on a few threads at once instead of one after another.
// GoogleTest's EXPECT and ASSERT may be used inside: they are thread-safe,
// an ASSERT ends only the case it is in, and SCOPED_TRACE holds per thread.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace question::test {

// The threads a walk uses: enough to overlap the waits, few enough that a
// loaded machine still meets the deadlines of each run.
// The Windows build's tests run in one wine process, where in-process runs
// on several threads at once failed with an access violation inside wine's
// C runtime, one run in two or three; the program itself has one thread.
// There the cases run one after another.
inline unsigned sideBySideWorkers(std::size_t cases) {
#ifdef _WIN32
    return cases == 0 ? 0 : 1;
#else
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({cases, cores, 8}));
#endif
}

// Calls runCase(0) ... runCase(count - 1), each exactly once, side by side.
template <typename RunCase>
void runSideBySide(std::size_t count, RunCase&& runCase) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < sideBySideWorkers(count); ++worker)
        threads.emplace_back([&] {
            for (std::size_t index = next++; index < count; index = next++) runCase(index);
        });
    for (auto& thread : threads) thread.join();
}

// The same over the elements of a container.
template <typename Cases, typename RunCase>
void runEachSideBySide(const Cases& cases, RunCase&& runCase) {
    runSideBySide(std::size(cases), [&](std::size_t index) { runCase(*(std::begin(cases) + index)); });
}

}  // namespace question::test
