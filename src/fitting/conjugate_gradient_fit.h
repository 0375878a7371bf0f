// The conjugate-gradient minimiser as the fit frame runs it, for the fits
// without bounds (the lognormal fit at Cooke's shift and both Johnson SU
// fits): Polak-Ribiere conjugate gradients from the start point, the
// objective's own penalty keeping it inside the domain.
#ifndef SIMINPUT_FITTING_CONJUGATE_GRADIENT_FIT_H
#define SIMINPUT_FITTING_CONJUGATE_GRADIENT_FIT_H

#include <cstdint>

#include "ConjugateGradient.h"
#include "OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The objectives provide `value`, `gradient`, an `invalid` flag that no
// evaluation clears (so the classification asks whether any evaluation of the
// run fell outside the domain) and an `evaluations` count.  A success is the
// index of the last iteration, 0 included; a NaN among the outputs after k
// iterations is -5 - k.
class ConjugateGradientFitMinimiser {
public:
    using Vector = OwnedArray<double>;
    using Sample = OwnedArray<double>;  // each objective keeps its own copy

    // Relative function tolerance of the minimiser.
    static constexpr double kTolerance = 3e-8;

    static const Sample& objectiveData(int32_t, const OwnedArray<double>& Val) { return Val; }

    explicit ConjugateGradientFitMinimiser(int32_t) {}

    template <class Objective>
    double evaluate(Objective& fun, Vector& p) {
        return fun.value(p);
    }

    template <class Fit, class Objective>
    MinimiserEnd minimise(Fit&, Objective& fun, const Sample&, Vector& p) {
        const int32_t before = fun.evaluations;
        ConjugateGradientMinimiser<Objective> frprmn(fun, kTolerance);
        p = frprmn.minimize(p);
        return ending(frprmn.iterations, frprmn.iterationLimitHit, fun.evaluations - before);
    }

    // The end of a run whose last iteration had the index `iterations`.
    static MinimiserEnd ending(int32_t iterations, bool iterationLimitHit, int32_t evaluations = 0) {
        return {iterations, false, -5 - iterations, iterationLimitHit, 0, evaluations};
    }
};

// The floor on a fitted scale or sigma, applied to the output and to the
// point that is evaluated once more.
inline void applyFloor(double floor, double& output, double& parameter) {
    if (output < floor) {
        output = floor;
        parameter = output;
    }
}

}  // namespace siminput

#endif
