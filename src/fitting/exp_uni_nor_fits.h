// Fits of the two-parameter exponential (location, rate), the uniform (lower
// and upper end) and the normal (mean, variance): the closed-form exponential
// maximum-likelihood estimates, and minimum Cramer-von Mises fits of all
// three on the fit frame.  Samples are sorted ascending; none is sorted here.
#ifndef SIMINPUT_FITTING_EXP_UNI_NOR_FITS_H
#define SIMINPUT_FITTING_EXP_UNI_NOR_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "../../Lib/OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// n / sum(x_i - m), or 1e14 when the sum is not positive.
double ExpRate(int32_t n, const double* x, double m);

// Location x[0] and rate: 1, or -1 (nothing written) for n < 2.
int32_t FitExpML(int32_t n, OwnedArray<double> Val, double& location, double& rate);

// Rate at the caller's location: 1; -1 for n < 2, -2 when m > x[0] (nothing
// written).
int32_t FitExpCML(int32_t n, OwnedArray<double> Val, double m, double& rate);

// The result of a closed-form fit as its export reports it: a success (1)
// with a NaN among the two estimates becomes -5, the estimates left written.
int32_t closedFormResult(int32_t result, double first, double second);

// Minimum Cramer-von Mises fits; the frame's result codes.
int32_t FitExpCvM(int32_t n, OwnedArray<double> Val, double& location, double& rate, FitStats* stats = nullptr);
int32_t FitUniCvM(int32_t n, OwnedArray<double> Val, double& lower, double& upper, FitStats* stats = nullptr);
int32_t FitNorCvM(int32_t n, OwnedArray<double> Val, double& mean, double& variance, FitStats* stats = nullptr);

// Cramer-von Mises sums over p = (location, rate), exact gradient.
class FunExpCvM : public FitObjective<FunExpCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Over p = (lower, upper), exact gradient; F is not clipped to [0, 1].
class FunUniCvM : public FitObjective<FunUniCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Over p = (mean, variance), exact gradient.
class FunNorCvM : public FitObjective<FunNorCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

}  // namespace siminput

#endif
