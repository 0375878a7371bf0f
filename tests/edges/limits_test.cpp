// The edges of the families: samples drawn from a limiting law are flagged
// with that law, samples from the family itself with clear skew are not, a
// Weibull likelihood with ties at the minimum and a shape below 1 is
// unbounded, and the smallest-extreme-value fit solves its equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "distributions/family_functions.h"
#include "fitting/basic_fits_support.h"
#include "fitting/beta_fits.h"
#include "fitting/gamma_fits.h"
#include "fitting/johnson_sb_fits.h"
#include "fitting/johnson_su_fits.h"
#include "fitting/lognormal_fits.h"
#include "fitting/weibull_fits.h"
#include "limits/limits.h"
#include "siminput.h"

namespace siminput {
namespace {

using fittest::owned;

enum class Law { Normal, Lognormal, Gamma, Weibull, Beta, SmallestExtremeValue, MirroredGamma, MirroredLognormal };

std::vector<double> draw(Law law, int n, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> z(0.0, 1.0);
    std::gamma_distribution<double> g2(2.0, 1.0), g5(5.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) {
        switch (law) {
            case Law::Normal: v = 50.0 + 4.0 * z(engine); break;
            case Law::Lognormal: v = 3.0 + std::exp(1.0 + 0.6 * z(engine)); break;
            case Law::Gamma: v = 10.0 + 3.0 * g2(engine); break;
            // Inverse transform of a unit exponential: -log1p(-U) keeps its digits for U near 0,
            // and the power 1/1.3 with the factor 2 gives shape 1.3 above the location 5.
            case Law::Weibull: v = 5.0 + 2.0 * std::pow(-std::log1p(-u(engine)), 1.0 / 1.3); break;
            case Law::Beta: {
                const double a = g2(engine);
                // The ratio of independent gamma draws with shapes 2 and 5 is beta(2, 5) on [0,
                // 1]; 1 + 6 * that stretches it onto [1, 7].
                v = 1.0 + 6.0 * a / (a + g5(engine));
                break;
            }
            // The log of a unit exponential is a standard smallest-extreme-value variate; it is
            // then moved to location 20 with scale 2.
            case Law::SmallestExtremeValue: v = 20.0 + 2.0 * std::log(-std::log1p(-u(engine))); break;
            // Left-skewed with a fixed upper end: 100 - X for the gamma and
            // lognormal draws above.
            case Law::MirroredGamma: v = 100.0 - (10.0 + 3.0 * g2(engine)); break;
            case Law::MirroredLognormal: v = 100.0 - (3.0 + std::exp(1.0 + 0.6 * z(engine))); break;
        }
    }
    // Sorted ascending, so callers can use x[0] as the minimum and x[n - 1] as the maximum.
    std::sort(x.begin(), x.end());
    return x;
}

// The family's ML fit and its edge.
int32_t edgeOfMLFit(int32_t family, const std::vector<double>& x, double* limit) {
    const int32_t n = static_cast<int32_t>(x.size());
    const OwnedArray<double> Val = owned(x);
    // Three-parameter families fill only the first three entries and leave p[3] at 0, so FitLimit
    // always gets a four-entry array.
    double p[4] = {0.0, 0.0, 0.0, 0.0};
    // Stays -1 for a family with no case here, which the next check treats like a failed fit.
    int32_t code = -1;
    switch (family) {
        case SIMINPUT_FAMILY_GAMMA: code = FitGamML(n, Val, p[0], p[1], p[2]); break;
        case SIMINPUT_FAMILY_WEIBULL: code = FitWeiML(n, Val, p[0], p[1], p[2]); break;
        case SIMINPUT_FAMILY_LOGNORMAL: code = FitLNML(n, Val, p[0], p[1], p[2]); break;
        case SIMINPUT_FAMILY_BETA: code = FitBetML(n, Val, p[0], p[1], p[2], p[3]); break;
        case SIMINPUT_FAMILY_JOHNSON_SB: code = FitJBML(n, Val, p[0], p[1], p[2], p[3]); break;
        case SIMINPUT_FAMILY_JOHNSON_SU: code = FitJUML(n, Val, p[0], p[1], p[2], p[3]); break;
        default: break;
    }
    // A fit that returned -1 or -2 has produced no parameters, so -100 comes back instead of a
    // FitLimit code and makes the comparison in the caller fail.
    if (code == -1 || code == -2) return -100;  // no answer to judge
    // FitLimit gets the fitted point and writes the limiting law's parameters into limit; its
    // return value is the edge the tests compare.
    return FitLimit(family, SIMINPUT_METHOD_ML, n, Val, p, limit);
}

struct EdgeCase {
    const char* what;
    int32_t family;
    Law law;
    int n;
    // A case passes when the returned code equals any entry, which is how beta on normal data may
    // end at either the normal or the gamma.
    std::vector<int32_t> expected;  // any of these
};

TEST(FitLimitTest, SamplesFromTheLimitingLawAreFlaggedWithIt) {
    const std::vector<EdgeCase> cases = {
        {"lognormal on normal", SIMINPUT_FAMILY_LOGNORMAL, Law::Normal, 300, {SIMINPUT_FAMILY_NORMAL}},
        {"gamma on normal", SIMINPUT_FAMILY_GAMMA, Law::Normal, 300, {SIMINPUT_FAMILY_NORMAL}},
        {"beta on normal", SIMINPUT_FAMILY_BETA, Law::Normal, 300, {SIMINPUT_FAMILY_NORMAL, SIMINPUT_FAMILY_GAMMA}},
        {"Johnson SB on lognormal", SIMINPUT_FAMILY_JOHNSON_SB, Law::Lognormal, 300, {SIMINPUT_FAMILY_LOGNORMAL}},
        {"Johnson SU on lognormal", SIMINPUT_FAMILY_JOHNSON_SU, Law::Lognormal, 300, {SIMINPUT_FAMILY_LOGNORMAL}},
        {"Weibull on extreme value", SIMINPUT_FAMILY_WEIBULL, Law::SmallestExtremeValue, 300,
         {kFamilySmallestExtremeValue}},
    };
    for (const EdgeCase& c : cases) {
        // Three seeds per case, so a single lucky sample cannot carry the case.
        for (unsigned seed = 1; seed <= 3; ++seed) {
            double limit[4] = {0.0, 0.0, 0.0, 0.0};
            const int32_t code = edgeOfMLFit(c.family, draw(c.law, c.n, seed), limit);
            // std::find gives end() only when the code is in none of the expected entries.
            EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), code), c.expected.end())
                << c.what << ", seed " << seed << ": " << code;
        }
    }
}

