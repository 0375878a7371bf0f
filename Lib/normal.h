// The normal distribution function, by Hart's rational approximation (Hart et
// al., Computer Approximations, 1968) with a continued fraction for the far
// tail, and the normal density.
#ifndef SIMINPUT_LIB_NORMAL_H
#define SIMINPUT_LIB_NORMAL_H

#include <cmath>

namespace siminput {

// Phi((x - mu) / sigma); for sigma <= 0 the step of the point mass at mu.
inline double NorAc(const double& x, const double& mu, const double& sigma) {
    if (sigma <= 0.0) return x < mu ? 0.0 : 1.0;
    const double z = (x - mu) / sigma;
    const double b = std::fabs(z);
    double c;  // the tail probability Phi(-b)
    if (b > 37.0) {
        c = 0.0;
    } else {
        const double e = std::exp(-b * b / 2.0);
        if (b < 7.07106781186547) {
            const double p = (((((0.0352624965998911 * b + 0.700383064443688) * b + 6.37396220353165) * b +
                                 33.912866078383) * b + 112.079291497871) * b + 221.213596169931) * b +
                             220.206867912376;
            const double q = ((((((0.0883883476483184 * b + 1.75566716318264) * b + 16.064177579207) * b +
                                  86.7807322029461) * b + 296.564248779674) * b + 637.333633378831) * b +
                              793.826512519948) * b + 440.413735824752;
            c = e * p / q;
        } else {
            double k = b + 0.65;
            k = b + 4.0 / k;
            k = b + 3.0 / k;
            k = b + 2.0 / k;
            k = b + 1.0 / k;
            c = e / k / 2.506628274631;
        }
    }
    return z > 0.0 ? 1.0 - c : c;
}

inline double DensityNor(const double& x, const double& mu, const double& sigma) {
    const double z = (x - mu) / sigma;
    return std::exp(-z * z / 2.0) / std::sqrt(6.283185307179586 * sigma * sigma);
}

// P(Z > b) for a standard normal Z, both signs of b, to a few units in the
// last place down to the smallest subnormal: the complementary error function
// at b/sqrt(2), the rounding of that quotient corrected to first order (left
// alone it would cost up to b^2 units in the far tail).  The correction uses
// the tail's logarithmic derivative -(2t + 1/t) at t = b/sqrt(2) > 1.
inline double normalTail(const double& b) {
    constexpr double kSqrtHalf = 0.7071067811865476;        // 1/sqrt(2), rounded
    constexpr double kSqrtHalfLow = -4.833646656726457e-17;  // 1/sqrt(2) - kSqrtHalf
    const double t = b * kSqrtHalf;
    const double tail = 0.5 * std::erfc(t);
    if (!(t > 1.0) || tail == 0.0) return tail;
    const double lost = std::fma(b, kSqrtHalf, -t) + b * kSqrtHalfLow;  // b/sqrt(2) - t
    return tail * (1.0 - (2.0 * t + 1.0 / t) * lost);
}

// ln P(Z > b), finite for every finite b: below 0 through the other tail,
// log1p(-P(Z > -b)); then the logarithm of normalTail while the tail is a
// normal double; beyond b = 37 the Laplace expansion
// ln(phi(b)/b) + ln(1 - 1/b^2 + 3/b^4 - 15/b^6 + ...), whose tenth term is
// below 1e-22 there.
inline double lnNormalTail(const double& b) {
    constexpr double kLnSqrt2Pi = 0.9189385332046728;  // ln sqrt(2 pi)
    if (b < 0.0) return std::log1p(-normalTail(-b));
    if (!(b >= 37.0)) return std::log(normalTail(b));
    const double r = 1.0 / (b * b);
    double term = 1.0;
    double s = 0.0;
    for (int k = 1; k <= 10; ++k) {
        term = -term * (2 * k - 1) * r;
        s = s + term;
    }
    return -0.5 * b * b - std::log(b) - kLnSqrt2Pi + std::log1p(s);
}

}  // namespace siminput

#endif
