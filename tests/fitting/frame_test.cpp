// The fit frame: the classification table, the status line search, the
// solver wrapper and every result code reached through runFit with small
// test objectives.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "fitting/conjugate_gradient_fit.h"
#include "fitting/fit_frame.h"

namespace siminput {
namespace {

using Eigen::VectorXd;

// One-dimensional test objectives along +x.
enum class Shape {
    Quadratic,         // (x - mean of the data)^2
    Linear,            // -x
    Runaway,           // -x^1.5 on x >= 1: no minimum, and a gradient that keeps
                       // ahead of the relative gradient test for 2000 iterations
    Cliff,             // -x for x <= 0, 1e300 beyond: every step from 0 is rejected
    PenaltyBelowStart, // 1e8 - 1e7 x below 5, the penalty 1e7 from 5 on
    Throwing,          // raises the numeric headers' error for x > 0.5
};

class FunTest : public FitObjective<FunTest> {
public:
    FunTest(int32_t n, const VectorXd& data, Shape shape) : FitObjective(n, data), shape(shape) {}

    double evaluate(const VectorXd& p, VectorXd& grad) {
        const double x = p[0];
        switch (shape) {
            case Shape::Quadratic: {
                const double mean = data.mean();
                grad[0] = 2.0 * (x - mean);
                return (x - mean) * (x - mean);
            }
            case Shape::Linear:
                grad[0] = -1.0;
                return -x;
            case Shape::Runaway:
                grad[0] = -1.5 * std::sqrt(x);
                return -x * std::sqrt(x);
            case Shape::Cliff:
                grad[0] = -1.0;
                return x > 0.0 ? 1e300 : -x;
            case Shape::PenaltyBelowStart:
                if (x >= 5.0) return penalty();
                grad[0] = -1e7;
                return 1e8 - 1e7 * x;
            case Shape::Throwing:
                if (x > 0.5) throw 1;
                grad[0] = -1.0;
                return -x;
        }
        return 0.0;
    }

    Shape shape;
};

// A one-parameter fit over the test objectives.  Its outputs are the cell
// and, when asked for, a NaN derived output.
struct TestFit {
    static constexpr int32_t kParameters = 1;
    static constexpr int32_t kMinimumSize = 2;
    using Objective = FunTest;

    Shape shape;
    double startValue;
    double lower;
    double upper;
    double* cell;
    bool nanOutput = false;
    int32_t startCode = 0;

