// Three-parameter lognormal fits.  The fixed-shift Cramer-von Mises fit
// minimises over (mu, sigma) by Polak-Ribiere conjugate gradients from the
// moments of ln(x - shift) at Cooke's (1979) lower end-point estimate; the
// full Cramer-von Mises fit starts from it and moves the shift too; the
// maximum-likelihood fit searches the shift alone, mu and sigma profiled out;
// for a given shift those mu and sigma are the closed form.
#include "fitting/lognormal_fits.h"

#include <cmath>

#include "NumericLimits.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "estimation/cooke.h"
#include "estimation/moment_estimators.h"
#include "fitting/conjugate_gradient_fit.h"
#include "fitting/exp_uni_nor_fits.h"
#include "normal.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr double kSigmaFloor = 1e-7;  // |sigma| at or below it is outside the domain

}  // namespace

FunLNCvM1::FunLNCvM1(int32_t n, const OwnedArray<double>& sample, double shift)
    : n(n),
      invalid(false),
      shifted(n, 0.0),
      resid(n, 0.0),
      zval(n, 0.0),
      data(copySample(n, sample.data())),
      dn(n),
      shift(shift) {}

double FunLNCvM1::value(OwnedArray<double>& p) {
    ++evaluations;
    const double mu = p[0];
    const double sigma = p[1];
    if (std::fabs(sigma) <= kSigmaFloor || n < 2) {
        invalid = true;
        return kPenalty;
    }
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        shifted[i] = data[i] - shift;
        zval[i] = (std::log(shifted[i]) - mu) / sigma;
        resid[i] = (i + 0.5) / dn - NorAc(zval[i], 0.0, 1.0);
        S += resid[i] * resid[i];
    }
    return S;
}

void FunLNCvM1::gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const {
    const double a = 0.5 * p[1];
    double sumMu = 0.0;
    double sumSigma = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double dens = DensityNor(zval[i], 0.0, 1.0);
        sumMu += resid[i] * dens;
        sumSigma += resid[i] * dens * zval[i];
    }
    g[0] = sumMu / a;
    g[1] = sumSigma / a;
}

double FunLNCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double shift = p[0];
    const double mu = p[1];
    const double sigma = p[2];
    if (std::fabs(sigma) <= kSigmaFloor || n < 2) return penalty();
    double gShift = 0.0;
    double gMu = 0.0;
    double gSigma = 0.0;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = data[i] - shift;
        const double z = (std::log(d) - mu) / sigma;
        const double r = (i + 0.5) / dn - NorAc(z, 0.0, 1.0);
        const double phi = DensityNor(z, 0.0, 1.0);
        gShift += r * phi / d;
        gMu += r * phi;
        gSigma += r * phi * z;
        S += r * r;
    }
    const double a = 0.5 * sigma;
    grad[0] = gShift / a;
    grad[1] = gMu / a;
    grad[2] = gSigma / a;
    return S;
}

double FunLNML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    if (n < 2) return penalty();
    const double shift = p[0];
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = data[i] - shift;
        const double a = std::log(d);
        A += a;
        B += a * a;
        C += 1.0 / d;
        D += a / d;
    }
    mu = A / dn;
    const double v = (B - A * A / dn) / dn;  // the variance with divisor n
    grad[0] = -(C + (D - mu * C) / v) / dn;
    sigma = std::sqrt(v);
    return mu + std::log(v) / 2;
}

namespace {

// FitLNCvM1: (mu, sigma) at Cooke's shift, from the moments of ln(x - shift)
// there, on conjugate gradients.  The shift output receives Cooke's estimate
// at once and keeps it on every path; the NaN test covers it too.
struct LogNormalCookeCvMFit {
    static constexpr int32_t kParameters = 2;
    static constexpr int32_t kMinimumSize = kSmallestLogNormalSample;
    using Objective = FunLNCvM1;
    using Minimiser = ConjugateGradientFitMinimiser;

    double& mu;
    double& sigma;
    double& shift;
    double MuI = 0.0;
    double StDevI = 0.0;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        shift = CookeShift(n, Val);
        // Every n >= 2 has moments (possibly infinite or NaN).
        LogNMoments(n, Val, shift, MuI, StDevI);
        return 0;
    }
    Objective objective(int32_t n, const OwnedArray<double>& sample) const { return Objective(n, sample, shift); }
    void start(OwnedArray<double>& p) const {
        p[0] = MuI;
        p[1] = StDevI;
    }
    int32_t writeOutputs(OwnedArray<double>& p, const Objective&, double* written) {
        mu = p[0];
        sigma = p[1];
        written[0] = mu;
        written[1] = sigma;
        written[2] = shift;
        applyFloor(kSigmaFloor, sigma, p[1]);
        return 3;
    }
    void writeStartingValues() {
        mu = MuI;
        sigma = StDevI;
    }
};

}  // namespace

int32_t FitLNCvM1(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                  FitStats* stats) {
    LogNormalCookeCvMFit fit{mu, sigma, shift};
    return runFit(fit, n, sample, stats);
}

