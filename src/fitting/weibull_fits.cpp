// Weibull fits.  At a given location the maximum-likelihood shape solves
// 1/alpha = U/T - L/n; the iteration averages the current shape with the
// shape that solves the equation at the current sums, with upward steps
// capped.  The location fits run L-BFGS-B (Byrd, Lu, Nocedal and Zhu 1995)
// from Cooke's (1979) lower end point and the shape found there.
#include "fitting/weibull_fits.h"

#include <cmath>

#include "../../Lib/NumericLimits.h"
#include "core/boundary.h"
#include "distributions/family_functions.h"
#include "estimation/endpoint_estimators.h"
#include "fitting/fit_frame_location.h"
#include "siminput.h"

namespace siminput {

namespace {

// WeiRate returns this sentinel. A rate built from nonnegative sums is never negative, so callers
// can tell the two apart.
constexpr double kInvalidRate = -1e14;
// Pass cap and convergence tolerance handed to WeibullShapeIteration. Running out of passes is
// what gives FitWeiCML its -4.
constexpr int32_t kShapePasses = 2000;
constexpr double kShapeTolerance = 1e-10;

// Starts at the Cooke lower end point with the shape iteration there; the
// rate is profiled by WeiRate.
struct WeibullFamily {
    // Forwards to the shape iteration at a fixed location. The rate comes back alongside the
    // shape.
    static int32_t fitAtLocation(int32_t n, const OwnedArray<double>& Val, double m, double& shape, double& rate) {
        return FitWeiCML(n, Val, m, shape, rate);
    }
    static double profile(int32_t n, const double* x, double location, double shape) {
        return WeiRate(n, x, location, shape);
    }
};

}  // namespace

// Worked example: x = {3, 5}, m = 1, alpha = 1 gives y = {2, 4}, so T = 6 and T/n = 3. The rate is
// then 3^-1 = 1/3, the reciprocal of the mean excess.
double WeiRate(int32_t n, const double* x, double m, double alpha) {
    if (alpha <= 0.0 || n <= 0) return kInvalidRate;
    double T = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = x[i] - m;
        if (y < 0.0) return kInvalidRate;
        T += std::pow(y, alpha);
    }
    return std::pow(T / n, -1.0 / alpha);
}

int32_t FitWeiCML(int32_t n, OwnedArray<double> Val, double m, double& shape, double& rate) {
    // The early exit happens before the iteration touches shape, so nothing is written.
    if (n <= 0) return -1;
    // The shape cell always holds the current iterate.
    double T = 0.0;
    // T is filled by the iteration and is reused below, so the rate matches the final shape
    // without a second pass over the data.
    const int32_t pass = WeibullShapeIteration(n, Val.data(), m, kShapeTolerance, kShapePasses, shape, T);
    // Shape already holds the last iterate here, but rate is left as the caller had it.
    if (pass < 0) return -4;
    rate = std::pow(T / static_cast<double>(n), -1.0 / shape);
    return pass;
}

int32_t FitWeiML(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& rate,
                 FitStats* stats) {
    // The profile fit searches only (m, alpha), matching FunWeiML's two parameters.
    return runLocationFit<LocationShapeFit<FunWeiML, WeibullFamily>>(n, Val, location, shape, rate, stats);
}

int32_t FitWeiCvM(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& rate,
                  FitStats* stats) {
    // The CvM objective takes lambda as a free third parameter, so the three-parameter frame is
    // used here.
    return runLocationFit<LocationShapeScaleFit<FunWeiCvM, WeibullFamily>>(n, Val, location, shape, rate, stats);
}

double FunWeiML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double m = p[0];
    const double alpha = p[1];
    // The sample is sorted, so comparing m with data[0] is enough to keep every y nonnegative.
    if (n < 2 || m > data[0]) return penalty();
    double T = 0.0;
    double U = 0.0;
    double L = 0.0;
    double G = 0.0;
    double R = 0.0;
    // The loop accumulates T = sum y^alpha, U = sum y^alpha ln y, L = sum ln y, G = sum
    // y^(alpha-1) and R = sum 1/y.
    for (int32_t i = 0; i < n; ++i) {
        const double y = data[i] - m;
        const double lny = std::log(y);
        const double power = std::pow(y, alpha);
        T += power;
        U += power * lny;
        L += lny;
        G += std::pow(y, alpha - 1.0);
        R += 1.0 / y;
    }
    // Derived from dT/dm = -alpha G and dL/dm = -R.
    grad[0] = -dn * alpha * G / T + (alpha - 1.0) * R;
    // Setting this to zero gives the shape equation 1/alpha = U/T - L/n.
    grad[1] = -dn / alpha + dn * U / T - L;
    return -(dn * std::log(alpha) - dn * std::log(T) + (alpha - 1.0) * L);
}

double FunWeiCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double m = p[0];
    const double alpha = p[1];
    const double lambda = p[2];
    if (n < 2 || m > data[0]) return penalty();
    double value = 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = data[i] - m;
        const double u = lambda * y;
        // The gradient terms below agree with power = (lambda y)^alpha and c = exp(-power).
        const double power = weibullHazard(y, alpha, lambda);
        const double c = survivalOfHazard(power);
        // d is the plotting position minus the fitted distribution value 1 - c. For example, i = 0
        // with n = 4 gives a plotting position of 0.125.
        const double d = (i + 0.5) / dn - (1.0 - c);
        const double e = std::pow(u, alpha - 1.0);
        value += d * d;
        s0 += d * c * e;
        s1 += d * c * power * std::log(u);
        s2 += d * c * e * y;
    }
    // Each component is twice the sum of d times d's own derivative. For example, dd/dm = c alpha
    // lambda (lambda y)^(alpha-1).
    grad[0] = 2.0 * alpha * lambda * s0;
    grad[1] = -2.0 * s1;
    grad[2] = -2.0 * alpha * s2;
    return value;
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitWeiCML(const int32_t* n, const double* sample, const double* location, double* shape,
                                  double* rate) {
    // The callback binds references to the caller's cells, so the fit writes its results straight
    // through the exported pointers.
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitWeiCML(N2, Val, *location, *shape, *rate);
    });
}

SIMINPUT_EXPORT int32_t FitWeiML(const int32_t* n, const double* sample, double* location, double* shape,
                                 double* rate) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitWeiML(N2, Val, *location, *shape, *rate);
    });
}

SIMINPUT_EXPORT int32_t FitWeiCvM(const int32_t* n, const double* sample, double* location, double* shape,
                                  double* rate) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitWeiCvM(N2, Val, *location, *shape, *rate);
    });
}
