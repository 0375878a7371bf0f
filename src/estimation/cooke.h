// Cooke's estimators of the end points of a distribution from a sample sorted
// in ascending order (Cooke 1979, "Statistical inference for bounds of random
// variables"): the starting locations of the fits and the MaxCooke and
// ShiftCooke estimates.
#ifndef SIMINPUT_ESTIMATION_COOKE_H
#define SIMINPUT_ESTIMATION_COOKE_H

#include <cstdint>

#include "OwnedArray.h"

namespace siminput {

// Lower end point: 2 x[0] - sum_i w_i x[i].  NaN when n <= 0 (nothing read).
double CookeShift(int32_t n, const OwnedArray<double>& sample);

// Upper end point: 2 x[n-1] - sum_i w_i x[n-1-i].  NaN when n <= 0.
double CookeMax(int32_t n, const OwnedArray<double>& sample);

}  // namespace siminput

#endif
