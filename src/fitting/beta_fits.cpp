// Beta fits.  The shapes for a given location and range solve the two
// maximum-likelihood equations psi(a) - psi(a + b) = mean ln z and
// psi(b) - psi(a + b) = mean ln(1 - z): the first is inverted for a inside
// the residual of the second, which Brent's method (Brent 1973) solves for b
// after an outward bracket search.  The four-parameter fits run L-BFGS-B
// (Byrd, Lu, Nocedal and Zhu 1995) from the Cooke end points (Cooke 1979) and
// those shapes.
#include "fitting/beta_fits.h"

#include <cmath>
#include <type_traits>

#include "RootFinder.h"
#include "distributions/family_functions.h"
#include "distributions/shape_derivatives.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "estimation/cooke.h"
#include "fungammabeta.h"

namespace siminput {

namespace {

// The tolerance and bracket tries of the shape solve inside the fits.
constexpr double kCMLTolerance = 1e-10;
constexpr int32_t kCMLTries = 2000;

// s11 = mean ln z and s12 = mean ln(1 - z), z = (x - m)/M, in index order.
void betaLogMeans(int32_t n, const double* x, double m, double M, double& s11, double& s12) {
    s11 = 0.0;
    s12 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double z = (x[i] - m) / M;
        s11 += std::log(z);
        s12 += std::log(1.0 - z);
    }
    s11 /= static_cast<double>(n);
    s12 /= static_cast<double>(n);
}

}  // namespace

double InvDigamma(double& x1, double& x2, double t, double tolerance, int32_t tries) {
    const auto digammaEquation = [t](double x) { return digamma(x) - t; };
    if (!BracketRoot(digammaEquation, x1, x2, tries)) return 0.0;
    int32_t iterations = 0;
    return FindRoot(digammaEquation, x1, x2, tolerance, iterations);
}

double BetaShapeEq(double b, double s11, double s12, double tolerance, int32_t tries) {
    const double t = s11 - s12 + digamma(b);
    double x1 = 0.0;
    double x2 = 0.0;
    const double a = InvDigamma(x1, x2, t, tolerance, tries);
    const double y = a + b;
    return digamma(b) - digamma(y) - s12;
}

bool BetaMLShapes(double& alpha, double& beta, double s11, double s12, double tolerance, int32_t tries) {
    const auto shapeEquation = [=](double b) { return BetaShapeEq(b, s11, s12, tolerance, tries); };
    double x1 = 0.0;
    double x2 = 0.0;
    if (!BracketRoot(shapeEquation, x1, x2, tries)) return false;
    // A root search that fails (a tolerance that cannot be met) is refused
    // with nothing written, rather than its 0.0 becoming the shape.
    int32_t iterations = 0;
    const double root = FindRoot(shapeEquation, x1, x2, tolerance, iterations);
    if (iterations < 0) return false;
    double a1 = 0.0;
    double a2 = 0.0;
    const double a = InvDigamma(a1, a2, s11 - s12 + digamma(root), tolerance, tries);
    // Nor does the inner inversion's 0.0 on failure become a shape (an
    // infinite range makes every scaled value 0 and mean ln z infinite).
    if (!(a > 0.0)) return false;
    alpha = a;
    beta = root;
    return true;
}

bool FitParBeta(int32_t n, const double* sample, double m, double M, double& alpha, double& beta,
                double tolerance, int32_t tries) {
    if (n > kMaxSampleSize) return false;
    double s11;
    double s12;
    betaLogMeans(n, sample, m, M, s11, s12);
    return BetaMLShapes(alpha, beta, s11, s12, tolerance, tries);
}

int32_t FitBetCML(int32_t n, const OwnedArray<double>& Val, double m, double M, double& alpha, double& beta) {
    // n <= 0 has no first element to compare with m.
    if (n > kMaxSampleSize || n <= 0) return -1;
    if (m > Val[0] || M <= 0.0) return -1;
    double s11;
    double s12;
    betaLogMeans(n, Val.data(), m, M, s11, s12);
    return BetaMLShapes(alpha, beta, s11, s12, kCMLTolerance, kCMLTries) ? 1 : -4;
}

double FunBetML::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double m = p[0];
    const double M = p[1];
    const double alpha = p[2];
    const double beta = p[3];
    // An upper end at or below the last element would make ln w NaN, and a
    // NaN value passes for a success at the end of a fit: it is outside.
    if (n <= 1 || m > data[0] || data[n - 1] >= m + M) return penalty();
    const double N = dn;
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = data[i] - m;
        const double w = M - d;
        A += std::log(d);
        B += std::log(w);
        C += 1.0 / d;
        D += 1.0 / w;
    }
    const double logM = std::log(M);
    const double value = N * ((alpha + beta - 1.0) * logM + betaln(alpha, beta)) -
                         ((alpha - 1.0) * A + (beta - 1.0) * B);
    const double psiAlphaBeta = digamma(alpha + beta);
    grad[0] = (alpha - 1.0) * C - (beta - 1.0) * D;
    grad[1] = N * (alpha + beta - 1.0) / M - (beta - 1.0) * D;
    grad[2] = N * logM + N * (digamma(alpha) - psiAlphaBeta) - A;
    grad[3] = N * logM + N * (digamma(beta) - psiAlphaBeta) - B;
    return value;
}

