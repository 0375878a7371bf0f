// Johnson SB fits: the logit moments between two end points, the two
// objectives against 40-digit references, the refusals of the exports, and
// recovery of the generating parameters from the library's own variates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fitting/johnson_sb_fits.h"
#include "siminput.h"

namespace siminput {
namespace {

using Eigen::VectorXd;

// Sentinel written into every output before a call; an output still equal to -777 afterwards shows
// the call left it alone, which every refusal check here relies on.
constexpr double kUntouched = -777.0;

// ---------------------------------------------------------------------------
// JBMoments.

TEST(JBMoments, MeanAndStandardDeviationWithDivisorN) {
    // Elements whose logits on (1, 3) are -1, 0, 1, 2: mean 0.5, and the
    // squared deviations 2.25, 0.25, 0.25, 2.25 average 1.25.
    std::vector<double> x;
    // Inverse logit onto (1, 3): x = L + (U - L)/(1 + e^-e), so log((x - 1)/(3 - x)) gives e back;
    // e = 0 maps to the midpoint 2.0.
    for (double e : {-1.0, 0.0, 1.0, 2.0}) x.push_back(1.0 + 2.0 / (1.0 + std::exp(-e)));
    double mu = kUntouched;
    double sigma = kUntouched;
    // ASSERT stops the test on refusal, so the checks below never read the sentinels as moments.
    ASSERT_TRUE(JBMoments(4, x.data(), 1.0, 3.0, mu, sigma));
    EXPECT_NEAR(mu, 0.5, 1e-14);
    // A divisor of n - 1 would give sqrt(5/3) ≈ 1.29 and fail this 1e-14 tolerance.
    EXPECT_NEAR(sigma, std::sqrt(1.25), 1e-14);
}

TEST(JBMoments, RefusesEndPointsThatDoNotEncloseTheSample) {
    const std::vector<double> x{1.5, 2.0, 2.5};
    const struct {
        double L;
        double U;
    } cases[] = {{1.5, 3.0}, {1.6, 3.0}, {1.0, 2.5}, {1.0, 2.4}};
    for (const auto& c : cases) {
        double mu = kUntouched;
        double sigma = kUntouched;
        EXPECT_FALSE(JBMoments(3, x.data(), c.L, c.U, mu, sigma)) << c.L << " " << c.U;
        // A refusal must leave both outputs as they were.
        EXPECT_EQ(mu, kUntouched);
        EXPECT_EQ(sigma, kUntouched);
    }
}

// ---------------------------------------------------------------------------
// The objectives, against scripts/beta_jb_objectives_reference.py.

const VectorXd& referenceSample() {
    // Function-local static, so the objective tests share one sample; its range 1.2 to 3.3 lies
    // inside the end points 1.0 and 3.5 used below.
    static const VectorXd x = (VectorXd(5) << 1.2, 1.9, 2.4, 3.1, 3.3).finished();
    return x;
}

// The ML objective takes only the two end points (L, U); mu and sigma are profiled out and left in
// fun.mu and fun.sigma after each call.
TEST(FunJBML, ProfiledValueExactGradientAndTheProfiledParameters) {
    FunJBML fun(5, referenceSample());
    VectorXd grad = VectorXd::Zero(2);
    const VectorXd p = (VectorXd(2) << 1.0, 3.5).finished();
    EXPECT_NEAR(fun(p, grad), -2.8132823253036003026, 1e-13);
    EXPECT_FALSE(fun.invalid);
    EXPECT_NEAR(grad[0], -1.3623040640924711403, 1e-12);
    EXPECT_NEAR(grad[1], 3.1723412397380346838, 1e-12);
    EXPECT_NEAR(fun.mu, 0.26480519770337171865, 1e-14);
    EXPECT_NEAR(fun.sigma, 1.7157174889605155365, 1e-14);
}

TEST(FunJBCvM, ValueAndExactGradient) {
    FunJBCvM fun(5, referenceSample());
    VectorXd grad = VectorXd::Zero(4);
    // The CvM objective takes all four parameters, in the order (L, U, mu, sigma).
    const VectorXd p = (VectorXd(4) << 1.0, 3.5, 0.1, 0.9).finished();
    EXPECT_NEAR(fun(p, grad), 0.094635934808106997553, 1e-14);
    EXPECT_FALSE(fun.invalid);
    const double want[] = {-0.0019453117077573397042, -0.16037430263397860454, -0.057819105399648925596,
                           -0.14599232994649322289};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(grad[i], want[i], 1e-12) << i;
}

// Three values are too few, and |sigma| <= 1e-7 is refused for either sign, while 1.0000001e-7 and
// -0.9 are evaluated; a refused point returns the penalty 1e7 and leaves the gradient alone.
TEST(JohnsonSBObjectives, OutsideTheDomainGiveThePenaltyAndLeaveTheGradient) {
    const VectorXd three = (VectorXd(3) << 1.2, 1.9, 2.4).finished();
    const VectorXd& five = referenceSample();
    struct Case {
        const char* what;
        const VectorXd& data;
        double sigma;
        bool outside;
    };
    const Case cases[] = {
        {"three values", three, 0.9, true},
        {"sigma 1e-7", five, 1e-7, true},
        {"sigma -1e-7", five, -1e-7, true},
        {"sigma 0", five, 0.0, true},
        {"sigma just above 1e-7", five, 1.0000001e-7, false},
        {"negative sigma beyond 1e-7", five, -0.9, false},
    };
    for (const Case& c : cases) {
        const int32_t n = static_cast<int32_t>(c.data.size());
        FunJBCvM cvm(n, c.data);
        // Filling the gradient with the sentinel shows whether the objective wrote it.
        VectorXd grad = VectorXd::Constant(4, kUntouched);
        const double value = cvm((VectorXd(4) << 1.0, 3.5, 0.1, c.sigma).finished(), grad);
        EXPECT_EQ(cvm.invalid, c.outside) << c.what;
        EXPECT_EQ(value == 1e7, c.outside) << c.what;
        EXPECT_EQ((grad.array() == kUntouched).all(), c.outside) << c.what;
    }
    // The ML objective refuses three values the same way.
    FunJBML ml(3, three);
    VectorXd grad = VectorXd::Constant(2, kUntouched);
    EXPECT_EQ(ml((VectorXd(2) << 1.0, 3.5).finished(), grad), 1e7);
    EXPECT_TRUE(ml.invalid);
    EXPECT_TRUE((grad.array() == kUntouched).all());
}

// ---------------------------------------------------------------------------
// The fits through their exports.

using FitExport = int32_t (*)(const int32_t*, const double*, double*, double*, double*, double*);

// Every field starts at the sentinel, so untouched() proves the export wrote nothing.
struct Outputs {
    double mu = kUntouched;
    double sigma = kUntouched;
    double shift = kUntouched;
    double range = kUntouched;
    bool untouched() const {
        return mu == kUntouched && sigma == kUntouched && shift == kUntouched && range == kUntouched;
    }
};

struct Method {
    const char* name;
    FitExport fit;
};

// The order matters: RecoveryCase::method indexes this array, 0 for ML and 1 for CvM.
const Method kMethods[] = {{"ML", &::FitJBML}, {"CvM", &::FitJBCvM}};

// Counts outside 4 to 5000 give -1, and a sample whose end points collapse onto one value gives
// -2.
TEST(FitJohnsonSB, RefusesSmallAndLargeSamplesAndIdenticalValues) {
    const std::vector<double> three{1.0, 2.0, 3.0};
    const std::vector<double> identical(4, 2.5);
    struct Case {
        const char* what;
        int32_t n;
        const double* sample;
        int32_t code;
    };
    const Case cases[] = {
        {"three values", 3, three.data(), -1},
        {"no values", 0, nullptr, -1},
        {"negative count", -1, nullptr, -1},
        {"5001 values", 5001, nullptr, -1},
        // The Cooke end points equal the common value.
        {"four identical values", 4, identical.data(), -2},
    };
    for (const Method& method : kMethods) {
        for (const Case& c : cases) {
            Outputs out;
            EXPECT_EQ(method.fit(&c.n, c.sample, &out.mu, &out.sigma, &out.shift, &out.range), c.code)
                << method.name << ", " << c.what;
            EXPECT_TRUE(out.untouched()) << method.name << ", " << c.what;
        }
    }
}

TEST(FitJohnsonSB, AcceptsFourValues) {
    const std::vector<double> four{1.0, 2.0, 2.5, 4.0};
    const int32_t n = 4;
    for (const Method& method : kMethods) {
        Outputs out;
        const int32_t code = method.fit(&n, four.data(), &out.mu, &out.sigma, &out.shift, &out.range);
        EXPECT_NE(code, -1) << method.name;
        EXPECT_NE(code, -2) << method.name;
        EXPECT_LT(out.shift, 1.0) << method.name;
        EXPECT_GT(out.shift + out.range, 4.0) << method.name;
        EXPECT_GE(out.sigma, 1e-7) << method.name;
    }
}

// A sorted Johnson SB sample drawn by the library's own generator after
// re-seeding.
std::vector<double> johnsonSBSample(int32_t n, double mu, double sigma, double xi, double lambda) {
    // Re-seeding on every call makes the sample repeatable from run to run.
    IniciaMT();
    std::vector<double> x(n);
    // JohBMT takes its parameters by pointer, so the by-value arguments serve as addressable
    // copies.
    for (double& v : x) v = JohBMT(&mu, &sigma, &xi, &lambda);
    // Sorting puts the minimum at front() and the maximum at back(), which the enclosure checks
    // use.
    std::sort(x.begin(), x.end());
    return x;
}

double profiledNegativeLogLikelihood(const std::vector<double>& x, double L, double U) {
    const int32_t n = static_cast<int32_t>(x.size());
    // Eigen::Map presents the vector's storage as a VectorXd for the objective.
    FunJBML fun(n, Eigen::Map<const VectorXd>(x.data(), n));
    VectorXd grad(2);
    // The objective's signature needs a gradient; only the value is returned.
    return fun((VectorXd(2) << L, U).finished(), grad);
}

struct RecoveryCase {
    int method;  // index into kMethods
    int32_t n;
};

class JohnsonSBRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(JohnsonSBRecovery, FindsTheGeneratingParametersWithinSampleTolerance) {
    const Method& method = kMethods[GetParam().method];
    const int32_t n = GetParam().n;
    const double mu = 0.3;
    const double sigma = 0.8;
    const double xi = 2.0;
    const double lambda = 6.0;
    const std::vector<double> x = johnsonSBSample(n, mu, sigma, xi, lambda);
    // The copy lets the test confirm that the export leaves the caller's array as it was.
    const std::vector<double> copy = x;
    Outputs out;
    const int32_t code = method.fit(&n, x.data(), &out.mu, &out.sigma, &out.shift, &out.range);
    EXPECT_GE(code, 1);
    EXPECT_EQ(x, copy);

