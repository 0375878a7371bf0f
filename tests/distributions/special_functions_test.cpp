// ln Gamma, the incomplete gamma and beta functions, ln B, digamma, the
// normal distribution function: the published values of each branch, the
// error report, the quadrature table, and the accuracy against references
// computed at 50 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "distributions/large_shape_reference.h"
#include "distributions/special_functions_reference.h"
#include "core/boundary.h"
#include "fungammabeta.h"
#include "normal.h"

namespace siminput {
namespace {

constexpr double kEps = kMachineEpsilon;

// ---------------------------------------------------------------- table

TEST(GaussLegendre18, IsHalfOfThe36PointRule) {
    double sum = 0.0;
    for (int j = 0; j < GaussLegendre18::kPoints; ++j) {
        sum += GaussLegendre18::weight[j];
        EXPECT_GT(GaussLegendre18::abscissa[j], 0.0);
        EXPECT_LT(GaussLegendre18::abscissa[j], 1.0);
        if (j > 0) {
            EXPECT_GT(GaussLegendre18::abscissa[j], GaussLegendre18::abscissa[j - 1]);
        }
    }
    EXPECT_NEAR(sum, 1.0, 4 * kEps);

    // The rule on [0, 2] is exact for polynomials up to degree 71; its half
    // over [0, 1] integrates the even part of (1 - y)^k about y = 1, so
    // sum w_j (1 - y_j)^(2p) = 1 / (2p + 1).
    for (int p = 0; p <= 17; ++p) {
        double moment = 0.0;
        for (int j = 0; j < GaussLegendre18::kPoints; ++j) {
            moment += GaussLegendre18::weight[j] * std::pow(1.0 - GaussLegendre18::abscissa[j], 2 * p);
        }
        EXPECT_NEAR(moment, 1.0 / (2 * p + 1), 8 * kEps) << "degree " << 2 * p;
    }
}

TEST(GaussLegendre18, AgreesWithTheQuotedRows) {
    struct Row {
        int j;
        double y, w;
    };
    // The quoted rows carry about 14 correct digits; the table holds the rule
    // to full double precision.
    const Row quoted[] = {
        {0, 0.0021695375159141994, 0.005565719664244557},
        {1, 0.011413521097787704, 0.01291594728406542},
        {17, 0.9569818015262914, 0.08598327567039482},
    };
    for (const Row& r : quoted) {
        EXPECT_NEAR(GaussLegendre18::abscissa[r.j], r.y, 1e-13 * r.y) << r.j;
        EXPECT_NEAR(GaussLegendre18::weight[r.j], r.w, 1e-13 * r.w) << r.j;
    }
}

TEST(FunGammaBeta, Constants) {
    EXPECT_EQ(kLentzFloor, 1.0020841800044864e-292);
    EXPECT_EQ(kLentzFloor * kLentzStart, 1.0);
    EXPECT_EQ(kGammaBetaEps, std::ldexp(1.0, -52));
}

TEST(FunGammaBeta, PolyevalIsHornersRule) {
    const double c[] = {2.0, -3.0, 0.5, 4.0};
    const int degree = 3;
    EXPECT_EQ(polyeval(2.0, c, degree), ((2.0 * 2.0 - 3.0) * 2.0 + 0.5) * 2.0 + 4.0);
    const int constant = 0;
    EXPECT_EQ(polyeval(7.0, c, constant), 2.0);
}

// ---------------------------------------------------------------- published values

struct Case {
    const char* what;
    double value;
    double expected;
    double tolerance;  // absolute
};

class PublishedValue : public ::testing::TestWithParam<Case> {};

TEST_P(PublishedValue, Matches) {
    const Case& c = GetParam();
    EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
}

const Case kPublished[] = {
    {"gammln(1)", gammln(1.0), 0.0, 4 * kEps},
    {"gammln(2)", gammln(2.0), 0.0, 4 * kEps},
    {"gammln(0.5) = ln sqrt(pi)", gammln(0.5), 0.57236494292470008, 4 * kEps},
    {"gammp(1, 1) series", gammp(1.0, 1.0), 1.0 - std::exp(-1.0), 4 * kEps},
    {"gammp(1, 5) fraction", gammp(1.0, 5.0), 1.0 - std::exp(-5.0), 4 * kEps},
    {"gammp(99.9, 100) series", gammp(99.9, 100.0), 0.51729148311, 1e-10},
    {"gammp(100, 100) quadrature", gammp(100.0, 100.0), 0.51329879827915, 1e-11},
    {"betai(2, 3, 0.4) fraction", betai(2.0, 3.0, 0.4), 0.5248, 8 * kEps},
    {"betai(2, 3, 0.8) swapped fraction", betai(2.0, 3.0, 0.8), 0.9728, 8 * kEps},
    {"betai(0.5, 0.5, 0.5)", betai(0.5, 0.5, 0.5), 0.5, 8 * kEps},
    {"betai(4000, 4000, 0.5) quadrature", betai(4000.0, 4000.0, 0.5), 0.5, 1e-11},
    {"digamma(1) integer path", digamma(1.0), -0.5772156649015329, 0.0},
    {"digamma(10) integer path", digamma(10.0), 2.25175258906672, 1e-14},
    {"digamma(0.5) recurrence and series", digamma(0.5), -1.96351002602142, 1e-14},
    {"digamma(-0.5) reflection", digamma(-0.5), 0.03648997397858, 1e-14},
    {"digamma(0) pole", digamma(0.0), 1e16, 0.0},
    {"digamma(-2) pole", digamma(-2.0), 1e16, 0.0},
    {"NorAc(0, 0, 1)", NorAc(0.0, 0.0, 1.0), 0.5, 0.0},
    {"NorAc(1.96, 0, 1)", NorAc(1.96, 0.0, 1.0), 0.97500210485178, 1e-14},
    {"NorAc(-1.96, 0, 1)", NorAc(-1.96, 0.0, 1.0), 0.02499789514822, 1e-14},
    {"NorAc(-8) continued fraction", NorAc(-8.0, 0.0, 1.0), 6.22096e-16, 1e-21},
    {"NorAc(-37) still computed", NorAc(-37.0, 0.0, 1.0), 5.7256e-300, 1e-304},
    {"NorAc(-40) cut off", NorAc(-40.0, 0.0, 1.0), 0.0, 0.0},
    {"NorAc(40) cut off", NorAc(40.0, 0.0, 1.0), 1.0, 0.0},
    {"NorAc(2, 2, 0) step", NorAc(2.0, 2.0, 0.0), 1.0, 0.0},
    {"NorAc(1.5, 2, 0) step", NorAc(1.5, 2.0, 0.0), 0.0, 0.0},
    {"NorAc(3, 2, -1) step", NorAc(3.0, 2.0, -1.0), 1.0, 0.0},
    {"NorAc(7, 5, 2) standardises", NorAc(7.0, 5.0, 2.0), NorAc(1.0, 0.0, 1.0), 0.0},
    {"DensityNor(0, 0, 1)", DensityNor(0.0, 0.0, 1.0), 0.3989422804014327, 2 * kEps},
    {"DensityNor(1, 0, -2) = (1, 0, 2)", DensityNor(1.0, 0.0, -2.0), DensityNor(1.0, 0.0, 2.0), 0.0},
};

INSTANTIATE_TEST_SUITE_P(Branches, PublishedValue, ::testing::ValuesIn(kPublished));

TEST(FunGammaBeta, ExactValues) {
    for (double a : {0.1, 1.0, 150.0}) EXPECT_EQ(gammp(a, 0.0), 0.0) << a;
    for (double a : {0.3, 2.0, 4000.0}) {
        EXPECT_EQ(betai(a, 2.0, 0.0), 0.0);
        EXPECT_EQ(betai(a, 2.0, 1.0), 1.0);
    }
    // Near the quadrature switch: integer part 99 and 100 land on either side
    // and agree to the quadrature's accuracy.
    EXPECT_NEAR(gammp(99.999999, 100.0), gammp(100.0, 100.0), 1e-7);
    // The beta quadrature needs both shapes above 3000.
    const IncompleteBeta beta;
    EXPECT_NE(betai(3000.0, 5000.0, 0.375), beta.betai_quadrature(3000.0, 5000.0, 0.375));
    EXPECT_EQ(betai(3000.5, 5000.0, 0.375), beta.betai_quadrature(3000.5, 5000.0, 0.375));
}

// Far in the upper tail the quadrature's integral underflows to 0; the
// distribution function there is 1.
TEST(FunGammaBeta, QuadratureFarUpperTailIsOne) {
    EXPECT_EQ(gammp(10000.0, 20005.0), 1.0);
    EXPECT_EQ(gammp(150.0, 1e6), 1.0);
    EXPECT_EQ(betai(4000.0, 4000.0, 0.999), 1.0);
    EXPECT_EQ(betai(3500.0, 8000.0, 0.7), 1.0);
    EXPECT_EQ(gammp(150.0, 1e-3), 0.0);
    EXPECT_EQ(betai(4000.0, 4000.0, 1e-3), 0.0);
}

TEST(FunGammaBeta, NonFiniteArgumentsEndAtOnce) {
    EXPECT_TRUE(std::isnan(gammp(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(gammp(2.0, kNaN)));
    EXPECT_TRUE(std::isnan(gammp(150.0, kNaN)));
    EXPECT_EQ(gammp(2.0, kInfinity), 1.0);
    EXPECT_EQ(gammp(150.0, kInfinity), 1.0);
    EXPECT_TRUE(std::isnan(gammln(kNaN)));
    EXPECT_TRUE(std::isnan(betai(2.0, 3.0, kNaN)));
    EXPECT_TRUE(std::isnan(betai(kNaN, 3.0, 0.5)));
    EXPECT_TRUE(std::isnan(betaln(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(digamma(kNaN)));

    // Called directly, the series and the fraction stop at their pass cap
    // when the convergence test can never hold.
    IncompleteGamma evaluator;
    EXPECT_TRUE(std::isnan(evaluator.gammp_series(2.0, kNaN)));
    EXPECT_TRUE(std::isnan(evaluator.gammp_fraction(2.0, kNaN)));
}

// ---------------------------------------------------------------- the report

struct Refusal {
    const char* message;
    double (*call)();
};

class ErrorReport : public ::testing::TestWithParam<Refusal> {};

// The line of the statement that raises `message` in the header's source.
int raisingLine(const std::string& message) {
    std::ifstream header(std::string(SIMINPUT_SOURCE_DIR) + "/Lib/fungammabeta.h");
    const std::string statement = "RAISE_ERROR(\"" + message + "\")";
    std::string text;
    for (int line = 1; std::getline(header, text); ++line) {
        if (text.find(statement) != std::string::npos) return line;
    }
    return -1;
}

TEST_P(ErrorReport, PrintsTheMessageAndThrowsOne) {
    const Refusal& r = GetParam();
    ::testing::internal::CaptureStdout();
    int thrown = 0;
    try {
        r.call();
    } catch (int e) {
        thrown = e;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(thrown, 1);
    // The path is the header's as the build names it; everything else is fixed.
    const std::string head = std::string("ERROR: ") + r.message + "\n     in file ";
    const size_t at = out.rfind(" at line ");
    ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
    ASSERT_NE(at, std::string::npos) << out;
    const std::string path = out.substr(head.size(), at - head.size());
    const std::string suffix = "Lib/fungammabeta.h";
    ASSERT_GE(path.size(), suffix.size());
    EXPECT_EQ(path.substr(path.size() - suffix.size()), suffix);
    EXPECT_EQ(out, head + path + " at line " + std::to_string(raisingLine(r.message)) + "\n");
}

const Refusal kRefusals[] = {
    {"bad arg in gammln", [] { return gammln(0.0); }},
    {"bad arg in gammln", [] { return gammln(-1.0); }},
    {"bad args in gammp", [] { return gammp(2.0, -0.1); }},
    {"bad args in gammp", [] { return gammp(0.0, 1.0); }},
    {"Bad x in routine betai", [] { return betai(1.0, 1.0, 1.5); }},
    {"Bad a or b in routine betai", [] { return betai(0.0, 1.0, 1.5); }},
    {"bad arg in betaln", [] { return betaln(1.0, -2.0); }},
};

INSTANTIATE_TEST_SUITE_P(Refusals, ErrorReport, ::testing::ValuesIn(kRefusals));

TEST(ErrorReport, ExactText) {
    ::testing::internal::CaptureStdout();
    try {
        raise_error("Too many iterations in brent", "Lib/minsN.h", 42);
    } catch (int) {
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ERROR: Too many iterations in brent\n     in file Lib/minsN.h at line 42\n");
}

// The boundary turns the report into the export's failure value; the owned
// array alive at the throw is released on the way (the sanitizer build
// checks the leak).
TEST(ErrorReport, BoundaryReturnsTheFailureValue) {
    ::testing::internal::CaptureStdout();
    const double value = guarded([] {
        OwnedArray<double> work(1000, 1.0);
        return work[0] + gammln(-work[1]);
    });
    const int32_t code = guarded([] {
        OwnedArray<double> work(10);
        return static_cast<int32_t>(betai(1.0, 1.0, 2.0));
    });
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(code, kRaisedError);
}

// ---------------------------------------------------------------- accuracy

// Error of v against the exact value: relative, or absolute where `absolute`
// or where the exact value is 0.
double errorOf(double v, double exact, bool absolute) {
    const double diff = std::fabs(v - exact);
    return absolute || exact == 0.0 ? diff : diff / std::fabs(exact);
}

template <size_t N, class F, class Budget>
void checkAgainst(const char* name, const ReferenceRow (&table)[N], F f, Budget budget) {
    for (const ReferenceRow& r : table) {
        const auto [tolerance, absolute] = budget(r);
        EXPECT_LE(errorOf(f(r), r.exact, absolute), tolerance)
            << name << "(" << r.arg[0] << ", " << r.arg[1] << ", " << r.arg[2] << ") = " << f(r)
            << ", exact " << r.exact;
    }
}

struct Budget {
    double tolerance;
    bool absolute;
};

TEST(Accuracy, Gammln) {
    checkAgainst("gammln", kGammlnReference, [](const ReferenceRow& r) { return gammln(r.arg[0]); },
                 [](const ReferenceRow&) { return Budget{32 * kEps, false}; });
}

TEST(Accuracy, Gammp) {
    // The series and fraction lose a few hundred units near a = 100 through
    // exp(a ln x - x - ln Gamma(a)); the quadrature is good to about 1e-11.
    checkAgainst("gammp", kGammpReference, [](const ReferenceRow& r) { return gammp(r.arg[0], r.arg[1]); },
                 [](const ReferenceRow& r) {
                     return std::trunc(r.arg[0]) >= 100.0 ? Budget{1e-11, true} : Budget{512 * kEps, false};
                 });
}

TEST(Accuracy, Betai) {
    // The prefactor exp(ln Gamma(a + b) - ... + b ln(1 - x)) carries a relative
    // error that grows with the size of its terms, about (a + b) units; the
    // quadrature's absolute error grows likewise.
    checkAgainst("betai", kBetaiReference,
                 [](const ReferenceRow& r) { return betai(r.arg[0], r.arg[1], r.arg[2]); },
                 [](const ReferenceRow& r) {
                     const double size = r.arg[0] + r.arg[1];
                     if (r.arg[0] > 3000.0 && r.arg[1] > 3000.0) return Budget{2e-15 * size, true};
                     return Budget{Max(256.0, 4.0 * size) * kEps, false};
                 });
}

// Large shapes: from 1e6 up ln Gamma of the shape would swallow the terms
// that cancel against it in the quadratures, up to 1e300 (a spread of 1e150
// far below the spacing of doubles near the mode); one beta shape beyond
// 3000 beside a small one (the Stirling prefactor) or beyond 1e10 (the gamma
// limit), where the fuzz target found I_x = 19.9 and -4.5e172.
TEST(Accuracy, LargeShapes) {
    checkAgainst("gammp", kLargeShapeGammp, [](const ReferenceRow& r) { return gammp(r.arg[0], r.arg[1]); },
                 [](const ReferenceRow&) { return Budget{1e-13, true}; });
    checkAgainst("betai", kLargeShapeBetai,
                 [](const ReferenceRow& r) { return betai(r.arg[0], r.arg[1], r.arg[2]); },
                 [](const ReferenceRow& r) {
                     // The quadrature is good to about 1e-13 absolute; the
                     // fraction's prefactor exp(-690) for a shape of 1e-300
                     // carries 690 units of its argument's rounding.
                     if (r.arg[0] > 3000.0 && r.arg[1] > 3000.0) return Budget{1e-13, true};
                     return Budget{1024 * kEps, false};
                 });
}

TEST(Accuracy, Betaln) {
    // ln Gamma(a) - ln Gamma(a + b) cancels when b is far smaller than a.
    checkAgainst("betaln", kBetalnReference, [](const ReferenceRow& r) { return betaln(r.arg[0], r.arg[1]); },
                 [](const ReferenceRow& r) {
                     return Budget{(r.arg[0] / r.arg[1] > 1e6 ? 8192 : 128) * kEps, false};
                 });
}

TEST(Accuracy, Digamma) {
    checkAgainst("digamma", kDigammaReference, [](const ReferenceRow& r) { return digamma(r.arg[0]); },
                 [](const ReferenceRow&) { return Budget{16 * kEps, false}; });
}

TEST(Accuracy, NorAc) {
    // Hart's approximation is good to about 1e-10 relative in the tail
    // probability up to |z| = 5; toward the switch at 7.07 and in the short
    // continued fraction beyond it, to about 1e-8.
    checkAgainst("NorAc", kNorAcReference, [](const ReferenceRow& r) { return NorAc(r.arg[0], 0.0, 1.0); },
                 [](const ReferenceRow& r) { return Budget{std::fabs(r.arg[0]) <= 5.0 ? 1e-10 : 1e-8, false}; });
}

}  // namespace
}  // namespace siminput
