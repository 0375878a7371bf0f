// Derivatives of P(a, x) and I_x(a, b) (see shape_derivatives.h).  The
// continued fractions are differentiated through the forward recurrence of
// their convergents A_k / B_k, carried with the derivatives of A_k and B_k and
// renormalised to B_k = 1 at every step.
#include "distributions/shape_derivatives.h"

#include <cmath>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "fungammabeta.h"

namespace siminput {

namespace {

// The recurrences stop when a step changes neither the function nor its
// derivatives by more than this share of their size.
constexpr double kSettled = 4.0 * kGammaBetaEps;
// More passes than any argument of the branch needs; a bound against a
// recurrence that never settles in its last bits.
constexpr int kGammaFractionPasses = 100000;

// ln z - psi(z) by its asymptotic series, for z >= 100 (first omitted term
// below 1e-17 of the result there).
double lnMinusDigamma(double z) {
    const double r = 1.0 / z;
    const double r2 = r * r;
    return r * (0.5 + r * (1.0 / 12.0 + r2 * (-1.0 / 120.0 + r2 / 252.0)));
}

bool settled(double before, double after) { return std::fabs(after - before) <= kSettled * std::fabs(after); }

// One convergent A_k / B_k of a continued fraction with its derivatives in
// two parameters: A_k = q_k A_(k-1) + p_k A_(k-2) (and B alike) for partial
// denominators q_k and numerators p_k, differentiated alongside.  Row 0 of
// `now` and `before` holds (A, B) at k and k - 1, rows 1 and 2 their
// derivatives.
struct Convergent {
    double now[3][2] = {{0.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}};
    double before[3][2] = {{1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};

    // One step with q and p and their derivatives dq[r - 1], dp[r - 1] in
    // parameter r.
    void step(double q, const double (&dq)[2], double p, const double (&dp)[2]) {
        double next[3][2];
        for (int c = 0; c < 2; ++c) {
            next[0][c] = q * now[0][c] + p * before[0][c];
            for (int r = 1; r < 3; ++r) {
                next[r][c] = q * now[r][c] + dq[r - 1] * now[0][c] + p * before[r][c] + dp[r - 1] * before[0][c];
            }
        }
        const double scale = 1.0 / floorLentz(next[0][1]);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 2; ++c) {
                before[r][c] = now[r][c] * scale;
                now[r][c] = next[r][c] * scale;
            }
        }
    }
    double value() const { return now[0][0] / now[0][1]; }
    double derivative(int r) const { return (now[r][0] - value() * now[r][1]) / now[0][1]; }
};

constexpr double kFlat[2] = {0.0, 0.0};

// The continued fraction of I_x(p, q) (the one IncompleteBeta evaluates),
// 1/(1 + d_1/(1 + d_2/(1 + ...))) with
//   d_(2m+1) = -(p + m)(p + q + m) x / ((p + 2m)(p + 2m + 1)),
//   d_(2m)   = m (q - m) x / ((p + 2m - 1)(p + 2m)),
// and its derivatives in p and q.
void betaFraction(double p, double q, double x, double& f, double& fp, double& fq) {
    Convergent c;
    c.step(1.0, kFlat, 1.0, kFlat);
    // d_1, whose factors (p + m)/(p + 2m) cancel at m = 0.
    const double d1 = -(p + q) * x / (p + 1.0);
    c.step(1.0, kFlat, d1, {d1 * (1.0 / (p + q) - 1.0 / (p + 1.0)), d1 / (p + q)});
    f = c.value();
    fp = c.derivative(1);
    fq = c.derivative(2);
    for (int m = 1; m < kBetaFractionPasses; ++m) {
        const double p2m = p + 2.0 * m;
        const double even = m * x / ((p2m - 1.0) * p2m);
        const double dEven = even * (q - m);
        c.step(1.0, kFlat, dEven, {-dEven * (1.0 / (p2m - 1.0) + 1.0 / p2m), even});
        const double dOdd = -(p + m) * (p + q + m) * x / (p2m * (p2m + 1.0));
        const double slope = 1.0 / (p + m) + 1.0 / (p + q + m) - 1.0 / p2m - 1.0 / (p2m + 1.0);
        c.step(1.0, kFlat, dOdd, {dOdd * slope, dOdd / (p + q + m)});
        const double fn = c.value();
        const double fpn = c.derivative(1);
        const double fqn = c.derivative(2);
        const bool done = settled(f, fn) && settled(fp, fpn) && settled(fq, fqn);
        f = fn;
        fp = fpn;
        fq = fqn;
        if (done) break;
    }
}

}  // namespace

