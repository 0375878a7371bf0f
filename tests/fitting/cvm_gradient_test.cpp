// The gradients of the normal, gamma, triangular and beta Cramer-von Mises
// objectives (the beta's also over the upper end in place of the range) are
// the derivatives of their sums: each component against a
// central difference of the value (Richardson-extrapolated), at central points
// and at points next to the bounds and the domain's edges, in every branch of
// the incomplete gamma and beta functions.  Steps near a bound are smaller
// than the distance to it.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "engine/variates.h"
#include "fitting/basic_fits_support.h"
#include "fitting/beta_fits.h"
#include "fitting/exp_uni_nor_fits.h"
#include "fitting/gamma_fits.h"
#include "fitting/triangular_fits.h"

namespace siminput {
namespace {

using Eigen::VectorXd;
using fittest::dense;
using fittest::point;

// The sample of the objectives' reference tables, x0 = 1.2 and x5 = 6.
const std::vector<double> kSix = fittest::referenceSample();

// Forty gamma values (location 1, shape 2.5, scale 1.5).
const std::vector<double>& forty() {
    static const std::vector<double> x = fittest::drawSorted(40, [] { return 1.0 + gammMT(2.5, 1.5); });
    return x;
}

struct Row {
    const char* what;
    VectorXd p;
    VectorXd step;  // per component; near a bound smaller than the distance to it
};

// Steps of 1e-5 of each component's size (1e-5 where it is 0).
VectorXd relativeSteps(const VectorXd& p) {
    VectorXd h(p.size());
    for (Eigen::Index j = 0; j < p.size(); ++j) h[j] = 1e-5 * (p[j] == 0.0 ? 1.0 : std::fabs(p[j]));
    return h;
}

Row central(const char* what, std::initializer_list<double> p) {
    const VectorXd q = point(p);
    return {what, q, relativeSteps(q)};
}

Row withSteps(const char* what, std::initializer_list<double> p, std::initializer_list<double> steps) {
    return {what, point(p), point(steps)};
}

// Each gradient component against (4 D(h/2) - D(h)) / 3, D(h) the central
// difference with step h; they agree to 1e-6 of the component or of the
// largest component, whichever is larger.
template <class Fun>
void expectDerivatives(Fun& fun, const Row& row) {
    VectorXd g = VectorXd::Zero(row.p.size());
    VectorXd unused = g;
    fun(row.p, g);
    ASSERT_FALSE(fun.invalid) << row.what;
    const double largest = g.cwiseAbs().maxCoeff();
    for (Eigen::Index j = 0; j < row.p.size(); ++j) {
        const auto difference = [&](double h) {
            VectorXd up = row.p, down = row.p;
            up[j] += h;
            down[j] -= h;
            const double high = fun(up, unused);
            EXPECT_FALSE(fun.invalid) << row.what << ": the step leaves the domain";
            const double low = fun(down, unused);
            EXPECT_FALSE(fun.invalid) << row.what << ": the step leaves the domain";
            return (high - low) / (2.0 * h);
        };
        const double h = row.step[j];
        const double extrapolated = (4.0 * difference(h / 2.0) - difference(h)) / 3.0;
        EXPECT_NEAR(g[j], extrapolated, 1e-6 * std::max(std::fabs(g[j]), largest))
            << row.what << ", component " << j;
    }
}

TEST(CvMGradientTest, Normal) {
    FunNorCvM fun(6, dense(kSix));
    const Row rows[] = {
        central("central", {3.0, 2.5}),
        central("mean at the first element, small variance", {1.2, 0.04}),
        central("mean beyond the sample", {6.5, 20.0}),
        // sigma 0.03: every element but 3.1 sits far in a tail.
        central("variance near its bound", {3.1, 1e-3}),
    };
    for (const Row& row : rows) expectDerivatives(fun, row);
}

TEST(CvMGradientTest, Gamma) {
    FunGamCvM six(6, dense(kSix));
    FunGamCvM many(40, dense(forty()));
    const double first = forty().front();
    const Row rows[] = {
        central("central", {0.5, 1.7, 1.4}),
        // The first element 2e-7 above the location, the density unbounded there.
        withSteps("location next to its bound, shape below 1", {1.2 - 2e-7, 0.6, 2.0}, {2e-9, 1e-6, 1e-5}),
        central("shape near its bound", {1.0, 1e-3, 5.0}),
        central("shape on the quadrature branch", {-3.0, 150.0, 0.04}),
        central("shape past the Stirling threshold", {-2000.0, 1e6, 0.002003}),
    };
    for (const Row& row : rows) expectDerivatives(six, row);
    const Row manyRows[] = {
        central("forty values, central", {0.8, 2.2, 1.7}),
        withSteps("forty values, location next to its bound", {first - 1e-7, 0.9, 3.0}, {1e-9, 1e-6, 1e-5}),
        // Shapes of a few hundred, where the written density's factors overflow.
        central("forty values, large shape", {-20.0, 400.0, 0.06}),
    };
    for (const Row& row : manyRows) expectDerivatives(many, row);
}

TEST(CvMGradientTest, Triangular) {
    FunTriCvM fun(6, dense(kSix));
    const Row rows[] = {
        central("central", {0.5, 6.5, 2.8}),
        withSteps("end points next to their bounds", {1.2 - 1e-7, 6.0 + 1e-7, 2.8}, {1e-9, 1e-9, 1e-5}),
        // An element changes piece as the mode crosses it: F and its first
        // derivatives are continuous there, the second are not, so the
        // differences take short steps.
        withSteps("mode at the first element", {0.5, 6.5, 1.2}, {1e-5, 1e-5, 1e-8}),
        withSteps("mode at the last element", {1.0, 7.0, 6.0}, {1e-5, 1e-5, 1e-8}),
        withSteps("mode on an element", {1.0, 7.0, 2.5}, {1e-5, 1e-5, 1e-8}),
    };
    for (const Row& row : rows) expectDerivatives(fun, row);
}

TEST(CvMGradientTest, Beta) {
    FunBetCvM fun(6, dense(kSix));
    const Row rows[] = {
        central("central", {0.1, 6.5, 2.5, 3.0}),
        // Both ends next to the sample, shapes below 1: the density is
        // unbounded at both ends.
        withSteps("ends next to the sample, shapes below 1", {1.2 - 1e-7, 4.8 + 2e-7, 0.7, 0.8},
                  {1e-9, 1e-9, 1e-6, 1e-6}),
        central("shape near its bound", {0.5, 6.0, 1e-3, 2.0}),
        central("both shapes on the quadrature branch", {-112.0, 255.0, 5000.0, 6000.0}),
        central("shapes past the Stirling threshold", {-2188.0, 5480.0, 2e6, 3e6}),
        // I_z(a, b) through the gamma limit P(a, -(b + (a - 1)/2) ln(1 - z)),
        // and through 1 - P(b, -(a + (b - 1)/2) ln z) with the sample 1e-7 of
        // the range below the upper end (steps of 2^-4 in m and M, exact at
        // these magnitudes).
        central("second shape past the gamma limit", {0.0, 2.88e10, 2.5, 2e10}),
        withSteps("first shape past the gamma limit", {57.6 - 5.4e8, 5.4e8, 2e10, 2000.0},
                  {0x1p-4, 0x1p-4, 2e5, 2e-2}),
    };
    for (const Row& row : rows) expectDerivatives(fun, row);

    // The fit's parameters (m, U = m + M, alpha, beta), the upper end next to
    // the last element.
    FunBetCvMEnds ends(6, dense(kSix));
    const Row endRows[] = {
        central("upper end, central", {0.1, 6.6, 2.5, 3.0}),
        withSteps("upper end next to the last element", {1.0, 6.0 + 1e-7, 1.5, 2.0}, {1e-5, 1e-9, 1e-5, 1e-5}),
    };
    for (const Row& row : endRows) expectDerivatives(ends, row);
}

}  // namespace
}  // namespace siminput
