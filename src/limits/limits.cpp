// The edges of the families: profile likelihoods along the ridges toward a
// limiting law or an unbounded likelihood (for the location families, Smith
// 1985; Cheng and Amin 1983), the limiting laws' own maximum-likelihood fits,
// and the smallest-extreme-value fit that the Weibull ridge ends in.
#include "limits/limits.h"

#include <cmath>

#include "../../Lib/NumericLimits.h"
#include "../../Lib/fungammabeta.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "distributions/family_functions.h"
#include "fitting/beta_fits.h"
#include "fitting/gamma_fits.h"
#include "fitting/johnson_sb_fits.h"
#include "fitting/lognormal_fits.h"
#include "fitting/weibull_fits.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr int32_t kSevPasses = 200;
// The ridge: three steps, each moving the end point's distance by this factor.
constexpr int32_t kRidgeSteps = 3;
constexpr double kRidgeFactor = 4.0;
// The rounding allowance of a comparison of log-likelihoods l: 1e-8 (1 + |l|).
constexpr double kRoundingShare = 1e-8;
// How much less likely than the fit a limiting law may be and still be
// reported: half the 5 % point (2.71) of the likelihood-ratio statistic for a
// parameter on the boundary of its space (a half-half mixture of 0 and a
// chi-square with one degree of freedom).
constexpr double kLimitAllowance = 1.353;
// The shape equations' bisection: ln(shape) in [-20, 30], 200 halvings at most.
constexpr double kLnShapeLow = -20.0;
constexpr double kLnShapeHigh = 30.0;
constexpr int32_t kShapePasses = 200;

double allowance(double ll) { return kRoundingShare * (1.0 + std::fabs(ll)); }

// A fit worth comparing with: it ended normally or at its iteration limit.
bool fitted(int32_t code) { return code >= 0 || code == -4; }

// Whether the profile log-likelihoods at the ridge's steps (step 0 at the
// fit) never fall (the unbounded ridges).
template <class Profile>
bool ridgeRises(Profile profile) {
    double before = profile(0);
    if (!(before > INVALID_LL)) return false;
    for (int32_t k = 1; k <= kRidgeSteps; ++k) {
        const double here = profile(k);
        if (!(here >= before - allowance(before))) return false;
        before = here;
    }
    return true;
}

// Whether the ridge from the fit (log-likelihood llFit) toward a limit
// crosses no valley deeper than the limit allowance: every step's profile
// log-likelihood stays within it of the fit's.
template <class Profile>
bool ridgeLeadsOn(double llFit, Profile profile) {
    for (int32_t k = 1; k <= kRidgeSteps; ++k) {
        if (!(profile(k) >= llFit - kLimitAllowance)) return false;
    }
    return true;
}

// A distance moved away from (steps > 0) or toward (steps < 0) the edge.
double stepped(double distance, int32_t steps) { return distance * std::pow(kRidgeFactor, steps); }

// The root in ln(shape) of an equation increasing in it, by bisection.
template <class Equation>
double shapeRoot(Equation equation) {
    double lo = kLnShapeLow;
    double hi = kLnShapeHigh;
    for (int32_t pass = 0; pass < kShapePasses && hi - lo > 1e-13; ++pass) {
        const double mid = 0.5 * (lo + hi);
        if (equation(std::exp(mid)) < 0.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return std::exp(0.5 * (lo + hi));
}

struct Candidate {
    int32_t family = 0;
    double params[4] = {0.0, 0.0, 0.0, 0.0};
    double ll = -kInfinity;
    // Reported only when at least as likely as the fit (up to rounding), not
    // merely within the limit allowance of it.
    bool strict = false;
};

// The normal law by maximum likelihood (variance with divisor n).
Candidate normalCandidate(int32_t n, const double* x) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += x[i];
    const double mean = sum / n;
    double squares = 0.0;
    for (int32_t i = 0; i < n; ++i) squares += (x[i] - mean) * (x[i] - mean);
    Candidate c;
    c.family = SIMINPUT_FAMILY_NORMAL;
    c.params[0] = mean;
    c.params[1] = squares / n;
    c.ll = llNor(n, x, c.params[0], c.params[1]);
    return c;
}

// The four-parameter beta log-likelihood; INVALID_LL outside the support.
double llBeta4(int32_t n, const double* x, double m, double M, double alpha, double beta) {
    if (alpha <= 0.0 || beta <= 0.0 || M <= 0.0 || m >= x[0] || x[n - 1] >= m + M) return INVALID_LL;
    double A = 0.0;
    double B = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        A += std::log(x[i] - m);
        B += std::log(m + M - x[i]);
    }
    return (alpha - 1.0) * A + (beta - 1.0) * B - n * ((alpha + beta - 1.0) * std::log(M) + betaln(alpha, beta));
}