IncompleteGammaDerivatives::IncompleteGammaDerivatives(double a)
    : a(a), lnGammaA(kNaN), lnGammaA1(kNaN), psiA(kNaN), psiA1(kNaN) {
    if (a > 0.0) {
        lnGammaA = gammln(a);
        lnGammaA1 = gammln(a + 1.0);
        psiA = digamma(a);
        psiA1 = digamma(a + 1.0);
    }
}

// For shapes in the thousands and beyond, the density relative to its mode
// a - 1 with the constant from Stirling's series (two terms suffice from 3000
// up), as P's quadrature forms it past kStirlingShape: the written form
// loses the digits of ln Gamma(a), 5e-11 at a = 5e4.
double IncompleteGammaDerivatives::argument(double x) const {
    if (std::isnan(a) || std::isnan(x)) return kNaN;
    if (a <= 0.0 || x <= 0.0 || x == kInfinity) return 0.0;
    if (a >= kBetaQuadratureShape) {
        const GammaOffsetTail mode(a, x);
        return std::exp(mode.lnConstant + mode.lnDensity(mode.dx));
    }
    return std::exp((a - 1.0) * std::log(x) - x - lnGammaA);
}

double IncompleteGammaDerivatives::shape(double x) const {
    if (std::isnan(a) || std::isnan(x)) return kNaN;
    if (a <= 0.0 || x <= 0.0 || x == kInfinity) return 0.0;
    if (std::trunc(a) >= kGammaQuadratureShape) return quadrature(x);
    if (x < a + 1.0) return series(x);
    return -fraction(x);
}

// P(a, x) = x^a e^-x / Gamma(a + 1) * sum_k t_k, t_k = x^k / ((a + 1) ... (a + k)):
// dt_k/da = -t_k H_k with H_k = sum_(j=1..k) 1/(a + j).  Written over
// Gamma(a + 1) rather than Gamma(a), so that a tiny shape does not leave the
// result as the difference of two terms of order 1/a^2.
double IncompleteGammaDerivatives::series(double x) const {
    const double lnx = std::log(x);
    double t = 1.0;
    double H = 0.0;
    double s = 1.0;
    double ds = 0.0;
    for (int k = 1; k < kGammaPassCap; ++k) {
        const double ak = a + k;
        t = t * x / ak;
        H = H + 1.0 / ak;
        s = s + t;
        ds = ds - t * H;
        if (t <= s * kGammaBetaEps && t * H <= -ds * kGammaBetaEps) break;
    }
    return std::exp(a * lnx - x - lnGammaA1) * (s * (lnx - psiA1) + ds);
}

// dQ/da, Q(a, x) = x^a e^-x / Gamma(a) * h with
// h = 1/(x + 1 - a - 1(1 - a)/(x + 3 - a - 2(2 - a)/(x + 5 - a - ...))):
// partial denominators x + 1 - a + 2k (slope -1 in a), numerators -k(k - a)
// (slope k).
double IncompleteGammaDerivatives::fraction(double x) const {
    Convergent c;
    c.step(x + 1.0 - a, {-1.0, 0.0}, 1.0, kFlat);
    double h = c.value();
    double dh = c.derivative(1);
    for (int k = 1; k < kGammaFractionPasses; ++k) {
        c.step(x + 1.0 - a + 2.0 * k, {-1.0, 0.0}, -k * (k - a), {static_cast<double>(k), 0.0});
        const double hn = c.value();
        const double dhn = c.derivative(1);
        const bool done = settled(h, hn) && settled(dh, dhn);
        h = hn;
        dh = dhn;
        if (done) break;
    }
    const double lnx = std::log(x);
    return std::exp(a * lnx - x - lnGammaA) * (h * (lnx - psiA) + dh);
}

