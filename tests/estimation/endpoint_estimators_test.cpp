// The triangular mode search, the Weibull fixed-point iteration and the
// MaxCooke / ShiftCooke exports.  Weibull references are the exact
// maximum-likelihood solutions from scripts/est_estimators_reference.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sample.h"
#include "estimation/endpoint_estimators.h"
#include "estimation/support.h"

namespace siminput {
namespace {

using EstTriangularFn = bool(const int32_t*, const double*, const double*, const double*, double*);
using EstWeibullFn = bool(const int32_t*, const double*, const double*, double*, double*, const double*,
                          const int32_t*);
using CookeFn = double(const int32_t*, const double*);

// A sentinel preset into every output so a test can tell whether a call wrote it; 7.25 is exact in
// binary64, so EXPECT_EQ against it is exact.
constexpr double kUntouched = 7.25;

// One triangular sample with its bounds a and b and the mode TriangularMode must write, compared
// exactly.
struct ModeCase {
    const char* name;
    std::vector<double> sample;
    double a, b;
    double mode;
};

// The moment fallback is 3 * mean - a - b; for {1, 2, 5} the mean is 8/3, so 3 * 8/3 - 0 - 5 = 3,
// and for {1, 6, 6} it is 13 - 5 = 8.
const ModeCase kModeCases[] = {
    {"1, 2, 3, 4", {1, 2, 3, 4}, 0, 5, 2.0},
    {"unsorted", {2, 1, 3, 2.5, 4}, 0, 5, 2.5},
    // 6 lies outside (0, 5) for every candidate: 3 * 3 - 0 - 5.
    {"a value outside: moment estimate", {1, 2, 6}, 0, 5, 4.0},
    {"a value at the maximum: moment estimate", {1, 2, 5}, 0, 5, 3.0 * (8.0 / 3.0) - 5.0},
    // Modes 1 and 3 give the same likelihood on (0, 4): the earlier stays.
    {"tie, 1 first", {1, 3}, 0, 4, 1.0},
    {"tie, 3 first", {3, 1}, 0, 4, 3.0},
    {"one value", {2.5}, 0, 4, 2.5},
    // Repeated candidates: the first of the best run stays.
    {"repeats", {1, 1, 2, 2, 2, 3.5, 3.5}, 0, 5, 2.0},
    {"repeats of an outside value", {1, 6, 6}, 0, 5, 3.0 * (13.0 / 3.0) - 5.0},
};

// Each case must return true and write exactly the tabled mode over the preset sentinel.
TEST(TriangularMode, Table) {
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.name);
        double mode = kUntouched;
        EXPECT_TRUE(TriangularMode(static_cast<int32_t>(c.sample.size()), c.sample.data(), c.a, c.b, mode));
        EXPECT_EQ(mode, c.mode);
    }
}

// A zero or negative count is accepted: true is returned and NaN written without touching the null
// sample, while a count past kMaxSampleSize is refused and the mode left as it was.
TEST(TriangularMode, NoValuesGiveNaNAndTooManyAreRefused) {
    for (int32_t n : {0, -2}) {
        SCOPED_TRACE(n);
        double mode = kUntouched;
        EXPECT_TRUE(TriangularMode(n, nullptr, 0.0, 5.0, mode));
        EXPECT_TRUE(std::isnan(mode));
    }
    double mode = kUntouched;
    EXPECT_FALSE(TriangularMode(kMaxSampleSize + 1, nullptr, 0.0, 5.0, mode));
    EXPECT_EQ(mode, kUntouched);
}

// accuracy is relative to the expected value, so 0 demands an exact match, as for the capped
// iterates 11 and 21 and the start value 1.
struct WeibullCase {
    const char* name;
    std::vector<double> sample;
    double shift;
    double tolerance;
    int32_t maxIterations;
    bool converged;
    double shape;  // the exact solution when converged, else the last iterate
    double scale;
    double accuracy;
};

