// The backward least-cost rule, the pairwise-interchange search over it and
// the statistics of a given sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "OwnedArray.h"
#include "operations/tardiness.h"

namespace siminput {
namespace {

constexpr int32_t kUntouched = -77;

// Jobs 1 ... n: cell 0 of each job array holds NaN, which would poison any
// cost that read it.
struct Instance {
    std::vector<double> P, D, W;
    int32_t n() const { return static_cast<int32_t>(P.size()) - 1; }
};

Instance oneBased(std::vector<double> P, std::vector<double> D, std::vector<double> W) {
    const double nan = std::nan("");
    P.insert(P.begin(), nan);
    D.insert(D.begin(), nan);
    W.insert(W.begin(), nan);
    return {P, D, W};
}

// Weighted tardiness computed here from its definition, positions 1 ... n.
double weightedTardinessOf(const Instance& in, const std::vector<int32_t>& seq) {
    double c = 0.0;
    double total = 0.0;
    for (int32_t p = 1; p <= in.n(); ++p) {
        c += in.P[seq[p]];
        total += in.W[seq[p]] * std::max(0.0, c - in.D[seq[p]]);
    }
    return total;
}

struct SearchCase {
    std::string name;
    Instance jobs;
    std::vector<int32_t> first;  // LeastCostLast, positions 1 ... n
    double firstCost;
    std::vector<int32_t> final;  // atrad
    double finalCost;
    int64_t evaluations;
};

std::ostream& operator<<(std::ostream& os, const SearchCase& c) { return os << c.name; }

const SearchCase kSearchCases[] = {
    // T = 13: costs (0, 9, 12, 8), job 1 last; T = 12: job 4 (7); T = 9: job 3 (0).
    // The search then finds (4, 3, 2, 1) with 8 at its second exchange and
    // confirms it with a full pass of six.
    {"least-cost instance", oneBased({1, 6, 3, 3}, {13, 4, 9, 5}, {1, 1, 3, 1}), {2, 3, 4, 1}, 9, {4, 3, 2, 1}, 8, 9},
    {"interchange instance", oneBased({5, 2, 1, 4}, {5, 3, 2, 9}, {3, 3, 1, 3}), {2, 1, 3, 4}, 21, {3, 2, 1, 4}, 18,
     16},
    {"one job", oneBased({4}, {1}, {2}), {1}, 6, {1}, 6, 1},
    // Equal costs (all zero): the longest job goes last; among equal lengths
    // the lowest open position takes the place, so job 1 goes after job 3.
    {"ties by length then position", oneBased({2, 5, 2}, {100, 100, 100}, {1, 1, 1}), {3, 1, 2}, 0, {3, 1, 2}, 0, 4},
};

class TardinessSearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TardinessSearchCases, LeastCostLastGivesTheFirstSequence) {
    const SearchCase& c = GetParam();
    std::vector<int32_t> seq(c.jobs.n() + 1, kUntouched);
    LeastCostLast(c.jobs.n(), c.jobs.D.data(), c.jobs.P.data(), c.jobs.W.data(), seq.data());
    EXPECT_EQ(seq[0], kUntouched);
    EXPECT_EQ(std::vector<int32_t>(seq.begin() + 1, seq.end()), c.first);
    EXPECT_EQ(WeightedTardiness(c.jobs.n(), seq.data(), c.jobs.P.data(), c.jobs.W.data(), c.jobs.D.data()),
              c.firstCost);
}

TEST_P(TardinessSearchCases, AtradImprovesByInterchange) {
    const SearchCase& c = GetParam();
    std::vector<int32_t> seq(c.jobs.n() + 1, kUntouched);
    const int64_t evaluations = atrad(c.jobs.n(), c.jobs.D.data(), c.jobs.P.data(), c.jobs.W.data(), seq.data());
    EXPECT_EQ(seq[0], kUntouched);
    EXPECT_EQ(std::vector<int32_t>(seq.begin() + 1, seq.end()), c.final);
    EXPECT_EQ(WeightedTardiness(c.jobs.n(), seq.data(), c.jobs.P.data(), c.jobs.W.data(), c.jobs.D.data()),
              c.finalCost);
    EXPECT_EQ(evaluations, c.evaluations);
}

INSTANTIATE_TEST_SUITE_P(Table, TardinessSearchCases, ::testing::ValuesIn(kSearchCases));

// Only a completion strictly after the due date counts.
TEST(WeightedTardiness, CountsOnlyStrictLateness) {
    const Instance in = oneBased({2, 3}, {2, 4}, {10, 7});
    const std::vector<int32_t> onTimeThenLate = {kUntouched, 1, 2};  // C = 2 (= D), 5 (> 4)
    EXPECT_EQ(WeightedTardiness(2, onTimeThenLate.data(), in.P.data(), in.W.data(), in.D.data()), 7.0);
}

// With no jobs the search reads and writes nothing: null job arrays would
// crash otherwise.
TEST(Atrad, NoJobsReadsAndWritesNothing) {
    for (int32_t n : {0, -3}) {
        int32_t seq[2] = {kUntouched, kUntouched};
        EXPECT_EQ(atrad(n, nullptr, nullptr, nullptr, seq), 0);
        EXPECT_EQ(seq[0], kUntouched);
        EXPECT_EQ(seq[1], kUntouched);
    }
}

// The search as first written: every trial is a fresh copy of the current
// sequence with the two positions exchanged.  The library exchanges in place
// and undoes the exchange; the sums must come out the same to the bit.
int64_t atradWithCopies(int32_t n, const Instance& in, std::vector<int32_t>& seq) {
    LeastCostLast(n, in.D.data(), in.P.data(), in.W.data(), seq.data());
    OwnedArray<int32_t> current(n + 1);
    for (int32_t p = 1; p <= n; ++p) current[p] = seq[p];
    double best = WeightedTardiness(n, current.data(), in.P.data(), in.W.data(), in.D.data());
    int64_t evaluations = 1;
    int32_t k = n - 1;
    int32_t j = k + 1;
    while (k > 0) {
        OwnedArray<int32_t> trial = current;
        std::swap(trial[j - k], trial[j]);
        const double x = WeightedTardiness(n, trial.data(), in.P.data(), in.W.data(), in.D.data());
        ++evaluations;
        if (x < best) {
            best = x;
            current = trial;
            k = n - 1;
            j = k + 1;
        } else if (++j > n) {
            --k;
            j = k + 1;
        }
    }
    for (int32_t p = 1; p <= n; ++p) seq[p] = current[p];
    return evaluations;
}

Instance randomInstance(std::mt19937& rng, int32_t n, bool decimal) {
    // Decimal times (tenths) make the completion times depend on the order of
    // the additions in the last bit, and put them right at the due dates.
    std::uniform_int_distribution<int> tenths(1, 30);
    std::uniform_int_distribution<int> weight(1, 5);
    std::vector<double> P(n), D(n), W(n);
    double total = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        P[j] = decimal ? tenths(rng) * 0.1 : tenths(rng);
        total += P[j];
    }
    std::uniform_real_distribution<double> due(0.0, total);
    for (int32_t j = 0; j < n; ++j) {
        D[j] = decimal ? std::round(due(rng) * 10.0) * 0.1 : std::round(due(rng));
        W[j] = weight(rng);
    }
    return oneBased(P, D, W);
}

