// Gamma fits: the profiled likelihood and the Cramer-von Mises objective
// against references, the shape fit against the closed-form shape equation,
// the location checks and fallbacks, and recovery of the generating
// parameters through the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distributions/family_functions.h"
#include "engine/variates.h"
#include "estimation/moment_estimators.h"
#include "fitting/basic_fits_support.h"
#include "fitting/gamma_fits.h"

namespace siminput {
namespace {

using fittest::dense;
using fittest::exported;
using fittest::owned;
using fittest::point;
using Eigen::VectorXd;

using FitGam = int32_t(const int32_t*, const double*, double*, double*, double*);
using FitGamGiven = int32_t(const int32_t*, const double*, const double*, double*, double*);

const std::vector<double> kOneToFour = {1, 2, 3, 4};

TEST(GammaObjectivesTest, ValuesAndGradientsMatchReferences) {
    const VectorXd x = dense(fittest::referenceSample());
    FunGamML ml(6, x);
    FunGamCML cml(6, x, 0.5);
    FunGamCvM cvm(6, x);
    fittest::expectObjective(ml, point({0.5, 1.7}), 10.994829248348841,
                             {-1.3752515600341687, -0.70430400420177297}, 1e-12);
    fittest::expectObjective(cml, point({1.7}), 10.994829248348841, {-0.70430400420177297}, 1e-12);
    fittest::expectObjective(cvm, point({0.5, 1.7, 1.4}), 0.035626537314436083,
                             {-0.1874776228775492, -0.24053602152877947, -0.24182091706343964}, 1e-11);
}

TEST(GammaObjectivesTest, ValuesOnOneToFour) {
    const VectorXd x = dense(kOneToFour);
    FunGamML ml(4, x);
    FunGamCML cml(4, x, 0.0);
    fittest::expectObjective(cml, point({1.0}), 7.665163, {-1.821754}, 1e-6);
    fittest::expectObjective(ml, point({0.0, 1.0}), 7.665163, {-1.6, -1.821754}, 1e-6);
}

TEST(GammaObjectivesTest, GradientsAreTheDerivatives) {
    const VectorXd x = dense(fittest::referenceSample());
    FunGamML ml(6, x);
    FunGamCML cml(6, x, 0.5);
    FunGamCvM cvm(6, x);
    EXPECT_TRUE(fittest::gradientMatchesDifferences(ml, point({0.5, 1.7}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(cml, point({1.7}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(cvm, point({0.5, 1.7, 1.4}), 1e-6));
}

TEST(GammaObjectivesTest, LocationAboveTheFirstElementIsPenalised) {
    const VectorXd x = dense(kOneToFour);
    FunGamML ml(4, x);
    FunGamCML cml(4, x, 1.5);
    FunGamCvM cvm(4, x);
    fittest::expectPenalty(ml, point({1.5, 1.0}));
    fittest::expectPenalty(cml, point({1.0}));
    fittest::expectPenalty(cvm, point({1.5, 1.0, 1.0}));
    FunGamML one(1, x.head(1));
    fittest::expectPenalty(one, point({0.0, 1.0}));
}

TEST(GammaScaleTest, ProfileAndInvalidShapes) {
    EXPECT_EQ(GamScale(4, kOneToFour.data(), 0.0, 2.0), 10.0 / 8.0);
    EXPECT_EQ(GamScale(4, kOneToFour.data(), 0.0, 0.0), -1e14);
    EXPECT_EQ(GamScale(4, kOneToFour.data(), 0.0, -1.0), -1e14);
    EXPECT_EQ(GamScale(0, kOneToFour.data(), 0.0, 2.0), -1e14);
}

TEST(GammaShapeFitTest, AgreesWithTheShapeEquation) {
    double shape = 7.0, scale = 0.0;
    EXPECT_GE(FitGamCML(4, owned(kOneToFour), 0.0, shape, scale), 1);
    EXPECT_NEAR(shape, 4.2654, 1e-3);
    EXPECT_EQ(scale, 10.0 / (4.0 * shape));
    double rootShape = 0.0, rootScale = 0.0;
    ASSERT_TRUE(GammaShapeScale(4, kOneToFour.data(), 0.0, 1e-12, 100, rootShape, rootScale));
    // The solver stops on a projected gradient of 1e-5.
    EXPECT_NEAR(shape, rootShape, 1e-3);
    EXPECT_NEAR(scale, rootScale, 1e-3);
}

TEST(GammaShapeFitTest, RefusalsWriteNothing) {
    struct Row {
        int32_t n;
        double m;
    } rows[] = {{4, 1.5}, {4, 1.0}, {1, 0.0}, {0, 0.0}, {-2, 0.0}};  // 1.0: the location at x[0]
    for (const Row& r : rows) {
        double shape = -5.0, scale = -5.0;
        EXPECT_EQ(FitGamCML(r.n, owned(kOneToFour), r.m, shape, scale), -1);
        EXPECT_EQ(shape, -5.0);
        EXPECT_EQ(scale, -5.0);
    }
    double location = -5.0, shape = -5.0, scale = -5.0;
    EXPECT_EQ(FitGamML(1, owned({3}), location, shape, scale), -1);
    EXPECT_EQ(FitGamCvM(1, owned({3}), location, shape, scale), -1);
    EXPECT_EQ(location, -5.0);
}

TEST(GammaShapeFitTest, NestedFailureEndsTheLocationFits) {
    // Equal values: the Cooke location is the values themselves, the nested
    // shape fit ends on a NaN, and its code comes back with nothing written.
    for (auto fit : {FitGamML, FitGamCvM}) {
        double location = -5.0, shape = -5.0, scale = -5.0;
        double nestedShape = 1.0, nestedScale = -5.0;
        const int32_t nested = FitGamCML(3, owned({2, 2, 2}), 2.0, nestedShape, nestedScale);
        ASSERT_LT(nested, 0);
        EXPECT_EQ(fit(3, owned({2, 2, 2}), location, shape, scale, nullptr), nested);
        EXPECT_EQ(location, -5.0);
        EXPECT_EQ(shape, -5.0);
        EXPECT_EQ(scale, -5.0);
    }
}

TEST(GammaExportsTest, SizeLimitWritesNothing) {
    fittest::expectLocationFitsSizeLimit("FitGam");
}

// ---- recovery of the generating parameters -----------------------------------

class GammaRecoveryTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(GammaRecoveryTest, EveryMethod) {
    const int32_t n = GetParam();
    const double root = std::sqrt(static_cast<double>(n));
    const double m = 3.0, alpha = 2.5, beta = 1.5;
    const std::vector<double> x = fittest::drawSorted(n, [&] { return m + gammMT(alpha, beta); });
    const std::vector<double> before = x;
    const double truth = llGam(n, x.data(), m, alpha, beta);

    // Five asymptotic standard errors at the known location: for shape 2.5,
    // sd(shape) = sqrt(a / (a psi'(a) - 1)) / sqrt(n) = 3.33 / sqrt(n) and
    // sd(scale) = b sqrt(psi'(a) / (a psi'(a) - 1)) / sqrt(n) = 2.21 / sqrt(n).
    double shape = 1.0, scale = 0.0;
    ASSERT_GE(exported<FitGamGiven>("FitGamCML")(&n, x.data(), &m, &shape, &scale), 1);
    EXPECT_NEAR(shape, alpha, 5.0 * 3.33 / root);
    EXPECT_NEAR(scale, beta, 5.0 * 2.21 / root);
    EXPECT_GE(llGam(n, x.data(), m, shape, scale), truth);

    double location = 0.0;
    ASSERT_GE(exported<FitGam>("FitGamML")(&n, x.data(), &location, &shape, &scale), 1);
    EXPECT_NEAR(location, m, 12.0 / root);
    EXPECT_NEAR(shape, alpha, 25.0 * alpha / root);
    EXPECT_NEAR(scale, beta, 12.0 * beta / root);
    EXPECT_GE(llGam(n, x.data(), location, shape, scale), truth);

    // The minimum-distance location is far less precise than the likelihood's
    // (on the sample of 500 the smallest sum lies 0.8 below the truth), so
    // the fit is held to its sum: no larger than at the generating values.
    ASSERT_GE(exported<FitGam>("FitGamCvM")(&n, x.data(), &location, &shape, &scale), 1);
    EXPECT_NEAR(shape, alpha, 25.0 * alpha / root);
    EXPECT_NEAR(scale, beta, 12.0 * beta / root);
    FunGamCvM cvm(n, dense(x));
    VectorXd grad(3);
    EXPECT_LE(cvm(point({location, shape, scale}), grad), cvm(point({m, alpha, beta}), grad));

    EXPECT_EQ(x, before);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, GammaRecoveryTest, ::testing::Values(500, 5000));

}  // namespace
}  // namespace siminput
