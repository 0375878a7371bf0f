// Distribution functions, the gamma, beta and triangular densities, the
// triangular log-likelihood over a sample and the NaN test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "NumericLimits.h"
#include "core/nan_test.h"
#include "distributions/family_functions.h"
#include "fungammabeta.h"
#include "normal.h"

namespace siminput {
namespace {

// Tolerances below are small multiples of this, so a row allows a few units of rounding on values
// near 1.
constexpr double kEps = kMachineEpsilon;
// 1 - e^-1 is the value several families reach at the same point: gamma with shape 1 and scale 1
// at 1, chi-square with 2 degrees of freedom at 2, and Weibull at rate times x equal to 1, e.g.
// weibullAc(2, 2, 0.5) where 0.5 * 2 = 1.
const double kOneMinusInvE = 1.0 - std::exp(-1.0);

// One table row: the call is evaluated when the table is built, before any test runs, and the test
// only compares the stored result.
struct Case {
    const char* what;
    double value;
    double expected;
    double tolerance;  // absolute; 0 asks for the exact double
};

// Each row of kValues becomes its own test instance, so a failure names the row through its label.
class DistributionValue : public ::testing::TestWithParam<Case> {};

TEST_P(DistributionValue, Matches) {
    const Case& c = GetParam();
    // EXPECT_EQ compares doubles with ==, so a -0.0 result still meets a 0.0 expectation.
    if (c.tolerance == 0.0) {
        EXPECT_EQ(c.value, c.expected) << c.what;
    } else {
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
    }
}

// Exact rows are worked by hand. For the triangle on [0, 4] with mode 1, the rising side gives (x
// - a)^2 / ((b - a)(c - a)) = 0.25 / 4 = 0.0625, and the falling side gives 1 - (b - x)^2 / ((b -
// a)(b - c)) = 1 - 4/12. DensityBet(0.25, 2, 3) is 12 * 0.25 * 0.75^2 = 1.6875. The hazard rows
// fit (rate * y)^shape, e.g. weibullHazard(4, 0.5, 1) = 4^0.5 = 2. Out-of-support x and
// nonpositive parameters clip to 0 or 1.
const Case kValues[] = {
    {"betaAc(0.5, 2, 2)", betaAc(0.5, 2.0, 2.0), 0.5, 4 * kEps},
    {"betaAc(0.25, 2, 3)", betaAc(0.25, 2.0, 3.0), 0.26171875, 4 * kEps},
    {"betaAc(1, 2, 2)", betaAc(1.0, 2.0, 2.0), 1.0, 0.0},
    {"betaAc(1.5, 2, 2)", betaAc(1.5, 2.0, 2.0), 1.0, 0.0},
    {"betaAc(0, 2, 2)", betaAc(0.0, 2.0, 2.0), 0.0, 0.0},
    {"betaAc(0.5, 0, 2)", betaAc(0.5, 0.0, 2.0), 0.0, 0.0},
    {"betaAc(0.5, 2, -1)", betaAc(0.5, 2.0, -1.0), 0.0, 0.0},
    {"betaAc(0.5, 4000, 4000) quadrature", betaAc(0.5, 4000.0, 4000.0), 0.5, 1e-11},
    {"chiAc(2, 2) = exponential with mean 2", chiAc(2.0, 2.0), kOneMinusInvE, 4 * kEps},
    {"chiAc(3.84, 1)", chiAc(3.841458820694124, 1.0), 0.95, 1e-13},
    {"chiAc(-1, 2)", chiAc(-1.0, 2.0), 0.0, 0.0},
    {"chiAc(1, 0)", chiAc(1.0, 0.0), 0.0, 0.0},
    {"chiAc(7.5, 3) = gammaAc(7.5, 1.5, 2)", chiAc(7.5, 3.0), gammaAc(7.5, 1.5, 2.0), 0.0},
    {"gammaAc(1, 1, 1)", gammaAc(1.0, 1.0, 1.0), kOneMinusInvE, 4 * kEps},
    {"gammaAc(6, 2, 3) scale", gammaAc(6.0, 2.0, 3.0), 1.0 - 3.0 * std::exp(-2.0), 8 * kEps},
    {"gammaAc(0, 1, 1)", gammaAc(0.0, 1.0, 1.0), 0.0, 0.0},
    {"gammaAc(1, 1, 0)", gammaAc(1.0, 1.0, 0.0), 0.0, 0.0},
    {"gammaAc(5, 150, 1) quadrature, near 0", gammaAc(5.0, 150.0, 1.0), 0.0, 1e-100},
    {"gammaAc(300, 150, 1) quadrature, far upper tail", gammaAc(300.0, 150.0, 1.0), 1.0, 0.0},
    {"gammaAc(+inf, 2, 1)", gammaAc(kInfinity, 2.0, 1.0), 1.0, 0.0},
    {"johUAc(0, 0, 1)", johUAc(0.0, 0.0, 1.0), 0.5, 0.0},
    {"johUAc(sinh 1.96, 0, 1)", johUAc(std::sinh(1.96), 0.0, 1.0), NorAc(1.96, 0.0, 1.0), 4 * kEps},
    {"johUAc(sinh 1, 1, 2)", johUAc(std::sinh(1.0), 1.0, 2.0), 0.5, 4 * kEps},
    {"johUAc(1, 0, 0) step", johUAc(1.0, 0.0, 0.0), 1.0, 0.0},
    {"johUAc(-1, 0, 0) step", johUAc(-1.0, 0.0, 0.0), 0.0, 0.0},
    {"triAc(0, 0, 4, 1) at a", triAc(0.0, 0.0, 4.0, 1.0), 0.0, 0.0},
    {"triAc(4, 0, 4, 1) at b", triAc(4.0, 0.0, 4.0, 1.0), 1.0, 0.0},
    {"triAc(1, 0, 4, 1) at the mode", triAc(1.0, 0.0, 4.0, 1.0), 0.25, 0.0},
    {"triAc(0.5, 0, 4, 1) rising side", triAc(0.5, 0.0, 4.0, 1.0), 0.0625, 0.0},
    {"triAc(2, 0, 4, 1) falling side", triAc(2.0, 0.0, 4.0, 1.0), 1.0 - 4.0 / 12.0, 0.0},
    {"triAc(-1, 0, 4, 1)", triAc(-1.0, 0.0, 4.0, 1.0), 0.0, 0.0},
    {"triAc(5, 0, 4, 1)", triAc(5.0, 0.0, 4.0, 1.0), 1.0, 0.0},
    {"weibullAc(1, 1, 1)", weibullAc(1.0, 1.0, 1.0), kOneMinusInvE, 0.0},
    {"weibullAc(2, 2, 0.5) takes a rate", weibullAc(2.0, 2.0, 0.5), kOneMinusInvE, 0.0},
    {"weibullAc(0, 2, 1)", weibullAc(0.0, 2.0, 1.0), 0.0, 0.0},
    {"weibullAc(1, 0, 1)", weibullAc(1.0, 0.0, 1.0), 0.0, 0.0},
    {"weibullAc(1, 1, -1)", weibullAc(1.0, 1.0, -1.0), 0.0, 0.0},
    {"densityGam(1, 1, 1)", densityGam(1.0, 1.0, 1.0), std::exp(-1.0), 2 * kEps},
    {"densityGam(2, 3, 0.5)", densityGam(2.0, 3.0, 0.5), 16.0 * std::exp(-4.0), 8 * kEps},
    {"densityGam(0, 1, 1)", densityGam(0.0, 1.0, 1.0), 0.0, 0.0},
    {"densityGam(1, -1, 1)", densityGam(1.0, -1.0, 1.0), 0.0, 0.0},
    {"DensityBet(0.5, 1, 1)", DensityBet(0.5, 1.0, 1.0), 1.0, 2 * kEps},
    {"DensityBet(0.25, 2, 3)", DensityBet(0.25, 2.0, 3.0), 1.6875, 8 * kEps},
    {"DensityBet(1, 2, 2)", DensityBet(1.0, 2.0, 2.0), 0.0, 0.0},
    {"DensityBet(0, 2, 2)", DensityBet(0.0, 2.0, 2.0), 0.0, 0.0},
    {"DensityBet(0.5, 0, 2)", DensityBet(0.5, 0.0, 2.0), 0.0, 0.0},
    {"DensityTri(1, 0, 4, 1) peak", DensityTri(1.0, 0.0, 4.0, 1.0), 0.5, 0.0},
    {"DensityTri(0.5, 0, 4, 1) rising", DensityTri(0.5, 0.0, 4.0, 1.0), 0.25, 0.0},
    {"DensityTri(0, 0, 4, 1) at a", DensityTri(0.0, 0.0, 4.0, 1.0), 0.0, 0.0},
    {"DensityTri(4, 0, 4, 1) at b", DensityTri(4.0, 0.0, 4.0, 1.0), 0.0, 0.0},
    {"DensityTri(2, 0, 4, 0) mode at a", DensityTri(2.0, 0.0, 4.0, 0.0), 0.25, 0.0},
    {"DensityTri(2, 0, 4, 4) mode at b", DensityTri(2.0, 0.0, 4.0, 4.0), 0.25, 0.0},
    {"uniformCdf(1, 1, 3) at a", uniformCdf(1.0, 1.0, 3.0), 0.0, 0.0},
    {"uniformCdf(2.5, 1, 3)", uniformCdf(2.5, 1.0, 3.0), 0.75, 0.0},
    {"uniformCdf(3, 1, 3) at b", uniformCdf(3.0, 1.0, 3.0), 1.0, 0.0},
    {"uniformCdf(4, 1, 3) not clipped", uniformCdf(4.0, 1.0, 3.0), 1.5, 0.0},
    {"exponentialHazard(3, 0.5)", exponentialHazard(3.0, 0.5), 1.5, 0.0},
    {"weibullHazard(2, 2, 0.5) takes a rate", weibullHazard(2.0, 2.0, 0.5), 1.0, 0.0},
    {"weibullHazard(4, 0.5, 1)", weibullHazard(4.0, 0.5, 1.0), 2.0, 0.0},
    {"survivalOfHazard(0)", survivalOfHazard(0.0), 1.0, 0.0},
    {"survivalOfHazard(1)", survivalOfHazard(1.0), std::exp(-1.0), 0.0},
};

// The instances are generated at gtest's registration from the statically built kValues array.
INSTANTIATE_TEST_SUITE_P(Table, DistributionValue, ::testing::ValuesIn(kValues));

// Parameter tests keep the special functions away from their refusals: no
// report is printed, whatever the parameters.
TEST(DistributionFunctions, NeverReport) {
    ::testing::internal::CaptureStdout();
    // Every call here has a parameter outside its domain or an x outside the support, and each is
    // evaluated while stdout is captured, so any printed refusal would show in the capture.
    const double values[] = {
        betaAc(0.5, 0.0, 2.0), betaAc(-0.5, 2.0, 2.0), betaAc(2.0, 2.0, 2.0), gammaAc(-1.0, 2.0, 1.0),
        gammaAc(1.0, 0.0, 1.0), chiAc(1.0, -3.0), densityGam(1.0, 0.0, 1.0), DensityBet(0.5, -1.0, 1.0),
    };
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // betaAc with x = 2 clips to 1; every other call here clips to 0.
    for (double v : values) EXPECT_TRUE(v == 0.0 || v == 1.0);
}

// NaN in x or in any parameter passes through as NaN instead of being clipped to 0, unlike the
// zero or negative parameters above.
TEST(DistributionFunctions, NaNFlowsThrough) {
    EXPECT_TRUE(std::isnan(betaAc(kNaN, 2.0, 2.0)));
    EXPECT_TRUE(std::isnan(betaAc(0.5, kNaN, 2.0)));
    EXPECT_TRUE(std::isnan(gammaAc(kNaN, 2.0, 1.0)));
    EXPECT_TRUE(std::isnan(gammaAc(1.0, kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(gammaAc(1.0, 2.0, kNaN)));
    EXPECT_TRUE(std::isnan(chiAc(kNaN, 2.0)));
    EXPECT_TRUE(std::isnan(chiAc(1.0, kNaN)));
    EXPECT_TRUE(std::isnan(weibullAc(2.0, kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(densityGam(1.0, kNaN, 1.0)));
    EXPECT_EQ(chiAc(kInfinity, 3.0), 1.0);
}

// Samples 201 points from -50 to 50 in steps of 0.5; each must be no lower than the one before,
// and the far right must be close to 1.
TEST(DistributionFunctions, JohnsonSURises) {
    double last = 0.0;
    for (double x = -50.0; x <= 50.0; x += 0.5) {
        const double p = johUAc(x, 0.3, 0.8);
        EXPECT_GE(p, last) << x;
        last = p;
    }
    EXPECT_GT(last, 0.999);
}

// The hazards and the survival that the fits' objectives use give the same
// law as the distribution function: the Weibull with shape 1 is the
// exponential, and 1 - survival is WeibullAc's value to rounding.
TEST(DistributionFunctions, HazardsMatchTheDistributionFunction) {
    // Every grid value of y is crossed with every rate and shape, so all 60 combinations of y,
    // rate and shape are checked.
    for (double y : {1e-3, 0.4, 1.0, 2.5, 30.0}) {
        for (double rate : {0.2, 1.0, 3.7}) {
            // With shape 1 the Weibull hazard must equal the exponential hazard exactly, not
            // merely to rounding.
            EXPECT_EQ(weibullHazard(y, 1.0, rate), exponentialHazard(y, rate)) << y << " " << rate;
            for (double shape : {0.3, 1.0, 2.2, 9.0}) {
                // The survival of a cumulative hazard H is exp(-H), so 1 - survival recovers the
                // distribution function.
                const double F = 1.0 - survivalOfHazard(weibullHazard(y, shape, rate));
                EXPECT_NEAR(F, weibullAc(y, shape, rate), 2 * kEps) << y << " " << shape << " " << rate;
            }
        }
    }
}

// With h = 4 / 2000 = 0.002, Simpson's error is of order h^4, far inside the 1e-9 tolerance.
TEST(DistributionFunctions, GammaDensityIntegratesToTheDistribution) {
    // Simpson's rule over the density recovers the distribution function.
    const double shape = 2.5, scale = 1.5, x = 4.0;
    // Simpson's rule needs an even number of intervals; 2000 gives weights 1, 4, 2, ..., 2, 4, 1.
    const int steps = 2000;
    const double h = x / steps;
    // The endpoints take weight 1; with shape 2.5 the density at 0 is 0.
    double sum = densityGam(0.0, shape, scale) + densityGam(x, shape, scale);
    for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * densityGam(i * h, shape, scale);
    EXPECT_NEAR(sum * h / 3.0, gammaAc(x, shape, scale), 1e-9);
}

TEST(LogVTri, SumsTheLogDensities) {
    const double inside[] = {0.5, 1.0, 3.0};
    const int32_t n = 3;
    // Using the density at 0.5 (0.25) and at the mode (0.5), and at 3 on the falling side, the
    // log-likelihood is the sum of the three logs.
    const double expected = std::log(0.25) + std::log(0.5) + std::log(DensityTri(3.0, 0.0, 4.0, 1.0));
    EXPECT_NEAR(LogVTri(n, inside, 0.0, 4.0, 1.0), expected, 4 * kEps);

    const int32_t none = 0;
    // An empty sample gets the sentinel rather than a sum of zero terms.
    EXPECT_EQ(LogVTri(none, inside, 0.0, 4.0, 1.0), INVALID_LL);
    const double atA[] = {0.5, 0.0, 3.0};
    // A point at a or b has density 0, whose log would be -infinity; the whole sample then gets
    // the sentinel.
    EXPECT_EQ(LogVTri(n, atA, 0.0, 4.0, 1.0), INVALID_LL);
    const double atB[] = {0.5, 1.0, 4.0};
    EXPECT_EQ(LogVTri(n, atB, 0.0, 4.0, 1.0), INVALID_LL);
    // Pins the sentinel's value so callers comparing against the literal keep working.
    EXPECT_EQ(INVALID_LL, -100000000000000.0);
}

// HasNaN reads only the first count entries: with count 1 the NaN at index 1 is never seen, and
// zero or negative counts read nothing. Infinities are not NaN.
TEST(HasNaN, FindsOnlyNaNWithinTheCount) {
    const double infinities[] = {1.0, kInfinity, -kInfinity};
    const double withNaN[] = {1.0, kNaN};
    const int32_t three = 3, two = 2, one = 1, zero = 0, negative = -4;
    EXPECT_FALSE(HasNaN(three, infinities));
    EXPECT_TRUE(HasNaN(two, withNaN));
    EXPECT_FALSE(HasNaN(one, withNaN));
    EXPECT_FALSE(HasNaN(zero, withNaN));
    EXPECT_FALSE(HasNaN(negative, withNaN));
}

}  // namespace
}  // namespace siminput
