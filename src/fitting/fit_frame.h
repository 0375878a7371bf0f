// The fit procedure that every numerically minimised fit runs: sample check,
// starting values, an objective over a copy of the sample, a minimiser,
// write-back, the NaN test and the classification into a result code.  The
// steps are written once, in `runFit`; a fit states only what differs.  Most
// fits minimise with the bound-constrained L-BFGS-B solver of LBFGS++ (Byrd,
// Lu, Nocedal and Zhu 1995) and the status-reporting line search; the
// lognormal fit at Cooke's shift and the Johnson SU fits with the
// conjugate-gradient minimiser (conjugate_gradient_fit.h).
//
// How a fit uses the frame
// ------------------------
// 1. The objective class, named Fun + family + method.  On L-BFGS-B it
//    derives from `FitObjective<FunXxx>` (which holds `n`, `invalid`, `data`,
//    `dn` in that order), adds its fixed values after them, and defines
//        double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
//    which returns `penalty()` when p fails the domain test (grad untouched)
//    and otherwise writes every gradient component and returns the value;
//    `invalid` is cleared before each evaluation by the base.  The
//    conjugate-gradient objectives have the `value` and `gradient` of
//    ConjugateGradient.h and an `invalid` flag that is never cleared.
// 2. The fit description, a small struct that holds the caller's output
//    cells and the starting values, provides:
//        static constexpr int32_t kParameters;     // k
//        static constexpr int32_t kMinimumSize;    // n below it gives -1 (2 for most fits)
//        using Objective = FunXxx;
//        using Minimiser = ...;                    // optional: L-BFGS-B when absent
//        int32_t startingValues(int32_t n, const OwnedArray<double>& Val);
//            // the checks of the sample and of the caller's fixed values and
//            // the starting values; a negative result ends the fit with that
//            // code (nothing written), anything else goes on
//        Objective objective(int32_t n, const Minimiser::Sample& data) const;
//        void bounds(const Eigen::VectorXd& DataVal, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const;
//            // L-BFGS-B only; lb and ub arrive sized k
//        void start(Minimiser::Vector& p) const;   // p arrives sized k
//        int32_t writeOutputs(Minimiser::Vector& p, const Objective& fun, double* written);
//            // writes p, and the outputs derived from it or read from the
//            // objective as its last evaluation left it, to the caller's
//            // cells; copies the k' written values into `written` (at most
//            // kMaxFitOutputs) and returns k'.  It may change p (floors), and
//            // the objective is evaluated once more at p afterwards.
//        void writeStartingValues();               // the fallback write-back (may do nothing)
//    `ParameterFit<FunXxx, k>` supplies all but startingValues and bounds for
//    the L-BFGS-B fits whose outputs are exactly p and whose fallback is the
//    start.
// 3. The procedure builds the description and returns
//        runFit(description, n, Val, stats);
//    and the export is
//        return fitExport(n, sample, [&](int32_t N, OwnedArray<double> Val) { ... });
//    which applies the sample-size limit, copies the sample and turns an
//    error raised below into -10000.
//
// A minimiser, for the runner, provides:
//     using Vector;   // the parameter vector
//     using Sample;   // what the objective is built over
//     static Sample objectiveData(int32_t n, const OwnedArray<double>& Val);  // or a reference to Val
//     explicit Minimiser(int32_t k);
//     double evaluate(Objective& fun, Vector& p);       // one value at p
//     MinimiserEnd minimise(Fit& fit, Objective& fun, const Sample& data, Vector& p);
//
// `FitStats` (optional) receives the objective evaluations of the run, the
// minimiser's iterations and the solver status; the benchmarks read it.
#ifndef SIMINPUT_FITTING_FIT_FRAME_H
#define SIMINPUT_FITTING_FIT_FRAME_H

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <Eigen/Core>
#include <LBFGSB.h>

#include "../../Lib/NumericLimits.h"
#include "../../Lib/OwnedArray.h"
#include "core/boundary.h"
#include "core/nan_test.h"
#include "core/sample.h"
#include "fitting/status_line_search.h"

namespace siminput {

// The value of an objective outside its domain.
constexpr double kPenalty = 1e7;
// The offset that keeps a bound strictly away from a sample element, and the
// smallest shape, rate or variance a fit allows.
constexpr double kBoundOffset = 1e-7;
constexpr int32_t kMaxFitIterations = 2000;
constexpr int32_t kMaxLineSearch = 20;
// The most outputs (k') a fit writes.
constexpr int32_t kMaxFitOutputs = 4;

// The solver status after `minimize` besides the line-search statuses.
constexpr int32_t kBoundLengthMismatch = -1;
constexpr int32_t kIterationLimit = -2;

// The members every objective holds, and the evaluation the solver calls.
template <class Fun>
class FitObjective {
public:
    FitObjective(int32_t n, const Eigen::VectorXd& data) : n(n), invalid(false), data(data), dn(n) {}

    double operator()(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
        invalid = false;
        return static_cast<Fun&>(*this).evaluate(p, grad);
    }

