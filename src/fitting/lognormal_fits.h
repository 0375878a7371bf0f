// Three-parameter lognormal fits: ln(x - shift) is normal(mu, sigma).  The
// minimum Cramer-von Mises fit with the shift held at Cooke's estimate runs on
// conjugate gradients; the full Cramer-von Mises fit and the profiled
// maximum-likelihood fit run on L-BFGS-B; the maximum-likelihood fit for a
// given shift is a closed form.
#ifndef SIMINPUT_FITTING_LOGNORMAL_FITS_H
#define SIMINPUT_FITTING_LOGNORMAL_FITS_H

#include <cstdint>

#include <Eigen/Core>

#include "OwnedArray.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The lognormal fits refuse fewer values.
constexpr int32_t kSmallestLogNormalSample = 4;

// Cramer-von Mises sum over (mu, sigma) at a fixed shift, for the
// conjugate-gradient minimiser.  The per-observation arrays of the last
// `value` call feed `gradient`, which forms the normal density at each z
// itself (most trial points of a line search never ask for it); `invalid` is
// never cleared.
class FunLNCvM1 {
public:
    FunLNCvM1(int32_t n, const OwnedArray<double>& sample, double shift);

    double value(OwnedArray<double>& p);
    void gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const;

    int32_t n;
    bool invalid;
    OwnedArray<double> shifted;
    OwnedArray<double> resid;
    OwnedArray<double> zval;
    OwnedArray<double> data;
    double dn;
    double shift;
    int32_t evaluations = 0;  // `value` calls so far
};

// Cramer-von Mises sum over (shift, mu, sigma), value and gradient in one
// pass.
class FunLNCvM : public FitObjective<FunLNCvM> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);
};

// Negative log-likelihood per observation over the shift, with mu and sigma
// at their maximum-likelihood values, less (1 + ln 2 pi)/2.  Every evaluation
// leaves those mu and sigma in its members.
class FunLNML : public FitObjective<FunLNML> {
public:
    using FitObjective::FitObjective;
    double evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad);

    double mu = 0.0;
    double sigma = 0.0;
};

// The fit procedures behind the exports (sample ascending; n <= 3 is -1 with
// nothing written).  Outputs mu, sigma and shift.  `stats`, when given,
// receives the evaluations of the procedure's own objective (from the start
// to the final point) and the minimiser's iterations.
int32_t FitLNCvM1(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                  FitStats* stats = nullptr);
int32_t FitLNCvM(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                 FitStats* stats = nullptr);
int32_t FitLNML(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift,
                FitStats* stats = nullptr);

// The maximum-likelihood mu and sigma for the caller's shift: the mean of
// ln(x - shift) and the root of the mean squared deviation about it (divisor
// n), each in its own pass.  1; -1 for n < 2 and -2 for a shift that is not
// finite or not below the first value, nothing written.
int32_t FitLNCML(int32_t n, const OwnedArray<double>& sample, double shift, double& mu, double& sigma);

// The lognormal mu and sigma of n values above a given shift: the mean of
// ln(x - shift) and the root of the mean squared deviation (divisor n), each
// in its own pass.  FitLNCML's estimates, and the profile the limits follow.
void lognormalGivenShift(int32_t n, const double* x, double shift, double& mu, double& sigma);

// An export of the three: the sample-size limit and copy, then `procedure`
// with locals for mu and sigma, copied to the caller's cells once the
// procedure is past its size check, and the caller's cell for the shift.
using LogNormalProcedure = int32_t (*)(int32_t, OwnedArray<double>, double&, double&, double&, FitStats*);
int32_t runLogNormalFit(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                        LogNormalProcedure procedure);

}  // namespace siminput

#endif
