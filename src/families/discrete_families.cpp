// The count families over real x.  Poisson: F(k) = Q(k + 1, lambda) and
// S(k) = P(k + 1, lambda); negative binomial: F(k) = I_p(r, k + 1);
// binomial: S(k) = I_p(k + 1, N - k); geometric: S(k) = (1 - p)^(k + 1)
// (Johnson, Kemp and Kotz 2005), each tail from its own side of the
// incomplete function.  The quantile is searched over whole numbers by
// doubling steps and bisection from a normal approximation.
#include "families/discrete_families.h"

#include <algorithm>
#include <cmath>

#include "NumericLimits.h"
#include "arrivals/discrete_laws.h"
#include "core/sample.h"
#include "engine/streams.h"
#include "engine/variates.h"
#include "families/quantile_search.h"
#include "fungammabeta.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr double kInf = kInfinity;
// The largest int32_t, so a whole value up to it casts to int32_t without overflow.
constexpr double kLargestCount = 2147483647.0;  // 2^31 - 1

// ---- The tails at a whole k >= 0: P(X > k) when `upper`, else P(X <= k) ----

double poissonTail(const double* p, double k, bool upper) {
    // F(k) is the upper regularized gamma Q(k + 1, lambda) and S(k) the lower P(k + 1, lambda),
    // hence the negated flag; for lambda = 1, k = 0, F(0) = Q(1, 1) = e^-1, about 0.368.
    return IncompleteGamma().tail(k + 1.0, p[0], !upper, false);
}

double geometricTail(const double* p, double k, bool upper) {
    // log1p keeps ln(1 - p) accurate for small p; at p = 1 the log is -inf, giving S = 0 and F =
    // 1.
    const double lnSurvival = (k + 1.0) * std::log1p(-p[0]);
    // -expm1 forms F = 1 - S without cancellation; for p = 0.5, k = 1: S = 0.25, F = 0.75.
    return upper ? std::exp(lnSurvival) : -std::expm1(lnSurvival);
}

double negBinomialTail(const double* p, double k, bool upper) {
    const IncompleteBeta beta;
    const double q = 1.0 - p[1];
    // The asked side is requested directly, never formed as 1 minus the other.
    return upper ? beta.upperTail(p[0], k + 1.0, p[1], q) : beta.lowerTail(p[0], k + 1.0, p[1], q);
}

double binomialTail(const double* p, double k, bool upper) {
    const double trials = p[0];
    // At or above N every outcome is at most k; returning here also keeps the beta's second
    // parameter N - k positive.
    if (k >= trials) return upper ? 0.0 : 1.0;
    const IncompleteBeta beta;
    const double q = 1.0 - p[1];
    // The sides swap against the negative binomial, as S(k) = I_p(k + 1, N - k); for N = 1, p =
    // 0.3, k = 0: S(0) = I_0.3(1, 1) = 0.3.
    return upper ? beta.lowerTail(k + 1.0, trials - k, p[1], q) : beta.upperTail(k + 1.0, trials - k, p[1], q);
}

// ---- The functions of a law over real x ----------------------------------------

template <double (*Tail)(const double*, double, bool)>
double countCdf(const double* p, double x) {
    // +inf is handled apart so the tail never sees an infinite k; any other x is floored, so
    // F(2.7) = F(2).
    if (x < 0.0) return 0.0;
    if (x == kInf) return 1.0;
    return Tail(p, std::floor(x), false);
}

template <double (*Tail)(const double*, double, bool)>
double countSurvival(const double* p, double x) {
    if (x < 0.0) return 1.0;
    if (x == kInf) return 0.0;
    return Tail(p, std::floor(x), true);
}

template <double (*Tail)(const double*, double, bool)>
double countLnCdf(const double* p, double x) {
    // The log of the computed tail: -inf wherever it is 0 or underflows, e.g. ln F at any x < 0.
    return std::log(countCdf<Tail>(p, x));
}

template <double (*Tail)(const double*, double, bool)>
double countLnSurvival(const double* p, double x) {
    return std::log(countSurvival<Tail>(p, x));
}