    int32_t n;
    bool invalid;
    Eigen::VectorXd data;
    double dn;

protected:
    double penalty() {
        invalid = true;
        return kPenalty;
    }
};

// The solver settings of every fit.
inline LBFGSpp::LBFGSBParam<double> fitSolverParam() {
    LBFGSpp::LBFGSBParam<double> param;
    param.max_iterations = kMaxFitIterations;
    param.max_linesearch = kMaxLineSearch;
    return param;
}

// L-BFGS-B with a status in place of exceptions.  `minimize` returns the
// iteration count (-1 when the bound lengths differ from p's) and leaves in
// `status()`: 0 normal end, -1 bound lengths, -2 iteration limit without
// convergence, -6 ... -11 the line-search statuses -1 ... -6 minus 5.
class FitSolver {
public:
    explicit FitSolver(const LBFGSpp::LBFGSBParam<double>& settings = fitSolverParam())
        : param(settings), solver(param), solverStatus(0) {}

    template <class Fun>
    int32_t minimize(Fun& fun, Eigen::VectorXd& p, double& fx, const Eigen::VectorXd& lb,
                     const Eigen::VectorXd& ub, int32_t* evaluations = nullptr) {
        solverStatus = 0;
        if (lb.size() != p.size() || ub.size() != p.size()) {
            solverStatus = kBoundLengthMismatch;
            return -1;
        }
        WatchedObjective<Fun> watched(fun);
        int32_t niter = 0;
        try {
            niter = solver.minimize(watched, p, fx, lb, ub);
            if (param.max_iterations != 0 && niter >= param.max_iterations &&
                !convergedAtEnd(watched, p, fx, lb, ub)) {
                solverStatus = kIterationLimit;
            }
        } catch (const LineSearchStop&) {
            solverStatus = watched.status - 5;
            niter = watched.searches;
        }
        if (evaluations != nullptr) *evaluations += watched.evaluations;
        return niter;
    }

    int32_t status() const { return solverStatus; }

private:
    // Whether the solver's own convergence tests held at its last iteration
    // (it tests them before the iteration limit): the projected gradient, or
    // the change of f over that iteration (`past` = 1).
    template <class Fun>
    bool convergedAtEnd(const WatchedObjective<Fun>& watched, const Eigen::VectorXd& x, double fx,
                        const Eigen::VectorXd& lb, const Eigen::VectorXd& ub) const {
        if (watched.gradient == nullptr) return true;
        const Eigen::VectorXd& g = *watched.gradient;
        const double projected = ((x - g).cwiseMax(lb).cwiseMin(ub) - x).cwiseAbs().maxCoeff();
        if (projected <= param.epsilon || projected <= param.epsilon_rel * x.norm()) return true;
        const double before = watched.fxBeforeSearch;
        const double scale = std::fmax(std::fmax(std::fabs(fx), std::fabs(before)), 1.0);
        return param.past > 0 && std::fabs(before - fx) <= param.delta * scale;
    }

    LBFGSpp::LBFGSBParam<double> param;
    LBFGSpp::LBFGSBSolver<double, StatusLineSearch> solver;
    int32_t solverStatus;
};

// How a minimiser's run ended, as the classification reads it.
struct MinimiserEnd {
    int32_t count;        // the result of a success: the minimiser's iteration count
    bool failed;          // it refused to run (L-BFGS-B: a negative count)
    int32_t nanCode;      // the result when the outputs hold a NaN or it refused to run
    bool limitReached;    // its iteration limit ended the run
    int32_t status;       // the solver status (L-BFGS-B; 0 for the other minimiser)
    int32_t evaluations;  // the objective evaluations it made
};

// How a fit ended.  `fx` and `invalid` are those of the re-evaluation at the
// final point; they are not looked at when the outputs hold a NaN or the
// minimiser refused to run.
struct FitEnd {
    bool nanOutputs;
    MinimiserEnd run;
    double f0;
    double fx;
    bool invalid;
};

struct FitVerdict {
    int32_t code;
    bool writeStartingValues;
};

// The classification of a fit's end into its result code; first match wins:
// a NaN among the outputs (or a refused run) gives the minimiser's NaN code
// with the starting values written back; a final value below the start after
// an evaluation outside the domain is -5; a final value above the start, or
// outside the domain, writes the starting values back and is -3; the
// iteration limit is -4; otherwise the minimiser's count.
inline FitVerdict classifyFit(const FitEnd& end) {
    if (end.nanOutputs || end.run.failed) return {end.run.nanCode, true};
    if (end.fx < end.f0 && end.invalid) return {-5, false};
    if (end.fx > end.f0 || end.invalid) return {-3, true};
    if (end.run.limitReached) return {-4, false};
    return {end.run.count, false};
}

struct FitStats {
    int32_t evaluations = 0;  // of the fit's objective: the start, the minimiser's, the final one
    int32_t iterations = 0;   // the minimiser's count
    int32_t status = 0;       // the solver status
};

// L-BFGS-B under the description's bounds, from the start point as it is
// (the solver clamps it into the bounds; f0 is taken before that).  A NaN
// among the outputs gives the solver status - 5: -5 after a normal end, -6
// for bound lengths, -7 after the iteration limit, -11 ... -16 after the
// line-search statuses.
class LbfgsbFitMinimiser {
public:
    using Vector = Eigen::VectorXd;
    using Sample = Eigen::VectorXd;  // the dense working copy DataVal

