// Moment estimators and the gamma maximum-likelihood shape equation (the
// equation of Choi and Wette 1969, solved by the library's bracket search and
// Brent root finder).  Sums run once over the sample in index order; standard
// deviations are the one-pass form sqrt((Q - S S / n) / (n - 1)) of the
// moment sums.
#include "estimation/moment_estimators.h"

#include <cmath>

#include "RootFinder.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "fungammabeta.h"

namespace siminput {

double GammaShapeEq(double a, double c) { return digamma(a) - std::log(a) - c; }

bool GammaMLShape(double& shape, double& scale, double S1, double S2, double tolerance, int32_t tries) {
    const double c = S1 - std::log(S2);
    const auto shapeEquation = [c](double a) { return GammaShapeEq(a, c); };
    double x1 = 0.0;
    double x2 = 0.0;
    if (!BracketRoot(shapeEquation, x1, x2, tries)) return false;
    // A root search that fails (a tolerance that cannot be met) is refused:
    // its 0.0 would be written as the shape, with an infinite scale, as if
    // the estimate had succeeded.
    int32_t NIter = 0;
    const double root = FindRoot(shapeEquation, x1, x2, tolerance, NIter);
    if (NIter < 0) return false;
    shape = root;
    scale = S2 / shape;
    return true;
}

bool LogNMoments(int32_t n, const OwnedArray<double>& x, double shift, double& mu, double& sigma) {
    if (n <= 1) return false;
    const MomentSums sums = momentSums(n, x.data(), [shift](double v) { return std::log(v - shift); });
    sigma = std::sqrt(momentVariance(sums, n, n - 1));
    mu = momentMean(sums, n);
    return true;
}

bool ExpoScale(int32_t n, const double* x, double shift, double& scale) {
    if (n > kMaxSampleSize || n <= 0) return false;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) S += x[i];
    scale = S / n - shift;
    return true;
}

bool GammaShapeScale(int32_t n, const double* x, double shift, double tolerance, int32_t tries, double& shape,
                     double& scale) {
    if (n > kMaxSampleSize) return false;
    // n <= 0 leaves the means non-finite, and the bracket search then fails.
    double sumLog = 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double shifted = x[i] - shift;
        sumLog += std::log(shifted);
        sum += shifted;
    }
    const double fraction = 1.0 / n;
    return GammaMLShape(shape, scale, fraction * sumLog, fraction * sum, tolerance, tries);
}

bool JohnsonSBMoments(int32_t n, const double* x, double xi, double lambda, double& mu, double& sigma) {
    if (n > kMaxSampleSize || n <= 1) return false;
    if (lambda <= 0.0) return false;
    const MomentSums sums = momentSums(n, x, [xi, lambda](double v) {
        const double y = (v - xi) / lambda;
        return std::log(y / (1.0 - y));
    });
    sigma = std::sqrt(momentVariance(sums, n, n - 1));
    mu = momentMean(sums, n);
    return true;
}

int32_t SampleStatistics(int32_t n, const double* x, double& mean, double& stDev, double& maximum, double& minimum) {
    if (n <= 0) return -1;
    if (n == 1) {
        maximum = minimum = mean = x[0];
        stDev = 0.0;
        return 0;
    }
    maximum = x[0];
    minimum = x[0];
    for (int32_t i = 0; i < n; ++i) {
        if (x[i] > maximum) maximum = x[i];
        if (x[i] < minimum) minimum = x[i];
    }
    const MomentSums sums = momentSums(n, x, [](double v) { return v; });
    mean = momentMean(sums, n);
    stDev = std::sqrt(momentVariance(sums, n, n - 1));
    return 0;
}

}  // namespace siminput

// The estimators write their outputs only on success, so the exports hand
// them the caller's cells directly.

SIMINPUT_EXPORT bool FitParExpo(const int32_t* n, const double* x, const double* shift, double* scale) {
    return siminput::guarded([&] { return siminput::ExpoScale(*n, x, *shift, *scale); });
}

SIMINPUT_EXPORT bool FitParGamma(const int32_t* n, const double* x, const double* shift, double* shape,
                                 double* scale, const double* tolerance, const int32_t* tries) {
    return siminput::guarded(
        [&] { return siminput::GammaShapeScale(*n, x, *shift, *tolerance, *tries, *shape, *scale); });
}

SIMINPUT_EXPORT bool FitParLogN(const int32_t* n, const double* x, const double* shift, double* mu, double* sigma) {
    return siminput::guarded([&] {
        return siminput::withLimitedSampleCopy(n, x, false, [&](int32_t N1, siminput::OwnedArray<double> DataVal) {
            return siminput::LogNMoments(N1, DataVal, *shift, *mu, *sigma);
        });
    });
}

SIMINPUT_EXPORT bool FitParJohB(const int32_t* n, const double* x, const double* xi, const double* lambda,
                                double* mu, double* sigma) {
    return siminput::guarded([&] { return siminput::JohnsonSBMoments(*n, x, *xi, *lambda, *mu, *sigma); });
}

SIMINPUT_EXPORT int32_t MeanStDevMM(const int32_t* n, const double* x, double* mean, double* stDev, double* maximum,
                                    double* minimum) {
    return siminput::guarded([&] { return siminput::SampleStatistics(*n, x, *mean, *stDev, *maximum, *minimum); });
}
