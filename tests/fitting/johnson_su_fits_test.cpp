// Johnson SU fits: the quantile equation and its candidates, the start search
// (quantile indices, ties, the fallback scale), both objectives against their
// definitions, the result codes, recovery of the generating parameters from
// the library's own Johnson SU variates, the exports as a host calls them,
// and two threads fitting at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "fitting/basic_fits_support.h"
#include "fitting/johnson_su_fits.h"
#include "fitting/lognormal_fits.h"
#include "siminput.h"

namespace siminput {
namespace {

constexpr double kUntouched = -777.0;

using fittest::owned;

OwnedArray<double> arrayOf(std::initializer_list<double> values) { return owned(std::vector<double>(values)); }

// n values from the library's own Johnson SU generator, sorted ascending.
std::vector<double> drawJohnsonSU(int32_t n, double mu, double sigma, double shift, double scale) {
    return fittest::drawSorted(n, [&] { return ::JohUMT(&mu, &sigma, &shift, &scale); });
}

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// ---------------------------------------------------------------------------
// The quantile equation and one candidate.

TEST(AsinhTerm, IsScaleTimesExpOfAsinh) {
    const double cases[][2] = {{0.0, 2.0}, {3.0, 1.0}, {-3.0, 1.0}, {0.25, 5.0}, {-40.0, 0.5}};
    for (const auto& c : cases) {
        const double expected = c[1] * std::exp(std::asinh(c[0] / c[1]));
        EXPECT_NEAR(AsinhTerm(c[0], c[1]), expected, 1e-12 * expected) << c[0] << ", " << c[1];
    }
    // At scale 0 only the positive part is left: 2a or 0.
    EXPECT_EQ(AsinhTerm(1.5, 0.0), 3.0);
    EXPECT_EQ(AsinhTerm(-1.5, 0.0), 0.0);
}

// One candidate of the sample below, with Quan1 = 1 and Quan3 = 7.
struct CandidateCase {
    const char* name;
    int32_t i;
    double Quan2;
    bool root;  // false: the fallback scale 1.0
};

class JUCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(JUCandidates, SolveTheQuantileEquationOrFallBackToOne) {
    const CandidateCase& c = GetParam();
    const std::vector<double> x = {0.5, 1.0, 1.75, 2.5, 3.0, 4.5, 7.0, 11.0};
    const OwnedArray<double> sample = owned(x);
    const JUQuantiles quantiles{1.0, c.Quan2, 7.0};
    FunJUML objective(8, sample);
    double mu = kUntouched;
    double sigma = kUntouched;
    double shift = kUntouched;
    double scale = kUntouched;
    const double value = JUCandidate(objective, 8, c.i, sample, quantiles, mu, sigma, shift, scale);
    EXPECT_EQ(shift, x[c.i]);
    EXPECT_EQ(scale, JUCandidateScale(shift, quantiles));
    const double Gap1 = quantiles.Quan1 - shift;
    const double Gap2 = quantiles.Quan2 - shift;
    const double Gap3 = quantiles.Quan3 - shift;
    if (c.root) {
        EXPECT_GT(scale, 0.0);
        EXPECT_LE(scale, std::max(std::fabs(Gap1), std::fabs(Gap3)));
        // In logarithms: the transformed median midway between the quantiles.
        const double lhs = std::log(AsinhTerm(Gap1, scale)) + std::log(AsinhTerm(Gap3, scale));
        EXPECT_NEAR(lhs, 2.0 * std::log(AsinhTerm(Gap2, scale)), 1e-6);
    } else {
        EXPECT_EQ(scale, 1.0);
    }
    // mu and sigma are a fresh objective's profile at the candidate.
    FunJUML fresh(8, sample);
    OwnedArray<double> p(2);
    p[0] = shift;
    p[1] = scale;
    EXPECT_EQ(value, fresh.value(p));
    EXPECT_EQ(mu, fresh.mu);
    EXPECT_EQ(sigma, fresh.sigma);