// On random instances the result is a permutation of 1 ... n with cell 0
// untouched, no single exchange of two positions lowers its weighted
// tardiness, it is no worse than the first sequence, and it matches the
// search over fresh copies in sequence and in the number of evaluations.
TEST(Atrad, RandomInstancesEndAtALocalOptimum) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int32_t> size(2, 14);
    for (int trial = 0; trial < 150; ++trial) {
        const int32_t n = size(rng);
        const Instance in = randomInstance(rng, n, trial % 2 == 0);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", n = " + std::to_string(n));

        std::vector<int32_t> seq(n + 1, kUntouched);
        const int64_t evaluations = atrad(n, in.D.data(), in.P.data(), in.W.data(), seq.data());
        ASSERT_EQ(seq[0], kUntouched);
        std::vector<int32_t> jobs(seq.begin() + 1, seq.end());
        std::sort(jobs.begin(), jobs.end());
        std::vector<int32_t> oneToN(n);
        std::iota(oneToN.begin(), oneToN.end(), 1);
        ASSERT_EQ(jobs, oneToN);

        const double cost = weightedTardinessOf(in, seq);
        for (int32_t a = 1; a <= n; ++a) {
            for (int32_t b = a + 1; b <= n; ++b) {
                std::vector<int32_t> exchanged = seq;
                std::swap(exchanged[a], exchanged[b]);
                ASSERT_GE(weightedTardinessOf(in, exchanged), cost) << "exchange " << a << ", " << b;
            }
        }

        std::vector<int32_t> first(n + 1, kUntouched);
        LeastCostLast(n, in.D.data(), in.P.data(), in.W.data(), first.data());
        ASSERT_LE(cost, weightedTardinessOf(in, first));

        std::vector<int32_t> withCopies(n + 1, kUntouched);
        ASSERT_EQ(atradWithCopies(n, in, withCopies), evaluations);
        ASSERT_EQ(withCopies, seq);
    }
}