    int32_t startingValues(int32_t, const OwnedArray<double>&) { return startCode; }
    Objective objective(int32_t n, const VectorXd& DataVal) const { return FunTest(n, DataVal, shape); }
    void bounds(const VectorXd&, VectorXd& lb, VectorXd& ub) const {
        lb[0] = lower;
        ub[0] = upper;
    }
    void start(VectorXd& p) const { p[0] = startValue; }
    int32_t writeOutputs(const VectorXd& p, const Objective&, double* written) {
        *cell = p[0];
        written[0] = *cell;
        written[1] = nanOutput ? kNaN : 0.0;
        return 2;
    }
    void writeStartingValues() { *cell = startValue; }
};

OwnedArray<double> sampleOf(std::vector<double> values) {
    return copySample(static_cast<int32_t>(values.size()), values.data());
}

// ---- the classification ----------------------------------------------------

// An L-BFGS-B run that returned `niter` with the solver status `status`.
MinimiserEnd lbfgsb(int32_t niter, int32_t status) { return LbfgsbFitMinimiser::ending(niter, status); }

// A conjugate-gradient run whose last iteration had the index `iterations`.
MinimiserEnd conjugateGradient(int32_t iterations, bool limitHit) {
    return ConjugateGradientFitMinimiser::ending(iterations, limitHit);
}

struct ClassifyCase {
    const char* name;
    FitEnd end;
    FitVerdict expected;
};

class ClassifyFitTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyFitTest, FirstMatchingRowGivesTheCode) {
    const ClassifyCase& c = GetParam();
    const FitVerdict v = classifyFit(c.end);
    EXPECT_EQ(v.code, c.expected.code);
    EXPECT_EQ(v.writeStartingValues, c.expected.writeStartingValues);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyFitTest,
    ::testing::Values(
        // NaN among the outputs or a negative count: status - 5, start written back.
        ClassifyCase{"NanStatus0", {true, lbfgsb(12, 0), 5.0, 1.0, false}, {-5, true}},
        ClassifyCase{"NanBoundLengths", {true, lbfgsb(-1, -1), 5.0, 1.0, false}, {-6, true}},
        ClassifyCase{"BoundLengthsWithoutNan", {false, lbfgsb(-1, -1), 5.0, 1.0, false}, {-6, true}},
        ClassifyCase{"NanIterationLimit", {true, lbfgsb(2000, -2), 5.0, 1.0, false}, {-7, true}},
        ClassifyCase{"NanStepNotPositive", {true, lbfgsb(3, -6), 5.0, 1.0, false}, {-11, true}},
        ClassifyCase{"NanStepAboveBounds", {true, lbfgsb(3, -7), 5.0, 1.0, false}, {-12, true}},
        ClassifyCase{"NanNotDescent", {true, lbfgsb(3, -8), 5.0, 1.0, false}, {-13, true}},
        ClassifyCase{"NanStepBelowMin", {true, lbfgsb(3, -9), 5.0, 1.0, false}, {-14, true}},
        ClassifyCase{"NanStepAboveMax", {true, lbfgsb(3, -10), 5.0, 1.0, false}, {-15, true}},
        ClassifyCase{"NanExhausted", {true, lbfgsb(3, -11), 5.0, 1.0, false}, {-16, true}},
        // Outside the domain but below the start: -5, the fitted values stay.
        ClassifyCase{"PenaltyBelowStart", {false, lbfgsb(4, 0), 5e7, 1e7, true}, {-5, false}},
        // Worse than the start, or outside the domain: -3, start written back.
        ClassifyCase{"WorseThanStart", {false, lbfgsb(4, 0), 1.0, 2.0, false}, {-3, true}},
        ClassifyCase{"InvalidEqualToStart", {false, lbfgsb(4, 0), 1e7, 1e7, true}, {-3, true}},
        ClassifyCase{"InvalidWithNanStart", {false, lbfgsb(4, 0), kNaN, 1e7, true}, {-3, true}},
        ClassifyCase{"InvalidAtLimit", {false, lbfgsb(2000, -2), 1.0, 2.0, true}, {-3, true}},
        // NaN values compare false: the count decides.
        ClassifyCase{"NanFinalValue", {false, lbfgsb(4, 0), 1.0, kNaN, false}, {4, false}},
        ClassifyCase{"NanFinalValueAtLimit", {false, lbfgsb(2000, -2), 1.0, kNaN, false}, {-4, false}},
        ClassifyCase{"IterationLimit", {false, lbfgsb(2000, -2), 1.0, 0.5, false}, {-4, false}},
        ClassifyCase{"LimitAfterConvergence", {false, lbfgsb(2000, 0), 1.0, 0.5, false}, {-4, false}},
        // A line-search failure without NaN is classified like any other end.
        ClassifyCase{"LineSearchFailureBetter", {false, lbfgsb(3, -9), 1.0, 0.5, false}, {3, false}},
        ClassifyCase{"EqualToStart", {false, lbfgsb(1, 0), 1.0, 1.0, false}, {1, false}},
        ClassifyCase{"Success", {false, lbfgsb(17, 0), 1.0, 0.5, false}, {17, false}},
        // Conjugate gradients: a NaN after k iterations is -5 - k; the limit
        // is the minimiser's own flag; a success may be iteration 0.
        ClassifyCase{"CGNanAtOnce", {true, conjugateGradient(0, false), 2.0, 1.0, false}, {-5, true}},
        ClassifyCase{"CGNanAfterSeven", {true, conjugateGradient(7, false), 2.0, 1.0, false}, {-12, true}},
        ClassifyCase{"CGNanAtTheLimit", {true, conjugateGradient(999, true), 2.0, 1.0, false}, {-1004, true}},
        ClassifyCase{"CGPenaltyBelowStart", {false, conjugateGradient(7, false), 2.0, 1.0, true}, {-5, false}},
        ClassifyCase{"CGInvalidBeforeTheLimit", {false, conjugateGradient(999, true), 2.0, 1.0, true}, {-5, false}},
        ClassifyCase{"CGWorseThanStart", {false, conjugateGradient(7, false), 2.0, 3.0, false}, {-3, true}},
        ClassifyCase{"CGInvalidEqualToStart", {false, conjugateGradient(7, false), 2.0, 2.0, true}, {-3, true}},
        ClassifyCase{"CGIterationLimit", {false, conjugateGradient(999, true), 2.0, 1.0, false}, {-4, false}},
        ClassifyCase{"CGEqualToStart", {false, conjugateGradient(7, false), 2.0, 2.0, false}, {7, false}},
        ClassifyCase{"CGNanFinalValue", {false, conjugateGradient(7, false), 2.0, kNaN, false}, {7, false}},
        ClassifyCase{"CGFirstIteration", {false, conjugateGradient(0, false), 2.0, 1.0, false}, {0, false}}),
    [](const ::testing::TestParamInfo<ClassifyCase>& info) { return info.param.name; });

// ---- the status line search ----------------------------------------------

struct SearchRun {
    int32_t status = 0;
    bool stopped = false;
    double x = 0.0;
    double fx = 0.0;
    double step = 0.0;
    int32_t evaluations = 0;
};

SearchRun search(Shape shape, double step, double stepMax, double direction,
                 const LBFGSpp::LBFGSBParam<double>& param) {
    const VectorXd data = VectorXd::Zero(2);
    FunTest fun(2, data, shape);
    WatchedObjective<FunTest> watched(fun);
    VectorXd xp = VectorXd::Zero(1), x = xp, grad(1), drt = VectorXd::Constant(1, direction);
    double fx = watched(x, grad);
    SearchRun run;
    run.step = step;
    try {
        StatusLineSearch<double>::LineSearch(watched, fx, x, grad, run.step, stepMax, drt, xp, param);
    } catch (const LineSearchStop&) {
        run.stopped = true;
    }
    run.status = watched.status;
    run.x = x[0];
    run.fx = fx;
    run.evaluations = watched.evaluations;
    return run;
}

TEST(StatusLineSearchTest, EntryFailuresBecomeStatusesWithoutEvaluating) {
    const auto param = fitSolverParam();
    struct Row {
        double step, stepMax, direction;
        LineSearchStatus status;
    } rows[] = {
        {0.0, 1.0, 1.0, kStepNotPositive},
        {-1.0, 1.0, 1.0, kStepNotPositive},
        {2.0, 1.0, 1.0, kStepAboveBoundLimit},
        {1.0, 10.0, -1.0, kNotDescent},  // the linear objective rises along -1
    };
    for (const Row& r : rows) {
        const SearchRun run = search(Shape::Linear, r.step, r.stepMax, r.direction, param);
        EXPECT_TRUE(run.stopped);
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.evaluations, 1);  // only the caller's own evaluation
        EXPECT_EQ(run.x, 0.0);
    }
}

