// The one-dimensional bracket and Brent minimiser, and the conjugate-gradient
// minimiser built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "ConjugateGradient.h"
#include "minsN.h"

namespace siminput {
namespace {

// A function of one variable that counts its evaluations.
struct Counted {
    double (*f)(double);
    int evaluations = 0;
    double operator()(double t) {
        ++evaluations;
        return f(t);
    }
};

struct BracketCase {
    const char* name;
    double (*f)(double);
    double ax, bx, cx;  // the bracket expected from bracket(0, 1)
    double xmin, fmin;  // what minimize then finds
};

std::ostream& operator<<(std::ostream& os, const BracketCase& c) { return os << c.name; }

const BracketCase kBracketCases[] = {
    // The parabolic jump lands on the minimum and the walk goes one golden
    // step beyond it.
    {"(t - 3)^2", [](double t) { return Sqr(t - 3.0); }, 2.618034, 3.0, 3.618033974844, 3.0, 0.0},
    // f(1) > f(0): the ends are swapped and the walk goes left, so cx < ax.
    {"(t + 2)^2", [](double t) { return Sqr(t + 2.0); }, -1.618034, -2.0, -2.618033974844, -2.0, 0.0},
    {"cos t", [](double t) { return std::cos(t); }, 1.0, 2.618034, 5.236068025156, M_PI, -1.0},
};

class BracketAndMinimise : public ::testing::TestWithParam<BracketCase> {};

TEST_P(BracketAndMinimise, FindsTheBracketThenTheMinimum) {
    const BracketCase& c = GetParam();
    Counted f{c.f};
    BrentMinimiser brent(3e-8);
    brent.bracket(0.0, 1.0, f);
    EXPECT_NEAR(brent.ax, c.ax, 1e-11);
    EXPECT_NEAR(brent.bx, c.bx, 1e-11);
    EXPECT_NEAR(brent.cx, c.cx, 1e-11);
    EXPECT_EQ(brent.fa, c.f(brent.ax));
    EXPECT_EQ(brent.fb, c.f(brent.bx));
    EXPECT_EQ(brent.fc, c.f(brent.cx));
    EXPECT_LE(brent.fb, brent.fa);
    EXPECT_LE(brent.fb, brent.fc);

    const double x = brent.minimize(f);
    EXPECT_EQ(x, brent.xmin);
    EXPECT_EQ(brent.fmin, c.f(x));
    EXPECT_NEAR(x, c.xmin, 1e-7 * std::fabs(c.xmin));
    EXPECT_NEAR(brent.fmin, c.fmin, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Table, BracketAndMinimise, ::testing::ValuesIn(kBracketCases));

TEST(MinimumBracket, ParabolicJumpCostsFiveEvaluations) {
    Counted f{[](double t) { return Sqr(t - 3.0); }};
    MinimumBracket bracket;
    bracket.bracket(0.0, 1.0, f);
    EXPECT_EQ(f.evaluations, 5);
    EXPECT_EQ(bracket.bx, 3.0);
    EXPECT_EQ(bracket.fb, 0.0);
    EXPECT_NEAR(bracket.fa, 0.145898, 1e-6);
    EXPECT_NEAR(bracket.fc, 0.381966, 1e-6);
}

// A bracket whose far end lies below its near end is searched the same way.
TEST(BrentMinimiser, DecreasingBracketOrderGivesTheSameMinimum) {
    auto f = [](double t) { return Sqr(t - 0.7) + 1.0; };
    BrentMinimiser increasing(3e-8);
    increasing.ax = 0.0, increasing.bx = 0.5, increasing.cx = 2.0;
    BrentMinimiser decreasing(3e-8);
    decreasing.ax = 2.0, decreasing.bx = 0.5, decreasing.cx = 0.0;
    EXPECT_EQ(increasing.minimize(f), decreasing.minimize(f));
    EXPECT_NEAR(decreasing.xmin, 0.7, 1e-8);
    EXPECT_EQ(decreasing.fmin, 1.0 + Sqr(decreasing.xmin - 0.7));
}

// A tolerance that can never be met runs the pass limit out: the report
// names this header and its line, and the int 1 is thrown.
TEST(BrentMinimiser, PassLimitRaisesTheErrorReport) {
    BrentMinimiser brent(-1.0);
    auto f = [](double t) { return Sqr(t - 3.0); };
    brent.bracket(0.0, 1.0, f);
    ::testing::internal::CaptureStdout();
    int thrown = 0;
    try {
        brent.minimize(f);
    } catch (int value) {
        thrown = value;
    }
    const std::string report = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(report.rfind("ERROR: Too many iterations in brent\n     in file ", 0), 0u) << report;
    EXPECT_NE(report.find("Lib/minsN.h at line 176\n"), std::string::npos) << report;
}

// The quadratic (p0 - 1)^2 + 10 (p1 + 2)^2 whose gradient comes from the last
// point `value` saw, as the fit objectives compute theirs.
struct StoredPointQuadratic {
    double last0 = 0.0;
    double last1 = 0.0;
    int values = 0;
    double value(OwnedArray<double>& p) {
        ++values;
        last0 = p[0];
        last1 = p[1];
        return Sqr(p[0] - 1.0) + 10.0 * Sqr(p[1] + 2.0);
    }
    void gradient(OwnedArray<double>&, OwnedArray<double>& g) {
        g[0] = 2.0 * (last0 - 1.0);
        g[1] = 20.0 * (last1 + 2.0);
    }
};

TEST(ConjugateGradientMinimiser, QuadraticWithStoredGradient) {
    StoredPointQuadratic objective;
    ConjugateGradientMinimiser<StoredPointQuadratic> frprmn(objective, 3e-8);
    OwnedArray<double> p0(2, 0.0);
    const OwnedArray<double> p = frprmn.minimize(p0);
    ASSERT_EQ(p.size(), 2);
    EXPECT_NEAR(p[0], 1.0, 1e-14);
    EXPECT_NEAR(p[1], -2.0, 1e-14);
    EXPECT_LE(frprmn.iterations, 5);
    EXPECT_FALSE(frprmn.iterationLimitHit);
    EXPECT_NEAR(frprmn.lastValue, 0.0, 1e-20);
    EXPECT_EQ(p0[0], 0.0);
    EXPECT_EQ(p0[1], 0.0);
}

// A constant objective with zero gradient: the direction is zero, the line
// function constant, and the function test ends iteration 0 at p0.
struct FlatObjective {
    double value(OwnedArray<double>&) { return 5.0; }
    void gradient(OwnedArray<double>&, OwnedArray<double>& g) {
        for (int32_t j = 0; j < g.size(); ++j) g[j] = 0.0;
    }
};

TEST(ConjugateGradientMinimiser, ZeroGradientStartReturnsTheStart) {
    FlatObjective objective;
    ConjugateGradientMinimiser<FlatObjective> frprmn(objective, 3e-8);
    OwnedArray<double> p0(3);
    p0[0] = 1.5, p0[1] = -2.0, p0[2] = 7.0;
    const OwnedArray<double> p = frprmn.minimize(p0);
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(p[j], p0[j]);
    EXPECT_EQ(frprmn.iterations, 0);
    EXPECT_EQ(frprmn.lastValue, 5.0);
    EXPECT_FALSE(frprmn.iterationLimitHit);
}

// A value that sinks by one at every gradient call never passes the function
// test, and a constant gradient never passes the others: the limit ends it.
struct SinkingObjective {
    double sink = 0.0;
    double value(OwnedArray<double>& p) { return Sqr(p[0]) - sink; }
    void gradient(OwnedArray<double>&, OwnedArray<double>& g) {
        sink += 1.0;
        g[0] = 1.0;
    }
};

TEST(ConjugateGradientMinimiser, IterationLimitKeepsTheLastPoint) {
    SinkingObjective objective;
    ConjugateGradientMinimiser<SinkingObjective> frprmn(objective, 3e-8);
    const OwnedArray<double> p = frprmn.minimize(OwnedArray<double>(1, 4.0));
    EXPECT_EQ(frprmn.iterations, 999);
    EXPECT_TRUE(frprmn.iterationLimitHit);
    EXPECT_NEAR(p[0], 0.0, 1e-6);
    // The start's gradient call sank the value once, each iteration once more.
    EXPECT_NEAR(frprmn.lastValue, -1000.0, 1e-9);
}

// The gradient test divides by max(fp, 1) of fp itself.  After the first line
// minimisation fp is -5 and the scaled gradient 2e-8: divided by 1 it fails the
// test (the run goes on to iteration 1); divided by |fp| = 5 it would pass.
struct NegativeMinimumObjective {
    int gradients = 0;
    double value(OwnedArray<double>& p) { return Sqr(p[0] - 1.0) - 5.0; }
    void gradient(OwnedArray<double>& p, OwnedArray<double>& g) {
        g[0] = gradients++ == 0 ? 2.0 * (p[0] - 1.0) : 2e-8;
    }
};

TEST(ConjugateGradientMinimiser, GradientTestDividesByOneForNegativeValues) {
    NegativeMinimumObjective objective;
    ConjugateGradientMinimiser<NegativeMinimumObjective> frprmn(objective, 3e-8);
    const OwnedArray<double> p = frprmn.minimize(OwnedArray<double>(1, 0.0));
    EXPECT_EQ(frprmn.iterations, 1);
    EXPECT_NEAR(p[0], 1.0, 1e-7);
    EXPECT_NEAR(frprmn.lastValue, -5.0, 1e-12);
}

// An objective may rewrite the point it is given (sign normalisation); the
// caller's start is a copy and stays as it was.
struct SignNormalisingObjective {
    double last = 0.0;
    double value(OwnedArray<double>& p) {
        p[0] = std::fabs(p[0]);
        last = p[0];
        return Sqr(p[0] - 2.0);
    }
    void gradient(OwnedArray<double>&, OwnedArray<double>& g) { g[0] = 2.0 * (last - 2.0); }
};

TEST(ConjugateGradientMinimiser, CallersStartIsNotChanged) {
    SignNormalisingObjective objective;
    ConjugateGradientMinimiser<SignNormalisingObjective> frprmn(objective, 3e-8);
    const OwnedArray<double> p0(1, -5.0);
    const OwnedArray<double> p = frprmn.minimize(p0);
    EXPECT_EQ(p0[0], -5.0);
    EXPECT_NEAR(p[0], 2.0, 1e-7);
}

}  // namespace
}  // namespace siminput
