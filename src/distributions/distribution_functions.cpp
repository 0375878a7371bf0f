// Distribution functions of the beta, chi-square, gamma, Johnson SU,
// triangular and Weibull families and the gamma density, over the incomplete
// gamma and beta functions and the normal distribution function.
#include <cmath>

#include "distributions/family_functions.h"
#include "core/boundary.h"
#include "fungammabeta.h"
#include "normal.h"

namespace siminput {

double betaAc(const double& x, const double& a, const double& b) {
    if (x <= 0.0 || a <= 0.0 || b <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    IncompleteBeta beta;
    return beta.betai(a, b, x);
}

double chiAc(const double& x, const double& k) {
    if (x <= 0.0 || k <= 0.0) return 0.0;
    const double shape = k / 2.0;
    const double scale = 2.0;
    return gammaAc(x, shape, scale);
}

double gammaAc(const double& x, const double& shape, const double& scale) {
    if (x <= 0.0 || shape <= 0.0 || scale <= 0.0) return 0.0;
    IncompleteGamma gama;
    return gama.gammp(shape, x / scale);
}

double johUAc(const double& x, const double& m, const double& s) {
    const double y = std::log(x + std::sqrt(1.0 + x * x));  // asinh x
    return NorAc(y, m, s);
}

double triAc(const double& x, const double& a, const double& b, const double& c) {
    if (a > x) return 0.0;
    if (c > x) return (x - a) * (x - a) / ((b - a) * (c - a));
    if (b > x) return 1.0 - (b - x) * (b - x) / ((b - a) * (b - c));
    return 1.0;
}

double weibullAc(const double& x, const double& shape, const double& rate) {
    if (x <= 0.0 || shape <= 0.0 || rate <= 0.0) return 0.0;
    // pow(1, NaN) is 1, so at rate * x = 1 a NaN shape would give 1 - exp(-1)
    // where every other NaN argument gives NaN.
    if (std::isnan(shape)) return shape;
    // -expm1(-t) keeps the lower tail's digits, where 1 - exp(-t) rounds t
    // below 1e-16 to 0.
    return -std::expm1(-std::pow(rate * x, shape));
}

double densityGam(const double& x, const double& shape, const double& scale) {
    if (x <= 0.0 || shape <= 0.0 || scale <= 0.0) return 0.0;
    return std::pow(x, shape - 1.0) * std::exp(-x / scale - gammln(shape)) * std::pow(scale, -shape);
}

}  // namespace siminput

SIMINPUT_EXPORT double BetaAc(const double* x, const double* a, const double* b) {
    return siminput::guarded([&] { return siminput::betaAc(*x, *a, *b); });
}

SIMINPUT_EXPORT double ChiAc(const double* x, const double* k) {
    return siminput::guarded([&] { return siminput::chiAc(*x, *k); });
}

SIMINPUT_EXPORT double GammaAc(const double* x, const double* k, const double* theta) {
    return siminput::guarded([&] { return siminput::gammaAc(*x, *k, *theta); });
}

SIMINPUT_EXPORT double JohUAc(const double* x, const double* m, const double* s) {
    return siminput::guarded([&] { return siminput::johUAc(*x, *m, *s); });
}

SIMINPUT_EXPORT double TriAc(const double* x, const double* a, const double* b, const double* c) {
    return siminput::guarded([&] { return siminput::triAc(*x, *a, *b, *c); });
}

SIMINPUT_EXPORT double WeibullAc(const double* x, const double* k, const double* lambda) {
    return siminput::guarded([&] { return siminput::weibullAc(*x, *k, *lambda); });
}

SIMINPUT_EXPORT double DensityGam(const double* x, const double* k, const double* theta) {
    return siminput::guarded([&] { return siminput::densityGam(*x, *k, *theta); });
}
