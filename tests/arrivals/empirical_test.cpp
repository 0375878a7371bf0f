// The empirical law: its distribution function through the order statistics
// (ties make steps), the fill as the inverse of it on the same uniforms, and
// the fills' conventions for bad streams and counts.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "arrivals/empirical.h"
#include "siminput.h"

namespace siminput {
namespace {

TEST(EmpiricalCdf, LinearBetweenTheOrderStatistics) {
    const std::vector<double> x = {1.0, 2.0, 2.0, 4.0, 8.0};
    const int32_t n = 5;
    struct Point {
        double at, expected;
    };
    const std::vector<Point> points = {
        {0.5, 0.0},  {1.0, 0.0},           {1.5, 0.125},  // (0 + 0.5) / 4
        {1.999, 0.24975},                                 // just below the tie
        {2.0, 0.5},  {3.0, 0.625},         {4.0, 0.75},  {6.0, 0.875}, {8.0, 1.0}, {9.0, 1.0},
    };
    for (const Point& p : points) EXPECT_NEAR(EmpiricalCdf(&p.at, &n, x.data()), p.expected, 1e-14) << p.at;
    const double at = 3.0;
    const int32_t one = 1, none = 0;
    EXPECT_EQ(EmpiricalCdf(&at, &one, x.data() + 3), 0.0);
    EXPECT_EQ(EmpiricalCdf(&at, &one, x.data() + 1), 1.0);
    EXPECT_TRUE(std::isnan(EmpiricalCdf(&at, &none, x.data())));
}

// The sample at the start of a page whose predecessor is unmapped: a read of
// any cell before it ends the process.
TEST(EmpiricalCdf, ReadsOnlyTheSampleCells) {
    const long page = sysconf(_SC_PAGESIZE);
    void* block = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    ASSERT_EQ(mprotect(block, page, PROT_NONE), 0);
    double* sample = reinterpret_cast<double*>(static_cast<char*>(block) + page);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t one = 1, two = 2;
    sample[0] = nan;
    sample[1] = nan;
    for (double x : {-1e308, 0.0, 3.0, 1e308, nan}) {
        EXPECT_TRUE(std::isnan(EmpiricalCdf(&x, &one, sample))) << x;
        const double f = EmpiricalCdf(&x, &two, sample);
        EXPECT_TRUE(std::isnan(f) || (f >= 0.0 && f <= 1.0)) << x;
    }
    // A finite single value is still the step at it.
    sample[0] = 2.0;
    const double below = 1.0, at = 2.0;
    EXPECT_EQ(EmpiricalCdf(&below, &one, sample), 0.0);
    EXPECT_EQ(EmpiricalCdf(&at, &one, sample), 1.0);
    munmap(block, 2 * page);
}

TEST(EmpiricalFill, InvertsTheDistributionFunctionOnTheSameUniforms) {
    std::vector<double> x = {0.3, 1.7, 1.9, 2.4, 5.0, 5.5, 9.25};
    const int32_t n = static_cast<int32_t>(x.size());
    const int32_t seed = 99, zero = 0, count = 20000;
    const int32_t a = StreamNew(&seed, &zero), b = StreamNew(&seed, &zero);
    std::vector<double> values(count), uniforms(count);
    EXPECT_EQ(EmpiricalMTFill(&a, &count, values.data(), &n, x.data()), count);
    EXPECT_EQ(RanMTFill(&b, &count, uniforms.data()), count);
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(values[i], Empirical(n, x.data()).value(uniforms[i])) << i;
        ASSERT_NEAR(EmpiricalCdf(&values[i], &n, x.data()), uniforms[i], 1e-13) << i;
        ASSERT_TRUE(values[i] >= x.front() && values[i] <= x.back());
    }
    // One uniform per value: both streams stand at the same place.
    double nextA = 0.0, nextB = 0.0;
    const int32_t one = 1;
    RanMTFill(&a, &one, &nextA);
    RanMTFill(&b, &one, &nextB);
    EXPECT_EQ(nextA, nextB);
    // Dvoretzky-Kiefer-Wolfowitz: sup |F_count - F| stays below
    // sqrt(ln(2 / 1e-6) / (2 count)).
    std::sort(values.begin(), values.end());
    double distance = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double f = EmpiricalCdf(&values[i], &n, x.data());
        distance = std::max(
            {distance, std::fabs(f - (i + 1.0) / count), std::fabs(f - static_cast<double>(i) / count)});
    }
    EXPECT_LT(distance, std::sqrt(std::log(2e6) / (2.0 * count)));
    StreamFree(&a);
    StreamFree(&b);
}

TEST(EmpiricalFill, EdgesAndRefusals) {
    // A uniform just below 1 stays on the last segment; one value repeats.
    const std::vector<double> x = {1.0, 2.0, 3.0};
    EXPECT_LE(Empirical(3, x.data()).value(1.0 - 0x1p-53), 3.0);
    EXPECT_EQ(Empirical(1, x.data() + 1).value(0.7), 2.0);
    const int32_t seed = 5, zero = 0;
    const int32_t live = StreamNew(&seed, &zero);
    const int32_t freed = StreamNew(&seed, &zero);
    StreamFree(&freed);
    std::vector<double> out(4, -7.0);
    const int32_t four = 4, three = 3, none = 0, negative = -1;
    EXPECT_EQ(EmpiricalMTFill(&freed, &four, out.data(), &three, x.data()), -1);
    EXPECT_EQ(EmpiricalMTFill(&live, &negative, out.data(), &three, x.data()), -1);
    EXPECT_EQ(EmpiricalMTFill(&live, &four, out.data(), &none, x.data()), -1);
    EXPECT_EQ(out, std::vector<double>(4, -7.0));
    // Nothing was drawn: the live stream still gives its first uniform.
    const int32_t fresh = StreamNew(&seed, &zero);
    double u = 0.0, v = 0.0;
    const int32_t one = 1;
    RanMTFill(&live, &one, &u);
    RanMTFill(&fresh, &one, &v);
    EXPECT_EQ(u, v);
    StreamFree(&live);
    StreamFree(&fresh);
}

}  // namespace
}  // namespace siminput
