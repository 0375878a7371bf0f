// Three-parameter gamma fits (location m, shape alpha, scale beta): the shape
// by maximum likelihood at the caller's location with the scale profiled out,
// location and shape by profiled maximum likelihood, and all three by minimum
// Cramer-von Mises distance.  Samples are sorted ascending.
#ifndef SIMINPUT_FITTING_GAMMA_FITS_H
#define SIMINPUT_FITTING_GAMMA_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "../../Lib/OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The profiled scale sum(x_i - m) / (n alpha); -1e14 when alpha <= 0 or n <= 0.
double GamScale(int32_t n, const double* x, double m, double alpha);

// Shape at the caller's location m; the shape cell is read on entry only for
// the fallback scale.  -1 for n < 2 or m > x[0] (nothing written), otherwise
// the frame's codes with the fallback shape 1 and that scale.
int32_t FitGamCML(int32_t n, OwnedArray<double> Val, double m, double& shape, double& scale,
                  FitStats* stats = nullptr);

// Start from the Cooke lower end point and FitGamCML there; its negative code
// is returned with nothing written.
int32_t FitGamML(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& scale,
                 FitStats* stats = nullptr);
int32_t FitGamCvM(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& scale,
                  FitStats* stats = nullptr);

// Negative log-likelihood over p = (alpha) at the fixed location, the scale
// replaced by its profile; exact derivative.
class FunGamCML : public FitObjective<FunGamCML> {
public:
    FunGamCML(int32_t n, const Eigen::VectorXd& data, double location)
        : FitObjective(n, data), location(location) {}
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

    double location;
};

// The same over p = (m, alpha); exact derivatives.
class FunGamML : public FitObjective<FunGamML> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Cramer-von Mises sum over p = (m, alpha, beta), with its exact gradient.
class FunGamCvM : public FitObjective<FunGamCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

}  // namespace siminput

#endif
