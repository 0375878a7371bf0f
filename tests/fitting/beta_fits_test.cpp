// Beta fits: the maximum-likelihood shapes and their inverse digamma, the two
// objectives, the refusals, the error path through the export, recovery of
// the generating parameters from the library's own beta variates, and
// concurrent fits on two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fitting/beta_fits.h"
#include "fungammabeta.h"
#include "siminput.h"

namespace siminput {
namespace {

using Eigen::VectorXd;

constexpr double kUntouched = -777.0;

// ---------------------------------------------------------------------------
// The shapes for a given location and range.

struct ShapeCase {
    std::vector<double> sample;
    double m;
    double M;
    double alpha;  // 40-digit solutions, scripts/beta_shapes_reference.py
    double beta;
};

class BetaShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BetaShapes, SolveBothEquationsAndAgreeBetweenFitParBetaAndFitBetCML) {
    const ShapeCase& c = GetParam();
    const int32_t n = static_cast<int32_t>(c.sample.size());
    double alpha = kUntouched;
    double beta = kUntouched;
    ASSERT_TRUE(FitParBeta(n, c.sample.data(), c.m, c.M, alpha, beta, 1e-10, 2000));
    EXPECT_NEAR(alpha, c.alpha, 1e-8 * c.alpha);
    EXPECT_NEAR(beta, c.beta, 1e-8 * c.beta);

    // Both equations hold at the shapes, and the shape equation's residual
    // vanishes at beta.
    double s11 = 0.0;
    double s12 = 0.0;
    for (double x : c.sample) {
        s11 += std::log((x - c.m) / c.M) / n;
        s12 += std::log(1.0 - (x - c.m) / c.M) / n;
    }
    EXPECT_NEAR(digamma(alpha) - digamma(alpha + beta), s11, 1e-9);
    EXPECT_NEAR(digamma(beta) - digamma(alpha + beta), s12, 1e-9);
    EXPECT_NEAR(BetaShapeEq(beta, s11, s12, 1e-10, 2000), 0.0, 1e-9);