// ---- EstSec -------------------------------------------------------------------

struct StatisticsCase {
    std::string name;
    std::vector<int32_t> sequence;
    std::vector<double> P, D;
    std::vector<double> completion, lateness, tardiness;
    SequenceStatistics expected;
};

std::ostream& operator<<(std::ostream& os, const StatisticsCase& c) { return os << c.name; }

SequenceStatistics statistics(double meanLateness, double meanTardiness, double maxTardiness, double meanCompletion,
                              double totalTardiness, double totalLateness, double maxLateness) {
    SequenceStatistics s;
    s.meanLateness = meanLateness;
    s.meanTardiness = meanTardiness;
    s.maxTardiness = maxTardiness;
    s.meanCompletion = meanCompletion;
    s.totalTardiness = totalTardiness;
    s.totalLateness = totalLateness;
    s.maxLateness = maxLateness;
    return s;
}

const double kNaN = std::nan("");

const StatisticsCase kStatisticsCases[] = {
    {"jobs 0 ... 2 in order", {0, 1, 2}, {2, 3, 1}, {1, 6, 5}, {2, 5, 6}, {1, -1, 1}, {1, 0, 1},
     statistics(1.0 / 3.0, 2.0 / 3.0, 1, 13.0 / 3.0, 2, 1, 1)},
    // Job numbers 1 ... 3 index the arrays as they stand (cell 0 is NaN);
    // both maxima occur after position 0.
    {"jobs 1 ... 3, maxima later", {3, 1, 2}, {kNaN, 2, 3, 1}, {kNaN, 1, 6, 5}, {1, 3, 6}, {-4, 2, 0}, {0, 2, 0},
     statistics(-2.0 / 3.0, 2.0 / 3.0, 2, 10.0 / 3.0, 2, -2, 2)},
};

class EstSecCases : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(EstSecCases, ComputesPositionsTotalsMeansAndMaxima) {
    const StatisticsCase& c = GetParam();
    const int32_t n = static_cast<int32_t>(c.sequence.size());
    std::vector<double> lateness(n), tardiness(n), completion(n);
    const SequenceStatistics s =
        EstSec(n, c.sequence.data(), c.D.data(), c.P.data(), lateness.data(), tardiness.data(), completion.data());
    EXPECT_EQ(completion, c.completion);
    EXPECT_EQ(lateness, c.lateness);
    EXPECT_EQ(tardiness, c.tardiness);
    EXPECT_EQ(s.meanLateness, c.expected.meanLateness);
    EXPECT_EQ(s.meanTardiness, c.expected.meanTardiness);
    EXPECT_EQ(s.maxTardiness, c.expected.maxTardiness);
    EXPECT_EQ(s.meanCompletion, c.expected.meanCompletion);
    EXPECT_EQ(s.totalTardiness, c.expected.totalTardiness);
    EXPECT_EQ(s.totalLateness, c.expected.totalLateness);
    EXPECT_EQ(s.maxLateness, c.expected.maxLateness);
}

INSTANTIATE_TEST_SUITE_P(Table, EstSecCases, ::testing::ValuesIn(kStatisticsCases));

// No positions: totals 0, means 0/0, maxima copied from cell 0.
TEST(EstSec, NoPositions) {
    double lateness[1] = {-5.5};
    double tardiness[1] = {3.25};
    double completion[1] = {99.0};
    const SequenceStatistics s = EstSec(0, nullptr, nullptr, nullptr, lateness, tardiness, completion);
    EXPECT_EQ(s.totalTardiness, 0.0);
    EXPECT_EQ(s.totalLateness, 0.0);
    EXPECT_TRUE(std::isnan(s.meanLateness));
    EXPECT_TRUE(std::isnan(s.meanTardiness));
    EXPECT_TRUE(std::isnan(s.meanCompletion));
    EXPECT_EQ(s.maxTardiness, 3.25);
    EXPECT_EQ(s.maxLateness, -5.5);
    EXPECT_EQ(completion[0], 99.0);
}

}  // namespace
}  // namespace siminput
