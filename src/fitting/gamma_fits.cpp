// Gamma fits.  The profiled likelihood replaces the scale by its
// maximum-likelihood value S/(n alpha), leaving the shape (and the location)
// to L-BFGS-B (Byrd, Lu, Nocedal and Zhu 1995); the location fits start from
// Cooke's (1979) lower end point and the shape fitted there.
#include "fitting/gamma_fits.h"

#include <cmath>

#include "../../Lib/NumericLimits.h"
#include "../../Lib/fungammabeta.h"
#include "distributions/family_functions.h"
#include "distributions/shape_derivatives.h"
#include "core/boundary.h"
#include "fitting/fit_frame_location.h"
#include "siminput.h"

namespace siminput {

namespace {

// The profiled scale of impossible parameters.
constexpr double kInvalidScale = -1e14;

// S = sum(x_i - m), L = sum ln(x_i - m), R = sum 1/(x_i - m), in index order.
struct GammaSums {
    double S = 0.0;
    double L = 0.0;
    double R = 0.0;
};

GammaSums gammaSums(int32_t n, const Eigen::VectorXd& x, double m, bool withReciprocals) {
    GammaSums sums;
    for (int32_t i = 0; i < n; ++i) {
        const double y = x[i] - m;
        sums.S += y;
        sums.L += std::log(y);
        if (withReciprocals) sums.R += 1.0 / y;
    }
    return sums;
}

// The negative log-likelihood with the scale profiled out, and its derivative
// in the shape.
double profiledValue(double dn, double alpha, const GammaSums& s) {
    return dn * (gammln(alpha) + alpha - alpha * std::log(alpha * dn)) + dn * alpha * std::log(s.S) -
           (alpha - 1.0) * s.L;
}

double profiledShapeSlope(double dn, double alpha, const GammaSums& s) {
    return dn * (digamma(alpha) - std::log(alpha * dn)) + dn * std::log(s.S) - s.L;
}

// The shape from 1, the scale profiled; the fallback scale is taken from the
// shape cell as it was on entry.
struct GamCMLFit {
    static constexpr int32_t kParameters = 1;
    static constexpr int32_t kMinimumSize = 2;
    using Objective = FunGamCML;

    double m;
    double& shape;
    double& scale;
    double BetaI = 0.0;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        // A location at the first element is refused like one above it: the
        // likelihood has ln(x0 - m) = -inf there, every evaluation is NaN and
        // the solver would report the untouched start as a success.
        if (m >= Val[0]) return -1;
        BetaI = GamScale(n, Val.data(), m, shape);
        return 0;
    }
    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return Objective(n, DataVal, m); }
    void bounds(const Eigen::VectorXd&, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << kBoundOffset;
        ub << kInfinity;
    }
    void start(Eigen::VectorXd& p) const { p << 1.0; }
    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective& fun, double* written) {
        shape = p[0];
        scale = GamScale(fun.n, fun.data.data(), m, shape);
        written[0] = shape;
        written[1] = scale;
        return 2;
    }
    void writeStartingValues() {
        shape = 1.0;
        scale = BetaI;
    }
};

// Starts at the Cooke lower end point with the FitGamCML fit there; the scale
// is profiled by GamScale.
struct GammaFamily {
    static int32_t fitAtLocation(int32_t n, const OwnedArray<double>& Val, double m, double& shape, double& scale) {
        return FitGamCML(n, Val, m, shape, scale);
    }
    static double profile(int32_t n, const double* x, double location, double shape) {
        return GamScale(n, x, location, shape);
    }
};

}  // namespace

double GamScale(int32_t n, const double* x, double m, double alpha) {
    if (alpha <= 0.0 || n <= 0) return kInvalidScale;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) S += x[i] - m;
    return S / (n * alpha);
}

int32_t FitGamCML(int32_t n, OwnedArray<double> Val, double m, double& shape, double& scale, FitStats* stats) {
    GamCMLFit fit{m, shape, scale};
    return runFit(fit, n, Val, stats);
}

int32_t FitGamML(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& scale,
                 FitStats* stats) {
    return runLocationFit<LocationShapeFit<FunGamML, GammaFamily>>(n, Val, location, shape, scale, stats);
}

int32_t FitGamCvM(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& scale,
                  FitStats* stats) {
    return runLocationFit<LocationShapeScaleFit<FunGamCvM, GammaFamily>>(n, Val, location, shape, scale, stats);
}

double FunGamCML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    if (n < 2 || location > data[0]) return penalty();
    const double alpha = p[0];
    const GammaSums s = gammaSums(n, data, location, false);
    grad[0] = profiledShapeSlope(dn, alpha, s);
    return profiledValue(dn, alpha, s);
}

double FunGamML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double m = p[0];
    const double alpha = p[1];
    if (n < 2 || m > data[0]) return penalty();
    const GammaSums s = gammaSums(n, data, m, true);
    grad[0] = (alpha - 1.0) * s.R - dn * dn * alpha / s.S;
    grad[1] = profiledShapeSlope(dn, alpha, s);
    return profiledValue(dn, alpha, s);
}

double FunGamCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double m = p[0];
    const double alpha = p[1];
    const double beta = p[2];
    if (n < 2 || m > data[0]) return penalty();
    // F = P(alpha, z) with z = y/beta: dF/dm = -P_z/beta, dF/dbeta = -P_z z/beta;
    // the sum's derivatives are -2 sum d_i dF_i.
    const IncompleteGammaDerivatives P(alpha);
    double value = 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = data[i] - m;
        const double d = (i + 0.5) / dn - gammaAc(y, alpha, beta);
        value += d * d;
        // Where gammaAc's parameter tests give 0, so do the derivatives.
        if (y > 0.0 && beta > 0.0) {
            const double z = y / beta;
            const double slope = P.argument(z);
            s0 += d * slope;
            s1 += d * P.shape(z);
            s2 += d * slope * z;
        }
    }
    grad[0] = 2.0 * s0 / beta;
    grad[1] = -2.0 * s1;
    grad[2] = 2.0 * s2 / beta;
    return value;
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitGamCML(const int32_t* n, const double* sample, const double* location, double* shape,
                                  double* scale) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitGamCML(N2, Val, *location, *shape, *scale);
    });
}

SIMINPUT_EXPORT int32_t FitGamML(const int32_t* n, const double* sample, double* location, double* shape,
                                 double* scale) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitGamML(N2, Val, *location, *shape, *scale);
    });
}

SIMINPUT_EXPORT int32_t FitGamCvM(const int32_t* n, const double* sample, double* location, double* shape,
                                  double* scale) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitGamCvM(N2, Val, *location, *shape, *scale);
    });
}
