// The exact quantile search over the doubles of a support, and the standard
// normal quantile (Newton steps on the tail from the start of Abramowitz and
// Stegun 26.2.23).
#include "families/quantile_search.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "normal.h"

namespace siminput {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kLnSqrt2Pi = 0.9189385332046728;  // ln sqrt(2 pi)

// The doubles in their order as signed integers: consecutive doubles have
// consecutive keys, -0 and +0 share the key 0.
int64_t orderKey(double x) {
    int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
}

double fromKey(int64_t key) {
    const int64_t bits = key < 0 ? std::numeric_limits<int64_t>::min() - key : key;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// How many keys lie from lo up to hi (hi >= lo), without signed overflow.
uint64_t keyDistance(int64_t lo, int64_t hi) { return static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo); }

int64_t keyOffset(int64_t key, uint64_t distance, bool up) {
    const uint64_t k = static_cast<uint64_t>(key);
    return static_cast<int64_t>(up ? k + distance : k - distance);
}

}  // namespace

double exactQuantile(const FamilyLaw& law, const double* p, double u, double estimate) {
    const bool lowerHalf = u <= 0.5;
    const double q = 1.0 - u;  // exact for u above 1/2
    const auto reached = [&](double x) { return lowerHalf ? law.cdf(p, x) >= u : law.survival(p, x) <= q; };

    const double lowEnd = Max(law.lowerEnd(p), -kLargest);
    const double highEnd = Min(law.upperEnd(p), kLargest);
    if (!reached(highEnd)) return law.upperEnd(p);  // beyond the largest double
    if (reached(lowEnd)) return lowEnd;
    const int64_t keyLow = orderKey(lowEnd);
    const int64_t keyHigh = orderKey(highEnd);

    // A bracket: `lo` short of the quantile, `hi` at or past it.
    int64_t lo = keyLow;
    int64_t hi = keyHigh;
    if (estimate >= lowEnd && estimate <= highEnd) {
        const int64_t start = orderKey(estimate);
        const bool past = reached(estimate);
        int64_t from = start;
        for (uint64_t step = 1;; step *= 2) {
            const uint64_t room = past ? keyDistance(keyLow, from) : keyDistance(from, keyHigh);
            if (step >= room) {
                (past ? hi : lo) = from;
                break;
            }
            const int64_t next = keyOffset(from, step, !past);
            if (reached(fromKey(next)) != past) {
                (past ? hi : lo) = from;
                (past ? lo : hi) = next;
                break;
            }
            from = next;
        }
    }
    while (keyDistance(lo, hi) > 1) {
        const int64_t mid = keyOffset(lo, keyDistance(lo, hi) / 2, true);
        if (reached(fromKey(mid))) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return fromKey(hi);
}

double standardNormalQuantile(double u) {
    const double q = u < 0.5 ? u : 1.0 - u;
    const double lnq = std::log(q);
    const double t = std::sqrt(-2.0 * lnq);
    double b = t - (2.515517 + t * (0.802853 + t * 0.010328)) / (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
    b = Max(b, 0.0);
    for (int step = 0; step < 10; ++step) {
        // Newton on ln T(b) = ln q: the slope of ln T is -phi(b) / T(b).
        const double lnT = lnNormalTail(b);
        const double change = (lnT - lnq) * std::exp(lnT + 0.5 * b * b + kLnSqrt2Pi);
        b = b + change;
        if (!(std::fabs(change) > 1e-15 * Max(1.0, b))) break;
    }
    return u < 0.5 ? -b : b;
}

}  // namespace siminput
