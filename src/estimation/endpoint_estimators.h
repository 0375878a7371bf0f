// End-point and shape estimators without an optimiser: the triangular mode by
// comparing likelihoods at the sample values, and the Weibull shape and scale
// by a damped fixed-point iteration on the maximum-likelihood equations.  The
// Cooke end-point estimators they sit beside are in cooke.h.
#ifndef SIMINPUT_ESTIMATION_ENDPOINT_ESTIMATORS_H
#define SIMINPUT_ESTIMATION_ENDPOINT_ESTIMATORS_H

#include <cstdint>

namespace siminput {

// The sample value that, as the mode c of the triangular distribution on
// (a, b), gives the largest likelihood (the earliest among equals); when no
// candidate gives every value a positive density, the moment estimate
// 3 mean - a - b.  False (nothing written) above the sample limit; for n <= 0
// no value is read and the mode is NaN.
bool TriangularMode(int32_t n, const double* x, double a, double b, double& c);

// The Weibull shape iteration for a known shift: from shape 1, at most
// maxPasses steps to the mean of the shape and the solution of the shape
// equation 1/a = U/T - S/n at the current sums, steps up capped at +10.
// Returns the pass at which a step changed the shape by less than tolerance,
// with that step's shape in `shape` and T = sum (x_i - shift)^a at the shape
// before it; -1 when no step did, with the last iterate in `shape` (1 when
// maxPasses <= 0).  n >= 0; the sample is not limited here.
int32_t WeibullShapeIteration(int32_t n, const double* x, double shift, double tolerance, int32_t maxPasses,
                              double& shape, double& T);

// Weibull shape and scale for a known shift (F = 1 - exp(-((x - shift) /
// scale)^shape)): from shape 1, at most maxIterations damped steps towards the
// solution of the shape equation, with steps capped at +10.  True when a step
// changes the shape by less than tolerance; then the scale is written too.
// Otherwise false with the last iterate in shape (1 when maxIterations <= 0).
// False with nothing written above the sample limit or for n < 0.
bool WeibullShapeScale(int32_t n, const double* x, double shift, double& shape, double& scale, double tolerance,
                       int32_t maxIterations);

}  // namespace siminput

#endif
