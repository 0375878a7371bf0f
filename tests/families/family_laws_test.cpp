// The laws of the ten families and the smallest extreme value: F, 1 - F and
// the density against values at 60 digits in both tails (each to a budget in units of its condition
// number), the log density as the log of the density and far beyond where
// the density underflows, the quantile as the exact inverse of the computed
// distribution function, and what each function gives outside the support
// and for unusable arguments, through the internal functions and the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/library.h"
#include "families/families.h"
#include "families/family_laws.h"
#include "family_reference.h"
#include "log_density_reference.h"
#include "siminput.h"

namespace siminput {
namespace {

using familytest::kFarTailLogDensities;
using familytest::kLawValues;
using familytest::LawValue;
using familytest::LogDensityValue;

constexpr double kEps = 2.220446049250313e-16;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A computed value may be off by this many rounding errors, each magnified
// by the value's condition number (the sum of |v d ln value / dv| over x and
// the parameters): the arguments themselves are rounded on the way in.
constexpr double kBudget = 24.0;

double relativeError(double computed, double reference) {
    return std::fabs(computed - reference) / std::fabs(reference);
}

double allowed(double condition) { return kBudget * kEps * (1.0 + condition); }

std::string describe(const LawValue& row) {
    char text[200];
    std::snprintf(text, sizeof text, "family %d p = (%.17g, %.17g, %.17g, %.17g) x = %.17g", row.family, row.p[0],
                  row.p[1], row.p[2], row.p[3], row.x);
    return text;
}

class FamilyLawValues : public ::testing::TestWithParam<int32_t> {};

TEST_P(FamilyLawValues, BothTailsAndDensityKeepTheirRelativeAccuracy) {
    int rows = 0;
    for (const LawValue& row : kLawValues) {
        if (row.family != GetParam()) continue;
        ++rows;
        const double F = cdfDist(row.family, row.p, row.x);
        const double S = survivalDist(row.family, row.p, row.x);
        const double f = pdfDist(row.family, row.p, row.x);
        EXPECT_LE(relativeError(F, row.cdf), allowed(row.cdfCondition)) << describe(row) << " F = " << F;
        EXPECT_LE(relativeError(S, row.survival), allowed(row.survivalCondition)) << describe(row) << " S = " << S;
        if (row.pdf > 0.0) {
            EXPECT_LE(relativeError(f, row.pdf), allowed(row.pdfCondition)) << describe(row) << " f = " << f;
        }
    }
    EXPECT_GE(rows, 20) << "reference rows of the family";
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, FamilyLawValues, ::testing::Range(1, 11));

// The parameter vectors of the reference table, by family.
std::vector<std::pair<int32_t, std::vector<double>>> parameterSets() {
    std::set<std::pair<int32_t, std::vector<double>>> seen;
    for (const LawValue& row : kLawValues) seen.insert({row.family, std::vector<double>(row.p, row.p + 4)});
    return {seen.begin(), seen.end()};
}

double previous(double x) { return std::nextafter(x, -kInf); }

// QuantileDist(u) is the smallest double at which the computed F reaches u
// (above 1/2: at which the computed S falls to 1 - u).
TEST(FamilyQuantiles, AreTheSmallestDoublesThatReachTheProbability) {
    const std::vector<double> probabilities = {1e-300, 1e-200, 1e-60, 1e-15, 1e-6, 0.01,          0.2,
                                               0.37,   0.5,    0.5000001, 0.8, 1.0 - 1e-6, 1.0 - 1e-12,
                                               1.0 - 0x1p-52};
    for (const auto& [family, params] : parameterSets()) {
        const double* p = params.data();
        const FamilyLaw& law = *familyLaw(family);
        for (double u : probabilities) {
            const double x = quantileDist(family, p, u);
            ASSERT_FALSE(std::isnan(x)) << family << " u = " << u;
            const bool atLowerEnd = x == law.lowerEnd(p);
            if (u <= 0.5) {
                EXPECT_GE(law.cdf(p, x), u) << law.name << " u = " << u << " x = " << x;
                if (!atLowerEnd) {
                    EXPECT_LT(law.cdf(p, previous(x)), u) << law.name << " u = " << u << " x = " << x;
                }
            } else {
                EXPECT_LE(law.survival(p, x), 1.0 - u) << law.name << " u = " << u << " x = " << x;
                if (!atLowerEnd) {
                    EXPECT_GT(law.survival(p, previous(x)), 1.0 - u) << law.name << " u = " << u << " x = " << x;
                }
            }
        }
    }
}

// Quantile(F(x)) gives x back to a few units in the last place, or, where
// the computed F is flat or wavers by its rounding over several doubles, to
// within the width of that rounding: the error F may have (its budget above)
// divided by the density.
TEST(FamilyQuantiles, InvertTheDistributionFunctionAtEveryReferencePoint) {
    int exact = 0;
    for (const LawValue& row : kLawValues) {
        const double F = cdfDist(row.family, row.p, row.x);
        if (!(F > 0.0 && F <= 0.5)) continue;
        const double back = quantileDist(row.family, row.p, F);
        EXPECT_GE(cdfDist(row.family, row.p, back), F) << describe(row);
        const double f = pdfDist(row.family, row.p, row.x);
        const double width = 4.0 * kEps * std::fabs(row.x) + allowed(row.cdfCondition) * F / f;
        EXPECT_LE(std::fabs(back - row.x), width) << describe(row) << " back " << back;
        if (back == row.x) ++exact;
    }
    EXPECT_GT(exact, 100);
}

TEST(FamilyQuantiles, AgreeWithClosedFormsAndKnownValues) {
    const double standard[2] = {0.0, 1.0};
    EXPECT_NEAR(quantileDist(SIMINPUT_FAMILY_NORMAL, standard, 0.975), 1.959963984540054, 4e-16 * 2.0);
    EXPECT_NEAR(quantileDist(SIMINPUT_FAMILY_NORMAL, standard, 1e-300), -37.0470962993612, 37.0 * 4 * kEps);
    // The smallest double whose computed F reaches 1/2 lies just below 0.
    EXPECT_NEAR(quantileDist(SIMINPUT_FAMILY_NORMAL, standard, 0.5), 0.0, 1e-16);
    const double exponential[2] = {2.0, 0.5};
    EXPECT_NEAR(quantileDist(SIMINPUT_FAMILY_EXPONENTIAL, exponential, 0.25), 2.0 - 2.0 * std::log1p(-0.25),
                4 * kEps * 3.0);
    const double uniform[2] = {-1.0, 3.0};
    EXPECT_NEAR(quantileDist(SIMINPUT_FAMILY_UNIFORM, uniform, 0.25), 0.0, 1e-16);
    const double triangular[3] = {0.0, 4.0, 1.0};
    EXPECT_EQ(quantileDist(SIMINPUT_FAMILY_TRIANGULAR, triangular, 0.25), 1.0);  // the mode holds 1/4 below it
}

// The smallest-extreme-value law (location, scale) at 60 digits, z =
// (x - location)/scale from -700 (F near the least normal double) to 6.5 (S
// near 1e-289), with the condition numbers of F, S and f: mpmath's
// -expm1(-e^z), exp(-e^z) and exp(z - e^z)/scale.
struct SevValue {
    double p[2];
    double x;
    double cdf, survival, pdf;
    double cdfCondition, survivalCondition, pdfCondition;
};

const SevValue kSevValues[] = {
    {{0.0, 1.0}, -700.0, 9.8596765437597708567e-305, 1.0, 9.8596765437597708567e-305, 1.4e+3, 1.38e-301, 1.4e+3},
    {{0.0, 1.0}, -40.0, 4.2483542552915889863e-18, 9.9999999999999999575e-1, 4.2483542552915889773e-18, 80.0, 3.4e-16, 81.0},
    {{0.0, 1.0}, -5.0, 6.7152979321585103971e-3, 9.932847020678414896e-1, 6.6926996775355148189e-3, 9.97, 0.0674, 10.9},
    {{0.0, 1.0}, -1.0, 3.0779937244465364613e-1, 6.9220062755534635387e-1, 2.5464638004358249582e-1, 1.65, 0.736, 2.26},
    {{0.0, 1.0}, -0.1, 5.953923383358681726e-1, 4.046076616641318274e-1, 3.661041518977401427e-1, 0.123, 0.181, 1.02},
    {{0.0, 1.0}, 0.0, 6.321205588285576784e-1, 3.678794411714423216e-1, 3.678794411714423216e-1, 0.0, 0.0, 1.0},
    {{0.0, 1.0}, 0.3, 7.4072313400917242816e-1, 2.5927686599082757184e-1, 3.4998716115842165479e-1, 0.283, 0.81, 1.21},
    {{0.0, 1.0}, 1.0, 9.3401196415468746292e-1, 6.5988035845312537077e-2, 1.7937407873401718196e-1, 0.384, 5.44, 4.44},
    {{0.0, 1.0}, 2.0, 9.993820210106689065e-1, 6.1797898933109349862e-4, 4.5662814201279156438e-3, 0.0183, 29.6, 26.6},
    {{0.0, 1.0}, 3.5, 9.999999999999958491e-1, 4.1508969201090363192e-15, 1.3745882754335467937e-13, 9.62e-13, 232.0, 226.0},
    {{0.0, 1.0}, 5.0, 1.0, 3.5073891964646230964e-65, 5.2054271084956241613e-63, 5.21e-62, 1.48e+3, 1.48e+3},
    {{0.0, 1.0}, 6.5, 1.0, 1.3572476073250021329e-289, 9.0276188998170468254e-287, 1.17e-285, 8.65e+3, 8.63e+3},
    {{2.5, 0.75}, -522.5, 9.8596765437597708567e-305, 1.0, 1.3146235391679694476e-304, 1.4e+3, 1.38e-301, 1.4e+3},
    {{2.5, 0.75}, -27.5, 4.2483542552915889863e-18, 9.9999999999999999575e-1, 5.664472340388785303e-18, 80.0, 3.4e-16, 81.0},
    {{2.5, 0.75}, -1.25, 6.7152979321585103971e-3, 9.932847020678414896e-1, 8.9235995700473530919e-3, 9.97, 0.0674, 10.9},
    {{2.5, 0.75}, 1.75, 3.0779937244465364613e-1, 6.9220062755534635387e-1, 3.3952850672477666109e-1, 5.52, 2.45, 5.21},
    {{2.5, 0.75}, 2.425, 5.9539233833586808792e-1, 4.0460766166413191208e-1, 4.8813886919698684619e-1, 4.1, 6.03, 1.63},
    {{2.5, 0.75}, 2.5, 6.321205588285576784e-1, 3.678794411714423216e-1, 4.9050592156192309546e-1, 3.88, 6.67, 1.0},
    {{2.5, 0.75}, 2.725, 7.4072313400917247349e-1, 2.5927686599082752651e-1, 4.666495482112288519e-1, 3.43, 9.81, 3.54},
    {{2.5, 0.75}, 3.25, 9.3401196415468746292e-1, 6.5988035845312537077e-2, 2.3916543831202290928e-1, 1.66, 23.6, 15.9},
    {{2.5, 0.75}, 4.0, 9.993820210106689065e-1, 6.1797898933109349862e-4, 6.0883752268372208584e-3, 0.0487, 78.8, 69.1},
    {{2.5, 0.75}, 5.125, 9.999999999999958491e-1, 4.1508969201090363192e-15, 1.8327843672447290582e-13, 1.88e-12, 453.0, 440.0},
    {{2.5, 0.75}, 6.25, 1.0, 3.5073891964646230964e-65, 6.9405694779941655484e-63, 8.68e-62, 2.47e+3, 2.46e+3},
    {{2.5, 0.75}, 7.375, 1.0, 1.3572476073250021329e-289, 1.2036825199756062434e-286, 1.78e-285, 1.31e+4, 1.31e+4},
    {{-100.0, 30.0}, -21100.0, 9.8596765437597708567e-305, 1.0, 3.2865588479199236189e-306, 1.41e+3, 1.39e-301, 1.41e+3},
    {{-100.0, 30.0}, -1300.0, 4.2483542552915889863e-18, 9.9999999999999999575e-1, 1.4161180850971963258e-19, 86.7, 3.68e-16, 87.7},
    {{-100.0, 30.0}, -250.0, 6.7152979321585103971e-3, 9.932847020678414896e-1, 2.230899892511838273e-4, 16.6, 0.112, 17.6},
    {{-100.0, 30.0}, -130.0, 3.0779937244465364613e-1, 6.9220062755534635387e-1, 8.4882126681194165273e-3, 7.17, 3.19, 6.48},
    {{-100.0, 30.0}, -103.0, 5.9539233833586817463e-1, 4.0460766166413182537e-1, 1.220347172992467143e-2, 4.22, 6.21, 1.65},
    {{-100.0, 30.0}, -100.0, 6.321205588285576784e-1, 3.678794411714423216e-1, 1.2262648039048077387e-2, 3.88, 6.67, 1.0},
    {{-100.0, 30.0}, -91.0, 7.4072313400917243204e-1, 2.5927686599082756796e-1, 1.1666238705280721781e-2, 3.15, 9.0, 3.33},
    {{-100.0, 30.0}, -70.0, 9.3401196415468746292e-1, 6.5988035845312537077e-2, 5.9791359578005727321e-3, 1.28, 18.1, 12.5},
    {{-100.0, 30.0}, -40.0, 9.993820210106689065e-1, 6.1797898933109349862e-4, 1.5220938067093052146e-4, 0.0305, 49.3, 43.6},
    {{-100.0, 30.0}, 5.0, 9.999999999999958491e-1, 4.1508969201090363192e-15, 4.5819609181118226456e-15, 9.62e-13, 232.0, 226.0},
    {{-100.0, 30.0}, 50.0, 1.0, 3.5073891964646230964e-65, 1.7351423694985413871e-64, 5.21e-62, 1.48e+3, 1.48e+3},
    {{-100.0, 30.0}, 95.0, 1.0, 1.3572476073250021329e-289, 3.0092062999390156085e-288, 1.17e-285, 8.65e+3, 8.63e+3},
};

TEST(SmallestExtremeValueLaw, BothTailsAndDensityKeepTheirRelativeAccuracy) {
    for (const SevValue& row : kSevValues) {
        SCOPED_TRACE(::testing::Message() << "p = (" << row.p[0] << ", " << row.p[1] << ") x = " << row.x);
        EXPECT_LE(relativeError(cdfDist(SIMINPUT_FAMILY_SEV, row.p, row.x), row.cdf), allowed(row.cdfCondition));
        EXPECT_LE(relativeError(survivalDist(SIMINPUT_FAMILY_SEV, row.p, row.x), row.survival),
                  allowed(row.survivalCondition));
        EXPECT_LE(relativeError(pdfDist(SIMINPUT_FAMILY_SEV, row.p, row.x), row.pdf), allowed(row.pdfCondition));
    }
}

// The logarithms of both tails stay finite and accurate where F or S
// underflows (A^2 reads them there), and the quantile is the exact inverse
// of the computed F and S, from both tails.
TEST(SmallestExtremeValueLaw, KeepsTheLogTailsAndInvertsItsDistributionFunction) {
    const FamilyLaw& law = *familyLaw(SIMINPUT_FAMILY_SEV);
    const double p[2] = {2.5, 0.75};
    // z = -800: ln F = z - e^z/2 + ..., long after F has underflowed.
    EXPECT_NEAR(law.lnCdf(p, 2.5 - 800.0 * 0.75), -800.0, 800.0 * 4 * kEps);
    EXPECT_EQ(law.lnSurvival(p, 2.5 + 7.0 * 0.75), -std::exp(7.0));
    EXPECT_NEAR(law.lnCdf(p, 2.5), std::log(-std::expm1(-1.0)), 4 * kEps);
    for (double u : {1e-300, 1e-60, 1e-6, 0.2, 0.5, 0.5000001, 0.9, 1.0 - 1e-9, 1.0 - 0x1p-52}) {
        const double x = quantileDist(SIMINPUT_FAMILY_SEV, p, u);
        SCOPED_TRACE(::testing::Message() << "u = " << u << " x = " << x);
        if (u <= 0.5) {
            EXPECT_GE(law.cdf(p, x), u);
            EXPECT_LT(law.cdf(p, previous(x)), u);
        } else {
            EXPECT_LE(law.survival(p, x), 1.0 - u);
            EXPECT_GT(law.survival(p, previous(x)), 1.0 - u);
        }
        // The closed form location + scale ln(-ln(1 - u)) to a few ulps.
        const double closed = 2.5 + 0.75 * std::log(u <= 0.5 ? -std::log1p(-u) : -std::log(1.0 - u));
        EXPECT_NEAR(x, closed, 8 * kEps * (std::fabs(closed) + 2.5));
    }
    EXPECT_EQ(quantileDist(SIMINPUT_FAMILY_SEV, p, 0.0), -kInf);
    EXPECT_EQ(quantileDist(SIMINPUT_FAMILY_SEV, p, 1.0), kInf);
    for (double scale : {0.0, -1.0, kInf, kNaN}) {
        const double bad[2] = {0.0, scale};
        EXPECT_TRUE(std::isnan(cdfDist(SIMINPUT_FAMILY_SEV, bad, 0.5))) << scale;
        EXPECT_TRUE(std::isnan(quantileDist(SIMINPUT_FAMILY_SEV, bad, 0.5))) << scale;
    }
}

// Where the density is a normal number its log agrees with ln f to a few
// units in the last place of ln f (the density is the exponential of a
// log form, rounded once more), over the reference points of every
// continuous family and the masses of the count families near their modes
// and out in their tails.
TEST(FamilyLogDensity, IsTheLogOfTheDensityWhereTheDensityIsANormalNumber) {
    const auto check = [](int32_t family, const double* p, double x) {
        const double f = pdfDist(family, p, x);
        if (!(f >= std::numeric_limits<double>::min() && f < kInf)) return false;
        const double lnF = std::log(f);
        EXPECT_NEAR(lnPdfDist(family, p, x), lnF, 4 * kEps * std::fmax(1.0, std::fabs(lnF)))
            << familyLaw(family)->name << " p = (" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3]
            << ") x = " << x << " f = " << f;
        return true;
    };
    int compared = 0;
    for (const LawValue& row : kLawValues) compared += check(row.family, row.p, row.x);
    for (const SevValue& row : kSevValues) {
        const double p[4] = {row.p[0], row.p[1], 0.0, 0.0};
        compared += check(SIMINPUT_FAMILY_SEV, p, row.x);
    }
    const std::vector<std::pair<int32_t, std::vector<double>>> counts = {
        {SIMINPUT_FAMILY_POISSON, {3.5, 0, 0, 0}},       {SIMINPUT_FAMILY_POISSON, {250.0, 0, 0, 0}},
        {SIMINPUT_FAMILY_GEOMETRIC, {0.3, 0, 0, 0}},     {SIMINPUT_FAMILY_NEG_BINOMIAL, {2.5, 0.4, 0, 0}},
        {SIMINPUT_FAMILY_BINOMIAL, {40.0, 0.35, 0, 0}},
    };
    for (const auto& [family, p] : counts) {
        for (double k = 0.0; k <= 400.0; k += 1.0) compared += check(family, p.data(), k);
    }
    EXPECT_GT(compared, 1000);
}

// Far in the tails, where the density underflows to 0, the log density
// stays finite and holds the 60-digit ln f to a budget in units of its
// condition (and of its own size: its terms are of that size).
TEST(FamilyLogDensity, StaysFiniteAndAccurateWhereTheDensityUnderflows) {
    for (const LogDensityValue& row : kFarTailLogDensities) {
        SCOPED_TRACE(::testing::Message() << familyLaw(row.family)->name << " p = (" << row.p[0] << ", " << row.p[1]
                                          << ", " << row.p[2] << ", " << row.p[3] << ") x = " << row.x);
        EXPECT_EQ(pdfDist(row.family, row.p, row.x), 0.0);
        const double lnF = lnPdfDist(row.family, row.p, row.x);
        EXPECT_LE(std::fabs(lnF - row.lnPdf), kBudget * kEps * (std::fabs(row.lnPdf) + row.condition)) << lnF;
    }
}

// -inf where the density is 0 (off the whole numbers and outside the
// support of a count family, at the ends of the beta, where its density is
// taken as 0, at the location of a gamma or Weibull shape above 1), +inf
// where it is infinite (a shape below 1 there), and the log of the finite
// density at the location of a shape of 1.
TEST(FamilyLogDensity, IsInfiniteWhereTheDensityIsZeroOrInfinite) {
    struct Case {
        int32_t family;
        std::vector<double> p;
        double x;
        double lnPdf;
    };
    const std::vector<Case> cases = {
        {SIMINPUT_FAMILY_GAMMA, {1.0, 0.5, 2.0}, 1.0, kInf},
        {SIMINPUT_FAMILY_GAMMA, {1.0, 1.0, 2.0}, 1.0, -std::log(2.0)},
        {SIMINPUT_FAMILY_GAMMA, {1.0, 1.5, 2.0}, 1.0, -kInf},
        {SIMINPUT_FAMILY_WEIBULL, {1.0, 0.5, 2.0}, 1.0, kInf},
        {SIMINPUT_FAMILY_WEIBULL, {1.0, 1.0, 2.0}, 1.0, std::log(2.0)},
        {SIMINPUT_FAMILY_WEIBULL, {1.0, 1.5, 2.0}, 1.0, -kInf},
        {SIMINPUT_FAMILY_EXPONENTIAL, {1.0, 2.0}, 1.0, std::log(2.0)},
        {SIMINPUT_FAMILY_UNIFORM, {-1.0, 3.0}, 3.0, -std::log(4.0)},
        {SIMINPUT_FAMILY_BETA, {0.0, 1.0, 0.5, 0.5}, 0.0, -kInf},
        {SIMINPUT_FAMILY_BETA, {0.0, 1.0, 0.5, 0.5}, 1.0, -kInf},
        {SIMINPUT_FAMILY_TRIANGULAR, {0.0, 2.0, 2.0}, 0.0, -kInf},
        {SIMINPUT_FAMILY_LOGNORMAL, {0.0, 1.0, 2.0}, 2.0, -kInf},
        {SIMINPUT_FAMILY_JOHNSON_SB, {0.0, 1.0, 2.0, 3.0}, 5.0, -kInf},
        {SIMINPUT_FAMILY_POISSON, {3.5}, 2.5, -kInf},
        {SIMINPUT_FAMILY_POISSON, {3.5}, -1.0, -kInf},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {2.5, 0.4}, 3.000001, -kInf},
        {SIMINPUT_FAMILY_POISSON, {0.0}, 0.0, 0.0},
        {SIMINPUT_FAMILY_POISSON, {0.0}, 1.0, -kInf},
        {SIMINPUT_FAMILY_GEOMETRIC, {1.0}, 3.0, -kInf},
        {SIMINPUT_FAMILY_BINOMIAL, {10.0, 0.3}, 11.0, -kInf},
        {SIMINPUT_FAMILY_BINOMIAL, {10.0, 0.0}, 1.0, -kInf},
        {SIMINPUT_FAMILY_BINOMIAL, {10.0, 1.0}, 10.0, 0.0},
    };
    for (const Case& c : cases) {
        const double lnF = lnPdfDist(c.family, c.p.data(), c.x);
        if (std::isinf(c.lnPdf)) {
            EXPECT_EQ(lnF, c.lnPdf) << familyLaw(c.family)->name << " x = " << c.x;
        } else {
            EXPECT_NEAR(lnF, c.lnPdf, 2 * kEps) << familyLaw(c.family)->name << " x = " << c.x;
        }
        EXPECT_EQ(std::exp(lnF), pdfDist(c.family, c.p.data(), c.x)) << familyLaw(c.family)->name << " x = " << c.x;
    }
}

