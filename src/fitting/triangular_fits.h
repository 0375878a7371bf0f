// Triangular fits (minimum a, maximum b, mode c): the mode by maximum
// likelihood for the caller's end points, and all three by maximum likelihood
// or minimum Cramer-von Mises distance.  Samples are sorted ascending.  Every
// objective puts an element on the left piece when c > x_i, on the right
// piece otherwise.
#ifndef SIMINPUT_FITTING_TRIANGULAR_FITS_H
#define SIMINPUT_FITTING_TRIANGULAR_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "../../Lib/OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The mode for the caller's a and b, starting at (a + b)/2: -2 when b <= a
// (nothing written), otherwise the frame's codes; the mode cell is never
// restored.
int32_t FitTriCML(int32_t n, OwnedArray<double> Val, double a, double b, double& mode, FitStats* stats = nullptr);

// From the Cooke end points and their midpoint: -2 when the Cooke maximum is
// not above the Cooke minimum (nothing written).
int32_t FitTriML(int32_t n, OwnedArray<double> Val, double& minimum, double& maximum, double& mode,
                 FitStats* stats = nullptr);
int32_t FitTriCvM(int32_t n, OwnedArray<double> Val, double& minimum, double& maximum, double& mode,
                  FitStats* stats = nullptr);

// Negative log-likelihood over p = (c) less its constant part, a and b fixed;
// exact derivative.
class FunTriCML : public FitObjective<FunTriCML> {
public:
    FunTriCML(int32_t n, const Eigen::VectorXd& data, double a, double b) : FitObjective(n, data), a(a), b(b) {}
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

    double a;
    double b;
};

// Negative log-likelihood plus n ln 2 over p = (a, b, c); exact derivatives.
class FunTriML : public FitObjective<FunTriML> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Cramer-von Mises sum over p = (a, b, c), with its exact gradient.
class FunTriCvM : public FitObjective<FunTriCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

}  // namespace siminput

#endif
