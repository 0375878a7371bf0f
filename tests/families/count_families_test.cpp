// The four count families through the interface over every family, as a
// host calls it: FitDist is the named count fit on the same counts held in
// doubles (and refuses what is not a count), the distribution and survival
// functions are the sums of PmfDiscrete's masses below and above x, the
// quantile is the smallest whole k reaching u, DrawDist is the family's
// generator and follows CdfDist, and GofStats is ChiSquareGof's statistic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../support/library.h"
#include "family_draws_support.h"
#include "siminput.h"

namespace siminput {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUntouched = -123456.75;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<double> asDoubles(const std::vector<int32_t>& x) { return std::vector<double>(x.begin(), x.end()); }

// ---- FitDist --------------------------------------------------------------------

// The named fit of a count family on int32 counts, its outputs in the
// family's parameter order (the binomial: N given, then p).
int32_t namedCountFit(int32_t family, const std::vector<int32_t>& x, int32_t n, int32_t trials, double* p) {
    switch (family) {
        case SIMINPUT_FAMILY_POISSON:
            return FitPoisson(&n, x.data(), &p[0]);
        case SIMINPUT_FAMILY_GEOMETRIC:
            return FitGeometric(&n, x.data(), &p[0]);
        case SIMINPUT_FAMILY_NEG_BINOMIAL:
            return FitNegBinomial(&n, x.data(), &p[0], &p[1]);
        default: {
            const int32_t code = FitBinomial(&n, x.data(), &trials, &p[1]);
            if (code >= 0) p[0] = trials;
            return code;
        }
    }
}

class CountFitDist : public testlib::LoadedLibrary {};

// Over-dispersed, under-dispersed (no negative binomial maximum: -4), all
// zeros, one value, and n at and beyond the sample limit: code and cells to
// the bit.  The binomial takes N = the largest count (params[0] = 0 on entry)
// and a given N.
TEST_F(CountFitDist, IsTheNamedCountFitToTheBit) {
    struct Sample {
        std::string label;
        std::vector<int32_t> x;
        int32_t n;
    };
    std::vector<int32_t> big(5000), bigger(5001, 1);
    for (int32_t i = 0; i < 5000; ++i) big[i] = (i * 7919) % 23 + (i % 5 == 0 ? 30 : 0);
    const std::vector<Sample> samples = {
        {"over-dispersed", {0, 0, 1, 0, 7, 2, 0, 12, 1, 0, 3, 0, 0, 5}, 14},
        {"under-dispersed", {3, 4, 4, 5, 3, 4, 5, 4}, 8},
        {"all zeros", std::vector<int32_t>(9, 0), 9},
        {"one value", {6}, 1},
        {"5000 values", big, 5000},
        {"5001 values", bigger, 5001},
        {"n = 0", {1, 2}, 0},
    };
    const int32_t method = SIMINPUT_METHOD_ML;
    for (int32_t family : {SIMINPUT_FAMILY_POISSON, SIMINPUT_FAMILY_GEOMETRIC, SIMINPUT_FAMILY_NEG_BINOMIAL,
                           SIMINPUT_FAMILY_BINOMIAL}) {
        for (const Sample& s : samples) {
            const int32_t largest = std::max(1, *std::max_element(s.x.begin(), s.x.end()));
            for (double given : {0.0, 40.0}) {
                if (family != SIMINPUT_FAMILY_BINOMIAL && given != 0.0) continue;
                SCOPED_TRACE("family " + std::to_string(family) + " on " + s.label + " N " + std::to_string(given));
                double named[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
                double viaTable[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
                if (family == SIMINPUT_FAMILY_BINOMIAL) named[0] = viaTable[0] = given;
                const int32_t trials = given == 0.0 ? largest : static_cast<int32_t>(given);
                const int32_t expected = namedCountFit(family, s.x, s.n, trials, named);
                const std::vector<double> x = asDoubles(s.x);
                EXPECT_EQ(FitDist(&family, &method, &s.n, x.data(), viaTable), expected);
                for (int j = 0; j < 4; ++j) {
                    EXPECT_TRUE(sameBits(viaTable[j], named[j])) << "cell " << j << ": " << viaTable[j] << " vs "
                                                                << named[j];
                }
            }
        }
    }
}

// A value that is not a whole count, or a number of trials that is not one
// (or lies below the largest count), is refused with -1 and nothing written.
TEST_F(CountFitDist, RefusesWhatIsNotACount) {
    struct Case {
        std::string label;
        std::vector<double> x;
        double trials;
    };
    const std::vector<Case> cases = {
        {"a fraction", {1.0, 2.5, 3.0}, 0.0},
        {"a negative count", {1.0, -1.0, 3.0}, 0.0},
        {"minus a half", {1.0, -0.5, 3.0}, 0.0},
        {"a NaN", {1.0, kNaN, 3.0}, 0.0},
        {"an infinity", {1.0, kInf, 3.0}, 0.0},
        {"beyond 2^31 - 1", {1.0, 2147483648.0, 3.0}, 0.0},
        {"N below the largest count", {1.0, 2.0, 3.0}, 2.0},
        {"N a fraction", {1.0, 2.0, 3.0}, 3.5},
        {"N negative", {1.0, 2.0, 3.0}, -3.0},
        {"N NaN", {1.0, 2.0, 3.0}, kNaN},
        {"N beyond 2^31 - 1", {1.0, 2.0, 3.0}, 4294967296.0},
    };
    const int32_t method = SIMINPUT_METHOD_ML, n = 3;
    for (const Case& c : cases) {
        for (int32_t family : {SIMINPUT_FAMILY_POISSON, SIMINPUT_FAMILY_GEOMETRIC, SIMINPUT_FAMILY_NEG_BINOMIAL,
                               SIMINPUT_FAMILY_BINOMIAL}) {
            const bool trialsCase = c.label.rfind("N ", 0) == 0;
            if (trialsCase && family != SIMINPUT_FAMILY_BINOMIAL) continue;
            double p[4] = {c.trials, kUntouched, kUntouched, kUntouched};
            EXPECT_EQ(FitDist(&family, &method, &n, c.x.data(), p), -1) << c.label << ", family " << family;
            EXPECT_TRUE(sameBits(p[0], c.trials)) << c.label;
            for (int j = 1; j < 4; ++j) EXPECT_EQ(p[j], kUntouched) << c.label << " cell " << j;
        }
    }
}

// ---- The laws ---------------------------------------------------------------------

struct CountLaw {
    int32_t family;
    std::vector<double> p;
    int32_t top;  // masses beyond it are summed as the upper tail
};

const std::vector<CountLaw>& countLaws() {
    static const std::vector<CountLaw> kLaws = {
        {SIMINPUT_FAMILY_POISSON, {3.7}, 80},
        {SIMINPUT_FAMILY_POISSON, {0.02}, 40},
        {SIMINPUT_FAMILY_POISSON, {250.0}, 900},
        {SIMINPUT_FAMILY_GEOMETRIC, {0.3}, 300},
        {SIMINPUT_FAMILY_GEOMETRIC, {0.999}, 30},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {2.5, 0.4}, 300},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {0.3, 0.05}, 6000},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {40.0, 0.9}, 200},
        {SIMINPUT_FAMILY_BINOMIAL, {12.0, 0.35}, 12},
        {SIMINPUT_FAMILY_BINOMIAL, {200.0, 0.97}, 200},
    };
    return kLaws;
}

