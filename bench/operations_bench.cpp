// Sequencing tools: the pairwise-interchange search on random instances of
// 50, 100 and 200 jobs, and the sort that carries a permutation on a million
// random values against std::sort of the same values paired with their
// indices (what a caller would use otherwise), reported as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "operations/sorting_dispatch.h"
#include "operations/tardiness.h"

namespace {

// Jobs 1 ... n: integer processing times 1 ... 10, due dates spread over the
// total processing time, weights 1 ... 5.
struct Jobs {
    std::vector<double> P, D, W;
};

Jobs randomJobs(int32_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> time(1, 10);
    std::uniform_int_distribution<int> weight(1, 5);
    Jobs jobs{std::vector<double>(n + 1, 0.0), std::vector<double>(n + 1, 0.0), std::vector<double>(n + 1, 0.0)};
    double total = 0.0;
    for (int32_t j = 1; j <= n; ++j) {
        jobs.P[j] = time(rng);
        total += jobs.P[j];
    }
    std::uniform_real_distribution<double> due(0.0, total);
    for (int32_t j = 1; j <= n; ++j) {
        jobs.D[j] = std::round(due(rng));
        jobs.W[j] = weight(rng);
    }
    return jobs;
}

void BM_atrad(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const Jobs jobs = randomJobs(n, 2024);
    std::vector<int32_t> sequence(n + 1);
    int64_t evaluations = 0;
    for (auto _ : state) {
        evaluations = siminput::atrad(n, jobs.D.data(), jobs.P.data(), jobs.W.data(), sequence.data());
        benchmark::DoNotOptimize(sequence.data());
        benchmark::ClobberMemory();
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
}
BENCHMARK(BM_atrad)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The reported time is sortdll's; the counters give both times per sort and
// their ratio (sortdll over std::sort).
void BM_sortdllAgainstStdSort(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int32_t n = 1000000;
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> random(n);
    for (double& v : random) v = uniform(rng);

    std::vector<double> values(n);
    std::vector<int32_t> perm(n);
    std::vector<std::pair<double, int32_t>> pairs(n);
    std::chrono::duration<double> sortdllTime{0.0};
    std::chrono::duration<double> stdSortTime{0.0};
    for (auto _ : state) {
        values = random;
        std::iota(perm.begin(), perm.end(), 0);
        const auto start = Clock::now();
        siminput::sortdll(values.data(), 0, n - 1, perm.data());
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        sortdllTime += elapsed;
        state.SetIterationTime(elapsed.count());

        for (int32_t k = 0; k < n; ++k) pairs[k] = {random[k], k};
        const auto stdStart = Clock::now();
        std::sort(pairs.begin(), pairs.end());
        stdSortTime += Clock::now() - stdStart;
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(pairs.data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sortdll_ms"] = 1e3 * sortdllTime.count() / runs;
    state.counters["std_sort_ms"] = 1e3 * stdSortTime.count() / runs;
    state.counters["ratio"] = sortdllTime.count() / stdSortTime.count();
}
BENCHMARK(BM_sortdllAgainstStdSort)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
