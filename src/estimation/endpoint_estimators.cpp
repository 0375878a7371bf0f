// The triangular mode search, the Weibull fixed-point iteration and the
// MaxCooke / ShiftCooke exports.  The Weibull step averages the current shape
// with the solution of the shape equation 1/a = U/T - S/N at the current sums
// (T = sum d^a, U = sum d^a ln d, S = sum ln d), the simple iterative method
// of Qiao and Tsokos 1994.
#include "estimation/endpoint_estimators.h"

#include <cmath>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "distributions/family_functions.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "estimation/cooke.h"

namespace siminput {

namespace {

// Largest step up the Weibull iteration may take at once.
constexpr double kWeibullStepCap = 10.0;

}  // namespace

bool TriangularMode(int32_t n, const double* x, double a, double b, double& c) {
    if (n > kMaxSampleSize) return false;
    if (n <= 0) {
        // No candidate and no mean.
        c = kNaN;
        return true;
    }
    double mode = x[0];
    double best = LogVTri(n, x, a, b, mode);
    for (int32_t i = 1; i < n; ++i) {
        // A repeat of the candidate before has the same likelihood, which
        // cannot beat the best so far: skip its pass (rounded data repeat a lot).
        if (x[i] == x[i - 1]) continue;
        const double L = LogVTri(n, x, a, b, x[i]);
        if (L > best) {
            best = L;
            mode = x[i];
        }
    }
    if (best <= INVALID_LL) {
        // Some value lies outside (a, b) for every candidate.
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) sum += x[i];
        mode = 3.0 * (sum / n) - a - b;
    }
    c = mode;
    return true;
}

int32_t WeibullShapeIteration(int32_t n, const double* x, double shift, double tolerance, int32_t maxPasses,
                              double& shape, double& T) {
    const double N = n;
    OwnedArray<double> shifted(n);
    OwnedArray<double> logs(n);
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        shifted[i] = x[i] - shift;
        logs[i] = std::log(shifted[i]);
        S += logs[i];
    }
    shape = 1.0;
    for (int32_t k = 0; k < maxPasses; ++k) {
        T = 0.0;
        double U = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            const double power = std::pow(shifted[j], shape);
            T += power;
            U += power * logs[j];
        }
        const double solution = (N * T) / (N * U - S * T);
        const double next = (shape + solution) / 2.0;
        if (std::fabs(shape - next) < tolerance) {
            shape = next;
            return k;
        }
        if (next - shape > kWeibullStepCap) {
            shape = shape + kWeibullStepCap;
        } else {
            shape = next;
        }
    }
    return -1;
}

bool WeibullShapeScale(int32_t n, const double* x, double shift, double& shape, double& scale, double tolerance,
                       int32_t maxIterations) {
    if (n > kMaxSampleSize || n < 0) return false;
    double T = 0.0;
    if (WeibullShapeIteration(n, x, shift, tolerance, maxIterations, shape, T) < 0) return false;
    scale = std::pow(T / static_cast<double>(n), 1.0 / shape);
    return true;
}

}  // namespace siminput

SIMINPUT_EXPORT bool EstTriangular(const int32_t* n, const double* x, const double* a, const double* b, double* c) {
    return siminput::guarded([&] { return siminput::TriangularMode(*n, x, *a, *b, *c); });
}

SIMINPUT_EXPORT bool EstWeibull(const int32_t* n, const double* x, const double* shift, double* shape, double* scale,
                                const double* tolerance, const int32_t* maxIterations) {
    return siminput::guarded([&] {
        const int32_t K = *maxIterations;
        return siminput::WeibullShapeScale(*n, x, *shift, *shape, *scale, *tolerance, K);
    });
}

// Both copy the sample first, like the fits whose starting values they give;
// n <= 0 copies and reads nothing and gives NaN.

SIMINPUT_EXPORT double MaxCooke(const int32_t* n, const double* x) {
    return siminput::guarded([&] {
        return siminput::withSampleCopy(n, x, [](int32_t N1, siminput::OwnedArray<double> DataVal) {
            return siminput::CookeMax(N1, DataVal);
        });
    });
}

SIMINPUT_EXPORT double ShiftCooke(const int32_t* n, const double* x) {
    return siminput::guarded([&] {
        return siminput::withSampleCopy(n, x, [](int32_t N1, siminput::OwnedArray<double> DataVal) {
            return siminput::CookeShift(N1, DataVal);
        });
    });
}