std::string nameOf(const CountLaw& law) {
    std::string s = "family " + std::to_string(law.family) + " (";
    for (double v : law.p) s += std::to_string(v) + " ";
    return s + ")";
}

double mass(const CountLaw& law, int32_t k) { return PmfDiscrete(&law.family, law.p.data(), &k); }

class CountLaws : public testlib::LoadedLibrary {};

// F(k) against the sum of the masses up to k, S(k) against the sum of those
// above it (summed from the far end, so that a small tail keeps its digits),
// to 1e-11 relative down to 1e-280; F and S at a fraction are those at its
// floor; the density is the mass at a whole x and 0 elsewhere.
TEST_F(CountLaws, AreTheSumsOfTheirMasses) {
    for (const CountLaw& law : countLaws()) {
        SCOPED_TRACE(nameOf(law));
        std::vector<double> masses(law.top + 1);
        for (int32_t k = 0; k <= law.top; ++k) masses[k] = mass(law, k);
        std::vector<double> below(law.top + 1), above(law.top + 1, 0.0);
        double sum = 0.0;
        for (int32_t k = 0; k <= law.top; ++k) below[k] = sum += masses[k];
        sum = 0.0;
        for (int32_t k = law.top; k >= 1; --k) above[k - 1] = sum += masses[k];
        for (int32_t k = 0; k < law.top; ++k) {
            const double x = k;
            const double F = CdfDist(&law.family, law.p.data(), &x);
            const double S = SurvivalDist(&law.family, law.p.data(), &x);
            if (below[k] > 1e-280) {
                EXPECT_NEAR(F, below[k], 1e-11 * below[k]) << "F(" << k << ")";
            }
            // Beyond `top` nothing (the binomial's N) or a negligible tail.
            const bool whole = law.family == SIMINPUT_FAMILY_BINOMIAL || masses[law.top] < 1e-16 * above[k];
            if (above[k] > 1e-280 && whole) {
                EXPECT_NEAR(S, above[k], 1e-11 * above[k]) << "S(" << k << ")";
            }
            const double fraction = k + 0.75;
            EXPECT_EQ(CdfDist(&law.family, law.p.data(), &fraction), F);
            EXPECT_EQ(SurvivalDist(&law.family, law.p.data(), &fraction), S);
            EXPECT_EQ(PdfDist(&law.family, law.p.data(), &x), masses[k]) << k;
            EXPECT_EQ(PdfDist(&law.family, law.p.data(), &fraction), 0.0);
        }
        for (double x : {-0.5, -1.0, -kInf}) {
            EXPECT_EQ(CdfDist(&law.family, law.p.data(), &x), 0.0);
            EXPECT_EQ(SurvivalDist(&law.family, law.p.data(), &x), 1.0);
            EXPECT_EQ(PdfDist(&law.family, law.p.data(), &x), 0.0);
        }
        const double infinity = kInf;
        EXPECT_EQ(CdfDist(&law.family, law.p.data(), &infinity), 1.0);
        EXPECT_EQ(SurvivalDist(&law.family, law.p.data(), &infinity), 0.0);
    }
}

