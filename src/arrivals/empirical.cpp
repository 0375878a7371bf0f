// The piecewise-linear empirical distribution through the order statistics
// (Law and Kelton, "Simulation Modeling and Analysis", sec. 6.2.4): its
// distribution function and its inversion.
#include "arrivals/empirical.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/streams.h"

namespace siminput {

double empiricalCdf(double x, int32_t n, const double* sorted) {
    if (std::isnan(x)) return x;
    if (x < sorted[0]) return 0.0;
    if (x >= sorted[n - 1]) return 1.0;
    // One value that is NaN answers neither test; there is no segment to read.
    if (n == 1) return std::numeric_limits<double>::quiet_NaN();
    // The last order statistic at or below x: sorted[i] <= x < sorted[i + 1],
    // so the segment has positive length even among tied values.  A NaN in
    // the sample can defeat the search: the index stays on a segment.
    const int32_t found = static_cast<int32_t>(std::upper_bound(sorted, sorted + n, x) - sorted) - 1;
    const int32_t i = std::min(std::max(found, 0), n - 2);
    return (i + (x - sorted[i]) / (sorted[i + 1] - sorted[i])) / (n - 1);
}

double Empirical::value(double u) const {
    if (n == 1) return sorted[0];
    const double position = (n - 1) * u;
    // (n - 1) u can round up to n - 1 for u just below 1: stay on the last segment.
    const int32_t i = std::min(static_cast<int32_t>(position), n - 2);
    return sorted[i] + (position - i) * (sorted[i + 1] - sorted[i]);
}

int32_t empiricalFill(int32_t stream, int32_t count, double* out, int32_t n, const double* sorted) {
    if (n < 1) return -1;
    return fillMT(stream, count, out, Empirical(n, sorted));
}

}  // namespace siminput
