// Cooke's end-point estimators, to the bit.  Expected values come from
// scripts/est_cooke_reference.py, which repeats the defining arithmetic in
// binary64 with the C library's pow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "estimation/cooke.h"
#include "estimation/support.h"

namespace siminput {
namespace {

using testing::owned;

struct CookeCase {
    const char* name;
    std::vector<double> sample;
    double shift;
    double upper;
};

// "ten uneven" and "seven" give different last bits when the weights are
// built from 1 - i/n instead of by running subtraction.
const CookeCase kCookeCases[] = {
    {"1..4", {1.0, 2.0, 3.0, 4.0}, 0x1.3c00000000000p-1, 0x1.1880000000000p+2},
    {"4..1 unsorted", {4.0, 3.0, 2.0, 1.0}, 0x1.1880000000000p+2, 0x1.3c00000000000p-1},
    {"single value", {2.5}, 0x1.4000000000000p+1, 0x1.4000000000000p+1},
    {"thirds", {0.1, 0.7, 1.3}, -0x1.999999999999cp-4, 0x1.8000000000000p+0},
    {"ten uneven", {0.3, 0.35, 1.2, 1.21, 2.0, 2.5, 3.75, 3.8, 5.0, 9.5}, 0x1.7c25c978a2142p-3, 0x1.66a3616a738dfp+3},
    {"seven", {10.0, 10.5, 11.0, 13.0, 17.0, 17.5, 30.0}, 0x1.376d6798eb42bp+3, 0x1.130d059b59b86p+5},
};

TEST(Cooke, EstimatesAreExact) {
    for (const CookeCase& c : kCookeCases) {
        SCOPED_TRACE(c.name);
        const OwnedArray<double> x = owned(c.sample);
        EXPECT_EQ(CookeShift(x.size(), x), c.shift);
        EXPECT_EQ(CookeMax(x.size(), x), c.upper);
    }
}

// On {1, 2, 3, 4} the weights are 0.68359375, 0.25390625, 0.05859375 and
// 0.00390625: a unit vector e_k picks out 2 [k = 0] - w_k (lower end) and
// 2 [k = n-1] - w_(n-1-k) (upper end).
TEST(Cooke, WeightsOfFour) {
    const double weights[] = {0.68359375, 0.25390625, 0.05859375, 0.00390625};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        OwnedArray<double> unit(4, 0.0);
        unit[k] = 1.0;
        EXPECT_EQ(CookeShift(4, unit), (k == 0 ? 2.0 : 0.0) - weights[k]);
        EXPECT_EQ(CookeMax(4, unit), (k == 3 ? 2.0 : 0.0) - weights[3 - k]);
    }
}

TEST(Cooke, NoValuesGiveNaN) {
    const OwnedArray<double> empty;
    for (int32_t n : {0, -1, -5000}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(std::isnan(CookeShift(n, empty)));
        EXPECT_TRUE(std::isnan(CookeMax(n, empty)));
    }
}

}  // namespace
}  // namespace siminput
