// Maximum-spacing fits (Cheng and Amin 1983; Ranneby 1984): the mean log
// spacing of the fitted distribution function over the sorted sample,
// maximised by L-BFGS-B (Byrd, Lu, Nocedal and Zhu 1995) from the
// maximum-likelihood answer.  The derivatives of the incomplete gamma and
// beta functions in their shapes come from their power series differentiated
// term by term.
#include "fitting/spacing_fits.h"

#include <cmath>

#include "../../Lib/NumericLimits.h"
#include "../../Lib/fungammabeta.h"
#include "../../Lib/normal.h"
#include "core/boundary.h"
#include "distributions/family_functions.h"
#include "fitting/beta_fits.h"
#include "fitting/gamma_fits.h"
#include "fitting/lognormal_fits.h"
#include "fitting/weibull_fits.h"
#include "siminput.h"

namespace siminput {

namespace {

// A series stops once its terms fall below this share of its sum, and in any
// case after kSeriesPasses terms.
constexpr double kSeriesTolerance = 1e-17;
constexpr int32_t kSeriesPasses = 200000;
// Subtracted from -z*z/2 inside the exponential to give the standard normal density, and from the
// lognormal log density.
constexpr double kLnSqrt2Pi = 0.9189385332046728;

// The derivatives of a series in its two shapes.
struct SeriesSlopes {
    // The derivative in the first shape argument of the series, and then in the second.
    double first = 0.0;
    double second = 0.0;
};

}  // namespace

// The derivative in a of P(a, t), the lower tail of the regularised gamma, from its series of
// terms exp(-t) t^(a+k) / Gamma(a+k+1). Each term's a-derivative is the term times (ln t -
// digamma(a+k+1)), so the slope sums term * (lnt - psi) while the terms and digamma advance by
// recurrence.
double lowerGammaShapeSlope(double a, double t) {
    // A non-positive or NaN t gives 0, and the logarithm below is never taken for it.
    if (!(t > 0.0)) return 0.0;
    const double lnt = std::log(t);
    // The terms peak near k = t - a with a spread of sqrt(t); the series starts
    // twelve spreads below the peak, where the terms no longer count.
    double k0 = std::floor(t - a - 12.0 * std::sqrt(t));
    // A peak at or near zero, or a NaN start, begins the series at its first term.
    if (!(k0 > 0.0)) k0 = 0.0;
    // The first term is formed in logarithms, so a large t or a large shape does not overflow
    // before the ratio recurrence takes over.
    double term = std::exp(-t + (a + k0) * lnt - gammln(a + k0 + 1.0));
    double psi = digamma(a + k0 + 1.0);
    double sum = 0.0;
    double slope = 0.0;
    for (int32_t k = 0; k < kSeriesPasses; ++k) {
        sum += term;
        slope += term * (lnt - psi);
        const double next = a + k0 + k + 1.0;
        // The size test is applied only once past the peak (a + k0 + k + 1 above t), where the
        // terms fall; before that they grow, and a small early term would end the sum too soon.
        if (next > t && term <= kSeriesTolerance * sum) break;
        // The ratio of successive terms is t / (a+k+1), and digamma(x+1) = digamma(x) + 1/x
        // carries psi to the next term.
        term *= t / next;
        psi += 1.0 / next;
    }
    return slope;
}

namespace {

// (dI/da, dI/db) of I_x(a, b) by the series of the lower side.
SeriesSlopes lowerBetaSlopes(double a, double b, double x, double xc) {
    const double lnx = std::log(x);
    const double lnxc = std::log(xc);
    const double c = a + b;
    // The series' first term, x^a xc^b Gamma(a+b) / (Gamma(b) Gamma(a+1)), in logarithms; each
    // later term is the last times x(c+k)/(a+k+1).
    double term = std::exp(a * lnx + b * lnxc + gammln(c) - gammln(b) - gammln(a + 1.0));
    double psiC = digamma(c);
    double psiA = digamma(a + 1.0);
    const double psiB = digamma(b);
    double sum = 0.0;
    SeriesSlopes s;
    for (int32_t k = 0; k < kSeriesPasses; ++k) {
        sum += term;
        // Each term's derivative in a is the term times (ln x + digamma(c+k) - digamma(a+k+1)),
        // and in b the term times (ln xc + digamma(c+k) - digamma(b)).
        s.first += term * (lnx + psiC - psiA);
        s.second += term * (lnxc + psiC - psiB);
        if (term <= kSeriesTolerance * sum) break;
        term *= x * (c + k) / (a + k + 1.0);
        psiC += 1.0 / (c + k);
        psiA += 1.0 / (a + k + 1.0);
    }
    return s;
}

}  // namespace

void betaShapeSlopes(double a, double b, double x, double xc, double& da, double& db) {
    // Below the mean a/(a+b) the first ratio x(a+b)/(a+1) is below a/(a+1), so the lower series
    // shrinks from its first term; above it the roles are swapped so that the shrinking series is
    // still the one summed.
    if (x < a / (a + b)) {
        const SeriesSlopes s = lowerBetaSlopes(a, b, x, xc);
        da = s.first;
        db = s.second;
    } else {
        // 1 - I_x(a, b) = I_xc(b, a).
        const SeriesSlopes s = lowerBetaSlopes(b, a, xc, x);
        // In the swapped call b is the first shape and a the second, so dI/da is minus its second
        // slope and dI/db minus its first.
        da = -s.second;
        db = -s.first;
    }
}

// ---- Weibull ---------------------------------------------------------------

WeibullSpacingLaw::WeibullSpacingLaw(const double* p) : m(p[0]), alpha(p[1]), lambda(p[2]) {}

// x[0] serves as the smallest value: the location must lie strictly below it and both other
// parameters must be positive.
bool WeibullSpacingLaw::valid(const Eigen::VectorXd& x) const {
    return !(alpha <= 0.0 || lambda <= 0.0 || m >= x[0]);
}

// F = 1 - exp(-H), so each dF is S times a partial of H; the three partials are those of
// (lambda*y)^alpha in m, alpha and lambda, in that order.
void WeibullSpacingLaw::point(double x, LawPoint& out) const {
    const double y = x - m;
    const double u = lambda * y;
    const double H = weibullHazard(y, alpha, lambda);
    out.S = survivalOfHazard(H);
    // expm1 keeps F accurate when H is small, where 1 - exp(-H) would lose its digits.
    out.F = -std::expm1(-H);
    out.dF[0] = -out.S * alpha * H / y;
    out.dF[1] = out.S * H * std::log(u);
    out.dF[2] = out.S * alpha * H / lambda;
}

// Returns ln f of the Weibull and writes its partials in (m, alpha, lambda) to d; it is used only
// for tied values.
double WeibullSpacingLaw::lnDensity(double x, double* d) const {
    const double y = x - m;
    const double lnu = std::log(lambda * y);
    const double H = weibullHazard(y, alpha, lambda);
    d[0] = (alpha * H - (alpha - 1.0)) / y;
    d[1] = 1.0 / alpha + lnu - H * lnu;
    d[2] = alpha * (1.0 - H) / lambda;
    return std::log(alpha) + std::log(lambda) + (alpha - 1.0) * lnu - H;
}

// ---- Gamma -----------------------------------------------------------------

GammaSpacingLaw::GammaSpacingLaw(const double* p)
    : m(p[0]), alpha(p[1]), beta(p[2]), lnGammaAlpha(0.0), psiAlpha(0.0) {
    // For a non-positive shape the log-gamma and digamma stay 0; valid rejects such a point before
    // they are used.
    if (alpha > 0.0) {
        lnGammaAlpha = gammln(alpha);
        psiAlpha = digamma(alpha);
    }
}

bool GammaSpacingLaw::valid(const Eigen::VectorXd& x) const {
    return !(alpha <= 0.0 || beta <= 0.0 || m >= x[0]);
}

// t is the scaled distance above the location and g the gamma density in t; moving m or beta
// shifts t, giving dF = -g/beta and -g t/beta, while the shape slope comes from the series.
void GammaSpacingLaw::point(double x, LawPoint& out) const {
    const double t = (x - m) / beta;
    IncompleteGamma P;
    out.F = P.lowerTail(alpha, t);
    out.S = P.upperTail(alpha, t);
    const double g = std::exp((alpha - 1.0) * std::log(t) - t - lnGammaAlpha);
    out.dF[0] = -g / beta;
    out.dF[1] = lowerGammaShapeSlope(alpha, t);
    out.dF[2] = -g * t / beta;
}

// Returns ln f of the three-parameter gamma with its partials in (m, alpha, beta) written to d.
double GammaSpacingLaw::lnDensity(double x, double* d) const {
    const double y = x - m;
    const double t = y / beta;
    const double lnt = std::log(t);
    d[0] = 1.0 / beta - (alpha - 1.0) / y;
    d[1] = lnt - psiAlpha;
    d[2] = (t - alpha) / beta;
    return (alpha - 1.0) * lnt - t - lnGammaAlpha - std::log(beta);
}

// ---- Lognormal -------------------------------------------------------------

LognormalSpacingLaw::LognormalSpacingLaw(const double* p) : shift(p[0]), mu(p[1]), sigma(p[2]) {}

// The shift must lie strictly below x[0], and sigma must be positive.
bool LognormalSpacingLaw::valid(const Eigen::VectorXd& x) const { return !(sigma <= 0.0 || shift >= x[0]); }

void LognormalSpacingLaw::point(double x, LawPoint& out) const {
    const double y = x - shift;
    const double z = (std::log(y) - mu) / sigma;
    // F and S are each taken from a normal tail, so neither is found as 1 minus the other and both
    // keep their precision in the far tails.
    out.F = normalTail(-z);
    out.S = normalTail(z);
    const double phi = std::exp(-0.5 * z * z - kLnSqrt2Pi);
    out.dF[0] = -phi / (y * sigma);
    out.dF[1] = -phi / sigma;
    out.dF[2] = -phi * z / sigma;
}

// Returns ln f of the shifted lognormal with its partials in (shift, mu, sigma) written to d.
double LognormalSpacingLaw::lnDensity(double x, double* d) const {
    const double y = x - shift;
    const double lny = std::log(y);
    const double z = (lny - mu) / sigma;
    d[0] = (1.0 + z / sigma) / y;
    d[1] = z / sigma;
    d[2] = (z * z - 1.0) / sigma;
    return -lny - std::log(sigma) - kLnSqrt2Pi - 0.5 * z * z;
}

// ---- Beta ------------------------------------------------------------------

BetaSpacingLaw::BetaSpacingLaw(const double* p)
    : m(p[0]), M(p[1]), alpha(p[2]), beta(p[3]), lnBeta(0.0), psiAlpha(0.0), psiBeta(0.0), psiSum(0.0) {
    if (alpha > 0.0 && beta > 0.0) {
        lnBeta = betaln(alpha, beta);
        psiAlpha = digamma(alpha);
        psiBeta = digamma(beta);
        psiSum = digamma(alpha + beta);
    }
}

bool BetaSpacingLaw::valid(const Eigen::VectorXd& x) const {
    // The support [m, m+M] must hold every value strictly inside it, with x[x.size() - 1] taken as
    // the largest.
    return !(alpha <= 0.0 || beta <= 0.0 || M <= 0.0 || m >= x[0] || m + M <= x[x.size() - 1]);
}

void BetaSpacingLaw::point(double x, LawPoint& out) const {
    const double z = (x - m) / M;
    // zc is formed from the upper end rather than as 1 - z, which keeps it accurate for values
    // near m + M.
    const double zc = (m + M - x) / M;
    IncompleteBeta I;
    out.F = I.lowerTail(alpha, beta, z, zc);
    out.S = I.upperTail(alpha, beta, z, zc);
    const double g = std::exp((alpha - 1.0) * std::log(z) + (beta - 1.0) * std::log(zc) - lnBeta);
    out.dF[0] = -g / M;
    out.dF[1] = -g * z / M;
    // The shape slopes come from the series, picking its side by where z lies against the mean.
    betaShapeSlopes(alpha, beta, z, zc, out.dF[2], out.dF[3]);
}

double BetaSpacingLaw::lnDensity(double x, double* d) const {
    const double below = x - m;
    const double above = m + M - x;
    const double lnz = std::log(below / M);
    const double lnzc = std::log(above / M);
    d[0] = (beta - 1.0) / above - (alpha - 1.0) / below;
    d[1] = (beta - 1.0) / above - (alpha + beta - 1.0) / M;
    d[2] = lnz - psiAlpha + psiSum;
    d[3] = lnzc - psiBeta + psiSum;
    return (alpha - 1.0) * lnz + (beta - 1.0) * lnzc - lnBeta - std::log(M);
}

// ---- The objective ---------------------------------------------------------

template <class Law>
double FunSpacing<Law>::evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& grad) {
    // The objective is minus the sum of ln spacings over the n+1 gaps between 0, F(x[0]), ...,
    // F(x[n-1]) and 1. For x = (1, 2, 2, 3) the terms are F(1), F(2) - F(1), ln f(2) for the tie,
    // F(3) - F(2) and 1 - F(3).
    constexpr int32_t k = Law::kParameters;
    const Law law(p.data());
    if (this->n < 2 || !law.valid(this->data)) return this->penalty();
    const int32_t n = this->n;
    const Eigen::VectorXd& x = this->data;
    LawPoint before;  // F = 0 below the sample
    double total = 0.0;
    double g[4] = {0.0, 0.0, 0.0, 0.0};
    for (int32_t i = 0; i <= n; ++i) {
        // A value equal to the one before it contributes its log density in place of a zero
        // spacing; before is left unchanged, so the next gap is measured from the start of the
        // tied run.
        if (i > 0 && i < n && x[i] == x[i - 1]) {
            double d[4];
            total += law.lnDensity(x[i], d);
            for (int32_t j = 0; j < k; ++j) g[j] += d[j];
            continue;
        }
        LawPoint here;
        if (i < n) {
            law.point(x[i], here);
        } else {  // F = 1 above the sample
            here.F = 1.0;
            here.S = 0.0;
        }
        // Below the median the gap is a difference of F; above it, a difference of S, which avoids
        // cancellation near 1. At i = n the gap is before.S.
        const double spacing = here.F <= 0.5 ? here.F - before.F : before.S - here.S;
        // A gap that is zero, negative or NaN gives the penalty, since the logarithm needs it
        // positive.
        if (!(spacing > 0.0)) return this->penalty();
        total += std::log(spacing);
        // The derivative of ln(gap) is (dF here - dF before) / gap; on the S side dS = -dF, so the
        // same form holds.
        for (int32_t j = 0; j < k; ++j) g[j] += (here.dF[j] - before.dF[j]) / spacing;
        before = here;
    }
    // Both value and gradient are negated, so minimising maximises the spacing sum.
    for (int32_t j = 0; j < k; ++j) grad[j] = -g[j];
    return -total;
}

