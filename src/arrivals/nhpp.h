// Arrivals whose rate changes over a cycle (a day, a week): the periodic
// piecewise-constant rate of a non-homogeneous Poisson process estimated
// from event times, the tests of a constant rate and of Poisson dispersion,
// and arrival times drawn by inversion of the cumulative rate.
#ifndef SIMINPUT_ARRIVALS_NHPP_H
#define SIMINPUT_ARRIVALS_NHPP_H

#include <cstdint>

namespace siminput {

// Cells of NhppTest's results.
constexpr int32_t kNhppTestCells = 6;

// Exact (Garwood 1936) two-sided 95 % limits of a Poisson mean from one
// observed count.
void poissonMeanLimits(double count, double& lower, double& upper);

// The folding of event times onto the cycle: the number of cycles the times
// span (the last event's cycle; an event at exactly K cycles ends cycle K),
// or -1 when the times, cycle or bins are unusable (n < 1, bins < 1, cycle
// not positive and finite, a time negative or not finite, more than
// INT32_MAX cycles).
int32_t nhppCycles(int32_t n, const double* times, double cycle, int32_t bins);

// The bin (0 ... bins - 1) and cycle (0 ... cycles - 1) of an event time.
void nhppFold(double t, double cycle, int32_t bins, int32_t cycles, int64_t& cycleIndex, int32_t& bin);

// Rates per bin averaged over the cycles, with their 95 % limits: the
// number of cycles, or -1 with nothing written.
int32_t nhppRate(int32_t n, const double* times, double cycle, int32_t bins, double* rates, double* lower,
                 double* upper);

// The chi-square test of one rate in every bin (statistic, degrees, p) and
// the dispersion of counts per bin across cycles (index = statistic /
// degrees, degrees, p): the number of cycles, or -1 with nothing written.
int32_t nhppTest(int32_t n, const double* times, double cycle, int32_t bins, double* results);

// Arrival times on [start, start + horizon) of the process with the periodic
// rate rates[0 ... bins - 1] over cycles of length `cycle` (time 0 starts a
// cycle), one unit exponential per arrival and one more that falls beyond
// the horizon.  The count; -1 (nothing drawn or written) for a stream that
// is not live or unusable arguments; -2 when more than `capacity` arrivals
// fall in the horizon, the first `capacity` written and `capacity` set to
// the count needed.  Times are kept in coordinates of the cycle that holds
// start and start is added as each arrival is written; refused (-1) also
// where the doubles at start + horizon are too coarse for the arrivals at
// the highest rate, or those of the cycle coordinates for the bins.
int32_t nhppFill(int32_t stream, int32_t bins, const double* rates, double cycle, double start, double horizon,
                 int32_t& capacity, double* out);

}  // namespace siminput

#endif
