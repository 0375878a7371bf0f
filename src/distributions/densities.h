// Densities that the likelihoods, the estimators and the fits share: the beta
// and triangular densities and the triangular log-likelihood over a sample.
#ifndef SIMINPUT_DISTRIBUTIONS_DENSITIES_H
#define SIMINPUT_DISTRIBUTIONS_DENSITIES_H

#include <cstdint>

namespace siminput {

// The log-likelihood of impossible parameters or sample points.
constexpr double INVALID_LL = -1e14;

// x^(a-1) (1-x)^(b-1) / B(a, b); 0 unless 0 < x < 1, a > 0 and b > 0.
double DensityBet(const double& x, const double& a, const double& b);

// Triangular density with minimum a, maximum b and mode c; 0 outside (a, b).
double DensityTri(const double& x, const double& a, const double& b, const double& c);

// Sum of ln DensityTri over x[0 .. n-1]; INVALID_LL for n <= 0 or as soon as
// a value has density 0.
double LogVTri(const int32_t& n, const double* x, const double& a, const double& b, const double& c);

}  // namespace siminput

#endif
