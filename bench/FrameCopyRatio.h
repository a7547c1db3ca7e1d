#pragma once

// Each figure also as a count of plain frame copies (800 x 600 16-bit pixels, one memcpy)
// measured first in the same run: on a shared or slower machine the times move, the ratios much
// less. A program including this header runs its benchmarks through KARDOL_BENCH_MAIN.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchsupport {

inline void FrameCopy(benchmark::State& state) {
    static std::vector<uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
// Registered before the program's own benchmarks, so it runs first.
BENCHMARK(FrameCopy);

// The console's table with the column "copies": a figure's CPU time over the frame copy's.
class CopyRatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: make bench's output goes to logs as well.
    CopyRatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            if (run.error_occurred) continue;
            const bool single = run.aggregate_name.empty();
            if (!single && run.aggregate_name != "mean" && run.aggregate_name != "median") continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_name.function_name == "FrameCopy") {
                copySeconds_ = seconds;
            } else if (copySeconds_ > 0) {
                run.counters["copies"] = benchmark::Counter(seconds / copySeconds_);
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }

private:
    double copySeconds_ = 0;
};

} // namespace benchsupport

#define KARDOL_BENCH_MAIN()                                                                                  \
    int main(int argc, char** argv) {                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                                    \
        benchsupport::CopyRatioReporter reporter;                                                            \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                        \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
