// The exponential, uniform, normal, gamma, Weibull and triangular fits at
// n = 1000 and 5000 on samples drawn from their own families: time per fit,
// the objective evaluations it used, the time of one evaluation at the fitted
// point and the overhead ratio
//     fit time / (evaluations x time of one evaluation),
// which shows what the frame costs around the objective.  Where the starting
// values take work of their own (Cooke end points, a nested fit of the
// shape), that step is timed on its own and the ratio is also given over the
// time after it ("overhead_after_start").  "eval_allocs" counts the heap allocations of
// one evaluation (the target is none).  The closed-form fits and the Weibull
// shape iteration have no objective and report their time only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <Eigen/Core>

#include "engine/variates.h"
#include "estimation/cooke.h"
#include "fitting/exp_uni_nor_fits.h"
#include "fitting/gamma_fits.h"
#include "fitting/triangular_fits.h"
#include "fitting/weibull_fits.h"
#include "fit_bench_support.h"

// Every heap allocation of the process, counted.
std::atomic<int64_t> allocations{0};

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Not inlined, so the compiler does not pair the free with the new above.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using siminput::FitStats;
using siminput::OwnedArray;
using Eigen::VectorXd;
using fitbench::dense;
using fitbench::secondsPerCall;
using fitbench::sortedDraws;

// Heap allocations of the latest evaluation timed.
int64_t evaluationAllocations = 0;

// Time of one evaluation of `fun` at p.
template <class Fun>
double evaluationSeconds(Fun fun, const VectorXd& p) {
    VectorXd grad(p.size());
    const int64_t before = allocations.load();
    fun(p, grad);
    evaluationAllocations = allocations.load() - before;
    return fitbench::objectiveSeconds(fun, p);
}

template <class Fun>
double plainEvaluation(const OwnedArray<double>& x, const VectorXd& p) {
    return evaluationSeconds(Fun(x.size(), dense(x)), p);
}

VectorXd point(const double* values, int32_t k) { return Eigen::Map<const VectorXd>(values, k); }

// One fit of the table: its sample, the fit (outputs in out[0 .. 2]), the
// time of one evaluation of its objective at the fitted point (null when it
// has none) and the starting-value step (null when it has no nested fit).
struct FitCase {
    const char* name;
    OwnedArray<double> (*sample)(int32_t n);
    int32_t (*fit)(const OwnedArray<double>& x, double* out, FitStats* stats);
    double (*evaluation)(const OwnedArray<double>& x, const double* out);
    int32_t (*start)(const OwnedArray<double>& x);
};

OwnedArray<double> expSample(int32_t n) {
    return sortedDraws(n, [] { return 2.0 + siminput::expoMT(2.0); });
}
OwnedArray<double> uniSample(int32_t n) {
    return sortedDraws(n, [] { return siminput::unifMT(1.0, 4.0); });
}
OwnedArray<double> norSample(int32_t n) {
    return sortedDraws(n, [] { return siminput::normMT(10.0, 2.0); });
}
OwnedArray<double> gamSample(int32_t n) {
    return sortedDraws(n, [] { return 3.0 + siminput::gammMT(2.5, 1.5); });
}
OwnedArray<double> weiSample(int32_t n) {
    return sortedDraws(n, [] { return 1.0 + siminput::weibMT(1.8, 0.5); });
}
OwnedArray<double> triSample(int32_t n) {
    return sortedDraws(n, [] { return siminput::triaMT(2.0, 8.0, 1.0 / 3.0); });
}

int32_t expStart(const OwnedArray<double>& x) {
    double location = 0.0, rate = 0.0;
    return siminput::FitExpML(x.size(), x, location, rate);
}

int32_t cookeStart(const OwnedArray<double>& x) {
    return siminput::CookeMax(x.size(), x) > siminput::CookeShift(x.size(), x) ? 0 : -2;
}

int32_t gammaStart(const OwnedArray<double>& x) {
    double shape = 1.0, scale = 1.0;
    return siminput::FitGamCML(x.size(), x, siminput::CookeShift(x.size(), x), shape, scale);
}

