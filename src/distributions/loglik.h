// Log-likelihoods of a sample x[0 .. n-1] under fully specified
// distributions, in closed form from one pass of running sums.  Each returns
// INVALID_LL (-1e14) when a parameter or a sample value is impossible; a NaN
// parameter passes the tests and gives NaN.  The sample is read in place.
#ifndef SIMINPUT_DISTRIBUTIONS_LOGLIK_H
#define SIMINPUT_DISTRIBUTIONS_LOGLIK_H

#include <cstdint>

#include "distributions/densities.h"

namespace siminput {

// Beta with shapes a, b on (0, 1): (a-1) sum ln x + (b-1) sum ln(1-x) - n ln B(a, b).
double llBet(const int32_t& n, const double* x, const double& a, const double& b);

// Exponential with location loc and rate; a value equal to loc is allowed.
double llExp(const int32_t& n, const double* x, const double& loc, const double& rate);

// Gamma with location loc, shape and scale; values must exceed loc.
double llGam(const int32_t& n, const double* x, const double& loc, const double& shape, const double& scale);

// Normal with mean mu and variance v (not the standard deviation).
double llNor(const int32_t& n, const double* x, const double& mu, const double& v);

// Triangular with minimum a, maximum b and mode c strictly inside; values in (a, b).
double llTri(const int32_t& n, const double* x, const double& a, const double& b, const double& c);

// Uniform on [a, b]; both ends allowed.
double llUni(const int32_t& n, const double* x, const double& a, const double& b);

// Weibull with location loc, shape and rate (the reciprocal of the scale); values must exceed loc.
double llWei(const int32_t& n, const double* x, const double& loc, const double& shape, const double& rate);

// Johnson SB with m, s, lower end xi and range lambda.  Only x[0] and x[n-1]
// are tested against the support, so x must be sorted ascending.  For n <= 0
// no value is read: INVALID_LL if s <= 0 or lambda <= 0, else 0.
double logVJoB(const int32_t& n, const double* x, const double& m, const double& s, const double& xi,
               const double& lambda);

// Johnson SU with m, s, location xi and scale lambda of either sign (a
// negative lambda stands for |lambda| with m negated).
double logVJoU(const int32_t& n, const double* x, const double& m, const double& s, const double& xi,
               const double& lambda);

// Lognormal with m, s and threshold xi.  Only x[0] is tested against the
// support, so x must be sorted ascending.  For n <= 0 no value is read:
// INVALID_LL if s <= 0, else 0.
double logVLN(const int32_t& n, const double* x, const double& m, const double& s, const double& xi);

}  // namespace siminput

#endif
