// Single-machine dispatch: a quicksort that carries a permutation with the
// values it sorts, the critical-ratio rule and a weighted-tardiness priority
// rule whose keys are ranked with that sort.
#ifndef SIMINPUT_OPERATIONS_SORTING_DISPATCH_H
#define SIMINPUT_OPERATIONS_SORTING_DISPATCH_H

#include <cstdint>

namespace siminput {

// Sorts values[lo ... hi] (inclusive) in ascending order and applies every
// exchange to perm as well; not stable.  Indices are used as they stand, so it
// serves 0-based and 1-based arrays alike.  A range with lo >= hi is left alone.
void sortdll(double* values, int32_t lo, int32_t hi, int32_t* perm);

// Critical-ratio sequence of jobs 0 ... n-1: seq[0 ... n-1] receives the jobs
// in order of processing.  D due dates, P processing times, by job number.
void CoCr(int32_t n, const double* D, const double* P, int32_t* seq);

// Weighted-tardiness priority sequence: seq holds a permutation of
// 0 ... n-1 on entry and the sequence on return.  P, D, W by job number.
void CoSoHo(int32_t n, const double* P, const double* D, const double* W, int32_t* seq);

}  // namespace siminput

#endif
