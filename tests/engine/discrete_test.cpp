// Discrete generators and the Walker alias tables: the Poisson tables
// SetPois builds (exactly, and the distribution they encode), the draws
// PoiAMT and AliaMT make from them, uniform consumption, the large-mean
// Poisson method, and tables that do not hold what SetPois writes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/stream_helpers.h"
#include "engine/variates.h"
#include "siminput.h"

namespace siminput {
namespace {

using testing::findPosition;
using testing::reference;
using testing::sampleMoments;
using testing::seekStream;
using testing::uniformsConsumed;

// Poisson tables in vectors of exactly n + 1 cells, so that the sanitizer
// sees any access beyond cell n.
struct Tables {
    explicit Tables(double lambda, int32_t n)
        : lambda(lambda), n(n), Q(n + 1, -7.0), prob(n + 1, -7.0), alias(n + 1, -7), small(n + 1), large(n + 1) {
        setPois(lambda, n, Q.data(), alias.data(), total, last, prob.data(), small.data(), large.data());
    }
    int32_t draw() const { return poiAMT(lambda, alias.data(), Q.data(), n, total, last); }

    double lambda;
    int32_t n;
    std::vector<double> Q, prob;
    std::vector<int32_t> alias, small, large;
    double total = -1, last = -1;
};

TEST(SetPois, TablesForMeanTwoAndFiveCells) {
    Tables t(2, 5);
    EXPECT_EQ(t.total, 0.9473469826562889);
    EXPECT_EQ(t.last, 0.0902235221577418);
    EXPECT_EQ(t.Q[1], 0.6766764161830635);
    EXPECT_GE(t.Q[2], t.total);  // cell 2 stays full
    EXPECT_EQ(t.Q[3], 0.8571234604985473);
    EXPECT_EQ(t.Q[4], 0.9022352215774181);
    EXPECT_EQ(t.Q[5], 0.45111761078870904);
    EXPECT_EQ(t.alias[1], 2);
    EXPECT_EQ(t.alias[3], 2);
    EXPECT_EQ(t.alias[4], 2);
    EXPECT_EQ(t.alias[5], 3);
    // Cell 0 is never touched.
    EXPECT_EQ(t.Q[0], -7.0);
    EXPECT_EQ(t.prob[0], -7.0);
    EXPECT_EQ(t.alias[0], -7);
}

// The probability each value receives from the table (own part of each cell
// plus the parts aliased to it) equals its Poisson probability; this holds
// also where rounding leaves a cell a hair below capacity with no full cell
// to pair it with (mean 1 with 5 cells, 0.5 with 10).
TEST(SetPois, TablesEncodeThePoissonProbabilities) {
    struct Case {
        double lambda;
        int32_t n;
    };
    for (Case c : {Case{2, 5}, Case{1, 5}, Case{0.5, 10}, Case{30, 60}, Case{7.5, 3}, Case{4, 1}}) {
        Tables t(c.lambda, c.n);
        double sum = 0, term = std::exp(-c.lambda);
        for (int32_t k = 1; k <= c.n; ++k) {
            EXPECT_NEAR(t.prob[k], term, 1e-13 * term) << c.lambda << " cell " << k;
            sum += term;
            term = term * c.lambda / k;
        }
        EXPECT_NEAR(t.total, sum, 1e-13);
        EXPECT_EQ(t.last, t.prob[c.n]);
        std::vector<double> mass(c.n + 1, 0.0);
        for (int32_t k = 1; k <= c.n; ++k) {
            double own = std::fmin(t.Q[k], t.total);
            mass[k] += own / (c.n * t.total);
            if (t.Q[k] < t.total) {
                ASSERT_GE(t.alias[k], 1) << c.lambda << " cell " << k;
                ASSERT_LE(t.alias[k], c.n) << c.lambda << " cell " << k;
                mass[t.alias[k]] += (t.total - t.Q[k]) / (c.n * t.total);
            }
        }
        for (int32_t k = 1; k <= c.n; ++k) {
            EXPECT_NEAR(mass[k], t.prob[k] / t.total, 1e-14) << "lambda " << c.lambda << " n " << c.n << " cell " << k;
        }
    }
}

TEST(SetPois, NoCellsWritesOnlyTheTotals) {
    for (int32_t n : {0, -4}) {
        std::vector<double> Q(1, -7.0), prob(1, -7.0);
        std::vector<int32_t> alias(1, -7), small(1, -7), large(1, -7);
        double total = -1, last = -1;
        setPois(2, n, Q.data(), alias.data(), total, last, prob.data(), small.data(), large.data());
        EXPECT_EQ(total, 0.0);
        EXPECT_EQ(last, 0.0);
        EXPECT_EQ(Q[0], -7.0);
        EXPECT_EQ(prob[0], -7.0);
        EXPECT_EQ(alias[0], -7);
    }
}

// PoiAMT with the mean-2 tables at stream positions whose uniform lands
// above the table, in a cell below its threshold, and in a cell above it.
TEST(PoiAMT, DrawsFromTheMeanTwoTables) {
    Tables t(2, 5);
    const double tailEnd = t.total + t.last * 2 / 5;  // 0.9834363915193857
    EXPECT_EQ(tailEnd, 0.9834363915193857);
    struct Case {
        const char* what;
        std::function<bool(double)> lands;
        int32_t expected;
    };
    const Case cases[] = {
        {"tail, first term", [&](double u) { return u >= t.total && u <= tailEnd; }, 5},
        {"cell 3 below its threshold", [&](double u) {
             double x = 5 * u / t.total;
             return x >= 2 && x < 3 && (x - 2) * t.total <= t.Q[3];
         }, 2},
        {"cell 1 above its threshold", [&](double u) {
             double x = 5 * u / t.total;
             return x < 1 && x * t.total > t.Q[1];
         }, 1},
        {"cell 5 above its threshold", [&](double u) {
             double x = 5 * u / t.total;
             return u < t.total && x >= 4 && (x - 4) * t.total > t.Q[5];
         }, 2},
    };
    for (const Case& c : cases) {
        int at = findPosition(c.lands);
        ASSERT_GE(at, 0) << c.what;
        seekStream(at);
        EXPECT_EQ(t.draw(), c.expected) << c.what;
        EXPECT_EQ(ranMT(), reference()[at + 1]) << c.what << ": exactly one uniform";
    }
}

TEST(PoiAMT, FrequenciesMatchThePoissonDistribution) {
    Tables t(3.5, 8);
    iniciaMT();
    const int n = 200000;
    std::vector<int> counts(20, 0);
    for (int i = 0; i < n; ++i) {
        int32_t x = t.draw();
        ASSERT_GE(x, 0);
        ++counts[std::min(x, 19)];
    }
    double p = std::exp(-3.5);
    for (int k = 0; k < 12; ++k, p = p * 3.5 / k) {
        EXPECT_NEAR(counts[k] / double(n), p, 5 * std::sqrt(p * (1 - p) / n) + 1e-5) << "value " << k;
    }
}

// Tables built for a mean whose e^-lambda underflows hold only zeros: the
// tail search cannot reach the uniform and the large-mean method finishes.
TEST(PoiAMT, UnreachableTailFinishesWithTheLargeMeanMethod) {
    for (double lambda : {1000.0, 5e7}) {
        Tables t(lambda, 5);
        EXPECT_EQ(t.total, 0.0);
        iniciaMT();
        testing::Moments m = sampleMoments(200000, [&] { return double(t.draw()); });
        EXPECT_NEAR(m.mean, lambda, 5 * m.meanError) << lambda;
        EXPECT_NEAR(m.variance, lambda, 5 * m.varianceError) << lambda;
    }
}

// Thresholds, totals and aliases that SetPois did not write never lead
// outside cells 1 ... n (the vectors hold exactly n + 1 cells).
TEST(PoiAMT, IndicesStayWithinTheTable) {
    // A total just above the uniform: n * U / total rounds up to n itself.
    const double u = reference()[0];
    const double total = std::nextafter(u, 2.0);
    ASSERT_EQ(std::floor((17 * u) / total), 17.0);
    std::vector<double> Q(18, 1.0);
    std::vector<int32_t> alias(18, 1);
    iniciaMT();
    EXPECT_EQ(poiAMT(2, alias.data(), Q.data(), 17, total, 0.01), 16);

    // Aliases outside 1 ... n, thresholds that always refuse: each cell's own value.
    std::vector<double> refuse(6, -1.0);
    std::vector<int32_t> wild = {0, 0, 6, -3, 99, INT32_MIN};
    iniciaMT();
    for (int i = 0; i < 2000; ++i) {
        int32_t x = poiAMT(2, wild.data(), refuse.data(), 5, 0.9, 0.01);
        ASSERT_GE(x, 0);
        if (x > 4) {
            ASSERT_GE(x, 5);  // from the tail, above the table
        }
    }
    // A NaN total.
    iniciaMT();
    int32_t x = poiAMT(2, wild.data(), refuse.data(), 5, std::nan(""), 0.01);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 4);
    // No cells: nothing read, a Poisson variate all the same.
    iniciaMT();
    testing::Moments m = sampleMoments(50000, [] { return double(poiAMT(4, nullptr, nullptr, 0, 0, 0)); });
    EXPECT_NEAR(m.mean, 4, 5 * m.meanError);
}

TEST(AliaMT, DrawsFromACallerTable) {
    // Values 10, 20, 30 with probabilities 0.5, 0.3, 0.2.
    const double values[] = {10, 20, 30};
    const double Q[] = {1, 0.9, 0.6};
    const int32_t alias[] = {0, 0, 0};
    iniciaMT();
    const int n = 200000;
    int c10 = 0, c20 = 0, c30 = 0;
    for (int i = 0; i < n; ++i) {
        double v = aliaMT(values, alias, Q, 3);
        c10 += v == 10;
        c20 += v == 20;
        c30 += v == 30;
    }
    EXPECT_EQ(c10 + c20 + c30, n);
    for (auto [count, p] : {std::pair{c10, 0.5}, std::pair{c20, 0.3}, std::pair{c30, 0.2}}) {
        EXPECT_NEAR(count / double(n), p, 5 * std::sqrt(p * (1 - p) / n));
    }

    // One cell of capacity 1 always gives its value.
    const double only[] = {42};
    const double full[] = {1};
    const int32_t self[] = {0};
    iniciaMT();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(aliaMT(only, self, full, 1), 42.0);
}

TEST(AliaMT, AliasesOutsideTheTableGiveTheCellsOwnValue) {
    const double values[] = {1, 2, 3, 4};
    const double refuse[] = {-1, -1, -1, -1};
    const int32_t wild[] = {4, -1, 1000000, INT32_MIN};
    iniciaMT();
    for (int i = 0; i < 400; ++i) {
        double v = aliaMT(values, wild, refuse, 4);
        double u = reference()[i];
        ASSERT_EQ(v, values[static_cast<int>(4 * u)]) << i;
    }
    EXPECT_TRUE(std::isnan(aliaMT(values, wild, refuse, 0)));
}

struct Consumption {
    const char* name;
    std::function<void()> draw;
    int uniforms;
};

TEST(DiscreteStreams, UniformsConsumed) {
    Tables t(2, 5);
    const double values[] = {1, 2};
    const double Q[] = {1, 1};
    const int32_t alias[] = {0, 1};
    const Consumption cases[] = {
        {"BernMT", [] { bernMT(0.3); }, 1},
        {"BernMT(2)", [] { bernMT(2); }, 1},
        {"BinoMT(0.3, 7)", [] { binoMT(0.3, 7); }, 7},
        {"BinoMT(0.3, 0)", [] { binoMT(0.3, 0); }, 0},
        {"BinoMT(0.3, -3)", [] { binoMT(0.3, -3); }, 0},
        {"PoiAMT", [&] { t.draw(); }, 1},
        {"AliaMT", [&] { aliaMT(values, alias, Q, 2); }, 1},
        // BineMT(0, p): the gamma step draws nothing, the inversion one uniform.
        {"BineMT(0, 0.5)", [] { bineMT(0, 0.5); }, 1},
        // The gamma step's first attempt accepts at the start of the stream.
        {"BineMT(3, 0.4)", [] { bineMT(3, 0.4); }, 3},
    };
    for (const Consumption& c : cases) EXPECT_EQ(uniformsConsumed(0, c.draw), c.uniforms) << c.name;
}

TEST(DiscreteStreams, FirstDrawsAndEdgeParameters) {
    iniciaMT();
    EXPECT_EQ(bernMT(0.72), 1);  // 0.71295... < 0.72
    iniciaMT();
    EXPECT_EQ(bernMT(0.71), 0);
    iniciaMT();
    EXPECT_EQ(binoMT(0.5, 3), 1);  // 0.713, 0.428, 0.691
    iniciaMT();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(bernMT(1), 1);
        ASSERT_EQ(bernMT(0), 0);
        ASSERT_EQ(bineMT(4, 1), 0);
    }
    // BineMT from the start: the gamma variate GammMT(2, (1 - p) / p) takes
    // the first two uniforms, the Poisson inversion the third.
    iniciaMT();
    double lambda = gammMT(2, 1);
    double u = ranMT();
    int32_t expected = 0;
    for (double c = std::exp(-lambda), term = c; u > c; c += term) term = term * lambda / ++expected;
    iniciaMT();
    EXPECT_EQ(bineMT(2, 0.5), expected);
}