// The iteration starts at shape 1, as the zero and negative step counts show; with the +10 cap one
// step reaches 1 + 10 = 11 and two reach 21.
const WeibullCase kWeibullCases[] = {
    {"{1,2,3,4}", {1, 2, 3, 4}, 0.0, 1e-10, 200, true, 2.4531969466321600507, 2.8286955458589509716, 1e-9},
    // Converges at the 19th step, so 18 are not enough.
    {"{1,2,3,4}, 19 steps", {1, 2, 3, 4}, 0.0, 1e-10, 19, true, 2.4531969466321600507, 2.8286955458589509716, 1e-9},
    {"{1,2,3,4}, 18 steps", {1, 2, 3, 4}, 0.0, 1e-10, 18, false, 2.4531969466, 0, 1e-9},
    {"{1,2,3,4}, 3 steps", {1, 2, 3, 4}, 0.0, 1e-10, 3, false, 2.47165807656, 0, 1e-10},
    // Steps above +10 are capped: 11, 21, ...; converges at the 23rd step.
    {"{100..103}", {100, 101, 102, 103}, 0.0, 1e-8, 23, true, 102.22099047769905065, 102.05066255045428029, 1e-6},
    {"{100..103}, 22 steps", {100, 101, 102, 103}, 0.0, 1e-8, 22, false, 102.221, 0, 1e-2},
    {"{100..103}, 1 step: capped", {100, 101, 102, 103}, 0.0, 1e-8, 1, false, 11.0, 0, 0},
    {"{100..103}, 2 steps: capped twice", {100, 101, 102, 103}, 0.0, 1e-8, 2, false, 21.0, 0, 0},
    {"no steps", {1, 2, 3, 4}, 0.0, 1e-10, 0, false, 1.0, 0, 0},
    {"negative step count", {1, 2, 3, 4}, 0.0, 1e-10, -4, false, 1.0, 0, 0},
};

// The shape is written whether or not the run converges (the solution or the last iterate), but
// the scale only on convergence, so it must otherwise keep the sentinel.
TEST(WeibullShapeScale, Table) {
    for (const WeibullCase& c : kWeibullCases) {
        SCOPED_TRACE(c.name);
        double shape = kUntouched;
        double scale = kUntouched;
        const int32_t n = static_cast<int32_t>(c.sample.size());
        EXPECT_EQ(WeibullShapeScale(n, c.sample.data(), c.shift, shape, scale, c.tolerance, c.maxIterations),
                  c.converged);
        EXPECT_NEAR(shape, c.shape, c.accuracy * c.shape);
        if (c.converged) {
            EXPECT_NEAR(scale, c.scale, c.accuracy * c.scale);
        } else {
            EXPECT_EQ(scale, kUntouched);
        }
    }
}

// The first two calls must refuse before dereferencing the null sample; shift 1.0 equals the
// smallest value, so the shape is overwritten with NaN while the scale stays unwritten.
TEST(WeibullShapeScale, ImpossibleSamples) {
    const std::vector<double> x = {1, 2, 3, 4};
    double shape = kUntouched;
    double scale = kUntouched;
    // Nothing can be sized or read: nothing is written.
    EXPECT_FALSE(WeibullShapeScale(-1, nullptr, 0.0, shape, scale, 1e-10, 50));
    EXPECT_FALSE(WeibullShapeScale(kMaxSampleSize + 1, nullptr, 0.0, shape, scale, 1e-10, 50));
    EXPECT_EQ(shape, kUntouched);
    // A value at the shift makes the sums NaN: no convergence.
    EXPECT_FALSE(WeibullShapeScale(4, x.data(), 1.0, shape, scale, 1e-10, 50));
    EXPECT_TRUE(std::isnan(shape));
    EXPECT_EQ(scale, kUntouched);
}

// ---- The exports, called by pointer as a host calls them ----

class EndpointExports : public ::testing::Test {
protected:
    // If any export is missing, the fatal assertion in SetUp keeps the test body from running, so
    // the bodies call the pointers unchecked.
    void SetUp() override {
        estTriangular = testing::exported<EstTriangularFn>("EstTriangular");
        estWeibull = testing::exported<EstWeibullFn>("EstWeibull");
        maxCooke = testing::exported<CookeFn>("MaxCooke");
        shiftCooke = testing::exported<CookeFn>("ShiftCooke");
        ASSERT_TRUE(estTriangular && estWeibull && maxCooke && shiftCooke);
    }
    // Every argument goes by pointer, counts and scalars included, matching the exported C
    // signatures.
    EstTriangularFn* estTriangular = nullptr;
    EstWeibullFn* estWeibull = nullptr;
    CookeFn* maxCooke = nullptr;
    CookeFn* shiftCooke = nullptr;
};

