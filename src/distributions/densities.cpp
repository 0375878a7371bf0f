// The beta and triangular densities (see family_functions.h).
#include <cmath>

#include "distributions/family_functions.h"
#include "fungammabeta.h"

namespace siminput {

double DensityBet(const double& x, const double& a, const double& b) {
    if (x <= 0.0 || x >= 1.0 || a <= 0.0 || b <= 0.0) return 0.0;
    return std::pow(x, a - 1.0) * std::pow(1.0 - x, b - 1.0) / std::exp(betaln(a, b));
}

double DensityTri(const double& x, const double& a, const double& b, const double& c) {
    if (x >= b) return 0.0;
    if (x <= a) return 0.0;
    // A mode at either end needs no special case: c = a sends every interior
    // point to the falling side, c = b to the rising side.
    if (x < c) return 2.0 * (x - a) / ((b - a) * (c - a));
    return 2.0 * (b - x) / ((b - a) * (b - c));
}

}  // namespace siminput