// Profile log-likelihoods: every parameter but the end points at its
// maximum-likelihood value.
double gammaProfile(int32_t n, const OwnedArray<double>& Val, double m) {
    const double* x = Val.data();
    if (!(m < x[0])) return INVALID_LL;
    double S = 0.0;
    double L = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        S += x[i] - m;
        L += std::log(x[i] - m);
    }
    // ln(shape) - digamma(shape) = ln(mean) - mean of the logarithms.
    const double s = std::log(S / n) - L / n;
    const double shape = shapeRoot([&](double a) { return s - (std::log(a) - digamma(a)); });
    return llGam(n, x, m, shape, S / (n * shape));
}

double weibullProfile(int32_t n, const OwnedArray<double>& Val, double m) {
    const double* x = Val.data();
    if (!(m < x[0])) return INVALID_LL;
    // The values over the largest, z = y / c, keep the powers finite; the
    // shape solves sum z^a ln z / sum z^a - mean(ln z) = 1/a.
    const double c = x[n - 1] - m;
    double meanLn = 0.0;
    for (int32_t i = 0; i < n; ++i) meanLn += std::log((x[i] - m) / c);
    meanLn /= n;
    auto sums = [&](double a, double& T) {
        double U = 0.0;
        T = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const double lnz = std::log((x[i] - m) / c);
            const double power = std::exp(a * lnz);
            T += power;
            U += power * lnz;
        }
        return U / T;
    };
    double T = 0.0;
    const double shape = shapeRoot([&](double a) { return sums(a, T) - meanLn - 1.0 / a; });
    sums(shape, T);
    const double rate = std::exp(-std::log(T / n) / shape) / c;
    return llWei(n, x, m, shape, rate);
}

double lognormalProfile(int32_t n, const double* x, double shift) {
    double mu = 0.0, sigma = 0.0;
    lognormalGivenShift(n, x, shift, mu, sigma);
    return logVLN(n, x, mu, sigma, shift);
}

double betaProfile(int32_t n, const OwnedArray<double>& Val, double lower, double upper) {
    double alpha = 1.0;
    double beta = 1.0;
    if (FitBetCML(n, Val, lower, upper - lower, alpha, beta) < 0) return INVALID_LL;
    return llBeta4(n, Val.data(), lower, upper - lower, alpha, beta);
}

double johnsonSBProfile(int32_t n, const double* x, double lower, double upper) {
    double mu = 0.0;
    double sigma = 0.0;
    if (!JBMoments(n, x, lower, upper, mu, sigma)) return INVALID_LL;
    return logVJoB(n, x, mu, sigma, lower, upper - lower);
}

double johnsonSUProfile(int32_t n, const double* x, double shift, double scale) {
    if (!(scale > 0.0)) return INVALID_LL;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += std::asinh((x[i] - shift) / scale);
    const double mean = sum / n;
    double squares = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = std::asinh((x[i] - shift) / scale) - mean;
        squares += d * d;
    }
    return logVJoU(n, x, mean, std::sqrt(squares / n), shift, scale);
}