// ln of the mass at a whole x, -inf at any other x.  So far out that the
// terms of the log mass overflow (inf - inf), the mass is 0.
template <int32_t Family>
double countLnMass(const double* p, double x) {
    // The negated test also sends a NaN x to -inf.
    if (!(x >= 0.0 && x < kInf && x == std::floor(x))) return -kInf;
    const double lnMass = discreteLogPmfAt(Family, p, x);
    return std::isnan(lnMass) ? -kInf : lnMass;
}

template <int32_t Family>
double countMass(const double* p, double x) {
    return std::exp(countLnMass<Family>(p, x));
}

// The normal approximation mean + z sd, as a starting point of the search.
double nearQuantile(double mean, double variance, double u) {
    // For a Poisson with lambda = 4 and u = 0.5, z = 0 and the start is 4.
    const double k = std::floor(mean + standardNormalQuantile(u) * std::sqrt(variance));
    // Counts are not negative; any error left in the start is corrected by the search in
    // countQuantile.
    return k > 0.0 ? k : 0.0;
}

bool poissonValid(const double* p) { return discreteParamsValid(kFamilyPoisson, p); }
bool geometricValid(const double* p) { return discreteParamsValid(kFamilyGeometric, p); }
bool negBinomialValid(const double* p) { return discreteParamsValid(kFamilyNegBinomial, p); }
bool binomialValid(const double* p) { return discreteParamsValid(kFamilyBinomial, p); }

double poissonEstimate(const double* p, double u) { return nearQuantile(p[0], p[0], u); }
double geometricEstimate(const double* p, double u) {
    // Failures before the first success have mean q/p and variance q/p^2: 1 and 2 for p = 0.5.
    const double q = 1.0 - p[0];
    return nearQuantile(q / p[0], q / (p[0] * p[0]), u);
}
double negBinomialEstimate(const double* p, double u) {
    const double q = 1.0 - p[1];
    return nearQuantile(p[0] * q / p[1], p[0] * q / (p[1] * p[1]), u);
}
double binomialEstimate(const double* p, double u) {
    return nearQuantile(p[0] * p[1], p[0] * p[1] * (1.0 - p[1]), u);
}

// The support: 0 ... +inf, a single point where the law is degenerate, and
// 0 ... N for the binomial.
double zeroEnd(const double*) { return 0.0; }
// A degenerate law's single point is both ends, returned by quantileDist at u = 0 and 1 and used
// by countQuantile to cap its upward search.
double poissonUpperEnd(const double* p) { return p[0] == 0.0 ? 0.0 : kInf; }
double successUpperEnd(const double* p) { return p[0] == 1.0 ? 0.0 : kInf; }
double negBinomialUpperEnd(const double* p) { return p[1] == 1.0 ? 0.0 : kInf; }
// With p = 1 every trial succeeds, so all mass sits at N.
double binomialLowerEnd(const double* p) { return p[1] == 1.0 ? p[0] : 0.0; }
double binomialUpperEnd(const double* p) { return p[1] == 0.0 ? 0.0 : p[0]; }

// The fits over counts: n first, then the values.
template <class Fit>
int32_t fitCounts(const int32_t* n, const double* x, Fit fit) {
    const int32_t size = *n;
    // n is checked before any value is read.
    if (size < 1 || size > kMaxSampleSize) return -1;
    std::vector<int32_t> counts;
    if (!wholeCounts(size, x, counts)) return -1;
    return fit(size, counts.data());
}

// The Poisson variate of the engine for one mean.
struct PoissonCount {
    double lambda;
    int32_t operator()(MersenneTwister& engine) const { return poissonVariate(engine, lambda); }
};

// Inversion of the geometric law: the failures before the first success.
struct GeometricCount {
    double lnFailure;  // ln(1 - p), -inf for p = 1
    double value(double u) const {
        // For p = 0.5, u = 0.8: ln 0.2 / ln 0.5 is about 2.32, so k = 2.
        const double k = std::floor(std::log1p(-u) / lnFailure);
        // The negated test sends 0, -0 (u = 0, or p = 1 with a -inf divisor) and NaN to 0.
        if (!(k > 0.0)) return 0.0;
        return k < kLargestCount ? k : kLargestCount;
    }
};

}  // namespace

