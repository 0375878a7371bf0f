// The seven sequencing and location exports called as a host calls them:
// looked up by name in the shared library, every argument by address.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../support/library.h"
#include "siminput.h"

namespace {

// Checks the sequencing and location exports against hand-worked inputs: three ordering rules, a
// tardiness search with its schedule statistics, and a weighted-distance cost with a Weiszfeld
// step. Each test resolves its exports first and stops on ASSERT if any lookup returns null, so no
// later call goes through a null pointer. Counts and bounds are passed as addresses of named
// constants. The tardiness search and the location exports take 1-based arrays, whose cell 0 is
// either filler or receives a total.
class OperationsExports : public siminput::testlib::LoadedLibrary {};

// exported<decltype(Name)>("Name"): the export typed as the public header
// declares it.
using siminput::testlib::exported;

TEST_F(OperationsExports, SortAndDispatchRules) {
    auto* sort = exported<decltype(sortdll)>("sortdll");
    auto* criticalRatio = exported<decltype(CoCr)>("CoCr");
    auto* priority = exported<decltype(CoSoHo)>("CoSoHo");
    ASSERT_TRUE(sort && criticalRatio && priority);

    double values[] = {3, 1, 2};
    int32_t perm[] = {0, 1, 2};
    const int32_t lo = 0, hi = 2;
    // lo and hi are inclusive bounds, so 0..2 covers all three values. perm moves with its values
    // and ends as the original index of each sorted value.
    sort(values, &lo, &hi, perm);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<int32_t>(perm, perm + 3), (std::vector<int32_t>{1, 2, 0}));

    const int32_t three = 3;
    const double dueDates[] = {5, 3, 12}, times[] = {1, 3, 3};
    int32_t byRatio[3] = {-1, -1, -1};
    criticalRatio(&three, dueDates, times, byRatio);
    // The expected {1,0,2} is the ascending order of due date minus time (4, 0, 9). Ascending due
    // date over time (5, 1, 4) would give {1,2,0} instead.
    EXPECT_EQ(std::vector<int32_t>(byRatio, byRatio + 3), (std::vector<int32_t>{1, 0, 2}));

    const int32_t four = 4;
    const double P[] = {3, 2, 4, 1}, D[] = {5, 4, 12, 3}, W[] = {1, 2, 1, 3};
    int32_t byPriority[] = {0, 1, 2, 3};
    priority(&four, P, D, W, byPriority);
    // The expected order is descending W over P: the ratios 0.33, 1, 0.25 and 3 give jobs 3, 1, 0,
    // 2.
    EXPECT_EQ(std::vector<int32_t>(byPriority, byPriority + 4), (std::vector<int32_t>{3, 1, 0, 2}));
}

TEST_F(OperationsExports, TardinessSearchAndStatistics) {
    auto* search = exported<decltype(atrad)>("atrad");
    auto* statistics = exported<decltype(EstSec)>("EstSec");
    ASSERT_TRUE(search && statistics);

    // Jobs 1 ... 4; cell 0 of every array is left alone.
    const int32_t four = 4;
    const double P[] = {-1, 5, 2, 1, 4}, D[] = {-1, 5, 3, 2, 9}, W[] = {-1, 3, 3, 1, 3};
    int32_t sequence[] = {-77, 0, 0, 0, 0};
    search(&four, D, P, W, sequence);
    // The -77 left in cell 0 shows that the result fills only cells 1 to 4.
    EXPECT_EQ(std::vector<int32_t>(sequence, sequence + 5), (std::vector<int32_t>{-77, 3, 2, 1, 4}));

    const int32_t none = 0;
    int32_t untouched[] = {-77};
    // With a count of zero, the null arrays must never be read and the output must stay as it was.
    search(&none, nullptr, nullptr, nullptr, untouched);
    EXPECT_EQ(untouched[0], -77);

    const int32_t three = 3;
    const int32_t order[] = {0, 1, 2};
    const double times[] = {2, 3, 1}, dueDates[] = {1, 6, 5};
    double lateness[3], tardiness[3], completion[3];
    double meanLateness, meanTardiness, maxTardiness, meanCompletion, totalTardiness, totalLateness, maxLateness;
    // order is 0-based here. Completions accumulate the times 2, 3, 1 into 2, 5, 6, and lateness
    // is completion minus due date.
    statistics(&three, nullptr, order, dueDates, lateness, &meanLateness, tardiness, &meanTardiness, &maxTardiness,
               &meanCompletion, times, completion, &totalTardiness, &totalLateness, &maxLateness);
    EXPECT_EQ(std::vector<double>(completion, completion + 3), (std::vector<double>{2, 5, 6}));
    EXPECT_EQ(std::vector<double>(lateness, lateness + 3), (std::vector<double>{1, -1, 1}));
    EXPECT_EQ(std::vector<double>(tardiness, tardiness + 3), (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(meanCompletion, 13.0 / 3.0);
    EXPECT_EQ(meanLateness, 1.0 / 3.0);
    EXPECT_EQ(meanTardiness, 2.0 / 3.0);
    EXPECT_EQ(totalTardiness, 2.0);
    EXPECT_EQ(totalLateness, 1.0);
    EXPECT_EQ(maxTardiness, 1.0);
    EXPECT_EQ(maxLateness, 1.0);
}

TEST_F(OperationsExports, FacilityLocation) {
    auto* cost = exported<decltype(costoloc)>("costoloc");
    auto* weiszfeld = exported<decltype(Weisfeld)>("Weisfeld");
    ASSERT_TRUE(cost && weiszfeld);

    const int32_t three = 3;
    const double X[] = {NAN, 0, 4, 0}, Y[] = {NAN, 0, 0, 3}, W[] = {NAN, 1, 1, 1};
    double distances[4], costs[4];
    const double x = 1, y = 1;
    // From (1,1), the distances are √2, √10 and √5, which sum with unit weights to 6.8126. Cell 0
    // of both outputs and the return value all carry that total.
    EXPECT_EQ(cost(&three, X, Y, W, distances, costs, &x, &y), 6.812559200041265);
    EXPECT_EQ(distances[0], 6.812559200041265);
    EXPECT_EQ(costs[0], 6.812559200041265);
    EXPECT_EQ(distances[2], 3.1622776601683795);

    const int32_t one = 1;
    double at[2] = {0, 0}, change[2] = {0, 0};
    // The expected change matches the weighted centroid (4/3, 1) minus the new point, not (0,0)
    // minus it.
    EXPECT_TRUE(weiszfeld(&three, &one, &at[0], &at[1], X, Y, W, &change[0], &change[1]));
    EXPECT_EQ(at[0], 1.0273161073370953);
    EXPECT_EQ(at[1], 0.912904019190203);
    EXPECT_EQ(change[0], 0.30601722599623793);
    EXPECT_EQ(change[1], 0.08709598080979697);

    const int32_t noStep = 0;
    double kept[4] = {5, 6, 7, 8};
    // Zero steps still returns true and leaves both the position and the change as they were
    // passed in.
    EXPECT_TRUE(weiszfeld(&three, &noStep, &kept[0], &kept[1], X, Y, W, &kept[2], &kept[3]));
    EXPECT_EQ(std::vector<double>(kept, kept + 4), (std::vector<double>{5, 6, 7, 8}));
}

}  // namespace
