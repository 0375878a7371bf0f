// The laws built on the incomplete gamma and beta functions: the
// three-parameter gamma (location, shape, scale) and the four-parameter beta
// (minimum, range, two shapes).  Each tail comes from its own side of the
// incomplete function, and the quantile from Newton steps on the logarithm
// of the tail it targets, started from the Wilson-Hilferty approximation or
// the leading term of the tail (whichever is nearer) for the gamma, and from
// the normal approximation or the leading term for the beta.
#include <cmath>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "families/family_laws.h"
#include "families/quantile_search.h"
#include "fungammabeta.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr double kInf = kInfinity;

// ---- Gamma: p = (location m, shape alpha, scale beta) ----------------------------

bool gammaValid(const double* p) { return p[1] > 0.0 && p[2] > 0.0; }

// x in units of the scale above the location.
double gammaStandard(const double* p, double x) { return (x - p[0]) / p[2]; }

double gammaCdf(const double* p, double x) {
    const double t = gammaStandard(p, x);
    return t <= 0.0 ? 0.0 : IncompleteGamma().lowerTail(p[1], t);
}

double gammaSurvival(const double* p, double x) {
    const double t = gammaStandard(p, x);
    return t <= 0.0 ? 1.0 : IncompleteGamma().upperTail(p[1], t);
}

double gammaLnCdf(const double* p, double x) {
    const double t = gammaStandard(p, x);
    return t <= 0.0 ? -kInf : IncompleteGamma().lnLowerTail(p[1], t);
}

double gammaLnSurvival(const double* p, double x) {
    const double t = gammaStandard(p, x);
    return t <= 0.0 ? 0.0 : IncompleteGamma().lnUpperTail(p[1], t);
}

// ln of the standard density t^(alpha-1) e^-t / Gamma(alpha): as written
// for small shapes (where alpha ln t - ln t would lose the digits of
// (alpha - 1) ln t), from the tails' prefactor for large ones.
double gammaLnStandardDensity(double alpha, double t) {
    if (alpha < kStablePrefactorShape) return (alpha - 1.0) * std::log(t) - t - gammln(alpha);
    return IncompleteGamma::lnTailPrefactor(alpha, t) - std::log(t);
}

double gammaPdf(const double* p, double x) {
    const double alpha = p[1];
    const double t = gammaStandard(p, x);
    if (t < 0.0) return 0.0;
    if (t == 0.0) return alpha < 1.0 ? kInf : (alpha == 1.0 ? 1.0 / p[2] : 0.0);
    return std::exp(gammaLnStandardDensity(alpha, t)) / p[2];
}

double gammaLnPdf(const double* p, double x) {
    const double alpha = p[1];
    const double t = gammaStandard(p, x);
    if (t < 0.0) return -kInf;
    if (t == 0.0) return alpha < 1.0 ? kInf : (alpha == 1.0 ? -std::log(p[2]) : -kInf);
    return gammaLnStandardDensity(alpha, t) - std::log(p[2]);
}

double gammaQuantile(const double* p, double u) {
    const double alpha = p[1];
    const bool upper = u > 0.5;
    const double lnTarget = upper ? std::log(1.0 - u) : std::log(u);
    // Wilson-Hilferty: (t/alpha)^(1/3) is nearly normal with mean 1 - c and
    // variance c, c = 1/(9 alpha).  Below it the lower tail's leading term
    // t^alpha / Gamma(alpha + 1), which bounds the quantile from below.
    const double c = 1.0 / (9.0 * alpha);
    const double cube = 1.0 - c + standardNormalQuantile(u) * std::sqrt(c);
    const double wilsonHilferty = cube > 0.0 ? alpha * cube * cube * cube : 0.0;
    double t = wilsonHilferty;
    if (!upper) t = Max(t, std::exp((lnTarget + gammln(alpha + 1.0)) / alpha));
    if (!(t > 0.0)) t = alpha;
    IncompleteGamma gamma;
    t = newtonOnTail([&](double s) { return gamma.tail(alpha, s, upper, true); },
                     [&](double s) { return gammaLnStandardDensity(alpha, s); }, lnTarget, upper, 0.0, kInf, t);
    return p[0] + p[2] * t;
}


// ---- Beta: p = (minimum m, range M, alpha, beta) ----------------------------------

bool betaValid(const double* p) { return p[1] > 0.0 && p[2] > 0.0 && p[3] > 0.0; }

// x as a fraction of the range above the minimum, and the fraction left to
// the upper end (M - (x - m))/M, as the fits form it.
struct BetaPoint {
    double z;
    double zc;
};

