// Pure helpers of the fit report; see stats.h.  The Anderson-Darling form is
// that of Anderson and Darling (1954), the bin width that of Freedman and
// Diaconis (1981), the tick steps Heckbert's "nice numbers" (1990).
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace siminput::tool {

double andersonDarling(const std::vector<double>& F) {
    const std::size_t n = F.size();
    if (n == 0) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double lower = F[i];
        double upper = F[n - 1 - i];
        if (std::isnan(lower) || std::isnan(upper)) return std::numeric_limits<double>::quiet_NaN();
        if (lower <= 0.0 || upper >= 1.0) return std::numeric_limits<double>::infinity();
        sum += (2.0 * double(i) + 1.0) * (std::log(lower) + std::log1p(-upper));
    }
    return -double(n) - sum / double(n);
}

double upperTail(double probabilityBelow) {
    if (std::isnan(probabilityBelow)) return probabilityBelow;
    return std::clamp(1.0 - probabilityBelow, 0.0, 1.0);
}

std::vector<std::size_t> ascendingOrder(const std::vector<double>& keys) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        bool aNaN = std::isnan(keys[a]);
        bool bNaN = std::isnan(keys[b]);
        if (aNaN || bNaN) return !aNaN && bNaN;
        return keys[a] < keys[b];
    });
    return order;
}

std::string resultReason(int32_t code) {
    if (code >= 0) return "ok";
    switch (code) {
        case -1: return "refused: sample size or location";
        case -2: return "unusable starting values";
        case -3: return "ended worse than its start";
        case -4: return "iteration limit reached";
        case -5: return "ended outside the domain or NaN";
        case -6: return "NaN result (bounds)";
        case -7: return "NaN result at the iteration limit";
        case -10000: return "error raised in the library";
        default: break;
    }
    if (code <= -11 && code >= -16) return "NaN result after a line-search failure";
    return "failed (code " + std::to_string(code) + ")";
}

int histogramBins(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    if (n < 2) return 5;
    const double range = sorted.back() - sorted.front();
    const double q1 = sorted[n / 4];
    const double q3 = sorted[(3 * n) / 4];
    const double iqr = q3 - q1;
    int bins = int(std::ceil(std::log2(double(n)) + 1.0));
    if (iqr > 0.0 && range > 0.0) {
        const double width = 2.0 * iqr / std::cbrt(double(n));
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
        const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double step = niceStep((hi - lo) / double(std::max(target - 1, 1)));
    const double first = std::floor(lo / step) * step;
    const double last = std::ceil(hi / step) * step;
    std::vector<double> ticks;
    for (int k = 0;; ++k) {
        double tick = first + double(k) * step;
        if (std::fabs(tick) < step * 1e-9) tick = 0.0;
        ticks.push_back(tick);
        if (tick >= last - step * 1e-9 || k > 1000) break;
    }
    return ticks;
}

std::string formatNumber(double value, int digits) {
    if (std::isnan(value)) return "-";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

}  // namespace siminput::tool