// The quantile is the smallest whole k whose F reaches u (whose S falls to
// 1 - u above 1/2), on a grid of u reaching far into both tails; u = 0 and 1
// give the ends of the support.
TEST_F(CountLaws, QuantileIsTheSmallestWholeNumberReachingU) {
    std::vector<double> us = {1e-300, 1e-12, 1e-6, 0.01, 0.3, 0.5, 0.5000001, 0.77, 0.99, 1.0 - 1e-9, 1.0 - 0x1p-53};
    for (const CountLaw& law : countLaws()) {
        SCOPED_TRACE(nameOf(law));
        for (double u : us) {
            const double k = QuantileDist(&law.family, law.p.data(), &u);
            ASSERT_TRUE(k >= 0.0 && k == std::floor(k)) << "u " << u << ": " << k;
            const double before = k - 1.0;
            if (u <= 0.5) {
                EXPECT_GE(CdfDist(&law.family, law.p.data(), &k), u) << u;
                EXPECT_LT(CdfDist(&law.family, law.p.data(), &before), u) << u;
            } else {
                EXPECT_LE(SurvivalDist(&law.family, law.p.data(), &k), 1.0 - u) << u;
                EXPECT_GT(SurvivalDist(&law.family, law.p.data(), &before), 1.0 - u) << u;
            }
        }
    }
    struct End {
        int32_t family;
        std::vector<double> p;
        double lower, upper;
    };
    const std::vector<End> ends = {{SIMINPUT_FAMILY_POISSON, {2.0}, 0.0, kInf},
                                   {SIMINPUT_FAMILY_POISSON, {0.0}, 0.0, 0.0},
                                   {SIMINPUT_FAMILY_GEOMETRIC, {1.0}, 0.0, 0.0},
                                   {SIMINPUT_FAMILY_NEG_BINOMIAL, {1.5, 0.5}, 0.0, kInf},
                                   {SIMINPUT_FAMILY_BINOMIAL, {7.0, 0.5}, 0.0, 7.0},
                                   {SIMINPUT_FAMILY_BINOMIAL, {7.0, 1.0}, 7.0, 7.0},
                                   {SIMINPUT_FAMILY_BINOMIAL, {7.0, 0.0}, 0.0, 0.0}};
    for (const End& e : ends) {
        const double zero = 0.0, one = 1.0, half = 0.5;
        EXPECT_EQ(QuantileDist(&e.family, e.p.data(), &zero), e.lower) << e.family;
        EXPECT_EQ(QuantileDist(&e.family, e.p.data(), &one), e.upper) << e.family;
        const double median = QuantileDist(&e.family, e.p.data(), &half);
        EXPECT_TRUE(median >= e.lower && median <= e.upper) << e.family;
    }
}

// ---- Draws ---------------------------------------------------------------------------

class CountDraws : public testlib::LoadedLibrary {};

