// Beta and Johnson SB fits at n = 1000 and 5000 on samples drawn from their
// own families: time per fit, the objective evaluations it used, the time of
// one evaluation and the overhead ratio
//     fit time / (evaluations x time of one evaluation),
// which shows what the fit costs around its objective.  The beta fits start
// from the maximum-likelihood shapes at the Cooke end points (nested inverse
// digamma solves that read the sample once); that start is timed on its own,
// and the beta ratios are given both over the whole fit and over the time
// after the start.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>

#include <Eigen/Core>

#include "engine/variates.h"
#include "estimation/cooke.h"
#include "fitting/beta_fits.h"
#include "fitting/johnson_sb_fits.h"
#include "fit_bench_support.h"

namespace {

using siminput::FitStats;
using siminput::OwnedArray;
using fitbench::evaluationSeconds;
using fitbench::reportOverhead;
using fitbench::secondsPerCall;
using fitbench::sortedDraws;

OwnedArray<double> betaSample(int32_t n) {
    return sortedDraws(n, [] { return 10.0 + 5.0 * siminput::betaMT(2.5, 3.5); });
}

OwnedArray<double> johnsonSBSample(int32_t n) {
    return sortedDraws(n, [] { return siminput::johBMT(0.3, 0.8, 2.0, 6.0); });
}

// The starting shapes of both beta fits: Cooke end points, then the shapes.
int32_t betaStart(const OwnedArray<double>& x) {
    const int32_t n = x.size();
    const double m = siminput::CookeShift(n, x);
    const double M = siminput::CookeMax(n, x) - m;
    double alpha = 1.0;
    double beta = 1.0;
    return siminput::FitBetCML(n, x, m, M, alpha, beta);
}

void BM_BetaStart(benchmark::State& state) {
    const OwnedArray<double> x = betaSample(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(betaStart(x));
}

template <class Fun>
void BM_BetaFit(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = betaSample(n);
    const bool cvm = std::is_same_v<Fun, siminput::FunBetCvM>;
    auto fit = [&](double& m, double& M, double& a, double& b, FitStats* stats) {
        return cvm ? siminput::FitBetCvM(n, x, m, M, a, b, stats) : siminput::FitBetML(n, x, m, M, a, b, stats);
    };
    double m = 0.0, M = 0.0, alpha = 0.0, beta = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(fit(m, M, alpha, beta, nullptr));

    FitStats stats;
    const int32_t code = fit(m, M, alpha, beta, &stats);
    const double whole = secondsPerCall([&] { return fit(m, M, alpha, beta, nullptr); });
    const double start = secondsPerCall([&] { return betaStart(x); });
    Eigen::VectorXd p(4);
    p << m, M, alpha, beta;
    const double evaluation = evaluationSeconds<Fun>(x, p);
    reportOverhead(state, whole, stats.evaluations, evaluation);
    fitbench::reportStart(state, whole, start, stats.evaluations, evaluation);
    state.counters["code"] = code;
}

template <class Fun>
void BM_JohnsonSBFit(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const OwnedArray<double> x = johnsonSBSample(n);
    const bool cvm = std::is_same_v<Fun, siminput::FunJBCvM>;
    auto fit = [&](double& mu, double& sigma, double& shift, double& range, FitStats* stats) {
        return cvm ? siminput::FitJBCvM(n, x, mu, sigma, shift, range, stats)
                   : siminput::FitJBML(n, x, mu, sigma, shift, range, stats);
    };
    double mu = 0.0, sigma = 0.0, shift = 0.0, range = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(fit(mu, sigma, shift, range, nullptr));

    FitStats stats;
    const int32_t code = fit(mu, sigma, shift, range, &stats);
    const double whole = secondsPerCall([&] { return fit(mu, sigma, shift, range, nullptr); });
    Eigen::VectorXd p(cvm ? 4 : 2);
    if (cvm) {
        p << shift, shift + range, mu, sigma;
    } else {
        p << shift, shift + range;
    }
    reportOverhead(state, whole, stats.evaluations, evaluationSeconds<Fun>(x, p));
    state.counters["code"] = code;
}

BENCHMARK(BM_BetaStart)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BetaFit, siminput::FunBetML)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BetaFit, siminput::FunBetCvM)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_JohnsonSBFit, siminput::FunJBML)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_JohnsonSBFit, siminput::FunJBCvM)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
