// Per-call cost of the estimators with the largest work: the triangular mode
// search (n likelihood passes of n terms each), the Weibull fixed-point
// iteration (2n powers per step) and the gamma shape equation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "estimation/endpoint_estimators.h"
#include "estimation/moment_estimators.h"

namespace {

// n draws by inversion from the triangular distribution on (0, 10) with mode 3.
std::vector<double> triangularSample(int32_t n) {
    std::mt19937 engine(20240613u);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) {
        const double u = uniform(engine);
        v = u < 0.3 ? std::sqrt(u * 30.0) : 10.0 - std::sqrt((1.0 - u) * 70.0);
    }
    return x;
}

// n draws by inversion from the Weibull distribution with shape 1.7, scale 4.
std::vector<double> weibullSample(int32_t n) {
    std::mt19937 engine(7u);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = 4.0 * std::pow(-std::log1p(-uniform(engine)), 1.0 / 1.7);
    return x;
}

void BM_EstTriangular(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<double> x = triangularSample(n);
    for (auto _ : state) {
        double mode = 0.0;
        benchmark::DoNotOptimize(siminput::TriangularMode(n, x.data(), 0.0, 10.0, mode));
        benchmark::DoNotOptimize(mode);
    }
}
BENCHMARK(BM_EstTriangular)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_EstWeibull(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<double> x = weibullSample(n);
    for (auto _ : state) {
        double shape = 0.0;
        double scale = 0.0;
        benchmark::DoNotOptimize(siminput::WeibullShapeScale(n, x.data(), 0.0, shape, scale, 1e-10, 200));
        benchmark::DoNotOptimize(shape);
    }
}
BENCHMARK(BM_EstWeibull)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_FitParGamma(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<double> x = weibullSample(n);
    for (auto _ : state) {
        double shape = 0.0;
        double scale = 0.0;
        benchmark::DoNotOptimize(siminput::GammaShapeScale(n, x.data(), 0.0, 1e-12, 50, shape, scale));
        benchmark::DoNotOptimize(shape);
    }
}
BENCHMARK(BM_FitParGamma)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
