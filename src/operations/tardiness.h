// Single-machine weighted tardiness: the backward least-cost rule, the
// pairwise-interchange search that improves it, and the statistics of a
// given sequence.
#ifndef SIMINPUT_OPERATIONS_TARDINESS_H
#define SIMINPUT_OPERATIONS_TARDINESS_H

#include <cstdint>

namespace siminput {

// Total weighted tardiness of sequence[1 ... n]: completion times are the
// processing times added in position order; a job counts only when it
// finishes strictly after its due date.  P, W, D by job number.
double WeightedTardiness(int32_t n, const int32_t* sequence, const double* P, const double* W, const double* D);

// The first sequence of the search, filled from the back: each position
// takes the open job that would cost least there (among equal costs the
// longest job, then the lowest open position).  Jobs 1 ... n, positions
// 1 ... n of sequence.
void LeastCostLast(int32_t n, const double* D, const double* P, const double* W, int32_t* sequence);

// Least-cost-last sequence improved by exchanging pairs of positions until
// no exchange lowers the weighted tardiness; sequence[1 ... n] receives it.
// Returns the number of evaluations of the weighted tardiness (the first
// sequence's included).  With n <= 0 nothing is read or written and the
// result is 0.
int64_t atrad(int32_t n, const double* D, const double* P, const double* W, int32_t* sequence);

// What EstSec reports besides its three per-position arrays.
struct SequenceStatistics {
    double meanLateness = 0.0;
    double meanTardiness = 0.0;
    double maxTardiness = 0.0;
    double meanCompletion = 0.0;
    double totalTardiness = 0.0;
    double totalLateness = 0.0;
    double maxLateness = 0.0;
};

// Completion time, lateness and tardiness of each position 0 ... n-1 of the
// sequence, whose job numbers index D and P as they stand.  With n <= 0 the
// totals are 0, the means 0/n and the maxima whatever cell 0 of lateness and
// tardiness held.
SequenceStatistics EstSec(int32_t n, const int32_t* sequence, const double* D, const double* P, double* lateness,
                          double* tardiness, double* completion);

}  // namespace siminput

#endif
