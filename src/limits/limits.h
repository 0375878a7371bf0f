// Whether a fit's maximum lies inside its family or the fit is heading to an
// edge of it: a limiting law of the family, or a likelihood without a
// maximum.
//
// The edges looked for
//   lognormal (shift -> -inf)                    -> normal
//   gamma with location (location -> -inf)       -> normal
//   Weibull with location (location -> -inf)     -> smallest extreme value
//   beta (upper end -> +inf)                      -> gamma with location, or normal
//   beta (lower end -> -inf)                      -> the mirrored gamma, or normal
//   Johnson SB (upper end -> +inf)                -> lognormal, or normal
//   Johnson SB (lower end -> -inf)                -> the mirrored lognormal, or normal
//   Johnson SU (scale -> 0 at the lognormal shift) -> lognormal
//   Johnson SU (scale -> 0 at the mirrored lognormal's end) -> the mirrored lognormal
//   Johnson SU (scale -> +inf, shift to the mean)  -> normal
//   gamma and Weibull with location, shape < 1, location -> first value;
//   beta with alpha < 1 at the lower end or beta < 1 at the upper end
//                                                 -> unbounded likelihood
//
// How an edge is decided
//   A ridge is a path through the family from the fit toward the edge: the
//   end point (or shift, or scale) moved geometrically, by factors of 4 over
//   three steps, each other parameter at its maximum-likelihood value for
//   that end point (the profile likelihood).
//   - Unbounded: the ridge toward the first (last) value with a shape below 1
//     at that end rises: no step's profile log-likelihood falls by more than
//     the rounding allowance 1e-8 (1 + |l|).  The unbounded test comes first.
//   - A limiting law is reported when a ridge toward it leads on from the fit
//     (no step's profile log-likelihood lies more than 1.353 below the fit's)
//     and the law's own maximum-likelihood log-likelihood is within 1.353 of
//     the fit's, or above it.  1.353 is half of 2.71, the 5 % point of the
//     likelihood-ratio statistic for a parameter on the boundary of its
//     space: a fit heading to the edge (its answer an arbitrary point of a
//     ridge that keeps rising) is reported, and so is an interior maximum
//     that its limiting law cannot be told from.  A lognormal or gamma
//     candidate that is itself at the normal edge counts as the normal.  Of
//     several qualifying laws the most likely is reported, the normal when it
//     is within 1.353 of that one.
//   - A mirrored law is -X for X of the gamma or lognormal family: the law
//     of a left-skewed sample with a fixed upper end, fitted as that family
//     fitted to -x.  No family here takes it, so it is reported by a code of
//     its own, its parameters those of the fit to -x.
//   - Otherwise the maximum is interior.
// The thresholds bear on log-likelihoods only: no parameter is compared with
// a fixed size.
#ifndef SIMINPUT_LIMITS_LIMITS_H
#define SIMINPUT_LIMITS_LIMITS_H

#include <cstdint>

#include "../../Lib/OwnedArray.h"
#include "siminput.h"

namespace siminput {

// FitLimit's codes besides the family codes, as the public header names them.
constexpr int32_t kLimitInterior = SIMINPUT_LIMIT_INTERIOR;
constexpr int32_t kLimitRefused = SIMINPUT_LIMIT_REFUSED;
constexpr int32_t kLimitUnbounded = SIMINPUT_LIMIT_UNBOUNDED;
constexpr int32_t kLimitMirroredGamma = SIMINPUT_LIMIT_MIRRORED_GAMMA;
constexpr int32_t kLimitMirroredLognormal = SIMINPUT_LIMIT_MIRRORED_LOGNORMAL;
constexpr int32_t kLimitMinimumSize = 5;
constexpr int32_t kFamilySmallestExtremeValue = SIMINPUT_FAMILY_SEV;

// The smallest-extreme-value law F(x) = 1 - exp(-exp((x - location)/scale))
// by maximum likelihood: the scale solves
// scale = sum x w / sum w - mean(x), w = exp(x/scale), by bisection, and
// exp(location/scale) = mean(w).  The number of bisection passes; -1 for
// n < 2, -2 when the values do not differ or one is not finite (nothing
// written).
int32_t FitSevML(int32_t n, const double* x, double& location, double& scale);

// Its log-likelihood; INVALID_LL for scale <= 0.
double llSev(int32_t n, const double* x, double location, double scale);

// The edge of an ML (or maximum-spacing) fit's answer `params` on the sorted
// sample (the parameter vector of the family's fit export): 0 interior; the
// family code of the limiting law with its parameters in limitParams
// (normal: mean, variance; gamma: location, shape, scale; lognormal: mu,
// sigma, shift; smallest extreme value: location, scale); -2 unbounded;
// -3 (-4) the mirrored gamma (lognormal) with the parameters of that family's
// fit to -x in limitParams; -1 refused (n < 5, an unknown family or method,
// parameters outside the family); limitParams is written only with a
// positive or mirrored code.  Families
// without edges (exponential, uniform, normal, triangular) are interior.
int32_t FitLimit(int32_t family, int32_t method, int32_t n, const OwnedArray<double>& Val, const double* params,
                 double* limitParams);

}  // namespace siminput

#endif