// The limiting laws by maximum likelihood; a lognormal or gamma that is itself
// heading to the normal is the normal.
Candidate resolvedCandidate(int32_t family, int32_t n, const OwnedArray<double>& Val) {
    Candidate c;
    c.family = family;
    double* p = c.params;
    int32_t code = -1;
    if (family == SIMINPUT_FAMILY_LOGNORMAL) {
        code = FitLNML(n, Val, p[0], p[1], p[2]);
        if (fitted(code)) c.ll = logVLN(n, Val.data(), p[0], p[1], p[2]);
    } else {
        code = FitGamML(n, Val, p[0], p[1], p[2]);
        if (fitted(code)) c.ll = llGam(n, Val.data(), p[0], p[1], p[2]);
    }
    if (!fitted(code) || !(c.ll > INVALID_LL)) {
        c.ll = -kInfinity;
        return c;
    }
    double normal[4];
    if (FitLimit(family, SIMINPUT_METHOD_ML, n, Val, p, normal) == SIMINPUT_FAMILY_NORMAL) {
        Candidate limit = normalCandidate(n, Val.data());
        return limit;
    }
    return c;
}

// The gamma or lognormal fitted to -x, for the mirrored law -X of a sample
// with a fixed upper end; no candidate (ll -inf) when that fit fails or is
// itself at the normal edge (the normal is a candidate of its own).  No
// family here takes the mirrored law, so the fit is not ranked in its place:
// it is reported only when the fit is heading to it (at least as likely),
// not when it merely cannot be told from it.
Candidate mirroredCandidate(int32_t family, int32_t n, const double* x) {
    OwnedArray<double> mirrored(n);
    for (int32_t i = 0; i < n; ++i) mirrored[i] = -x[n - 1 - i];
    Candidate c = resolvedCandidate(family, n, mirrored);
    if (c.family != family) return Candidate{};
    c.family = family == SIMINPUT_FAMILY_GAMMA ? kLimitMirroredGamma : kLimitMirroredLognormal;
    c.strict = true;
    return c;
}

// The verdict among the laws a ridge leads to: those within the limit
// allowance of the fit qualify; the most likely of them is reported, the
// normal when it is within the allowance of that one.
int32_t chooseLimit(double llFit, const Candidate* candidates, int32_t count, double* limitParams) {
    const Candidate* best = nullptr;
    for (int32_t j = 0; j < count; ++j) {
        const Candidate& c = candidates[j];
        if (!(c.ll >= llFit - (c.strict ? allowance(llFit) : kLimitAllowance))) continue;
        if (best == nullptr || c.ll > best->ll) best = &c;
    }
    if (best == nullptr) return kLimitInterior;
    for (int32_t j = 0; j < count; ++j) {
        const Candidate& c = candidates[j];
        if (c.family == SIMINPUT_FAMILY_NORMAL && c.ll >= best->ll - kLimitAllowance &&
            c.ll >= llFit - kLimitAllowance) {
            best = &c;
        }
    }
    for (int32_t j = 0; j < 4; ++j) limitParams[j] = best->params[j];
    return best->family;
}

// Gamma and Weibull with location: unbounded toward the first value with a
// shape below 1, else toward the location's far edge.
template <class Profile>
int32_t locationLimit(int32_t n, const OwnedArray<double>& Val, double location, double shape, double llFit,
                      const Candidate& limit, Profile profile, double* limitParams) {
    const double x0 = Val[0];
    const double d0 = x0 - location;
    if (!(d0 > 0.0)) return kLimitRefused;
    if (shape < 1.0 && ridgeRises([&](int32_t k) { return profile(n, Val, x0 - stepped(d0, -k)); })) {
        return kLimitUnbounded;
    }
    if (!ridgeLeadsOn(llFit, [&](int32_t k) { return profile(n, Val, x0 - stepped(d0, k)); })) {
        return kLimitInterior;
    }
    return chooseLimit(llFit, &limit, 1, limitParams);
}

