// Johnson SB fits: ln((x - L)/(U - x)) normal with mean mu and standard
// deviation sigma on (L, U), fitted by maximum likelihood with mu and sigma
// profiled out, or by minimum Cramer-von Mises distance over all four.
#ifndef SIMINPUT_FITTING_JOHNSON_SB_FITS_H
#define SIMINPUT_FITTING_JOHNSON_SB_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// Mean and standard deviation (divisor n) of ln((x - L)/(U - x)); false, with
// nothing written, unless L < x[0] and x[n-1] < U.
bool JBMoments(int32_t n, const double* sample, double L, double U, double& mu, double& sigma);

// Both fits: outputs mu, sigma, shift (= L) and range (= U - L).  -1 for
// n > 5000 or n <= 3, -2 when the Cooke end points do not enclose the sample,
// otherwise the fit frame's result codes.  A fitted sigma below 1e-7 is
// reported as 1e-7.
int32_t FitJBML(int32_t n, const OwnedArray<double>& Val, double& mu, double& sigma, double& shift, double& range,
                FitStats* stats = nullptr);
int32_t FitJBCvM(int32_t n, const OwnedArray<double>& Val, double& mu, double& sigma, double& shift, double& range,
                 FitStats* stats = nullptr);

// Negative log-likelihood over p = (L, U), less n (1 + ln 2 pi)/2, with mu and
// sigma at their maximum-likelihood values; every evaluation leaves those in
// `mu` and `sigma`.
class FunJBML : public FitObjective<FunJBML> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

    double mu = 0.0;
    double sigma = 0.0;
};

// Cramer-von Mises sum over p = (L, U, mu, sigma), with its exact gradient.
class FunJBCvM : public FitObjective<FunJBCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

}  // namespace siminput

#endif
