// The exact Kolmogorov-Smirnov distribution at n = 100, 1000, 5000 and 20000
// with d near the 5% critical value 1.36/sqrt(n), against the same
// matrix-power method written plainly with the textbook i-j-k product
// (tests/distributions/kolm_plain.h); and the distribution and special
// functions, per call over arguments that visit each of their branches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../tests/distributions/kolm_plain.h"
#include "distributions/family_functions.h"
#include "distributions/goodness_of_fit.h"
#include "fungammabeta.h"

namespace {

double criticalDistance(int32_t n) { return 1.36 / std::sqrt(static_cast<double>(n)); }

// The plain method's best time in milliseconds over a few runs.
double plainMilliseconds(int32_t n, double d, double& result) {
    const int runs = n >= 5000 ? 2 : 5;
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        result = plain::K(n, d);
        benchmark::DoNotOptimize(result);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

// Reported: the library's time; counters: the plain method's time, the ratio
// (target <= 0.25 at n = 5000 and 20000) and whether both results agree to
// the last bit.
void BM_Kolm(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const double d = criticalDistance(n);
    double reference = 0.0;
    const double plainMs = plainMilliseconds(n, d, reference);
    double result = 0.0;
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        result = siminput::kolm(d, n);
        benchmark::DoNotOptimize(result);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    state.counters["plain_ms"] = plainMs;
    state.counters["best_ms"] = best;
    state.counters["ratio"] = best / plainMs;
    state.counters["identical"] = result == reference ? 1.0 : 0.0;
}
BENCHMARK(BM_Kolm)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Arguments for the per-call benchmarks, cycled through.
template <class F>
void perCall(benchmark::State& state, const std::vector<std::vector<double>>& arguments, F f) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(arguments[i]));
        if (++i == arguments.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GammaAc(benchmark::State& state) {
    // Series, continued fraction and quadrature.
    perCall(state, {{0.5, 2.5, 1.0}, {8.0, 2.5, 1.0}, {3.0, 20.0, 0.2}, {140.0, 150.0, 1.0}, {160.0, 150.0, 1.0}},
            [](const std::vector<double>& a) { return siminput::gammaAc(a[0], a[1], a[2]); });
}
BENCHMARK(BM_GammaAc);

void BM_BetaAc(benchmark::State& state) {
    // The fraction on either side of the mean, and the quadrature.
    perCall(state, {{0.2, 2.0, 3.0}, {0.8, 2.0, 3.0}, {0.3, 40.0, 60.0}, {0.5, 4000.0, 4000.0}},
            [](const std::vector<double>& a) { return siminput::betaAc(a[0], a[1], a[2]); });
}
BENCHMARK(BM_BetaAc);

void BM_gammln(benchmark::State& state) {
    perCall(state, {{0.3}, {2.5}, {17.0}, {1234.5}},
            [](const std::vector<double>& a) { return siminput::gammln(a[0]); });
}
BENCHMARK(BM_gammln);

void BM_digamma(benchmark::State& state) {
    // Integer path, recurrence and series, series alone, reflection.
    perCall(state, {{7.0}, {0.5}, {25.3}, {-2.5}},
            [](const std::vector<double>& a) { return siminput::digamma(a[0]); });
}
BENCHMARK(BM_digamma);

}  // namespace

BENCHMARK_MAIN();
