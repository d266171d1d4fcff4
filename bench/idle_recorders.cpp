// What a logged-in recorder holds. The stand-in's few bytes for each connection count too.
#include <malloc.h>

#include <filesystem>
#include <optional>
#include <set>

#include "rig.h"

namespace bench {
namespace {

constexpr size_t kRecorders = 1000;

double heap_in_use() {
    // glibc counts blocks that it maps on their own in hblkhd and not in uordblks, so large
    // allocations show only in the sum.
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

// Linux lists one directory for each thread of the process here, named by its id.
std::set<std::filesystem::path> threads() {
    return {std::filesystem::directory_iterator("/proc/self/task"), {}};
}

void idle_recorders(benchmark::State& state) {
    for (auto _ : state) {
        // The empty slots and the set of threads are allocated before the first heap reading,
        // which keeps them out of the difference.
        std::vector<std::optional<recorder>> recorders(kRecorders);
        const auto threads_before = threads();
        const double heap_before = heap_in_use();
        for (auto& each : recorders) each.emplace(16);
        // Read before threads() runs again, since the new set would count as the recorders' heap.
        const double heap = heap_in_use() - heap_before;

        state.counters["KiB"] = heap / 1024 / kRecorders;
        state.counters["threads"] = static_cast<double>(std::ranges::count_if(
            threads(), [&](const auto& thread) { return !threads_before.contains(thread); }));
    }
}

BENCHMARK(idle_recorders)->Name("idle_recorders/library")->Iterations(1);

}  // namespace
}  // namespace bench
