// The sort that carries a permutation, the critical-ratio rule and the
// weighted-tardiness priority rule.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "operations/sorting_dispatch.h"

namespace siminput {
namespace {

uint64_t bitsOf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// ---- sortdll -------------------------------------------------------------

struct SortCase {
    std::string name;
    std::vector<double> values;
    std::vector<int32_t> perm;
    int32_t lo;
    int32_t hi;
    std::vector<double> sortedValues;
    std::vector<int32_t> sortedPerm;
};

std::ostream& operator<<(std::ostream& os, const SortCase& c) { return os << c.name; }

const SortCase kSortCases[] = {
    {"three values", {3, 1, 2}, {0, 1, 2}, 0, 2, {1, 2, 3}, {1, 2, 0}},
    {"lo = hi changes nothing", {3, 1, 2}, {0, 1, 2}, 1, 1, {3, 1, 2}, {0, 1, 2}},
    // Cell 0 holds a value below all others: a sort that strayed into it
    // would move it.
    {"1-based range leaves cell 0", {-1e300, 4, 2, 3, 1}, {-7, 1, 2, 3, 4}, 1, 4, {-1e300, 1, 2, 3, 4},
     {-7, 4, 2, 3, 1}},
    {"inner range leaves both ends", {9, 5, 6, 4, -9}, {0, 1, 2, 3, 4}, 1, 3, {9, 4, 5, 6, -9}, {0, 3, 1, 2, 4}},
    // Equal keys are exchanged around the pivot: (2, 2) comes back swapped.
    {"equal keys are exchanged", {2, 2}, {0, 1}, 0, 1, {2, 2}, {1, 0}},
    {"descending", {5, 4, 3, 2, 1}, {0, 1, 2, 3, 4}, 0, 4, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
};

class SortdllCases : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortdllCases, SortsTheRangeAndCarriesThePermutation) {
    SortCase c = GetParam();
    sortdll(c.values.data(), c.lo, c.hi, c.perm.data());
    EXPECT_EQ(c.values, c.sortedValues);
    EXPECT_EQ(c.perm, c.sortedPerm);
}

INSTANTIATE_TEST_SUITE_P(Table, SortdllCases, ::testing::ValuesIn(kSortCases));

// An empty range (lo > hi, as a caller sorting 0 ... n-1 with n = 0 passes)
// reads nothing: null arrays would crash otherwise.
TEST(Sortdll, EmptyRangeReadsNothing) {
    sortdll(nullptr, 0, -1, nullptr);
    sortdll(nullptr, 5, 2, nullptr);
}

// The sort as first written: both parts by recursion, left part first.  The
// library recurses only into the smaller part, which must not change which
// of several equal keys ends where.
void sortBothPartsRecursively(double* values, int32_t lo, int32_t hi, int32_t* perm) {
    int32_t i = lo;
    int32_t j = hi;
    const double pivot = values[(lo + hi) / 2];
    do {
        while (values[i] < pivot) ++i;
        while (values[j] > pivot) --j;
        if (i <= j) {
            std::swap(values[i], values[j]);
            std::swap(perm[i], perm[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) sortBothPartsRecursively(values, lo, j, perm);
    if (i < hi) sortBothPartsRecursively(values, i, hi, perm);
}

TEST(Sortdll, SameResultAsTwofoldRecursionTiesAndNaNsIncluded) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> size(1, 300);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = size(rng);
        // Few distinct keys make many ties; some trials add NaNs, which stop
        // both scans like a pivot does.
        std::uniform_int_distribution<int> key(0, trial % 3 == 0 ? 3 : 1000);
        std::vector<double> values(n);
        for (double& v : values) v = key(rng);
        if (trial % 5 == 0) {
            for (int k = 0; k < n; k += 7) values[k] = std::nan("");
        }
        std::vector<int32_t> perm(n);
        std::iota(perm.begin(), perm.end(), 0);
        std::vector<double> expectedValues = values;
        std::vector<int32_t> expectedPerm = perm;
        const std::vector<double> original = values;

        sortdll(values.data(), 0, n - 1, perm.data());
        sortBothPartsRecursively(expectedValues.data(), 0, n - 1, expectedPerm.data());

        SCOPED_TRACE("trial " + std::to_string(trial) + ", n = " + std::to_string(n));
        ASSERT_EQ(perm, expectedPerm);
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(bitsOf(values[k]), bitsOf(original[perm[k]])) << "cell " << k;
            ASSERT_EQ(bitsOf(values[k]), bitsOf(expectedValues[k])) << "cell " << k;
        }
        if (trial % 5 != 0) {
            ASSERT_TRUE(std::is_sorted(values.begin(), values.end()));
        }
    }
}

// A million distinct values that sort cheaply except on one stretch.  Outside
// it the values stand in ascending order, so each partition there halves its
// range without moving anything; the stretch is the leftmost range the
// halving reaches with at most 20000 cells.  On it the middle element is
// always the largest of its range, so every partition there splits off one
// element: a chain of 15623 partitions, each nested in the one before when
// both parts are sorted by recursion.
std::vector<double> deepChainInput(int32_t n) {
    std::vector<double> values(n);
    std::iota(values.begin(), values.end(), 0.0);
    int32_t top = n - 1;
    while (top + 1 > 20000) top = top / 2 - 1;
    // origin[k]: the cell whose value sits at k when the chain reaches it.
    std::vector<int32_t> origin(top + 1);
    std::iota(origin.begin(), origin.end(), 0);
    for (; top > 0; --top) {
        const int32_t middle = top / 2;
        values[origin[middle]] = top;                 // the largest value still open
        std::swap(origin[middle], origin[top]);       // the partition's one exchange
    }
    values[origin[0]] = 0.0;
    return values;
}

struct SortJob {
    std::vector<double>* values;
    std::vector<int32_t>* perm;
};

void* sortOnThisThread(void* arg) {
    SortJob* job = static_cast<SortJob*>(arg);
    sortdll(job->values->data(), 0, static_cast<int32_t>(job->values->size()) - 1, job->perm->data());
    return nullptr;
}

// Run on a thread with a 256 KiB stack, which the chain of nested
// partitions would overflow many times over; recursion into the smaller part
// needs about 20 frames.
TEST(Sortdll, MillionValueDeepChainStaysWithinASmallStack) {
    const int32_t n = 1000000;
    std::vector<double> values = deepChainInput(n);
    const std::vector<double> original = values;
    std::vector<int32_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0);

