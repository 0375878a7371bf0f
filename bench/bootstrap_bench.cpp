// The parametric bootstrap of the Weibull ML fit (A^2 among the three
// statistics) at n = 200 with 999 replicates, on a sample drawn from a
// Weibull law: wall time per bootstrap on one thread and on every core,
// "first" with the substream engines made afresh (a process's first
// bootstrap of a seed), "kept" with those of the bootstrap before (every
// later fit of the same sample and seed).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "engine/variates.h"
#include "families/bootstrap.h"
#include "families/family_table.h"
#include "fit_bench_support.h"
#include "siminput.h"

namespace {

constexpr int32_t kSize = 200;
constexpr int32_t kReplicates = 999;
constexpr int32_t kSeed = 1;

void weibullBootstrap(benchmark::State& state) {
    const int32_t threads = static_cast<int32_t>(state.range(0));
    const bool kept = state.range(1) != 0;
    const siminput::OwnedArray<double> x = fitbench::sortedDraws(kSize, [] {
        return 0.2 + siminput::Weibull(1.6, 0.5)(siminput::sharedEngine);
    });
    const siminput::FitPair& pair = *siminput::fitPair(SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML);
    double params[4] = {0.0, 0.0, 0.0, 0.0};
    if (pair.fit(&kSize, x.data(), params) < 0) {
        state.SkipWithError("the Weibull ML fit failed on the sample");
        return;
    }
    siminput::BootstrapSummary summary{};
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            siminput::forgetSubstreams();
            state.ResumeTiming();
        }
        siminput::gofBootstrap(SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML, kSize, x.data(), params, kReplicates,
                               kSeed, threads, summary);
        benchmark::DoNotOptimize(summary.pvalues[1]);
    }
    state.counters["replicates"] = summary.successes;
    state.counters["threads"] = threads > 0 ? threads : static_cast<double>(std::thread::hardware_concurrency());
}

}  // namespace

BENCHMARK(weibullBootstrap)
    ->ArgNames({"threads", "kept"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