BetaPoint betaPoint(const double* p, double x) {
    const double d = x - p[0];
    return {d / p[1], (p[1] - d) / p[1]};
}

double betaCdf(const double* p, double x) {
    const BetaPoint b = betaPoint(p, x);
    if (b.z <= 0.0) return 0.0;
    if (b.zc <= 0.0) return 1.0;
    return IncompleteBeta().lowerTail(p[2], p[3], b.z, b.zc);
}

double betaSurvival(const double* p, double x) {
    const BetaPoint b = betaPoint(p, x);
    if (b.z <= 0.0) return 1.0;
    if (b.zc <= 0.0) return 0.0;
    return IncompleteBeta().upperTail(p[2], p[3], b.z, b.zc);
}

double betaLnCdf(const double* p, double x) {
    const BetaPoint b = betaPoint(p, x);
    if (b.z <= 0.0) return -kInf;
    if (b.zc <= 0.0) return 0.0;
    return IncompleteBeta().lnLowerTail(p[2], p[3], b.z, b.zc);
}

double betaLnSurvival(const double* p, double x) {
    const BetaPoint b = betaPoint(p, x);
    if (b.z <= 0.0) return 0.0;
    if (b.zc <= 0.0) return -kInf;
    return IncompleteBeta().lnUpperTail(p[2], p[3], b.z, b.zc);
}

// ln of the standard density z^(a-1) (1-z)^(b-1) / B(a, b).
double betaLnStandardDensity(double a, double b, double z, double zc) {
    return IncompleteBeta::lnTailPrefactor(a, b, z, zc) - std::log(z) - std::log(zc);
}

// The density is 0 at the ends themselves, whatever the shapes.
double betaPdf(const double* p, double x) {
    const BetaPoint b = betaPoint(p, x);
    if (b.z <= 0.0 || b.zc <= 0.0) return 0.0;
    return std::exp(betaLnStandardDensity(p[2], p[3], b.z, b.zc)) / p[1];
}

double betaLnPdf(const double* p, double x) {
    const BetaPoint b = betaPoint(p, x);
    if (b.z <= 0.0 || b.zc <= 0.0) return -kInf;
    return betaLnStandardDensity(p[2], p[3], b.z, b.zc) - std::log(p[1]);
}

// The w in (0, 1) with I_w(a, b) = e^lnTarget, lnTarget at most ln 1/2: the
// quantile of the lower half, or, with the shapes exchanged, the distance of
// an upper quantile below the upper end.
double betaLowerQuantile(double a, double b, double lnTarget) {
    // Leading term of the lower tail w^a / (a B(a, b)), a lower bound, and
    // the normal approximation about the mean.
    const double leading = std::exp((lnTarget + std::log(a) + betaln(a, b)) / a);
    const double n = a + b;
    const double normal = a / n + standardNormalQuantile(std::exp(lnTarget)) * std::sqrt(a * b / (n * n * (n + 1.0)));
    double w = leading;
    if (normal > w && normal < 1.0) w = normal;
    if (!(w > 0.0 && w < 1.0)) w = 0.5;
    IncompleteBeta beta;
    return newtonOnTail([&](double s) { return beta.lnLowerTail(a, b, s, 1.0 - s); },
                        [&](double s) { return betaLnStandardDensity(a, b, s, 1.0 - s); }, lnTarget, false, 0.0,
                        1.0, w);
}

double betaQuantile(const double* p, double u) {
    if (u <= 0.5) return p[0] + p[1] * betaLowerQuantile(p[2], p[3], std::log(u));
    return (p[0] + p[1]) - p[1] * betaLowerQuantile(p[3], p[2], std::log(1.0 - u));
}

double betaUpper(const double* p) { return p[0] + p[1]; }

}  // namespace

const FamilyLaw kGammaLaw{SIMINPUT_FAMILY_GAMMA,
                          "gamma",
                          3,
                          {"location", "shape", "scale"},
                          gammaValid,
                          gammaCdf,
                          gammaSurvival,
                          gammaPdf,
                          gammaLnPdf,
                          gammaLnCdf,
                          gammaLnSurvival,
                          gammaQuantile,
                          parameterEnd<0>,
                          noUpperEnd};

const FamilyLaw kBetaLaw{SIMINPUT_FAMILY_BETA,
                         "beta",
                         4,
                         {"minimum", "range", "alpha", "beta"},
                         betaValid,
                         betaCdf,
                         betaSurvival,
                         betaPdf,
                         betaLnPdf,
                         betaLnCdf,
                         betaLnSurvival,
                         betaQuantile,
                         parameterEnd<0>,
                         betaUpper};

}  // namespace siminput