    SortJob job{&values, &perm};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, sortOnThisThread, &job), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    for (int32_t k = 0; k < n; ++k) {
        ASSERT_EQ(values[k], k) << "cell " << k;
        ASSERT_EQ(original[perm[k]], k) << "cell " << k;
    }
}

// ---- CoCr ------------------------------------------------------------------

struct RuleCase {
    std::string name;
    std::vector<double> P;
    std::vector<double> D;
    std::vector<double> W;
    std::vector<int32_t> seq;  // on entry (CoSoHo) or a fill that shows untouched cells
    std::vector<int32_t> expected;
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

const RuleCase kCriticalRatioCases[] = {
    // Job 1 has ratio 1; then at T = 3 job 0 has ratio 2 against job 2's 3.
    {"least ratio first", {1, 3, 3}, {5, 3, 12}, {}, {-1, -1, -1}, {1, 0, 2}},
    // Jobs 1 and 2 tie at ratio 2 and the earlier position wins.
    {"tie keeps the earlier position", {3, 2, 4}, {10, 4, 8}, {}, {-1, -1, -1}, {1, 2, 0}},
    {"one job", {2}, {1}, {}, {-1, -1}, {0, -1}},
    {"no job writes nothing", {}, {}, {}, {-1}, {-1}},
};

class CoCrCases : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CoCrCases, BuildsTheSequence) {
    RuleCase c = GetParam();
    CoCr(static_cast<int32_t>(c.P.size()), c.D.data(), c.P.data(), c.seq.data());
    EXPECT_EQ(c.seq, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CoCrCases, ::testing::ValuesIn(kCriticalRatioCases));

// ---- CoSoHo ----------------------------------------------------------------

const RuleCase kPriorityCases[] = {
    // Job 3 (key 7/3), then job 1 (key 6/7), then job 0 (late if next: 1/3
    // against 0 for job 2).
    {"weighted instance", {3, 2, 4, 1}, {5, 4, 12, 3}, {1, 2, 1, 3}, {0, 1, 2, 3}, {3, 1, 0, 2}},
    // The same jobs handed over in another order give the same sequence.
    {"order on entry", {3, 2, 4, 1}, {5, 4, 12, 3}, {1, 2, 1, 3}, {2, 0, 3, 1}, {3, 1, 0, 2}},
    {"one job leaves seq as it came", {2}, {1}, {1}, {0}, {0}},
    // Two jobs that would both be late next: the larger W/P (job 1) first.
    {"both late", {2, 1}, {1, 1}, {1, 1}, {0, 1}, {1, 0}},
};

class CoSoHoCases : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CoSoHoCases, BuildsTheSequence) {
    RuleCase c = GetParam();
    CoSoHo(static_cast<int32_t>(c.P.size()), c.P.data(), c.D.data(), c.W.data(), c.seq.data());
    EXPECT_EQ(c.seq, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CoSoHoCases, ::testing::ValuesIn(kPriorityCases));

// Both rules return a permutation of the jobs on random instances, ties and
// zero slack included.
TEST(DispatchRules, ReturnPermutationsOnRandomInstances) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> size(2, 40);
    std::uniform_int_distribution<int> small(1, 5);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = size(rng);
        std::vector<double> P(n), D(n), W(n);
        for (int j = 0; j < n; ++j) {
            P[j] = small(rng);
            D[j] = small(rng) * n / 2;
            W[j] = small(rng);
        }
        std::vector<int32_t> identity(n);
        std::iota(identity.begin(), identity.end(), 0);

        std::vector<int32_t> byRatio(n, -1);
        CoCr(n, D.data(), P.data(), byRatio.data());
        std::vector<int32_t> byPriority = identity;
        std::shuffle(byPriority.begin(), byPriority.end(), rng);
        CoSoHo(n, P.data(), D.data(), W.data(), byPriority.data());

        SCOPED_TRACE("trial " + std::to_string(trial));
        std::sort(byRatio.begin(), byRatio.end());
        std::sort(byPriority.begin(), byPriority.end());
        ASSERT_EQ(byRatio, identity);
        ASSERT_EQ(byPriority, identity);
    }
}

}  // namespace
}  // namespace siminput