double FunBetCvM::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    const double m = p[0];
    const double M = p[1];
    const double alpha = p[2];
    const double beta = p[3];
    if (n <= 1 || m > data[0] || data[n - 1] > m + M) return penalty();
    // F = I_z(alpha, beta) with z = (x - m)/M: dF/dm = -I_z/M and
    // dF/dM = -I_z z/M; the sum's derivatives are -2 sum r_i dF_i.
    const IncompleteBetaDerivatives I(alpha, beta);
    double S = 0.0;
    double g0 = 0.0;
    double g1 = 0.0;
    double g2 = 0.0;
    double g3 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double Dif1 = (data[i] - m) / M;
        const double r = (i + 0.5) / dn - betaAc(Dif1, alpha, beta);
        S = S + r * r;
        double slope;
        double dAlpha;
        double dBeta;
        I(Dif1, slope, dAlpha, dBeta);
        g0 += r * slope;
        g1 += r * slope * Dif1;
        g2 += r * dAlpha;
        g3 += r * dBeta;
    }
    grad[0] = 2.0 * g0 / M;
    grad[1] = 2.0 * g1 / M;
    grad[2] = -2.0 * g2;
    grad[3] = -2.0 * g3;
    return S;
}

FunBetCvMEnds::FunBetCvMEnds(int32_t n, const Eigen::VectorXd& data)
    : FunBetCvM(n, data), range(4), rangeGradient(4) {}

double FunBetCvMEnds::operator()(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    range << p[0], p[1] - p[0], p[2], p[3];
    const double value = FunBetCvM::operator()(range, rangeGradient);
    // S(m, U) = S(m, M = U - m): dS/dm = S_m - S_M, dS/dU = S_M.
    if (!invalid) grad << rangeGradient[0] - rangeGradient[1], rangeGradient[1], rangeGradient[2], rangeGradient[3];
    return value;
}

namespace {

// The four-parameter fits for the frame, started from the Cooke end points and
// the maximum-likelihood shapes between them.  The ML fit searches
// p = (m, M, alpha, beta); the CvM fit searches the upper end in place of the
// range, p = (m, U, alpha, beta) with U = m + M, so that its domain, U at or
// above the last element, is a bound: with the range bounded instead, the
// solver runs into the domain's edge wherever the smallest sum lies on it (an
// upper end at the last element, as it does on many samples), and stops
// there.
template <class Fun>
struct BetaFit {
    static constexpr int32_t kParameters = 4;
    static constexpr int32_t kMinimumSize = 2;
    static constexpr bool kUpperEnd = std::is_same_v<Fun, FunBetCvMEnds>;
    using Objective = Fun;

    double& m;
    double& M;
    double& alpha;
    double& beta;
    double MinI = 0.0;
    double MultI = 0.0;
    double AlfaI = 1.0;
    double BetaI = 1.0;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        MinI = CookeShift(n, Val);
        MultI = CookeMax(n, Val) - MinI;
        const int32_t shapes = FitBetCML(n, Val, MinI, MultI, AlfaI, BetaI);
        return shapes < 0 ? shapes : 0;
    }

    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return Objective(n, DataVal); }

    void bounds(const Eigen::VectorXd& DataVal, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        const double first = DataVal[0];
        const double last = DataVal[DataVal.size() - 1];
        lb << -kInfinity, kUpperEnd ? last + kBoundOffset : kBoundOffset, kBoundOffset, kBoundOffset;
        ub << first - kBoundOffset, kInfinity, kInfinity, kInfinity;
    }

    void start(Eigen::VectorXd& p) const { p << MinI, kUpperEnd ? MinI + MultI : MultI, AlfaI, BetaI; }

    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective&, double* written) {
        m = written[0] = p[0];
        M = written[1] = kUpperEnd ? p[1] - p[0] : p[1];
        alpha = written[2] = p[2];
        beta = written[3] = p[3];
        return 4;
    }

    void writeStartingValues() {
        m = MinI;
        M = MultI;
        alpha = AlfaI;
        beta = BetaI;
    }
};

}  // namespace

int32_t FitBetML(int32_t n, const OwnedArray<double>& Val, double& m, double& M, double& alpha, double& beta,
                 FitStats* stats) {
    BetaFit<FunBetML> fit{m, M, alpha, beta};
    return runFit(fit, n, Val, stats);
}

int32_t FitBetCvM(int32_t n, const OwnedArray<double>& Val, double& m, double& M, double& alpha, double& beta,
                  FitStats* stats) {
    BetaFit<FunBetCvMEnds> fit{m, M, alpha, beta};
    return runFit(fit, n, Val, stats);
}

}  // namespace siminput

SIMINPUT_EXPORT bool FitParBeta(const int32_t* n, const double* sample, const double* m, const double* M,
                                double* alpha, double* beta, const double* tolerance, const int32_t* tries) {
    return siminput::guarded(
        [&] { return siminput::FitParBeta(*n, sample, *m, *M, *alpha, *beta, *tolerance, *tries); });
}

SIMINPUT_EXPORT int32_t FitBetCML(const int32_t* n, const double* sample, const double* m, const double* M,
                                  double* alpha, double* beta) {
    return siminput::fitExport(n, sample, [&](int32_t N, siminput::OwnedArray<double> Val) {
        return siminput::FitBetCML(N, Val, *m, *M, *alpha, *beta);
    });
}

SIMINPUT_EXPORT int32_t FitBetML(const int32_t* n, const double* sample, double* m, double* M, double* alpha,
                                 double* beta) {
    return siminput::fitExport(n, sample, [&](int32_t N, siminput::OwnedArray<double> Val) {
        return siminput::FitBetML(N, Val, *m, *M, *alpha, *beta);
    });
}

SIMINPUT_EXPORT int32_t FitBetCvM(const int32_t* n, const double* sample, double* m, double* M, double* alpha,
                                  double* beta) {
    return siminput::fitExport(n, sample, [&](int32_t N, siminput::OwnedArray<double> Val) {
        return siminput::FitBetCvM(N, Val, *m, *M, *alpha, *beta);
    });
}
