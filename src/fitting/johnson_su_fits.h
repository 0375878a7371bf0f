// Johnson SU fits: asinh((x - shift)/scale) is normal(mu, sigma).  Both fits
// minimise by Polak-Ribiere conjugate gradients from a quantile-matching start
// in which every sample element is tried as the shift (Slifker and Shapiro
// 1980 for the quantile equation; Johnson 1949 for the family).
#ifndef SIMINPUT_FITTING_JOHNSON_SU_FITS_H
#define SIMINPUT_FITTING_JOHNSON_SU_FITS_H

#include <cstdint>

#include "OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// a + sqrt(a^2 + scale^2), that is scale * exp(asinh(a / scale)).
double AsinhTerm(double a, double scale);

// The quantile equation in the scale, for the distances Gap1, Gap2, Gap3 of
// the lower quantile, the median and the upper quantile from a candidate
// shift: zero where the transformed median lies midway between the
// transformed outer quantiles.
double JUScaleEq(double scale, double Gap1, double Gap2, double Gap3);

// The three sample quantiles of the start search: Quan2 the median, Quan3 =
// x[k] and Quan1 = x[n - k] with k = trunc(n P - 0.5), P the standard normal
// distribution function at 0.524 (n <= 100) or at 0.85.  n >= 5.
struct JUQuantiles {
    double Quan1;
    double Quan2;
    double Quan3;
};
JUQuantiles JUSampleQuantiles(int32_t n, const OwnedArray<double>& sample);

// The scale of the candidate shift: the root of the quantile equation on
// [0, the larger outer gap], or 1.0 when the equation is 0 at scale 0 or has
// no usable root there.
double JUCandidateScale(double shift, const JUQuantiles& q);

// Mean and standard deviation of asinh((x - shift)/scale) over the sample;
// false (nothing written) when scale <= 0 or n < 2.  `logs`, when given,
// receives ln AsinhTerm(x_i - shift, scale) for each i.
bool JUMoments(int32_t n, const OwnedArray<double>& sample, double shift, double scale, double& mu,
               double& sigma, double* logs = nullptr);

// Cramer-von Mises sum over (shift, scale, mu, sigma).  The per-observation
// vectors of the last `value` call feed `gradient`, which forms the normal
// density at each z itself (most trial points of a line search never ask
// for it); `invalid` is never cleared.
class FunJUCvM {
public:
    FunJUCvM(int32_t n, const OwnedArray<double>& sample);

    double value(OwnedArray<double>& p);
    void gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const;

    // The value at (any shift, scale > 0, mu, sigma) from `tval` holding
    // ln(d_i + hyp_i), the logarithms JUMoments formed at that shift and
    // scale: the same sum as `value`, without the vectors only `gradient`
    // reads.  For the candidates of the start search.
    double valueFromLogs(double scale, double mu, double sigma);

    int32_t n;
    bool invalid;
    OwnedArray<double> shifted;
    OwnedArray<double> resid;
    OwnedArray<double> hyp;
    OwnedArray<double> zval;
    OwnedArray<double> tval;
    OwnedArray<double> data;
    double dn;
    int32_t evaluations = 0;  // `value` calls so far
};

// Negative log-likelihood over (shift, scale) with mu and sigma profiled out,
// less n(1 + ln 2 pi)/2.  Each evaluation stores the profiled mu and sigma.
class FunJUML {
public:
    FunJUML(int32_t n, const OwnedArray<double>& sample);

    double value(OwnedArray<double>& p);
    void gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const;

    // The value, mu and sigma of `value` at (shift, scale), to the bit, in a
    // pass that forms only what they need; the gradient's members and
    // vectors are left as they were.  For the candidates of the start search.
    double profileValue(double shift, double scale);

    int32_t n;
    bool invalid;
    double mu;
    double sigma;
    double gradShift;
    double gradScale;
    double dn;
    OwnedArray<double> shifted;
    OwnedArray<double> sq;
    OwnedArray<double> hyp;
    OwnedArray<double> lnval;
    OwnedArray<double> data;
    int32_t evaluations = 0;  // `value` calls so far

private:
    // mu, sigma and the value from the sums of ln(d + hyp), of its square and
    // of ln(scale^2 + d^2); the penalty when sigma is at or below the floor.
    double profile(double A, double B, double E, double scale);
};

// One candidate of the start search: shift = sample[i], the scale from the
// quantile equation, then mu and sigma; returns the criterion's value there.
// The objective passed selects the criterion and is only a reusable
// evaluator: each candidate is evaluated as by a fresh object.
double JUCandidate(FunJUCvM& objective, int32_t n, int32_t i, const OwnedArray<double>& sample,
                   const JUQuantiles& q, double& mu, double& sigma, double& shift, double& scale);
double JUCandidate(FunJUML& objective, int32_t n, int32_t i, const OwnedArray<double>& sample,
                   const JUQuantiles& q, double& mu, double& sigma, double& shift, double& scale);

// The start search over every element as the shift, by the criterion of
// Objective (FunJUCvM or FunJUML).  0, or -1 when n <= 4 (nothing written).
template <class Objective>
int32_t JUStartValues(int32_t n, const OwnedArray<double>& sample, double& mu, double& sigma, double& shift,
                      double& scale);

// The fit procedures behind the exports; the sample is ascending.  `stats`,
// when given, receives the evaluations of the procedure's own objective (the
// start search apart) and the minimiser's iterations.
int32_t FitJUCvM(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift, double& scale,
                 FitStats* stats = nullptr);
int32_t FitJUML(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift, double& scale,
                FitStats* stats = nullptr);

}  // namespace siminput

#endif