// The ends of the support, and x outside it.
TEST(FamilyLaws, GiveTheSupportEndsOutsideTheSupportAndAtProbabilitiesZeroAndOne) {
    struct Case {
        int32_t family;
        std::vector<double> p;
        double below;  // a point below the support, or NaN where it is unbounded
        double above;
        double lower, upper;  // QuantileDist at 0 and 1
    };
    const std::vector<Case> cases = {
        {SIMINPUT_FAMILY_EXPONENTIAL, {1.0, 2.0}, 0.5, kNaN, 1.0, kInf},
        {SIMINPUT_FAMILY_UNIFORM, {1.0, 2.0}, 0.5, 2.5, 1.0, 2.0},
        {SIMINPUT_FAMILY_NORMAL, {1.0, 2.0}, kNaN, kNaN, -kInf, kInf},
        {SIMINPUT_FAMILY_GAMMA, {1.0, 2.0, 3.0}, 0.5, kNaN, 1.0, kInf},
        {SIMINPUT_FAMILY_WEIBULL, {1.0, 2.0, 3.0}, 0.5, kNaN, 1.0, kInf},
        {SIMINPUT_FAMILY_TRIANGULAR, {1.0, 2.0, 1.5}, 0.5, 2.5, 1.0, 2.0},
        {SIMINPUT_FAMILY_BETA, {1.0, 2.0, 3.0, 4.0}, 0.5, 3.5, 1.0, 3.0},
        {SIMINPUT_FAMILY_JOHNSON_SB, {1.0, 2.0, 3.0, 4.0}, 2.5, 7.5, 3.0, 7.0},
        {SIMINPUT_FAMILY_LOGNORMAL, {1.0, 2.0, 3.0}, 2.5, kNaN, 3.0, kInf},
        {SIMINPUT_FAMILY_JOHNSON_SU, {1.0, 2.0, 3.0, 4.0}, kNaN, kNaN, -kInf, kInf},
        {SIMINPUT_FAMILY_SEV, {1.0, 2.0}, kNaN, kNaN, -kInf, kInf},
    };
    for (const Case& c : cases) {
        const double* p = c.p.data();
        SCOPED_TRACE(familyLaw(c.family)->name);
        EXPECT_EQ(quantileDist(c.family, p, 0.0), c.lower);
        EXPECT_EQ(quantileDist(c.family, p, 1.0), c.upper);
        EXPECT_EQ(cdfDist(c.family, p, -kInf), 0.0);
        EXPECT_EQ(survivalDist(c.family, p, -kInf), 1.0);
        EXPECT_EQ(cdfDist(c.family, p, kInf), 1.0);
        EXPECT_EQ(survivalDist(c.family, p, kInf), 0.0);
        EXPECT_EQ(pdfDist(c.family, p, -kInf), 0.0);
        EXPECT_EQ(pdfDist(c.family, p, kInf), 0.0);  // was NaN for the gamma, Weibull and SEV
        EXPECT_EQ(lnPdfDist(c.family, p, -kInf), -kInf);
        EXPECT_EQ(lnPdfDist(c.family, p, kInf), -kInf);
        if (!std::isnan(c.below)) {
            EXPECT_EQ(cdfDist(c.family, p, c.below), 0.0);
            EXPECT_EQ(survivalDist(c.family, p, c.below), 1.0);
            EXPECT_EQ(pdfDist(c.family, p, c.below), 0.0);
            EXPECT_EQ(lnPdfDist(c.family, p, c.below), -kInf);
        }
        if (!std::isnan(c.above)) {
            EXPECT_EQ(cdfDist(c.family, p, c.above), 1.0);
            EXPECT_EQ(survivalDist(c.family, p, c.above), 0.0);
            EXPECT_EQ(pdfDist(c.family, p, c.above), 0.0);
            EXPECT_EQ(lnPdfDist(c.family, p, c.above), -kInf);
        }
    }
}