int32_t weibullStart(const OwnedArray<double>& x) {
    double shape = 1.0, rate = 1.0;
    return siminput::FitWeiCML(x.size(), x, siminput::CookeShift(x.size(), x), shape, rate);
}

const FitCase kCases[] = {
    {"FitExpML", expSample,
     [](const OwnedArray<double>& x, double* o, FitStats*) { return siminput::FitExpML(x.size(), x, o[0], o[1]); },
     nullptr, nullptr},
    {"FitExpCML", expSample,
     [](const OwnedArray<double>& x, double* o, FitStats*) { return siminput::FitExpCML(x.size(), x, 2.0, o[0]); },
     nullptr, nullptr},
    {"FitExpCvM", expSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitExpCvM(x.size(), x, o[0], o[1], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunExpCvM>(x, point(o, 2));
     },
     expStart},
    {"FitUniCvM", uniSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitUniCvM(x.size(), x, o[0], o[1], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunUniCvM>(x, point(o, 2));
     },
     cookeStart},
    {"FitNorCvM", norSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitNorCvM(x.size(), x, o[0], o[1], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunNorCvM>(x, point(o, 2));
     },
     nullptr},
    {"FitGamCML", gamSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         o[0] = 1.0;
         return siminput::FitGamCML(x.size(), x, 3.0, o[0], o[1], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return evaluationSeconds(siminput::FunGamCML(x.size(), dense(x), 3.0), point(o, 1));
     },
     nullptr},
    {"FitGamML", gamSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitGamML(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunGamML>(x, point(o, 2));
     },
     gammaStart},
    {"FitGamCvM", gamSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitGamCvM(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunGamCvM>(x, point(o, 3));
     },
     gammaStart},
    {"FitWeiCML", weiSample,
     [](const OwnedArray<double>& x, double* o, FitStats*) {
         return siminput::FitWeiCML(x.size(), x, 1.0, o[0], o[1]);
     },
     nullptr, nullptr},
    {"FitWeiML", weiSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitWeiML(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunWeiML>(x, point(o, 2));
     },
     weibullStart},
    {"FitWeiCvM", weiSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitWeiCvM(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunWeiCvM>(x, point(o, 3));
     },
     weibullStart},
    {"FitTriCML", triSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitTriCML(x.size(), x, 2.0, 8.0, o[0], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return evaluationSeconds(siminput::FunTriCML(x.size(), dense(x), 2.0, 8.0), point(o, 1));
     },
     nullptr},
    {"FitTriML", triSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitTriML(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunTriML>(x, point(o, 3));
     },
     cookeStart},
    {"FitTriCvM", triSample,
     [](const OwnedArray<double>& x, double* o, FitStats* s) {
         return siminput::FitTriCvM(x.size(), x, o[0], o[1], o[2], s);
     },
     [](const OwnedArray<double>& x, const double* o) {
         return plainEvaluation<siminput::FunTriCvM>(x, point(o, 3));
     },
     cookeStart},
};

void runCase(benchmark::State& state, const FitCase& c) {
    const OwnedArray<double> x = c.sample(static_cast<int32_t>(state.range(0)));
    double out[3] = {0.0, 0.0, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(c.fit(x, out, nullptr));

    FitStats stats;
    state.counters["result"] = c.fit(x, out, &stats);
    if (c.evaluation == nullptr) return;
    const double whole = secondsPerCall([&] { return c.fit(x, out, nullptr); });
    const double evaluation = c.evaluation(x, out);
    fitbench::reportOverhead(state, whole, stats.evaluations, evaluation);
    state.counters["iterations"] = stats.iterations;
    state.counters["eval_allocs"] = static_cast<double>(evaluationAllocations);
    if (c.start != nullptr) {
        const double start = secondsPerCall([&] { return c.start(x); });
        fitbench::reportStart(state, whole, start, stats.evaluations, evaluation);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const FitCase& c : kCases) {
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { runCase(state, c); })
            ->Arg(1000)
            ->Arg(5000)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
