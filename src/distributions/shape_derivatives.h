// Derivatives of the regularised incomplete gamma and beta functions in their
// argument and their shape parameters, which the minimum-distance fits of the
// gamma and beta families need for their gradients.  The derivative in the
// argument is the density, formed through its logarithm so that it stays
// finite where the factors of the written density overflow (shapes of a few
// hundred).  The shape derivatives follow the branch that P(a, x) or
// I_x(a, b) itself takes: the power series and the continued fractions are
// differentiated term by term (Moore 1982 for the gamma function, Boik and
// Robison-Cox 1998 for the beta), the large-shape quadratures integrate the
// shape derivative of the density over the same tail, and the beta function's
// limiting gamma forms are differentiated through their argument.
#ifndef SIMINPUT_DISTRIBUTIONS_SHAPE_DERIVATIVES_H
#define SIMINPUT_DISTRIBUTIONS_SHAPE_DERIVATIVES_H

namespace siminput {

// The derivatives of P(a, x) for one shape a at any number of points; the
// terms that depend on the shape alone are formed once.  Both are 0 where P
// is 0 or 1 whatever its arguments (x <= 0, x = +inf, a <= 0) and NaN for a
// NaN shape or point.
class IncompleteGammaDerivatives {
public:
    explicit IncompleteGammaDerivatives(double a);

    // dP/dx = x^(a-1) e^-x / Gamma(a).
    double argument(double x) const;
    // dP/da.
    double shape(double x) const;

private:
    double series(double x) const;
    double fraction(double x) const;
    double quadrature(double x) const;
    double quadratureLarge(double x) const;

    double a;
    double lnGammaA;         // ln Gamma(a)
    double lnGammaA1;        // ln Gamma(a + 1)
    double psiA;             // psi(a)
    double psiA1;            // psi(a + 1)
};

// The derivatives of I_x(a, b) for one pair of shapes at any number of
// points: all 0 where I is 0 or 1 whatever its arguments (x <= 0, x >= 1,
// a <= 0, b <= 0) and NaN for a NaN shape or point.
class IncompleteBetaDerivatives {
public:
    IncompleteBetaDerivatives(double a, double b);

    // dI/dx = x^(a-1) (1 - x)^(b-1) / B(a, b), dI/da and dI/db.
    void operator()(double x, double& dx, double& da, double& db) const;

private:
    // lnx = ln x, ln1mx = ln(1 - x), bt = x^a (1 - x)^b / B(a, b).
    void fraction(double x, double lnx, double ln1mx, double bt, double& da, double& db) const;
    void quadrature(double x, double& da, double& db) const;
    void quadratureLarge(double x, double& da, double& db) const;
    void gammaLimit(double shape, double other, double logComplement, double& dShape, double& dOther) const;

    double a;
    double b;
    double psiA;     // psi(a)
    double psiB;     // psi(b)
    double psiAB;    // psi(a + b)
    double psiA1;    // psi(a + 1)
    double psiB1;    // psi(b + 1)
    // ln Gamma(a + b) - ln Gamma(a) - ln Gamma(b), for shapes up to the
    // quadrature's
    double lnBetaConstant;
};

}  // namespace siminput

#endif
