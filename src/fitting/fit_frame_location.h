// Fit descriptions shared by the location-shape-scale families (gamma,
// Weibull): both start from Cooke's lower end point and a fit of the shape
// there, search the location below the first element and the shape (and the
// third parameter) from 1e-7 up, and differ only in the objective, the
// starting fit and the profiled third parameter.
//
// A family is a struct with
//     static int32_t fitAtLocation(int32_t n, const OwnedArray<double>& Val, double m,
//                                  double& shape, double& third);
//         // the shape (and third parameter) fitted with the location fixed at m,
//         // from the cells' values on entry; a negative result ends the fit
//     static double profile(int32_t n, const double* x, double location, double shape);
//         // the third parameter that maximises the likelihood at (location, shape)
// and a fit is run by
//     runLocationFit<LocationShapeFit<FunXxxML, Family>>(n, Val, location, shape, third, stats)
#ifndef SIMINPUT_FITTING_FIT_FRAME_LOCATION_H
#define SIMINPUT_FITTING_FIT_FRAME_LOCATION_H

#include <cstdint>

#include <Eigen/Core>

#include "../../Lib/NumericLimits.h"
#include "../../Lib/OwnedArray.h"
#include "estimation/cooke.h"
#include "fitting/fit_frame.h"

namespace siminput {

// The starting location, shape and third parameter: Cooke's lower end point
// and the family's fit there from shape 1 and third parameter 1.
template <class Family>
int32_t locationFitStart(int32_t n, const OwnedArray<double>& Val, double (&starts)[3]) {
    starts[0] = CookeShift(n, Val);
    starts[1] = 1.0;
    starts[2] = 1.0;
    const int32_t nested = Family::fitAtLocation(n, Val, starts[0], starts[1], starts[2]);
    return nested < 0 ? nested : 0;
}

// All three parameters searched (the Cramer-von Mises fits).
template <class Fun, class Family>
struct LocationShapeScaleFit : ParameterFit<Fun, 3> {
    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        return locationFitStart<Family>(n, Val, this->starts);
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity, kBoundOffset, kBoundOffset;
        ub << x[0] - kBoundOffset, kInfinity, kInfinity;
    }
};

// Location and shape searched, the third parameter profiled out and written
// from the written location and shape (the maximum-likelihood fits).
template <class Fun, class Family>
struct LocationShapeFit {
    static constexpr int32_t kParameters = 2;
    static constexpr int32_t kMinimumSize = 2;
    using Objective = Fun;

    double* cells[3];
    double starts[3];

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) { return locationFitStart<Family>(n, Val, starts); }
    Objective objective(int32_t n, const Eigen::VectorXd& DataVal) const { return Objective(n, DataVal); }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        lb << -kInfinity, kBoundOffset;
        ub << x[0] - kBoundOffset, kInfinity;
    }
    void start(Eigen::VectorXd& p) const { p << starts[0], starts[1]; }
    int32_t writeOutputs(const Eigen::VectorXd& p, const Objective& fun, double* written) {
        *cells[0] = p[0];
        *cells[1] = p[1];
        *cells[2] = Family::profile(fun.n, fun.data.data(), *cells[0], *cells[1]);
        for (int32_t j = 0; j < 3; ++j) written[j] = *cells[j];
        return 3;
    }
    void writeStartingValues() {
        for (int32_t j = 0; j < 3; ++j) *cells[j] = starts[j];
    }
};

// Runs a location fit with the caller's three cells as its outputs.
template <class Fit>
int32_t runLocationFit(int32_t n, const OwnedArray<double>& Val, double& location, double& shape, double& third,
                       FitStats* stats) {
    Fit fit{};
    fit.cells[0] = &location;
    fit.cells[1] = &shape;
    fit.cells[2] = &third;
    return runFit(fit, n, Val, stats);
}

}  // namespace siminput

#endif
