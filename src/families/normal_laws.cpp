// The laws built on the standard normal: the normal (mean, variance), the
// three-parameter lognormal (mu, sigma, shift), the Johnson SB (mu, sigma,
// shift, range) and the Johnson SU (mu, sigma, shift, scale).  Each maps x
// to a standard normal z; both tails are the normal tail at -z and z
// (complementary error function, Laplace expansion beyond underflow), and
// the quantile maps the standard normal quantile back.
#include <cmath>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "families/family_laws.h"
#include "families/quantile_search.h"
#include "normal.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr double kInf = kInfinity;
constexpr double kLnSqrt2Pi = 0.9189385332046728;  // ln sqrt(2 pi)

// ln of the density of x whose standard normal image is z = (t(x) -
// mu)/sigma, with ln |dt/dx| = lnJacobian.  The density is its one
// exponential, so that a tiny normal density and a huge Jacobian do not
// meet as 0 times infinity.
double lnTransformedDensity(double z, double sigma, double lnJacobian) {
    return -0.5 * z * z - std::log(sigma) - kLnSqrt2Pi + lnJacobian;
}

// ---- The four maps to z -----------------------------------------------------

// Normal: p = (mean, variance).
double normalZ(const double* p, double x) { return (x - p[0]) / std::sqrt(p[1]); }

// Lognormal: p = (mu, sigma, shift); ln(x - shift) is normal.
double lognormalZ(const double* p, double x) {
    const double y = x - p[2];
    return y <= 0.0 ? -kInf : (std::log(y) - p[0]) / p[1];
}

// Johnson SB: p = (mu, sigma, shift, range); ln((x - shift)/(shift + range -
// x)) is normal.  The distance to the upper end is range - (x - shift), as
// the fits form it.
struct JohnsonSBPoint {
    double below;  // x - shift
    double above;  // shift + range - x
    double logit;  // ln(below / above)
};

JohnsonSBPoint johnsonSBPoint(const double* p, double x) {
    const double below = x - p[2];
    const double above = p[3] - below;
    const double ratio = below / above;
    const double logit = ratio >= kSmallestPlainTail && ratio < kInf ? std::log(ratio) : std::log(below) - std::log(above);
    return {below, above, logit};
}

double johnsonSBZ(const double* p, double x) {
    const JohnsonSBPoint point = johnsonSBPoint(p, x);
    if (point.below <= 0.0) return -kInf;
    if (point.above <= 0.0) return kInf;
    return (point.logit - p[0]) / p[1];
}

// Johnson SU: p = (mu, sigma, shift, scale); asinh((x - shift)/scale) is
// normal.  asinh itself keeps the lower tail (ln(v + sqrt(1 + v^2)) loses it
// for negative v).
double johnsonSUZ(const double* p, double x) { return (std::asinh((x - p[2]) / p[3]) - p[0]) / p[1]; }

// ---- Tails through z -----------------------------------------------------------

template <double (*Z)(const double*, double)>
double normalBasedCdf(const double* p, double x) {
    return normalTail(-Z(p, x));
}

template <double (*Z)(const double*, double)>
double normalBasedSurvival(const double* p, double x) {
    return normalTail(Z(p, x));
}

template <double (*Z)(const double*, double)>
double normalBasedLnCdf(const double* p, double x) {
    return lnNormalTail(-Z(p, x));
}

template <double (*Z)(const double*, double)>
double normalBasedLnSurvival(const double* p, double x) {
    return lnNormalTail(Z(p, x));
}

// ---- Densities -------------------------------------------------------------------

double normalPdf(const double* p, double x) { return DensityNor(x, p[0], std::sqrt(p[1])); }

// -z^2/2 - ln(2 pi variance)/2.
double normalLnPdf(const double* p, double x) {
    const double z = normalZ(p, x);
    return -0.5 * z * z - 0.5 * std::log(p[1]) - kLnSqrt2Pi;
}

// The lognormal, Johnson SB and SU densities through their logarithms: the
// density is the exponential of the law's `LnDensity`, -inf outside the
// support.
template <double (*LnDensity)(const double*, double)>
double expOf(const double* p, double x) {
    return std::exp(LnDensity(p, x));
}

double lognormalLnPdf(const double* p, double x) {
    const double y = x - p[2];
    return y <= 0.0 ? -kInf : lnTransformedDensity(lognormalZ(p, x), p[1], -std::log(y));
}

