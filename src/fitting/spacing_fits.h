// Maximum-spacing fits (Cheng and Amin 1983; Ranneby 1984) of the families
// with a location: gamma, Weibull, lognormal (shift) and the four-parameter
// beta.  The fit maximises the mean log spacing
//     (1/(n+1)) sum_{i=0..n} ln(F(x_(i)) - F(x_(i-1))),
// F = 0 below the sample and 1 above it (n + 1 spacings); a tie, a value equal
// to its predecessor, contributes ln f at the tied value in place of its
// (zero) spacing.  The estimate is consistent where the likelihood is
// unbounded (a location at the smallest value with a shape that makes the
// density infinite there).  Each spacing is a difference of distribution
// functions while the upper value lies in the lower half of the law, and a
// difference of survival functions above it, so that neither tail cancels.
// The fits run the library's fit frame (L-BFGS-B with the exact gradient)
// from the maximum-likelihood answer, or the Cramer-von Mises one where the
// likelihood fit fails; their outputs and result codes are those of the
// matching maximum-likelihood fit.  Samples are sorted ascending.
#ifndef SIMINPUT_FITTING_SPACING_FITS_H
#define SIMINPUT_FITTING_SPACING_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "../../Lib/OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// One point of a law: F, the survival function S computed from the upper
// tail, and the derivatives of F in the law's parameters.
struct LawPoint {
    double F = 0.0;
    double S = 1.0;
    double dF[4] = {0.0, 0.0, 0.0, 0.0};
};

// The laws the spacing objective works over, each built from a parameter
// vector and giving `valid` (the parameters and the sample inside the
// support), `point` (F, S and dF at x) and `lnDensity` (ln f at x and its
// derivatives).
//   WeibullSpacingLaw   p = (location, shape, rate)
//   GammaSpacingLaw     p = (location, shape, scale)
//   LognormalSpacingLaw p = (shift, mu, sigma)
//   BetaSpacingLaw      p = (minimum, range, alpha, beta)
struct WeibullSpacingLaw {
    static constexpr int32_t kParameters = 3;
    explicit WeibullSpacingLaw(const double* p);
    bool valid(const Eigen::VectorXd& x) const;
    void point(double x, LawPoint& out) const;
    double lnDensity(double x, double* d) const;
    double m, alpha, lambda;
};

struct GammaSpacingLaw {
    static constexpr int32_t kParameters = 3;
    explicit GammaSpacingLaw(const double* p);
    bool valid(const Eigen::VectorXd& x) const;
    void point(double x, LawPoint& out) const;
    double lnDensity(double x, double* d) const;
    double m, alpha, beta, lnGammaAlpha, psiAlpha;
};

struct LognormalSpacingLaw {
    static constexpr int32_t kParameters = 3;
    explicit LognormalSpacingLaw(const double* p);
    bool valid(const Eigen::VectorXd& x) const;
    void point(double x, LawPoint& out) const;
    double lnDensity(double x, double* d) const;
    double shift, mu, sigma;
};

struct BetaSpacingLaw {
    static constexpr int32_t kParameters = 4;
    explicit BetaSpacingLaw(const double* p);
    bool valid(const Eigen::VectorXd& x) const;
    void point(double x, LawPoint& out) const;
    double lnDensity(double x, double* d) const;
    double m, M, alpha, beta, lnBeta, psiAlpha, psiBeta, psiSum;
};

// d P(a, t)/da of the regularised lower incomplete gamma function, by its
// series P = sum_k exp(-t + (a + k) ln t - ln Gamma(a + k + 1)) differentiated
// term by term (t > 0, a > 0).
double lowerGammaShapeSlope(double a, double t);

// (dI/da, dI/db) of the regularised incomplete beta function I_x(a, b),
// xc = 1 - x formed by the caller: the series
// I_x = sum_k x^(a+k) xc^b Gamma(a+b+k) / (Gamma(b) Gamma(a+k+1))
// differentiated term by term below the mean, the same series of
// 1 - I_x = I_xc(b, a) above it.
void betaShapeSlopes(double a, double b, double x, double xc, double& da, double& db);

// Minus the sum of the log spacings (n + 1 times the mean, so that the
// solver's gradient tolerance holds the mean to n + 1 times finer) over the
// law's parameter vector, with its exact gradient; the penalty outside the
// law's domain or where a spacing rounds to zero.
template <class Law>
class FunSpacing : public FitObjective<FunSpacing<Law>> {
public:
    using FitObjective<FunSpacing<Law>>::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

using FunWeiMSP = FunSpacing<WeibullSpacingLaw>;
using FunGamMSP = FunSpacing<GammaSpacingLaw>;
using FunLNMSP = FunSpacing<LognormalSpacingLaw>;
using FunBetMSP = FunSpacing<BetaSpacingLaw>;

// The fits, with the outputs of the matching maximum-likelihood fit in its
// order: -1 for n < 2 (n < 4 lognormal), the start's negative code when both
// the maximum-likelihood and the Cramer-von Mises fits fail, otherwise the
// frame's codes (fallback: the starting values).
int32_t FitWeiMSP(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& rate,
                  FitStats* stats = nullptr);
int32_t FitGamMSP(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& scale,
                  FitStats* stats = nullptr);
int32_t FitLNMSP(int32_t n, OwnedArray<double> Val, double& mu, double& sigma, double& shift,
                 FitStats* stats = nullptr);
int32_t FitBetMSP(int32_t n, OwnedArray<double> Val, double& m, double& M, double& alpha, double& beta,
                  FitStats* stats = nullptr);

}  // namespace siminput

#endif