    // The CvM candidate: the same shift and scale, the moments of the
    // transformed sample, and the objective's value there to the bit.
    FunJUCvM cvm(8, sample);
    double cvmMu = kUntouched;
    double cvmSigma = kUntouched;
    double cvmShift = kUntouched;
    double cvmScale = kUntouched;
    const double v = JUCandidate(cvm, 8, c.i, sample, quantiles, cvmMu, cvmSigma, cvmShift, cvmScale);
    EXPECT_EQ(cvmShift, shift);
    EXPECT_EQ(cvmScale, scale);
    double momentMu = 0.0;
    double momentSigma = 0.0;
    ASSERT_TRUE(JUMoments(8, sample, shift, scale, momentMu, momentSigma));
    EXPECT_EQ(cvmMu, momentMu);
    EXPECT_EQ(cvmSigma, momentSigma);
    FunJUCvM freshCvM(8, sample);
    OwnedArray<double> q = arrayOf({shift, scale, momentMu, momentSigma});
    EXPECT_EQ(v, freshCvM.value(q));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, JUCandidates,
    ::testing::Values(
        // Below every quantile, right-skewed quantiles: a root on [0, upper].
        CandidateCase{"BelowAllQuantiles", 0, 2.5, true},
        // Below the lower quantile too, but the equation stays at or under
        // zero: a search that finds no sign change, so 1.0.
        CandidateCase{"NoSignChange", 0, 5.0, false},
        // With Gap2 <= 0 and Gap1 <= 0 every term is 0 at scale 0: the
        // equation is exactly 0 there and the scale is 1.0 without a search.
        CandidateCase{"BetweenTheOuterQuantiles", 4, 2.5, false},
        CandidateCase{"AtTheUpperQuantile", 6, 2.5, false}, CandidateCase{"AboveAllQuantiles", 7, 2.5, false}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });

TEST(JUMoments, MeanAndStandardDeviationOfTheTransformedSample) {
    const std::vector<double> x = {0.2, 0.9, 1.3, 2.0, 3.7, 8.1};
    const OwnedArray<double> sample = owned(x);
    double mu = kUntouched;
    double sigma = kUntouched;
    ASSERT_TRUE(JUMoments(6, sample, 0.1, 1.7, mu, sigma));
    double mean = 0.0;
    for (double v : x) mean += std::asinh((v - 0.1) / 1.7) / 6.0;
    double ss = 0.0;
    for (double v : x) ss += (std::asinh((v - 0.1) / 1.7) - mean) * (std::asinh((v - 0.1) / 1.7) - mean);
    EXPECT_NEAR(mu, mean, 1e-13);
    EXPECT_NEAR(sigma, std::sqrt(ss / 5.0), 1e-13);

    // Refusals write nothing.
    const double refusals[][2] = {{6, 0.0}, {6, -1.0}, {1, 1.7}};
    for (const auto& r : refusals) {
        mu = kUntouched;
        sigma = kUntouched;
        EXPECT_FALSE(JUMoments(static_cast<int32_t>(r[0]), sample, 0.1, r[1], mu, sigma));
        EXPECT_EQ(mu, kUntouched);
        EXPECT_EQ(sigma, kUntouched);
    }
}

// ---------------------------------------------------------------------------
// The objectives.

const std::vector<double> kSmall = {-1.2, -0.4, 0.1, 0.3, 0.8, 1.9, 2.4, 4.0};

TEST(FunJUCvM, ValueAndGradientFollowTheDefinition) {
    const OwnedArray<double> sample = owned(kSmall);
    FunJUCvM fun(8, sample);
    const double at[4] = {-0.5, 1.3, 0.2, 0.9};
    OwnedArray<double> p(4);
    for (int j = 0; j < 4; ++j) p[j] = at[j];

    auto reference = [&](const double* q) {
        double s = 0.0;
        for (int32_t i = 0; i < 8; ++i) {
            const double r = (i + 0.5) / 8.0 - Phi((std::asinh((kSmall[i] - q[0]) / q[1]) - q[2]) / q[3]);
            s += r * r;
        }
        return s;
    };
    EXPECT_NEAR(fun.value(p), reference(at), 1e-13);
    EXPECT_FALSE(fun.invalid);

    OwnedArray<double> g(4);
    fun.gradient(p, g);
    for (int j = 0; j < 4; ++j) {
        double up[4] = {at[0], at[1], at[2], at[3]};
        double down[4] = {at[0], at[1], at[2], at[3]};
        const double h = 1e-6;
        up[j] += h;
        down[j] -= h;
        EXPECT_NEAR(g[j], (reference(up) - reference(down)) / (2 * h), 1e-7) << "component " << j;
    }

    // (shift, -scale, -mu, sigma) is the same distribution; p is normalised.
    OwnedArray<double> mirrored(4);
    mirrored[0] = at[0];
    mirrored[1] = -at[1];
    mirrored[2] = -at[2];
    mirrored[3] = at[3];
    EXPECT_EQ(fun.value(mirrored), fun.value(p));
    EXPECT_EQ(mirrored[1], at[1]);
    EXPECT_EQ(mirrored[2], at[2]);
}

TEST(FunJUML, ValueIsTheProfiledNegativeLogLikelihood) {
    const OwnedArray<double> sample = owned(kSmall);
    FunJUML fun(8, sample);
    const double at[2] = {-0.5, 1.3};
    OwnedArray<double> p(2);
    p[0] = at[0];
    p[1] = at[1];

    // -ln L with mu and sigma at their maximum-likelihood values (divisor n),
    // less n(1 + ln 2 pi)/2, written from the density.
    auto reference = [&](const double* q, double& mu, double& sigma) {
        double mean = 0.0;
        for (double v : kSmall) mean += std::asinh((v - q[0]) / q[1]) / 8.0;
        double ss = 0.0;
        for (double v : kSmall) ss += std::pow(std::asinh((v - q[0]) / q[1]) - mean, 2);
        sigma = std::sqrt(ss / 8.0);
        mu = mean;
        double nll = 0.0;
        for (double v : kSmall) {
            const double z = (std::asinh((v - q[0]) / q[1]) - mu) / sigma;
            nll -= -0.5 * z * z - std::log(sigma * std::sqrt(2 * M_PI)) - 0.5 * std::log(q[1] * q[1] + (v - q[0]) * (v - q[0]));
        }
        return nll - 8.0 * (1.0 + std::log(2 * M_PI)) / 2.0;
    };
    double mu = 0.0;
    double sigma = 0.0;
    const double expected = reference(at, mu, sigma);
    EXPECT_NEAR(fun.value(p), expected, 1e-12 * std::fabs(expected));
    EXPECT_NEAR(fun.mu, mu, 1e-13);
    EXPECT_NEAR(fun.sigma, sigma, 1e-13);

    OwnedArray<double> g(2);
    fun.gradient(p, g);
    for (int j = 0; j < 2; ++j) {
        double up[2] = {at[0], at[1]};
        double down[2] = {at[0], at[1]};
        const double h = 1e-6;
        up[j] += h;
        down[j] -= h;
        const double slope = (reference(up, mu, sigma) - reference(down, mu, sigma)) / (2 * h);
        EXPECT_NEAR(g[j], slope, 1e-6 * std::max(1.0, std::fabs(slope))) << "component " << j;
    }

    // A negative scale is the same point; its magnitude is written back.
    OwnedArray<double> mirrored(2);
    mirrored[0] = at[0];
    mirrored[1] = -at[1];
    EXPECT_EQ(fun.value(mirrored), fun.value(p));
    EXPECT_EQ(mirrored[1], at[1]);
}

// Points outside the domain: the penalty, and `invalid` stays set through
// later evaluations inside it.
struct DomainCase {
    const char* name;
    int32_t n;
    std::vector<double> p;
};

class FunJUCvMDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(FunJUCvMDomain, PenaltyAndAStickyInvalidFlag) {
    const DomainCase& c = GetParam();
    const OwnedArray<double> sample = owned(kSmall);
    FunJUCvM fun(c.n, sample);
    OwnedArray<double> p = owned(c.p);
    EXPECT_EQ(fun.value(p), 1e7);
    EXPECT_TRUE(fun.invalid);
    OwnedArray<double> inside = arrayOf({-0.5, 1.3, 0.2, 0.9});
    fun.value(inside);
    EXPECT_TRUE(fun.invalid);
}

INSTANTIATE_TEST_SUITE_P(
    Points, FunJUCvMDomain,
    ::testing::Values(DomainCase{"ScaleAtTheFloor", 8, {0.0, 1e-7, 0.0, 1.0}},
                      DomainCase{"NegativeScaleAtTheFloor", 8, {0.0, -1e-7, 0.0, 1.0}},
                      DomainCase{"SigmaAtTheFloor", 8, {0.0, 1.0, 0.0, -1e-7}},
                      DomainCase{"OneValue", 1, {0.0, 1.0, 0.0, 1.0}}),
    [](const ::testing::TestParamInfo<DomainCase>& info) { return info.param.name; });

TEST(FunJUML, PenaltyOutsideTheDomainAndAStickyInvalidFlag) {
    const OwnedArray<double> sample = owned(kSmall);
    {
        FunJUML fun(8, sample);
        OwnedArray<double> p = arrayOf({0.0, -1e-7});
        EXPECT_EQ(fun.value(p), 1e7);
        EXPECT_TRUE(fun.invalid);
        EXPECT_EQ(fun.mu, 0.0);  // refused before the profile is formed
        OwnedArray<double> inside = arrayOf({-0.5, 1.3});
        fun.value(inside);
        EXPECT_TRUE(fun.invalid);
    }
    {
        FunJUML fun(1, sample);
        OwnedArray<double> p = arrayOf({0.0, 1.0});
        EXPECT_EQ(fun.value(p), 1e7);
        EXPECT_TRUE(fun.invalid);
    }
    {
        // Identical values: sigma = 0 is refused after the profile is formed.
        const OwnedArray<double> same = arrayOf({2.0, 2.0, 2.0, 2.0, 2.0});
        FunJUML fun(5, same);
        OwnedArray<double> p = arrayOf({1.0, 3.0});
        EXPECT_EQ(fun.value(p), 1e7);
        EXPECT_TRUE(fun.invalid);
        EXPECT_LE(fun.sigma, 1e-7);
        EXPECT_NEAR(fun.mu, std::asinh(1.0 / 3.0), 1e-15);
    }
}

// ---------------------------------------------------------------------------
// The start search.

// The values are integers, so the median of an even sample is exact.
struct QuantileCase {
    int32_t n;
    int32_t lower;      // index of Quan1
    double median2;     // twice Quan2, in units of the sample's values
    int32_t upper;      // index of Quan3
};

class JUStartQuantiles : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(JUStartQuantiles, UseTheSpecifiedIndices) {
    const QuantileCase& c = GetParam();
    std::vector<double> x(c.n);
    for (int32_t i = 0; i < c.n; ++i) x[i] = (i + 1.0) * (i + 1.0);
    const JUQuantiles q = JUSampleQuantiles(c.n, owned(x));
    EXPECT_EQ(q.Quan1, x[c.lower]);
    EXPECT_EQ(2.0 * q.Quan2, c.median2);
    EXPECT_EQ(q.Quan3, x[c.upper]);
}

// k = trunc(n P - 0.5), Quan3 = x[k], Quan1 = x[n - k]; the median of an
// even sample is the mean of the middle two.
INSTANTIATE_TEST_SUITE_P(Sizes, JUStartQuantiles,
                         ::testing::Values(QuantileCase{5, 3, 2 * 9.0, 2},              // k = 2: Quan3 is the median
                                           QuantileCase{10, 4, 25.0 + 36.0, 6},         // k = 6
                                           QuantileCase{100, 31, 2500.0 + 2601.0, 69},  // P = 0.6999: k = 69
                                           QuantileCase{101, 21, 2 * 2601.0, 80}));     // P = 0.8023: k = 80

TEST(JUStartValues, RefusesFourValuesOrFewer) {
    const OwnedArray<double> sample = arrayOf({1.0, 2.0, 3.0, 4.0});
    double out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(JUStartValues<FunJUML>(4, sample, out[0], out[1], out[2], out[3]), -1);
    EXPECT_EQ(JUStartValues<FunJUCvM>(4, sample, out[0], out[1], out[2], out[3]), -1);
    for (double v : out) EXPECT_EQ(v, kUntouched);
}

// The winner is the first candidate of lowest value: compared with every
// candidate evaluated on its own.
template <class Objective>
void expectFirstLowestCandidateWins(const std::vector<double>& x, double Quan1, double Quan2, double Quan3) {
    const int32_t n = static_cast<int32_t>(x.size());
    const OwnedArray<double> sample = owned(x);
    double mu = 0.0;
    double sigma = 0.0;
    double shift = 0.0;
    double scale = 0.0;
    ASSERT_EQ(JUStartValues<Objective>(n, sample, mu, sigma, shift, scale), 0);

    int32_t best = -1;
    double bestValue = 0.0;
    double expected[4] = {0.0, 0.0, 0.0, 0.0};
    for (int32_t i = 0; i < n; ++i) {
        Objective fresh(n, sample);
        double c[4] = {0.0, 0.0, 0.0, 0.0};
        const double v = JUCandidate(fresh, n, i, sample, {Quan1, Quan2, Quan3}, c[0], c[1], c[2], c[3]);
        if (best < 0 || v < bestValue) {
            best = i;
            bestValue = v;
            std::copy(c, c + 4, expected);
        }
    }
    EXPECT_EQ(shift, x[best]);
    EXPECT_EQ(mu, expected[0]);
    EXPECT_EQ(sigma, expected[1]);
    EXPECT_EQ(scale, expected[3]);
}

TEST(JUStartValues, TakesTheFirstLowestCandidateForEitherCriterion) {
    // n = 30: k = 20, Quan3 = x[20], Quan1 = x[10], median (x[15] + x[14])/2.
    const std::vector<double> x = drawJohnsonSU(30, 0.4, 0.7, 1.0, 2.0);
    expectFirstLowestCandidateWins<FunJUML>(x, x[10], (x[15] + x[14]) / 2, x[20]);
    expectFirstLowestCandidateWins<FunJUCvM>(x, x[10], (x[15] + x[14]) / 2, x[20]);
}

TEST(JUStartValues, TiesKeepTheEarlierCandidate) {
    // Values 1e-12 apart: every candidate's sigma is far below the floor, so
    // every candidate has the penalty value 1e7 and the first one wins.
    std::vector<double> x(7);
    for (int32_t i = 0; i < 7; ++i) x[i] = 1.0 + i * 1e-12;
    const OwnedArray<double> sample = owned(x);
    expectFirstLowestCandidateWins<FunJUML>(x, x[3], x[3], x[4]);
    double mu = 0.0;
    double sigma = 0.0;
    double shift = 0.0;
    double scale = 0.0;
    JUStartValues<FunJUML>(7, sample, mu, sigma, shift, scale);
    EXPECT_EQ(shift, x[0]);
    JUStartValues<FunJUCvM>(7, sample, mu, sigma, shift, scale);
    EXPECT_EQ(shift, x[0]);
}

// ---------------------------------------------------------------------------
// The fits.

using Procedure = std::function<int32_t(int32_t, OwnedArray<double>, double&, double&, double&, double&)>;

struct NamedProcedure {
    const char* name;
    Procedure run;
    bool ml;
};

const NamedProcedure kProcedures[] = {
    {"FitJUML", [](int32_t n, OwnedArray<double> s, double& a, double& b, double& c, double& d) {
         return FitJUML(n, std::move(s), a, b, c, d);
     }, true},
    {"FitJUCvM", [](int32_t n, OwnedArray<double> s, double& a, double& b, double& c, double& d) {
         return FitJUCvM(n, std::move(s), a, b, c, d);
     }, false},
};

TEST(JohnsonSUFits, RefuseFourValuesOrFewerAndWriteNothing) {
    const OwnedArray<double> sample = arrayOf({1.0, 2.0, 3.0, 4.0, 5.0});
    for (const NamedProcedure& f : kProcedures) {
        for (int32_t n : {4, 1, 0, -3}) {
            double out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
            EXPECT_EQ(f.run(n, sample, out[0], out[1], out[2], out[3]), -1) << f.name << " n = " << n;
            for (double v : out) EXPECT_EQ(v, kUntouched) << f.name;
        }
        double out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_NE(f.run(5, sample, out[0], out[1], out[2], out[3]), -1) << f.name;
        EXPECT_NE(out[2], kUntouched) << f.name;
    }
}

// The starting values a procedure falls back on, from its own start search.
void startingValues(bool ml, const OwnedArray<double>& sample, double* start) {
    const int32_t n = sample.size();
    if (ml) {
        JUStartValues<FunJUML>(n, sample, start[0], start[1], start[2], start[3]);
    } else {
        start[0] = 0.0;
        start[1] = 1.0;
        start[2] = 0.0;
        start[3] = 1.0;
        JUStartValues<FunJUCvM>(n, sample, start[0], start[1], start[2], start[3]);
    }
}

TEST(JohnsonSUFits, NaNOutcomesRestoreTheStartingValues) {
    // Identical values: sigma = 0 at every candidate, the profile's gradient
    // is 0/0 and the minimiser ends on NaN.
    const OwnedArray<double> sample = arrayOf({3.0, 3.0, 3.0, 3.0, 3.0, 3.0});
    for (const NamedProcedure& f : kProcedures) {
        double start[4];
        startingValues(f.ml, sample, start);
        double out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        const int32_t code = f.run(6, sample, out[0], out[1], out[2], out[3]);
        EXPECT_LE(code, -5) << f.name;
        for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j], start[j]) << f.name << " output " << j;
    }
}

