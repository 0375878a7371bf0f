// Quantiles as exact inverses of the computed distribution functions: a
// family gives a close estimate (a closed form, or safeguarded Newton steps
// on the logarithm of a tail), and the search here moves it to the smallest
// double at which the computed distribution function reaches u (for u above
// 1/2: at which the computed survival function falls to 1 - u), stepping
// outward by doubling distances in units in the last place and then
// bisecting between neighbouring doubles.
#ifndef SIMINPUT_FAMILIES_QUANTILE_SEARCH_H
#define SIMINPUT_FAMILIES_QUANTILE_SEARCH_H

#include <cmath>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "families/family_laws.h"

namespace siminput {

// The smallest x of the support with cdf(x) >= u (u <= 1/2) or
// survival(x) <= 1 - u (u > 1/2), searched from `estimate`; u in (0, 1).
double exactQuantile(const FamilyLaw& law, const double* p, double u, double estimate);

// z with P(Z <= z) = u for a standard normal Z, u in (0, 1), by Newton steps
// on ln normalTail from the rational start of Abramowitz and Stegun 26.2.23.
double standardNormalQuantile(double u);

// The t in (lo, hi), lo >= 0, at which ln of a tail equals lnTarget: of the
// lower tail (rising with t) or, when `upper`, of the upper tail (falling).
// Newton steps on the logarithm of the tail, whose slope is
// exp(lnDensity(t) - lnTail(t)), from t; a step that leaves the bracket
// known so far is replaced by its geometric midpoint (arithmetic below a
// ratio of 4, doubling while hi is infinite).
template <class LnTail, class LnDensity>
double newtonOnTail(LnTail lnTail, LnDensity lnDensity, double lnTarget, bool upper, double lo, double hi,
                    double t) {
    constexpr int kSteps = 300;
    if (!(t > lo && t < hi)) t = std::isfinite(hi) ? lo + 0.5 * (hi - lo) : lo + 1.0;
    for (int step = 0; step < kSteps; ++step) {
        const double lt = lnTail(t);
        const double rise = upper ? lnTarget - lt : lt - lnTarget;  // rises with t through the root
        if (rise == 0.0) return t;
        if (rise < 0.0) {
            lo = t;
        } else {
            hi = t;
        }
        double next = t - rise / std::exp(lnDensity(t) - lt);
        if (!(next > lo && next < hi)) {
            if (!std::isfinite(hi)) {
                next = 2.0 * t + 1.0;
            } else if (lo > 0.0 && hi > 4.0 * lo) {
                next = std::sqrt(lo) * std::sqrt(hi);
            } else {
                next = lo + 0.5 * (hi - lo);
            }
        }
        if (std::fabs(next - t) <= 4.0 * kMachineEpsilon * std::fabs(t) || next == lo || next == hi) return next;
        t = next;
    }
    return t;
}

}  // namespace siminput

#endif
