// What the tests of the exponential, uniform, normal, gamma, Weibull and
// triangular fits share: samples drawn by the library's own generators, the
// exports loaded from the built library as a host loads them, and checks of
// an objective's value and gradient against reference values and against
// central differences.
#ifndef SIMINPUT_TESTS_FITTING_BASIC_FITS_SUPPORT_H
#define SIMINPUT_TESTS_FITTING_BASIC_FITS_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "../support/library.h"
#include "OwnedArray.h"
#include "engine/engine.h"
#include "core/sample.h"

namespace siminput {
namespace fittest {

// n draws of `draw()` from the freshly seeded engine, sorted ascending.
template <class Draw>
std::vector<double> drawSorted(int32_t n, Draw draw) {
    iniciaMT();
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = draw();
    std::sort(x.begin(), x.end());
    return x;
}

inline OwnedArray<double> owned(const std::vector<double>& x) {
    return copySample(static_cast<int32_t>(x.size()), x.data());
}

inline Eigen::VectorXd dense(const std::vector<double>& x) {
    return Eigen::Map<const Eigen::VectorXd>(x.data(), static_cast<Eigen::Index>(x.size()));
}

inline Eigen::VectorXd point(std::initializer_list<double> values) {
    Eigen::VectorXd p(static_cast<Eigen::Index>(values.size()));
    Eigen::Index j = 0;
    for (double v : values) p[j++] = v;
    return p;
}

// The export `name` of the built shared library.
template <class Signature>
Signature* exported(const char* name) {
    Signature* symbol = testlib::exported<Signature>(name);
    EXPECT_NE(symbol, nullptr) << name;
    return symbol;
}

// The export `name` called with n = 5001 and the given cells returns -1 and
// leaves every cell as it was.
template <class... Cells>
void expectSizeLimitWritesNothing(const char* name, Cells*... cells) {
    using Signature = int32_t(const int32_t*, const double*, Cells*...);
    const std::vector<double> x(5001, 1.0);
    const int32_t n = 5001;
    const std::vector<double> before = {*cells...};
    EXPECT_EQ(exported<Signature>(name)(&n, x.data(), cells...), -1) << name;
    EXPECT_EQ(std::vector<double>{*cells...}, before) << name;
}

// The location fits `family`ML and `family`CvM and the fit at a given
// location `family`CML all refuse n = 5001 and write nothing.
inline void expectLocationFitsSizeLimit(const std::string& family) {
    double c[3] = {-5.0, -5.0, -5.0};
    const double m = 0.0;
    expectSizeLimitWritesNothing((family + "ML").c_str(), &c[0], &c[1], &c[2]);
    expectSizeLimitWritesNothing((family + "CvM").c_str(), &c[0], &c[1], &c[2]);
    expectSizeLimitWritesNothing((family + "CML").c_str(), &m, &c[0], &c[1]);
}

// The sample the objective tables are computed on (scripts/basic_fits_reference.py).
inline std::vector<double> referenceSample() { return {1.2, 1.9, 2.5, 3.1, 4.4, 6.0}; }

// Value and gradient of `fun` at p against 50-digit references.
template <class Fun>
void expectObjective(Fun& fun, const Eigen::VectorXd& p, double value, std::initializer_list<double> grad,
                     double relative) {
    Eigen::VectorXd g = Eigen::VectorXd::Zero(p.size());
    EXPECT_NEAR(fun(p, g), value, relative * std::fabs(value));
    EXPECT_FALSE(fun.invalid);
    Eigen::Index j = 0;
    for (double expected : grad) {
        EXPECT_NEAR(g[j], expected, relative * std::fabs(expected)) << "gradient component " << j;
        ++j;
    }
}

// Each gradient component against a central difference of the value; true
// when all agree to `relative`.
template <class Fun>
bool gradientMatchesDifferences(Fun& fun, const Eigen::VectorXd& p, double relative) {
    Eigen::VectorXd g = Eigen::VectorXd::Zero(p.size());
    Eigen::VectorXd unused = g;
    fun(p, g);
    bool all = true;
    for (Eigen::Index j = 0; j < p.size(); ++j) {
        const double h = 1e-6 * std::max(1.0, std::fabs(p[j]));
        Eigen::VectorXd up = p, down = p;
        up[j] += h;
        down[j] -= h;
        const double difference = (fun(up, unused) - fun(down, unused)) / (2.0 * h);
        all = all && std::fabs(difference - g[j]) <= relative * std::max(std::fabs(g[j]), 1e-3);
    }
    return all;
}

// The domain test: a penalty of 1e7, `invalid` set, the gradient untouched.
template <class Fun>
void expectPenalty(Fun& fun, const Eigen::VectorXd& p) {
    Eigen::VectorXd g = Eigen::VectorXd::Constant(p.size(), 42.0);
    EXPECT_EQ(fun(p, g), 1e7);
    EXPECT_TRUE(fun.invalid);
    EXPECT_EQ(g, Eigen::VectorXd::Constant(p.size(), 42.0));
}

}  // namespace fittest
}  // namespace siminput

#endif
