// Kolmogorov-Smirnov statistic and exact null distribution, Anderson-Darling
// null distribution, Cramer-von Mises statistic.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "NumericLimits.h"
#include "distributions/goodness_of_fit.h"
#include "distributions/kolm_plain.h"
#include "distributions/matrix_product.h"

// Under the address sanitizer an allocation the machine cannot serve must
// come back empty, as it does in the plain build, instead of ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace siminput {
namespace {

constexpr double kEps = kMachineEpsilon;

// ---------------------------------------------------------------- KolSmir

struct StatisticCase {
    const char* what;
    std::vector<double> F;
    double expected;
};

class KolSmirStatistic : public ::testing::TestWithParam<StatisticCase> {};

TEST_P(KolSmirStatistic, LargestGap) {
    const StatisticCase& c = GetParam();
    const int32_t n = static_cast<int32_t>(c.F.size());
    EXPECT_NEAR(kolSmir(n, c.F.data()), c.expected, 2 * kEps) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, KolSmirStatistic,
    ::testing::Values(StatisticCase{"one point: above it", {0.3}, 0.7},
                      StatisticCase{"one point: below it", {0.8}, 0.8},
                      StatisticCase{"gap below the first point", {0.5, 0.6}, 0.5},
                      StatisticCase{"gaps on either side of the step", {0.1, 0.9}, 0.4},
                      StatisticCase{"quantile midpoints", {0.125, 0.375, 0.625, 0.875}, 0.125},
                      StatisticCase{"gap above the last point", {0.1, 0.2, 0.3}, 0.7},
                      StatisticCase{"gap below an inner point", {0.05, 0.1, 0.95}, 0.5666666666666667}));

TEST(KolSmir, EmptySampleIsNaNAndReadsNothing) {
    const int32_t zero = 0, negative = -3;
    EXPECT_TRUE(std::isnan(kolSmir(zero, nullptr)));
    EXPECT_TRUE(std::isnan(kolSmir(negative, nullptr)));
}

// ---------------------------------------------------------------- Kolm

// Exact P(D_n <= d) from an independent algorithm; produced by
// scripts/dist_kolmogorov_reference.py.  Every row lies in the exact method's
// range and together they visit k = 1 ... 25, h = 1 and both signs of 2h - 1.
struct KolmogorovRow {
    double d;
    int32_t n;
    double p;
};

const KolmogorovRow kKolmogorovExact[] = {
    {0.6, 1, 0.19999999999999996},
    {0.9, 1, 0.8},
    {0.3, 2, 0.01999999999999999},
    {0.8, 2, 0.92},
    {0.45, 3, 0.5415000000000001},
    {0.2, 5, 0.03840000000000002},
    {0.5, 5, 0.888},
    {0.274, 10, 0.6284796154565043},
    {0.1, 10, 0.0003628800000000003},
    {0.45, 10, 0.9771081896882825},
    {0.123, 25, 0.1996966818893303},
    {0.2, 37, 0.9102047821579107},
    {0.05, 50, 0.0009761901538116428},
    {0.17, 64, 0.9563388420390013},
    {0.2, 99, 0.9993981287571793},
    {0.25, 99, 0.9999938599125755},
    {0.124, 120, 0.954311597251951},
    {0.16, 140, 0.9986559836755806},
};

TEST(Kolm, ExactMethodAgreesWithIndependentValues) {
    for (const KolmogorovRow& r : kKolmogorovExact) {
        EXPECT_NEAR(kolm(r.d, r.n), r.p, 1e-13) << "d = " << r.d << ", n = " << r.n;
    }
}

TEST(Kolm, PublishedValues) {
    struct Case {
        double d;
        int32_t n;
        double expected, tolerance;
    };
    const double closed10 = 1.0 - 2.0 * std::exp(-(2.000071 + 0.331 / std::sqrt(10.0) + 1.409 / 10.0) * 8.1);
    const Case cases[] = {
        {0.274, 10, 0.6284796154565043, 2 * kEps},  // exact: k = 3, m = 5, h = 0.26
        {0.75, 1, 0.5, 0.0},                         // n = 1: 2d - 1
        {0.5, 1, 0.0, 0.0},
        {1.0, 1, 1.0, 0.0},
        {0.9, 10, closed10, 0.0},  // s = 8.1 > 7.24: closed form
        {0.9, 10, 0.99999997, 1e-8},
        {0.2, 100, 0.99944, 1e-5},                   // s = 4 > 3.76 with n = 100: closed form
        {0.2, 99, 0.9993981287571793, 1e-13},        // s = 3.96, n = 99: exact
        {0.0, 10, 0.0, 0.0},
        {-1.0, 10, 0.0, 0.0},
        {0.5, 0, 0.0, 0.0},
        {0.5, -7, 0.0, 0.0},
        {kInfinity, 10, 1.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(kolm(c.d, c.n), c.expected, c.tolerance) << c.d << ", " << c.n;
}

TEST(Kolm, NaNDistanceIsNaN) {
    const int32_t ten = 10, large = 5000;
    EXPECT_TRUE(std::isnan(kolm(kNaN, ten)));
    EXPECT_TRUE(std::isnan(kolm(kNaN, large)));
}

TEST(Kolm, UnservableBlocksGiveNaN) {
    // d^2 n = 3.7 keeps the exact method; m = 2 floor(n d) + 1 is about
    // 178,000, so each block wants some 250 GB.
    const int32_t n = INT_MAX;
    const double d = std::sqrt(3.7 / n);
    EXPECT_TRUE(std::isnan(kolm(d, n)));
}

// The blocked product adds the same terms in the same order as the textbook
// loop, so every element agrees to the bit, with 256-bit vectors (where the
// processor has them) and with 128-bit ones; odd sizes exercise the edges
// that do not fill a block.
TEST(Kolm, BlockedProductIsTheTextbookProduct) {
    std::mt19937 engine(123);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int m : {1, 2, 3, 4, 5, 7, 8, 9, 13, 17, 64, 193}) {
        std::vector<double> A(m * m), B(m * m), C(m * m), D(m * m), P(m * m), scratch(productScratchSize(m));
        for (double& a : A) a = uniform(engine) * std::exp(20.0 * uniform(engine));
        for (double& b : B) b = uniform(engine) * std::exp(20.0 * uniform(engine));
        A[0] = -0.0;  // signed zeros and their sums as the textbook loop forms them
        MatMul(A.data(), B.data(), C.data(), m, scratch.data());
        MatMulBaseline(A.data(), B.data(), D.data(), m, scratch.data());
        plain::mMultiply(A.data(), B.data(), P.data(), m);
        for (int i = 0; i < m * m; ++i) {
            ASSERT_EQ(std::signbit(C[i]), std::signbit(P[i])) << "m = " << m << ", element " << i;
            ASSERT_EQ(C[i], P[i]) << "m = " << m << ", element " << i;
            ASSERT_EQ(D[i], P[i]) << "m = " << m << ", element " << i;
        }
    }
}

TEST(Kolm, AgreesWithThePlainMethodToTheBit) {
    for (int32_t n : {1, 2, 3, 7, 10, 64, 99, 100, 101, 257, 1000}) {
        for (double c : {0.5, 0.9, 1.1, 1.36, 1.63, 1.9}) {
            const double d = c / std::sqrt(static_cast<double>(n));
            EXPECT_EQ(kolm(d, n), plain::K(n, d)) << "n = " << n << ", d = " << d;
        }
    }
}

// ---------------------------------------------------------------- AndDarAc

TEST(AndDarAc, PublishedValues) {
    struct Case {
        const char* what;
        int32_t n;
        double z, expected, tolerance;
    };
    const Case cases[] = {
        {"z >= 2 form, correction for x > 0.8", 10, 2.492, 0.94876, 5e-6},
        {"z >= 2 form, correction for x > 0.8", 100, 2.492, 0.94986, 5e-6},
        {"tends to the limit", 1000000, 2.492, AndDarLim(2.492), 1e-7},
        {"z < 2 form, middle correction", 5, 1.0, 0.64739, 5e-6},
        {"z < 2 form, small-x correction", 10, 0.2, 0.0090049, 5e-8},
        {"slightly negative for very small z", 10, 0.05, -1.35e-7, 5e-10},
        {"n squared without overflow", 65536, 0.1, 2.8070e-5, 5e-9},
        {"z = 0", 10, 0.0, 0.0, 0.0},
        {"z < 0", 10, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(andDarAc(c.n, c.z), c.expected, c.tolerance) << c.what;
    EXPECT_NEAR(AndDarLim(2.492), 0.94999, 5e-6);
    EXPECT_NEAR(AndDarLim(0.1), 2.8074e-5, 5e-9);
    EXPECT_NEAR(AndDarLim(1.0), 0.64271, 5e-6);
    EXPECT_NEAR(AndDarLim(0.2), 0.0095867, 5e-8);
    EXPECT_LT(andDarAc(65536, 0.1), AndDarLim(0.1));
}

TEST(AndDarAc, NoSampleIsNaN) {
    const int32_t zero = 0, negative = -5;
    EXPECT_TRUE(std::isnan(andDarAc(zero, 1.0)));
    EXPECT_TRUE(std::isnan(andDarAc(negative, 1.0)));
    EXPECT_TRUE(std::isnan(andDarAc(zero, -1.0)));
}

// ---------------------------------------------------------------- CM

TEST(CramerVonMises, Statistic) {
    const double one[] = {0.5};
    const double two[] = {0.25, 0.75};
    const double three[] = {0.1, 0.2, 0.3};
    const int32_t n1 = 1, n2 = 2, n3 = 3;
    EXPECT_NEAR(cramerVonMises(n1, one), 1.0 / 12.0, kEps);
    EXPECT_NEAR(cramerVonMises(n2, two), 1.0 / 24.0, kEps);
    EXPECT_NEAR(cramerVonMises(n3, three), 0.40666666666666667, 4 * kEps);
    const int32_t zero = 0, negative = -1;
    EXPECT_TRUE(std::isnan(cramerVonMises(zero, nullptr)));
    EXPECT_TRUE(std::isnan(cramerVonMises(negative, nullptr)));
}

}  // namespace
}  // namespace siminput