    // The fit form uses the same tolerance and tries here, so the same bits.
    double cmlAlpha = kUntouched;
    double cmlBeta = kUntouched;
    EXPECT_EQ(::FitBetCML(&n, c.sample.data(), &c.m, &c.M, &cmlAlpha, &cmlBeta), 1);
    EXPECT_EQ(cmlAlpha, alpha);
    EXPECT_EQ(cmlBeta, beta);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BetaShapes,
    ::testing::Values(ShapeCase{{0.2, 0.4, 0.5, 0.7}, 0.0, 1.0, 3.1707516451882311, 3.8892492706008318},
                      ShapeCase{{0.1, 0.3, 0.35, 0.6, 0.9}, 0.0, 1.0, 1.1934692354272649, 1.377056268517056},
                      ShapeCase{{1.5, 2.25, 2.5, 3.0, 3.75, 4.0}, 1.0, 4.0, 2.140402723145612,
                                2.5679024378263626}));

TEST(InvDigamma, InvertsDigammaFromTinyToLargeArguments) {
    for (double x : {1e-4, 0.3, 1.0, 2.5, 40.0, 1e4}) {
        double x1 = 0.0;
        double x2 = 0.0;
        const double found = InvDigamma(x1, x2, digamma(x), 1e-14, 2000);
        EXPECT_NEAR(found, x, 1e-9 * x) << "x = " << x;
        // The bracket found is left in x1, x2.
        EXPECT_LE(std::min(x1, x2), x) << "x = " << x;
        EXPECT_GE(std::max(x1, x2), x) << "x = " << x;
    }
    // Too few tries to reach psi(1e4) from [0.5, 0.809017]: 0.0.
    double x1 = 0.0;
    double x2 = 0.0;
    EXPECT_EQ(InvDigamma(x1, x2, digamma(1e4), 1e-12, 5), 0.0);
}

TEST(FitParBeta, RefusesWithoutWriting) {
    const std::vector<double> sample{0.2, 0.4, 0.5, 0.7};
    double alpha = kUntouched;
    double beta = kUntouched;

    // More than 5000 values: refused before the sample is read.
    EXPECT_FALSE(FitParBeta(5001, nullptr, 0.0, 1.0, alpha, beta, 1e-10, 2000));
    const int32_t tooMany = 5001;
    const double m = 0.0;
    const double M = 1.0;
    const double tol = 1e-10;
    const int32_t tries = 2000;
    EXPECT_FALSE(::FitParBeta(&tooMany, nullptr, &m, &M, &alpha, &beta, &tol, &tries));

    // No values: NaN statistics, no sign change.
    EXPECT_FALSE(FitParBeta(0, nullptr, 0.0, 1.0, alpha, beta, 1e-10, 2000));

    // Zero tries: the bracket search tests nothing.
    EXPECT_FALSE(FitParBeta(4, sample.data(), 0.0, 1.0, alpha, beta, 1e-10, 0));

    // An infinite range scales every value to 0: mean ln z is -inf, the
    // shape equation still finds a root, but no first shape inverts it.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(FitParBeta(4, sample.data(), 0.0, inf, alpha, beta, 1e-10, 2000));
    EXPECT_FALSE(FitParBeta(4, sample.data(), 0.0, -inf, alpha, beta, 1e-10, 2000));

    EXPECT_EQ(alpha, kUntouched);
    EXPECT_EQ(beta, kUntouched);
}

struct CMLRefusal {
    const char* what;
    std::vector<double> sample;
    int32_t n;  // the count passed
    double m;
    double M;
    int32_t code;
};

class FitBetCMLRefusals : public ::testing::TestWithParam<CMLRefusal> {};

TEST_P(FitBetCMLRefusals, ReturnTheirCodeAndLeaveTheOutputs) {
    const CMLRefusal& c = GetParam();
    double alpha = kUntouched;
    double beta = kUntouched;
    const double* sample = c.sample.empty() ? nullptr : c.sample.data();
    EXPECT_EQ(::FitBetCML(&c.n, sample, &c.m, &c.M, &alpha, &beta), c.code);
    EXPECT_EQ(alpha, kUntouched);
    EXPECT_EQ(beta, kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitBetCMLRefusals,
    ::testing::Values(
        CMLRefusal{"location above the first element", {0.2, 0.4, 0.5, 0.7}, 4, 0.25, 1.0, -1},
        CMLRefusal{"zero range", {0.2, 0.4, 0.5, 0.7}, 4, 0.0, 0.0, -1},
        CMLRefusal{"negative range", {0.2, 0.4, 0.5, 0.7}, 4, 0.0, -1.0, -1},
        // No sample is passed: nothing may be read.
        CMLRefusal{"no values", {}, 0, 0.0, 1.0, -1},
        CMLRefusal{"negative count", {}, -3, 0.0, 1.0, -1},
        CMLRefusal{"5001 values", {}, 5001, 0.0, 1.0, -1},
        // ln(1 - z) of an element beyond m + M is NaN: no sign change.
        CMLRefusal{"element beyond the upper end", {0.2, 0.4, 0.5, 1.2}, 4, 0.0, 1.0, -4}),
    [](const ::testing::TestParamInfo<CMLRefusal>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// ---------------------------------------------------------------------------
// The objectives, against scripts/beta_jb_objectives_reference.py.

const VectorXd& referenceSample() {
    static const VectorXd x = (VectorXd(4) << 0.2, 0.4, 0.5, 0.7).finished();
    return x;
}

const VectorXd& referencePoint() {
    static const VectorXd p = (VectorXd(4) << 0.1, 0.75, 2.5, 3.0).finished();
    return p;
}

void expectRelative(const VectorXd& got, const std::vector<double>& want, double tolerance) {
    for (int i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance * std::fabs(want[i])) << i;
}

TEST(FunBetML, ValueAndExactGradient) {
    FunBetML fun(4, referenceSample());
    VectorXd grad = VectorXd::Zero(4);
    EXPECT_NEAR(fun(referencePoint(), grad), -1.3452361476457031389, 1e-13);
    EXPECT_FALSE(fun.invalid);
    expectRelative(grad, {-0.31898656898656898657, -2.5689865689865689866, 0.15119993140697196924,
                          0.27226917795452521128},
                   1e-12);
}

TEST(FunBetCvM, ValueAndExactGradient) {
    FunBetCvM fun(4, referenceSample());
    VectorXd grad = VectorXd::Zero(4);
    EXPECT_NEAR(fun(referencePoint(), grad), 0.01585911225960469612, 1e-14);
    EXPECT_FALSE(fun.invalid);
    expectRelative(grad, {-0.24745029488832090056, -0.20556999280786790732, -0.01806201143232182525,
                          0.023922077090206448093},
                   1e-11);
}

TEST(BetaObjectives, OutsideTheDomainGiveThePenaltyAndLeaveTheGradient) {
    const VectorXd& x = referenceSample();
    const VectorXd locationAboveFirst = (VectorXd(4) << 0.25, 0.75, 2.5, 3.0).finished();
    // The upper end m + M below the last element, and for the likelihood also
    // at it (ln of a non-positive distance); the CvM sum is defined there.
    const VectorXd upperEndAtLast = (VectorXd(4) << 0.1, 0.6, 2.5, 3.0).finished();
    const VectorXd upperEndInside = (VectorXd(4) << 0.1, 0.5, 2.5, 3.0).finished();
    const VectorXd one = (VectorXd(1) << 0.5).finished();
    struct Case {
        const char* what;
        int32_t n;
        const VectorXd& data;
        const VectorXd& p;
        bool cvmOutside;
    };
    const Case cases[] = {
        {"location above the first element", 4, x, locationAboveFirst, true},
        {"one value", 1, one, referencePoint(), true},
        {"upper end inside", 4, x, upperEndInside, true},
        {"upper end at the last element", 4, x, upperEndAtLast, false},
    };
    for (const Case& c : cases) {
        FunBetML ml(c.n, c.data);
        FunBetCvM cvm(c.n, c.data);
        VectorXd grad = VectorXd::Constant(4, kUntouched);
        EXPECT_EQ(ml(c.p, grad), 1e7) << c.what;
        EXPECT_TRUE(ml.invalid) << c.what;
        EXPECT_TRUE((grad.array() == kUntouched).all()) << c.what;
        EXPECT_EQ(cvm(c.p, grad) == 1e7, c.cvmOutside) << c.what;
        EXPECT_EQ(cvm.invalid, c.cvmOutside) << c.what;
    }
    // A valid evaluation clears the flag again.
    FunBetML ml(4, x);
    VectorXd grad(4);
    ml(locationAboveFirst, grad);
    ml(referencePoint(), grad);
    EXPECT_FALSE(ml.invalid);
}

// ---------------------------------------------------------------------------
// The four-parameter fits through their exports.

using FitExport = int32_t (*)(const int32_t*, const double*, double*, double*, double*, double*);

struct FourOutputs {
    double m = kUntouched;
    double M = kUntouched;
    double alpha = kUntouched;
    double beta = kUntouched;
    bool untouched() const { return m == kUntouched && M == kUntouched && alpha == kUntouched && beta == kUntouched; }
};

TEST(FitBetMLAndCvM, RefuseSizesAndIdenticalValues) {
    const std::vector<double> identical(6, 3.25);
    const std::vector<double> one{0.4};
    struct Case {
        const char* what;
        int32_t n;
        const double* sample;
    };
    const Case cases[] = {
        {"one value", 1, one.data()},
        {"no values", 0, nullptr},
        {"negative count", -2, nullptr},
        {"5001 values", 5001, nullptr},
        // The Cooke end points coincide: range 0.
        {"identical values", 6, identical.data()},
    };
    for (FitExport fit : {&::FitBetML, &::FitBetCvM}) {
        for (const Case& c : cases) {
            FourOutputs out;
            EXPECT_EQ(fit(&c.n, c.sample, &out.m, &out.M, &out.alpha, &out.beta), -1) << c.what;
            EXPECT_TRUE(out.untouched()) << c.what;
        }
    }
}

TEST(FitBetML, AnInfiniteCookeRangeRefusesTheStart) {
    // The Cooke range overflows to +inf and every z is 0: no starting shapes
    // exist, so the fit ends before it starts (it used to go on with
    // alpha = 0 until ln B(0, beta) raised its error report).
    const std::vector<double> sample{-6e307, 6e307};
    const int32_t n = 2;
    FourOutputs out;
    ::testing::internal::CaptureStdout();
    const int32_t code = ::FitBetML(&n, sample.data(), &out.m, &out.M, &out.alpha, &out.beta);
    const std::string report = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, -4);
    EXPECT_EQ(report, "");
    EXPECT_TRUE(out.untouched());
}

// A sorted sample of m + M * beta(alpha, beta) drawn by the library's own
// generator after re-seeding.
std::vector<double> betaSample(int32_t n, double m, double M, double alpha, double beta) {
    IniciaMT();
    std::vector<double> x(n);
    for (double& v : x) v = m + M * BetaMT(&alpha, &beta);
    std::sort(x.begin(), x.end());
    return x;
}

double negativeLogLikelihood(const std::vector<double>& x, double m, double M, double alpha, double beta) {
    const int32_t n = static_cast<int32_t>(x.size());
    FunBetML fun(n, Eigen::Map<const VectorXd>(x.data(), n));
    VectorXd grad(4);
    return fun((VectorXd(4) << m, M, alpha, beta).finished(), grad);
}

double cvmSum(const std::vector<double>& x, double m, double M, double alpha, double beta) {
    const int32_t n = static_cast<int32_t>(x.size());
    FunBetCvM fun(n, Eigen::Map<const VectorXd>(x.data(), n));
    VectorXd grad(4);
    return fun((VectorXd(4) << m, M, alpha, beta).finished(), grad);
}

struct RecoveryCase {
    bool cvm;
    int32_t n;
};

class BetaRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(BetaRecovery, FindsTheGeneratingParametersWithinSampleTolerance) {
    const RecoveryCase& c = GetParam();
    const double m = 10.0;
    const double M = 5.0;
    const double alpha = 2.5;
    const double beta = 3.5;
    const std::vector<double> x = betaSample(c.n, m, M, alpha, beta);
    const std::vector<double> copy = x;
    FourOutputs out;
    const FitExport fit = c.cvm ? &::FitBetCvM : &::FitBetML;
    const int32_t code = fit(&c.n, x.data(), &out.m, &out.M, &out.alpha, &out.beta);
    EXPECT_GE(code, 1);
    EXPECT_EQ(x, copy);

    // Tolerances: a multiple of the order of the standard errors, 1/sqrt(n)
    // for the shapes and the end points of a density that vanishes there.
    const double spread = 1.0 / std::sqrt(static_cast<double>(c.n));
    EXPECT_NEAR(out.m, m, 6.0 * M * spread);
    EXPECT_NEAR(out.m + out.M, m + M, 6.0 * M * spread);
    EXPECT_NEAR(out.alpha, alpha, 10.0 * alpha * spread);
    EXPECT_NEAR(out.beta, beta, 10.0 * beta * spread);
    EXPECT_LE(out.m, x.front() - 1e-7);
    EXPECT_GT(out.m + out.M, x.back());

    // Each fit's criterion is no worse at the fit than at the truth.
    if (c.cvm) {
        EXPECT_LE(cvmSum(x, out.m, out.M, out.alpha, out.beta), cvmSum(x, m, M, alpha, beta));
    } else {
        EXPECT_LE(negativeLogLikelihood(x, out.m, out.M, out.alpha, out.beta),
                  negativeLogLikelihood(x, m, M, alpha, beta));
    }
}

INSTANTIATE_TEST_SUITE_P(MethodsAndSizes, BetaRecovery,
                         // At n = 1000 the first line search of the ML fit tries end
                         // points that no longer enclose the sample.
                         ::testing::Values(RecoveryCase{false, 500}, RecoveryCase{false, 1000},
                                           RecoveryCase{false, 5000},
                                           RecoveryCase{true, 500}, RecoveryCase{true, 5000}),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) {
                             return std::string(info.param.cvm ? "CvM" : "ML") + "_n" +
                                    std::to_string(info.param.n);
                         });

TEST(FitBetML, TwoThreadsAtOnceGetTheirSerialAnswers) {
    const std::vector<double> first = betaSample(300, 0.0, 1.0, 2.5, 3.5);
    const std::vector<double> second = betaSample(400, -3.0, 8.0, 4.0, 2.2);
    auto fitOnce = [](const std::vector<double>& x) {
        const int32_t n = static_cast<int32_t>(x.size());
        FourOutputs out;
        const int32_t code = ::FitBetML(&n, x.data(), &out.m, &out.M, &out.alpha, &out.beta);
        return std::vector<double>{static_cast<double>(code), out.m, out.M, out.alpha, out.beta};
    };
    const std::vector<double> serialFirst = fitOnce(first);
    const std::vector<double> serialSecond = fitOnce(second);

    constexpr int kRounds = 8;
    bool firstAgrees = true;
    bool secondAgrees = true;
    std::thread a([&] {
        for (int r = 0; r < kRounds; ++r) firstAgrees = firstAgrees && fitOnce(first) == serialFirst;
    });
    std::thread b([&] {
        for (int r = 0; r < kRounds; ++r) secondAgrees = secondAgrees && fitOnce(second) == serialSecond;
    });
    a.join();
    b.join();
    EXPECT_TRUE(firstAgrees);
    EXPECT_TRUE(secondAgrees);
}

}  // namespace
}  // namespace siminput
