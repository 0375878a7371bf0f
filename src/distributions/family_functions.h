// Each family's distribution function, density and log-likelihood, written
// once and called by the exports, the estimators and the fits' objectives.
// An export's own edge rules (a negative count read as an empty sample) stay
// in its wrapper; what is here is the family's arithmetic, in the order that
// fixes every result to the bit.  Parameter
// tests are ordered comparisons, so a NaN parameter passes them and gives NaN.
// Log-likelihoods sum over x[0 .. n-1] in index order, read the sample in
// place and return INVALID_LL when a parameter or a sample value is
// impossible.  The normal distribution function and density are NorAc and
// DensityNor of normal.h.
#ifndef SIMINPUT_DISTRIBUTIONS_FAMILY_FUNCTIONS_H
#define SIMINPUT_DISTRIBUTIONS_FAMILY_FUNCTIONS_H

#include <cmath>
#include <cstdint>

namespace siminput {

// The log-likelihood of impossible parameters or sample points.
constexpr double INVALID_LL = -1e14;

// ---- Beta with shapes a, b on (0, 1) ---------------------------------------

// I_x(a, b); 0 if x <= 0, a <= 0 or b <= 0; 1 if x >= 1.
double betaAc(const double& x, const double& a, const double& b);

// x^(a-1) (1-x)^(b-1) / B(a, b); 0 unless 0 < x < 1, a > 0 and b > 0.
double DensityBet(const double& x, const double& a, const double& b);

// (a-1) sum ln x + (b-1) sum ln(1-x) - n ln B(a, b); values in (0, 1).
double llBet(const int32_t& n, const double* x, const double& a, const double& b);

// ---- Chi-square with k (real) degrees of freedom ---------------------------

// gammaAc(x, k/2, 2); 0 if x <= 0 or k <= 0.
double chiAc(const double& x, const double& k);

// ---- Exponential with location and rate ------------------------------------

// The cumulative hazard rate y at y = x - location >= 0.
inline double exponentialHazard(double y, double rate) { return rate * y; }

// The survival exp(-hazard) of a cumulative hazard (exponential, Weibull);
// F = 1 - survival.
inline double survivalOfHazard(double hazard) { return std::exp(-hazard); }

// A value equal to the location is allowed.
double llExp(const int32_t& n, const double* x, const double& loc, const double& rate);

// ---- Gamma with location, shape and scale ----------------------------------

// P(shape, x/scale); 0 if x <= 0, shape <= 0 or scale <= 0; 1 for x = +inf.
double gammaAc(const double& x, const double& shape, const double& scale);

// Density at x (location 0); 0 if x <= 0, shape <= 0 or scale <= 0.
double densityGam(const double& x, const double& shape, const double& scale);

// Values must exceed the location.
double llGam(const int32_t& n, const double* x, const double& loc, const double& shape, const double& scale);

// ---- Johnson SB: ln((x - xi)/(xi + lambda - x)) normal(m, s) ---------------

// Only x[0] and x[n-1] are tested against the support, so x must be sorted
// ascending.  For n <= 0 no value is read: INVALID_LL if s <= 0 or
// lambda <= 0, else 0.
double logVJoB(const int32_t& n, const double* x, const double& m, const double& s, const double& xi,
               const double& lambda);

// ---- Johnson SU: asinh((x - xi)/lambda) normal(m, s) -----------------------

// At the standardised value x: Phi((asinh x - m)/s); s <= 0 gives the step
// at m.
double johUAc(const double& x, const double& m, const double& s);

// A negative lambda stands for |lambda| with m negated.
double logVJoU(const int32_t& n, const double* x, const double& m, const double& s, const double& xi,
               const double& lambda);

// ---- Lognormal: ln(x - xi) normal(m, s) ------------------------------------

// Only x[0] is tested against the support, so x must be sorted ascending.
// For n <= 0 no value is read: INVALID_LL if s <= 0, else 0.
double logVLN(const int32_t& n, const double* x, const double& m, const double& s, const double& xi);

// ---- Normal with mean mu and variance v (not the standard deviation) -------

double llNor(const int32_t& n, const double* x, const double& mu, const double& v);

// ---- Triangular with minimum a, maximum b and mode c -----------------------
// The density is 2(x - a)/((b - a)(c - a)) on the rising piece and
// 2(b - x)/((b - a)(b - c)) on the falling piece.  Three routines sum its
// log-likelihood, each in the arithmetic its callers' results are fixed by:
// LogVTri, the sum of log densities by which the mode search compares
// candidates (in closed form, ties and near ties between candidates would
// break otherwise); llTri, the closed form of the LLTri export; and the
// fits' split sums, which carry the derivatives too.  A value at the mode is
// on the falling piece everywhere but in llTri.

// The distribution function (not validated): 0 below a, the rising piece
// while c > x, the falling piece while b > x, then 1.
double triAc(const double& x, const double& a, const double& b, const double& c);

// The density; 0 outside (a, b); the rising piece while x < c.
double DensityTri(const double& x, const double& a, const double& b, const double& c);

// Sum of ln DensityTri over the sample; INVALID_LL for n <= 0 or as soon as
// a value has density 0.  The mode search compares candidates by this sum.
double LogVTri(const int32_t& n, const double* x, const double& a, const double& b, const double& c);

// The closed form n (ln 2 - ln(b - a)) + sum of ln(x - a) - ln(c - a) (x <= c)
// or ln(b - x) - ln(b - c) (c < x), in one running sum; INVALID_LL unless
// a < c < b and every value lies in (a, b).
double llTri(const int32_t& n, const double* x, const double& a, const double& b, const double& c);

// The likelihood's sums split at the mode for the fits, a value on the rising
// piece when c > x_i; nothing is tested.  The log-likelihood is
// n (ln 2 - ln(b - a)) + rising + falling; the other four sums give its
// derivatives in c, a and b.
struct TriangularLikelihoodSums {
    double rising = 0.0;       // sum of ln(x_i - a) - ln(c - a)
    double falling = 0.0;      // sum of ln(b - x_i) - ln(b - c)
    double modeRising = 0.0;   // sum over the rising piece of 1/(c - a)
    double modeFalling = 0.0;  // sum over the falling piece of 1/(b - c)
    double lower = 0.0;        // sum over the rising piece of 1/(x_i - a) - 1/(c - a)
    double upper = 0.0;        // sum over the falling piece of 1/(b - x_i) - 1/(b - c)
};
TriangularLikelihoodSums triangularLikelihoodSums(int32_t n, const double* x, double a, double b, double c);

// ---- Uniform on [a, b] -----------------------------------------------------

// (x - a)/(b - a), not clipped to [0, 1].
inline double uniformCdf(double x, double a, double b) { return (x - a) / (b - a); }

// Both ends allowed.
double llUni(const int32_t& n, const double* x, const double& a, const double& b);

// ---- Weibull with location, shape and rate (the reciprocal of the scale) ---

// 1 - exp(-(rate x)^shape), formed as -expm1(-(rate x)^shape) (location 0);
// 0 if x <= 0, shape <= 0 or rate <= 0.
double weibullAc(const double& x, const double& shape, const double& rate);

// The cumulative hazard (rate y)^shape at y = x - location > 0; the survival
// is survivalOfHazard of it.
inline double weibullHazard(double y, double shape, double rate) { return std::pow(rate * y, shape); }

// Values must exceed the location.
double llWei(const int32_t& n, const double* x, const double& loc, const double& shape, const double& rate);

}  // namespace siminput

#endif
