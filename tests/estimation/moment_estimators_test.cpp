// Moment estimators and the gamma shape equation.  Reference values are the
// exact solutions from scripts/est_estimators_reference.py (mpmath, 50 digits).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "NumericLimits.h"
#include "estimation/support.h"
#include "core/sample.h"
#include "estimation/moment_estimators.h"

namespace siminput {
namespace {

using testing::owned;

using FitParExpoFn = bool(const int32_t*, const double*, const double*, double*);
using FitParGammaFn = bool(const int32_t*, const double*, const double*, double*, double*, const double*,
                           const int32_t*);
using FitParLogNFn = bool(const int32_t*, const double*, const double*, double*, double*);
using FitParJohBFn = bool(const int32_t*, const double*, const double*, const double*, double*, double*);
using MeanStDevMMFn = int32_t(const int32_t*, const double*, double*, double*, double*, double*);

constexpr double kUntouched = 7.25;

// A positive, spread-out sample of n values.
std::vector<double> spreadSample(int32_t n) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) x[i] = 1.0 + 0.01 * (i % 97) + 1e-4 * i;
    return x;
}

struct GammaCase {
    const char* name;
    std::vector<double> sample;
    double shift;
    int32_t tries;
    bool found;
    double shape;  // exact solution of the shape equation
    double scale;
};

const GammaCase kGammaCases[] = {
    // The bracket search moves only the upper end: 0.809017, 1.309017,
    // 2.118034, 3.427051, 5.545085; the fifth test sees the sign change.
    {"{1,2,3,4}, 5 tries", {1, 2, 3, 4}, 0.0, 5, true, 4.2654280547765586606, 0.58610764685162663649},
    {"{1,2,3,4}, 4 tries: the last move is never tested", {1, 2, 3, 4}, 0.0, 4, false, 0, 0},
    {"{1,2,3,4}, 0 tries", {1, 2, 3, 4}, 0.0, 0, false, 0, 0},
    {"shape below 1 with a shift", {0.5, 1.5, 1.75, 4, 9}, 0.25, 2, true, 0.98842299066767863289,
     3.1363090794822097789},
    {"nearly equal values, shape 3037", {2.2, 2.3, 2.25}, 0.0, 30, true, 3036.9165957750160992,
     0.00074088304009738657848},
    {"equal values: no root", {2, 2, 2}, 0.0, 50, false, 0, 0},
    {"a value at the shift", {1, 2, 3}, 1.0, 50, false, 0, 0},
    {"a value below the shift", {1, 2, 3}, 1.5, 50, false, 0, 0},
    {"no values", {}, 0.0, 50, false, 0, 0},
};

TEST(GammaShapeScale, Table) {
    for (const GammaCase& c : kGammaCases) {
        SCOPED_TRACE(c.name);
        double shape = kUntouched;
        double scale = kUntouched;
        const int32_t n = static_cast<int32_t>(c.sample.size());
        EXPECT_EQ(GammaShapeScale(n, c.sample.data(), c.shift, 1e-12, c.tries, shape, scale), c.found);
        if (c.found) {
            EXPECT_NEAR(shape, c.shape, 1e-10 * c.shape);
            EXPECT_NEAR(scale, c.scale, 1e-10 * c.scale);
        } else {
            EXPECT_EQ(shape, kUntouched);
            EXPECT_EQ(scale, kUntouched);
        }
    }
}

TEST(GammaShapeScale, NegativeCountAndSizeLimitReadNothing) {
    double shape = kUntouched;
    double scale = kUntouched;
    EXPECT_FALSE(GammaShapeScale(-3, nullptr, 0.0, 1e-12, 20, shape, scale));
    EXPECT_FALSE(GammaShapeScale(kMaxSampleSize + 1, nullptr, 0.0, 1e-12, 20, shape, scale));
    EXPECT_EQ(shape, kUntouched);
    EXPECT_EQ(scale, kUntouched);
}

// The root finder's result is written as it is, and the scale is the mean of
// the shifted sample over it.
TEST(GammaMLShape, ScaleIsTheMeanOverTheShape) {
    const double S1 = 0.79451345758698640491;
    const double S2 = 2.5;
    double shape = 0.0;
    double scale = 0.0;
    ASSERT_TRUE(GammaMLShape(shape, scale, S1, S2, 1e-12, 5));
    EXPECT_EQ(scale, S2 / shape);
    EXPECT_NEAR(GammaShapeEq(shape, S1 - std::log(S2)), 0.0, 1e-12);
}