namespace {

// What both L-BFGS-B fits share: the caller's cells, the starting values
// that -3 and the NaN codes write back, and the write-back of the outputs
// with the floor on the reported sigma.
struct LogNormalOutputs {
    static constexpr int32_t kMinimumSize = kSmallestLogNormalSample;

    double& mu;
    double& sigma;
    double& shift;
    double MuI = 0.0;
    double StDevI = 0.0;
    double ShiftI = 0.0;

    int32_t write(double fittedShift, double fittedMu, double fittedSigma, double* written) {
        shift = fittedShift;
        mu = fittedMu;
        sigma = fittedSigma;
        written[0] = shift;
        written[1] = mu;
        written[2] = sigma;
        if (sigma < kSigmaFloor) sigma = kSigmaFloor;
        return 3;
    }
    void writeStartingValues() {
        mu = MuI;
        sigma = StDevI;
        shift = ShiftI;
    }
};

// FitLNCvM: (shift, mu, sigma) from the fixed-shift fit, the shift kept below
// the first element and sigma above the floor.  The solver keeps p[2] at or
// above its bound, so only the reported sigma can need the floor.
struct LogNormalCvMFit : LogNormalOutputs {
    static constexpr int32_t kParameters = 3;
    using Objective = FunLNCvM;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        // Its result code is not looked at: after -3 it has left the moments
        // at the Cooke shift.
        FitLNCvM1(n, Val, MuI, StDevI, ShiftI);
        return 0;
    }
    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return FunLNCvM(n, DataVal); }
    void bounds(const Eigen::VectorXd& DataVal, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity, -kInfinity, kBoundOffset;
        ub << DataVal[0] - kBoundOffset, kInfinity, kInfinity;
    }
    void start(Eigen::VectorXd& p) const { p << ShiftI, MuI, StDevI; }
    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective&, double* written) {
        return write(p[0], p[1], p[2], written);
    }
};

// FitLNML: the shift alone, below the first element; mu and sigma are the
// profile of the objective's last evaluation.
struct LogNormalMLFit : LogNormalOutputs {
    static constexpr int32_t kParameters = 1;
    using Objective = FunLNML;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        ShiftI = CookeShift(n, Val);
        LogNMoments(n, Val, ShiftI, MuI, StDevI);
        return 0;
    }
    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return FunLNML(n, DataVal); }
    void bounds(const Eigen::VectorXd& DataVal, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity;
        ub << DataVal[0] - kBoundOffset;
    }
    void start(Eigen::VectorXd& p) const { p << ShiftI; }
    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective& fun, double* written) {
        return write(p[0], fun.mu, fun.sigma, written);
    }
};

}  // namespace

int32_t FitLNCvM(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift, FitStats* stats) {
    LogNormalCvMFit fit{{mu, sigma, shift}};
    return runFit(fit, n, sample, stats);
}

int32_t FitLNML(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift, FitStats* stats) {
    LogNormalMLFit fit{{mu, sigma, shift}};
    return runFit(fit, n, sample, stats);
}

void lognormalGivenShift(int32_t n, const double* x, double shift, double& mu, double& sigma) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += std::log(x[i] - shift);
    const double m = sum / n;
    double squares = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = std::log(x[i] - shift) - m;
        squares += d * d;
    }
    mu = m;
    sigma = std::sqrt(squares / n);
}

int32_t FitLNCML(int32_t n, const OwnedArray<double>& sample, double shift, double& mu, double& sigma) {
    if (n < 2) return -1;
    if (!std::isfinite(shift) || shift >= sample[0]) return -2;
    lognormalGivenShift(n, sample.data(), shift, mu, sigma);
    return 1;
}

// The export wrapper shared by the three fits: the procedure runs with the
// locals Mu and StDev for outputs 3 and 4 and the caller's cell for output 5.
// Mu and StDev are copied out only when the procedure got past its size
// check, so a refused call (the only -1 after the size limit) leaves every
// cell as it was.
int32_t runLogNormalFit(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                        LogNormalProcedure procedure) {
    return fitExport(n, sample, [&](int32_t N2, OwnedArray<double>& Val) {
        double Mu = 0.0;
        double StDev = 0.0;
        const int32_t result = procedure(N2, Val, Mu, StDev, *shift, nullptr);
        if (N2 >= kSmallestLogNormalSample) {
            *mu = Mu;
            *sigma = StDev;
        }
        return result;
    });
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitLNCvM1(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift) {
    return siminput::runLogNormalFit(n, sample, mu, sigma, shift, siminput::FitLNCvM1);
}

SIMINPUT_EXPORT int32_t FitLNCvM(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift) {
    return siminput::runLogNormalFit(n, sample, mu, sigma, shift, siminput::FitLNCvM);
}

SIMINPUT_EXPORT int32_t FitLNML(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift) {
    return siminput::runLogNormalFit(n, sample, mu, sigma, shift, siminput::FitLNML);
}

SIMINPUT_EXPORT int32_t FitLNCML(const int32_t* n, const double* sample, const double* shift, double* mu,
                                 double* sigma) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        const int32_t result = siminput::FitLNCML(N2, Val, *shift, *mu, *sigma);
        return siminput::closedFormResult(result, *mu, *sigma);
    });
}
