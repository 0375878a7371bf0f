// Derivatives of P(a, x) and I_x(a, b) in their argument and shapes against
// 40-digit references on every branch (scripts/shape_derivatives_reference.py),
// and their values where the functions are constant in their arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "distributions/shape_derivatives.h"
#include "distributions/shape_derivatives_reference.h"

namespace siminput {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The gamma series and continued fraction hold about 1e-13, the beta
// fraction about 1e-12 (the prefactor of a shape in the thousands costs
// some digits); the quadratures of shapes from 100 (gamma) or 3000 (beta) up
// hold about 2e-11.
double gammaTolerance(double a) { return a < 100.0 ? 2e-13 : 5e-11; }
double betaTolerance(double a, double b) { return a > 3000.0 && b > 3000.0 ? 5e-11 : 5e-12; }

TEST(ShapeDerivativesTest, IncompleteGammaAgainstReferences) {
    for (const shapereference::GammaRow& row : shapereference::kGamma) {
        const IncompleteGammaDerivatives P(row.a);
        const double tolerance = gammaTolerance(row.a);
        EXPECT_NEAR(P.argument(row.x), row.dx, tolerance * std::fabs(row.dx)) << "a = " << row.a << ", x = " << row.x;
        EXPECT_NEAR(P.shape(row.x), row.da, tolerance * std::fabs(row.da)) << "a = " << row.a << ", x = " << row.x;
    }
}

TEST(ShapeDerivativesTest, IncompleteBetaAgainstReferences) {
    for (const shapereference::BetaRow& row : shapereference::kBeta) {
        const IncompleteBetaDerivatives I(row.a, row.b);
        double dx = 0.0, da = 0.0, db = 0.0;
        I(row.x, dx, da, db);
        const double tolerance = betaTolerance(row.a, row.b);
        EXPECT_NEAR(dx, row.dx, tolerance * std::fabs(row.dx)) << row.a << ", " << row.b << ", " << row.x;
        EXPECT_NEAR(da, row.da, tolerance * std::fabs(row.da)) << row.a << ", " << row.b << ", " << row.x;
        EXPECT_NEAR(db, row.db, tolerance * std::fabs(row.db)) << row.a << ", " << row.b << ", " << row.x;
    }
}

TEST(ShapeDerivativesTest, ZeroWhereTheFunctionsAreConstant) {
    struct GammaEdge {
        double a, x;
    } gammaEdges[] = {{2.5, 0.0}, {2.5, -1.0}, {2.5, kInf}, {0.0, 1.0}, {-1.0, 1.0}, {150.0, 0.0}};
    for (const GammaEdge& e : gammaEdges) {
        const IncompleteGammaDerivatives P(e.a);
        EXPECT_EQ(P.argument(e.x), 0.0) << e.a << ", " << e.x;
        EXPECT_EQ(P.shape(e.x), 0.0) << e.a << ", " << e.x;
    }
    struct BetaEdge {
        double a, b, x;
    } betaEdges[] = {{2.0, 3.0, 0.0}, {2.0, 3.0, -0.5}, {2.0, 3.0, 1.0}, {2.0, 3.0, 1.5}, {0.0, 3.0, 0.5},
                     {2.0, -1.0, 0.5}};
    for (const BetaEdge& e : betaEdges) {
        double dx = 1.0, da = 1.0, db = 1.0;
        IncompleteBetaDerivatives(e.a, e.b)(e.x, dx, da, db);
        EXPECT_EQ(dx, 0.0) << e.a << ", " << e.b << ", " << e.x;
        EXPECT_EQ(da, 0.0) << e.a << ", " << e.b << ", " << e.x;
        EXPECT_EQ(db, 0.0) << e.a << ", " << e.b << ", " << e.x;
    }
}

TEST(ShapeDerivativesTest, NaNArgumentsGiveNaN) {
    EXPECT_TRUE(std::isnan(IncompleteGammaDerivatives(kNaN).shape(1.0)));
    EXPECT_TRUE(std::isnan(IncompleteGammaDerivatives(2.0).shape(kNaN)));
    EXPECT_TRUE(std::isnan(IncompleteGammaDerivatives(2.0).argument(kNaN)));
    double dx = 0.0, da = 0.0, db = 0.0;
    IncompleteBetaDerivatives(kNaN, 2.0)(0.5, dx, da, db);
    EXPECT_TRUE(std::isnan(dx) && std::isnan(da) && std::isnan(db));
    IncompleteBetaDerivatives(2.0, 2.0)(kNaN, dx, da, db);
    EXPECT_TRUE(std::isnan(dx) && std::isnan(da) && std::isnan(db));
}

// The written densities' factors overflow from shapes of a few hundred; the
// derivatives in the argument stay finite and positive.
TEST(ShapeDerivativesTest, DensitiesOfLargeShapesStayFinite) {
    const double gamma = IncompleteGammaDerivatives(400.0).argument(400.0);
    EXPECT_GT(gamma, 0.0);
    EXPECT_TRUE(std::isfinite(gamma));
    double dx = 0.0, da = 0.0, db = 0.0;
    IncompleteBetaDerivatives(800.0, 900.0)(0.47, dx, da, db);
    EXPECT_GT(dx, 0.0);
    EXPECT_TRUE(std::isfinite(dx));
}

}  // namespace
}  // namespace siminput