// The four laws are instantiated here, where the template body is defined.
template class FunSpacing<WeibullSpacingLaw>;
template class FunSpacing<GammaSpacingLaw>;
template class FunSpacing<LognormalSpacingLaw>;
template class FunSpacing<BetaSpacingLaw>;

// ---- The fits --------------------------------------------------------------

namespace {

// A start worth using: a fit that ended normally or at its iteration limit.
bool usableStart(int32_t code) { return code >= 0 || code == -4; }

// The location and (k - 1) positive parameters, the location below the first
// element; the beta's range has no bound of its own (its domain test keeps
// the upper end above the sample).
void locationBounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) {
    // Every parameter after the location is kept at or above kBoundOffset; the location has no
    // lower bound and stays kBoundOffset below x[0].
    lb.setConstant(kBoundOffset);
    ub.setConstant(kInfinity);
    lb[0] = -kInfinity;
    ub[0] = x[0] - kBoundOffset;
}

// Gamma and Weibull: (location, shape, third) from the likelihood fit, or the
// Cramer-von Mises fit where it fails.
template <class Law, int32_t (*ML)(int32_t, OwnedArray<double>, double&, double&, double&, FitStats*),
          int32_t (*CvM)(int32_t, OwnedArray<double>, double&, double&, double&, FitStats*)>
