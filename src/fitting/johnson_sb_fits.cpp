// Johnson SB fits (Johnson 1949): the end points L < U are searched by
// L-BFGS-B (Byrd, Lu, Nocedal and Zhu 1995) from the Cooke end points (Cooke
// 1979), with mu and sigma either profiled out of the likelihood or searched
// with the end points for the minimum Cramer-von Mises distance.
#include "fitting/johnson_sb_fits.h"

#include <cmath>
#include <type_traits>

#include "core/boundary.h"
#include "core/sample.h"
#include "estimation/cooke.h"
#include "estimation/moment_estimators.h"
#include "normal.h"

namespace siminput {

namespace {

// The fewest values a Johnson SB fit works on.
constexpr int32_t kMinJBSample = 4;

}  // namespace

bool JBMoments(int32_t n, const double* sample, double L, double U, double& mu, double& sigma) {
    if (L >= sample[0] || sample[n - 1] >= U) return false;
    const MomentSums sums = momentSums(n, sample, [L, U](double v) { return std::log((v - L) / (U - v)); });
    sigma = std::sqrt(momentVariance(sums, n, n));
    mu = momentMean(sums, n);
    return true;
}

double FunJBML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    if (n < kMinJBSample) return penalty();
    const double L = p[0];
    const double U = p[1];
    double S = 0.0;
    double Q = 0.0;
    double C = 0.0;
    double W = 0.0;
    double A = 0.0;
    double B = 0.0;
    double T = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double c = data[i] - L;
        const double w = U - data[i];
        const double e = std::log(c / w);
        S += e;
        Q += e * e;
        C += 1.0 / c;
        W += 1.0 / w;
        A += e / c;
        B += e / w;
        T += std::log(c * w);
    }
    mu = S / dn;
    const double v = (Q - S * S / dn) / dn;
    grad[0] = -(A - S * C / dn) / v + dn / (U - L) - C;
    grad[1] = -(B - S * W / dn) / v - dn / (U - L) + W;
    sigma = std::sqrt(v);
    return dn * (std::log(v) / 2.0 - std::log(U - L)) + T;
}

double FunJBCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double L = p[0];
    const double U = p[1];
    const double mu = p[2];
    const double sigma = p[3];
    if (std::fabs(sigma) <= kBoundOffset || n < kMinJBSample) return penalty();
    double S = 0.0;
    double g0 = 0.0;
    double g1 = 0.0;
    double g2 = 0.0;
    double g3 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double c = data[i] - L;
        const double w = U - data[i];
        const double ZJoB = (std::log(c / w) - mu) / sigma;
        const double phi = DensityNor(ZJoB, 0.0, 1.0);
        const double r = (i + 0.5) / dn - NorAc(ZJoB, 0.0, 1.0);
        S += r * r;
        const double t = r * phi;
        g0 += t / c;
        g1 += t / w;
        g2 += t;
        g3 += t * ZJoB;
    }
    const double half = 0.5 * sigma;
    grad[0] = g0 / half;
    grad[1] = g1 / half;
    grad[2] = g2 / half;
    grad[3] = g3 / half;
    return S;
}

namespace {

// The fits for the frame: p = (L, U) with mu and sigma profiled out, or
// p = (L, U, mu, sigma), started from the Cooke end points and the logit
// moments between them.  The reported range is U - L, and a sigma below the
// smallest the fits allow is reported as that smallest value.
template <class Fun>
struct JohnsonSBFit {
    static constexpr bool kProfiled = std::is_same_v<Fun, FunJBML>;
    static constexpr int32_t kParameters = kProfiled ? 2 : 4;
    static constexpr int32_t kMinimumSize = kMinJBSample;
    using Objective = Fun;

    double& mu;
    double& sigma;
    double& shift;
    double& range;
    double ShiftI = 0.0;
    double MaxI = 0.0;
    double MuI = 0.0;
    double StDevI = 0.0;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        ShiftI = CookeShift(n, Val);
        MaxI = CookeMax(n, Val);
        return JBMoments(n, Val.data(), ShiftI, MaxI, MuI, StDevI) ? 0 : -2;
    }

    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return Objective(n, DataVal); }

    void bounds(const Eigen::VectorXd& DataVal, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        const double first = DataVal[0];
        const double last = DataVal[DataVal.size() - 1];
        if constexpr (kProfiled) {
            lb << -kInfinity, last + kBoundOffset;
            ub << first - kBoundOffset, kInfinity;
        } else {
            lb << -kInfinity, last + kBoundOffset, -kInfinity, kBoundOffset;
            ub << first - kBoundOffset, kInfinity, kInfinity, kInfinity;
        }
    }

    void start(Eigen::VectorXd& p) const {
        if constexpr (kProfiled) {
            p << ShiftI, MaxI;
        } else {
            p << ShiftI, MaxI, MuI, StDevI;
        }
    }

    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective& fun, double* written) {
        shift = p[0];
        range = p[1] - p[0];
        if constexpr (kProfiled) {
            // The profile of the objective's last evaluation, at the final
            // end points.
            mu = fun.mu;
            sigma = fun.sigma;
        } else {
            mu = p[2];
            sigma = p[3];
        }
        written[0] = shift;
        written[1] = range;
        written[2] = mu;
        written[3] = sigma;
        if (sigma < kBoundOffset) sigma = kBoundOffset;
        return 4;
    }

    void writeStartingValues() {
        mu = MuI;
        sigma = StDevI;
        shift = ShiftI;
        range = MaxI - ShiftI;
    }
};

}  // namespace

int32_t FitJBML(int32_t n, const OwnedArray<double>& Val, double& mu, double& sigma, double& shift, double& range,
                FitStats* stats) {
    JohnsonSBFit<FunJBML> fit{mu, sigma, shift, range};
    return runFit(fit, n, Val, stats);
}

int32_t FitJBCvM(int32_t n, const OwnedArray<double>& Val, double& mu, double& sigma, double& shift, double& range,
                 FitStats* stats) {
    JohnsonSBFit<FunJBCvM> fit{mu, sigma, shift, range};
    return runFit(fit, n, Val, stats);
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitJBML(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                                double* range) {
    return siminput::fitExport(n, sample, [&](int32_t N, siminput::OwnedArray<double> Val) {
        return siminput::FitJBML(N, Val, *mu, *sigma, *shift, *range);
    });
}

SIMINPUT_EXPORT int32_t FitJBCvM(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                                 double* range) {
    return siminput::fitExport(n, sample, [&](int32_t N, siminput::OwnedArray<double> Val) {
        return siminput::FitJBCvM(N, Val, *mu, *sigma, *shift, *range);
    });
}
