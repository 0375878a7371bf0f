// The interface over every family: fits by (family, method) code, the
// distribution, survival, density and quantile functions of a fitted law,
// and its three goodness-of-fit statistics.  The exports of
// family_exports.cpp are one-line wrappers of these.
#ifndef SIMINPUT_FAMILIES_FAMILIES_H
#define SIMINPUT_FAMILIES_FAMILIES_H

#include <cstdint>

#include "families/family_laws.h"

namespace siminput {

// F(x), 1 - F(x) from the upper tail, f(x) and ln f(x) of the law with
// parameters p; NaN for an unknown family, parameters that are not finite
// and valid, or a NaN x.  ln f is computed in logs: finite wherever f is
// positive, also where f underflows to 0; -inf outside the support.
double cdfDist(int32_t family, const double* p, double x);
double survivalDist(int32_t family, const double* p, double x);
double pdfDist(int32_t family, const double* p, double x);
double lnPdfDist(int32_t family, const double* p, double x);

// The smallest x at which cdfDist reaches u (for u above 1/2: at which
// survivalDist falls to 1 - u); the ends of the support at u = 0 and 1; NaN
// as above and for u outside [0, 1].
double quantileDist(int32_t family, const double* p, double u);

// The named fit of the pair, its code and outputs to the bit; -1 with
// nothing written for a pair the table does not hold.
int32_t fitDist(int32_t family, int32_t method, const int32_t* n, const double* sample, double* params);

// The statistics, in this order.
constexpr int32_t kStatKolmogorovSmirnov = 0;
constexpr int32_t kStatAndersonDarling = 1;
constexpr int32_t kStatCramerVonMises = 2;
constexpr int32_t kGofStatistics = 3;

// D, A^2 and W^2 (with its 1/(12n) term) of n >= 1 values in ascending order
// under a law with usable parameters.  D and W^2 are those of kolSmir and
// cramerVonMises over F(x_i); A^2 = -n - sum (2i + 1)(ln F(x_i) +
// ln S(x_(n-1-i)))/n from the logarithms of both tails, finite whenever every
// value lies strictly inside the support.  For a count family the chi-square
// statistic of chiSquareGof, its degrees of freedom and NaN, and false (stats
// unset) for values that are not counts, more than 5000 of them, or a count
// the chi-square test refuses; true otherwise.
bool gofStatsSorted(const FamilyLaw& law, const double* p, int32_t n, const double* sorted, double* stats);

// The same over a sample in any order (sorted in a copy); false with nothing
// written for an unknown family, unusable parameters, n < 1 or a NaN value,
// and as gofStatsSorted for a count family.
bool gofStats(int32_t family, const double* p, int32_t n, const double* sample, double* stats);

}  // namespace siminput

#endif
