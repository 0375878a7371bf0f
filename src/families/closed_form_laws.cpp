// The laws whose quantiles have closed forms: the two-parameter exponential
// (location, rate), the uniform (lower, upper), the three-parameter Weibull
// (location, shape, rate), the triangular (minimum, maximum, mode) and the
// smallest extreme value (location, scale).  The
// tails near zero come from expm1 and from the distance to the nearer end,
// never from 1 - F.
#include <cmath>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "distributions/family_functions.h"
#include "families/family_laws.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr double kInf = kInfinity;

// ln(1 - e^-t) for t > 0: through expm1 below ln 2, through log1p above.
double lnOneMinusExpMinus(double t) { return t < 0.693 ? std::log(-std::expm1(-t)) : std::log1p(-std::exp(-t)); }

// ---- Exponential: p = (location m, rate lambda) ------------------------------

bool exponentialValid(const double* p) { return p[1] > 0.0; }

double exponentialCdf(const double* p, double x) {
    const double y = x - p[0];
    return y <= 0.0 ? 0.0 : -std::expm1(-p[1] * y);
}

double exponentialSurvival(const double* p, double x) {
    const double y = x - p[0];
    return y <= 0.0 ? 1.0 : std::exp(-p[1] * y);
}

double exponentialPdf(const double* p, double x) {
    const double y = x - p[0];
    return y < 0.0 ? 0.0 : p[1] * std::exp(-p[1] * y);
}

double exponentialLnPdf(const double* p, double x) {
    const double y = x - p[0];
    return y < 0.0 ? -kInf : std::log(p[1]) - p[1] * y;
}

double exponentialLnCdf(const double* p, double x) {
    const double y = x - p[0];
    if (y <= 0.0) return -kInf;
    const double t = p[1] * y;
    // Near the location 1 - e^-t = t (1 - t/2 + ...), and t itself may
    // have underflowed.
    if (t < 1e-10) return std::log(p[1]) + std::log(y) - 0.5 * t;
    return lnOneMinusExpMinus(t);
}

double exponentialLnSurvival(const double* p, double x) {
    const double y = x - p[0];
    return y <= 0.0 ? 0.0 : -p[1] * y;
}

// -ln(1 - u), with 1 - u exact from u = 1/2 up.
double exponentialStandardQuantile(double u) { return u <= 0.5 ? -std::log1p(-u) : -std::log(1.0 - u); }

double exponentialQuantile(const double* p, double u) { return p[0] + exponentialStandardQuantile(u) / p[1]; }


// ---- Uniform: p = (lower a, upper b) ---------------------------------------------

bool uniformValid(const double* p) { return p[1] > p[0] && std::isfinite(p[1] - p[0]); }

double uniformCdf(const double* p, double x) {
    if (x <= p[0]) return 0.0;
    if (x >= p[1]) return 1.0;
    return (x - p[0]) / (p[1] - p[0]);
}

double uniformSurvival(const double* p, double x) {
    if (x <= p[0]) return 1.0;
    if (x >= p[1]) return 0.0;
    return (p[1] - x) / (p[1] - p[0]);
}

double uniformPdf(const double* p, double x) { return x >= p[0] && x <= p[1] ? 1.0 / (p[1] - p[0]) : 0.0; }

double uniformLnPdf(const double* p, double x) { return x >= p[0] && x <= p[1] ? -std::log(p[1] - p[0]) : -kInf; }

double uniformLnCdf(const double* p, double x) {
    if (x <= p[0]) return -kInf;
    if (x >= p[1]) return 0.0;
    return lnTail(uniformCdf(p, x), uniformSurvival(p, x),
                  [&] { return std::log(x - p[0]) - std::log(p[1] - p[0]); });
}

double uniformLnSurvival(const double* p, double x) {
    if (x <= p[0]) return 0.0;
    if (x >= p[1]) return -kInf;
    return lnTail(uniformSurvival(p, x), uniformCdf(p, x),
                  [&] { return std::log(p[1] - x) - std::log(p[1] - p[0]); });
}

double uniformQuantile(const double* p, double u) {
    const double w = p[1] - p[0];
    return u <= 0.5 ? p[0] + u * w : p[1] - (1.0 - u) * w;
}


// ---- Weibull: p = (location m, shape k, rate lambda) -----------------------------

bool weibullValid(const double* p) { return p[1] > 0.0 && p[2] > 0.0; }

// (lambda y)^k and its logarithm for y > 0, also where lambda y underflows.
struct WeibullPower {
    double lnBase;  // ln(lambda y)
    double power;   // (lambda y)^k
};

