// Weibull fits: the shape iteration at a given location, the profiled
// likelihood and the Cramer-von Mises objective against references, the
// non-converging starts, and recovery of the generating parameters through
// the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distributions/family_functions.h"
#include "engine/variates.h"
#include "fitting/basic_fits_support.h"
#include "fitting/weibull_fits.h"

namespace siminput {
namespace {

using fittest::dense;
using fittest::exported;
using fittest::owned;
using fittest::point;
using Eigen::VectorXd;

using FitWei = int32_t(const int32_t*, const double*, double*, double*, double*);
using FitWeiGiven = int32_t(const int32_t*, const double*, const double*, double*, double*);

// Checks the Weibull likelihood and Cramer-von Mises objectives against reference values and
// finite differences, and confirms that a location above the first element is penalised. It checks
// the rate at a given location and shape, with its refusals, and runs the shape iteration at a
// fixed location through a table of cases that either converge at a known pass or give -4. The
// location fits must write nothing on failing input. Samples of 500 and 5000 from known parameters
// must then be recovered by each export within tolerances shrinking as one over root n. Outputs
// start at -5 so untouched cells show.
const std::vector<double> kOneToFour = {1, 2, 3, 4};

TEST(WeibullObjectivesTest, ValuesAndGradientsMatchReferences) {
    const VectorXd x = dense(fittest::referenceSample());
    // The likelihood point holds location and shape only, while the Cramer-von Mises point adds
    // the rate as a third coordinate.
    FunWeiML ml(6, x);
    FunWeiCvM cvm(6, x);
    fittest::expectObjective(ml, point({0.7, 1.6}), 15.391059298813933,
                             {-0.49475681517489178, 0.056834348208434846}, 1e-12);
    fittest::expectObjective(cvm, point({0.7, 1.6, 0.35}), 0.0066571663560899934,
                             {0.05805223222078136, 0.039803190776015407, -0.21959993853415564}, 1e-12);
    EXPECT_TRUE(fittest::gradientMatchesDifferences(ml, point({0.7, 1.6}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(cvm, point({0.7, 1.6, 0.35}), 1e-6));
}

TEST(WeibullObjectivesTest, LocationAboveTheFirstElementIsPenalised) {
    const VectorXd x = dense(kOneToFour);
    FunWeiML ml(4, x);
    FunWeiCvM cvm(4, x);
    // Location 1.5 exceeds the first element 1, so both objectives are penalised; a single element
    // is penalised even at location 0.
    fittest::expectPenalty(ml, point({1.5, 1.0}));
    fittest::expectPenalty(cvm, point({1.5, 1.0, 1.0}));
    FunWeiML one(1, x.head(1));
    fittest::expectPenalty(one, point({0.0, 1.0}));
}

TEST(WeibullRateTest, ProfileAndRefusals) {
    // Location 0, shape 1: (10/4)^-1.
    EXPECT_EQ(WeiRate(4, kOneToFour.data(), 0.0, 1.0), std::pow(2.5, -1.0));
    EXPECT_EQ(WeiRate(4, kOneToFour.data(), 1.0, 1.0), std::pow(1.5, -1.0));  // x[0] = m adds 0
    EXPECT_EQ(WeiRate(4, kOneToFour.data(), 1.5, 1.0), -1e14);               // an element below m
    // A shape of 0 and an empty sample hit the same -1e14 refusal as an element below the
    // location, so a caller must test for that value before using the rate.
    EXPECT_EQ(WeiRate(4, kOneToFour.data(), 0.0, 0.0), -1e14);
    EXPECT_EQ(WeiRate(0, kOneToFour.data(), 0.0, 1.0), -1e14);
}

struct IterationCase {
    const char* name;
    std::vector<double> x;
    double m;
    int32_t code;  // the converging pass, or -4
    double shape;
    double rate;
};

class WeibullIterationTest : public ::testing::TestWithParam<IterationCase> {};

TEST_P(WeibullIterationTest, ShapeAndRate) {
    const IterationCase& c = GetParam();
    double shape = -5.0, rate = -5.0;
    // The return is the pass at which the shape iteration converged, or -4 when it did not.
    const int32_t code = FitWeiCML(static_cast<int32_t>(c.x.size()), owned(c.x), c.m, shape, rate);
    EXPECT_EQ(code, c.code);
    // Shape and rate are compared only for converging cases; failing cases must leave the rate at
    // -5.
    if (c.code >= 0) {
        EXPECT_NEAR(shape, c.shape, 1e-6);
        EXPECT_NEAR(rate, c.rate, 1e-6);
    } else {
        EXPECT_EQ(rate, -5.0);  // never written without convergence
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeibullIterationTest,
    // |alpha - d| falls by about a factor 4 a pass near the end: pass 18.
    ::testing::Values(IterationCase{"LocationZero", {1, 2, 3, 4}, 0.0, 18, 2.453197, 0.353520},
                      IterationCase{"LocationHalf", {1, 2, 3, 4}, 0.5, 18, 1.825485, 0.444841},
                      // n U - L T vanishes: the shape climbs until it overflows.
                      IterationCase{"EqualValues", {2, 2, 2}, 0.0, -4, 0.0, 0.0},
                      IterationCase{"LocationAtAnElement", {1, 2, 3, 4}, 1.0, -4, 0.0, 0.0},
                      IterationCase{"OneValue", {2}, 0.0, -4, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<IterationCase>& info) { return info.param.name; });

TEST(WeibullIterationTest, NoSampleWritesNothing) {
    // Zero and negative sizes give -1 before any pass, leaving shape and rate untouched.
    for (int32_t n : {0, -3}) {
        double shape = -5.0, rate = -5.0;
        EXPECT_EQ(FitWeiCML(n, owned(kOneToFour), 0.0, shape, rate), -1);
        EXPECT_EQ(shape, -5.0);
        EXPECT_EQ(rate, -5.0);
    }
}

TEST(WeibullLocationFitsTest, NonConvergingStartWritesNothing) {
    for (const char* name : {"FitWeiML", "FitWeiCvM"}) {
        // Equal values keep the start from converging, so both location fits give -4 with all
        // three cells untouched, while a single value gives -1.
        const std::vector<double> x = {2, 2, 2};
        const int32_t n = 3;
        double c[3] = {-5.0, -5.0, -5.0};
        EXPECT_EQ(exported<FitWei>(name)(&n, x.data(), &c[0], &c[1], &c[2]), -4) << name;
        EXPECT_EQ(c[0], -5.0);
        EXPECT_EQ(c[1], -5.0);
        EXPECT_EQ(c[2], -5.0);
        const int32_t one = 1;
        EXPECT_EQ(exported<FitWei>(name)(&one, x.data(), &c[0], &c[1], &c[2]), -1) << name;
    }
}

TEST(WeibullExportsTest, SizeLimitWritesNothing) {
    fittest::expectLocationFitsSizeLimit("FitWei");
}

// ---- recovery of the generating parameters -----------------------------------

class WeibullRecoveryTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(WeibullRecoveryTest, EveryMethod) {
    const int32_t n = GetParam();
    const double root = std::sqrt(static_cast<double>(n));
    // For n = 500 root is about 22.36: the given-location shape window is 4 * 1.8 / 22.36, about
    // 0.32, and the location window is 8 / (0.5 * 22.36), about 0.72.
    const double m = 1.0, alpha = 1.8, lambda = 0.5;
    const std::vector<double> x = fittest::drawSorted(n, [&] { return m + weibMT(alpha, lambda); });
    const std::vector<double> before = x;
    const double truth = llWei(n, x.data(), m, alpha, lambda);

    double shape = 0.0, rate = 0.0;
    // Unlike the location fits, a result of 0 is accepted here.
    ASSERT_GE(exported<FitWeiGiven>("FitWeiCML")(&n, x.data(), &m, &shape, &rate), 0);
    EXPECT_NEAR(shape, alpha, 4.0 * alpha / root);
    EXPECT_NEAR(rate, lambda, 4.0 * lambda / root);
    // Shape and rate fitted at the true location maximise the likelihood over a set holding the
    // generating pair, so the fitted likelihood cannot fall below the truth.
    EXPECT_GE(llWei(n, x.data(), m, shape, rate), truth);

    double location = 0.0;
    ASSERT_GE(exported<FitWei>("FitWeiML")(&n, x.data(), &location, &shape, &rate), 1);
    EXPECT_NEAR(location, m, 8.0 / (lambda * root));
    // Freeing the location widens the shape and rate windows to 15 and 10 relative widths over
    // root.
    EXPECT_NEAR(shape, alpha, 15.0 * alpha / root);
    EXPECT_NEAR(rate, lambda, 10.0 * lambda / root);
    EXPECT_GE(llWei(n, x.data(), location, shape, rate), truth);

    ASSERT_GE(exported<FitWei>("FitWeiCvM")(&n, x.data(), &location, &shape, &rate), 1);
    EXPECT_NEAR(location, m, 8.0 / (lambda * root));
    EXPECT_NEAR(shape, alpha, 15.0 * alpha / root);
    EXPECT_NEAR(rate, lambda, 10.0 * lambda / root);
    // The CvM fit is judged on its own objective: its value at the fit must not exceed its value
    // at the generating parameters.
    FunWeiCvM objective(n, dense(x));
    VectorXd g(3);
    EXPECT_LE(objective(point({location, shape, rate}), g), objective(point({m, alpha, lambda}), g));

    // The exports must leave the caller's sample exactly as drawn.
    EXPECT_EQ(x, before);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, WeibullRecoveryTest, ::testing::Values(500, 5000));

}  // namespace
}  // namespace siminput
