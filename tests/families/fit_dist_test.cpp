// FitDist is the named fit of every (family, method) pair, to the bit: its
// code and every output cell, on samples that succeed and on samples each
// fit refuses or fails on (for a location-given fit, at locations it takes
// and locations it refuses), as a host calls both exports.  Any other pair is
// refused with nothing written; the normal ML closed form is checked
// against its formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../support/library.h"
#include "OwnedArray.h"
#include "arrivals/discrete_laws.h"
#include "core/sample.h"
#include "families/families.h"
#include "families/family_table.h"
#include "siminput.h"

namespace siminput {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -123456.75;

using FitDistFunction = int32_t(const int32_t*, const int32_t*, const int32_t*, const double*, double*);
using Fit2 = int32_t(const int32_t*, const double*, double*, double*);
using Fit3 = int32_t(const int32_t*, const double*, double*, double*, double*);
using Fit4 = int32_t(const int32_t*, const double*, double*, double*, double*, double*);

// The named export of a pair, called with the cells p[0 ...] (FitLNCML takes
// the shift, the third cell, first).
int32_t callNamedFit(const FitPair& pair, int32_t n, const double* x, double* p) {
    if (pair.family == SIMINPUT_FAMILY_LOGNORMAL && pair.method == SIMINPUT_METHOD_CML) {
        return testlib::exported<Fit3>(pair.fitName)(&n, x, &p[2], &p[0], &p[1]);
    }
    switch (familyLaw(pair.family)->parameterCount) {
        case 2:
            return testlib::exported<Fit2>(pair.fitName)(&n, x, &p[0], &p[1]);
        case 3:
            return testlib::exported<Fit3>(pair.fitName)(&n, x, &p[0], &p[1], &p[2]);
        default:
            return testlib::exported<Fit4>(pair.fitName)(&n, x, &p[0], &p[1], &p[2], &p[3]);
    }
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Samples of several sizes and kinds: right-skewed, inside (0, 1),
// symmetric, a constant run, a NaN, and sizes at and below the fits'
// minima and beyond the sample limit.
struct Sample {
    std::string label;
    std::vector<double> values;
    int32_t n;
};

std::vector<Sample> samples() {
    std::vector<Sample> out;
    const auto add = [&](std::string label, std::vector<double> v) {
        const int32_t n = static_cast<int32_t>(v.size());
        out.push_back({std::move(label), std::move(v), n});
    };
    std::vector<double> skewed(40), unit(35), symmetric(30);
    for (int32_t i = 0; i < 40; ++i) skewed[i] = 2.0 + 3.0 * std::pow(-std::log1p(-(i + 0.5) / 40), 1.3);
    for (int32_t i = 0; i < 35; ++i) unit[i] = 0.02 + 0.9 * std::pow((i + 0.5) / 35, 1.4);
    for (int32_t i = 0; i < 30; ++i) symmetric[i] = 10.0 + std::tan(3.0 * ((i + 0.5) / 30 - 0.5));
    add("skewed", skewed);
    add("unit", unit);
    add("symmetric", symmetric);
    add("one value", {3.0});
    add("three values", {1.0, 2.0, 4.0});
    add("four values", {1.0, 2.0, 4.0, 7.0});
    add("five values", {1.0, 2.0, 4.0, 7.0, 7.5});
    add("constant", std::vector<double>(12, 5.0));
    std::vector<double> withNaN = skewed;
    withNaN[20] = kNaN;
    add("with NaN", withNaN);
    Sample big{"5001 values", std::vector<double>(5001, 1.0), 5001};
    for (int32_t i = 0; i < 5001; ++i) big.values[i] = 1.0 + i * 1e-3;
    out.push_back(big);
    out.push_back({"n = 0", skewed, 0});
    out.push_back({"n = -3", skewed, -3});
    return out;
}

class FitDistExport : public testlib::LoadedLibrary {
protected:
    FitDistFunction* fitDistExport = testlib::exported<FitDistFunction>("FitDist");
};

// A location-given pair reads its location from the family's location cell
// (the lognormal's shift from the third) and keeps it there: it is tried
// below, at and just above the first value, and not finite.
TEST_F(FitDistExport, IsTheNamedFitOfEveryPairToTheBit) {
    for (const FitPair& pair : kFitPairs) {
        if (pair.fitName == nullptr) continue;  // the closed-form normal ML fit has no export
        if (discreteParameterCount(pair.family) > 0) continue;  // counts: below
        ASSERT_NE(testlib::exported<Fit2>(pair.fitName), nullptr) << pair.fitName;
        const bool locationGiven = (pair.flags & SIMINPUT_FIT_LOCATION_GIVEN) != 0;
        const int32_t cell = pair.family == SIMINPUT_FAMILY_LOGNORMAL ? 2 : 0;
        for (const Sample& s : samples()) {
            const double first = s.values[0];
            std::vector<double> locations = {kUntouched};
            if (locationGiven) {
                const double inf = std::numeric_limits<double>::infinity();
                locations = {0.0, first - 1.5, std::nextafter(first, -inf), first, first + 0.25, kNaN, -inf, inf};
            }
            for (double location : locations) {
                double named[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
                double viaTable[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
                named[cell] = viaTable[cell] = location;
                const int32_t expected = callNamedFit(pair, s.n, s.values.data(), named);
                const int32_t got = fitDistExport(&pair.family, &pair.method, &s.n, s.values.data(), viaTable);
                EXPECT_EQ(got, expected) << pair.fitName << " on " << s.label << " at " << location;
                for (int j = 0; j < 4; ++j) {
                    EXPECT_TRUE(sameBits(viaTable[j], named[j]))
                        << pair.fitName << " on " << s.label << " at " << location << " cell " << j << ": "
                        << viaTable[j] << " vs " << named[j];
                }
                if (locationGiven) {
                    EXPECT_TRUE(sameBits(viaTable[cell], location)) << pair.fitName;
                }
            }
        }
    }
}

TEST_F(FitDistExport, HoldsEveryPairWithItsMinimumSize) {
    const int32_t spacing[] = {SIMINPUT_FAMILY_GAMMA, SIMINPUT_FAMILY_WEIBULL, SIMINPUT_FAMILY_LOGNORMAL,
                               SIMINPUT_FAMILY_BETA};
    for (int32_t family : spacing) EXPECT_NE(fitPair(family, SIMINPUT_METHOD_SPACING), nullptr) << family;
    for (const FitPair& pair : kFitPairs) {
        EXPECT_EQ(fitPair(pair.family, pair.method), &pair);
        // One value fewer than the minimum is refused, the minimum is not.
        std::vector<double> x(pair.minimumSize);
        for (int32_t i = 0; i < pair.minimumSize; ++i) x[i] = 1.0 + i * i + 0.25 * i;
        for (int32_t n : {pair.minimumSize - 1, pair.minimumSize}) {
            double p[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
            if (pair.family == SIMINPUT_FAMILY_BINOMIAL) p[0] = 0.0;  // N: the largest count
            const double before = p[0];
            const int32_t code = fitDistExport(&pair.family, &pair.method, &n, x.data(), p);
            if (n < pair.minimumSize) {
                EXPECT_EQ(code, -1) << familyLaw(pair.family)->name << " method " << pair.method << " n " << n;
                EXPECT_EQ(p[0], before);
                EXPECT_EQ(p[1], kUntouched);
            } else {
                EXPECT_NE(code, -1) << familyLaw(pair.family)->name << " method " << pair.method << " n " << n;
            }
        }
    }
}

TEST_F(FitDistExport, RefusesEveryOtherPairWritingNothing) {
    const std::vector<double> x = {1.0, 2.0, 4.0, 7.0, 7.5, 9.0};
    const int32_t n = 6;
    const int32_t pairs[][2] = {{0, SIMINPUT_METHOD_ML},
                                {16, SIMINPUT_METHOD_ML},
                                {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_CVM},
                                {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_CVM},
                                {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_SPACING},
                                {-1, SIMINPUT_METHOD_CVM},
                                {SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_ML},
                                {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CML},
                                {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_CML},
                                {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CML},
                                {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_CML},
                                {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM_COOKE},
                                {SIMINPUT_FAMILY_LOGNORMAL, 0},
                                {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_SPACING},
                                {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_SPACING},
                                {SIMINPUT_FAMILY_LOGNORMAL, 6}};
    for (const auto& pair : pairs) {
        double p[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(fitDistExport(&pair[0], &pair[1], &n, x.data(), p), -1) << pair[0] << ", " << pair[1];
        for (double cell : p) EXPECT_EQ(cell, kUntouched);
    }
}

// The normal ML fit: the mean and the variance with divisor n, from the
// deviations about the mean (a large common offset costs no digits).
TEST(NormalMaximumLikelihood, IsTheMeanAndTheVarianceWithDivisorN) {
    const std::vector<double> x = {1e9 + 1.0, 1e9 + 2.0, 1e9 + 4.0, 1e9 + 9.0};
    double p[2] = {kUntouched, kUntouched};
    const int32_t n = 4;
    const int32_t family = SIMINPUT_FAMILY_NORMAL, method = SIMINPUT_METHOD_ML;
    EXPECT_EQ(fitDist(family, method, &n, x.data(), p), 1);
    EXPECT_EQ(p[0], 1e9 + 4.0);
    EXPECT_EQ(p[1], (9.0 + 4.0 + 0.0 + 25.0) / 4.0);

    const int32_t one = 1;
    double q[2] = {kUntouched, kUntouched};
    EXPECT_EQ(fitDist(family, method, &one, x.data(), q), -1);
    EXPECT_EQ(q[0], kUntouched);
    const int32_t tooMany = 5001;
    EXPECT_EQ(fitDist(family, method, &tooMany, x.data(), q), -1);
    EXPECT_EQ(q[1], kUntouched);

    const std::vector<double> withNaN = {1.0, kNaN, 3.0};
    const int32_t three = 3;
    EXPECT_EQ(fitDist(family, method, &three, withNaN.data(), q), -5);
    EXPECT_TRUE(std::isnan(q[0]));
}

}  // namespace
}  // namespace siminput
