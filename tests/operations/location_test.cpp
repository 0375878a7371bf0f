// Weighted distance cost of a location and the Weiszfeld iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "operations/location.h"

namespace siminput {
namespace {

const double kNaN = std::nan("");

// Demand points 1 ... n; cell 0 of each array holds NaN, which would poison
// any result that read it.
struct Points {
    std::vector<double> X, Y, W;
    int32_t n() const { return static_cast<int32_t>(X.size()) - 1; }
};

Points oneBased(std::vector<double> X, std::vector<double> Y, std::vector<double> W) {
    X.insert(X.begin(), kNaN);
    Y.insert(Y.begin(), kNaN);
    W.insert(W.begin(), kNaN);
    return {X, Y, W};
}

const Points kTriangle = oneBased({0, 4, 0}, {0, 0, 3}, {1, 1, 1});

double costAt(const Points& p, double x, double y) {
    std::vector<double> distances(p.n() + 1), costs(p.n() + 1);
    return costoloc(p.n(), p.X.data(), p.Y.data(), p.W.data(), distances.data(), costs.data(), x, y);
}

// ---- costoloc ----------------------------------------------------------------

struct CostCase {
    std::string name;
    Points points;
    double x, y;
    std::vector<double> distances;  // cell 0 the total
    std::vector<double> costs;      // cell 0 the total
};

std::ostream& operator<<(std::ostream& os, const CostCase& c) { return os << c.name; }

const CostCase kCostCases[] = {
    {"triangle at (1, 1)", kTriangle, 1, 1,
     {6.812559200041265, 1.4142135623730951, 3.1622776601683795, 2.23606797749979},
     {6.812559200041265, 1.4142135623730951, 3.1622776601683795, 2.23606797749979}},
    {"weighted triangle at (1, 1)", oneBased({0, 4, 0}, {0, 0, 3}, {2, 1, 0.5}), 1, 1,
     {6.812559200041265, 1.4142135623730951, 3.1622776601683795, 2.23606797749979},
     {7.108738773664465, 2.8284271247461903, 3.1622776601683795, 1.118033988749895}},
    {"no points", oneBased({}, {}, {}), 1, 1, {0}, {0}},
};

class CostolocCases : public ::testing::TestWithParam<CostCase> {};

TEST_P(CostolocCases, WritesDistancesCostsAndTotals) {
    const CostCase& c = GetParam();
    // One cell more than needed: it must stay as it was.
    std::vector<double> distances(c.distances.size() + 1, -1.0);
    std::vector<double> costs(c.costs.size() + 1, -1.0);
    const double total = costoloc(c.points.n(), c.points.X.data(), c.points.Y.data(), c.points.W.data(),
                                  distances.data(), costs.data(), c.x, c.y);
    EXPECT_EQ(total, c.costs[0]);
    EXPECT_EQ(distances.back(), -1.0);
    EXPECT_EQ(costs.back(), -1.0);
    distances.pop_back();
    costs.pop_back();
    EXPECT_EQ(distances, c.distances);
    EXPECT_EQ(costs, c.costs);
}

INSTANTIATE_TEST_SUITE_P(Table, CostolocCases, ::testing::ValuesIn(kCostCases));

// ---- Weisfeld ------------------------------------------------------------------

constexpr double kUntouched = 123.0;

struct WeiszfeldCase {
    std::string name;
    Points points;
    int32_t steps;
    double x, y, dx, dy;  // expected; NaN expects NaN
};

std::ostream& operator<<(std::ostream& os, const WeiszfeldCase& c) { return os << c.name; }

const Points kCollinear = oneBased({0, 2, -2}, {0, 0, 0}, {1, 1, 1});
const Points kTwoWeighted = oneBased({0, 10}, {0, 0}, {3, 1});

const WeiszfeldCase kWeiszfeldCases[] = {
    {"triangle, no step", kTriangle, 0, kUntouched, kUntouched, kUntouched, kUntouched},
    {"triangle, negative steps", kTriangle, -4, kUntouched, kUntouched, kUntouched, kUntouched},
    // From the centroid (4/3, 1).
    {"triangle, one step", kTriangle, 1, 1.0273161073370953, 0.912904019190203, 0.30601722599623793,
     0.08709598080979697},
    // The centroid is the first point: every step stays there.
    {"collinear, one step", kCollinear, 1, 0, 0, 0, 0},
    {"collinear, five steps", kCollinear, 5, 0, 0, 0, 0},
    // From the centroid (2.5, 0).
    {"two weighted points, one step", kTwoWeighted, 1, 1, 0, 1.5, 0},
    {"two weighted points, two steps", kTwoWeighted, 2, 0.35714285714285715, 0, 1.0 - 0.35714285714285715, 0},
    // Weights summing to 0 start at (0, 0), which is the first point.
    {"weights summing to zero", oneBased({0, 4}, {0, 0}, {1, -1}), 3, 0, 0, 0, 0},
    {"no points", oneBased({}, {}, {}), 1, kNaN, kNaN, kNaN, kNaN},
};

class WeisfeldCases : public ::testing::TestWithParam<WeiszfeldCase> {};

void expectSameValue(double actual, double expected, const char* what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
    } else {
        EXPECT_EQ(actual, expected) << what;
    }
}

TEST_P(WeisfeldCases, TakesTheRequestedSteps) {
    const WeiszfeldCase& c = GetParam();
    // Values on entry do not matter; they stay only when no step is taken.
    double x = kUntouched, y = kUntouched, dx = kUntouched, dy = kUntouched;
    Weisfeld(c.points.n(), c.steps, c.points.X.data(), c.points.Y.data(), c.points.W.data(), x, y, dx, dy);
    expectSameValue(x, c.x, "x");
    expectSameValue(y, c.y, "y");
    expectSameValue(dx, c.dx, "dx");
    expectSameValue(dy, c.dy, "dy");
}

INSTANTIATE_TEST_SUITE_P(Table, WeisfeldCases, ::testing::ValuesIn(kWeiszfeldCases));

// Each call starts again at the centroid, so k + 1 steps report the change
// from where k steps ended; and no step raises the cost.
TEST(Weisfeld, EachStepLowersTheCostAndReportsItsChange) {
    double previousX = 4.0 / 3.0, previousY = 1.0;  // the centroid
    double previousCost = costAt(kTriangle, previousX, previousY);
    for (int32_t steps = 1; steps <= 12; ++steps) {
        SCOPED_TRACE("steps " + std::to_string(steps));
        double x, y, dx, dy;
        Weisfeld(kTriangle.n(), steps, kTriangle.X.data(), kTriangle.Y.data(), kTriangle.W.data(), x, y, dx, dy);
        EXPECT_EQ(dx, std::fabs(x - previousX));
        EXPECT_EQ(dy, std::fabs(y - previousY));
        const double cost = costAt(kTriangle, x, y);
        EXPECT_LE(cost, previousCost);
        previousX = x;
        previousY = y;
        previousCost = cost;
    }
}

// After 50 steps the iterate has settled at the point where the weighted
// unit vectors towards the points cancel.
TEST(Weisfeld, FiftyStepsReachTheTriangleOptimum) {
    double x, y, dx, dy;
    Weisfeld(kTriangle.n(), 50, kTriangle.X.data(), kTriangle.Y.data(), kTriangle.W.data(), x, y, dx, dy);
    // The first eleven decimals of the optimum.
    EXPECT_GE(x, 0.69578853536);
    EXPECT_LT(x, 0.69578853537);
    EXPECT_GE(y, 0.75117610815);
    EXPECT_LT(y, 0.75117610816);
    EXPECT_LT(dx, 1e-9);
    EXPECT_LT(dy, 1e-9);
    double gx = 0.0, gy = 0.0;
    for (int32_t i = 1; i <= kTriangle.n(); ++i) {
        const double d = std::hypot(x - kTriangle.X[i], y - kTriangle.Y[i]);
        gx += kTriangle.W[i] * (x - kTriangle.X[i]) / d;
        gy += kTriangle.W[i] * (y - kTriangle.Y[i]) / d;
    }
    EXPECT_NEAR(gx, 0.0, 1e-8);
    EXPECT_NEAR(gy, 0.0, 1e-8);
}

// Random weighted points: after many steps the location costs no more than
// the weighted centroid the iteration starts from.
TEST(Weisfeld, ManyStepsAreNoWorseThanTheCentroid) {
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> size(1, 30);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_real_distribution<double> weight(0.1, 10.0);
    for (int trial = 0; trial < 100; ++trial) {
        const int n = size(rng);
        std::vector<double> X(n), Y(n), W(n);
        double sw = 0.0, sx = 0.0, sy = 0.0;
        for (int i = 0; i < n; ++i) {
            X[i] = coordinate(rng);
            Y[i] = coordinate(rng);
            W[i] = weight(rng);
            sw += W[i];
            sx += X[i] * W[i];
            sy += Y[i] * W[i];
        }
        const Points p = oneBased(X, Y, W);
        double x, y, dx, dy;
        Weisfeld(p.n(), 500, p.X.data(), p.Y.data(), p.W.data(), x, y, dx, dy);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", n = " + std::to_string(n));
        EXPECT_LE(costAt(p, x, y), costAt(p, sx / sw, sy / sw));
    }
}

}  // namespace
}  // namespace siminput