TEST(StatusLineSearchTest, StepLimitsBecomeStatuses) {
    auto param = fitSolverParam();
    // The cliff rejects step 1 and interpolates a step near 1e-301.
    SearchRun run = search(Shape::Cliff, 1.0, 10.0, 1.0, param);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.status, kStepBelowMinimum);
    EXPECT_LT(run.step, param.min_step);
    EXPECT_EQ(run.x, 1.0);  // the last evaluated trial
    EXPECT_EQ(run.fx, 1e300);

    // Along -x the search extrapolates 1, 2.1, ...: 2.1 is above max_step.
    param.max_step = 1.5;
    run = search(Shape::Linear, 1.0, 100.0, 1.0, param);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.status, kStepAboveMaximum);
}

TEST(StatusLineSearchTest, ExhaustedSearchKeepsTheBestStep) {
    auto param = fitSolverParam();
    param.max_linesearch = 1;

    // The last trial (2.1) is the best: it is kept.
    SearchRun run = search(Shape::Linear, 1.0, 100.0, 1.0, param);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(run.status, kSearchDone);
    EXPECT_EQ(run.step, 2.1);
    EXPECT_EQ(run.x, 2.1);
    EXPECT_EQ(run.fx, -2.1);

    // Every trial lands on the cliff: the best step is zero, the search
    // returns the start, re-evaluated.
    param.min_step = 0.0;
    run = search(Shape::Cliff, 1.0, 10.0, 1.0, param);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(run.status, kSearchDone);
    EXPECT_EQ(run.step, 0.0);
    EXPECT_EQ(run.x, 0.0);
    EXPECT_EQ(run.fx, 0.0);
    EXPECT_EQ(run.evaluations, 4);  // start, two trials, the return to the start
}

