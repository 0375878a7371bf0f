// Small pure helpers of the fit report: ordering by a ranking key, short
// reasons for the kinds of the fits' result codes, histogram bins, axis ticks
// and number formatting.
#ifndef SIMINPUT_TOOL_STATS_H
#define SIMINPUT_TOOL_STATS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace siminput::tool {

// Upper tail probability 1 - P, clamped into [0, 1]; NaN stays NaN.
double upperTail(double probabilityBelow);

// Indices of `keys` ordered from the smallest key; NaN keys come last, ties
// keep their index order.
std::vector<std::size_t> ascendingOrder(const std::vector<double>& keys);

// Number of histogram bins for a sample: the Freedman-Diaconis width, or
// Sturges' rule when the quartiles coincide, kept within [5, 50].
int histogramBins(const std::vector<double>& sorted);

// Counts of the sorted sample in `bins` equal bins over [lo, hi]; the last
// bin is closed on the right.
std::vector<int> histogramCounts(const std::vector<double>& sorted, double lo, double hi, int bins);

// About `target` round tick positions (1, 2 or 5 times a power of ten)
// covering [lo, hi]: the first tick is at or below lo, the last at or above hi.
// Empty when the range is not a finite number.
std::vector<double> niceTicks(double lo, double hi, int target);

// A number with `digits` significant digits, "-" for NaN, "inf"/"-inf".
std::string formatNumber(double value, int digits = 6);

}  // namespace siminput::tool

#endif
