// The laws of the ten families: F, 1 - F and the density against values at
// 60 digits in both tails (each to a budget in units of its condition
// number), the quantile as the exact inverse of the computed distribution
// function, and what each function gives outside the support and for
// unusable arguments, through the internal functions and the exports.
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
#include "siminput.h"

namespace siminput {
namespace {

using familytest::kLawValues;
using familytest::LawValue;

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
        if (!std::isnan(c.below)) {
            EXPECT_EQ(cdfDist(c.family, p, c.below), 0.0);
            EXPECT_EQ(survivalDist(c.family, p, c.below), 1.0);
            EXPECT_EQ(pdfDist(c.family, p, c.below), 0.0);
        }
        if (!std::isnan(c.above)) {
            EXPECT_EQ(cdfDist(c.family, p, c.above), 1.0);
            EXPECT_EQ(survivalDist(c.family, p, c.above), 0.0);
            EXPECT_EQ(pdfDist(c.family, p, c.above), 0.0);
        }
    }
}

// Unknown families, parameters that are not finite or not valid, NaN points
// and probabilities outside [0, 1] give NaN, through the exports as a host
// calls them.
class FamilyLawExports : public testlib::LoadedLibrary {};

TEST_F(FamilyLawExports, RefuseUnusableArgumentsWithNaN) {
    using Function = double(const int32_t*, const double*, const double*);
    const char* names[] = {"CdfDist", "SurvivalDist", "PdfDist", "QuantileDist"};
    struct Case {
        int32_t family;
        std::vector<double> p;
        double x;
    };
    const std::vector<Case> refused = {
        {0, {0.0, 1.0}, 0.5},
        {16, {0.0, 1.0}, 0.5},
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
    Function* quantile = testlib::exported<Function>("QuantileDist");
    for (const LawValue& row : kLawValues) {
        EXPECT_EQ(cdf(&row.family, row.p, &row.x), cdfDist(row.family, row.p, row.x));
        EXPECT_EQ(survival(&row.family, row.p, &row.x), survivalDist(row.family, row.p, row.x));
        EXPECT_EQ(pdf(&row.family, row.p, &row.x), pdfDist(row.family, row.p, row.x));
        const double u = cdfDist(row.family, row.p, row.x);
        EXPECT_EQ(quantile(&row.family, row.p, &u), quantileDist(row.family, row.p, u));
    }
}

}  // namespace
}  // namespace siminput