struct LocationSpacingFit : ParameterFit<FunSpacing<Law>, 3> {
    // The starting values go into starts in parameter order. A return of 0 lets the fit run;
    // otherwise the second fit's negative code is returned, and the L-BFGS-B table holds those
    // codes too.
    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        double* s = this->starts;
        int32_t code = ML(n, Val, s[0], s[1], s[2], nullptr);
        if (!usableStart(code)) code = CvM(n, Val, s[0], s[1], s[2], nullptr);
        return usableStart(code) ? 0 : code;
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        locationBounds(x, lb, ub);
    }
};

// Lognormal: p = (shift, mu, sigma), the outputs mu, sigma, shift.
struct LognormalSpacingFit : ParameterFit<FunLNMSP, 3> {
    // Four values, the same minimum as the lognormal fits that give the start.
    static constexpr int32_t kMinimumSize = 4;
    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        double* s = starts;
        // Those fits write mu, sigma and shift, so the cells are passed as s[1], s[2], s[0] to
        // match p = (shift, mu, sigma).
        int32_t code = FitLNML(n, Val, s[1], s[2], s[0], nullptr);
        if (!usableStart(code)) code = FitLNCvM(n, Val, s[1], s[2], s[0], nullptr);
        return usableStart(code) ? 0 : code;
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        locationBounds(x, lb, ub);
        // mu can take any sign, so its positivity bound is lifted.
        lb[1] = -kInfinity;
    }
};

