// Three-parameter lognormal fits: ln(x - shift) is normal(mu, sigma).  The
// minimum Cramer-von Mises fit with the shift held at Cooke's estimate runs on
// conjugate gradients; the full Cramer-von Mises fit and the profiled
// maximum-likelihood fit run on L-BFGS-B.
#ifndef SIMINPUT_FITTING_LOGNORMAL_FITS_H
#define SIMINPUT_FITTING_LOGNORMAL_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "ConjugateGradient.h"
#include "OwnedArray.h"
#include "distributions/densities.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The lognormal fits refuse fewer values.
constexpr int32_t kSmallestLogNormalSample = 4;

// Cramer-von Mises sum over (mu, sigma) at a fixed shift, for the
// conjugate-gradient minimiser.  The per-observation arrays of the last
// `value` call feed `gradient`; `invalid` is never cleared.
class FunLNCvM1 {
public:
    FunLNCvM1(int32_t n, const OwnedArray<double>& sample, double shift);

    double value(OwnedArray<double>& p);
    void gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const;

    int32_t n;
    bool invalid;
    OwnedArray<double> shifted;
    OwnedArray<double> resid;
    OwnedArray<double> zval;
    OwnedArray<double> dens;
    OwnedArray<double> data;
    double dn;
    double shift;
    int32_t evaluations = 0;  // `value` calls so far
};

// Cramer-von Mises sum over (shift, mu, sigma), value and gradient in one
// pass; the per-observation work vectors hold the last evaluation.
class FunLNCvM : public FitObjective<FunLNCvM> {
public:
    FunLNCvM(int32_t n, const Eigen::VectorXd& data);
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

    Eigen::VectorXd shifted;
    Eigen::VectorXd resid;
    Eigen::VectorXd zval;
    Eigen::VectorXd dens;
};

// mu and sigma as one evaluation of FunLNML profiled them.
struct LogNormalProfile {
    double mu = 0.0;
    double sigma = 0.0;
};

// Negative log-likelihood per observation over the shift, with mu and sigma
// at their maximum-likelihood values (stored by each evaluation), less
// (1 + ln 2 pi)/2.  `last`, when given, receives the same profile, so that a
// fit can read the one of the solver's last evaluation.
class FunLNML : public FitObjective<FunLNML> {
public:
    FunLNML(int32_t n, const Eigen::VectorXd& data, LogNormalProfile* last = nullptr);
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

    double mu;
    double sigma;
    LogNormalProfile* last;
};

// The end of a conjugate-gradient fit, first match wins: a final value below
// the start after some invalid evaluation is -5; a final value above the
// start, or any invalid evaluation, restores the starting values and is -3;
// the iteration limit is -4; otherwise the index of the last iteration.
template <class Minimiser, class Restore>
int32_t classifyConjugateGradientEnd(double fx, double fIni, bool invalid, const Minimiser& frprmn,
                                     const Restore& restoreStart) {
    if (fx < fIni && invalid) return -5;
    if (fx > fIni || invalid) {
        restoreStart();
        return -3;
    }
    if (frprmn.iterationLimitHit) return -4;
    return frprmn.iterations;
}

// The run's evaluations of `objective` and the minimiser's iterations, for
// the benchmarks.
template <class Objective>
void recordConjugateGradientRun(FitStats* stats, const Objective& objective,
                                const ConjugateGradientMinimiser<Objective>& frprmn) {
    if (stats == nullptr) return;
    stats->evaluations = objective.evaluations;
    stats->iterations = frprmn.iterations;
}

// The floor on a fitted scale or sigma, applied to the output and to the
// point that is evaluated once more.
inline void applyFloor(double floor, double& output, double& parameter) {
    if (output < floor) {
        output = floor;
        parameter = output;
    }
}

// What the conjugate-gradient fits do once the minimiser has returned p and
// the outputs are written: a NaN among the `count` outputs restores the
// starting values and gives -5 - iterations; otherwise the floors are
// applied, the objective is evaluated at p once more and the end classified.
template <class Objective, class Floors, class Restore>
int32_t finishConjugateGradientFit(Objective& objective, const ConjugateGradientMinimiser<Objective>& frprmn,
                                   OwnedArray<double>& p, double fIni, int32_t count, const double* outputs,
                                   const Floors& applyFloors, const Restore& restoreStart) {
    if (HasNaN(count, outputs)) {
        restoreStart();
        return -5 - frprmn.iterations;
    }
    applyFloors();
    const double fx = objective.value(p);
    return classifyConjugateGradientEnd(fx, fIni, objective.invalid, frprmn, restoreStart);
}

// The fit procedures behind the exports (sample ascending; n <= 3 is -1 with
// nothing written).  Outputs mu, sigma and shift.
// `stats`, when given, receives the evaluations of the procedure's own
// objective (the start included) and the solver's iterations.
int32_t FitLNCvM1(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                  FitStats* stats = nullptr);
int32_t FitLNCvM(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                 FitStats* stats = nullptr);
int32_t FitLNML(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                FitStats* stats = nullptr);

}  // namespace siminput

#endif
