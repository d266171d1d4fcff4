// Runs the benchmarks and prints what the library costs, as a Markdown table.
#include <cmath>
#include <cstdio>
#include <exception>
#include <iomanip>
#include <map>
#include <sstream>

#include "rig.h"

namespace bench {
namespace {

// A counter of the library's side that has a target of its own.
struct count {
    // The key under which the benchmark stores the value in state.counters. The two have to match,
    // or print() throws when it looks the counter up.
    const char* counter;
    const char* unit;
    double limit;
    const char* target;
    bool binding = true;  // a miss fails the run, since no busy machine can cause it
};

// One line of the table. The name and the number of threads together pick the results, so two rows
// may share a name, as the preview rows for 1 and 8 threads do.
struct row {
    const char* work;
    const char* baseline;  // empty for a row of counts alone
    std::string name;      // of its benchmarks, less "/library" and "/baseline"
    double limit;
    std::vector<count> counts;
    int64_t threads = 1;
};

constexpr count kNoAllocation{"allocations", "allocations", 0, "no allocation"};

// clang-format off
const row rows[] = {
    {"a preview frame, from `QXNet`'s callback to `QXPlay`", "a bare function that forwards it",
     "preview_frame", 2, {kNoAllocation}},
    {"the same, per frame, with 8 streams on 8 threads", "the same, on 8 threads",
     "preview_frame", 2, {kNoAllocation}, 8},
    {"a remote playback frame, from `QXNet`'s callback to `QXPlay`", "a bare function that forwards it",
     "playback_frame", 2, {kNoAllocation}},
    {"an alarm message with its summaries, 64 channels",
     "plain jsoncpp building and writing the same documents", "alarm", 0.8},
    {"the same, 32 channels alarmed at once", "the same", "alarms", 0.8},
    {"the motion page of 64 channels, query", "the same", "motion_query", 0.8},
    {"the same page, set", "jsoncpp parsing the text", "motion_set", 1.3},
    {"a day search of 10,000 records", "the same search of 1,000", "day_search", 12},
    {"a face report with 1 MiB of pictures", "base64 and jsoncpp writing the same document",
     "faces", 1.5},
    {"a LAN search that 1,000 devices answer, from the time-out to the closing null",
     "libcrypto opening 1,000 replies", "lan_search", 1.5,
     {{"unreported", "unreported", 0, "all reported", false}}},
    {"1,000 logged-in 16-channel recorders", "", "idle_recorders", 0,
     {{"KiB", "KiB of heap each", 48, "at most 48 KiB"}, {"threads", "threads", 0, "no thread"}}},
};
// clang-format on

std::string figure(double value) {
    std::ostringstream text;
    // Significant digits: 0.8134 gives 0.81 and 12.34 gives 12.3. From 999 up, three digits could
    // turn to an exponent, as 1234 would to 1.23e+03, so there 15 are allowed.
    text << std::setprecision(value < 1 ? 2 : value < 999 ? 3 : 15) << value;
    return text.str();
}

std::string duration(double seconds) {
    // The limits lie just under a full unit so that a value about to round up moves on: 999.5 ns
    // is shown as 1 µs. Milliseconds are the last unit, so 1.5 s reads 1500 ms.
    if (seconds < 0.999e-6) return figure(seconds * 1e9) + " ns";
    return seconds < 0.999e-3 ? figure(seconds * 1e6) + " µs" : figure(seconds * 1e3) + " ms";
}

// Gathers results while the benchmarks run and prints only at the end, since a row needs both
// sides and all repetitions.
class table_reporter final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override {
        // Goes to the error stream, which leaves the output stream to the table.
        PrintBasicContext(&GetErrorStream(), context);
        return true;
    }

    // Whatever else the machine does only adds time, so the best repetition is the truest. Of a
    // counter the worst is kept.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Means, medians and other aggregates arrive as runs too, and would mix with the real
            // repetitions.
            if (run.run_type != Run::RT_Iteration) continue;
            // The name carries a time type only for benchmarks on real or manual time, so an empty
            // one means CPU time.
            const bool by_cpu = run.run_name.time_type.empty();
            const double total = by_cpu ? run.cpu_accumulated_time : run.real_accumulated_time;
            result& kept = results_[{run.run_name.function_name, run.threads}];
            // The accumulated time covers all iterations of the run, hence the division.
            kept.seconds = std::min(kept.seconds, total / static_cast<double>(run.iterations));
            for (const auto& [name, counter] : run.counters) {
                // A counter not seen before starts at 0, so the kept value is never below that.
                kept.counters[name] = std::max(kept.counters[name], counter.value);
            }
        }
    }

    void Finalize() override {
        GetOutputStream() << "| work | baseline | time / baseline's | measured | target |\n"
                          << "|---|---|---|---|---|\n";
        for (const row& each : rows) print(each);
    }

    bool failed() const { return failed_; }

private:
    struct result {
        // Infinite, so the first repetition always replaces it.
        double seconds = HUGE_VAL;
        std::map<std::string, double> counters;
    };

    // Null when that side did not run, because a filter left it out or the row has no baseline.
    const result* find(const row& of, const char* side) const {
        const auto found = results_.find({of.name + side, of.threads});
        return found == results_.end() ? nullptr : &found->second;
    }

    // Without a baseline the row has no times and no ratio, only its counts. A time over its limit
    // is marked as missed but does not fail the run, since it depends on the machine.
    void print(const row& shown) {
        const result* library = find(shown, "/library");
        if (!library) return;  // filtered out

        std::string times, measured, target;
        // The measured and target cells grow in step, so the test of one settles the comma for
        // both and their entries stay in the same order.
        const auto add = [&](const std::string& value, bool met, const std::string& wanted) {
            const char* comma = measured.empty() ? "" : ", ";
            measured += comma + value + (met ? "" : " (missed)");
            target += comma + wanted;
        };
        if (const result* baseline = find(shown, "/baseline")) {
            const double ratio = library->seconds / baseline->seconds;
            times = duration(library->seconds) + " / " + duration(baseline->seconds);
            add(figure(ratio) + "x", ratio <= shown.limit, "at most " + figure(shown.limit) + "x");
        }
        for (const count& each : shown.counts) {
            // Throws if the benchmark did not set the counter, so a misspelled name ends the run
            // instead of passing as zero.
            const double value = library->counters.at(each.counter);
            add(figure(value) + " " + each.unit, value <= each.limit, each.target);
            if (value <= each.limit || !each.binding) continue;
            GetErrorStream() << shown.work << ": " << value << " " << each.unit << "\n";
            failed_ = true;
        }
        GetOutputStream() << "| " << shown.work << " | " << shown.baseline << " | " << times
                          << " | " << measured << " | " << target << " |\n";
    }

    std::map<std::pair<std::string, int64_t>, result> results_;
    bool failed_ = false;
};

}  // namespace
}  // namespace bench

// The function's try block turns an exception, such as one from a failed require(), into a message
// and exit code 1. Unrecognized arguments give 2.
int main(int argc, char** argv) try {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    bench::require(qx_sdk_wrapper_init(nullptr) == qx_success, "the library did not start");
    standin::QXNetStandIn()->simulate(false);
    standin::QXPlayStandIn()->simulate(false);
    bench::table_reporter table;
    const size_t matched = benchmark::RunSpecifiedBenchmarks(&table);
    qx_sdk_wrapper_uninit();
    // A filter that matches nothing counts as a failure, so a mistyped name cannot pass for a good
    // run.
    return matched == 0 || table.failed() ? 1 : 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "benchmarks: %s\n", error.what());
    return 1;
}
