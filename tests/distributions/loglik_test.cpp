// Log-likelihood exports' internal routines: against sums of log densities
// written from their definitions, the support and parameter tests, the
// empty sample, the beta likelihood, and the triangular sums the fits use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "NumericLimits.h"
#include "distributions/family_functions.h"
#include "fungammabeta.h"

namespace siminput {
namespace {

constexpr double kEps = kMachineEpsilon;
const double kLn2Pi = std::log(6.283185307179586);

// Each routine seen through one signature: n, the sample, the parameters.
double evaluate(const std::string& name, int32_t n, const double* x, const double* p) {
    if (name == "llBet") return llBet(n, x, p[0], p[1]);
    if (name == "llExp") return llExp(n, x, p[0], p[1]);
    if (name == "llGam") return llGam(n, x, p[0], p[1], p[2]);
    if (name == "llNor") return llNor(n, x, p[0], p[1]);
    if (name == "llTri") return llTri(n, x, p[0], p[1], p[2]);
    if (name == "llUni") return llUni(n, x, p[0], p[1]);
    if (name == "llWei") return llWei(n, x, p[0], p[1], p[2]);
    if (name == "logVJoB") return logVJoB(n, x, p[0], p[1], p[2], p[3]);
    if (name == "logVJoU") return logVJoU(n, x, p[0], p[1], p[2], p[3]);
    if (name == "logVLN") return logVLN(n, x, p[0], p[1], p[2]);
    ADD_FAILURE() << "no routine " << name;
    return 0.0;
}

const double kUnit[] = {0.12, 0.35, 0.5, 0.77, 0.91};
const double kPositive[] = {1.2, 2.5, 3.1, 4.8, 7.3};

struct ReferenceCase {
    const char* name;
    const double* sample;
    double params[4];
    double expected;
};

// Sums of ln f(x_i) from the densities' definitions at 50 digits, by
// scripts/dist_loglik_reference.py.
const ReferenceCase kReference[] = {
    {"llBet", kUnit, {2.5, 1.5}, -0.75376076878118835336},
    {"llBet", kUnit, {0.4, 0.7}, -1.4669270424859025115},
    {"llExp", kPositive, {1.0, 0.35}, -10.114110622493388341},
    {"llGam", kPositive, {0.5, 2.2, 1.3}, -10.385103278643938093},
    {"llNor", kPositive, {3.5, 4.0}, -10.882928568823090046},
    {"llTri", kPositive, {0.0, 8.0, 3.0}, -10.462686760586334245},
    {"llUni", kPositive, {1.0, 8.0}, -9.7295507452765665255},
    {"llWei", kPositive, {0.2, 1.7, 0.25}, -10.34623271164392487},
    {"logVJoB", kPositive, {0.3, 0.9, 0.5, 8.0}, -12.759694518840709054},
    {"logVJoU", kPositive, {0.4, 1.3, 3.0, 2.0}, -11.866335452704113388},
    {"logVJoU", kPositive, {0.4, 1.3, 3.0, -2.0}, -12.48706255445556297},
    {"logVLN", kPositive, {0.9, 0.6, 0.4}, -10.712168562867137809},
};

class LogLikelihood : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(LogLikelihood, IsTheSumOfLogDensities) {
    const ReferenceCase& c = GetParam();
    const double value = evaluate(c.name, 5, c.sample, c.params);
    // The sums cancel to a value smaller than their terms (about 10).
    EXPECT_NEAR(value, c.expected, 128 * kEps * Max(1.0, std::fabs(c.expected))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Definitions, LogLikelihood, ::testing::ValuesIn(kReference));

struct EdgeCase {
    const char* what;
    const char* name;
    int32_t n;
    double x[3];
    double params[4];
    double expected;
};

class LogLikelihoodEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(LogLikelihoodEdge, Matches) {
    const EdgeCase& c = GetParam();
    EXPECT_NEAR(evaluate(c.name, c.n, c.x, c.params), c.expected, 8 * kEps * Max(1.0, std::fabs(c.expected)))
        << c.what;
}

const double kInvalid = INVALID_LL;

INSTANTIATE_TEST_SUITE_P(
    Supports, LogLikelihoodEdge,
    ::testing::Values(
        // The empty sample: every sum and every constant term vanishes.
        EdgeCase{"empty", "llExp", 0, {}, {0.0, 2.0}, 0.0},
        EdgeCase{"empty", "llGam", 0, {}, {0.0, 2.0, 3.0}, 0.0},
        EdgeCase{"empty", "llNor", 0, {}, {0.0, 2.0}, 0.0},
        EdgeCase{"empty", "llTri", 0, {}, {0.0, 2.0, 1.0}, 0.0},
        EdgeCase{"empty", "llUni", 0, {}, {0.0, 2.0}, 0.0},
        EdgeCase{"empty", "llWei", 0, {}, {0.0, 2.0, 3.0}, 0.0},
        EdgeCase{"empty", "logVJoU", 0, {}, {0.0, 2.0, 0.0, 1.0}, 0.0},
        EdgeCase{"empty", "llBet", 0, {}, {2.0, 3.0}, 0.0},
        EdgeCase{"empty", "logVJoB", 0, {}, {0.0, 2.0, 0.0, 1.0}, 0.0},
        EdgeCase{"empty", "logVLN", 0, {}, {0.0, 2.0, 0.0}, 0.0},
        EdgeCase{"empty, s = 0", "logVJoB", 0, {}, {0.0, 0.0, 0.0, 1.0}, kInvalid},
        EdgeCase{"empty, range 0", "logVJoB", -2, {}, {0.0, 1.0, 0.0, 0.0}, kInvalid},
        EdgeCase{"empty, s < 0", "logVLN", -1, {}, {0.0, -1.0, 0.0}, kInvalid},
        // Exponential: a value at loc is allowed.
        EdgeCase{"two values", "llExp", 2, {1.0, 3.0}, {1.0, 0.5}, 2.0 * std::log(0.5) - 1.0},
        EdgeCase{"value below loc", "llExp", 2, {1.0, 0.5}, {1.0, 0.5}, kInvalid},
        EdgeCase{"rate 0", "llExp", 1, {1.0}, {0.0, 0.0}, kInvalid},
        // Normal: the second parameter is the variance.
        EdgeCase{"variance 1", "llNor", 1, {0.0}, {0.0, 1.0}, -kLn2Pi / 2.0},
        EdgeCase{"variance 4", "llNor", 1, {0.0}, {0.0, 4.0}, -std::log(8.0 * M_PI) / 2.0},
        EdgeCase{"variance 0", "llNor", 1, {0.0}, {0.0, 0.0}, kInvalid},
        // Uniform: both ends allowed.
        EdgeCase{"both ends", "llUni", 3, {0.0, 0.5, 1.0}, {0.0, 1.0}, 0.0},
        EdgeCase{"a = b", "llUni", 1, {1.0}, {1.0, 1.0}, kInvalid},
        EdgeCase{"beyond b", "llUni", 2, {0.5, 1.5}, {0.0, 1.0}, kInvalid},
        // Triangular: the mode strictly inside, values in the open interval.
        EdgeCase{"at the mode", "llTri", 1, {1.0}, {0.0, 4.0, 1.0}, std::log(0.5)},
        EdgeCase{"falling side", "llTri", 1, {3.0}, {0.0, 4.0, 1.0}, std::log(1.0 / 6.0)},
        EdgeCase{"c = a", "llTri", 1, {1.0}, {0.0, 4.0, 0.0}, kInvalid},
        EdgeCase{"c = b", "llTri", 1, {1.0}, {0.0, 4.0, 4.0}, kInvalid},
        EdgeCase{"value at a", "llTri", 2, {1.0, 0.0}, {0.0, 4.0, 1.0}, kInvalid},
        EdgeCase{"value at b", "llTri", 2, {1.0, 4.0}, {0.0, 4.0, 1.0}, kInvalid},
        // Gamma and Weibull need values above loc.
        EdgeCase{"value at loc", "llGam", 2, {2.0, 1.0}, {1.0, 2.0, 1.0}, kInvalid},
        EdgeCase{"shape 0", "llGam", 1, {2.0}, {1.0, 0.0, 1.0}, kInvalid},
        EdgeCase{"exponential case", "llGam", 1, {3.0}, {1.0, 1.0, 2.0}, -std::log(2.0) - 1.0},
        EdgeCase{"value at loc", "llWei", 2, {2.0, 1.0}, {1.0, 2.0, 1.0}, kInvalid},
        EdgeCase{"rate 0", "llWei", 1, {2.0}, {1.0, 2.0, 0.0}, kInvalid},
        EdgeCase{"exponential with rate 1", "llWei", 1, {1.0}, {0.0, 1.0, 1.0}, -1.0},
        // Lognormal and Johnson SB test the first (and last) value only.
        EdgeCase{"x0 at xi", "logVLN", 2, {1.0, 2.0}, {0.0, 1.0, 1.0}, kInvalid},
        EdgeCase{"s = 0", "logVLN", 1, {2.0}, {0.0, 0.0, 0.0}, kInvalid},
        EdgeCase{"at the median", "logVLN", 1, {1.0}, {0.0, 1.0, 0.0}, -kLn2Pi / 2.0},
        EdgeCase{"x0 at xi", "logVJoB", 2, {0.0, 0.5}, {0.0, 1.0, 0.0, 1.0}, kInvalid},
        EdgeCase{"last at xi + lambda", "logVJoB", 2, {0.5, 1.0}, {0.0, 1.0, 0.0, 1.0}, kInvalid},
        EdgeCase{"negative range", "logVJoB", 2, {0.2, 0.5}, {0.0, 1.0, 1.0, -1.0}, kInvalid},
        EdgeCase{"at the centre", "logVJoB", 1, {0.5}, {0.0, 1.0, 0.0, 1.0}, std::log(4.0) - kLn2Pi / 2.0},
        EdgeCase{"lambda 0", "logVJoU", 1, {0.5}, {0.0, 1.0, 0.0, 0.0}, kInvalid},
        EdgeCase{"s < 0", "logVJoU", 1, {0.5}, {0.0, -1.0, 0.0, 1.0}, kInvalid},
        // Beta: the sample must lie in the open unit interval.
        EdgeCase{"uniform", "llBet", 2, {0.25, 0.75}, {1.0, 1.0}, 0.0},
        EdgeCase{"value 0", "llBet", 2, {0.5, 0.0}, {2.0, 2.0}, kInvalid},
        EdgeCase{"value 1", "llBet", 2, {0.5, 1.0}, {2.0, 2.0}, kInvalid},
        EdgeCase{"a = 0", "llBet", 1, {0.5}, {0.0, 2.0}, kInvalid},
        EdgeCase{"b < 0", "llBet", 1, {0.5}, {2.0, -1.0}, kInvalid}));

// The routines that test only the ends read nothing for an empty sample.
TEST(LogLikelihood, EmptySampleReadsNothing) {
    const int32_t zero = 0;
    EXPECT_EQ(logVJoB(zero, nullptr, 0.0, 1.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(logVLN(zero, nullptr, 0.0, 1.0, 0.0), 0.0);
}

TEST(LogLikelihood, JohnsonSUMirrorsANegativeScale) {
    const int32_t n = 5;
    EXPECT_EQ(logVJoU(n, kPositive, 0.4, 1.3, 3.0, -2.0), logVJoU(n, kPositive, -0.4, 1.3, 3.0, 2.0));
}

TEST(LogLikelihood, BetaIsTheSumOfLogBetaDensities) {
    const int32_t n = 5;
    double sum = 0.0;
    for (double x : kUnit) sum += std::log(DensityBet(x, 3.5, 0.8));
    EXPECT_NEAR(llBet(n, kUnit, 3.5, 0.8), sum, 16 * kEps * std::fabs(sum));
}

// The fits' split sums are the triangular log-likelihood and its derivatives:
// against llTri and its central differences in a, b and c.
TEST(TriangularLikelihoodSums, AreTheLogLikelihoodAndItsDerivatives) {
    const int32_t n = 5;
    const double a = 0.3, b = 8.0, c = 3.0;
    const TriangularLikelihoodSums s = triangularLikelihoodSums(n, kPositive, a, b, c);
    const double ll = llTri(n, kPositive, a, b, c);
    EXPECT_NEAR(n * (std::log(2.0) - std::log(b - a)) + s.rising + s.falling, ll, 16 * kEps * std::fabs(ll));

    const double h = 1e-6;
    const double dA = (llTri(n, kPositive, a + h, b, c) - llTri(n, kPositive, a - h, b, c)) / (2 * h);
    const double dB = (llTri(n, kPositive, a, b + h, c) - llTri(n, kPositive, a, b - h, c)) / (2 * h);
    const double dC = (llTri(n, kPositive, a, b, c + h) - llTri(n, kPositive, a, b, c - h)) / (2 * h);
    EXPECT_NEAR(n / (b - a) - s.lower, dA, 1e-7);
    EXPECT_NEAR(-n / (b - a) + s.upper, dB, 1e-7);
    EXPECT_NEAR(s.modeFalling - s.modeRising, dC, 1e-7);
}

// A value at the mode counts on the falling piece (c > x decides), where its
// log-density term is 0 as on the rising piece.
TEST(TriangularLikelihoodSums, AValueAtTheModeIsOnTheFallingPiece) {
    const double atMode[] = {3.0};
    const int32_t one = 1;
    const TriangularLikelihoodSums s = triangularLikelihoodSums(one, atMode, 0.0, 8.0, 3.0);
    EXPECT_EQ(s.rising, 0.0);
    EXPECT_EQ(s.falling, 0.0);
    EXPECT_EQ(s.modeRising, 0.0);
    EXPECT_EQ(s.modeFalling, 1.0 / 5.0);
    EXPECT_EQ(s.lower, 0.0);
    EXPECT_EQ(s.upper, 0.0);
}

TEST(LogLikelihood, NaNParameterGivesNaN) {
    const int32_t n = 5;
    EXPECT_TRUE(std::isnan(llNor(n, kPositive, kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(llGam(n, kPositive, 0.0, kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(llBet(n, kUnit, kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(logVJoU(n, kPositive, 0.0, 1.0, 0.0, kNaN)));
}

}  // namespace
}  // namespace siminput
