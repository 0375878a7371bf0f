// Beta fits on (m, m + M): the maximum-likelihood shapes for a given location
// and range (two digamma equations solved by bracket search and Brent's
// method, through an inverse digamma), and the four-parameter maximum-
// likelihood and minimum Cramer-von Mises fits on L-BFGS-B.
#ifndef SIMINPUT_FITTING_BETA_FITS_H
#define SIMINPUT_FITTING_BETA_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The x > 0 with psi(x) = t, searched outward from [x1, x2] (0, 0 starts on
// [0.5, 0.809017]) and refined to `tolerance`; 0.0 when no sign change is
// found within `tries`.
double InvDigamma(double& x1, double& x2, double t, double tolerance, int32_t tries);

// For a candidate second shape b, the first shape a follows from
// psi(a) = psi(b) + s11 - s12 (inverted by InvDigamma with `tolerance` and
// `tries`); the result is the residual of the second equation,
// psi(b) - psi(a + b) - s12.
double BetaShapeEq(double b, double s11, double s12, double tolerance, int32_t tries);

// Solves psi(a) - psi(a + b) = s11 and psi(b) - psi(a + b) = s12.  False, with
// nothing written, when the shape equation shows no sign change within
// `tries`, when its root search cannot meet `tolerance`, or when the first
// shape cannot be inverted from the second.
bool BetaMLShapes(double& alpha, double& beta, double s11, double s12, double tolerance, int32_t tries);

// Shapes for the caller's minimum m and range M, the sample read in place.
// False when n > 5000 or no sign change is found.
bool FitParBeta(int32_t n, const double* sample, double m, double M, double& alpha, double& beta,
                double tolerance, int32_t tries);

// The same with fixed tolerance 1e-10 and 2000 tries, as a fit: 1 on success,
// -1 for n > 5000, n <= 0, m above the first element or M <= 0, -4 when no
// sign change is found.
int32_t FitBetCML(int32_t n, const OwnedArray<double>& Val, double m, double M, double& alpha, double& beta);

// Four-parameter fits from the Cooke end points and the shapes there:
// outputs minimum, range, alpha, beta.  -1 for n > 5000, n < 2 or a Cooke
// range <= 0, -4 when no starting shapes are found, otherwise the fit frame's
// codes (the starting values written back where it says so).  FitBetML
// searches the range from 1e-7 up, FitBetCvM the upper end m + M from
// x[n-1] + 1e-7 up; the minimum stays at most x[0] - 1e-7.
int32_t FitBetML(int32_t n, const OwnedArray<double>& Val, double& m, double& M, double& alpha, double& beta,
                 FitStats* stats = nullptr);
int32_t FitBetCvM(int32_t n, const OwnedArray<double>& Val, double& m, double& M, double& alpha, double& beta,
                  FitStats* stats = nullptr);

// Negative log-likelihood over p = (m, M, alpha, beta).  Outside the domain:
// a location above the first element, or an upper end m + M at or below the
// last element, where the likelihood is not defined.
class FunBetML : public FitObjective<FunBetML> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Cramer-von Mises sum over p = (m, M, alpha, beta), with its exact gradient.
class FunBetCvM : public FitObjective<FunBetCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// The same sum over p = (m, U, alpha, beta) with the upper end U = m + M, the
// parameters FitBetCvM searches; outside the domain the penalty, the gradient
// untouched.
class FunBetCvMEnds : public FunBetCvM {
public:
    FunBetCvMEnds(int32_t n, const Eigen::VectorXd& data);
    double operator()(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

private:
    Eigen::VectorXd range;          // (m, M, alpha, beta)
    Eigen::VectorXd rangeGradient;  // the sum's gradient there
};

}  // namespace siminput

#endif
