// Triangular fits: the objectives against references, the given end points
// that are refused or penalised, and recovery of the generating parameters
// through the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distributions/family_functions.h"
#include "engine/variates.h"
#include "fitting/basic_fits_support.h"
#include "fitting/triangular_fits.h"

namespace siminput {
namespace {

using fittest::dense;
using fittest::exported;
using fittest::owned;
using fittest::point;
using Eigen::VectorXd;

using FitTri = int32_t(const int32_t*, const double*, double*, double*, double*);
using FitTriGiven = int32_t(const int32_t*, const double*, const double*, const double*, double*);

// Checks the three triangular objectives against fixed reference values and finite differences,
// and confirms that end points which do not enclose the sample are penalised. It then tests the
// mode-only fit with given end points through its return codes and the mode it writes. Finally it
// draws samples of 500 and 5000 and checks that each export recovers the generating minimum,
// maximum and mode within tolerances that shrink as one over the square root of the sample size.
// Output cells start at -5 so a test can tell when a fit wrote nothing.
const std::vector<double> kOneToFour = {1, 2, 3, 4};

TEST(TriangularObjectivesTest, ValuesAndGradientsMatchReferences) {
    const VectorXd x = dense(fittest::referenceSample());
    // The mode-only objective takes the end points 0.5 and 6.5 in its constructor, so its point
    // has one coordinate; the full likelihood and Cramer-von Mises points hold minimum, maximum
    // and mode in that order.
    FunTriCML cml(6, x, 0.5, 6.5);
    FunTriML ml(6, x);
    FunTriCvM cvm(6, x);
    // The mode-only gradient equals the mode component of the full likelihood gradient at the same
    // point, as the two references show.
    fittest::expectObjective(cml, point({2.8}), 4.4782157587218747, {0.49353701527614571}, 1e-13);
    fittest::expectObjective(ml, point({0.5, 6.5, 2.8}), 15.228772574090205,
                             {0.33850931677018634, -0.95949731243848891, 0.49353701527614571}, 1e-13);
    fittest::expectObjective(cvm, point({0.5, 6.5, 2.8}), 0.048684846011903693,
                             {0.076718219422277142, 0.018025999987872451, 0.070109522084883477}, 1e-13);
}

TEST(TriangularObjectivesTest, LikelihoodOnOneToFour) {
    FunTriML ml(4, dense(kOneToFour));
    // g receives the gradient, but only the value is checked here.
    VectorXd g(3);
    // 4 ln 5 + 4 ln 2.5 - 2 ln 2
    EXPECT_NEAR(ml(point({0.0, 5.0, 2.5}), g), 8.716620, 5e-7);
}

TEST(TriangularObjectivesTest, GradientsAreTheDerivatives) {
    const VectorXd x = dense(fittest::referenceSample());
    FunTriCML cml(6, x, 0.5, 6.5);
    FunTriML ml(6, x);
    FunTriCvM cvm(6, x);
    // Each analytic gradient is compared with finite differences at the same points used for the
    // references.
    EXPECT_TRUE(fittest::gradientMatchesDifferences(cml, point({2.8}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(ml, point({0.5, 6.5, 2.8}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(cvm, point({0.5, 6.5, 2.8}), 1e-6));
}

TEST(TriangularObjectivesTest, EndPointsThatDoNotEncloseTheSampleArePenalised) {
    const VectorXd x = dense(kOneToFour);
    // Minimum 2 lies above the first element 1, so enclosure fails at the bottom.
    FunTriCML above(4, x, 2.0, 5.0);
    // Maximum 3.5 lies below the last element 4, so enclosure fails at the top.
    FunTriCML below(4, x, 0.0, 3.5);
    FunTriML ml(4, x);
    FunTriCvM cvm(4, x);
    fittest::expectPenalty(above, point({2.5}));
    fittest::expectPenalty(below, point({2.5}));
    // 1.5 exceeds the first element and 3.9 falls short of the last, so each full objective is
    // penalised even though its mode lies inside.
    fittest::expectPenalty(ml, point({1.5, 5.0, 2.5}));
    fittest::expectPenalty(cvm, point({0.0, 3.9, 2.5}));
    // A single element is penalised even with enclosing end points 0 and 5.
    FunTriML one(1, x.head(1));
    fittest::expectPenalty(one, point({0.0, 5.0, 2.5}));
}

TEST(TriangularModeFitTest, GivenEndPoints) {
    struct Row {
        const char* name;
        double a, b;
        int32_t code;
        double mode;   // the mode written (-5: nothing)
    } rows[] = {
        // The start 2.5 balances the two pieces: the solver stops at once.
        {"Enclosing", 0.0, 5.0, 1, 2.5},
        // Every evaluation is penalised: -3, and the mode cell keeps the
        // clamped start of the search (no fallback is written).
        {"MinimumAboveSample", 2.0, 5.0, -3, 3.5},
        {"EqualEnds", 5.0, 5.0, -2, -5.0},
        {"ReversedEnds", 5.0, 0.0, -2, -5.0},
    };
    // Equal or reversed end points give -2 before any search and leave the -5 in the mode cell.
    for (const Row& r : rows) {
        double mode = -5.0;
        EXPECT_EQ(FitTriCML(4, owned(kOneToFour), r.a, r.b, mode), r.code) << r.name;
        EXPECT_EQ(mode, r.mode) << r.name;
    }
    double mode = -5.0;
    // One element gives -1 and leaves the mode unwritten.
    EXPECT_EQ(FitTriCML(1, owned({3}), 0.0, 5.0, mode), -1);
    EXPECT_EQ(mode, -5.0);
}

TEST(TriangularModeFitTest, ModeMovesTowardsTheData) {
    double mode = 0.0;
    // Four of the six values lie below 2, so the mode must stay below the start 2.5 while not
    // falling under the smallest value 1.0.
    EXPECT_GE(FitTriCML(6, owned({1.0, 1.1, 1.3, 1.6, 2.5, 3.9}), 0.0, 5.0, mode), 1);
    EXPECT_GE(mode, 1.0);
    EXPECT_LT(mode, 2.5);
}

TEST(TriangularFitsTest, EqualValuesAndTooFewWriteNothing) {
    double c[3] = {-5.0, -5.0, -5.0};
    // For both full fits, three equal values give -2 and a single value gives -1, and neither
    // writes any of the three cells.
    for (const char* name : {"FitTriML", "FitTriCvM"}) {
        const std::vector<double> x = {5, 5, 5};
        int32_t n = 3;
        EXPECT_EQ(exported<FitTri>(name)(&n, x.data(), &c[0], &c[1], &c[2]), -2) << name;
        n = 1;
        EXPECT_EQ(exported<FitTri>(name)(&n, x.data(), &c[0], &c[1], &c[2]), -1) << name;
        EXPECT_EQ(c[0], -5.0);
        EXPECT_EQ(c[1], -5.0);
        EXPECT_EQ(c[2], -5.0);
        fittest::expectSizeLimitWritesNothing(name, &c[0], &c[1], &c[2]);
    }
    const double a = 0.0, b = 2.0;
    // The CML export takes its end points as inputs, so only its mode cell is an output in the
    // size-limit check.
    fittest::expectSizeLimitWritesNothing("FitTriCML", &a, &b, &c[0]);
}

// ---- recovery of the generating parameters -----------------------------------

class TriangularRecoveryTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(TriangularRecoveryTest, EveryMethod) {
    const int32_t n = GetParam();
    // For n = 500 the mode window is 6 * 6 / 22.36, about 1.61, and the ML end point window about
    // 0.54; for 5000 they shrink to about 0.51 and 0.17.
    const double root = std::sqrt(static_cast<double>(n));
    const double a = 2.0, b = 8.0, c = 4.0;
    // triaMT gets (c - a)/(b - a) = (4 - 2)/(8 - 2) = 1/3 as its third argument; front and back
    // are then used as the sample extremes.
    const std::vector<double> x = fittest::drawSorted(n, [&] { return triaMT(a, b, (c - a) / (b - a)); });
    const std::vector<double> before = x;
    // The CML and ML fits must reach or beat this likelihood, since each maximises the likelihood
    // over a set that contains the generating parameters.
    const double truth = llTri(n, x.data(), a, b, c);

    double mode = 0.0;
    ASSERT_GE(exported<FitTriGiven>("FitTriCML")(&n, x.data(), &a, &b, &mode), 1);
    EXPECT_NEAR(mode, c, 6.0 * (b - a) / root);
    EXPECT_GE(llTri(n, x.data(), a, b, mode), truth);

    double minimum = 0.0, maximum = 0.0;
    ASSERT_GE(exported<FitTri>("FitTriML")(&n, x.data(), &minimum, &maximum, &mode), 1);
    // The ML end points must lie strictly beyond both sample extremes, in line with the penalty on
    // end points that do not enclose the data.
    EXPECT_LT(minimum, x.front());
    EXPECT_GT(maximum, x.back());
    EXPECT_NEAR(minimum, a, 2.0 * (b - a) / root);
    EXPECT_NEAR(maximum, b, 2.0 * (b - a) / root);
    EXPECT_NEAR(mode, c, 6.0 * (b - a) / root);
    EXPECT_GE(llTri(n, x.data(), minimum, maximum, mode), truth);

    // The CvM end points get a wider window, 4 rather than 2 range widths over root, and no
    // likelihood check, since they minimise a different objective.
    ASSERT_GE(exported<FitTri>("FitTriCvM")(&n, x.data(), &minimum, &maximum, &mode), 1);
    EXPECT_NEAR(minimum, a, 4.0 * (b - a) / root);
    EXPECT_NEAR(maximum, b, 4.0 * (b - a) / root);
    EXPECT_NEAR(mode, c, 6.0 * (b - a) / root);

    // No export may alter the caller's sample.
    EXPECT_EQ(x, before);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, TriangularRecoveryTest, ::testing::Values(500, 5000));

}  // namespace
}  // namespace siminput
