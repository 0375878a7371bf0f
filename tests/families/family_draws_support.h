// Draws of a fitted law through the exports, as the family tests take them:
// n values of DrawDist on substream `substream` of `seed`, sorted.
#ifndef SIMINPUT_TESTS_FAMILIES_FAMILY_DRAWS_SUPPORT_H
#define SIMINPUT_TESTS_FAMILIES_FAMILY_DRAWS_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "siminput.h"

namespace siminput {
namespace testlib {

inline std::vector<double> sortedDraws(int32_t family, const std::vector<double>& p, int32_t n, int32_t seed,
                                       int32_t substream) {
    int32_t stream = StreamNew(&seed, &substream);
    EXPECT_GT(stream, 0);
    std::vector<double> x(n);
    EXPECT_EQ(DrawDist(&stream, &family, p.data(), &n, x.data()), n);
    StreamFree(&stream);
    std::sort(x.begin(), x.end());
    return x;
}

}  // namespace testlib
}  // namespace siminput

#endif