double johnsonSBLnPdf(const double* p, double x) {
    const JohnsonSBPoint point = johnsonSBPoint(p, x);
    if (point.below <= 0.0 || point.above <= 0.0) return -kInf;
    const double z = (point.logit - p[0]) / p[1];
    return lnTransformedDensity(z, p[1], std::log(p[3]) - std::log(point.below) - std::log(point.above));
}

double johnsonSULnPdf(const double* p, double x) {
    return lnTransformedDensity(johnsonSUZ(p, x), p[1], -std::log(std::hypot(x - p[2], p[3])));
}

// ---- Quantiles --------------------------------------------------------------------

double normalQuantile(const double* p, double u) { return p[0] + std::sqrt(p[1]) * standardNormalQuantile(u); }

double lognormalQuantile(const double* p, double u) {
    return p[2] + std::exp(p[0] + p[1] * standardNormalQuantile(u));
}

// shift + range / (1 + e^-s), taken from the nearer end.
double johnsonSBQuantile(const double* p, double u) {
    const double s = p[0] + p[1] * standardNormalQuantile(u);
    if (s <= 0.0) return p[2] + p[3] / (1.0 + std::exp(-s));
    return (p[2] + p[3]) - p[3] / (1.0 + std::exp(s));
}

double johnsonSUQuantile(const double* p, double u) {
    return p[2] + p[3] * std::sinh(p[0] + p[1] * standardNormalQuantile(u));
}

// ---- Parameters and supports -------------------------------------------------------

// The variance of the normal, sigma of the others, and the range or scale of
// the Johnson laws are positive.
bool secondPositive(const double* p) { return p[1] > 0.0; }
bool secondAndFourthPositive(const double* p) { return p[1] > 0.0 && p[3] > 0.0; }

double johnsonSBUpper(const double* p) { return p[2] + p[3]; }

}  // namespace

const FamilyLaw kNormalLaw{SIMINPUT_FAMILY_NORMAL,
                           "normal",
                           2,
                           {"mean", "variance"},
                           secondPositive,
                           normalBasedCdf<normalZ>,
                           normalBasedSurvival<normalZ>,
                           normalPdf,
                           normalLnPdf,
                           normalBasedLnCdf<normalZ>,
                           normalBasedLnSurvival<normalZ>,
                           normalQuantile,
                           noLowerEnd,
                           noUpperEnd};

const FamilyLaw kLognormalLaw{SIMINPUT_FAMILY_LOGNORMAL,
                              "lognormal",
                              3,
                              {"mu", "sigma", "shift"},
                              secondPositive,
                              normalBasedCdf<lognormalZ>,
                              normalBasedSurvival<lognormalZ>,
                              expOf<lognormalLnPdf>,
                              lognormalLnPdf,
                              normalBasedLnCdf<lognormalZ>,
                              normalBasedLnSurvival<lognormalZ>,
                              lognormalQuantile,
                              parameterEnd<2>,
                              noUpperEnd};

const FamilyLaw kJohnsonSBLaw{SIMINPUT_FAMILY_JOHNSON_SB,
                              "Johnson SB",
                              4,
                              {"mu", "sigma", "shift", "range"},
                              secondAndFourthPositive,
                              normalBasedCdf<johnsonSBZ>,
                              normalBasedSurvival<johnsonSBZ>,
                              expOf<johnsonSBLnPdf>,
                              johnsonSBLnPdf,
                              normalBasedLnCdf<johnsonSBZ>,
                              normalBasedLnSurvival<johnsonSBZ>,
                              johnsonSBQuantile,
                              parameterEnd<2>,
                              johnsonSBUpper};

const FamilyLaw kJohnsonSULaw{SIMINPUT_FAMILY_JOHNSON_SU,
                              "Johnson SU",
                              4,
                              {"mu", "sigma", "shift", "scale"},
                              secondAndFourthPositive,
                              normalBasedCdf<johnsonSUZ>,
                              normalBasedSurvival<johnsonSUZ>,
                              expOf<johnsonSULnPdf>,
                              johnsonSULnPdf,
                              normalBasedLnCdf<johnsonSUZ>,
                              normalBasedLnSurvival<johnsonSUZ>,
                              johnsonSUQuantile,
                              noLowerEnd,
                              noUpperEnd};

}  // namespace siminput
