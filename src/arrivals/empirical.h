// The empirical law of a sorted sample: the continuous distribution whose
// distribution function runs linearly between successive order statistics,
// from 0 at the smallest value to 1 at the largest (Law and Kelton's
// piecewise-linear empirical distribution).  The fallback when no family fits.
#ifndef SIMINPUT_ARRIVALS_EMPIRICAL_H
#define SIMINPUT_ARRIVALS_EMPIRICAL_H

#include <cstdint>

#include "engine/engine.h"

namespace siminput {

// F(x) for the n >= 1 values of `sorted` (ascending, not checked): 0 below the
// smallest, 1 from the largest on, (i + (x - x_i) / (x_{i+1} - x_i)) / (n - 1)
// on [x_i, x_{i+1}) (0-based i).  One value: the step at it (NaN when that
// value is NaN).  Reads sorted[0 ... n - 1] only.
double empiricalCdf(double x, int32_t n, const double* sorted);

// Inversion of that distribution function, one uniform per value:
// P = (n - 1) U, i = floor(P), x_i + (P - i) (x_{i+1} - x_i).
struct Empirical {
    Empirical(int32_t n, const double* sorted) : n(n), sorted(sorted) {}
    double value(double u) const;
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    int32_t n;
    const double* sorted;
};

// count values of the law on a stream: count; -1 with nothing drawn or
// written for a stream that is not live, count < 0 or n < 1.
int32_t empiricalFill(int32_t stream, int32_t count, double* out, int32_t n, const double* sorted);

}  // namespace siminput

#endif