// The mass and its log fill the density slots; the other entries are the tails, their logs, the
// quantile start and the support ends.
const FamilyLaw kPoissonLaw = {SIMINPUT_FAMILY_POISSON,
                               "Poisson",
                               1,
                               {"lambda"},
                               poissonValid,
                               countCdf<poissonTail>,
                               countSurvival<poissonTail>,
                               countMass<kFamilyPoisson>,
                               countLnMass<kFamilyPoisson>,
                               countLnCdf<poissonTail>,
                               countLnSurvival<poissonTail>,
                               poissonEstimate,
                               zeroEnd,
                               poissonUpperEnd};

const FamilyLaw kGeometricLaw = {SIMINPUT_FAMILY_GEOMETRIC,
                                 "geometric",
                                 1,
                                 {"p"},
                                 geometricValid,
                                 countCdf<geometricTail>,
                                 countSurvival<geometricTail>,
                                 countMass<kFamilyGeometric>,
                                 countLnMass<kFamilyGeometric>,
                                 countLnCdf<geometricTail>,
                                 countLnSurvival<geometricTail>,
                                 geometricEstimate,
                                 zeroEnd,
                                 successUpperEnd};

const FamilyLaw kNegBinomialLaw = {SIMINPUT_FAMILY_NEG_BINOMIAL,
                                   "negative binomial",
                                   2,
                                   {"r", "p"},
                                   negBinomialValid,
                                   countCdf<negBinomialTail>,
                                   countSurvival<negBinomialTail>,
                                   countMass<kFamilyNegBinomial>,
                                   countLnMass<kFamilyNegBinomial>,
                                   countLnCdf<negBinomialTail>,
                                   countLnSurvival<negBinomialTail>,
                                   negBinomialEstimate,
                                   zeroEnd,
                                   negBinomialUpperEnd};

const FamilyLaw kBinomialLaw = {SIMINPUT_FAMILY_BINOMIAL,
                                "binomial",
                                2,
                                {"N", "p"},
                                binomialValid,
                                countCdf<binomialTail>,
                                countSurvival<binomialTail>,
                                countMass<kFamilyBinomial>,
                                countLnMass<kFamilyBinomial>,
                                countLnCdf<binomialTail>,
                                countLnSurvival<binomialTail>,
                                binomialEstimate,
                                binomialLowerEnd,
                                binomialUpperEnd};

bool isCountFamily(int32_t family) { return discreteParameterCount(family) > 0; }

bool wholeCounts(int32_t n, const double* x, std::vector<int32_t>& counts) {
    // On a rejected value false is returned with counts only partly filled.
    counts.resize(n);
    for (int32_t i = 0; i < n; ++i) {
        const double v = x[i];
        // 3.0 passes; 3.5, -1, 2^31 and NaN fail.
        if (!(v >= 0.0 && v <= kLargestCount && v == std::floor(v))) return false;
        counts[i] = static_cast<int32_t>(v);
    }
    return true;
}

