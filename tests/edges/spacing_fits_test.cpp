// Maximum-spacing fits: the objective against the mean log spacing written
// out from the plain distribution functions, its gradient against central
// differences (ties and tails included), the shape derivatives of the
// incomplete gamma and beta functions, and the Weibull shape recovered where
// the likelihood is unbounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "../../Lib/fungammabeta.h"
#include "distributions/family_functions.h"
#include "fitting/basic_fits_support.h"
#include "fitting/spacing_fits.h"

namespace siminput {
namespace {

using Eigen::VectorXd;
using fittest::dense;
using fittest::owned;
using fittest::point;

// -sum ln(F(x_i) - F(x_{i-1})), a tie by ln f, from F and f alone.
double meanLogSpacing(const std::vector<double>& x, const std::function<double(double)>& F,
                      const std::function<double(double)>& f) {
    // The loop runs n + 1 times: F = 0 before the first value and F = 1 after the last bound the n
    // + 1 spacings.
    const size_t n = x.size();
    double total = 0.0;
    double before = 0.0;
    for (size_t i = 0; i <= n; ++i) {
        // The first value cannot be a tie because i > 0, and the closing spacing always runs to 1
        // because i < n. before is not moved on a tie because F(x_i) equals F(x_{i-1}) there.
        if (i > 0 && i < n && x[i] == x[i - 1]) {
            total += std::log(f(x[i]));
            continue;
        }
        // For kSample the tie at 2.5 gives one log-density term and eight log-spacing terms, nine
        // in all.
        const double here = i < n ? F(x[i]) : 1.0;
        total += std::log(here - before);
        before = here;
    }
    return -total;
}

// Standard normal distribution function through erfc: Phi(z) = erfc(-z / sqrt 2) / 2, which keeps
// the lower tail accurate.
double standardNormal(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Sorted, with one tie at 2.5 for the tie branch; the ends 1.2 and 7.7 set the support edges that
// the penalty test uses.
const std::vector<double> kSample = {1.2, 1.9, 2.5, 2.5, 3.1, 4.4, 6.0, 7.7};

struct SpacingCase {
    const char* law;
    std::vector<double> p;
    std::function<double(double)> F;
    std::function<double(double)> f;
};

template <class Fun>
void expectSpacingObjective(const SpacingCase& c) {
    // Each objective is built from the count and the sample, and is then called with a parameter
    // vector and a gradient to fill.
    Fun fun(static_cast<int32_t>(kSample.size()), dense(kSample));
    VectorXd p = VectorXd::Map(c.p.data(), static_cast<Eigen::Index>(c.p.size()));
    VectorXd g = VectorXd::Zero(p.size());
    const double expected = meanLogSpacing(kSample, c.F, c.f);
    // The value must match the spacings written out from F and f to a relative 1e-10.
    EXPECT_NEAR(fun(p, g), expected, 1e-10 * std::fabs(expected)) << c.law;
    EXPECT_FALSE(fun.invalid) << c.law;
    // The gradient is compared with central differences of the value at tolerance 2e-5.
    EXPECT_TRUE(fittest::gradientMatchesDifferences(fun, p, 2e-5)) << c.law;
}

TEST(SpacingObjectiveTest, ValuesMatchTheSpacingsOfThePlainFunctionsAndGradientsTheirDifferences) {
    // Weibull (location, shape, rate); shape below 1 makes the density
    // infinite at the location.
    for (const std::vector<double>& p : {std::vector<double>{0.5, 1.7, 0.3}, {1.1, 0.6, 0.5}}) {
        // Parameters are location, shape, rate; the density is k r u^(k - 1) exp(-u^k) with u = r
        // (x - location).
        expectSpacingObjective<FunWeiMSP>(
            {"Weibull", p, [&](double x) { return weibullAc(x - p[0], p[1], p[2]); },
             [&](double x) {
                 const double u = p[2] * (x - p[0]);
                 return p[1] * p[2] * std::pow(u, p[1] - 1.0) * std::exp(-std::pow(u, p[1]));
             }});
    }
    // The third point, location -20 and shape 60, puts the sample deep in a high-shape gamma.
    for (const std::vector<double>& p : {std::vector<double>{0.4, 2.3, 1.4}, {1.0, 0.7, 3.0}, {-20.0, 60.0, 0.4}}) {
        expectSpacingObjective<FunGamMSP>({"gamma", p, [&](double x) { return gammaAc(x - p[0], p[1], p[2]); },
                                           [&](double x) { return densityGam(x - p[0], p[1], p[2]); }});
    }
    for (const std::vector<double>& p : {std::vector<double>{0.3, 1.0, 0.6}, {-5.0, 2.1, 0.1}}) {
        expectSpacingObjective<FunLNMSP>(
            {"lognormal", p, [&](double x) { return standardNormal((std::log(x - p[0]) - p[1]) / p[2]); },
             [&](double x) {
                 const double z = (std::log(x - p[0]) - p[1]) / p[2];
                 return std::exp(-0.5 * z * z) / ((x - p[0]) * p[2] * std::sqrt(2.0 * M_PI));
             }});
    }
    // Beta parameters are lower end, range, and two shapes; each upper end (8.5, 8.0, 40.9) lies
    // above the maximum 7.7.
    for (const std::vector<double>& p : {std::vector<double>{1.0, 7.5, 1.3, 2.2}, {1.1, 6.9, 0.8, 0.9},
                                         {0.9, 40.0, 2.0, 30.0}}) {
        // The standard beta density divided by the range p[1] gives the density on the stretched
        // interval.
        expectSpacingObjective<FunBetMSP>({"beta", p, [&](double x) { return betaAc((x - p[0]) / p[1], p[2], p[3]); },
                                           [&](double x) { return DensityBet((x - p[0]) / p[1], p[2], p[3]) / p[1]; }});
    }
}

TEST(SpacingObjectiveTest, OutsideTheSupportIsThePenalty) {
    const VectorXd x = dense(kSample);
    FunWeiMSP weibull(8, x);
    FunGamMSP gamma(8, x);
    FunLNMSP lognormal(8, x);
    FunBetMSP beta(8, x);
    // Location 1.2 equals the smallest value, so F there is 0 and the first spacing vanishes.
    fittest::expectPenalty(weibull, point({1.2, 1.0, 1.0}));   // location at the first value
    fittest::expectPenalty(gamma, point({0.0, 0.0, 1.0}));     // shape 0
    fittest::expectPenalty(lognormal, point({0.0, 1.0, 0.0}));  // sigma 0
    // 1.0 + 6.7 puts the upper end exactly at the largest value 7.7.
    fittest::expectPenalty(beta, point({1.0, 6.7, 1.0, 1.0}));  // upper end at the last value
}

TEST(SpacingObjectiveTest, UpperTailSpacingsKeepTheirDigits) {
    // Far in the upper tail F rounds to 1 while the survival function does
    // not: the spacings come from the survival functions.
    const std::vector<double> far = {0.1, 0.5, 30.0, 31.0};
    FunWeiMSP fun(4, dense(far));
    VectorXd g(3);
    // Location 0, shape 1, rate 1 is the unit exponential, with survival function exp(-x).
    const double value = fun(point({0.0, 1.0, 1.0}), g);
    const double expected =
        -(std::log(-std::expm1(-0.1)) + std::log(std::exp(-0.1) - std::exp(-0.5)) +
          std::log(std::exp(-0.5) - std::exp(-30.0)) + std::log(std::exp(-30.0) - std::exp(-31.0)) - 31.0);
    EXPECT_NEAR(value, expected, 1e-13 * std::fabs(expected));
}

TEST(ShapeSlopeTest, SeriesDerivativesMatchDifferencesOfTheTails) {
    IncompleteGamma P;
    for (const auto& at : std::vector<std::pair<double, double>>{{0.5, 0.2}, {2.5, 1.0}, {2.5, 9.0}, {300.0, 330.0}}) {
        const double a = at.first;
        const double t = at.second;
        // The step is relative to the shape, and the tolerance 1e-7 times the derivative has a
        // floor of 1e-3, so derivatives near 0 are held to an absolute 1e-10.
        const double h = 1e-5 * a;
        const double difference = (P.lowerTail(a + h, t) - P.lowerTail(a - h, t)) / (2.0 * h);
        EXPECT_NEAR(lowerGammaShapeSlope(a, t), difference, 1e-7 * std::max(std::fabs(difference), 1e-3))
            << a << " " << t;
    }
    IncompleteBeta I;
    for (const auto& at : std::vector<std::vector<double>>{{0.7, 1.9, 0.2}, {3.0, 2.0, 0.9}, {2.0, 200.0, 0.02}}) {
        const double a = at[0], b = at[1], x = at[2];
        double da = 0.0, db = 0.0;
        // x and 1 - x are passed separately, as lowerTail takes them, and the slopes in both
        // shapes come back through da and db.
        betaShapeSlopes(a, b, x, 1.0 - x, da, db);
        const double ha = 1e-5 * a, hb = 1e-5 * b;
        const double fa = (I.lowerTail(a + ha, b, x, 1.0 - x) - I.lowerTail(a - ha, b, x, 1.0 - x)) / (2.0 * ha);
        const double fb = (I.lowerTail(a, b + hb, x, 1.0 - x) - I.lowerTail(a, b - hb, x, 1.0 - x)) / (2.0 * hb);
        EXPECT_NEAR(da, fa, 1e-7 * std::max(std::fabs(fa), 1e-3)) << a << " " << b << " " << x;
        EXPECT_NEAR(db, fb, 1e-7 * std::max(std::fabs(fb), 1e-3)) << a << " " << b << " " << x;
    }
}

// A Weibull sample (location 10, rate 1) with its three smallest values
// recorded as one: the likelihood is unbounded at the minimum, the spacing
// fit is not.
std::vector<double> weibullWithTiesAtTheMinimum(int n, double shape, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(n);
    // Location 10 and rate 1 by inverse transform of a unit exponential.
    for (double& v : x) v = 10.0 + std::pow(-std::log1p(-u(engine)), 1.0 / shape);
    std::sort(x.begin(), x.end());
    x[1] = x[0];
    x[2] = x[0];
    return x;
}

TEST(SpacingFitTest, WeibullShapeBelowOneWithTiesAtTheMinimumIsRecovered) {
    double error[2];
    const int sizes[2] = {500, 5000};
    // Two sizes, each with the relative shape error averaged over three seeds.
    for (int k = 0; k < 2; ++k) {
        double total = 0.0;
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const std::vector<double> x = weibullWithTiesAtTheMinimum(sizes[k], 0.7, seed);
            double location = 0.0, shape = 0.0, rate = 0.0;
            const int32_t code = FitWeiMSP(sizes[k], owned(x), location, shape, rate);
            EXPECT_GE(code, 0) << sizes[k] << " " << seed;
            // The spacing fit keeps the location strictly below the tied minimum, where maximum
            // likelihood would run to it.
            EXPECT_LT(location, x[0]);
            total += std::fabs(shape - 0.7) / 0.7;
        }
        error[k] = total / 3.0;
    }
    EXPECT_LT(error[0], 0.12);
    // The error must shrink from 500 to 5000 values as well as stay under its bound.
    EXPECT_LT(error[1], error[0]);
    EXPECT_LT(error[1], 0.04);
}

TEST(SpacingFitTest, FitsRecoverTheirLawsAndKeepTheMaximumLikelihoodOutputOrder) {
    std::mt19937_64 engine(7);
    std::gamma_distribution<double> gammaDraw(3.0, 2.0);
    std::lognormal_distribution<double> lognormalDraw(1.0, 0.5);
    std::vector<double> g(400), l(400);
    for (double& v : g) v = 5.0 + gammaDraw(engine);
    for (double& v : l) v = -2.0 + lognormalDraw(engine);
    std::sort(g.begin(), g.end());
    std::sort(l.begin(), l.end());

    double location = 0.0, shape = 0.0, scale = 0.0;
    EXPECT_GE(FitGamMSP(400, owned(g), location, shape, scale), 0);
    EXPECT_NEAR(location, 5.0, 1.0);
    // Shape 3 and scale 2 give mean excess 6 above the location, so the product is checked rather
    // than each factor.
    EXPECT_NEAR(shape * scale, 6.0, 1.0);

    double mu = 0.0, sigma = 0.0, shift = 0.0;
    // The outputs come back as mu, sigma, then the shift.
    EXPECT_GE(FitLNMSP(400, owned(l), mu, sigma, shift), 0);
    EXPECT_NEAR(shift, -2.0, 0.5);
    EXPECT_NEAR(sigma, 0.5, 0.1);
    // Three values are too few, so the call returns -1.
    EXPECT_EQ(FitLNMSP(3, owned({1, 2, 3}), mu, sigma, shift), -1);

    std::vector<double> b(300);
    std::gamma_distribution<double> a2(2.0, 1.0), a3(3.0, 1.0);
    for (double& v : b) {
        const double y = a2(engine);
        // Gamma(2) / (Gamma(2) + Gamma(3)) is beta(2, 3), with mean 0.4, stretched onto [1, 5].
        v = 1.0 + 4.0 * y / (y + a3(engine));
    }
    std::sort(b.begin(), b.end());
    double m = 0.0, M = 0.0, alpha = 0.0, beta = 0.0;
    EXPECT_GE(FitBetMSP(300, owned(b), m, M, alpha, beta), 0);
    EXPECT_LT(m, b[0]);
    // m is the lower end and M the range, so m + M is the upper end, which must lie above the
    // maximum.
    EXPECT_GT(m + M, b[299]);
    EXPECT_NEAR(alpha / (alpha + beta), 0.4, 0.1);
}

}  // namespace
}  // namespace siminput