// p = (m, M, alpha, beta): M and both shapes are bounded below by kBoundOffset, and m stays below
// x[0].
struct BetaSpacingFit : ParameterFit<FunBetMSP, 4> {
    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        double* s = starts;
        int32_t code = FitBetML(n, Val, s[0], s[1], s[2], s[3], nullptr);
        if (!usableStart(code)) code = FitBetCvM(n, Val, s[0], s[1], s[2], s[3], nullptr);
        return usableStart(code) ? 0 : code;
    }
    void bounds(const Eigen::VectorXd& x, Eigen::VectorXd& lb, Eigen::VectorXd& ub) const {
        locationBounds(x, lb, ub);
    }
};

template <class Fit>
int32_t runSpacingFit(int32_t n, const OwnedArray<double>& Val, double* const (&cells)[Fit::kParameters],
                      FitStats* stats) {
    Fit fit{};
    // The caller's output cells go to the fit in parameter order; the array's size is fixed at
    // kParameters when compiled.
    for (int32_t j = 0; j < Fit::kParameters; ++j) fit.cells[j] = cells[j];
    return runFit(fit, n, Val, stats);
}

}  // namespace

int32_t FitWeiMSP(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& rate,
                  FitStats* stats) {
    using Fit = LocationSpacingFit<WeibullSpacingLaw, FitWeiML, FitWeiCvM>;
    // The cells follow the law's order: location, shape, then rate.
    return runSpacingFit<Fit>(n, Val, {&location, &shape, &rate}, stats);
}

