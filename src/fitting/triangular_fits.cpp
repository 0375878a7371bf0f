// Triangular fits by L-BFGS-B (Byrd, Lu, Nocedal and Zhu 1995): the mode for
// given end points, or all three parameters from Cooke's (1979) end-point
// estimates and their midpoint.  The likelihood objectives stand on the
// triangular likelihood sums of family_functions.h.
#include "fitting/triangular_fits.h"

#include <cmath>

#include "../../Lib/NumericLimits.h"
#include "core/boundary.h"
#include "distributions/family_functions.h"
#include "estimation/cooke.h"
#include "siminput.h"

namespace siminput {

namespace {

bool outsideEnds(int32_t n, const Eigen::VectorXd& x, double a, double b) {
    return n < 2 || a > x[0] || x[n - 1] > b;
}

// The mode between the first and the last element, from the middle of the
// caller's end points; the mode cell is never restored.
struct TriCMLFit {
    static constexpr int32_t kParameters = 1;
    static constexpr int32_t kMinimumSize = 2;
    using Objective = FunTriCML;

    double a;
    double b;
    double& mode;

    int32_t startingValues(int32_t, const OwnedArray<double>&) { return b - a <= 0.0 ? -2 : 0; }
    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return Objective(n, DataVal, a, b); }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << x[0];
        ub << x[x.size() - 1];
    }
    void start(Eigen::VectorXd& p) const { p << (a + b) / 2.0; }
    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective&, double* written) {
        mode = p[0];
        written[0] = mode;
        return 1;
    }
    void writeStartingValues() {}
};

// The Cooke end points and their midpoint start all three.
template <class Fun>
struct TriangularFit : ParameterFit<Fun, 3> {

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        double* starts = this->starts;
        starts[0] = CookeShift(n, Val);
        starts[1] = CookeMax(n, Val);
        starts[2] = (starts[0] + starts[1]) / 2.0;
        return starts[1] - starts[0] <= 0.0 ? -2 : 0;
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        const double last = x[x.size() - 1];
        lb << -kInfinity, last + kBoundOffset, x[0];
        ub << x[0] - kBoundOffset, kInfinity, last;
    }
};

template <class Fun>
int32_t fitTriangular(int32_t n, const OwnedArray<double>& Val, double& minimum, double& maximum, double& mode,
                      FitStats* stats) {
    TriangularFit<Fun> fit{{{&minimum, &maximum, &mode}, {0.0, 0.0, 0.0}}};
    return runFit(fit, n, Val, stats);
}

}  // namespace

int32_t FitTriCML(int32_t n, OwnedArray<double> Val, double a, double b, double& mode, FitStats* stats) {
    TriCMLFit fit{a, b, mode};
    return runFit(fit, n, Val, stats);
}

int32_t FitTriML(int32_t n, OwnedArray<double> Val, double& minimum, double& maximum, double& mode,
                 FitStats* stats) {
    return fitTriangular<FunTriML>(n, Val, minimum, maximum, mode, stats);
}

int32_t FitTriCvM(int32_t n, OwnedArray<double> Val, double& minimum, double& maximum, double& mode,
                  FitStats* stats) {
    return fitTriangular<FunTriCvM>(n, Val, minimum, maximum, mode, stats);
}

double FunTriCML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    if (outsideEnds(n, data, a, b)) return penalty();
    const TriangularLikelihoodSums s = triangularLikelihoodSums(n, data.data(), a, b, p[0]);
    grad[0] = s.modeRising - s.modeFalling;
    return -s.rising - s.falling;
}

double FunTriML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double a = p[0];
    const double b = p[1];
    if (outsideEnds(n, data, a, b)) return penalty();
    const double w = b - a;
    const TriangularLikelihoodSums s = triangularLikelihoodSums(n, data.data(), a, b, p[2]);
    grad[0] = -dn / w + s.lower;
    grad[1] = dn / w - s.upper;
    grad[2] = s.modeRising - s.modeFalling;
    return dn * std::log(w) - s.rising - s.falling;
}

double FunTriCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double a = p[0];
    const double b = p[1];
    const double c = p[2];
    if (outsideEnds(n, data, a, b)) return penalty();
    const double w = b - a;
    const double v = c - a;
    const double s = b - c;
    // With f the density: on the left piece F = (x - a)^2 / (w v), so
    // dF/da = -f + F (1/w + 1/v), dF/db = -F/w, dF/dc = -F/v; on the right
    // piece G = 1 - F = (b - x)^2 / (w s), so dF/da = -G/w,
    // dF/db = -f + G (1/w + 1/s), dF/dc = -G/s.  The sum's derivatives are
    // -2 sum d_i dF_i.
    double value = 0.0;
    double g0 = 0.0;
    double g1 = 0.0;
    double g2 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double F = triAc(data[i], a, b, c);
        const double f = DensityTri(data[i], a, b, c);
        const double d = (i + 0.5) / dn - F;
        value += d * d;
        if (c > data[i]) {
            g0 += d * (f - F * (1.0 / w + 1.0 / v));
            g1 += d * F / w;
            g2 += d * F / v;
        } else {
            const double G = 1.0 - F;
            g0 += d * G / w;
            g1 += d * (f - G * (1.0 / w + 1.0 / s));
            g2 += d * G / s;
        }
    }
    grad[0] = 2.0 * g0;
    grad[1] = 2.0 * g1;
    grad[2] = 2.0 * g2;
    return value;
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitTriCML(const int32_t* n, const double* sample, const double* minimum,
                                  const double* maximum, double* mode) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitTriCML(N2, Val, *minimum, *maximum, *mode);
    });
}

SIMINPUT_EXPORT int32_t FitTriML(const int32_t* n, const double* sample, double* minimum, double* maximum,
                                 double* mode) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitTriML(N2, Val, *minimum, *maximum, *mode);
    });
}

SIMINPUT_EXPORT int32_t FitTriCvM(const int32_t* n, const double* sample, double* minimum, double* maximum,
                                  double* mode) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitTriCvM(N2, Val, *minimum, *maximum, *mode);
    });
}
