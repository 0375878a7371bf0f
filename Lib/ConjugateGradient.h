// Unconstrained minimisation of a smooth function of a few parameters by
// nonlinear conjugate gradients with the Polak-Ribiere update (Polak and
// Ribiere 1969), each step a full line minimisation by the bracket and Brent
// minimiser of minsN.h.
//
// The three classes are generic over the objective, which provides
//   double value(OwnedArray<double>& p)   the objective at p; it may rewrite p
//                                         and stores what `gradient` needs;
//   void gradient(OwnedArray<double>& p, OwnedArray<double>& g)
//                                         the gradient from the quantities the
//                                         most recent `value` call stored.
// After a line minimisation that most recent call is the line minimiser's
// last trial point, so the gradient used there is the one of that point.
#ifndef SIMINPUT_LIB_CONJUGATEGRADIENT_H
#define SIMINPUT_LIB_CONJUGATEGRADIENT_H

#include <cmath>
#include <cstdint>

#include "OwnedArray.h"
#include "minsN.h"

namespace siminput {

// The objective along the line point + t * direction.  Only `work` is handed
// to the objective, so only `work` can be rewritten by it.
template <class Objective>
class LineFunction {
public:
    LineFunction(OwnedArray<double>& point, OwnedArray<double>& direction, Objective& objective)
        : point(point), direction(direction), dimension(point.size()), objective(objective), work(dimension) {}

    double operator()(double t) {
        for (int32_t j = 0; j < dimension; ++j) work[j] = point[j] + t * direction[j];
        return objective.value(work);
    }

private:
    OwnedArray<double>& point;
    OwnedArray<double>& direction;
    int32_t dimension;
    Objective& objective;
    OwnedArray<double> work;
};

// Minimises the objective along `direction` from `point` and moves there.
template <class Objective>
class LineMinimiser {
public:
    // Relative tolerance of the one-dimensional minimiser.
    static constexpr double kLineTolerance = 3e-8;

    explicit LineMinimiser(Objective& objective) : objective(objective) {}

    // Brackets from t = 0 and t = 1, minimises, then scales `direction` to
    // the step taken, adds it to `point` and returns the minimum value.
    double lineMinimise() {
        dimension = point.size();
        LineFunction<Objective> f1dim(point, direction, objective);
        BrentMinimiser brent(kLineTolerance);
        brent.bracket(0.0, 1.0, f1dim);
        const double t = brent.minimize(f1dim);
        for (int32_t j = 0; j < dimension; ++j) {
            direction[j] = t * direction[j];
            point[j] = point[j] + direction[j];
        }
        return brent.fmin;
    }

    OwnedArray<double> point;      // current point
    OwnedArray<double> direction;  // current direction; after a line minimisation, the step taken
    Objective& objective;          // not owned
    int32_t dimension = 0;         // the size of `point` at the last line minimisation
};

// The outer Polak-Ribiere iteration.  After `minimize`, `iterations` is the
// index of the last outer iteration started, `lastValue` the objective after
// the last line minimisation and `iterationLimitHit` tells whether the limit
// ended the run.
template <class Objective>
class ConjugateGradientMinimiser : public LineMinimiser<Objective> {
public:
    static constexpr int32_t kIterationLimit = 1000;
    static constexpr double kValueFloor = 1e-18;         // absolute floor in the function test
    static constexpr double kGradientThreshold = 1e-8;  // the scaled-gradient test

    ConjugateGradientMinimiser(Objective& objective, double tolerance)
        : LineMinimiser<Objective>(objective), tolerance(tolerance) {}

    // Minimises from a copy of p0 and returns the point reached.  A raised
    // error of the line minimiser passes through uncaught.
    OwnedArray<double> minimize(const OwnedArray<double>& p0) {
        OwnedArray<double>& point = this->point;
        OwnedArray<double>& direction = this->direction;
        Objective& objective = this->objective;
        const int32_t n = p0.size();
        point = p0;
        OwnedArray<double> g(n);
        OwnedArray<double> h(n);
        direction.resize(n);
        double fp = objective.value(point);
        objective.gradient(point, direction);
        for (int32_t j = 0; j < n; ++j) {
            g[j] = -direction[j];
            h[j] = g[j];
            direction[j] = h[j];
        }
        for (int32_t its = 0; its < kIterationLimit; ++its) {
            iterations = its;
            lastValue = this->lineMinimise();
            if (2.0 * std::fabs(lastValue - fp) <= tolerance * (std::fabs(lastValue) + std::fabs(fp) + kValueFloor)) {
                return point;
            }
            fp = lastValue;
            objective.gradient(point, direction);
            // The divisor is max(fp, 1) of fp itself, so 1 for every fp <= 1.
            const double den = Max(fp, 1.0);
            double test = 0.0;
            for (int32_t j = 0; j < n; ++j) {
                const double temp = std::fabs(direction[j]) * Max(std::fabs(point[j]), 1.0) / den;
                if (temp > test) test = temp;
            }
            if (test < kGradientThreshold) return point;
            double gg = 0.0;
            double dgg = 0.0;
            for (int32_t j = 0; j < n; ++j) {
                gg += g[j] * g[j];
                dgg += (direction[j] + g[j]) * direction[j];
            }
            if (gg == 0.0) return point;
            const double gam = dgg / gg;
            for (int32_t j = 0; j < n; ++j) {
                g[j] = -direction[j];
                h[j] = g[j] + gam * h[j];
                direction[j] = h[j];
            }
        }
        iterationLimitHit = true;
        return point;
    }

    int32_t iterations = 0;
    double lastValue = 0.0;
    bool iterationLimitHit = false;
    double tolerance;
};

}  // namespace siminput

#endif