int32_t betaLimit(int32_t n, const OwnedArray<double>& Val, const double* p, double* limitParams) {
    const double* x = Val.data();
    const double lower = p[0];
    const double upper = p[0] + p[1];
    const double llFit = llBeta4(n, x, p[0], p[1], p[2], p[3]);
    if (!(llFit > INVALID_LL)) return kLimitRefused;
    const double below = x[0] - lower;
    const double above = upper - x[n - 1];
    auto towardLower = [&](int32_t k) { return betaProfile(n, Val, x[0] - stepped(below, k), upper); };
    auto towardUpper = [&](int32_t k) { return betaProfile(n, Val, lower, x[n - 1] + stepped(above, k)); };
    if (p[2] < 1.0 && ridgeRises([&](int32_t k) { return towardLower(-k); })) return kLimitUnbounded;
    if (p[3] < 1.0 && ridgeRises([&](int32_t k) { return towardUpper(-k); })) return kLimitUnbounded;
    auto outward = [&](int32_t k) {
        return betaProfile(n, Val, x[0] - stepped(below, k), x[n - 1] + stepped(above, k));
    };
    Candidate candidates[3];
    int32_t count = 0;
    const bool upRidge = ridgeLeadsOn(llFit, towardUpper);
    if (upRidge) candidates[count++] = resolvedCandidate(SIMINPUT_FAMILY_GAMMA, n, Val);
    const bool downRidge = ridgeLeadsOn(llFit, towardLower);
    if (downRidge) candidates[count++] = mirroredCandidate(SIMINPUT_FAMILY_GAMMA, n, x);
    if (upRidge || downRidge || ridgeLeadsOn(llFit, outward)) candidates[count++] = normalCandidate(n, x);
    return chooseLimit(llFit, candidates, count, limitParams);
}

int32_t johnsonSBLimit(int32_t n, const OwnedArray<double>& Val, const double* p, double* limitParams) {
    const double* x = Val.data();
    const double lower = p[2];
    const double upper = p[2] + p[3];
    const double llFit = logVJoB(n, x, p[0], p[1], lower, p[3]);
    if (!(llFit > INVALID_LL)) return kLimitRefused;
    const double below = x[0] - lower;
    const double above = upper - x[n - 1];
    Candidate candidates[3];
    int32_t count = 0;
    const bool upRidge = ridgeLeadsOn(
        llFit, [&](int32_t k) { return johnsonSBProfile(n, x, lower, x[n - 1] + stepped(above, k)); });
    if (upRidge) candidates[count++] = resolvedCandidate(SIMINPUT_FAMILY_LOGNORMAL, n, Val);
    const bool downRidge =
        ridgeLeadsOn(llFit, [&](int32_t k) { return johnsonSBProfile(n, x, x[0] - stepped(below, k), upper); });
    if (downRidge) candidates[count++] = mirroredCandidate(SIMINPUT_FAMILY_LOGNORMAL, n, x);
    const bool outward = downRidge || ridgeLeadsOn(llFit, [&](int32_t k) {
        return johnsonSBProfile(n, x, x[0] - stepped(below, k), x[n - 1] + stepped(above, k));
    });
    if (upRidge || downRidge || outward) candidates[count++] = normalCandidate(n, x);
    return chooseLimit(llFit, candidates, count, limitParams);
}

int32_t johnsonSULimit(int32_t n, const OwnedArray<double>& Val, const double* p, double* limitParams) {
    const double* x = Val.data();
    const double shift = p[2];
    const double scale = p[3];
    const double llFit = logVJoU(n, x, p[0], p[1], shift, scale);
    if (!(llFit > INVALID_LL) || !(scale > 0.0)) return kLimitRefused;
    Candidate candidates[3];
    int32_t count = 0;
    // Toward the lognormal: the scale to 0 as the shift moves to the
    // lognormal's lower end; toward the mirrored lognormal, to its upper end.
    const auto towardEnd = [&](const Candidate& law, double end) {
        if (!(law.ll > -kInfinity)) return;
        if (ridgeLeadsOn(llFit, [&](int32_t k) {
                return johnsonSUProfile(n, x, end + stepped(shift - end, -k), stepped(scale, -k));
            })) {
            candidates[count++] = law;
        }
    };
    const Candidate lognormal = resolvedCandidate(SIMINPUT_FAMILY_LOGNORMAL, n, Val);
    if (lognormal.family == SIMINPUT_FAMILY_LOGNORMAL) towardEnd(lognormal, lognormal.params[2]);
    const Candidate mirrored = mirroredCandidate(SIMINPUT_FAMILY_LOGNORMAL, n, x);
    towardEnd(mirrored, -mirrored.params[2]);
    // Toward the normal: the scale to infinity as the shift moves to the mean.
    const Candidate normal = normalCandidate(n, x);
    const double mean = normal.params[0];
    if (ridgeLeadsOn(llFit, [&](int32_t k) {
            return johnsonSUProfile(n, x, mean + stepped(shift - mean, -k), stepped(scale, k));
        }) ||
        lognormal.family == SIMINPUT_FAMILY_NORMAL) {
        candidates[count++] = normal;
    }
    return chooseLimit(llFit, candidates, count, limitParams);
}

}  // namespace