TEST(StatusLineSearchTest, ExhaustedSearchMovesBackToAPositiveBestStep) {
    // -x up to 1.5, then a wall: trial 1 is good, trial 2.1 hits the wall.
    class FunWall : public FitObjective<FunWall> {
    public:
        using FitObjective::FitObjective;
        double evaluate(const VectorXd& p, VectorXd& grad) {
            grad[0] = -1.0;
            return p[0] > 1.5 ? 100.0 : -p[0];
        }
    };
    auto param = fitSolverParam();
    param.max_linesearch = 1;
    FunWall fun(2, VectorXd::Zero(2));
    WatchedObjective<FunWall> watched(fun);
    VectorXd xp = VectorXd::Zero(1), x = xp, grad(1), drt = VectorXd::Ones(1);
    double fx = watched(x, grad);
    double step = 1.0;
    StatusLineSearch<double>::LineSearch(watched, fx, x, grad, step, 10.0, drt, xp, param);
    EXPECT_EQ(watched.status, kSearchDone);
    EXPECT_EQ(step, 1.0);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(fx, -1.0);
}

TEST(StatusLineSearchTest, ObjectiveErrorsPassThroughUntranslated) {
    const auto param = fitSolverParam();
    EXPECT_THROW(search(Shape::Throwing, 1.0, 10.0, 1.0, param), int);

    class FunRuntime : public FitObjective<FunRuntime> {
    public:
        using FitObjective::FitObjective;
        double evaluate(const VectorXd& p, VectorXd& grad) {
            if (p[0] > 0.0) throw std::runtime_error("from the objective");
            grad[0] = -1.0;
            return 0.0;
        }
    };
    FunRuntime fun(2, VectorXd::Zero(2));
    FitSolver solver;
    VectorXd p = VectorXd::Zero(1);
    double fx = 0.0;
    EXPECT_THROW(solver.minimize(fun, p, fx, VectorXd::Constant(1, -5.0), VectorXd::Constant(1, 5.0)),
                 std::runtime_error);
}

// ---- the solver ------------------------------------------------------------