struct DiscreteMoments {
    std::string name;
    std::function<double()> draw;
    double mean, variance;
};

TEST(DiscreteMomentsTest, LargeSamples) {
    Tables t(2, 5), t30(30, 40);
    const DiscreteMoments cases[] = {
        {"BernMT(0.3)", [] { return bernMT(0.3); }, 0.3, 0.21},
        {"BinoMT(0.3, 10)", [] { return binoMT(0.3, 10); }, 3, 2.1},
        {"BineMT(3, 0.4)", [] { return bineMT(3, 0.4); }, 4.5, 11.25},
        {"BineMT(1, 0.05)", [] { return bineMT(1, 0.05); }, 19, 380},
        {"BineMT(0, 0.2)", [] { return bineMT(0, 0.2); }, 4, 4},
        // A Poisson mean near 10^6: e^-lambda underflows.
        {"BineMT(1000, 0.001)", [] { return bineMT(1000, 0.001); }, 999000, 999000 / 0.001},
        {"PoiAMT(2, 5)", [&] { return t.draw(); }, 2, 2},
        {"PoiAMT(30, 40)", [&] { return t30.draw(); }, 30, 30},
        {"poissonVariate(0.5)", [] { return poissonVariate(sharedEngine, 0.5); }, 0.5, 0.5},
        {"poissonVariate(9.9)", [] { return poissonVariate(sharedEngine, 9.9); }, 9.9, 9.9},
        {"poissonVariate(10)", [] { return poissonVariate(sharedEngine, 10); }, 10, 10},
        {"poissonVariate(37.5)", [] { return poissonVariate(sharedEngine, 37.5); }, 37.5, 37.5},
        {"poissonVariate(1e6)", [] { return poissonVariate(sharedEngine, 1e6); }, 1e6, 1e6},
        {"poissonVariate(2e9)", [] { return poissonVariate(sharedEngine, 2e9); }, 2e9, 2e9},
    };
    for (const DiscreteMoments& c : cases) {
        iniciaMT();
        testing::Moments m = sampleMoments(200000, c.draw);
        EXPECT_NEAR(m.mean, c.mean, 5 * m.meanError) << c.name;
        EXPECT_NEAR(m.variance, c.variance, 5 * m.varianceError) << c.name;
    }
}