TEST(FitJUML, AWorseOrInvalidEndRestoresTheStartingValues) {
    // Two clusters of equal values: the run ends worse than its start or
    // outside the domain.
    const OwnedArray<double> sample = arrayOf({1.0, 1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0, 2.0});
    double start[4];
    startingValues(true, sample, start);
    double out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(FitJUML(10, sample, out[0], out[1], out[2], out[3]), -3);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j], start[j]) << "output " << j;
}

// Recovery of the generating parameters.  Tolerances: four times the spread
// of each estimator over 40 replicate fits at n = 500 (mu, sigma, shift,
// scale), scaled by 1/sqrt(n).
struct RecoveryCase {
    int32_t n;
    bool ml;
};

class JohnsonSURecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(JohnsonSURecovery, FindsTheGeneratingParameters) {
    const RecoveryCase& c = GetParam();
    const double truth[4] = {-1.0, 0.8, 10.0, 2.0};
    const double spreadML[4] = {3.3, 1.9, 10.7, 5.7};
    const double spreadCvM[4] = {7.1, 3.1, 18.5, 8.0};
    const double* spread = c.ml ? spreadML : spreadCvM;
    const std::vector<double> x = drawJohnsonSU(c.n, truth[0], truth[1], truth[2], truth[3]);
    const OwnedArray<double> sample = owned(x);
    double out[4] = {0.0, 0.0, 0.0, 0.0};
    const int32_t code = c.ml ? FitJUML(c.n, sample, out[0], out[1], out[2], out[3])
                              : FitJUCvM(c.n, sample, out[0], out[1], out[2], out[3]);
    EXPECT_GE(code, 0);
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(out[j], truth[j], 4.0 * spread[j] / std::sqrt(c.n)) << "parameter " << j;
    }
    // The fit is no worse than the truth by its own criterion.
    if (c.ml) {
        FunJUML fun(c.n, sample);
        OwnedArray<double> atFit = arrayOf({out[2], out[3]});
        OwnedArray<double> atTruth = arrayOf({truth[2], truth[3]});
        EXPECT_LE(fun.value(atFit), fun.value(atTruth));
    } else {
        FunJUCvM fun(c.n, sample);
        OwnedArray<double> atFit = arrayOf({out[2], out[3], out[0], out[1]});
        OwnedArray<double> atTruth = arrayOf({truth[2], truth[3], truth[0], truth[1]});
        EXPECT_LE(fun.value(atFit), fun.value(atTruth));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, JohnsonSURecovery,
                         ::testing::Values(RecoveryCase{500, true}, RecoveryCase{5000, true},
                                           RecoveryCase{500, false}, RecoveryCase{5000, false}),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) {
                             return std::string(info.param.ml ? "ML" : "CvM") + std::to_string(info.param.n);
                         });

