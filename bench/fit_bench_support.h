// What the fit benchmarks share: sorted samples drawn from the shared engine,
// the dense copy of a sample that an objective holds, processor time per call,
// and the overhead ratio
//     fit time / (evaluations x time of one evaluation),
// which shows what a fit costs around its objective.
#ifndef SIMINPUT_BENCH_FIT_BENCH_SUPPORT_H
#define SIMINPUT_BENCH_FIT_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include <Eigen/Core>

#include "../Lib/OwnedArray.h"
#include "engine/engine.h"
#include "core/sample.h"

namespace fitbench {

// n draws from the freshly seeded engine, in ascending order.
template <class Draw>
siminput::OwnedArray<double> sortedDraws(int32_t n, Draw draw) {
    siminput::iniciaMT();
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = draw();
    std::sort(x.begin(), x.end());
    return siminput::copySample(n, x.data());
}

inline Eigen::VectorXd dense(const siminput::OwnedArray<double>& x) {
    Eigen::VectorXd d(x.size());
    for (int32_t i = 0; i < x.size(); ++i) d[i] = x[i];
    return d;
}

// This thread's processor time in seconds: the machine is shared, so wall
// time would count other processes' turns.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Processor seconds per call of f, over at least 50 ms of calls.  Calls
// under a millisecond are timed five at a time, so that reading the clock
// is a small share; slower ones one at a time, so that a long fit is not
// run several times past the 50 ms.
template <class F>
double secondsPerCall(F&& f) {
    const double start = threadSeconds();
    benchmark::DoNotOptimize(f());
    int64_t calls = 1;
    double elapsed = threadSeconds() - start;
    const int batch = elapsed < 1e-3 ? 5 : 1;
    while (elapsed < 0.05) {
        for (int k = 0; k < batch; ++k) benchmark::DoNotOptimize(f());
        calls += batch;
        elapsed = threadSeconds() - start;
    }
    return elapsed / static_cast<double>(calls);
}

// Time of one evaluation of the objective `fun` at p.
template <class Fun>
double objectiveSeconds(Fun& fun, const Eigen::VectorXd& p) {
    Eigen::VectorXd grad(p.size());
    return secondsPerCall([&] { return fun(p, grad); });
}

// Time of one evaluation at p of the objective Fun built over the sample x.
template <class Fun>
double evaluationSeconds(const siminput::OwnedArray<double>& x, const Eigen::VectorXd& p) {
    Fun fun(x.size(), dense(x));
    return objectiveSeconds(fun, p);
}

// The evaluations of a fit, the time of one and the overhead ratio.
inline void reportOverhead(benchmark::State& state, double fitSeconds, int32_t evaluations, double evaluation) {
    state.counters["evaluations"] = evaluations;
    state.counters["eval_us"] = evaluation * 1e6;
    state.counters["overhead"] = fitSeconds / (evaluations * evaluation);
}

// The time of a fit's starting step, and the overhead ratio over the time
// after it.
inline void reportStart(benchmark::State& state, double fitSeconds, double startSeconds, int32_t evaluations,
                        double evaluation) {
    state.counters["start_us"] = startSeconds * 1e6;
    state.counters["overhead_after_start"] = (fitSeconds - startSeconds) / (evaluations * evaluation);
}

}  // namespace fitbench

#endif
