// Lognormal and Johnson SU fits at n = 1000 and 5000 on samples drawn from
// their own families: time per fit, the objective evaluations it used, the
// time of one evaluation and the overhead ratio
//     fit time / (evaluations x time of one evaluation),
// which shows what the fit costs around its objective.  The Johnson SU start
// search (every element tried as the shift, so n^2 element visits) is timed
// on its own and counted as one part of the Johnson SU fits' ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include <Eigen/Core>

#include "engine/variates.h"
#include "fitting/johnson_su_fits.h"
#include "fitting/lognormal_fits.h"
#include "fit_bench_support.h"

namespace {

using siminput::FitStats;
using siminput::OwnedArray;
using fitbench::reportOverhead;
using fitbench::secondsPerCall;
using fitbench::sortedDraws;

OwnedArray<double> lognormalSample(int32_t n) {
    return sortedDraws(n, [] { return 5.0 + siminput::logNMT(1.0, 0.5); });
}

OwnedArray<double> johnsonSUSample(int32_t n) {
    return sortedDraws(n, [] { return siminput::johUMT(-1.0, 0.8, 10.0, 2.0); });
}

// Time of one conjugate-gradient objective value at p (a gradient, from the
// stored values, follows only each line search).
template <class Fun>
double conjugateGradientEvaluation(Fun& fun, const std::vector<double>& at) {
    OwnedArray<double> p(static_cast<int32_t>(at.size()));
    return secondsPerCall([&] {
        for (int32_t j = 0; j < p.size(); ++j) p[j] = at[static_cast<size_t>(j)];
        return fun.value(p);
    });
}

void BM_FitLNML(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = lognormalSample(n);
    double mu = 0.0, sigma = 0.0, shift = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(siminput::FitLNML(n, x, mu, sigma, shift));
    FitStats stats;
    siminput::FitLNML(n, x, mu, sigma, shift, &stats);
    const double fit = secondsPerCall([&] { return siminput::FitLNML(n, x, mu, sigma, shift); });
    Eigen::VectorXd p(1);
    p << shift;
    reportOverhead(state, fit, stats.evaluations, fitbench::evaluationSeconds<siminput::FunLNML>(x, p));
}

void BM_FitLNCvM1(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = lognormalSample(n);
    double mu = 0.0, sigma = 0.0, shift = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(siminput::FitLNCvM1(n, x, mu, sigma, shift));
    FitStats stats;
    siminput::FitLNCvM1(n, x, mu, sigma, shift, &stats);
    const double fit = secondsPerCall([&] { return siminput::FitLNCvM1(n, x, mu, sigma, shift); });
    siminput::FunLNCvM1 fun(n, x, shift);
    reportOverhead(state, fit, stats.evaluations, conjugateGradientEvaluation(fun, {mu, sigma}));
}

// The fixed-shift fit runs first as the start; both parts are counted.
void BM_FitLNCvM(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = lognormalSample(n);
    double mu = 0.0, sigma = 0.0, shift = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(siminput::FitLNCvM(n, x, mu, sigma, shift));

    FitStats start;
    double mu1 = 0.0, sigma1 = 0.0, shift1 = 0.0;
    siminput::FitLNCvM1(n, x, mu1, sigma1, shift1, &start);
    siminput::FunLNCvM1 startFun(n, x, shift1);
    const double startEvaluation = conjugateGradientEvaluation(startFun, {mu1, sigma1});

    FitStats stats;
    siminput::FitLNCvM(n, x, mu, sigma, shift, &stats);
    const double fit = secondsPerCall([&] { return siminput::FitLNCvM(n, x, mu, sigma, shift); });
    Eigen::VectorXd p(3);
    p << shift, mu, sigma;
    const double evaluation = fitbench::evaluationSeconds<siminput::FunLNCvM>(x, p);
    state.counters["evaluations"] = start.evaluations + stats.evaluations;
    state.counters["eval_us"] = evaluation * 1e6;
    state.counters["overhead"] = fit / (start.evaluations * startEvaluation + stats.evaluations * evaluation);
}

template <class Objective>
void BM_JUStartValues(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = johnsonSUSample(n);
    double mu = 0.0, sigma = 0.0, shift = 0.0, scale = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(siminput::JUStartValues<Objective>(n, x, mu, sigma, shift, scale));
    }
    const double search = secondsPerCall([&] { return siminput::JUStartValues<Objective>(n, x, mu, sigma, shift, scale); });
    state.counters["ns_per_visit"] = search * 1e9 / (static_cast<double>(n) * n);
}

// Johnson SU fits: the ratio is the fit's time over the time of its start
// search plus that of its evaluations (the start alone is a large, noisy
// share of the fit at n = 5000).
template <class Objective, int32_t (*Fit)(int32_t, OwnedArray<double>, double&, double&, double&, double&,
                                          FitStats*)>
void BM_JohnsonSUFit(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = johnsonSUSample(n);
    double mu = 0.0, sigma = 0.0, shift = 0.0, scale = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(Fit(n, x, mu, sigma, shift, scale, nullptr));

    FitStats stats;
    Fit(n, x, mu, sigma, shift, scale, &stats);
    const double fit = secondsPerCall([&] { return Fit(n, x, mu, sigma, shift, scale, nullptr); });
    double m = 0.0, s = 1.0, h = 0.0, c = 1.0;
    const double start = secondsPerCall([&] { return siminput::JUStartValues<Objective>(n, x, m, s, h, c); });
    Objective fun(n, x);
    const double evaluation = std::is_same<Objective, siminput::FunJUML>::value
                                  ? conjugateGradientEvaluation(fun, {shift, scale})
                                  : conjugateGradientEvaluation(fun, {shift, scale, mu, sigma});
    state.counters["start_ms"] = start * 1e3;
    state.counters["evaluations"] = stats.evaluations;
    state.counters["eval_us"] = evaluation * 1e6;
    state.counters["overhead"] = fit / (start + stats.evaluations * evaluation);
}

}  // namespace

BENCHMARK(BM_FitLNML)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitLNCvM)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitLNCvM1)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JUStartValues, siminput::FunJUML)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JUStartValues, siminput::FunJUCvM)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JohnsonSUFit, siminput::FunJUML, siminput::FitJUML)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JohnsonSUFit, siminput::FunJUCvM, siminput::FitJUCvM)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