    static Sample objectiveData(int32_t n, const OwnedArray<double>& Val) {
        Eigen::VectorXd DataVal(n);
        for (int32_t i = 0; i < n; ++i) DataVal[i] = Val[i];
        return DataVal;
    }

    explicit LbfgsbFitMinimiser(int32_t k) : grad(Eigen::VectorXd::Zero(k)) {}

    template <class Objective>
    double evaluate(Objective& fun, Vector& p) {
        return fun(p, grad);
    }

    template <class Fit, class Objective>
    MinimiserEnd minimise(Fit& fit, Objective& fun, const Sample& DataVal, Vector& p) {
        Eigen::VectorXd lb(p.size()), ub(p.size());
        fit.bounds(DataVal, lb, ub);
        double fx = 0.0;
        int32_t evaluations = 0;
        const int32_t niter = solver.minimize(fun, p, fx, lb, ub, &evaluations);
        return ending(niter, solver.status(), evaluations);
    }

    // The end of a run that returned the count `niter` with the solver status
    // `status`: the limit is a count of max_iterations, whatever the status.
    static MinimiserEnd ending(int32_t niter, int32_t status, int32_t evaluations = 0) {
        return {niter, niter < 0, status - 5, niter == kMaxFitIterations, status, evaluations};
    }

private:
    FitSolver solver;
    Eigen::VectorXd grad;  // the frame's own evaluations' gradient, zero at the start
};

namespace detail {

template <class Fit, class = void>
struct MinimiserOf {
    using type = LbfgsbFitMinimiser;
};

template <class Fit>
struct MinimiserOf<Fit, std::void_t<typename Fit::Minimiser>> {
    using type = typename Fit::Minimiser;
};

}  // namespace detail

// The description of most L-BFGS-B fits: k parameters, the objective built
// from the sample alone, at least two values, the components of p written to
// k cells in order, and the starting values as the start point and the
// fallback.  A fit derives from it, fills `cells` and `starts`, and adds
// startingValues and bounds.
template <class Fun, int32_t K>
struct ParameterFit {
    static constexpr int32_t kParameters = K;
    static constexpr int32_t kMinimumSize = 2;
    using Objective = Fun;

    double* cells[K];
    double starts[K];

    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return Objective(n, DataVal); }
    void start(Eigen::VectorXd& p) const {
        for (int32_t j = 0; j < K; ++j) p[j] = starts[j];
    }
    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective&, double* written) {
        for (int32_t j = 0; j < K; ++j) {
            *cells[j] = p[j];
            written[j] = *cells[j];
        }
        return K;
    }
    void writeStartingValues() {
        for (int32_t j = 0; j < K; ++j) *cells[j] = starts[j];
    }
};

// A fit over the sample `Val` of `n` values: checks and starting values, the
// objective, its value f0 at the start, the minimiser, the write-back, the
// NaN test, the value at the final point and the classification.
template <class Fit>
int32_t runFit(Fit& fit, int32_t n, const OwnedArray<double>& Val, FitStats* stats = nullptr) {
    using Minimiser = typename detail::MinimiserOf<Fit>::type;
    constexpr int32_t k = Fit::kParameters;

    if (n < Fit::kMinimumSize) return -1;
    const int32_t started = fit.startingValues(n, Val);
    if (started < 0) return started;

    const typename Minimiser::Sample& data = Minimiser::objectiveData(n, Val);
    typename Fit::Objective fun = fit.objective(n, data);
    Minimiser minimiser(k);
    typename Minimiser::Vector p(k);
    fit.start(p);
    const double f0 = minimiser.evaluate(fun, p);
    const MinimiserEnd run = minimiser.minimise(fit, fun, data, p);

    double written[kMaxFitOutputs];
    const int32_t outputs = fit.writeOutputs(p, fun, written);
    FitEnd end{HasNaN(outputs, written), run, f0, kNaN, false};
    int32_t evaluations = 1 + run.evaluations;
    if (!end.nanOutputs && !run.failed) {
        end.fx = minimiser.evaluate(fun, p);
        end.invalid = fun.invalid;
        ++evaluations;
    }
    const FitVerdict verdict = classifyFit(end);
    if (verdict.writeStartingValues) fit.writeStartingValues();

    if (stats != nullptr) {
        stats->evaluations = evaluations;
        stats->iterations = run.count;
        stats->status = run.status;
    }
    return verdict.code;
}

// The export: the sample-size limit, the copy into `Val`, the procedure on a
// copy of it, and the boundary that turns an error raised below into -10000.
template <class Procedure>
int32_t fitExport(const int32_t* n, const double* sample, Procedure&& procedure) {
    return guarded([&] { return withLimitedSampleCopy<int32_t>(n, sample, -1, procedure); });
}

}  // namespace siminput

#endif