    // Tolerances: a multiple of the 1/sqrt(n) order of the standard errors.
    const double spread = 1.0 / std::sqrt(static_cast<double>(n));
    EXPECT_NEAR(out.mu, mu, 8.0 * spread);
    EXPECT_NEAR(out.sigma, sigma, 8.0 * sigma * spread);
    EXPECT_NEAR(out.shift, xi, 8.0 * lambda * spread);
    EXPECT_NEAR(out.shift + out.range, xi + lambda, 8.0 * lambda * spread);
    EXPECT_LT(out.shift, x.front());
    EXPECT_GT(out.shift + out.range, x.back());

    // Maximum likelihood: the profile at the fitted end points is no worse
    // than at the true ones.
    if (std::string(method.name) == "ML") {
        EXPECT_LE(profiledNegativeLogLikelihood(x, out.shift, out.shift + out.range),
                  profiledNegativeLogLikelihood(x, xi, xi + lambda));
    }
}

// Each pair of method and size is one test case; the generator below names them, for example
// "ML_n500" or "CvM_n5000".
INSTANTIATE_TEST_SUITE_P(MethodsAndSizes, JohnsonSBRecovery,
                         ::testing::Values(RecoveryCase{0, 500}, RecoveryCase{0, 5000}, RecoveryCase{1, 500},
                                           RecoveryCase{1, 5000}),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) {
                             return std::string(kMethods[info.param.method].name) + "_n" +
                                    std::to_string(info.param.n);
                         });

}  // namespace
}  // namespace siminput
