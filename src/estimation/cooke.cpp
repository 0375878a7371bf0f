// Cooke's end-point estimators.  The weights are w_i = u_i^n - u_(i+1)^n with
// u_0 = 1 and u_(i+1) = u_i - 1/n by running subtraction (not 1 - i/n), which
// fixes every estimate to the bit.
#include "estimation/cooke.h"

#include <cmath>

#include "NumericLimits.h"

namespace siminput {

namespace {

// sum_i w_i x[first + i step] over the n weights, in the order of i.
double cookeWeightedSum(int32_t n, const OwnedArray<double>& x, int32_t first, int32_t step) {
    const double power = n;
    const double fraction = 1.0 / n;
    double u = 1.0;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double next = u - fraction;
        const double weight = std::pow(u, power) - std::pow(next, power);
        sum += weight * x[first + i * step];
        u = next;
    }
    return sum;
}

}  // namespace

double CookeShift(int32_t n, const OwnedArray<double>& sample) {
    if (n <= 0) return kNaN;
    return 2.0 * sample[0] - cookeWeightedSum(n, sample, 0, 1);
}

double CookeMax(int32_t n, const OwnedArray<double>& sample) {
    if (n <= 0) return kNaN;
    return 2.0 * sample[n - 1] - cookeWeightedSum(n, sample, n - 1, -1);
}

}  // namespace siminput
