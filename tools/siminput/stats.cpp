// Pure helpers of the fit report; see stats.h.  The bin width is that of
// Freedman and Diaconis (1981), the tick steps Heckbert's "nice numbers"
// (1990).
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "siminput.h"

namespace siminput::tool {

double upperTail(double probabilityBelow) {
    if (std::isnan(probabilityBelow)) return probabilityBelow;
    // The clamp absorbs rounding that would put 1 - P slightly outside [0, 1].
    return std::clamp(1.0 - probabilityBelow, 0.0, 1.0);
}

std::vector<std::size_t> ascendingOrder(const std::vector<double>& keys) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        bool aNaN = std::isnan(keys[a]);
        bool bNaN = std::isnan(keys[b]);
        // A NaN is never less than anything and any number sorts before a NaN, which keeps the
        // ordering strict and puts NaN keys last.
        if (aNaN || bNaN) return !aNaN && bNaN;
        return keys[a] < keys[b];
    });
    return order;
}

int histogramBins(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    if (n < 2) return 5;
    const double range = sorted.back() - sorted.front();
    // Quartiles are taken by index without interpolation; for n = 10 they are sorted[2] and
    // sorted[7].
    const double q1 = sorted[n / 4];
    const double q3 = sorted[(3 * n) / 4];
    const double iqr = q3 - q1;
    // Sturges' rule is the fallback: n = 100 gives ceil(6.64 + 1) = 8.
    int bins = int(std::ceil(std::log2(double(n)) + 1.0));
    if (iqr > 0.0 && range > 0.0) {
        const double width = 2.0 * iqr / std::cbrt(double(n));
        // Example: n = 1000, IQR 2, range 12 gives width 2·2/10 = 0.4, hence 30 bins.
        bins = int(std::ceil(range / width));
    }
    return std::clamp(bins, 5, 50);
}

std::vector<int> histogramCounts(const std::vector<double>& sorted, double lo, double hi, int bins) {
    std::vector<int> counts(std::size_t(std::max(bins, 1)), 0);
    const double width = (hi - lo) / double(counts.size());
    for (double x : sorted) {
        if (x < lo || x > hi) continue;
        std::size_t bin = width > 0.0 ? std::size_t((x - lo) / width) : 0;
        if (bin >= counts.size()) bin = counts.size() - 1;
        ++counts[bin];
    }
    return counts;
}

namespace {

// The round number (1, 2, 5 or 10 times a power of ten) nearest to x.
double niceStep(double x) {
    // x must be positive and finite; fraction lies in [1, 10). Example: 0.37 gives power 0.1 and
    // fraction 3.7, hence a step of 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double fraction = x / power;
    double nice = 10.0;
    if (fraction < 1.5) {
        nice = 1.0;
    } else if (fraction < 3.0) {
        nice = 2.0;
    } else if (fraction < 7.0) {
        nice = 5.0;
    }
    return nice * power;
}

}  // namespace

std::vector<double> niceTicks(double lo, double hi, int target) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) return {};
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) {
        // A single value is widened by 10% of its size each way, or by 1 around zero.
        const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    // Example: lo 0, hi 9.3, target 5 gives niceStep(2.325) = 2, so the ticks are 0, 2, 4, 6, 8,
    // 10.
    const double step = niceStep((hi - lo) / double(std::max(target - 1, 1)));
    const double first = std::floor(lo / step) * step;
    const double last = std::ceil(hi / step) * step;
    std::vector<double> ticks;
    for (int k = 0;; ++k) {
        double tick = first + double(k) * step;
        // Snaps rounding residue such as 1e-17 to an exact 0.
        if (std::fabs(tick) < step * 1e-9) tick = 0.0;
        ticks.push_back(tick);
        // The tolerance stops at `last` despite rounding; k > 1000 caps the loop.
        if (tick >= last - step * 1e-9 || k > 1000) break;
    }
    return ticks;
}

std::string formatNumber(double value, int digits) {
    if (std::isnan(value)) return "-";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    // %g drops trailing zeros and switches to exponent form for very large or small values.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

}  // namespace siminput::tool
