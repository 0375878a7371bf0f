// The bracketing root finder and the outward bracket search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "RootFinder.h"

namespace siminput {
namespace {

double squareMinusTwo(double x) { return x * x - 2.0; }
double squareMinusTwoByReference(const double& x) { return x * x - 2.0; }
double stepAtPointThree(double x) { return x < 0.3 ? -1.0 : 1.0; }

// Hard functions for a bracketing solver, each with an interval that holds
// exactly one sign change and its exact root.
struct HardFunction {
    std::string name;
    std::function<double(double)> f;
    double lower;
    double upper;
    double root;
};

std::ostream& operator<<(std::ostream& os, const HardFunction& c) {
    return os << c.name << " [" << c.lower << ", " << c.upper << "]";
}

const HardFunction kHardFunctions[] = {
    {"x^2 - 2", squareMinusTwo, 0.0, 2.0, std::sqrt(2.0)},
    {"sin x", [](double x) { return std::sin(x); }, 3.0, 4.0, M_PI},
    {"cos x", [](double x) { return std::cos(x); }, 0.0, 3.0, M_PI / 2.0},
    {"x^20 - 1", [](double x) { return std::pow(x, 20.0) - 1.0; }, 0.1, 2.0, 1.0},
    {"sqrt|x| sgn x", [](double x) { return x >= 0.0 ? std::sqrt(x) : -std::sqrt(-x); }, -1.0 / 3.0, 1.0, 0.0},
    {"x^2 - 1e-8", [](double x) { return x * x - 1e-8; }, 0.0, 1.0, 1e-4},
    {"x exp(-x)", [](double x) { return x * std::exp(-x); }, -1.0 / 3.0, 2.0, 0.0},
    {"(x - 1)^7", [](double x) { return std::pow(x - 1.0, 7.0); }, 0.9995, 1.0002, 1.0},
    {"exp(x) - 1e-4 (flat far side)", [](double x) { return std::exp(x) - 1e-4; }, -20.0, 5.0, std::log(1e-4)},
    {"step at 0.3", stepAtPointThree, 0.0, 1.0, 0.3},
};

class FindRootOnHardFunctions : public ::testing::TestWithParam<HardFunction> {};

// The root is found to within the step tolerance (about the absolute tolerance
// plus a few ulps) from either order of the ends, in few passes.
TEST_P(FindRootOnHardFunctions, ConvergesFromEitherEnd) {
    const HardFunction& c = GetParam();
    const double tol = 1e-10;
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "ends swapped" : "ends in order");
        int32_t iterations = -99;
        const double x1 = swapped ? c.upper : c.lower;
        const double x2 = swapped ? c.lower : c.upper;
        const double root = FindRoot(c.f, x1, x2, tol, iterations);
        EXPECT_NEAR(root, c.root, tol + 8.0 * kMachineEpsilon * std::fabs(c.root));
        EXPECT_GE(iterations, 0);
        EXPECT_LT(iterations, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FindRootOnHardFunctions, ::testing::ValuesIn(kHardFunctions));

TEST(FindRoot, SquareRootOfTwoBothArgumentStyles) {
    int32_t byValue = -99;
    int32_t byReference = -99;
    const double r1 = FindRoot(squareMinusTwo, 0.0, 2.0, 1e-12, byValue);
    const double r2 = FindRoot(squareMinusTwoByReference, 0.0, 2.0, 1e-12, byReference);
    EXPECT_NEAR(r1, 1.4142135623730951, 1e-12);
    EXPECT_GT(byValue, 0);
    EXPECT_LT(byValue, 20);
    // The argument style does not change a single step.
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(byValue, byReference);
}

TEST(FindRoot, ZeroAtAnEndIsReturnedWithoutAPass) {
    int32_t iterations = -99;
    auto linear = [](double x) { return x - 3.0; };
    // f(x2) = 0.
    EXPECT_EQ(FindRoot(linear, 1.0, 3.0, 1e-12, iterations), 3.0);
    EXPECT_EQ(iterations, 0);
    // f(x1) = 0 and f(x2) != 0: the first rotation makes x1 the best end.
    EXPECT_EQ(FindRoot(linear, 3.0, 7.0, 1e-12, iterations), 3.0);
    EXPECT_EQ(iterations, 0);
}

TEST(FindRoot, UnbracketedEndsFailAfterTwoEvaluations) {
    struct Case {
        const char* name;
        double (*f)(double);
        double x1, x2;
    };
    const Case cases[] = {
        {"x^2 - 2 on [2, 3], both positive", squareMinusTwo, 2.0, 3.0},
        {"x^2 - 1 on [-2, 2], two roots inside", [](double x) { return x * x - 1.0; }, -2.0, 2.0},
        {"-x^2 - 1 on [-1, 1], both negative", [](double x) { return -(x * x) - 1.0; }, -1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int evaluations = 0;
        auto counted = [&](double x) {
            ++evaluations;
            return c.f(x);
        };
        int32_t iterations = 99;
        EXPECT_EQ(FindRoot(counted, c.x1, c.x2, 1e-12, iterations), 0.0);
        EXPECT_EQ(iterations, kRootNotBracketed);
        EXPECT_EQ(evaluations, 2);
    }
}

TEST(FindRoot, JumpIsLocatedWithinTheStepTolerance) {
    int32_t iterations = -99;
    const double tol = 1e-9;
    const double x = FindRoot(stepAtPointThree, 0.0, 1.0, tol, iterations);
    EXPECT_GE(iterations, 0);
    EXPECT_LE(std::fabs(x - 0.3), 2.0 * kMachineEpsilon * 0.3 + 0.5 * tol + 1e-15);
}

// A tolerance that can never be met and a function without an exact zero run
// the pass limit out: 2 + 1000 evaluations, count -2, result 0.0.
TEST(FindRoot, PassLimitGivesZeroAndMinusTwo) {
    int evaluations = 0;
    auto counted = [&](double x) {
        ++evaluations;
        return stepAtPointThree(x);
    };
    int32_t iterations = 99;
    EXPECT_EQ(FindRoot(counted, 0.0, 1.0, -1.0, iterations), 0.0);
    EXPECT_EQ(iterations, kRootPassLimitReached);
    EXPECT_EQ(evaluations, 2 + kRootFinderPassLimit);
}

TEST(BracketRoot, MovesTheEndWithTheLargerMagnitude) {
    struct Case {
        const char* name;
        double (*f)(double);
        double x1, x2;
        int32_t triesNeeded;
        double lower, upper;
    };
    const Case cases[] = {
        // From (0, 0): 0.5 and 0.809017, then the upper end grows to 1.309017,
        // 2.118034, 3.427051 and the fourth test sees the change.
        {"x - 3 from (0, 0)", [](double x) { return x - 3.0; }, 0.0, 0.0, 4, 0.5, 3.427051},
        // Ends given in the wrong order are swapped first.
        {"x - 3 from (0.809017, 0.5)", [](double x) { return x - 3.0; }, 0.809017, 0.5, 4, 0.5, 3.427051},
        // The lower end shrinks by the growth factor: 0.309017, 0.190983,
        // 0.118034, 0.072949; the fifth test sees the change.
        {"0.1 - x from (0, 0)", [](double x) { return 0.1 - x; }, 0.0, 0.0, 5, 0.072949, 0.809017},
        // A bracket that already holds a zero end succeeds at the first test.
        {"x - 2 from (1, 2)", [](double x) { return x - 2.0; }, 1.0, 2.0, 1, 1.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x1 = c.x1;
        double x2 = c.x2;
        EXPECT_TRUE(BracketRoot(c.f, x1, x2, c.triesNeeded));
        EXPECT_NEAR(x1, c.lower, 1e-6);
        EXPECT_NEAR(x2, c.upper, 1e-6);
        // One try fewer: the end moved by the last try is never tested.
        x1 = c.x1;
        x2 = c.x2;
        EXPECT_FALSE(BracketRoot(c.f, x1, x2, c.triesNeeded - 1));
    }
}

TEST(BracketRoot, ZeroTriesEvaluatesTheStartOnlyAndFails) {
    int evaluations = 0;
    auto counted = [&](double x) {
        ++evaluations;
        return x - 0.6;
    };
    double x1 = 0.0;
    double x2 = 0.0;
    EXPECT_FALSE(BracketRoot(counted, x1, x2, 0));
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(x1, 0.5);
    EXPECT_EQ(x2, kBracketGrowth * 0.5);
}

}  // namespace
}  // namespace siminput