// Samples drawn from the family itself, with clear skew, must give code 0 from every fit.
TEST(FitLimitTest, SkewedSamplesFromTheFamilyAreInterior) {
    const std::vector<EdgeCase> cases = {
        {"lognormal", SIMINPUT_FAMILY_LOGNORMAL, Law::Lognormal, 300, {0}},
        {"gamma", SIMINPUT_FAMILY_GAMMA, Law::Gamma, 300, {0}},
        {"Weibull", SIMINPUT_FAMILY_WEIBULL, Law::Weibull, 300, {0}},
        {"beta", SIMINPUT_FAMILY_BETA, Law::Beta, 300, {0}},
    };
    for (const EdgeCase& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            double limit[4] = {0.0, 0.0, 0.0, 0.0};
            EXPECT_EQ(edgeOfMLFit(c.family, draw(c.law, c.n, seed), limit), 0) << c.what << ", seed " << seed;
        }
    }
}

TEST(FitLimitTest, NormalLimitCarriesTheNormalMaximumLikelihood) {
    const std::vector<double> x = draw(Law::Normal, 300, 4);
    double limit[4] = {0.0, 0.0, 0.0, 0.0};
    // ASSERT stops the test here, since the checks below read limit, which is only meaningful for
    // the normal limit.
    ASSERT_EQ(edgeOfMLFit(SIMINPUT_FAMILY_LOGNORMAL, x, limit), SIMINPUT_FAMILY_NORMAL);
    double sum = 0.0;
    for (double v : x) sum += v;
    // limit[0] must be the plain sample mean, the normal maximum-likelihood mean.
    EXPECT_DOUBLE_EQ(limit[0], sum / 300.0);
    double squares = 0.0;
    for (double v : x) squares += (v - limit[0]) * (v - limit[0]);
    // limit[1] is the variance divided by n, not n - 1, as maximum likelihood gives it.
    EXPECT_DOUBLE_EQ(limit[1], squares / 300.0);
}