// P by the quadrature of the density g over the tail from x (upward: the
// upper tail, P = 1 - integral; downward: P = integral from the lower end):
// either way dP/da = -(integral from x to xu of g (ln t - psi(a))), since the
// shape derivative of the density integrates to 0 over the whole line.  The
// tail end xu is the one the quadrature of P takes.
double IncompleteGammaDerivatives::quadrature(double x) const {
    if (a >= kStirlingShape) return quadratureLarge(x);
    const GammaTail tail(a, x, lnGammaA);
    // ln t - psi(a) = (ln t - ln(a - 1)) + (ln(a - 1) - psi(a)).
    const double offset = std::log1p(-1.0 / a) + lnMinusDigamma(a);
    double s = 0.0;
    for (int j = 0; j < GaussLegendre18::kPoints; ++j) {
        const double t = tail.node(j);
        s = s + GaussLegendre18::weight[j] * std::exp(tail.lnDensity(t)) * (std::log(t) - tail.lna1 + offset);
    }
    return -s * (tail.xu - x) * std::exp(tail.lnConstant);
}

// The same over offsets d from the mode, as the quadrature of P takes it for
// such shapes.
double IncompleteGammaDerivatives::quadratureLarge(double x) const {
    const GammaOffsetTail tail(a, x);
    const double offset = std::log1p(-1.0 / a) + lnMinusDigamma(a);
    double s = 0.0;
    for (int j = 0; j < GaussLegendre18::kPoints; ++j) {
        const double d = tail.dx + tail.h * GaussLegendre18::abscissa[j];
        s = s + GaussLegendre18::weight[j] * std::exp(tail.lnDensity(d)) * (std::log1p(d / tail.a1) + offset);
    }
    return -s * tail.h * std::exp(tail.lnConstant);
}

IncompleteBetaDerivatives::IncompleteBetaDerivatives(double a, double b)
    : a(a), b(b), psiA(kNaN), psiB(kNaN), psiAB(kNaN), psiA1(kNaN), psiB1(kNaN), lnBetaConstant(kNaN) {
    if (a > 0.0 && b > 0.0) {
        psiA = digamma(a);
        psiB = digamma(b);
        psiAB = digamma(a + b);
        psiA1 = digamma(a + 1.0);
        psiB1 = digamma(b + 1.0);
        if (Max(a, b) <= kBetaQuadratureShape) lnBetaConstant = gammln(a + b) - gammln(a) - gammln(b);
    }
}

void IncompleteBetaDerivatives::operator()(double x, double& dx, double& da, double& db) const {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x)) {
        dx = da = db = kNaN;
        return;
    }
    if (a <= 0.0 || b <= 0.0 || x <= 0.0 || x >= 1.0) {
        dx = da = db = 0.0;
        return;
    }
    const bool bothLarge = a > kBetaQuadratureShape && b > kBetaQuadratureShape;
    if (bothLarge && Max(a, b) >= kStirlingShape) {
        // The density relative to the mean, with the constant from
        // Stirling's series, as I's quadrature takes it for such shapes.
        const BetaOffsetTail mean(a, b, x);
        dx = std::exp(mean.lnConstant + mean.lnDensity(mean.dx));
        quadratureLarge(x, da, db);
        return;
    }
    const double lnx = std::log(x);
    const double ln1mx = std::log1p(-x);
    // ln(x^a (1 - x)^b / B(a, b)), which holds its digits for large shapes;
    // for shapes up to the quadrature's the written sum, its ln Gamma terms
    // formed once for all points.
    const double lnPrefactor = Max(a, b) <= kBetaQuadratureShape
                                   ? lnBetaConstant + a * lnx + b * std::log(1.0 - x)
                                   : IncompleteBeta::lnBetaPrefactor(a, b, x);
    dx = std::exp(lnPrefactor - lnx - ln1mx);
    if (bothLarge) {
        quadrature(x, da, db);
    } else if (b >= kBetaGammaLimitShape) {
        gammaLimit(a, b, ln1mx, da, db);
    } else if (a >= kBetaGammaLimitShape) {
        // I = 1 - P(b, -(a + (b - 1)/2) ln x).
        gammaLimit(b, a, lnx, db, da);
        da = -da;
        db = -db;
    } else {
        fraction(x, lnx, ln1mx, std::exp(lnPrefactor), da, db);
    }
}

