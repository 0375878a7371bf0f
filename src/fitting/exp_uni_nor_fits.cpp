// Exponential, uniform and normal fits.  The exponential maximum-likelihood
// estimates are closed-form (the location at the sample minimum, the rate the
// reciprocal mean excess); the minimum-distance fits minimise the Cramer-von
// Mises sum over the sorted sample with L-BFGS-B (Byrd, Lu, Nocedal and Zhu
// 1995) from the maximum-likelihood, Cooke (1979) or moment estimates.
#include "fitting/exp_uni_nor_fits.h"

#include <cmath>

#include "../../Lib/NumericLimits.h"
#include "core/boundary.h"
#include "core/nan_test.h"
#include "distributions/family_functions.h"
#include "estimation/cooke.h"
#include "estimation/moment_estimators.h"
#include "normal.h"
#include "siminput.h"

namespace siminput {

namespace {

// The rate of a sample with no spread above its location.
constexpr double kDegenerateRate = 1e14;

// Location and rate start from the closed-form maximum-likelihood estimates.
struct ExpCvMFit : ParameterFit<FunExpCvM, 2> {

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        return FitExpML(n, Val, starts[0], starts[1]);
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity, 0.0;
        ub << x[0] - kBoundOffset, kInfinity;
    }
};

// The Cooke end points start the two ends.
struct UniCvMFit : ParameterFit<FunUniCvM, 2> {

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        starts[0] = CookeShift(n, Val);
        starts[1] = CookeMax(n, Val);
        return starts[1] - starts[0] <= 0.0 ? -2 : 0;
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity, x[x.size() - 1] + kBoundOffset;
        ub << x[0] - kBoundOffset, kInfinity;
    }
};

// The sample mean and variance (divisor n - 1) from one pass of sums.
struct NorCvMFit : ParameterFit<FunNorCvM, 2> {

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        const MomentSums sums = momentSums(n, Val.data(), [](double v) { return v; });
        starts[0] = momentMean(sums, n);
        starts[1] = momentVariance(sums, n, n - 1);
        return 0;
    }
    void bounds(const Eigen::VectorXd&, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity, kBoundOffset;
        ub << kInfinity, kInfinity;
    }
};

}  // namespace

double ExpRate(int32_t n, const double* x, double m) {
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) S += x[i] - m;
    return S <= 0.0 ? kDegenerateRate : n / S;
}

int32_t FitExpML(int32_t n, OwnedArray<double> Val, double& location, double& rate) {
    if (n < 2) return -1;
    location = Val[0];
    rate = ExpRate(n, Val.data(), location);
    return 1;
}

int32_t FitExpCML(int32_t n, OwnedArray<double> Val, double m, double& rate) {
    if (n < 2) return -1;
    if (m > Val[0]) return -2;
    rate = ExpRate(n, Val.data(), m);
    return 1;
}

int32_t FitExpCvM(int32_t n, OwnedArray<double> Val, double& location, double& rate, FitStats* stats) {
    ExpCvMFit fit{{{&location, &rate}, {0.0, 0.0}}};
    return runFit(fit, n, Val, stats);
}

int32_t FitUniCvM(int32_t n, OwnedArray<double> Val, double& lower, double& upper, FitStats* stats) {
    UniCvMFit fit{{{&lower, &upper}, {0.0, 0.0}}};
    return runFit(fit, n, Val, stats);
}

int32_t FitNorCvM(int32_t n, OwnedArray<double> Val, double& mean, double& variance, FitStats* stats) {
    NorCvMFit fit{{{&mean, &variance}, {0.0, 0.0}}};
    return runFit(fit, n, Val, stats);
}

double FunExpCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    if (n < 2) return penalty();
    const double m = p[0];
    const double lambda = p[1];
    double value = 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = data[i] - m;
        const double c = survivalOfHazard(exponentialHazard(y, lambda));
        const double d = (i + 0.5) / dn - (1.0 - c);
        value += d * d;
        s0 += d * c;
        s1 += d * y * c;
    }
    grad[0] = 2.0 * lambda * s0;
    grad[1] = -2.0 * s1;
    return value;
}

double FunUniCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double a = p[0];
    const double b = p[1];
    if (n < 2 || b - a <= 0.0) return penalty();
    const double w = b - a;
    double value = 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = (i + 0.5) / dn - uniformCdf(data[i], a, b);
        value += d * d;
        s0 += d * (b - data[i]);
        s1 += d * (data[i] - a);
    }
    const double scale = 0.5 * (w * w);
    grad[0] = s0 / scale;
    grad[1] = s1 / scale;
    return value;
}

double FunNorCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    if (n < 2) return penalty();
    const double mu = p[0];
    const double v = p[1];
    const double Sigma = std::sqrt(v);
    // dF/dmu = -f and dF/dv = -f (x - mu) / (2v), f the density; the sum's
    // derivatives are -2 sum d_i dF_i.
    double value = 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double f = DensityNor(data[i], mu, Sigma);
        const double d = (i + 0.5) / dn - NorAc(data[i], mu, Sigma);
        value += d * d;
        s0 += d * f;
        s1 += d * f * (data[i] - mu);
    }
    grad[0] = 2.0 * s0;
    grad[1] = s1 / v;
    return value;
}

// The closed forms have no solver to report a NaN outcome, so a NaN estimate
// (from a NaN in the sample or a NaN location) would come back as success.
// The exports classify it as the fit frame classifies a NaN output at solver
// status 0: -5, the estimates left written.
int32_t closedFormResult(int32_t result, double first, double second) {
    const double written[2] = {first, second};
    return result == 1 && HasNaN(2, written) ? -5 : result;
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitExpML(const int32_t* n, const double* sample, double* location, double* rate) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        const int32_t result = siminput::FitExpML(N2, Val, *location, *rate);
        return siminput::closedFormResult(result, *location, *rate);
    });
}

SIMINPUT_EXPORT int32_t FitExpCML(const int32_t* n, const double* sample, const double* location, double* rate) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        const int32_t result = siminput::FitExpCML(N2, Val, *location, *rate);
        return siminput::closedFormResult(result, *location, *rate);
    });
}

SIMINPUT_EXPORT int32_t FitExpCvM(const int32_t* n, const double* sample, double* location, double* rate) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitExpCvM(N2, Val, *location, *rate);
    });
}

SIMINPUT_EXPORT int32_t FitUniCvM(const int32_t* n, const double* sample, double* lower, double* upper) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitUniCvM(N2, Val, *lower, *upper);
    });
}

SIMINPUT_EXPORT int32_t FitNorCvM(const int32_t* n, const double* sample, double* mean, double* variance) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitNorCvM(N2, Val, *mean, *variance);
    });
}