// With the four-point weights, the lower end is 2 * 1 - (0.68359375 + 2 * 0.25390625 + 3 *
// 0.05859375 + 4 * 0.00390625) = 2 - 1.3828125 = 0.6171875, and the upper end is 8 - 3.6171875 =
// 4.3828125.
TEST_F(EndpointExports, CookeOnSortedAndUnsortedSamples) {
    const int32_t n = 4;
    const std::vector<double> up = {1, 2, 3, 4};
    const std::vector<double> down = {4, 3, 2, 1};
    EXPECT_EQ(shiftCooke(&n, up.data()), 0.6171875);
    EXPECT_EQ(maxCooke(&n, up.data()), 4.3828125);
    // Nothing is sorted: the weights meet the values in the order given.
    EXPECT_EQ(shiftCooke(&n, down.data()), 4.3828125);
    EXPECT_EQ(maxCooke(&n, down.data()), 0.6171875);
}

// Zero and negative counts give NaN without reading the null pointer.
TEST_F(EndpointExports, CookeCountsWithoutLimitAndWithoutValues) {
    for (int32_t n : {0, -1}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(std::isnan(shiftCooke(&n, nullptr)));
        EXPECT_TRUE(std::isnan(maxCooke(&n, nullptr)));
    }
    // No upper limit: 6000 values of an even grid on [0, 1].
    const int32_t n = 6000;
    std::vector<double> x(n);
    // The grid runs from 1/6001 to 6000/6001, so the estimates must reach just past each end
    // toward 0 and 1.
    for (int32_t i = 0; i < n; ++i) x[i] = (i + 1) / 6001.0;
    const double lower = shiftCooke(&n, x.data());
    const double upper = maxCooke(&n, x.data());
    EXPECT_LT(lower, x.front());
    EXPECT_NEAR(lower, 0.0, 1e-3);
    EXPECT_GT(upper, x.back());
    EXPECT_NEAR(upper, 1.0, 1e-3);
}

// The size limit comes first: 5001 values are refused before any is read
// (none is passed) or an output written; 5000 run.
TEST_F(EndpointExports, SizeLimit) {
    // The values cycle through 0.5 to 1.48, inside (0, 2) and above the zero shift, so both
    // estimators can succeed on the full sample.
    const double a = 0.0, b = 2.0, shift = 0.0, tol = 1e-8;
    const int32_t maxit = 200;
    std::vector<double> x(kMaxSampleSize);
    for (int32_t i = 0; i < kMaxSampleSize; ++i) x[i] = 0.5 + (i % 50) * 0.02;
    // The oversized count is tried first with a null sample, which is only safe if the size check
    // precedes any read.
    for (int32_t n : {kMaxSampleSize + 1, kMaxSampleSize}) {
        SCOPED_TRACE(n);
        const bool accepted = n <= kMaxSampleSize;
        const double* sample = accepted ? x.data() : nullptr;
        double mode = kUntouched, shape = kUntouched, scale = kUntouched;
        EXPECT_EQ(estTriangular(&n, sample, &a, &b, &mode), accepted);
        EXPECT_EQ(mode != kUntouched, accepted);
        EXPECT_EQ(estWeibull(&n, sample, &shift, &shape, &scale, &tol, &maxit), accepted);
        EXPECT_EQ(shape != kUntouched && scale != kUntouched, accepted);
    }
}

// Three steps stop short: false is returned, the third iterate 2.4716... is written as the shape
// and the scale keeps its sentinel; 200 steps then converge and write both.
TEST_F(EndpointExports, WeibullWritesTheWorkingShapeOnlyWhenNotConverged) {
    const int32_t n = 4;
    const std::vector<double> x = {1, 2, 3, 4};
    const double shift = 0.0, tol = 1e-10;
    const int32_t three = 3;
    double shape = kUntouched, scale = kUntouched;
    EXPECT_FALSE(estWeibull(&n, x.data(), &shift, &shape, &scale, &tol, &three));
    EXPECT_NEAR(shape, 2.47165807656, 1e-10);
    EXPECT_EQ(scale, kUntouched);
    const int32_t many = 200;
    EXPECT_TRUE(estWeibull(&n, x.data(), &shift, &shape, &scale, &tol, &many));
    EXPECT_NEAR(shape, 2.4531969466321600507, 1e-9);
    EXPECT_NEAR(scale, 2.8286955458589509716, 1e-9);
}

}  // namespace
}  // namespace siminput