// The binomial is BinoMT and a whole-shape negative binomial BineMT, value
// for value and uniform for uniform; the geometric is the inversion of one
// uniform.
TEST_F(CountDraws, AreTheFamilysGenerator) {
    const int32_t seed = 31337, shared = 0, count = 500;
    struct Case {
        int32_t family;
        std::vector<double> p;
        std::function<double()> perValue;
    };
    const double binomialP = 0.3, negBinomialP = 0.45, geometricP = 0.2;
    const int32_t trials = 9, shape = 3;
    const std::vector<Case> cases = {
        {SIMINPUT_FAMILY_BINOMIAL, {9.0, binomialP}, [&] { return double(BinoMT(&binomialP, &trials)); }},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {3.0, negBinomialP}, [&] { return double(BineMT(&shape, &negBinomialP)); }},
        {SIMINPUT_FAMILY_GEOMETRIC, {geometricP},
         [&] { return std::floor(std::log1p(-RanMT()) / std::log1p(-geometricP)); }},
    };
    for (const Case& c : cases) {
        SeedMT(&seed);
        std::vector<double> expected(count);
        for (double& v : expected) v = c.perValue();
        const double next = RanMT();
        SeedMT(&seed);
        std::vector<double> drawn(count, kUntouched);
        ASSERT_EQ(DrawDist(&shared, &c.family, c.p.data(), &count, drawn.data()), count);
        EXPECT_EQ(RanMT(), next) << "family " << c.family << ": a different number of uniforms";
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(drawn[i], expected[i]) << "family " << c.family << " " << i;
    }
}

// 20000 draws from a stream lie within the Dvoretzky-Kiefer-Wolfowitz band
// of CdfDist at level 1e-6 at every whole number (the bound holds for any
// law); a real negative binomial shape included.  Fixed streams: no flakes.
TEST_F(CountDraws, FollowTheirDistributionFunctions) {
    const int32_t n = 20000;
    const double band = std::sqrt(std::log(2.0 / 1e-6) / (2.0 * n));
    for (const CountLaw& law : countLaws()) {
        const std::vector<double> x = testlib::sortedDraws(law.family, law.p, n, 77, law.family);
        double distance = 0.0;
        for (int32_t k = 0; k <= law.top; ++k) {
            const double at = k;
            const double below = static_cast<double>(std::upper_bound(x.begin(), x.end(), at) - x.begin()) / n;
            distance = std::max(distance, std::fabs(CdfDist(&law.family, law.p.data(), &at) - below));
        }
        EXPECT_LT(distance, band) << nameOf(law);
        EXPECT_LE(x.back(), law.top) << nameOf(law);
    }
}

// ---- GofStats -------------------------------------------------------------------

class CountGofStats : public testlib::LoadedLibrary {};

// The chi-square statistic and degrees of ChiSquareGof, NaN in the third
// cell; refusals write nothing.
TEST_F(CountGofStats, IsTheChiSquareTest) {
    const std::vector<int32_t> counts = {0, 1, 1, 2, 0, 3, 1, 0, 2, 5, 1, 0, 0, 2, 1, 4, 1, 0, 2, 1,
                                         3, 0, 1, 1, 2, 0, 6, 1, 0, 2, 1, 1, 0, 3, 2, 1, 0, 1, 2, 0};
    const std::vector<double> x = asDoubles(counts);
    const int32_t n = static_cast<int32_t>(counts.size());
    const std::vector<std::pair<int32_t, std::vector<double>>> laws = {{SIMINPUT_FAMILY_POISSON, {1.3}},
                                                                        {SIMINPUT_FAMILY_GEOMETRIC, {0.45}},
                                                                        {SIMINPUT_FAMILY_NEG_BINOMIAL, {4.0, 0.75}},
                                                                        {SIMINPUT_FAMILY_BINOMIAL, {8.0, 0.17}}};
    for (const auto& [family, p] : laws) {
        double statistic = 0.0, pvalue = 0.0;
        int32_t degrees = 0;
        ASSERT_GT(ChiSquareGof(&family, p.data(), &n, counts.data(), &statistic, &degrees, &pvalue), 0);
        double stats[3] = {kUntouched, kUntouched, kUntouched};
        ASSERT_TRUE(GofStats(&family, p.data(), &n, x.data(), stats)) << family;
        EXPECT_EQ(stats[0], statistic) << family;
        EXPECT_EQ(stats[1], degrees) << family;
        EXPECT_TRUE(std::isnan(stats[2])) << family;
    }
    std::vector<double> fraction = x, outside = x, many(5001, 1.0);
    fraction[3] = 1.5;
    outside[3] = 9.0;  // above the binomial's N
    const double poisson[1] = {1.3}, binomial[2] = {8.0, 0.17};
    struct Refused {
        int32_t family;
        const double* p;
        const std::vector<double>* x;
        int32_t n;
    };
    const int32_t P = SIMINPUT_FAMILY_POISSON, B = SIMINPUT_FAMILY_BINOMIAL;
    const Refused refused[] = {{P, poisson, &fraction, n}, {B, binomial, &outside, n}, {P, poisson, &many, 5001}};
    for (const Refused& r : refused) {
        double stats[3] = {kUntouched, kUntouched, kUntouched};
        EXPECT_FALSE(GofStats(&r.family, r.p, &r.n, r.x->data(), stats)) << r.family << " n " << r.n;
        for (double v : stats) EXPECT_EQ(v, kUntouched);
    }
}

}  // namespace
}  // namespace siminput
