// Goodness of fit: the Kolmogorov-Smirnov statistic and its exact null
// distribution (Marsaglia, Tsang and Wang 2003), the Anderson-Darling null
// distribution (Marsaglia and Marsaglia 2004) and the Cramer-von Mises
// statistic.  F is the fitted distribution function at the sample values in
// ascending order; nothing here sorts or validates it.
#ifndef SIMINPUT_DISTRIBUTIONS_GOODNESS_OF_FIT_H
#define SIMINPUT_DISTRIBUTIONS_GOODNESS_OF_FIT_H

#include <cstdint>

namespace siminput {

// D_n over F[0 .. n-1]; NaN for n <= 0 (nothing is read).
double kolSmir(const int32_t& n, const double* F);

// P(D_n < d), in [0, 1]: exact by the matrix power, closed form in the far
// right tail.  0 for d <= 0 or n <= 0; NaN for a NaN d or when the working
// blocks cannot be allocated.
double kolm(const double& d, const int32_t& n);

// The limiting Anderson-Darling distribution function and its correction for
// the sample size n.
double AndDarLim(const double& z);
double AndDarCorr(const int32_t& n, const double& x);

// P(A^2_n < z), approximately (not clamped to [0, 1]); 0 for z <= 0, NaN for n <= 0.
double andDarAc(const int32_t& n, const double& z);

// W^2_n over F[0 .. n-1]; NaN for n <= 0.
double cramerVonMises(const int32_t& n, const double* F);

}  // namespace siminput

#endif