double countQuantile(const FamilyLaw& law, const double* p, double u) {
    // reached(k) is false below the quantile and true from it on; above u = 1/2 it compares the
    // small upper tail with 1 - u, keeping precision a cdf near 1 would lose.
    const auto reached = [&](double k) {
        return u <= 0.5 ? law.cdf(p, k) >= u : law.survival(p, k) <= 1.0 - u;
    };
    const double top = law.upperEnd(p);
    double start = std::min(law.quantileEstimate(p, u), top);
    // std::min passes a NaN estimate through, so this catches it as well as +inf and restarts at
    // 0.
    if (!(start < kInf)) start = 0.0;
    // lo: not reached (-1 never is); hi: reached.
    double lo = start;
    double hi = start;
    // Reached at the start: step down by 1, 2, 4, ... until a point is not reached; below 0 the
    // sentinel -1 stands in, as no u in (0, 1) is reached there.
    if (reached(start)) {
        for (double step = 1.0;; step *= 2.0) {
            lo = hi - step;
            if (lo < 0.0) {
                lo = -1.0;
                break;
            }
            if (!reached(lo)) break;
            hi = lo;
        }
    } else {
        // Not reached: step up by doubling, capped at the top of the support, where both tests
        // hold.
        for (double step = 1.0;; step *= 2.0) {
            hi = std::min(lo + step, top);
            // Only a doubling past every finite double gives +inf.
            if (hi == kInf) return kInf;
            if (reached(hi)) break;
            lo = hi;
        }
    }
    // Bisection keeps lo unreached and hi reached, ending at hi = lo + 1. For lambda = 1, u = 0.5:
    // the start 1 is reached (F = 0.736), 0 is not (F = 0.368), so 1 is returned.
    while (hi - lo > 1.0) {
        const double mid = std::floor(lo + 0.5 * (hi - lo));
        // Where doubles lie more than 1 apart the floored midpoint can equal an end; the loop then
        // keeps the current hi.
        if (mid <= lo || mid >= hi) break;
        if (reached(mid)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

bool countGofStats(const FamilyLaw& law, const double* p, int32_t n, const double* x, double* stats) {
    std::vector<int32_t> counts;
    // stats is written only once the counts and chiSquareGof are both accepted.
    if (n < 1 || n > kMaxSampleSize || !wholeCounts(n, x, counts)) return false;
    ChiSquareResult result{};
    if (!chiSquareGof(law.code, p, n, counts.data(), result)) return false;
    stats[0] = result.statistic;
    stats[1] = result.degrees;
    // The chi-square test yields two values; the third slot is NaN.
    stats[2] = kNaN;
    return true;
}

int32_t poissonFit(const int32_t* n, const double* x, double* params) {
    return fitCounts(n, x, [&](int32_t size, const int32_t* counts) { return fitPoisson(size, counts, params[0]); });
}

int32_t geometricFit(const int32_t* n, const double* x, double* params) {
    return fitCounts(n, x,
                     [&](int32_t size, const int32_t* counts) { return fitGeometric(size, counts, params[0]); });
}

int32_t negBinomialFit(const int32_t* n, const double* x, double* params) {
    return fitCounts(n, x, [&](int32_t size, const int32_t* counts) {
        return fitNegBinomial(size, counts, params[0], params[1]);
    });
}

int32_t binomialFit(const int32_t* n, const double* x, double* params) {
    return fitCounts(n, x, [&](int32_t size, const int32_t* counts) {
        const double given = params[0];
        int32_t trials = 0;
        // N = 0 means the largest count, at least 1: counts {2, 5, 3} give 5, all zeros give 1.
        if (given == 0.0) {
            trials = std::max(1, *std::max_element(counts, counts + size));
        } else if (given >= 1.0 && given <= kLargestCount && given == std::floor(given)) {
            trials = static_cast<int32_t>(given);
        } else {
            return -1;
        }
        double success = 0.0;
        const int32_t code = fitBinomial(size, counts, trials, success);
        // success is fitted into a local, so params change only for a non-negative code.
        if (code >= 0) {
            params[0] = trials;
            params[1] = success;
        }
        return code;
    });
}

void drawCounts(MersenneTwister& engine, int32_t family, const double* p, int32_t count, double* out) {
    // An unknown family falls to default and writes nothing.
    switch (family) {
        case SIMINPUT_FAMILY_POISSON:
            fillFrom(engine, count, out, PoissonCount{p[0]});
            break;
        case SIMINPUT_FAMILY_GEOMETRIC:
            fillFrom(engine, count, out, GeometricCount{std::log1p(-p[0])});
            break;
        case SIMINPUT_FAMILY_NEG_BINOMIAL: {
            // BineMT's generator, its gamma mean given the real shape.
            NegativeBinomial mixture(1, p[1]);
            // Gamma shape r and scale (1 - p)/p give the Poisson a mean of r(1 - p)/p, the
            // negative binomial's mean.
            mixture.mean = Gamma(p[0], (1.0 - p[1]) / p[1]);
            fillFrom(engine, count, out, mixture);
            break;
        }
        case SIMINPUT_FAMILY_BINOMIAL:
            fillFrom(engine, count, out, Binomial(p[1], static_cast<int32_t>(p[0])));
            break;
        default:
            break;
    }
}

}  // namespace siminput
