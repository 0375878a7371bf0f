// Lognormal fits: the three objectives against their definitions, the size
// limits and what the exports leave in the caller's cells, the Cooke shift
// that the fixed-shift fit keeps on every path, the fallbacks to the starting
// values, recovery of the generating parameters from the library's own
// lognormal variates plus a shift, and the exports as a host calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "estimation/cooke.h"
#include "estimation/moment_estimators.h"
#include "fitting/basic_fits_support.h"
#include "fitting/lognormal_fits.h"
#include "siminput.h"

namespace siminput {
namespace {

using Eigen::VectorXd;
using fittest::dense;
using fittest::owned;
using fittest::point;

constexpr double kUntouched = -777.0;

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The same bits, NaN included.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// n values of shift + LogNMT(mu, sigma) from the freshly seeded engine, sorted.
std::vector<double> drawLogNormal(int32_t n, double mu, double sigma, double shift) {
    return fittest::drawSorted(n, [&] { return shift + ::LogNMT(&mu, &sigma); });
}

const std::vector<double> kSmall = {1.3, 1.7, 2.2, 2.4, 3.1, 4.6, 7.9};

// Sum of ((i + 0.5)/n - Phi((ln(x_i - shift) - mu)/sigma))^2.
double cvmReference(const std::vector<double>& x, double shift, double mu, double sigma) {
    const double n = static_cast<double>(x.size());
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double r = (i + 0.5) / n - Phi((std::log(x[i] - shift) - mu) / sigma);
        s += r * r;
    }
    return s;
}

// ---------------------------------------------------------------------------
// The objectives.

TEST(FunLNCvM1, ValueAndGradientFollowTheDefinition) {
    FunLNCvM1 fun(7, owned(kSmall), 0.9);
    OwnedArray<double> p = owned({0.6, 0.8});
    EXPECT_NEAR(fun.value(p), cvmReference(kSmall, 0.9, 0.6, 0.8), 1e-14);
    EXPECT_FALSE(fun.invalid);
    OwnedArray<double> g(2);
    fun.gradient(p, g);
    const double h = 1e-6;
    EXPECT_NEAR(g[0], (cvmReference(kSmall, 0.9, 0.6 + h, 0.8) - cvmReference(kSmall, 0.9, 0.6 - h, 0.8)) / (2 * h),
                1e-7);
    EXPECT_NEAR(g[1], (cvmReference(kSmall, 0.9, 0.6, 0.8 + h) - cvmReference(kSmall, 0.9, 0.6, 0.8 - h)) / (2 * h),
                1e-7);
}

TEST(FunLNCvM1, PenaltyOutsideTheDomainAndTheFlagIsNeverCleared) {
    const struct {
        int32_t n;
        double sigma;
    } cases[] = {{7, 1e-7}, {7, -1e-7}, {7, 0.0}, {1, 0.8}};
    for (const auto& c : cases) {
        FunLNCvM1 fun(c.n, owned(kSmall), 0.9);
        OwnedArray<double> outside = owned({0.6, c.sigma});
        EXPECT_EQ(fun.value(outside), 1e7);
        EXPECT_TRUE(fun.invalid);
        OwnedArray<double> inside = owned({0.6, 0.8});
        fun.value(inside);
        EXPECT_TRUE(fun.invalid) << c.n << " " << c.sigma;
    }
}

TEST(FunLNCvM, ValueGradientAndDomain) {
    FunLNCvM fun(7, dense(kSmall));
    VectorXd g = VectorXd::Zero(3);
    EXPECT_NEAR(fun(point({0.9, 0.6, 0.8}), g), cvmReference(kSmall, 0.9, 0.6, 0.8), 1e-14);
    EXPECT_TRUE(fittest::gradientMatchesDifferences(fun, point({0.9, 0.6, 0.8}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(fun, point({-2.0, 1.5, 0.3}), 1e-6));

    fittest::expectPenalty(fun, point({0.9, 0.6, 1e-7}));
    fittest::expectPenalty(fun, point({0.9, 0.6, -1e-7}));
    FunLNCvM single(1, dense({2.0}));
    fittest::expectPenalty(single, point({0.9, 0.6, 0.8}));
    // Unlike the fixed-shift objective, each evaluation clears the flag.
    fun(point({0.9, 0.6, 0.8}), g);
    EXPECT_FALSE(fun.invalid);
}

TEST(FunLNML, ValueIsTheProfiledLikelihoodPerObservation) {
    FunLNML fun(7, dense(kSmall));
    const double shift = 0.9;
    double mean = 0.0;
    for (double x : kSmall) mean += std::log(x - shift) / 7.0;
    double ss = 0.0;
    for (double x : kSmall) ss += (std::log(x - shift) - mean) * (std::log(x - shift) - mean);
    const double sigma = std::sqrt(ss / 7.0);
    // -ln L / n at the profile, less (1 + ln 2 pi)/2.
    double nll = 0.0;
    for (double x : kSmall) {
        const double z = (std::log(x - shift) - mean) / sigma;
        nll += (0.5 * z * z + std::log(sigma * std::sqrt(2 * M_PI)) + std::log(x - shift)) / 7.0;
    }
    VectorXd g = VectorXd::Zero(1);
    EXPECT_NEAR(fun(point({shift}), g), nll - (1.0 + std::log(2 * M_PI)) / 2.0, 1e-14);
    EXPECT_NEAR(fun.mu, mean, 1e-14);
    EXPECT_NEAR(fun.sigma, sigma, 1e-14);
    EXPECT_TRUE(fittest::gradientMatchesDifferences(fun, point({shift}), 1e-6));
    EXPECT_TRUE(fittest::gradientMatchesDifferences(fun, point({-3.0}), 1e-6));

    FunLNML single(1, dense({2.0}));
    fittest::expectPenalty(single, point({0.9}));
}

// ---------------------------------------------------------------------------
// The exports: size limits, what they leave in the cells, the caller's sample.

using FitExport = int32_t(const int32_t*, const double*, double*, double*, double*);

const char* const kExports[] = {"FitLNML", "FitLNCvM", "FitLNCvM1"};

TEST(LognormalExports, RefuseThreeValuesOrMoreThan5000AndLeaveEveryCell) {
    std::vector<double> x = drawLogNormal(5001, 0.5, 0.7, 2.0);
    const std::vector<double> original = x;
    for (const char* name : kExports) {
        FitExport* fit = fittest::exported<FitExport>(name);
        ASSERT_NE(fit, nullptr);
        for (int32_t n : {5001, 3, 1, 0, -2}) {
            double mu = kUntouched;
            double sigma = kUntouched;
            double shift = kUntouched;
            EXPECT_EQ(fit(&n, x.data(), &mu, &sigma, &shift), -1) << name << " n = " << n;
            EXPECT_EQ(mu, kUntouched) << name << " n = " << n;
            EXPECT_EQ(sigma, kUntouched) << name << " n = " << n;
            EXPECT_EQ(shift, kUntouched) << name << " n = " << n;
        }
        // Four values are enough; 5000 are allowed.
        for (int32_t n : {4, 5000}) {
            double mu = kUntouched;
            double sigma = kUntouched;
            double shift = kUntouched;
            EXPECT_NE(fit(&n, x.data(), &mu, &sigma, &shift), -1) << name << " n = " << n;
            EXPECT_NE(mu, kUntouched);
            EXPECT_NE(sigma, kUntouched);
            EXPECT_NE(shift, kUntouched);
        }
    }
    EXPECT_EQ(x, original);
}

TEST(LognormalExports, AgreeWithTheProcedures) {
    const std::vector<double> x = drawLogNormal(300, 1.0, 0.6, -3.0);
    using Procedure = int32_t (*)(int32_t, OwnedArray<double>, double&, double&, double&);
    const Procedure procedures[] = {
        [](int32_t n, OwnedArray<double> s, double& a, double& b, double& c) { return FitLNML(n, std::move(s), a, b, c); },
        [](int32_t n, OwnedArray<double> s, double& a, double& b, double& c) { return FitLNCvM(n, std::move(s), a, b, c); },
        [](int32_t n, OwnedArray<double> s, double& a, double& b, double& c) { return FitLNCvM1(n, std::move(s), a, b, c); },
    };
    for (int k = 0; k < 3; ++k) {
        const int32_t n = 300;
        double out[3] = {0.0, 0.0, 0.0};
        double expected[3] = {0.0, 0.0, 0.0};
        const int32_t code = fittest::exported<FitExport>(kExports[k])(&n, x.data(), &out[0], &out[1], &out[2]);
        EXPECT_EQ(code, procedures[k](n, owned(x), expected[0], expected[1], expected[2])) << kExports[k];
        EXPECT_GE(code, 0) << kExports[k];
        for (int j = 0; j < 3; ++j) EXPECT_EQ(out[j], expected[j]) << kExports[k];
    }
}

// ---------------------------------------------------------------------------
// The fixed-shift fit.

enum class Outcome { Success, FirstIteration, NaN };

struct CookeCase {
    const char* name;
    std::vector<double> sample;
    Outcome outcome;
};

class FitLNCvM1Paths : public ::testing::TestWithParam<CookeCase> {};

TEST_P(FitLNCvM1Paths, KeepTheCookeShift) {
    const CookeCase& c = GetParam();
    const int32_t n = static_cast<int32_t>(c.sample.size());
    const OwnedArray<double> sample = owned(c.sample);
    double mu = kUntouched;
    double sigma = kUntouched;
    double shift = kUntouched;
    const int32_t code = FitLNCvM1(n, sample, mu, sigma, shift);
    EXPECT_TRUE(sameBits(shift, CookeShift(n, sample)));
    double MuI = 0.0;
    double StDevI = 0.0;
    LogNMoments(n, sample, shift, MuI, StDevI);
    switch (c.outcome) {
        case Outcome::Success:
            EXPECT_GT(code, 0);
            break;
        case Outcome::FirstIteration:
            // Convergence in the first iteration is success.
            EXPECT_EQ(code, 0);
            break;
        case Outcome::NaN:
            // The fallback is the moments of ln(x - shift) at that shift.
            EXPECT_LE(code, -5);
            EXPECT_TRUE(sameBits(mu, MuI));
            EXPECT_TRUE(sameBits(sigma, StDevI));
            break;
    }
    if (c.outcome != Outcome::NaN) {
        // No worse than the moments it started from.
        FunLNCvM1 fun(n, sample, shift);
        OwnedArray<double> fitted = owned({mu, sigma});
        OwnedArray<double> start = owned({MuI, StDevI});
        EXPECT_LE(fun.value(fitted), fun.value(start));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FitLNCvM1Paths,
    ::testing::Values(CookeCase{"Success", {1.3, 1.7, 2.2, 2.4, 3.1, 4.6, 7.9}, Outcome::Success},
                      CookeCase{"FirstIteration", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, Outcome::FirstIteration},
                      // Identical values: the Cooke shift is the value itself,
                      // every logarithm is -inf and the outcome NaN.
                      CookeCase{"IdenticalValues", {2, 2, 2, 2, 2}, Outcome::NaN}),
    [](const ::testing::TestParamInfo<CookeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The L-BFGS-B fits and their starting values.

TEST(LognormalFits, AWorseEndRestoresTheStartingValues) {
    // Four equal values and one 1e-12 above: both L-BFGS-B fits end worse
    // than their start.  FitLNML falls back on the moments at the Cooke
    // shift, FitLNCvM on the outcome of the fixed-shift fit.
    const OwnedArray<double> sample = owned({1.0, 1.0, 1.0, 1.0, 1.0 + 1e-12});
    double mu = kUntouched;
    double sigma = kUntouched;
    double shift = kUntouched;
    ASSERT_EQ(FitLNML(5, sample, mu, sigma, shift), -3);
    EXPECT_EQ(shift, CookeShift(5, sample));
    double MuI = 0.0;
    double StDevI = 0.0;
    LogNMoments(5, sample, shift, MuI, StDevI);
    EXPECT_EQ(mu, MuI);
    EXPECT_EQ(sigma, StDevI);

    double start[3] = {0.0, 0.0, 0.0};
    FitLNCvM1(5, sample, start[0], start[1], start[2]);
    ASSERT_EQ(FitLNCvM(5, sample, mu, sigma, shift), -3);
    EXPECT_EQ(mu, start[0]);
    EXPECT_EQ(sigma, start[1]);
    EXPECT_EQ(shift, start[2]);
}

TEST(LognormalFits, NaNOutcomesRestoreTheStartingValues) {
    // Identical values: the Cooke shift is the value itself.
    const OwnedArray<double> sample = owned({2.0, 2.0, 2.0, 2.0, 2.0});
    double mu = kUntouched;
    double sigma = kUntouched;
    double shift = kUntouched;
    EXPECT_LE(FitLNML(5, sample, mu, sigma, shift), -5);
    EXPECT_EQ(shift, 2.0);
    double MuI = 0.0;
    double StDevI = 0.0;
    LogNMoments(5, sample, 2.0, MuI, StDevI);
    EXPECT_TRUE(sameBits(mu, MuI));
    EXPECT_TRUE(sameBits(sigma, StDevI));

    EXPECT_LE(FitLNCvM(5, sample, mu, sigma, shift), -5);
    EXPECT_EQ(shift, 2.0);
}

// Recovery of the generating parameters.  Tolerances: four times the spread
// of each estimator over 40 replicate fits at n = 500 (mu, sigma, shift),
// scaled by 1/sqrt(n); the fixed-shift fit's spread includes the bias of the
// Cooke shift.
struct RecoveryCase {
    const char* method;
    int32_t n;
};

class LognormalRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(LognormalRecovery, FindsTheGeneratingParameters) {
    const RecoveryCase& c = GetParam();
    const double truth[3] = {1.0, 0.5, 5.0};
    const std::string method = c.method;
    const std::vector<double> x = drawLogNormal(c.n, truth[0], truth[1], truth[2]);
    double out[3] = {0.0, 0.0, 0.0};
    int32_t code = 0;
    const double* spread = nullptr;
    if (method == "ML") {
        static const double s[3] = {1.6, 0.9, 3.8};
        spread = s;
        code = FitLNML(c.n, owned(x), out[0], out[1], out[2]);
    } else if (method == "CvM") {
        static const double s[3] = {2.8, 1.5, 6.6};
        spread = s;
        code = FitLNCvM(c.n, owned(x), out[0], out[1], out[2]);
    } else {
        static const double s[3] = {5.2, 3.0, 12.0};
        spread = s;
        code = FitLNCvM1(c.n, owned(x), out[0], out[1], out[2]);
    }
    EXPECT_GE(code, 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(out[j], truth[j], 4.0 * spread[j] / std::sqrt(c.n)) << "parameter " << j;
    }
    if (method == "ML") {
        // mu and sigma are the profile of the solver's last evaluation,
        // which is at the shift it returns.
        FunLNML fun(c.n, dense(x));
        VectorXd g(1);
        fun(point({out[2]}), g);
        EXPECT_EQ(out[0], fun.mu);
        EXPECT_EQ(out[1], fun.sigma);
    }
    if (method == "CvM") {
        // The full fit is no worse than the truth by its own criterion.
        EXPECT_LE(cvmReference(x, out[2], out[0], out[1]), cvmReference(x, truth[2], truth[0], truth[1]));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, LognormalRecovery,
                         ::testing::Values(RecoveryCase{"ML", 500}, RecoveryCase{"ML", 5000},
                                           RecoveryCase{"CvM", 500}, RecoveryCase{"CvM", 5000},
                                           RecoveryCase{"CvM1", 500}, RecoveryCase{"CvM1", 5000}),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) {
                             return std::string(info.param.method) + std::to_string(info.param.n);
                         });

}  // namespace
}  // namespace siminput