// Unknown families, parameters that are not finite or not valid, NaN points
// and probabilities outside [0, 1] give NaN, through the exports as a host
// calls them.
class FamilyLawExports : public testlib::LoadedLibrary {};

TEST_F(FamilyLawExports, RefuseUnusableArgumentsWithNaN) {
    using Function = double(const int32_t*, const double*, const double*);
    const char* names[] = {"CdfDist", "SurvivalDist", "PdfDist", "LogPdfDist", "QuantileDist"};
    struct Case {
        int32_t family;
        std::vector<double> p;
        double x;
    };
    const std::vector<Case> refused = {
        {0, {0.0, 1.0}, 0.5},
        {16, {0.0, 1.0}, 0.5},
        {SIMINPUT_FAMILY_SEV, {0.0, 0.0}, 0.5},
        {SIMINPUT_FAMILY_POISSON, {-1.0}, 0.5},
        {SIMINPUT_FAMILY_GEOMETRIC, {0.0}, 0.5},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {kInf, 0.5}, 0.5},
        {SIMINPUT_FAMILY_BINOMIAL, {2.5, 0.5}, 0.5},
        {SIMINPUT_FAMILY_BINOMIAL, {3.0, 1.5}, 0.5},
        {SIMINPUT_FAMILY_POISSON, {2.0}, kNaN},
        {-3, {0.0, 1.0}, 0.5},
        {SIMINPUT_FAMILY_NORMAL, {0.0, 1.0}, kNaN},
        {SIMINPUT_FAMILY_NORMAL, {0.0, 0.0}, 0.5},
        {SIMINPUT_FAMILY_NORMAL, {kNaN, 1.0}, 0.5},
        {SIMINPUT_FAMILY_NORMAL, {0.0, kInf}, 0.5},
        {SIMINPUT_FAMILY_EXPONENTIAL, {0.0, -1.0}, 0.5},
        {SIMINPUT_FAMILY_UNIFORM, {1.0, 1.0}, 0.5},
        {SIMINPUT_FAMILY_UNIFORM, {-1e308, 1e308}, 0.5},
        {SIMINPUT_FAMILY_GAMMA, {0.0, 0.0, 1.0}, 0.5},
        {SIMINPUT_FAMILY_WEIBULL, {0.0, 1.0, 0.0}, 0.5},
        {SIMINPUT_FAMILY_TRIANGULAR, {0.0, 1.0, 1.5}, 0.5},
        {SIMINPUT_FAMILY_TRIANGULAR, {1.0, 0.0, 0.5}, 0.5},
        {SIMINPUT_FAMILY_BETA, {0.0, 1.0, 2.0, -kInf}, 0.5},
        {SIMINPUT_FAMILY_JOHNSON_SB, {0.0, 1.0, 0.0, 0.0}, 0.5},
        {SIMINPUT_FAMILY_LOGNORMAL, {0.0, -1.0, 0.0}, 0.5},
        {SIMINPUT_FAMILY_JOHNSON_SU, {0.0, 1.0, 0.0, -1.0}, 0.5},
    };
    for (const char* name : names) {
        Function* function = testlib::exported<Function>(name);
        ASSERT_NE(function, nullptr) << name;
        for (const Case& c : refused) {
            EXPECT_TRUE(std::isnan(function(&c.family, c.p.data(), &c.x))) << name << " family " << c.family;
        }
    }
    Function* quantile = testlib::exported<Function>("QuantileDist");
    const int32_t normal = SIMINPUT_FAMILY_NORMAL;
    const double standard[2] = {0.0, 1.0};
    for (double u : {-0.1, 1.5, -kInf, kInf}) EXPECT_TRUE(std::isnan(quantile(&normal, standard, &u))) << u;
}

TEST_F(FamilyLawExports, AreTheInternalFunctions) {
    using Function = double(const int32_t*, const double*, const double*);
    Function* cdf = testlib::exported<Function>("CdfDist");
    Function* survival = testlib::exported<Function>("SurvivalDist");
    Function* pdf = testlib::exported<Function>("PdfDist");
    Function* lnPdf = testlib::exported<Function>("LogPdfDist");
    Function* quantile = testlib::exported<Function>("QuantileDist");
    for (const LawValue& row : kLawValues) {
        EXPECT_EQ(cdf(&row.family, row.p, &row.x), cdfDist(row.family, row.p, row.x));
        EXPECT_EQ(survival(&row.family, row.p, &row.x), survivalDist(row.family, row.p, row.x));
        EXPECT_EQ(pdf(&row.family, row.p, &row.x), pdfDist(row.family, row.p, row.x));
        EXPECT_EQ(lnPdf(&row.family, row.p, &row.x), lnPdfDist(row.family, row.p, row.x));
        const double u = cdfDist(row.family, row.p, row.x);
        EXPECT_EQ(quantile(&row.family, row.p, &u), quantileDist(row.family, row.p, u));
    }
}

}  // namespace
}  // namespace siminput
