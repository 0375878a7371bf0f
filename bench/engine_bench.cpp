// The shared engine and the main generators against reference
// implementations, in one run so that their ratios can be taken:
//   RanMT through its export against the same double formed, in a function
//   that is not inlined, from two outputs of Boost's mt19937;
//   ExpoMT, NormMT, GammMT and BetaMT through their exports against GSL's
//   exponential, Gaussian, gamma and beta generators on its MT19937;
//   RanMTFill on a stream against as many calls of that Boost function, and
//   ExpoMTFill and GammMTFill against what their logarithms and exponentials
//   alone cost; and the time of one substream jump, and of the engine's jump
//   by the sliding-window method against Horner's rule.
// bench/ratios.py runs this program and prints the ratios.
#include <benchmark/benchmark.h>
#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <boost/random/mersenne_twister.hpp>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/jump_table.h"
#include "siminput.h"

namespace {

__attribute__((noinline)) double referenceUniform(boost::random::mt19937& engine) {
    uint64_t u1 = engine();
    uint64_t u2 = engine();
    return static_cast<double>((u1 >> 11) + (u2 << 21)) * 0x1p-53;
}

void RanMT_export(benchmark::State& state) {
    IniciaMT();
    for (auto _ : state) benchmark::DoNotOptimize(RanMT());
}
BENCHMARK(RanMT_export);

void RanMT_boost_reference(benchmark::State& state) {
    boost::random::mt19937 engine(123);
    for (auto _ : state) benchmark::DoNotOptimize(referenceUniform(engine));
}
BENCHMARK(RanMT_boost_reference);

// A GSL MT19937 for the duration of one benchmark.
class GslEngine {
public:
    GslEngine() : rng_(gsl_rng_alloc(gsl_rng_mt19937)) { gsl_rng_set(rng_, 123); }
    ~GslEngine() { gsl_rng_free(rng_); }
    GslEngine(const GslEngine&) = delete;
    GslEngine& operator=(const GslEngine&) = delete;
    gsl_rng* get() { return rng_; }

private:
    gsl_rng* rng_;
};

void ExpoMT_export(benchmark::State& state) {
    const double mean = 1;
    IniciaMT();
    for (auto _ : state) benchmark::DoNotOptimize(ExpoMT(&mean));
}
BENCHMARK(ExpoMT_export);

void Expo_gsl(benchmark::State& state) {
    GslEngine rng;
    for (auto _ : state) benchmark::DoNotOptimize(gsl_ran_exponential(rng.get(), 1.0));
}
BENCHMARK(Expo_gsl);

void NormMT_export(benchmark::State& state) {
    const double mu = 0, sigma = 1;
    IniciaMT();
    for (auto _ : state) benchmark::DoNotOptimize(NormMT(&mu, &sigma));
}
BENCHMARK(NormMT_export);

void Norm_gsl(benchmark::State& state) {
    GslEngine rng;
    for (auto _ : state) benchmark::DoNotOptimize(gsl_ran_gaussian(rng.get(), 1.0));
}
BENCHMARK(Norm_gsl);

void GammMT_export(benchmark::State& state) {
    const double shape = 2.5, scale = 1;
    IniciaMT();
    for (auto _ : state) benchmark::DoNotOptimize(GammMT(&shape, &scale));
}
BENCHMARK(GammMT_export);

void Gamm_gsl(benchmark::State& state) {
    GslEngine rng;
    for (auto _ : state) benchmark::DoNotOptimize(gsl_ran_gamma(rng.get(), 2.5, 1.0));
}
BENCHMARK(Gamm_gsl);

// What one attempt of the gamma method spends in the engine and the
// mathematical library alone (two uniforms, two logarithms, one exponential);
// a variate takes about 1.32 attempts.
void GammaAttempt_floor(benchmark::State& state) {
    siminput::iniciaMT();
    for (auto _ : state) {
        double p = std::log(siminput::ranMT());
        double q = std::log(siminput::ranMT());
        benchmark::DoNotOptimize(std::exp(0.5 * (q - p)));
    }
}
BENCHMARK(GammaAttempt_floor);

void BetaMT_export(benchmark::State& state) {
    const double a = 2, b = 3;
    IniciaMT();
    for (auto _ : state) benchmark::DoNotOptimize(BetaMT(&a, &b));
}
BENCHMARK(BetaMT_export);

void Beta_gsl(benchmark::State& state) {
    GslEngine rng;
    for (auto _ : state) benchmark::DoNotOptimize(gsl_ran_beta(rng.get(), 2.0, 3.0));
}
BENCHMARK(Beta_gsl);

// ---- Fills ------------------------------------------------------------------
// Each iteration makes kBatch values, so that times compare per value.
constexpr int32_t kBatch = 4096;

// A stream of the benchmark's own.
class Stream {
public:
    Stream() {
        const int32_t seed = 123, substream = 0;
        handle_ = StreamNew(&seed, &substream);
    }
    ~Stream() { StreamFree(&handle_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    const int32_t* handle() const { return &handle_; }

private:
    int32_t handle_;
};

// Runs `fill(out)` into kBatch cells once an iteration.
template <class Fill>
void inBatches(benchmark::State& state, const Fill& fill) {
    std::vector<double> out(kBatch);
    for (auto _ : state) {
        fill(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void RanMTFill_stream(benchmark::State& state) {
    Stream stream;
    inBatches(state, [&](double* out) { RanMTFill(stream.handle(), &kBatch, out); });
}
BENCHMARK(RanMTFill_stream);

void RanMT_boost_batch(benchmark::State& state) {
    boost::random::mt19937 engine(123);
    inBatches(state, [&](double* out) {
        for (int32_t i = 0; i < kBatch; ++i) out[i] = referenceUniform(engine);
    });
}
BENCHMARK(RanMT_boost_batch);

void ExpoMTFill_stream(benchmark::State& state) {
    Stream stream;
    const double mean = 1;
    inBatches(state, [&](double* out) { ExpoMTFill(stream.handle(), &kBatch, out, &mean); });
}
BENCHMARK(ExpoMTFill_stream);

// The logarithms of kBatch uniforms alone.
void ExpoLog_floor(benchmark::State& state) {
    Stream stream;
    std::vector<double> u(kBatch);
    RanMTFill(stream.handle(), &kBatch, u.data());
    inBatches(state, [&](double* out) {
        for (int32_t i = 0; i < kBatch; ++i) out[i] = std::log(u[i]);
    });
}
BENCHMARK(ExpoLog_floor);

void GammMTFill_stream(benchmark::State& state) {
    Stream stream;
    const double shape = 2.5, scale = 1;
    inBatches(state, [&](double* out) { GammMTFill(stream.handle(), &kBatch, out, &shape, &scale); });
}
BENCHMARK(GammMTFill_stream);

// One jump of 2^128 outputs through the export.
void StreamJump_one(benchmark::State& state) {
    Stream stream;
    const int32_t one = 1;
    for (auto _ : state) benchmark::DoNotOptimize(StreamJump(stream.handle(), &one));
}
BENCHMARK(StreamJump_one)->Unit(benchmark::kMillisecond);

// The substream jump of 2^128 outputs on an engine in mid-block, by the
// engine's method and by the plain Horner's rule.
template <void (siminput::MersenneTwister::*method)(const siminput::Jump&)>
void jumpSubstream(benchmark::State& state) {
    siminput::MersenneTwister engine(123);
    for (int i = 0; i < 100; ++i) engine();
    const siminput::Jump jump{siminput::jump_table::kSubstream[0], UINT64_MAX,
                              siminput::jump_table::kSubstreamRemainder[0]};
    for (auto _ : state) {
        (engine.*method)(jump);
        benchmark::DoNotOptimize(engine.block());
    }
}

void Jump_slidingWindow(benchmark::State& state) { jumpSubstream<&siminput::MersenneTwister::jump>(state); }
BENCHMARK(Jump_slidingWindow)->Unit(benchmark::kMicrosecond);

void Jump_horner(benchmark::State& state) { jumpSubstream<&siminput::MersenneTwister::jumpByHorner>(state); }
BENCHMARK(Jump_horner)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