// Poisson frequencies of the large-mean method near its switch-over and far
// above it, against the distribution function (a Kolmogorov bound that a
// sample of 200000 passes except with probability below 1e-9).
TEST(PoissonVariate, DistributionFunction) {
    for (double lambda : {3.0, 10.0, 25.0, 500.0}) {
        iniciaMT();
        const int n = 200000;
        int top = static_cast<int>(lambda + 12 * std::sqrt(lambda) + 20);
        std::vector<int> counts(top + 1, 0);
        for (int i = 0; i < n; ++i) ++counts[std::min(poissonVariate(sharedEngine, lambda), top)];
        double cdf = 0, empirical = 0, worst = 0;
        for (int k = 0; k < top; ++k) {
            cdf += std::exp(-lambda + k * std::log(lambda) - std::lgamma(k + 1.0));
            empirical += counts[k] / double(n);
            worst = std::fmax(worst, std::fabs(cdf - empirical));
        }
        EXPECT_LT(worst, std::sqrt(std::log(2 / 1e-9) / (2 * n))) << lambda;
    }
}

TEST(PoissonVariate, CountsBeyondTheIntegerRange) {
    iniciaMT();
    EXPECT_EQ(poissonVariate(sharedEngine, 1e12), INT32_MAX);
    EXPECT_EQ(poissonVariate(sharedEngine, std::numeric_limits<double>::infinity()), INT32_MAX);
    EXPECT_EQ(ranMT(), reference()[0]);  // decided without drawing
    for (int i = 0; i < 100; ++i) ASSERT_EQ(poissonVariate(sharedEngine, 3e9), INT32_MAX);
    EXPECT_EQ(poissonVariate(sharedEngine, 0), 0);
    EXPECT_EQ(poissonVariate(sharedEngine, -5), 0);
    // A negative binomial whose Poisson mean is near 10^12, and p = 0.
    iniciaMT();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(bineMT(1000, 1e-9), INT32_MAX);
        ASSERT_EQ(bineMT(3, 0), INT32_MAX);
    }
}

