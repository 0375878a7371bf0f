// The three goodness-of-fit statistics of a sample under a fitted law: D and
// W^2 exactly those of KolSmir and CM over CdfDist, A^2 as the usual sum of
// logarithms wherever that sum is finite, and finite where it is not: far in
// the tails, against A^2 summed at 60 digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "../support/library.h"
#include "families/families.h"
#include "families/family_laws.h"
#include "family_reference.h"
#include "siminput.h"

namespace siminput {
namespace {

using familytest::kTailCases;
using familytest::TailCase;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class GofStatsExport : public testlib::LoadedLibrary {
protected:
    using Stats = bool(const int32_t*, const double*, const int32_t*, const double*, double*);
    using Ks = double(const int32_t*, const double*, const double*);
    using Cm = double(const int32_t*, const double*);
    using Cdf = double(const int32_t*, const double*, const double*);
    Stats* gof = testlib::exported<Stats>("GofStats");
    Ks* ks = testlib::exported<Ks>("KolSmir");
    Cm* cm = testlib::exported<Cm>("CM");
    Cdf* cdf = testlib::exported<Cdf>("CdfDist");
};

// n values of a law at its quantiles (i + 0.3)/n, shuffled by a stride of 7
// (n prime to 7) so that the export has to sort them.
std::vector<double> lawSample(int32_t family, const double* p, int32_t n) {
    std::vector<double> x(n);
    for (int32_t i = 0; i < n; ++i) x[(7 * i) % n] = quantileDist(family, p, (i + 0.3) / n);
    return x;
}

// A^2 as the sum of ln F and ln(1 - F) over the sorted values.
double plainAndersonDarling(const std::vector<double>& F) {
    const std::size_t n = F.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += (2.0 * i + 1.0) * (std::log(F[i]) + std::log1p(-F[n - 1 - i]));
    return -static_cast<double>(n) - sum / n;
}

struct LawCase {
    int32_t family;
    std::vector<double> p;
};

const std::vector<LawCase> kLaws = {
    {SIMINPUT_FAMILY_EXPONENTIAL, {1.0, 0.5}},     {SIMINPUT_FAMILY_UNIFORM, {-1.0, 3.0}},
    {SIMINPUT_FAMILY_NORMAL, {10.0, 4.0}},         {SIMINPUT_FAMILY_GAMMA, {2.0, 2.5, 1.5}},
    {SIMINPUT_FAMILY_WEIBULL, {0.0, 1.7, 0.3}},    {SIMINPUT_FAMILY_TRIANGULAR, {0.0, 5.0, 1.0}},
    {SIMINPUT_FAMILY_BETA, {1.0, 2.0, 2.0, 5.0}}, {SIMINPUT_FAMILY_JOHNSON_SB, {0.3, 0.8, 0.0, 4.0}},
    {SIMINPUT_FAMILY_LOGNORMAL, {1.0, 0.5, 2.0}}, {SIMINPUT_FAMILY_JOHNSON_SU, {-0.5, 1.2, 3.0, 2.0}},
    {SIMINPUT_FAMILY_SEV, {5.0, 2.0}},
};

// On samples well inside the support: D and W^2 to the bit of KolSmir and CM
// over CdfDist at the sorted values, A^2 within rounding of the plain sum.
TEST_F(GofStatsExport, AgreeWithKolSmirCmAndThePlainAndersonDarlingSum) {
    for (const LawCase& law : kLaws) {
        for (int32_t n : {1, 2, 9, 61}) {
            SCOPED_TRACE(familyLaw(law.family)->name);
            const std::vector<double> x = lawSample(law.family, law.p.data(), n);
            double stats[3];
            ASSERT_TRUE(gof(&law.family, law.p.data(), &n, x.data(), stats));
            std::vector<double> sorted = x, F(n);
            std::sort(sorted.begin(), sorted.end());
            for (int32_t i = 0; i < n; ++i) F[i] = cdf(&law.family, law.p.data(), &sorted[i]);
            EXPECT_EQ(stats[0], ks(&n, nullptr, F.data())) << "n = " << n;
            EXPECT_EQ(stats[2], cm(&n, F.data())) << "n = " << n;
            const double plain = plainAndersonDarling(F);
            EXPECT_NEAR(stats[1], plain, 1e-12 * std::fabs(plain)) << "n = " << n;
        }
    }
}

// Where the plain sum meets F = 1 (or 0) at a value inside the support and
// gives +inf, the statistic stays finite and matches A^2 summed at 60
// digits: a normal ML fit of a heavy right tail (values up to 70 standard
// deviations out), and values beyond underflow in the gamma, beta and
// Johnson SU tails.
TEST_F(GofStatsExport, StayFiniteAndAccurateFarInTheTails) {
    for (const TailCase& c : kTailCases) {
        SCOPED_TRACE(c.label);
        std::vector<double> x(c.n);
        for (int32_t i = 0; i < c.n; ++i) {
            if (c.heavy) {
                const double q = (c.n - i - 0.5) / c.n;
                x[i] = 1.0 / (q * q);
            } else {
                x[i] = c.lo + (c.hi - c.lo) * ((i + 0.5) / c.n);
            }
        }
        std::vector<double> F(c.n);
        for (int32_t i = 0; i < c.n; ++i) F[i] = cdf(&c.family, c.p, &x[i]);
        EXPECT_EQ(plainAndersonDarling(F), kInf) << "the case must defeat the plain sum";
        double stats[3];
        ASSERT_TRUE(gof(&c.family, c.p, &c.n, x.data(), stats));
        EXPECT_NEAR(stats[1], c.andersonDarling, 1e-12 * c.andersonDarling);
        EXPECT_EQ(stats[0], ks(&c.n, nullptr, F.data()));
        EXPECT_EQ(stats[2], cm(&c.n, F.data()));
    }
}

// The smallest extreme value's lower tail: two values where F has long
// underflowed (z = -800 and -760) keep A^2 finite through ln F = z - e^z/2,
// against the sum at 60 digits.
TEST_F(GofStatsExport, StayFiniteWhereTheSmallestExtremeValueLowerTailUnderflows) {
    const int32_t family = SIMINPUT_FAMILY_SEV, n = 8;
    const double p[2] = {5.0, 2.0};
    const std::vector<double> x = {8.6, -1595.0, 1.0, 4.0, -1515.0, 5.0, 5.8, 7.0};
    double stats[3];
    ASSERT_TRUE(gof(&family, p, &n, x.data(), stats));
    EXPECT_NEAR(stats[1], 384.41446488441158947, 1e-12 * 384.4);
}

// A value at an end of the support or beyond it makes A^2 +inf; D and W^2
// stay finite.  The exponential ML fit puts its location on the sample
// minimum.
TEST_F(GofStatsExport, GiveInfiniteAndersonDarlingForAValueOnOrOutsideTheSupport) {
    struct Case {
        int32_t family;
        std::vector<double> p;
        std::vector<double> x;
    };
    const std::vector<Case> cases = {
        {SIMINPUT_FAMILY_EXPONENTIAL, {1.0, 0.5}, {1.0, 2.0, 3.5}},
        {SIMINPUT_FAMILY_EXPONENTIAL, {1.0, 0.5}, {0.5, 2.0, 3.5}},
        {SIMINPUT_FAMILY_UNIFORM, {0.0, 1.0}, {0.2, 0.5, 1.0}},
        {SIMINPUT_FAMILY_BETA, {0.0, 1.0, 2.0, 2.0}, {0.2, 0.5, 1.5}},
        {SIMINPUT_FAMILY_NORMAL, {0.0, 1.0}, {-1.0, 0.0, kInf}},
        {SIMINPUT_FAMILY_LOGNORMAL, {0.0, 1.0, 0.0}, {-1.0, 1.0, 2.0}},
    };
    for (const Case& c : cases) {
        const int32_t n = static_cast<int32_t>(c.x.size());
        double stats[3];
        ASSERT_TRUE(gof(&c.family, c.p.data(), &n, c.x.data(), stats));
        EXPECT_EQ(stats[1], kInf) << familyLaw(c.family)->name;
        EXPECT_TRUE(std::isfinite(stats[0]) && std::isfinite(stats[2])) << familyLaw(c.family)->name;
    }
}

// Refusals write nothing.
TEST_F(GofStatsExport, RefuseUnusableArgumentsWritingNothing) {
    const std::vector<double> sample = {0.5, 1.0, 2.0};
    const std::vector<double> withNaN = {0.5, kNaN, 2.0};
    struct Case {
        int32_t family;
        std::vector<double> p;
        int32_t n;
        const std::vector<double>* x;
    };
    const std::vector<Case> cases = {
        {0, {0.0, 1.0}, 3, &sample},
        {16, {0.0, 1.0}, 3, &sample},
        {SIMINPUT_FAMILY_NORMAL, {0.0, -1.0}, 3, &sample},
        {SIMINPUT_FAMILY_NORMAL, {kNaN, 1.0}, 3, &sample},
        {SIMINPUT_FAMILY_GAMMA, {0.0, 1.0, kInf}, 3, &sample},
        {SIMINPUT_FAMILY_NORMAL, {0.0, 1.0}, 0, &sample},
        {SIMINPUT_FAMILY_NORMAL, {0.0, 1.0}, -4, &sample},
        {SIMINPUT_FAMILY_NORMAL, {0.0, 1.0}, 3, &withNaN},
    };
    for (const Case& c : cases) {
        double stats[3] = {-7.0, -7.0, -7.0};
        EXPECT_FALSE(gof(&c.family, c.p.data(), &c.n, c.x->data(), stats)) << c.family << " n " << c.n;
        EXPECT_EQ(stats[0], -7.0);
        EXPECT_EQ(stats[1], -7.0);
        EXPECT_EQ(stats[2], -7.0);
    }
}

}  // namespace
}  // namespace siminput