// A fit heading to a mirrored law (a point far along the ridge of the lower
// end, every other parameter at its maximum-likelihood value there) is told
// with it and carries the fit of its family to -x: for 100 - X with X gamma
// (location 10, shape 2, scale 3), a gamma near (-90, 2, 3); for 100 - X with
// X lognormal, a lognormal.
TEST(FitLimitTest, FitsHeadingToAMirroredLawAreToldWithIt) {
    const std::vector<double> x = draw(Law::MirroredGamma, 2000, 7);
    const int32_t n = static_cast<int32_t>(x.size());
    const OwnedArray<double> Val = owned(x);
    // The lower end is put 1e4 below the minimum, far along the ridge, and the range ends 0.5
    // above the maximum.
    const double lower = x[0] - 1e4;
    const double range = x[n - 1] + 0.5 - lower;
    double p[4] = {lower, range, 1.0, 1.0};
    // With the two ends fixed, FitBetCML fills only the shapes p[2] and p[3], which gives the
    // point the test comment above describes.
    ASSERT_GE(FitBetCML(n, Val, lower, range, p[2], p[3]), 0);
    double limit[4] = {0.0, 0.0, 0.0, 0.0};
    ASSERT_EQ(FitLimit(SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, n, Val, p, limit), kLimitMirroredGamma);
    // 100 - X with X gamma at location 10 means -x = X - 100 has location 10 - 100 = -90.
    EXPECT_NEAR(limit[0], -90.0, 1.0);
    EXPECT_NEAR(limit[1], 2.0, 0.4);
    EXPECT_NEAR(limit[2], 3.0, 0.6);

    const std::vector<double> y = draw(Law::MirroredLognormal, 500, 3);
    const int32_t m = static_cast<int32_t>(y.size());
    // For Johnson SB, q[2] is the lower end and q[3] the range; JBMoments fills q[0] and q[1] from
    // the sample between those ends.
    double q[4] = {0.0, 0.0, y[0] - 1e4, 0.0};
    q[3] = y[m - 1] + 0.5 - q[2];
    ASSERT_TRUE(JBMoments(m, y.data(), q[2], q[2] + q[3], q[0], q[1]));
    EXPECT_EQ(FitLimit(SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_ML, m, owned(y), q, limit),
              kLimitMirroredLognormal);
}