int32_t FitSevML(int32_t n, const double* x, double& location, double& scale) {
    if (n < 2) return -1;
    double sum = 0.0;
    double top = x[0];
    double bottom = x[0];
    for (int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) return -2;
        sum += x[i];
        if (x[i] > top) top = x[i];
        if (x[i] < bottom) bottom = x[i];
    }
    // Equal values: the mean may round away from them, so they are compared.
    if (!(top > bottom)) return -2;
    const double mean = sum / n;
    if (!(top > mean)) return -2;
    // The scale equation h(s) = sum (x - mean) w / sum w - s is positive as
    // s -> 0 (the weights pick the largest value) and negative from
    // s = top - mean on.
    auto h = [&](double s, double& weights) {
        double weighted = 0.0;
        weights = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const double w = std::exp((x[i] - top) / s);
            weights += w;
            weighted += (x[i] - mean) * w;
        }
        return weighted / weights - s;
    };
    double lo = 0.0;
    double hi = top - mean;
    double weights = 0.0;
    int32_t pass = 0;
    while (pass < kSevPasses && hi - lo > 4.0 * kMachineEpsilon * hi) {
        ++pass;
        const double mid = 0.5 * (lo + hi);
        if (h(mid, weights) > 0.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    scale = 0.5 * (lo + hi);
    h(scale, weights);
    location = top + scale * std::log(weights / n);
    return pass;
}

double llSev(int32_t n, const double* x, double location, double scale) {
    if (scale <= 0.0) return INVALID_LL;
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double z = (x[i] - location) / scale;
        s += z - std::exp(z);
    }
    return s - n * std::log(scale);
}

namespace {

// The family interface's usable parameters of the families judged here:
// all finite, the rate, variance, shapes, scales, ranges and sigmas
// positive, the uniform's and triangular's ends ordered (the mode between
// them) with a finite range.
bool usableLimitParameters(int32_t family, const double* p) {
    const auto finite = [&](int32_t count) {
        for (int32_t j = 0; j < count; ++j) {
            if (!std::isfinite(p[j])) return false;
        }
        return true;
    };
    switch (family) {
        case SIMINPUT_FAMILY_EXPONENTIAL:
        case SIMINPUT_FAMILY_NORMAL:
            return finite(2) && p[1] > 0.0;
        case SIMINPUT_FAMILY_UNIFORM:
            return finite(2) && p[1] > p[0] && std::isfinite(p[1] - p[0]);
        case SIMINPUT_FAMILY_TRIANGULAR:
            return finite(3) && p[1] > p[0] && p[2] >= p[0] && p[2] <= p[1] && std::isfinite(p[1] - p[0]);
        case SIMINPUT_FAMILY_GAMMA:
        case SIMINPUT_FAMILY_WEIBULL:
            return finite(3) && p[1] > 0.0 && p[2] > 0.0;
        case SIMINPUT_FAMILY_LOGNORMAL:
            return finite(3) && p[1] > 0.0;
        case SIMINPUT_FAMILY_BETA:
            return finite(4) && p[1] > 0.0 && p[2] > 0.0 && p[3] > 0.0;
        case SIMINPUT_FAMILY_JOHNSON_SB:
        case SIMINPUT_FAMILY_JOHNSON_SU:
            return finite(4) && p[1] > 0.0 && p[3] > 0.0;
        default:
            return false;
    }
}

}  // namespace