// ---------------------------------------------------------------------------
// The exports as a host calls them, and concurrent callers.

using FitExport = int32_t(const int32_t*, const double*, double*, double*, double*, double*);

TEST(JohnsonSUExports, SizeLimitCopyAndAgreementWithTheProcedures) {
    std::vector<double> x = drawJohnsonSU(5001, 0.3, 1.1, -2.0, 0.5);
    const std::vector<double> original = x;
    const char* names[] = {"FitJUML", "FitJUCvM"};
    for (int k = 0; k < 2; ++k) {
        FitExport* fit = fittest::exported<FitExport>(names[k]);
        ASSERT_NE(fit, nullptr) << names[k];
        double out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        int32_t n = 5001;
        EXPECT_EQ(fit(&n, x.data(), &out[0], &out[1], &out[2], &out[3]), -1);
        n = 4;
        EXPECT_EQ(fit(&n, x.data(), &out[0], &out[1], &out[2], &out[3]), -1);
        for (double v : out) EXPECT_EQ(v, kUntouched);

        n = 200;
        const int32_t code = fit(&n, x.data(), &out[0], &out[1], &out[2], &out[3]);
        double expected[4] = {0.0, 0.0, 0.0, 0.0};
        const int32_t expectedCode = kProcedures[k].run(200, owned(std::vector<double>(x.begin(), x.begin() + 200)),
                                                        expected[0], expected[1], expected[2], expected[3]);
        EXPECT_EQ(code, expectedCode) << names[k];
        for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j], expected[j]) << names[k];
    }
    EXPECT_EQ(x, original);
}