// A Weibull or gamma density with shape below 1 is infinite at its location, so a location at a
// minimum that occurs three times lets the likelihood grow without bound.
TEST(FitLimitTest, WeibullWithShapeBelowOneAndTiesAtTheMinimumIsUnbounded) {
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(500);
    // Location 10, rate 1, shape 0.7 by inverse transform.
    for (double& v : x) v = 10.0 + std::pow(-std::log1p(-u(engine)), 1.0 / 0.7);
    std::sort(x.begin(), x.end());
    // Copying x[0] into the next two slots keeps the sample sorted and makes three ties at the
    // minimum.
    x[1] = x[0];
    x[2] = x[0];
    double limit[4] = {0.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(edgeOfMLFit(SIMINPUT_FAMILY_WEIBULL, x, limit), kLimitUnbounded);
    EXPECT_EQ(edgeOfMLFit(SIMINPUT_FAMILY_GAMMA, x, limit), kLimitUnbounded);
}

TEST(FitLimitTest, RefusesWhatItCannotJudge) {
    const std::vector<double> x = draw(Law::Gamma, 50, 1);
    const OwnedArray<double> Val = owned(x);
    const double p[4] = {5.0, 2.0, 3.0, 0.0};
    double limit[4] = {7.0, 7.0, 7.0, 7.0};
    // Only the ML method is judged, so a CVM request is refused.
    EXPECT_EQ(FitLimit(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, 50, Val, p, limit), kLimitRefused);
    // 12 is not a family FitLimit handles.
    EXPECT_EQ(FitLimit(12, SIMINPUT_METHOD_ML, 50, Val, p, limit), kLimitRefused);
    // Everything else is unchanged here, so refusing comes from the count of 4 alone.
    EXPECT_EQ(FitLimit(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 4, Val, p, limit), kLimitRefused);
    const double above[4] = {x[0] + 1.0, 2.0, 3.0, 0.0};  // location above the first value
    // A location at or above a data value puts that value outside the gamma support.
    EXPECT_EQ(FitLimit(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 50, Val, above, limit), kLimitRefused);
    // The exponential is never refused here; its maximum is reported interior.
    EXPECT_EQ(FitLimit(SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML, 50, Val, p, limit), kLimitInterior);
    // limit still holds its fill value after the refusals and the interior answer, so none of
    // these calls writes it.
    EXPECT_EQ(limit[0], 7.0);
}

// Parameters the family interface would not take get -1 from every family,
// the ones whose maximum is otherwise always interior included.
TEST(FitLimitTest, RefusesUnusableParametersOfEveryFamily) {
    const std::vector<double> x = draw(Law::Gamma, 50, 1);
    const OwnedArray<double> Val = owned(x);
    const double nan = NAN, inf = INFINITY;
    struct Row {
        int32_t family;
        std::vector<double> params;
        const char* label;
    };
    const std::vector<Row> rows = {
        {SIMINPUT_FAMILY_NORMAL, {15.0, nan}, "normal, NaN variance"},
        {SIMINPUT_FAMILY_NORMAL, {inf, 4.0}, "normal, infinite mean"},
        {SIMINPUT_FAMILY_NORMAL, {15.0, 0.0}, "normal, variance 0"},
        {SIMINPUT_FAMILY_EXPONENTIAL, {-inf, 1.0}, "exponential, infinite location"},
        {SIMINPUT_FAMILY_EXPONENTIAL, {5.0, -1.0}, "exponential, negative rate"},
        {SIMINPUT_FAMILY_UNIFORM, {30.0, 10.0}, "uniform, lower above upper"},
        {SIMINPUT_FAMILY_TRIANGULAR, {10.0, 40.0, 50.0}, "triangular, mode beyond the maximum"},
        {SIMINPUT_FAMILY_GAMMA, {5.0, nan, 3.0}, "gamma, NaN shape"},
        {SIMINPUT_FAMILY_WEIBULL, {5.0, 1.3, 0.0}, "Weibull, rate 0"},
        {SIMINPUT_FAMILY_LOGNORMAL, {1.0, 0.0, 3.0}, "lognormal, sigma 0"},
        {SIMINPUT_FAMILY_BETA, {5.0, inf, 2.0, 5.0}, "beta, infinite range"},
        {SIMINPUT_FAMILY_JOHNSON_SB, {0.0, 1.0, 5.0, -1.0}, "Johnson SB, negative range"},
        {SIMINPUT_FAMILY_JOHNSON_SU, {0.0, 1.0, 15.0, nan}, "Johnson SU, NaN scale"},
    };
    for (const Row& row : rows) {
        double limit[4] = {7.0, 7.0, 7.0, 7.0};
        std::vector<double> p = row.params;
        // Padding with zeros keeps every read of the four parameter slots inside the vector
        // whatever the family's parameter count.
        p.resize(4, 0.0);
        EXPECT_EQ(FitLimit(row.family, SIMINPUT_METHOD_ML, 50, Val, p.data(), limit), kLimitRefused) << row.label;
        // A refusal leaves limit untouched, as the fill value 7 shows.
        EXPECT_EQ(limit[0], 7.0) << row.label;
    }
}

TEST(SmallestExtremeValueFitTest, SolvesTheLikelihoodEquations) {
    const std::vector<double> x = draw(Law::SmallestExtremeValue, 2000, 3);
    double location = 0.0, scale = 0.0;
    // A positive return means the fit succeeded; location and scale are checked against the
    // drawing law's 20 and 2.
    ASSERT_GT(FitSevML(2000, x.data(), location, scale), 0);
    EXPECT_NEAR(location, 20.0, 0.15);
    EXPECT_NEAR(scale, 2.0, 0.1);
    // The likelihood falls in every direction from the answer.
    const double best = llSev(2000, x.data(), location, scale);
    // Steps of 1e-3 in each coordinate, each of which must lower the log likelihood, so the answer
    // is a local maximum and not just a point where the solver stopped.
    for (const auto& d : std::vector<std::pair<double, double>>{{1e-3, 0}, {-1e-3, 0}, {0, 1e-3}, {0, -1e-3}}) {
        EXPECT_LT(llSev(2000, x.data(), location + d.first, scale + d.second), best);
    }
    const std::vector<double> same = {3, 3, 3};
    // Three equal values have no spread to fit, so the call returns -2.
    EXPECT_EQ(FitSevML(3, same.data(), location, scale), -2);
    // Equal values whose mean rounds above them, and a value not finite.
    const std::vector<double> rounding(20, 2.488880949894992);
    EXPECT_EQ(FitSevML(20, rounding.data(), location, scale), -2);
    const std::vector<double> infinite = {1.0, 2.0, -INFINITY, 4.0};
    EXPECT_EQ(FitSevML(4, infinite.data(), location, scale), -2);
    // n = 1 gives -1, a different code from the -2 for data without spread.
    EXPECT_EQ(FitSevML(1, same.data(), location, scale), -1);
}

}  // namespace
}  // namespace siminput