WeibullPower weibullPower(const double* p, double y) {
    const double base = p[2] * y;
    if (base >= kSmallestPlainTail) return {std::log(base), std::pow(base, p[1])};
    const double lnBase = std::log(p[2]) + std::log(y);
    return {lnBase, std::exp(p[1] * lnBase)};
}

double weibullCdf(const double* p, double x) {
    const double y = x - p[0];
    return y <= 0.0 ? 0.0 : -std::expm1(-weibullPower(p, y).power);
}

double weibullSurvival(const double* p, double x) {
    const double y = x - p[0];
    return y <= 0.0 ? 1.0 : std::exp(-weibullPower(p, y).power);
}

// ln of the density at y = x - m > 0: ln(k lambda) + (k - 1) ln(lambda y)
// - (lambda y)^k.
double weibullLnDensityAbove(const double* p, double y) {
    const double k = p[1];
    const WeibullPower w = weibullPower(p, y);
    return std::log(k) + std::log(p[2]) + (k - 1.0) * w.lnBase - w.power;
}

double weibullPdf(const double* p, double x) {
    const double y = x - p[0];
    const double k = p[1];
    if (y < 0.0) return 0.0;
    if (y == 0.0) return k < 1.0 ? kInf : (k == 1.0 ? p[2] : 0.0);
    return std::exp(weibullLnDensityAbove(p, y));
}

double weibullLnPdf(const double* p, double x) {
    const double y = x - p[0];
    const double k = p[1];
    if (y < 0.0) return -kInf;
    if (y == 0.0) return k < 1.0 ? kInf : (k == 1.0 ? std::log(p[2]) : -kInf);
    return weibullLnDensityAbove(p, y);
}

double weibullLnCdf(const double* p, double x) {
    const double y = x - p[0];
    if (y <= 0.0) return -kInf;
    const WeibullPower w = weibullPower(p, y);
    if (w.power < 1e-10) return p[1] * w.lnBase - 0.5 * w.power;
    return lnOneMinusExpMinus(w.power);
}

double weibullLnSurvival(const double* p, double x) {
    const double y = x - p[0];
    return y <= 0.0 ? 0.0 : -weibullPower(p, y).power;
}

double weibullQuantile(const double* p, double u) {
    return p[0] + std::pow(exponentialStandardQuantile(u), 1.0 / p[1]) / p[2];
}

// ---- Triangular: p = (minimum a, maximum b, mode c) ------------------------------

bool triangularValid(const double* p) {
    return p[1] > p[0] && p[2] >= p[0] && p[2] <= p[1] && std::isfinite(p[1] - p[0]);
}

// The left piece (x below the mode) holds (x - a)^2 / ((b - a)(c - a)) of
// the mass below x, the right piece (b - x)^2 / ((b - a)(b - c)) above it.
// Across the mode each tail is the mass of the other piece plus a product of
// positive ratios, so neither is formed as 1 minus the other (with the mode
// near an end, 1 - (b - x)^2 / ... lost the digits of a small F).  Every
// factor is a ratio of distances, which cannot overflow however wide the
// triangle.
double triangularCdf(const double* p, double x) {
    const double a = p[0], b = p[1], c = p[2];
    if (x <= a) return 0.0;
    if (x >= b) return 1.0;
    if (c > x) return (x - a) / (b - a) * ((x - a) / (c - a));
    return (c - a) / (b - a) + (x - c) / (b - a) * ((b - x) / (b - c) + 1.0);
}

double triangularSurvival(const double* p, double x) {
    const double a = p[0], b = p[1], c = p[2];
    if (x <= a) return 1.0;
    if (x >= b) return 0.0;
    if (c > x) return (b - c) / (b - a) + (c - x) / (b - a) * ((x - a) / (c - a) + 1.0);
    return (b - x) / (b - a) * ((b - x) / (b - c));
}

double triangularPdf(const double* p, double x) { return DensityTri(x, p[0], p[1], p[2]); }

// The density is a ratio of distances, which underflows only where it is 0.
double triangularLnPdf(const double* p, double x) { return std::log(triangularPdf(p, x)); }

double triangularLnCdf(const double* p, double x) {
    const double a = p[0], b = p[1], c = p[2];
    if (x <= a) return -kInf;
    if (x >= b) return 0.0;
    return lnTail(triangularCdf(p, x), triangularSurvival(p, x), [&] {
        if (c > x) return 2.0 * std::log(x - a) - std::log(b - a) - std::log(c - a);
        return std::log(triangularCdf(p, x));
    });
}