TEST(FitSolverTest, StatusesAndCounts) {
    const VectorXd data = (VectorXd(3) << 1.0, 2.0, 6.0).finished();
    const VectorXd lb = VectorXd::Constant(1, -10.0), ub = VectorXd::Constant(1, 10.0);
    double fx = 0.0;
    int32_t evaluations = 0;

    {  // a plain minimum
        FunTest fun(3, data, Shape::Quadratic);
        FitSolver solver;
        VectorXd p = VectorXd::Constant(1, -4.0);
        const int32_t niter = solver.minimize(fun, p, fx, lb, ub, &evaluations);
        EXPECT_GE(niter, 1);
        EXPECT_LT(niter, 10);
        EXPECT_EQ(solver.status(), 0);
        EXPECT_NEAR(p[0], 3.0, 1e-6);
        EXPECT_GT(evaluations, niter);
    }
    {  // bound lengths
        FunTest fun(3, data, Shape::Quadratic);
        FitSolver solver;
        VectorXd p = VectorXd::Zero(1);
        EXPECT_EQ(solver.minimize(fun, p, fx, VectorXd::Zero(2), ub), -1);
        EXPECT_EQ(solver.status(), kBoundLengthMismatch);
        EXPECT_EQ(solver.minimize(fun, p, fx, lb, VectorXd::Zero(0)), -1);
        EXPECT_EQ(solver.status(), kBoundLengthMismatch);
    }
    {  // no minimum: the iteration limit
        FunTest fun(3, data, Shape::Runaway);
        FitSolver solver;
        VectorXd p = VectorXd::Constant(1, 2.0);
        EXPECT_EQ(solver.minimize(fun, p, fx, VectorXd::Ones(1), VectorXd::Constant(1, kInfinity)),
                  kMaxFitIterations);
        EXPECT_EQ(solver.status(), kIterationLimit);
    }
    {  // a line-search failure ends minimize at once, in its first iteration
        FunTest fun(3, data, Shape::Cliff);
        FitSolver solver;
        VectorXd p = VectorXd::Zero(1);
        evaluations = 0;
        EXPECT_EQ(solver.minimize(fun, p, fx, lb, ub, &evaluations), 1);
        EXPECT_EQ(solver.status(), -9);
        EXPECT_EQ(evaluations, 2);  // the start and the rejected step
        EXPECT_EQ(p[0], 1.0);
        EXPECT_EQ(fx, 1e300);
    }
    {  // the status is reset by the next call
        FunTest fun(3, data, Shape::Quadratic);
        FitSolver solver;
        VectorXd p = VectorXd::Zero(1);
        solver.minimize(fun, p, fx, VectorXd::Zero(2), ub);
        solver.minimize(fun, p, fx, lb, ub);
        EXPECT_EQ(solver.status(), 0);
    }
}

// ---- the whole frame ---------------------------------------------------------

struct FrameCase {
    const char* name;
    Shape shape;
    double start;
    double lower;
    double upper;
    bool nanOutput;
    int32_t code;
    bool startWrittenBack;
    int32_t status;
};

class RunFitTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RunFitTest, ReachesTheCode) {
    const FrameCase& c = GetParam();
    const OwnedArray<double> Val = sampleOf({1.0, 2.0, 6.0});
    double cell = 123.0;
    TestFit fit{c.shape, c.start, c.lower, c.upper, &cell, c.nanOutput};
    FitStats stats;
    const int32_t code = runFit(fit, 3, Val, &stats);
    EXPECT_EQ(stats.status, c.status);
    if (c.code == kMaxFitIterations + 1) {  // success: the iteration count
        EXPECT_GE(code, 1);
        EXPECT_EQ(code, stats.iterations);
    } else {
        EXPECT_EQ(code, c.code);
    }
    if (c.startWrittenBack) {
        EXPECT_EQ(cell, c.start);
    } else {
        EXPECT_NE(cell, c.start);
        EXPECT_NE(cell, 123.0);
    }
}

constexpr int32_t kSuccess = kMaxFitIterations + 1;