int32_t FitGamMSP(int32_t n, OwnedArray<double> Val, double& location, double& shape, double& scale,
                  FitStats* stats) {
    using Fit = LocationSpacingFit<GammaSpacingLaw, FitGamML, FitGamCvM>;
    return runSpacingFit<Fit>(n, Val, {&location, &shape, &scale}, stats);
}

int32_t FitLNMSP(int32_t n, OwnedArray<double> Val, double& mu, double& sigma, double& shift, FitStats* stats) {
    // The cells are listed as shift, mu, sigma to follow p, although the arguments put mu first.
    return runSpacingFit<LognormalSpacingFit>(n, Val, {&shift, &mu, &sigma}, stats);
}

int32_t FitBetMSP(int32_t n, OwnedArray<double> Val, double& m, double& M, double& alpha, double& beta,
                  FitStats* stats) {
    // The cells follow the beta law's order (m, M, alpha, beta).
    return runSpacingFit<BetaSpacingFit>(n, Val, {&m, &M, &alpha, &beta}, stats);
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitWeiMSP(const int32_t* n, const double* sample, double* location, double* shape,
                                  double* rate) {
    // fitExport takes the size and the sample copy; the lambda passes the copy and the caller's
    // cells to the fit.
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitWeiMSP(N2, Val, *location, *shape, *rate);
    });
}

SIMINPUT_EXPORT int32_t FitGamMSP(const int32_t* n, const double* sample, double* location, double* shape,
                                  double* scale) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitGamMSP(N2, Val, *location, *shape, *scale);
    });
}

SIMINPUT_EXPORT int32_t FitLNMSP(const int32_t* n, const double* sample, double* mu, double* sigma,
                                 double* shift) {
    // The outputs are written straight into the caller's cells by the fit procedure.
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitLNMSP(N2, Val, *mu, *sigma, *shift);
    });
}

SIMINPUT_EXPORT int32_t FitBetMSP(const int32_t* n, const double* sample, double* m, double* M, double* alpha,
                                  double* beta) {
    return siminput::fitExport(n, sample, [&](int32_t N2, const siminput::OwnedArray<double>& Val) {
        return siminput::FitBetMSP(N2, Val, *m, *M, *alpha, *beta);
    });
}
