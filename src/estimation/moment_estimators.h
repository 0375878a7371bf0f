// Closed-form estimators from sample moments: the exponential scale, the
// gamma shape and scale by the maximum-likelihood shape equation, the
// lognormal and Johnson SB normal parameters, and plain sample statistics.
// Samples are read in index order and never changed; the caller chooses the
// location beforehand.
#ifndef SIMINPUT_ESTIMATION_MOMENT_ESTIMATORS_H
#define SIMINPUT_ESTIMATION_MOMENT_ESTIMATORS_H

#include <cstdint>

#include "OwnedArray.h"

namespace siminput {

// The gamma maximum-likelihood shape equation psi(a) - ln a - c, with
// c = S1 - ln S2 (S1 the mean log, S2 the mean of the shifted sample).
double GammaShapeEq(double a, double c);

// Solves ln a - psi(a) = ln S2 - S1 (S1 the mean log, S2 the mean of the
// shifted sample): a bracket search of `tries` tries from [0.5, 0.809017],
// then the root finder to `tolerance`.  False, nothing written, when no sign
// change is found or the root finder cannot meet the tolerance; otherwise
// shape = the root and scale = S2 / shape.
bool GammaMLShape(double& shape, double& scale, double S1, double S2, double tolerance, int32_t tries);

// mu and sigma of ln(x_i - shift) over n values; false (nothing written) for
// n <= 1.
bool LogNMoments(int32_t n, const OwnedArray<double>& x, double shift, double& mu, double& sigma);

// Exponential scale mean(x) - shift; false for n <= 0 or n above the sample
// limit.
bool ExpoScale(int32_t n, const double* x, double shift, double& scale);

// Gamma shape and scale for a known shift (see GammaMLShape); false above the
// sample limit or when the bracket search fails.
bool GammaShapeScale(int32_t n, const double* x, double shift, double tolerance, int32_t tries, double& shape,
                     double& scale);

// Mean and standard deviation of ln(y / (1 - y)), y = (x - xi) / lambda; false
// above the sample limit, for n <= 1 or for lambda <= 0.
bool JohnsonSBMoments(int32_t n, const double* x, double xi, double lambda, double& mu, double& sigma);

// Mean, standard deviation, maximum and minimum; 0, or -1 (nothing written)
// for n <= 0.  No upper limit on n.
int32_t SampleStatistics(int32_t n, const double* x, double& mean, double& stDev, double& maximum, double& minimum);

// The sums of t(x_i) and t(x_i)^2 over x[0 .. n-1] in index order, from which
// the moments of a transformed sample are formed in one pass.
struct MomentSums {
    double sum = 0.0;
    double squares = 0.0;
};

template <class Transform>
MomentSums momentSums(int32_t n, const double* x, Transform transform) {
    MomentSums sums;
    for (int32_t i = 0; i < n; ++i) {
        const double t = transform(x[i]);
        sums.sum += t;
        sums.squares += t * t;
    }
    return sums;
}

// The mean sum / n.
inline double momentMean(const MomentSums& sums, int32_t n) { return sums.sum / n; }

// The one-pass variance (squares - sum sum / n) / divisor: divisor n - 1 for
// the sample variance, n for the maximum-likelihood one.
inline double momentVariance(const MomentSums& sums, int32_t n, double divisor) {
    return (sums.squares - sums.sum * sums.sum / n) / divisor;
}

}  // namespace siminput

#endif
