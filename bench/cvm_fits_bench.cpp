// The normal, gamma, triangular and beta minimum Cramer-von Mises fits at
// n = 1000 and 5000 on samples drawn from their own families: time per fit,
// the objective evaluations it used, its result code and where it ends, as
// the sum of squares S = sum ((i + 0.5)/n - F(x_i))^2 that the fit minimises
// and the statistic W2 = S + 1/(12 n).  Built against the code before and
// after a change of these fits, it gives their costs and ends side by side.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <Eigen/Core>

#include "engine/variates.h"
#include "fitting/beta_fits.h"
#include "fitting/exp_uni_nor_fits.h"
#include "fitting/gamma_fits.h"
#include "fitting/triangular_fits.h"
#include "fit_bench_support.h"

namespace {

using siminput::FitStats;
using siminput::OwnedArray;
using fitbench::dense;
using fitbench::sortedDraws;

// One fit: its sample, the fit itself (outputs in out[]), and the sum of its
// objective at the outputs.
struct CvMFit {
    const char* name;
    OwnedArray<double> (*sample)(int32_t n);
    int32_t (*fit)(const OwnedArray<double>& x, double* out, FitStats* stats);
    double (*sum)(const OwnedArray<double>& x, const double* out);
};

template <class Fun>
double objectiveAt(const OwnedArray<double>& x, const double* out, int32_t k) {
    Fun fun(x.size(), dense(x));
    const Eigen::VectorXd p = Eigen::Map<const Eigen::VectorXd>(out, k);
    Eigen::VectorXd grad(k);
    return fun(p, grad);
}

const CvMFit kFits[] = {
    {"FitNorCvM", [](int32_t n) { return sortedDraws(n, [] { return siminput::normMT(10.0, 2.0); }); },
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitNorCvM(x.size(), x, o[0], o[1], s);
     },
     [](const OwnedArray<double>& x, const double* o) { return objectiveAt<siminput::FunNorCvM>(x, o, 2); }},
    {"FitGamCvM", [](int32_t n) { return sortedDraws(n, [] { return 3.0 + siminput::gammMT(2.5, 1.5); }); },
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitGamCvM(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) { return objectiveAt<siminput::FunGamCvM>(x, o, 3); }},
    {"FitTriCvM", [](int32_t n) { return sortedDraws(n, [] { return siminput::triaMT(2.0, 8.0, 1.0 / 3.0); }); },
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitTriCvM(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) { return objectiveAt<siminput::FunTriCvM>(x, o, 3); }},
    {"FitBetCvM", [](int32_t n) { return sortedDraws(n, [] { return 10.0 + 5.0 * siminput::betaMT(2.5, 3.5); }); },
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitBetCvM(x.size(), x, o[0], o[1], o[2], o[3], s);
     },
     // The outputs are (m, M, alpha, beta), the parameters of FunBetCvM.
     [](const OwnedArray<double>& x, const double* o) { return objectiveAt<siminput::FunBetCvM>(x, o, 4); }},
};

void runFit(benchmark::State& state, const CvMFit& c) {
    const OwnedArray<double> x = c.sample(static_cast<int32_t>(state.range(0)));
    double out[4] = {0.0, 0.0, 0.0, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(c.fit(x, out, nullptr));

    FitStats stats;
    state.counters["code"] = c.fit(x, out, &stats);
    state.counters["evaluations"] = stats.evaluations;
    const double sum = c.sum(x, out);
    state.counters["S"] = sum;
    state.counters["W2"] = sum + 1.0 / (12.0 * x.size());
}

}  // namespace

int main(int argc, char** argv) {
    for (const CvMFit& c : kFits) {
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { runFit(state, c); })
            ->Arg(1000)
            ->Arg(5000)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
