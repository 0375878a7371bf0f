// Non-homogeneous Poisson arrivals with a periodic piecewise-constant rate:
// the rate per bin as counts over exposure with Garwood's exact limits, the
// chi-square test of a constant rate and the index of dispersion of counts
// per bin across cycles, and arrival times by inversion of the cumulative
// rate (Cinlar 1975): each unit exponential advances the cumulative rate,
// and the time where it reaches the new level is found bin by bin.
#include "arrivals/nhpp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "RootFinder.h"
#include "engine/streams.h"
#include "engine/variates.h"
#include "fungammabeta.h"

namespace siminput {

namespace {

constexpr double kTailProbability = 0.025;
constexpr double kLimitTolerance = 1e-12;
// The spacing of doubles where the fill writes its times is at most this
// fraction of the mean gap at the highest rate, and where it keeps them (in
// cycle coordinates) at most this fraction of a bin.
constexpr double kResolutionSteps = 1024.0;

double upperTail(double degrees, double statistic) {
    if (!(degrees >= 1.0)) return std::numeric_limits<double>::quiet_NaN();
    return 1.0 - gammp(0.5 * degrees, 0.5 * statistic);
}

// The distance from v >= 0 to the next double up (NaN for an infinite v).
double spacingAt(double v) { return std::nextafter(v, std::numeric_limits<double>::infinity()) - v; }

int64_t floorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace

void poissonMeanLimits(double count, double& lower, double& upper) {
    int32_t passes = 0;
    const double tolerance = kLimitTolerance * (count + 1.0);
    // P(X >= count; mu) = 0.025 at the lower limit, P(X <= count; mu) = 0.025
    // at the upper one; P(X >= c; mu) is the regularised gamma P(c, mu).
    lower = count == 0.0 ? 0.0
                         : FindRoot([&](double mu) { return gammp(count, mu) - kTailProbability; }, 0.0, count,
                                    tolerance, passes);
    const double far = count + 1.0 + 10.0 * std::sqrt(count + 1.0) + 10.0;
    upper = FindRoot([&](double mu) { return gammp(count + 1.0, mu) - (1.0 - kTailProbability); }, count + 1.0, far,
                     tolerance, passes);
}

int32_t nhppCycles(int32_t n, const double* times, double cycle, int32_t bins) {
    if (n < 1 || bins < 1 || !(cycle > 0.0) || !std::isfinite(cycle)) return -1;
    double last = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        if (!(times[i] >= 0.0) || !std::isfinite(times[i])) return -1;
        last = std::max(last, times[i]);
    }
    const double cycles = std::max(std::ceil(last / cycle), 1.0);
    if (cycles > static_cast<double>(INT32_MAX)) return -1;
    return static_cast<int32_t>(cycles);
}

void nhppFold(double t, double cycle, int32_t bins, int32_t cycles, int64_t& cycleIndex, int32_t& bin) {
    const double position = t / cycle;
    const double whole = std::floor(position);
    if (whole >= cycles) {
        cycleIndex = cycles - 1;
        bin = bins - 1;
        return;
    }
    cycleIndex = static_cast<int64_t>(whole);
    bin = std::min(static_cast<int32_t>((position - whole) * bins), bins - 1);
}

namespace {

// Events per bin over all cycles.
std::vector<double> binCounts(int32_t n, const double* times, double cycle, int32_t bins, int32_t cycles) {
    std::vector<double> counts(bins, 0.0);
    for (int32_t i = 0; i < n; ++i) {
        int64_t k = 0;
        int32_t b = 0;
        nhppFold(times[i], cycle, bins, cycles, k, b);
        counts[b] += 1.0;
    }
    return counts;
}

}  // namespace

int32_t nhppRate(int32_t n, const double* times, double cycle, int32_t bins, double* rates, double* lower,
                 double* upper) {
    const int32_t cycles = nhppCycles(n, times, cycle, bins);
    if (cycles < 0) return -1;
    const std::vector<double> counts = binCounts(n, times, cycle, bins, cycles);
    const double exposure = cycles * (cycle / bins);
    for (int32_t b = 0; b < bins; ++b) {
        double lo = 0.0;
        double hi = 0.0;
        poissonMeanLimits(counts[b], lo, hi);
        // An empty bin's rate and lower limit are 0 even when a denormal
        // cycle leaves no exposure to divide by.
        rates[b] = counts[b] == 0.0 ? 0.0 : counts[b] / exposure;
        lower[b] = counts[b] == 0.0 ? 0.0 : lo / exposure;
        upper[b] = hi / exposure;
    }
    return cycles;
}

int32_t nhppTest(int32_t n, const double* times, double cycle, int32_t bins, double* results) {
    const int32_t cycles = nhppCycles(n, times, cycle, bins);
    if (cycles < 0) return -1;
    // Counts per (cycle, bin) cell, from the sorted cell numbers of the events.
    std::vector<int64_t> cells(n);
    for (int32_t i = 0; i < n; ++i) {
        int64_t k = 0;
        int32_t b = 0;
        nhppFold(times[i], cycle, bins, cycles, k, b);
        cells[i] = k * bins + b;
    }
    std::sort(cells.begin(), cells.end());
    std::vector<double> sums(bins, 0.0), squares(bins, 0.0);
    for (int32_t i = 0; i < n;) {
        int32_t j = i;
        while (j < n && cells[j] == cells[i]) ++j;
        const double count = j - i;
        const int32_t b = static_cast<int32_t>(cells[i] % bins);
        sums[b] += count;
        squares[b] += count * count;
        i = j;
    }
    // One rate: every bin expects n / bins events.
    const double expected = static_cast<double>(n) / bins;
    double constant = 0.0;
    for (int32_t b = 0; b < bins; ++b) constant += (sums[b] - expected) * (sums[b] - expected) / expected;
    // Dispersion: within each bin the counts of the cycles are Poisson with a
    // common mean, so sum (N - mean)^2 / mean is chi-square with cycles - 1
    // degrees per bin that saw an event.
    double dispersion = 0.0;
    double degrees = 0.0;
    for (int32_t b = 0; b < bins; ++b) {
        if (sums[b] == 0.0) continue;
        const double mean = sums[b] / cycles;
        dispersion += (squares[b] - sums[b] * mean) / mean;
        degrees += cycles - 1;
    }
    results[0] = constant;
    results[1] = bins - 1;
    results[2] = upperTail(bins - 1, constant);
    results[3] = degrees >= 1.0 ? dispersion / degrees : std::numeric_limits<double>::quiet_NaN();
    results[4] = degrees;
    results[5] = upperTail(degrees, dispersion);
    return cycles;
}

int32_t nhppFill(int32_t stream, int32_t bins, const double* rates, double cycle, double start, double horizon,
                 int32_t& capacity, double* out) {
    MersenneTwister* engine = findStream(stream);
    if (engine == nullptr || bins < 1 || !(cycle > 0.0) || !std::isfinite(cycle) || !std::isfinite(start) ||
        !(horizon >= 0.0) || !std::isfinite(horizon) || capacity < 0)
        return -1;
    const int32_t room = capacity;
    const double width = cycle / bins;
    double perCycle = 0.0;
    double highest = 0.0;
    for (int32_t b = 0; b < bins; ++b) {
        if (!(rates[b] >= 0.0) || !std::isfinite(rates[b])) return -1;
        perCycle += rates[b] * width;
        highest = std::max(highest, rates[b]);
    }
    if (highest == 0.0 || horizon == 0.0) return 0;

    // Time is kept in cycle coordinates: p runs from the start of the cycle
    // that holds `start`, which lies at phase = start mod cycle (exact), and
    // an arrival at p is written as start + (p - phase).  From a start in the
    // first cycle the coordinates are the times themselves.
    double phase = std::fmod(start, cycle);
    if (phase < 0.0) phase += cycle;
    const double end = start + horizon;
    const double endPhase = phase + horizon;
    // Refused: more arrivals expected than a count can report, times too
    // coarse where they are written to tell apart arrivals at the highest
    // rate, or cycle coordinates too coarse to place the bins.
    const double written = std::max(std::fabs(start), phase) + horizon;
    // The count expected is at most the rate of the cycles the horizon
    // touches, and at most the highest rate over the whole horizon.
    const double expected = std::min((horizon / cycle + 2.0) * perCycle, horizon * highest);
    if (expected > static_cast<double>(INT32_MAX) ||
        !(spacingAt(written) * kResolutionSteps <= 1.0 / highest) ||
        !(spacingAt(endPhase) * kResolutionSteps <= width))
        return -1;

    int64_t cell = static_cast<int64_t>(std::floor(phase / width));
    while (static_cast<double>(cell + 1) * width <= phase) ++cell;
    while (static_cast<double>(cell) * width > phase) --cell;
    const Exponential unit(1.0);
    MersenneTwister& drawFrom = *engine;
    double p = phase;
    int64_t count = 0;
    for (;;) {
        double e = unit(drawFrom);
        bool inside = true;
        // Spend e on the cumulative rate: whole cycles at once from a cycle's
        // start, then bin by bin.
        for (;;) {
            const int32_t b = static_cast<int32_t>(floorMod(cell, bins));
            const double cellStart = static_cast<double>(cell) * width;
            if (b == 0 && p == cellStart && e >= perCycle) {
                const double whole = std::floor(e / perCycle);
                if ((static_cast<double>(cell) + whole * bins) * width >= endPhase) {
                    inside = false;
                    break;
                }
                cell += static_cast<int64_t>(whole) * bins;
                p = static_cast<double>(cell) * width;
                e = std::max(e - whole * perCycle, 0.0);
                continue;
            }
            const double cellEnd = static_cast<double>(cell + 1) * width;
            const double mass = rates[b] * (cellEnd - p);
            if (e < mass) {
                p = std::min(p + e / rates[b], cellEnd);
                break;
            }
            e -= mass;
            ++cell;
            p = cellEnd;
            if (p >= endPhase) {
                inside = false;
                break;
            }
        }
        if (!inside || p >= endPhase) break;
        const double t = phase == start ? p : start + (p - phase);
        if (t >= end) break;
        if (count < room) out[count] = t;
        ++count;
    }
    if (count > room) {
        capacity = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
        return -2;
    }
    return static_cast<int32_t>(count);
}

}  // namespace siminput
