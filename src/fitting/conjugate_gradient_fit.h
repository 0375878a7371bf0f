// The ending shared by the fits that run on the conjugate-gradient minimiser
// (the lognormal fit at Cooke's shift and both Johnson SU fits): the NaN
// test, the floors, the last evaluation and the classification into result
// codes.
#ifndef SIMINPUT_FITTING_CONJUGATE_GRADIENT_FIT_H
#define SIMINPUT_FITTING_CONJUGATE_GRADIENT_FIT_H

#include <cstdint>

#include "ConjugateGradient.h"
#include "OwnedArray.h"
#include "core/nan_test.h"
#include "fitting/fit_frame.h"

namespace siminput {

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

}  // namespace siminput

#endif
