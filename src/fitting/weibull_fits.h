// Three-parameter Weibull fits (location m, shape alpha, rate lambda, the
// reciprocal of the scale): the shape for the caller's location by a damped
// fixed-point iteration, location and shape by profiled maximum likelihood,
// and all three by minimum Cramer-von Mises distance.  Samples are sorted
// ascending.
#ifndef SIMINPUT_FITTING_WEIBULL_FITS_H
#define SIMINPUT_FITTING_WEIBULL_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "../../Lib/OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The profiled rate (sum (x_i - m)^alpha / n)^(-1/alpha); -1e14 when
// alpha <= 0, n <= 0 or as soon as an element below m is met.
double WeiRate(int32_t n, const double* x, double m, double alpha);

// The shape iteration at the caller's location: the 0-based index of the
// converging pass with shape and rate written, or -4 after 2000 passes (shape
// holds the last iterate, rate unwritten); -1 for n <= 0 (nothing written).
int32_t FitWeiCML(int32_t n, OwnedArray<double> Val, double m, double& shape, double& rate);

// Start from the Cooke lower end point and the iteration there (-4, nothing
// written, when it does not converge).
int32_t FitWeiML(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& rate,
                 FitStats* stats = nullptr);
int32_t FitWeiCvM(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& rate,
                  FitStats* stats = nullptr);

// Negative log-likelihood over p = (m, alpha) with the rate profiled out,
// less the constant n ln n - n; exact derivatives.
class FunWeiML : public FitObjective<FunWeiML> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Cramer-von Mises sum over p = (m, alpha, lambda); exact derivatives.
class FunWeiCvM : public FitObjective<FunWeiCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

}  // namespace siminput

#endif
