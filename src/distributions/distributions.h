// The distribution functions and the gamma density behind the *Ac and
// DensityGam exports, for the code inside the library (the Cramer-von Mises
// objectives of the fits).  Parameter tests are ordered comparisons, so a NaN
// parameter gives NaN.
#ifndef SIMINPUT_DISTRIBUTIONS_DISTRIBUTIONS_H
#define SIMINPUT_DISTRIBUTIONS_DISTRIBUTIONS_H

namespace siminput {

// I_x(a, b); 0 if x <= 0, a <= 0 or b <= 0; 1 if x >= 1.
double betaAc(const double& x, const double& a, const double& b);

// Chi-square with k (real) degrees of freedom: gammaAc(x, k/2, 2); 0 if x <= 0 or k <= 0.
double chiAc(const double& x, const double& k);

// P(shape, x/scale); 0 if x <= 0, shape <= 0 or scale <= 0; 1 for x = +inf.
double gammaAc(const double& x, const double& shape, const double& scale);

// Johnson SU at the standardised value x: Phi((asinh x - m)/s); s <= 0 gives
// the step at m.
double johUAc(const double& x, const double& m, const double& s);

// Triangular with minimum a, maximum b and mode c (not validated).
double triAc(const double& x, const double& a, const double& b, const double& c);

// 1 - exp(-(rate x)^shape), formed as -expm1(-(rate x)^shape); 0 if x <= 0,
// shape <= 0 or rate <= 0.
double weibullAc(const double& x, const double& shape, const double& rate);

// Gamma density with shape and scale; 0 if x <= 0, shape <= 0 or scale <= 0.
double densityGam(const double& x, const double& shape, const double& scale);

}  // namespace siminput

#endif