INSTANTIATE_TEST_SUITE_P(
    Codes, RunFitTest,
    ::testing::Values(
        FrameCase{"Success", Shape::Quadratic, -4.0, -10.0, 10.0, false, kSuccess, false, 0},
        // f0 is taken at the unclamped start 20, where the linear objective is lowest.
        FrameCase{"WorseThanStart", Shape::Linear, 20.0, -10.0, 10.0, false, -3, true, 0},
        FrameCase{"IterationLimit", Shape::Runaway, 2.0, 1.0, kInfinity, false, -4, false, -2},
        FrameCase{"PenaltyBelowStart", Shape::PenaltyBelowStart, 0.0, -10.0, 10.0, false, -5, false, 0},
        FrameCase{"LineSearchFailureWorse", Shape::Cliff, 0.0, -10.0, 10.0, false, -3, true, -9},
        FrameCase{"NanStatus0", Shape::Quadratic, -4.0, -10.0, 10.0, true, -5, true, 0},
        FrameCase{"NanIterationLimit", Shape::Runaway, 2.0, 1.0, kInfinity, true, -7, true, -2},
        FrameCase{"NanStepBelowMin", Shape::Cliff, 0.0, -10.0, 10.0, true, -14, true, -9}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(RunFitTest, SuccessFindsTheMinimumAndCountsEvaluations) {
    const OwnedArray<double> Val = sampleOf({1.0, 2.0, 6.0});
    double cell = 0.0;
    TestFit fit{Shape::Quadratic, -4.0, -10.0, 10.0, &cell};
    FitStats stats;
    const int32_t code = runFit(fit, 3, Val, &stats);
    EXPECT_NEAR(cell, 3.0, 1e-6);
    // f0, the solver's own, and the final re-evaluation.
    EXPECT_GE(stats.evaluations, code + 2);
}

TEST(RunFitTest, EarlyEndsWriteNothing) {
    const OwnedArray<double> Val = sampleOf({1.0, 2.0, 6.0});
    double cell = 123.0;
    TestFit fit{Shape::Quadratic, -4.0, -10.0, 10.0, &cell};
    for (int32_t n : {1, 0, -3}) EXPECT_EQ(runFit(fit, n, Val), -1);
    fit.startCode = -2;
    EXPECT_EQ(runFit(fit, 3, Val), -2);
    fit.startCode = -17;  // a nested fit's own code
    EXPECT_EQ(runFit(fit, 3, Val), -17);
    EXPECT_EQ(cell, 123.0);
    fit.startCode = 5;  // a nested fit's success goes on
    EXPECT_GE(runFit(fit, 3, Val), 1);
}

TEST(FitExportTest, LimitCopyAndBoundary) {
    std::vector<double> sample(5001, 1.0);
    int32_t n = 5001;
    bool ran = false;
    EXPECT_EQ(fitExport(&n, sample.data(), [&](int32_t, OwnedArray<double>) {
                  ran = true;
                  return 0;
              }),
              -1);
    EXPECT_FALSE(ran);

    n = 5000;
    EXPECT_EQ(fitExport(&n, sample.data(), [&](int32_t N, OwnedArray<double> Val) {
                  Val[0] = 99.0;  // the procedure's own copy
                  return N;
              }),
              5000);
    EXPECT_EQ(sample[0], 1.0);

    n = 3;
    EXPECT_EQ(fitExport(&n, sample.data(), [](int32_t, OwnedArray<double>) -> int32_t { throw 1; }),
              kRaisedError);
    EXPECT_EQ(fitExport(&n, sample.data(),
                        [](int32_t, OwnedArray<double>) -> int32_t { throw std::bad_alloc(); }),
              kRaisedError);
    // An error raised inside a running fit leaves through the boundary.
    double cell = 0.0;
    EXPECT_EQ(fitExport(&n, sample.data(),
                        [&](int32_t N, OwnedArray<double> Val) {
                            TestFit fit{Shape::Throwing, 0.0, -10.0, 10.0, &cell};
                            return runFit(fit, N, Val);
                        }),
              kRaisedError);
}

}  // namespace
}  // namespace siminput