// Once the bracket is found the root finder's count is not looked at: a
// tolerance that cannot be met gives its 0.0, an infinite scale, and true.
TEST(GammaMLShape, FailedRootSearchIsRefusedWritingNothing) {
    // A negative tolerance can never be met: the bracket is found, the root
    // search fails, and the estimate must not pass for a success.
    double shape = kUntouched;
    double scale = kUntouched;
    EXPECT_FALSE(GammaMLShape(shape, scale, 0.79451345758698640491, 2.5, -1.0, 5));
    EXPECT_EQ(shape, kUntouched);
    EXPECT_EQ(scale, kUntouched);
}

struct LogMomentCase {
    const char* name;
    std::vector<double> sample;
    double location;  // the shift, or xi for the Johnson SB logit
    double range;     // lambda for the Johnson SB logit
    double mu;
    double sigma;
};

// The shared moments: the transform is applied to every value, and the
// divisor is the caller's (n - 1 for the sample variance, n for the
// maximum-likelihood one).
TEST(MomentSums, TransformAndDivisor) {
    const double x[] = {1, 2, 3, 4};
    const auto identity = [](double v) { return v; };
    struct Case {
        const char* name;
        int32_t n;
        MomentSums sums;
        double divisor;
        double mean;
        double variance;
    };
    const Case cases[] = {
        {"identity, n - 1", 4, momentSums(4, x, identity), 3.0, 2.5, 5.0 / 3.0},
        {"identity, n", 4, momentSums(4, x, identity), 4.0, 2.5, 1.25},
        {"doubled, n - 1", 4, momentSums(4, x, [](double v) { return 2.0 * v; }), 3.0, 5.0, 20.0 / 3.0},
        {"one value, n", 1, momentSums(1, x, identity), 1.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(momentMean(c.sums, c.n), c.mean);
        EXPECT_NEAR(momentVariance(c.sums, c.n, c.divisor), c.variance, 4 * kMachineEpsilon * c.variance);
    }
}

TEST(LogNMoments, MatchesTheExactMoments) {
    const LogMomentCase cases[] = {
        {"{1,2,3,4}", {1, 2, 3, 4}, 0.0, 0.0, 0.79451345758698640491, 0.60116761202853593782},
        {"shift 1", {1.5, 2, 7, 30}, 1.0, 0.0, 1.1164770296636459296, 1.8297042005986167002},
    };
    for (const LogMomentCase& c : cases) {
        SCOPED_TRACE(c.name);
        double mu = kUntouched;
        double sigma = kUntouched;
        const OwnedArray<double> x = owned(c.sample);
        ASSERT_TRUE(LogNMoments(x.size(), x, c.location, mu, sigma));
        EXPECT_NEAR(mu, c.mu, 1e-14 * std::fabs(c.mu));
        EXPECT_NEAR(sigma, c.sigma, 1e-14 * c.sigma);
    }
}

TEST(JohnsonSBMoments, MatchesTheExactMoments) {
    const std::vector<double> x = {1.5, 2, 2.5, 3.9};
    double mu = kUntouched;
    double sigma = kUntouched;
    ASSERT_TRUE(JohnsonSBMoments(4, x.data(), 1.0, 3.0, mu, sigma));
    EXPECT_NEAR(mu, 0.26617768424810708579, 1e-14);
    EXPECT_NEAR(sigma, 2.1699479545353150694, 1e-14 * 2.17);
}

// Refusals leave both outputs as they were.
TEST(LogMoments, RefusalsWriteNothing) {
    const std::vector<double> x = {1.5, 2, 2.5, 3.9};
    const OwnedArray<double> one = owned({2.0});
    struct Case {
        const char* name;
        bool (*run)(double&, double&);
    };
    static const std::vector<double>* sample = &x;
    static const OwnedArray<double>* single = &one;
    const Case cases[] = {
        {"lognormal n = 1", [](double& m, double& s) { return LogNMoments(1, *single, 0.0, m, s); }},
        {"lognormal n = 0", [](double& m, double& s) { return LogNMoments(0, *single, 0.0, m, s); }},
        {"Johnson SB n = 1", [](double& m, double& s) { return JohnsonSBMoments(1, sample->data(), 1, 3, m, s); }},
        {"Johnson SB lambda = 0", [](double& m, double& s) { return JohnsonSBMoments(4, sample->data(), 1, 0, m, s); }},
        {"Johnson SB lambda < 0", [](double& m, double& s) { return JohnsonSBMoments(4, sample->data(), 1, -3, m, s); }},
        {"Johnson SB n = 5001", [](double& m, double& s) { return JohnsonSBMoments(5001, nullptr, 1, 3, m, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double mu = kUntouched;
        double sigma = kUntouched;
        EXPECT_FALSE(c.run(mu, sigma));
        EXPECT_EQ(mu, kUntouched);
        EXPECT_EQ(sigma, kUntouched);
    }
}

// Nothing compares the sample with the location: a value at it gives an
// infinite log and is still reported as an estimate.
TEST(LogMoments, ValueAtTheLocationGivesNonFiniteEstimates) {
    const std::vector<double> x = {1.0, 2.0, 3.0};
    double mu = 0.0;
    double sigma = 0.0;
    EXPECT_TRUE(LogNMoments(3, owned(x), 1.0, mu, sigma));
    EXPECT_EQ(mu, -kInfinity);
    EXPECT_TRUE(std::isnan(sigma));
    EXPECT_TRUE(JohnsonSBMoments(3, x.data(), 1.0, 2.0, mu, sigma));
    EXPECT_FALSE(std::isfinite(mu));
}

TEST(ExpoScale, MeanMinusShiftAndRefusals) {
    const std::vector<double> x = {1, 2, 3, 4};
    double scale = kUntouched;
    ASSERT_TRUE(ExpoScale(4, x.data(), 0.5, scale));
    EXPECT_EQ(scale, 2.0);
    scale = kUntouched;
    EXPECT_FALSE(ExpoScale(0, x.data(), 0.5, scale));
    EXPECT_FALSE(ExpoScale(-1, x.data(), 0.5, scale));
    EXPECT_FALSE(ExpoScale(kMaxSampleSize + 1, nullptr, 0.5, scale));
    EXPECT_EQ(scale, kUntouched);
}

TEST(SampleStatistics, OnePassMomentsAndExtremes) {
    const std::vector<double> x = {3, -1, 4, 1, 5};
    double mean = 0, sd = 0, hi = 0, lo = 0;
    ASSERT_EQ(SampleStatistics(5, x.data(), mean, sd, hi, lo), 0);
    EXPECT_EQ(mean, 2.4);
    // S = 12, Q = 52: sqrt((52 - 144/5) / 4) = sqrt(5.8).
    EXPECT_NEAR(sd, std::sqrt(5.8), 1e-15);
    EXPECT_EQ(hi, 5.0);
    EXPECT_EQ(lo, -1.0);

    ASSERT_EQ(SampleStatistics(1, x.data(), mean, sd, hi, lo), 0);
    EXPECT_EQ(mean, 3.0);
    EXPECT_EQ(sd, 0.0);
    EXPECT_EQ(hi, 3.0);
    EXPECT_EQ(lo, 3.0);

    mean = sd = hi = lo = kUntouched;
    EXPECT_EQ(SampleStatistics(0, x.data(), mean, sd, hi, lo), -1);
    EXPECT_EQ(SampleStatistics(-2, x.data(), mean, sd, hi, lo), -1);
    EXPECT_EQ(mean, kUntouched);
    EXPECT_EQ(sd, kUntouched);
    EXPECT_EQ(hi, kUntouched);
    EXPECT_EQ(lo, kUntouched);
}

// ---- The exports, called by pointer as a host calls them ----

class MomentExports : public ::testing::Test {
protected:
    void SetUp() override {
        fitParExpo = testing::exported<FitParExpoFn>("FitParExpo");
        fitParGamma = testing::exported<FitParGammaFn>("FitParGamma");
        fitParLogN = testing::exported<FitParLogNFn>("FitParLogN");
        fitParJohB = testing::exported<FitParJohBFn>("FitParJohB");
        meanStDevMM = testing::exported<MeanStDevMMFn>("MeanStDevMM");
        ASSERT_TRUE(fitParExpo && fitParGamma && fitParLogN && fitParJohB && meanStDevMM);
    }
    FitParExpoFn* fitParExpo = nullptr;
    FitParGammaFn* fitParGamma = nullptr;
    FitParLogNFn* fitParLogN = nullptr;
    FitParJohBFn* fitParJohB = nullptr;
    MeanStDevMMFn* meanStDevMM = nullptr;
};

// The size limit comes first: 5001 values are refused before the sample is
// read (none is passed) or an output written; 5000 are accepted.
TEST_F(MomentExports, SizeLimit) {
    const double shift = 0.0, tol = 1e-10, xi = 0.0, lambda = 10.0;
    const int32_t tries = 30;
    const std::vector<double> x = spreadSample(kMaxSampleSize);
    for (int32_t n : {kMaxSampleSize + 1, kMaxSampleSize}) {
        SCOPED_TRACE(n);
        const bool accepted = n <= kMaxSampleSize;
        const double* sample = accepted ? x.data() : nullptr;
        double out1 = kUntouched, out2 = kUntouched;
        EXPECT_EQ(fitParExpo(&n, sample, &shift, &out1), accepted);
        EXPECT_EQ(out1 != kUntouched, accepted);
        out1 = out2 = kUntouched;
        EXPECT_EQ(fitParGamma(&n, sample, &shift, &out1, &out2, &tol, &tries), accepted);
        EXPECT_EQ(out1 != kUntouched && out2 != kUntouched, accepted);
        out1 = out2 = kUntouched;
        EXPECT_EQ(fitParLogN(&n, sample, &shift, &out1, &out2), accepted);
        EXPECT_EQ(out1 != kUntouched && out2 != kUntouched, accepted);
        out1 = out2 = kUntouched;
        EXPECT_EQ(fitParJohB(&n, sample, &xi, &lambda, &out1, &out2), accepted);
        EXPECT_EQ(out1 != kUntouched && out2 != kUntouched, accepted);
    }
}

TEST_F(MomentExports, ResultsReachTheCallersCells) {
    const std::vector<double> x = {1, 2, 3, 4};
    const int32_t n = 4;
    const double shift = 0.0, tol = 1e-12;
    const int32_t tries = 5;
    double shape = 0.0, scale = 0.0;
    ASSERT_TRUE(fitParGamma(&n, x.data(), &shift, &shape, &scale, &tol, &tries));
    EXPECT_NEAR(shape, 4.2654280547765586606, 1e-10);
    EXPECT_EQ(scale, 2.5 / shape);

    double mu = 0.0, sigma = 0.0;
    ASSERT_TRUE(fitParLogN(&n, x.data(), &shift, &mu, &sigma));
    EXPECT_NEAR(mu, 0.79451345758698640491, 1e-15);
    EXPECT_NEAR(sigma, 0.60116761202853593782, 1e-15);

    // No upper limit on MeanStDevMM.
    const std::vector<double> many = spreadSample(10000);
    const int32_t big = 10000;
    double mean = 0, sd = 0, hi = 0, lo = 0;
    EXPECT_EQ(meanStDevMM(&big, many.data(), &mean, &sd, &hi, &lo), 0);
    EXPECT_EQ(lo, 1.0);
    EXPECT_GT(hi, 2.0);
}

// Two threads fit gamma shapes on different samples at the same time, many
// times; each must always get its own serial answer to the bit.
TEST_F(MomentExports, FitParGammaOnTwoThreadsKeepsEachAnswer) {
    const std::vector<double> samples[2] = {{1, 2, 3, 4}, {0.5, 1.5, 1.75, 4, 9, 12, 30}};
    const double shift = 0.0, tol = 1e-12;
    const int32_t tries = 40;
    double serialShape[2], serialScale[2];
    for (int k = 0; k < 2; ++k) {
        const int32_t n = static_cast<int32_t>(samples[k].size());
        ASSERT_TRUE(fitParGamma(&n, samples[k].data(), &shift, &serialShape[k], &serialScale[k], &tol, &tries));
    }
    ASSERT_NE(serialShape[0], serialShape[1]);

    std::atomic<int> mismatches{0};
    std::atomic<int> ready{0};
    auto worker = [&](int k) {
        const int32_t n = static_cast<int32_t>(samples[k].size());
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int run = 0; run < 40000; ++run) {
            double shape = 0.0, scale = 0.0;
            const bool ok = fitParGamma(&n, samples[k].data(), &shift, &shape, &scale, &tol, &tries);
            if (!ok || shape != serialShape[k] || scale != serialScale[k]) mismatches.fetch_add(1);
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace siminput
