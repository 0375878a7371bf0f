// Exponential, uniform and normal fits: the objectives against 50-digit
// references, the closed-form estimates, the edge cases of the starting
// values, and recovery of the generating parameters through the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distributions/family_functions.h"
#include "engine/variates.h"
#include "fitting/basic_fits_support.h"
#include "fitting/exp_uni_nor_fits.h"

namespace siminput {
namespace {

using fittest::dense;
using fittest::exported;
using fittest::owned;
using fittest::point;
using Eigen::VectorXd;

using Fit2 = int32_t(const int32_t*, const double*, double*, double*);
using FitGivenLocation = int32_t(const int32_t*, const double*, const double*, double*);

// Each objective is evaluated on the six-value reference sample at one point, and its value and
// gradient are compared with the references; the normal objective gets the looser tolerance 1e-12.
TEST(ExpUniNorObjectivesTest, ValuesAndGradientsMatchReferences) {
    const VectorXd x = dense(fittest::referenceSample());
    FunExpCvM exp(6, x);
    FunUniCvM uni(6, x);
    FunNorCvM nor(6, x);
    fittest::expectObjective(exp, point({0.8, 0.45}), 0.046927878191774793,
                             {-0.21544463601862288, 0.59102052180154761}, 1e-13);
    fittest::expectObjective(uni, point({0.9, 6.4}), 0.067929292929292929,
                             {0.11735537190082645, 0.067768595041322314}, 1e-13);
    fittest::expectObjective(nor, point({3.0, 2.5}), 0.01384459155811535,
                             {0.014135521739224812, -0.0064075442970141579}, 1e-12);
}

// The same three points as the reference test are used, so a gradient that matches the references
// is also checked against finite differences of the value within 1e-6.
TEST(ExpUniNorObjectivesTest, GradientsAreTheDerivatives) {
    const VectorXd x = dense(fittest::referenceSample());
    FunExpCvM exp(6, x);
    FunUniCvM uni(6, x);
    FunNorCvM nor(6, x);
    EXPECT_TRUE(fittest::gradientMatchesDifferences(exp, point({0.8, 0.45}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(uni, point({0.9, 6.4}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(nor, point({3.0, 2.5}), 1e-6));
}

// The uniform objective is penalised at (3, 3) and (4, 3), where the first parameter is not below
// the second; then every objective built on one value is penalised at a point that is accepted on
// six values.
TEST(ExpUniNorObjectivesTest, DomainTests) {
    const VectorXd x = dense(fittest::referenceSample());
    FunUniCvM uni(6, x);
    fittest::expectPenalty(uni, point({3.0, 3.0}));
    fittest::expectPenalty(uni, point({4.0, 3.0}));
    FunExpCvM exp1(1, x.head(1));
    FunUniCvM uni1(1, x.head(1));
    FunNorCvM nor1(1, x.head(1));
    fittest::expectPenalty(exp1, point({0.8, 0.45}));
    fittest::expectPenalty(uni1, point({0.9, 6.4}));
    fittest::expectPenalty(nor1, point({3.0, 2.5}));
}

// The location is the smallest value and the rate is 1 / (mean - location): for 1, 2, 3, 4 the
// mean is 2.5, so the rate is 1 / 1.5 = 4/6.
TEST(ExponentialClosedFormTest, MaximumLikelihood) {
    struct Row {
        std::vector<double> x;
        int32_t code;
        double location, rate;
    } rows[] = {
        {{1, 2, 3, 4}, 1, 1.0, 4.0 / 6.0},
        {{2, 2, 2}, 1, 2.0, 1e14},  // no spread: the degenerate rate
        {{7}, -1, -5.0, -5.0},      // too few values: nothing written
    };
    for (const Row& r : rows) {
        // Outputs start at -5 so that a refusal, which writes nothing, shows as -5 in the row.
        double location = -5.0, rate = -5.0;
        EXPECT_EQ(FitExpML(static_cast<int32_t>(r.x.size()), owned(r.x), location, rate), r.code);
        EXPECT_EQ(location, r.location);
        EXPECT_EQ(rate, r.rate);
    }
}

// With the location given, the rate is 1 / (mean - m): m = 0 gives 1 / 2.5 = 0.4 and m = 1 gives 1
// / 1.5. A location above x[0] returns -2, and one value returns -1.
TEST(ExponentialClosedFormTest, GivenLocation) {
    const std::vector<double> x = {1, 2, 3, 4};
    struct Row {
        int32_t n;
        double m;
        int32_t code;
        double rate;
    } rows[] = {
        {4, 0.0, 1, 0.4},
        {4, 1.0, 1, 4.0 / 6.0},  // at the first element
        {4, 1.5, -2, -5.0},      // above it: nothing written
        {1, 0.0, -1, -5.0},
    };
    for (const Row& r : rows) {
        double rate = -5.0;
        EXPECT_EQ(FitExpCML(r.n, owned(x), r.m, rate), r.code);
        EXPECT_EQ(rate, r.rate);
    }
    // When every value equals the given location, the mean minus m is zero and the degenerate rate
    // 1e14 is written.
    double rate = 0.0;
    EXPECT_EQ(FitExpCML(3, owned({2, 2, 2}), 2.0, rate), 1);
    EXPECT_EQ(rate, 1e14);
}

TEST(ExpUniNorCvMTest, StartingValueEdgeCases) {
    double a = -5.0, b = -5.0;
    EXPECT_EQ(FitUniCvM(3, owned({5, 5, 5}), a, b), -2);  // both Cooke end points are 5
    EXPECT_EQ(a, -5.0);
    EXPECT_EQ(b, -5.0);

    // One value is below the minimum size, so the code is -1 and both outputs keep -5.
    EXPECT_EQ(FitNorCvM(1, owned({5}), a, b), -1);
    EXPECT_EQ(a, -5.0);
    EXPECT_EQ(b, -5.0);

    // Two equal values: the starting variance 0 lies below the bound 1e-7; the
    // solver clamps it, where the gradient vanishes.
    EXPECT_EQ(FitNorCvM(2, owned({3, 3}), a, b), 1);
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 1e-7);

    // The exponential starts at m = x[0], above its bound, and is clamped.
    FitStats stats;
    // A success returns the iteration count, at least 1; the fitted location stays at least 1e-7
    // below the smallest value, and the solver status is 0.
    EXPECT_GE(FitExpCvM(4, owned({1, 2, 3, 4}), a, b, &stats), 1);
    EXPECT_LE(a, 1.0 - 1e-7);
    EXPECT_GT(b, 0.0);
    EXPECT_EQ(stats.status, 0);
}

// Each two-output export, and the given-location export with m as its input, must leave its
// outputs at -5 when the sample is over the size limit.
TEST(ExpUniNorExportsTest, SizeLimitWritesNothing) {
    double c[2] = {-5.0, -5.0};
    const double m = 0.0;
    for (const char* name : {"FitExpML", "FitExpCvM", "FitUniCvM", "FitNorCvM"}) {
        fittest::expectSizeLimitWritesNothing(name, &c[0], &c[1]);
    }
    fittest::expectSizeLimitWritesNothing("FitExpCML", &m, &c[0]);
}

// ---- recovery of the generating parameters -----------------------------------

class ExpUniNorRecoveryTest : public ::testing::TestWithParam<int32_t> {
protected:
    // Fits `x` through the export and checks the caller's sample is unchanged.
    static int32_t fit(const char* name, const std::vector<double>& x, double& c1, double& c2) {
        // The export receives the sample through a pointer, so a copy taken beforehand shows
        // whether the caller's values were changed.
        const std::vector<double> before = x;
        const int32_t n = static_cast<int32_t>(x.size());
        const int32_t code = exported<Fit2>(name)(&n, x.data(), &c1, &c2);
        EXPECT_EQ(x, before) << name;
        return code;
    }
};

// The exponential draws have location 2 and rate 0.5. The rate tolerance 4 rate / sqrt(n) is about
// 0.089 at n = 500, and the location, being the smallest draw, lies at or above m and within 10 /
// (n rate) = 0.04 of it.
TEST_P(ExpUniNorRecoveryTest, Exponential) {
    const int32_t n = GetParam();
    const double root = std::sqrt(static_cast<double>(n));
    const double m = 2.0, rate = 0.5;
    const std::vector<double> x = fittest::drawSorted(n, [&] { return m + expoMT(1.0 / rate); });

    double location = 0.0, r = 0.0;
    ASSERT_EQ(fit("FitExpML", x, location, r), 1);
    EXPECT_EQ(location, x[0]);
    EXPECT_GE(location, m);
    EXPECT_LE(location - m, 10.0 / (n * rate));
    EXPECT_NEAR(r, rate, 4.0 * rate / root);
    EXPECT_GE(llExp(n, x.data(), location, r), llExp(n, x.data(), m, rate));

    const int32_t N = n;
    ASSERT_EQ(exported<FitGivenLocation>("FitExpCML")(&N, x.data(), &m, &r), 1);
    EXPECT_NEAR(r, rate, 4.0 * rate / root);

    // The Cramer-von Mises fit is held to 6 / (rate sqrt(n)) on the location and must give a sum
    // no larger than at the generating values.
    ASSERT_GE(fit("FitExpCvM", x, location, r), 1);
    EXPECT_NEAR(location, m, 6.0 / (rate * root));
    EXPECT_NEAR(r, rate, 6.0 * rate / root);
    FunExpCvM objective(n, dense(x));
    VectorXd g(2);
    EXPECT_LE(objective(point({location, r}), g), objective(point({m, rate}), g));
}

// The fitted ends must enclose every draw; the tolerance 3 (b - a) / sqrt(n) is about 0.40 at n =
// 500.
TEST_P(ExpUniNorRecoveryTest, Uniform) {
    const int32_t n = GetParam();
    const double root = std::sqrt(static_cast<double>(n));
    const double a = 1.0, b = 4.0;
    const std::vector<double> x = fittest::drawSorted(n, [&] { return unifMT(a, b); });
    double lower = 0.0, upper = 0.0;
    ASSERT_GE(fit("FitUniCvM", x, lower, upper), 1);
    EXPECT_LT(lower, x.front());
    EXPECT_GT(upper, x.back());
    EXPECT_NEAR(lower, a, 3.0 * (b - a) / root);
    EXPECT_NEAR(upper, b, 3.0 * (b - a) / root);
    FunUniCvM objective(n, dense(x));
    VectorXd g(2);
    EXPECT_LE(objective(point({lower, upper}), g), objective(point({a - 1e-9, b + 1e-9}), g));
}

// The variance tolerance 6 sigma^2 sqrt(2) / sqrt(n) is about 1.52 at n = 500 and 0.48 at n =
// 5000.
TEST_P(ExpUniNorRecoveryTest, Normal) {
    const int32_t n = GetParam();
    const double root = std::sqrt(static_cast<double>(n));
    const double mu = 10.0, sigma = 2.0;
    const std::vector<double> x = fittest::drawSorted(n, [&] { return normMT(mu, sigma); });
    double mean = 0.0, variance = 0.0;
    ASSERT_GE(fit("FitNorCvM", x, mean, variance), 1);
    EXPECT_NEAR(mean, mu, 5.0 * sigma / root);
    EXPECT_NEAR(variance, sigma * sigma, 6.0 * sigma * sigma * std::sqrt(2.0) / root);
    // The search follows a gradient that is not the derivative of W^2, so it
    // ends where that gradient vanishes, not at the W^2 minimum: no
    // comparison with W^2 at the truth here.
}

// Every recovery test runs at 500 and 5000 draws; each tolerance shrinks with 1 / sqrt(n).
INSTANTIATE_TEST_SUITE_P(SampleSizes, ExpUniNorRecoveryTest, ::testing::Values(500, 5000));

}  // namespace
}  // namespace siminput