double triangularLnSurvival(const double* p, double x) {
    const double a = p[0], b = p[1], c = p[2];
    if (x <= a) return 0.0;
    if (x >= b) return -kInf;
    return lnTail(triangularSurvival(p, x), triangularCdf(p, x), [&] {
        if (c > x) return std::log(triangularSurvival(p, x));
        return 2.0 * std::log(b - x) - std::log(b - a) - std::log(b - c);
    });
}

double triangularQuantile(const double* p, double u) {
    const double a = p[0], b = p[1], c = p[2];
    const double w = b - a;
    if (u * w < c - a) return a + std::sqrt(u * w * (c - a));
    return b - std::sqrt((1.0 - u) * w * (b - c));
}


// ---- Smallest extreme value: p = (location m, scale s) ---------------------------
// With z = (x - m)/s and t = e^z, S(x) = e^-t: the law of m + s ln E for a
// unit exponential E, each tail the exponential's at t.

bool sevValid(const double* p) { return p[1] > 0.0; }

double sevPower(const double* p, double x) { return std::exp((x - p[0]) / p[1]); }

double sevCdf(const double* p, double x) { return -std::expm1(-sevPower(p, x)); }

double sevSurvival(const double* p, double x) { return std::exp(-sevPower(p, x)); }

// ln of the density times the scale, z - e^z.
double sevLnScaledDensity(const double* p, double x) {
    const double z = (x - p[0]) / p[1];
    return z - std::exp(z);
}

double sevPdf(const double* p, double x) { return std::exp(sevLnScaledDensity(p, x)) / p[1]; }

double sevLnPdf(const double* p, double x) { return sevLnScaledDensity(p, x) - std::log(p[1]); }

double sevLnCdf(const double* p, double x) {
    const double z = (x - p[0]) / p[1];
    const double t = std::exp(z);
    // ln(1 - e^-t) = ln t - t/2 + ... far in the lower tail, where t may
    // have underflowed while z has not.
    if (t < 1e-10) return z - 0.5 * t;
    return lnOneMinusExpMinus(t);
}

double sevLnSurvival(const double* p, double x) { return -sevPower(p, x); }

double sevQuantile(const double* p, double u) { return p[0] + p[1] * std::log(exponentialStandardQuantile(u)); }

}  // namespace

const FamilyLaw kExponentialLaw{SIMINPUT_FAMILY_EXPONENTIAL,
                                "exponential",
                                2,
                                {"location", "rate"},
                                exponentialValid,
                                exponentialCdf,
                                exponentialSurvival,
                                exponentialPdf,
                                exponentialLnPdf,
                                exponentialLnCdf,
                                exponentialLnSurvival,
                                exponentialQuantile,
                                parameterEnd<0>,
                                noUpperEnd};

const FamilyLaw kUniformLaw{SIMINPUT_FAMILY_UNIFORM,
                            "uniform",
                            2,
                            {"lower", "upper"},
                            uniformValid,
                            uniformCdf,
                            uniformSurvival,
                            uniformPdf,
                            uniformLnPdf,
                            uniformLnCdf,
                            uniformLnSurvival,
                            uniformQuantile,
                            parameterEnd<0>,
                            parameterEnd<1>};

const FamilyLaw kWeibullLaw{SIMINPUT_FAMILY_WEIBULL,
                            "Weibull",
                            3,
                            {"location", "shape", "rate"},
                            weibullValid,
                            weibullCdf,
                            weibullSurvival,
                            weibullPdf,
                            weibullLnPdf,
                            weibullLnCdf,
                            weibullLnSurvival,
                            weibullQuantile,
                            parameterEnd<0>,
                            noUpperEnd};

const FamilyLaw kTriangularLaw{SIMINPUT_FAMILY_TRIANGULAR,
                               "triangular",
                               3,
                               {"minimum", "maximum", "mode"},
                               triangularValid,
                               triangularCdf,
                               triangularSurvival,
                               triangularPdf,
                               triangularLnPdf,
                               triangularLnCdf,
                               triangularLnSurvival,
                               triangularQuantile,
                               parameterEnd<0>,
                               parameterEnd<1>};

const FamilyLaw kSevLaw{SIMINPUT_FAMILY_SEV,
                        "smallest extreme value",
                        2,
                        {"location", "scale"},
                        sevValid,
                        sevCdf,
                        sevSurvival,
                        sevPdf,
                        sevLnPdf,
                        sevLnCdf,
                        sevLnSurvival,
                        sevQuantile,
                        noLowerEnd,
                        noUpperEnd};

}  // namespace siminput
