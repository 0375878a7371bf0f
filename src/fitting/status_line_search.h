// The line search that the fits plug into the L-BFGS-B solver of LBFGS++:
// the installed More-Thuente search (More and Thuente 1994), run unchanged
// through its public entry point, with three differences in how it ends.
//
//  - A failure is a status, not a library exception.  The search records one
//    of the statuses below on the watched objective and throws the private
//    `LineSearchStop`, which ends `minimize` at once; the fit frame's solver
//    (fit_frame.h) catches it and returns the iteration count reached so far.
//    The status is reset to 0 each time a search starts.
//  - An exhausted search (all `max_linesearch` trials used without meeting
//    the Wolfe conditions) is not a failure.  The last trial is kept when it
//    is no worse than the best earlier one; otherwise the search moves back
//    to the best step; when that best step is zero it returns the zero step
//    (the start point, re-evaluated), unless the last step exceeded
//    `max_step`, which is the status kSearchExhausted.  (The installed
//    search refuses a step above `max_step` before trying it, as
//    kStepAboveMaximum, so with it that status does not arise.)
//  - Errors raised by the objective itself are not translated: they leave
//    the search and the solver as they came.
//
// "Best" is the stock search's own lower end of the bracketing interval: the
// latest trial whose auxiliary value psi(step) = f - f(0) - step*ftol*g'd was
// not above the lowest earlier one (starting from psi = 0 at step 0).  The
// objective wrapper `WatchedObjective` sees every trial point and keeps that
// step, so the stock search needs no change.
#ifndef SIMINPUT_FITTING_STATUS_LINE_SEARCH_H
#define SIMINPUT_FITTING_STATUS_LINE_SEARCH_H

#include <cstdint>
#include <stdexcept>

#include <Eigen/Core>
#include <LBFGSpp/LineSearchMoreThuente.h>
#include <LBFGSpp/Param.h>

namespace siminput {

// The statuses of one line search.
enum LineSearchStatus : int32_t {
    kSearchDone = 0,
    kStepNotPositive = -1,      // initial step not positive
    kStepAboveBoundLimit = -2,  // initial step above the largest step the bounds allow
    kNotDescent = -3,           // the direction does not decrease the objective
    kStepBelowMinimum = -4,     // step smaller than min_step
    kStepAboveMaximum = -5,     // step larger than max_step
    kSearchExhausted = -6,      // trials used up, best step zero, last step above max_step
};

// Thrown by the line search to end the solver at once; the status travels on
// the watched objective.
struct LineSearchStop {};

// What one running line search knows about its trials.
struct SearchWatch {
    double fxInit;        // f at step 0
    double decrease;      // ftol * g'd at step 0
    const double* step;   // the search's current step, read at each evaluation
    int32_t trials = 0;
    double lastStep = 0.0;
    double lastPsi = 0.0;
    double bestStep = 0.0;
    double bestPsi = 0.0;

    void observe(double fx) {
        // The previous trial joins the bracket before the new one is known,
        // as the search itself processes it.
        if (trials > 0 && !(lastPsi > bestPsi)) {
            bestStep = lastStep;
            bestPsi = lastPsi;
        }
        lastStep = *step;
        lastPsi = fx - fxInit - lastStep * decrease;
        ++trials;
    }
};

// The objective as the solver sees it: counts evaluations and line searches,
// carries the solver status and, while a search runs, shows it each trial.
template <class Fun>
class WatchedObjective {
public:
    explicit WatchedObjective(Fun& fun) : fun(fun) {}

    double operator()(const Eigen::VectorXd& x, Eigen::VectorXd& grad) {
        // The solver's gradient vector is fresh at its first evaluation, and an
        // objective outside its domain leaves the gradient unwritten: start it
        // at zero so that a start outside the domain is judged on defined
        // values (a zero projected gradient ends the run at once).
        if (evaluations == 0) grad.setZero();
        ++evaluations;
        evaluating = true;
        const double fx = fun(x, grad);
        evaluating = false;
        if (watch != nullptr) watch->observe(fx);
        return fx;
    }

    Fun& fun;
    int32_t evaluations = 0;
    int32_t searches = 0;  // line searches started: the solver's iteration count
    int32_t status = kSearchDone;
    bool evaluating = false;             // an exception now comes from the objective
    SearchWatch* watch = nullptr;        // the running search, if any
    double fxBeforeSearch = 0.0;         // f at the start of the latest search
    const Eigen::VectorXd* gradient = nullptr;  // the solver's gradient vector
};

template <class Scalar>
class StatusLineSearch {
    using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;

    template <class Foo>
    [[noreturn]] static void stop(Foo& f, LineSearchStatus status) {
        f.status = status;
        throw LineSearchStop{};
    }

    // Detaches the watch however the search ends.
    template <class Foo>
    struct Attached {
        Foo& f;
        Attached(Foo& f, SearchWatch& watch) : f(f) { f.watch = &watch; }
        ~Attached() { f.watch = nullptr; }
    };

public:
    // The solver's line-search entry point; arguments as in the stock search.
    template <class Foo>
    static void LineSearch(Foo& f, Scalar& fx, Vector& x, Vector& grad, Scalar& step,
                           const Scalar& step_max, const Vector& drt, const Vector& xp,
                           const LBFGSpp::LBFGSBParam<Scalar>& param) {
        f.status = kSearchDone;
        ++f.searches;
        f.fxBeforeSearch = fx;
        f.gradient = &grad;
        // The stock search's own entry tests, made here so that they become
        // statuses; the search repeats them and passes.
        if (step <= Scalar(0)) stop(f, kStepNotPositive);
        if (step > step_max) stop(f, kStepAboveBoundLimit);
        const Scalar slope = grad.dot(drt);
        if (slope >= 0) stop(f, kNotDescent);

        SearchWatch watch{fx, param.ftol * slope, &step};
        try {
            Attached<Foo> attached(f, watch);
            LBFGSpp::LineSearchMoreThuente<Scalar>::LineSearch(f, fx, x, grad, step, step_max, drt,
                                                                xp, param);
            return;
        } catch (const std::runtime_error&) {
            if (f.evaluating) throw;
        }
        // The stock search stopped on a step outside [min_step, max_step]
        // before evaluating it, or after its last trial.
        if (step < param.min_step) stop(f, kStepBelowMinimum);
        if (step > param.max_step) stop(f, kStepAboveMaximum);
        if (watch.lastPsi <= watch.bestPsi) return;
        if (watch.bestStep > Scalar(0)) {
            step = watch.bestStep;
            x.noalias() = xp + step * drt;
        } else {
            if (watch.lastStep > param.max_step) stop(f, kSearchExhausted);
            step = Scalar(0);
            x = xp;
        }
        fx = f(x, grad);
    }
};

}  // namespace siminput

#endif