int32_t FitLimit(int32_t family, int32_t method, int32_t n, const OwnedArray<double>& Val, const double* p,
                 double* limitParams) {
    if (n < kLimitMinimumSize) return kLimitRefused;
    if (method != SIMINPUT_METHOD_ML && method != SIMINPUT_METHOD_SPACING) return kLimitRefused;
    // Parameters the family interface would not take are refused for every
    // family, the interior ones included.
    if (!usableLimitParameters(family, p)) return kLimitRefused;
    const double* x = Val.data();
    switch (family) {
        case SIMINPUT_FAMILY_EXPONENTIAL:
        case SIMINPUT_FAMILY_UNIFORM:
        case SIMINPUT_FAMILY_NORMAL:
        case SIMINPUT_FAMILY_TRIANGULAR:
            return kLimitInterior;
        case SIMINPUT_FAMILY_LOGNORMAL: {
            const double llFit = logVLN(n, x, p[0], p[1], p[2]);
            const double d0 = x[0] - p[2];
            if (!(llFit > INVALID_LL) || !(d0 > 0.0)) return kLimitRefused;
            if (!ridgeLeadsOn(llFit, [&](int32_t k) { return lognormalProfile(n, x, x[0] - stepped(d0, k)); })) {
                return kLimitInterior;
            }
            const Candidate normal = normalCandidate(n, x);
            return chooseLimit(llFit, &normal, 1, limitParams);
        }
        case SIMINPUT_FAMILY_GAMMA: {
            const double llFit = llGam(n, x, p[0], p[1], p[2]);
            if (!(llFit > INVALID_LL)) return kLimitRefused;
            return locationLimit(n, Val, p[0], p[1], llFit, normalCandidate(n, x), gammaProfile, limitParams);
        }
        case SIMINPUT_FAMILY_WEIBULL: {
            const double llFit = llWei(n, x, p[0], p[1], p[2]);
            if (!(llFit > INVALID_LL)) return kLimitRefused;
            Candidate sev;
            sev.family = kFamilySmallestExtremeValue;
            if (FitSevML(n, x, sev.params[0], sev.params[1]) >= 0) sev.ll = llSev(n, x, sev.params[0], sev.params[1]);
            return locationLimit(n, Val, p[0], p[1], llFit, sev, weibullProfile, limitParams);
        }
        case SIMINPUT_FAMILY_BETA:
            return betaLimit(n, Val, p, limitParams);
        case SIMINPUT_FAMILY_JOHNSON_SB:
            return johnsonSBLimit(n, Val, p, limitParams);
        case SIMINPUT_FAMILY_JOHNSON_SU:
            return johnsonSULimit(n, Val, p, limitParams);
        default:
            return kLimitRefused;
    }
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitSevML(const int32_t* n, const double* sample, double* location, double* scale) {
    return siminput::guarded([&] {
        if (*n < 2) return int32_t{-1};
        return siminput::withLimitedSampleCopy<int32_t>(
            n, sample, -1, [&](int32_t N, const siminput::OwnedArray<double>& Val) {
                return siminput::FitSevML(N, Val.data(), *location, *scale);
            });
    });
}

SIMINPUT_EXPORT int32_t FitLimit(const int32_t* family, const int32_t* method, const int32_t* n,
                                 const double* sample, const double* params, double* limitParams) {
    return siminput::guarded([&] {
        if (*n < siminput::kLimitMinimumSize) return siminput::kLimitRefused;
        return siminput::withLimitedSampleCopy<int32_t>(
            n, sample, siminput::kLimitRefused, [&](int32_t N, const siminput::OwnedArray<double>& Val) {
                double written[4] = {0.0, 0.0, 0.0, 0.0};
                const int32_t code = siminput::FitLimit(*family, *method, N, Val, params, written);
                if (code > 0 || code == siminput::kLimitMirroredGamma || code == siminput::kLimitMirroredLognormal) {
                    const bool twoParameters =
                        code == SIMINPUT_FAMILY_NORMAL || code == siminput::kFamilySmallestExtremeValue;
                    for (int32_t j = 0; j < (twoParameters ? 2 : 3); ++j) limitParams[j] = written[j];
                }
                return code;
            });
    });
}