// I = bt f(a, b, x) / a below the switch point and 1 - bt f(b, a, 1 - x) / b
// above it, bt = x^a (1 - x)^b / B(a, b); the logarithmic derivatives of
// bt / a are psi(a + b) - psi(a + 1) + ln x and psi(a + b) - psi(b) + ln(1 - x).
void IncompleteBetaDerivatives::fraction(double x, double lnx, double ln1mx, double bt, double& da,
                                         double& db) const {
    double f, fa, fb;
    if (x < (a + 1.0) / (a + b + 2.0)) {
        betaFraction(a, b, x, f, fa, fb);
        const double I = bt * f / a;
        da = I * (psiAB - psiA1 + lnx) + bt * fa / a;
        db = I * (psiAB - psiB + ln1mx) + bt * fb / a;
    } else {
        betaFraction(b, a, 1.0 - x, f, fb, fa);
        const double J = bt * f / b;
        da = -(J * (psiAB - psiA + lnx) + bt * fa / b);
        db = -(J * (psiAB - psiB1 + ln1mx) + bt * fb / b);
    }
}

// Both shapes large, neither past kStirlingShape: the quadrature of the
// density g from x toward the mean, dI/da = -(integral from x to xu of
// g (ln t - psi(a) + psi(a + b))) and likewise in b, with the tail end xu
// that the quadrature of I takes.
void IncompleteBetaDerivatives::quadrature(double x, double& da, double& db) const {
    const BetaTail tail(a, b, x);
    // ln t - psi(a) + psi(a + b) = (ln t - ln mu) + (ln a - psi(a)) - (ln(a + b) - psi(a + b)).
    const double offsetA = lnMinusDigamma(a) - lnMinusDigamma(a + b);
    const double offsetB = lnMinusDigamma(b) - lnMinusDigamma(a + b);
    double sa = 0.0;
    double sb = 0.0;
    for (int j = 0; j < GaussLegendre18::kPoints; ++j) {
        const double t = tail.node(j);
        const double g = GaussLegendre18::weight[j] * std::exp(tail.lnDensity(t));
        sa = sa + g * (std::log(t) - tail.lnmu + offsetA);
        sb = sb + g * (std::log(1.0 - t) - tail.lnmuc + offsetB);
    }
    const double scale = -(tail.xu - x) * std::exp(tail.lnConstant);
    da = sa * scale;
    db = sb * scale;
}

// The same over offsets d from the mean, as the quadrature of I takes it once
// a shape passes the Stirling threshold.
void IncompleteBetaDerivatives::quadratureLarge(double x, double& da, double& db) const {
    const BetaOffsetTail tail(a, b, x);
    const double offsetA = lnMinusDigamma(a) - lnMinusDigamma(a + b);
    const double offsetB = lnMinusDigamma(b) - lnMinusDigamma(a + b);
    double sa = 0.0;
    double sb = 0.0;
    for (int j = 0; j < GaussLegendre18::kPoints; ++j) {
        const double d = tail.dx + tail.h * GaussLegendre18::abscissa[j];
        const double g = GaussLegendre18::weight[j] * std::exp(tail.lnDensity(d));
        sa = sa + g * (std::log1p(d / tail.mu) + offsetA);
        sb = sb + g * (std::log1p(-d / tail.muc) + offsetB);
    }
    const double scale = -tail.h * std::exp(tail.lnConstant);
    da = sa * scale;
    db = sb * scale;
}

// One shape beyond the limit: I (or 1 - I) is P(s, X) with
// X = -(o + (s - 1)/2) L, s the other shape, o the large one and L the
// logarithm of 1 - x (of x): dP/ds = P_a(s, X) + g(X) dX/ds and
// dP/do = g(X) dX/do, g the standard gamma density.
void IncompleteBetaDerivatives::gammaLimit(double s, double o, double L, double& dShape,
                                                double& dOther) const {
    const double X = -(o + 0.5 * (s - 1.0)) * L;
    const IncompleteGammaDerivatives P(s);
    const double slope = P.argument(X);
    dShape = P.shape(X) - 0.5 * L * slope;
    dOther = -L * slope;
}

}  // namespace siminput