// The exports, called by reference as a host calls them.
TEST(DiscreteExports, CalledByReference) {
    const double p = 0.3, lambda = 2, pb = 0.4;
    const int32_t n = 5, trials = 10, k = 3;
    std::vector<double> Q(n + 1), prob(n + 1);
    std::vector<int32_t> alias(n + 1), small(n + 1), large(n + 1);
    double total = 0, last = 0;
    ASSERT_TRUE(SetPois(&lambda, &n, Q.data(), alias.data(), &total, &last, prob.data(), small.data(), large.data()));
    EXPECT_EQ(total, 0.9473469826562889);
    EXPECT_EQ(last, 0.0902235221577418);
    Tables t(2, 5);
    for (int32_t cell = 1; cell <= n; ++cell) EXPECT_EQ(Q[cell], t.Q[cell]) << cell;
    EXPECT_EQ(alias[5], 3);

    struct Case {
        const char* name;
        std::function<double()> viaExport, internal;
    };
    const double values[] = {5, 6, 7};
    const double aq[] = {0.5, 1, 1};
    const int32_t aa[] = {1, 1, 2};
    const int32_t three = 3;
    const Case cases[] = {
        {"BernMT", [&] { return BernMT(&p); }, [] { return bernMT(0.3); }},
        {"BinoMT", [&] { return BinoMT(&p, &trials); }, [] { return binoMT(0.3, 10); }},
        {"BineMT", [&] { return BineMT(&k, &pb); }, [] { return bineMT(3, 0.4); }},
        {"PoiAMT", [&] { return PoiAMT(&lambda, alias.data(), Q.data(), &n, &total, &last); },
         [&] { return t.draw(); }},
        {"AliaMT", [&] { return AliaMT(values, aa, aq, &three); }, [&] { return aliaMT(values, aa, aq, 3); }},
    };
    for (const Case& c : cases) {
        for (int start : {0, 3, 17}) {
            seekStream(start);
            double expected = c.internal();
            seekStream(start);
            EXPECT_EQ(c.viaExport(), expected) << c.name << " at " << start;
        }
    }
}

}  // namespace
}  // namespace siminput