TEST(FitJUML, TwoThreadsGetTheirSerialAnswers) {
    const std::vector<double> a = drawJohnsonSU(400, -0.5, 0.9, 3.0, 1.5);
    const std::vector<double> b = drawJohnsonSU(300, 1.2, 0.6, -4.0, 0.7);
    struct Answer {
        int32_t code;
        double out[4];
    };
    auto fit = [](const std::vector<double>& x) {
        Answer r{0, {0.0, 0.0, 0.0, 0.0}};
        const int32_t n = static_cast<int32_t>(x.size());
        r.code = ::FitJUML(&n, x.data(), &r.out[0], &r.out[1], &r.out[2], &r.out[3]);
        return r;
    };
    const Answer serialA = fit(a);
    const Answer serialB = fit(b);
    for (int round = 0; round < 3; ++round) {
        Answer parallelA{};
        Answer parallelB{};
        std::thread ta([&] { parallelA = fit(a); });
        std::thread tb([&] { parallelB = fit(b); });
        ta.join();
        tb.join();
        EXPECT_EQ(parallelA.code, serialA.code);
        EXPECT_EQ(parallelB.code, serialB.code);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(parallelA.out[j], serialA.out[j]);
            EXPECT_EQ(parallelB.out[j], serialB.out[j]);
        }
    }
}

}  // namespace
}  // namespace siminput
