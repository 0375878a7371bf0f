// The Weibull distribution function against 50-digit references
// (scripts/weibull_reference.py): within one unit in the last place of the
// correctly rounded value everywhere, which in the lower tail is full
// relative accuracy (1 - exp(-t) there lost every digit below t = 1e-16).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "distributions/family_functions.h"
#include "distributions/weibull_reference.h"
#include "siminput.h"

namespace siminput {
namespace {

// The spacing of doubles just above |v|.
double ulp(double v) { return std::nextafter(std::fabs(v), std::numeric_limits<double>::infinity()) - std::fabs(v); }

TEST(WeibullTailTest, WithinOneUlpOfTheReference) {
    for (const weibullreference::Row& row : weibullreference::kRows) {
        const double F = weibullAc(row.x, row.k, row.rate);
        EXPECT_LE(std::fabs(F - row.F), ulp(row.F))
            << "x = " << row.x << ", k = " << row.k << ", rate = " << row.rate << (row.lowerTail ? " (lower tail)" : "");
        // The export returns the same bits.
        EXPECT_EQ(WeibullAc(&row.x, &row.k, &row.rate), F);
    }
}

}  // namespace
}  // namespace siminput
