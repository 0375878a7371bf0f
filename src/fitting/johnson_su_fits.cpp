// Johnson SU fits by minimum Cramer-von Mises distance over all four
// parameters and by maximum likelihood over (shift, scale) with mu and sigma
// profiled out.  Both run Polak-Ribiere conjugate gradients from the best of
// n quantile-matching candidates, one per sample element taken as the shift.
#include "fitting/johnson_su_fits.h"

#include <cmath>

#include "RootFinder.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "fitting/conjugate_gradient_fit.h"
#include "normal.h"
#include "siminput.h"

namespace siminput {

namespace {

// Also the floor that writeOutputs raises a fitted scale or sigma to, so a reported value never
// sits below the domain test used by value.
constexpr double kDomainFloor = 1e-7;   // |scale| and |sigma| at or below it are outside
constexpr double kRootTolerance = 3e-8;
constexpr double kFallbackScale = 1.0;  // no usable root of the quantile equation
// The value of a candidate whose scale JUMoments refuses. Each Cramer-von Mises residual lies in
// (-1, 1), so any evaluated Cramer-von Mises candidate scores below it for any realistic n.
constexpr double kRefusedCandidate = 9e16;
// Standard normal probabilities at 0.524 and at 0.85: the upper quantile used
// for small and for large samples.
constexpr double kQuantileProbabilitySmall = 0.699860730068;
constexpr double kQuantileProbabilityLarge = 0.802337456877;
constexpr int32_t kLargeSample = 100;

}  // namespace

// At scale 0 this is 2a for a > 0 and 0 for a <= 0. That is why JUScaleEq can vanish at scale 0
// when, for example, both Gap1 and Gap2 are <= 0.
double AsinhTerm(double a, double scale) { return a + std::sqrt(a * a + scale * scale); }

// ln of each AsinhTerm is ln scale plus asinh(gap/scale), so the product minus the square is zero
// exactly when asinh of the median gap is the mean of the outer two.
double JUScaleEq(double scale, double Gap1, double Gap2, double Gap3) {
    return AsinhTerm(Gap1, scale) * AsinhTerm(Gap3, scale) - Sqr(AsinhTerm(Gap2, scale));
}

// For example, n = 10 gives b = 5 and the median (x[4] + x[5])/2, and k = trunc(6.4986) = 6, so
// Quan3 = x[6] and Quan1 = x[4]. Since n P - 0.5 < n, k <= n - 1 and both indices stay inside the
// sample.
JUQuantiles JUSampleQuantiles(int32_t n, const OwnedArray<double>& sample) {
    const int32_t b = n / 2;
    const double Quan2 = n % 2 == 1 ? sample[b] : (sample[b] + sample[b - 1]) / 2;
    const double P = n > kLargeSample ? kQuantileProbabilityLarge : kQuantileProbabilitySmall;
    const int32_t k = static_cast<int32_t>(n * P - 0.5);
    return {sample[n - k], Quan2, sample[k]};
}

double JUCandidateScale(double shift, const JUQuantiles& q) {
    const double Gap1 = q.Quan1 - shift;
    const double Gap2 = q.Quan2 - shift;
    const double Gap3 = q.Quan3 - shift;
    const auto scaleEquation = [=](const double& scale) { return JUScaleEq(scale, Gap1, Gap2, Gap3); };
    const double upper = Max(std::fabs(Gap3), std::fabs(Gap1));
    // An exact zero at the left end gives no bracket to search, so the fallback is used rather
    // than scale 0.
    if (scaleEquation(0.0) == 0.0) return kFallbackScale;
    int32_t NIter = 0;
    const double scale = FindRoot(scaleEquation, 0.0, upper, kRootTolerance, NIter);
    // A negative iteration count from FindRoot is taken as no root found.
    return NIter < 0 ? kFallbackScale : scale;
}

// Subtracting ln scale from the mean of ln AsinhTerm turns it into the mean of asinh((x -
// shift)/scale). Sigma uses divisor n - 1, unlike the profile in FunJUML, which divides by n.
bool JUMoments(int32_t n, const OwnedArray<double>& sample, double shift, double scale, double& mu,
               double& sigma, double* logs) {
    if (scale <= 0.0 || n < 2) return false;
    double S = 0.0;
    double Q = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double Temp = std::log(AsinhTerm(sample[i] - shift, scale));
        if (logs != nullptr) logs[i] = Temp;
        S += Temp;
        Q += Temp * Temp;
    }
    sigma = std::sqrt((Q - S * S / n) / (n - 1));
    mu = S / n - std::log(scale);
    return true;
}

FunJUCvM::FunJUCvM(int32_t n, const OwnedArray<double>& sample)
    : n(n),
      invalid(false),
      shifted(n, 0.0),
      resid(n, 0.0),
      hyp(n, 0.0),
      zval(n, 0.0),
      tval(n, 0.0),
      data(copySample(n, sample.data())),
      dn(n) {}

// The point p is changed in place: a negative scale is flipped together with mu. So the minimiser
// continues from the equivalent point with a positive scale.
double FunJUCvM::value(OwnedArray<double>& p) {
    ++evaluations;
    if (std::fabs(p[1]) <= kDomainFloor || n < 2 || std::fabs(p[3]) <= kDomainFloor) {
        invalid = true;
        return kPenalty;
    }
    // (shift, -scale, -mu, sigma) is the same distribution.
    if (p[1] < 0.0) {
        p[1] = -p[1];
        p[2] = -p[2];
    }
    const double shift = p[0];
    const double scale = p[1];
    const double mu = p[2];
    const double sigma = p[3];
    const double scale2 = scale * scale;
    const double lnScale = std::log(scale);
    double S = 0.0;
    // The sample must be ascending: residual i compares the plotting position (i + 0.5)/n with the
    // model probability of the i-th smallest value. tval holds asinh(d/scale) - mu here.
    for (int32_t i = 0; i < n; ++i) {
        const double d = data[i] - shift;
        shifted[i] = d;
        hyp[i] = std::sqrt(scale2 + d * d);
        tval[i] = std::log(d + hyp[i]) - lnScale - mu;
        zval[i] = tval[i] / sigma;
        resid[i] = (i + 0.5) / dn - NorAc(zval[i], 0.0, 1.0);
        S += resid[i] * resid[i];
    }
    return S;
}

// It reads tval as the raw logarithms from JUMoments and does not overwrite them. After this call
// tval, zval and resid no longer match one another, so value must run again before gradient is
// called.
double FunJUCvM::valueFromLogs(double scale, double mu, double sigma) {
    ++evaluations;
    if (std::fabs(scale) <= kDomainFloor || n < 2 || std::fabs(sigma) <= kDomainFloor) {
        invalid = true;
        return kPenalty;
    }
    const double lnScale = std::log(scale);
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // d_i + hyp_i is AsinhTerm(d_i, scale) to the bit: the same sum of squares.
        const double r = (i + 0.5) / dn - NorAc((tval[i] - lnScale - mu) / sigma, 0.0, 1.0);
        S += r * r;
    }
    return S;
}

// With t = r phi, each derivative of z is negative: -1/(sigma hyp) for the shift, -d/(scale hyp
// sigma) for the scale, -1/sigma for mu and -tval/sigma^2 for sigma. Dividing by a = sigma/2
// supplies the factor 2/sigma of dS = -2 sum r phi dz. Every vector must come from the value call
// at this same p.
void FunJUCvM::gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const {
    const double scale = p[1];
    const double sigma = p[3];
    const double a = 0.5 * sigma;
    double sumShift = 0.0;
    double sumScale = 0.0;
    double sumMu = 0.0;
    double sumSigma = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double t = resid[i] * DensityNor(zval[i], 0.0, 1.0);
        sumShift += t / hyp[i];
        sumScale += t * shifted[i] / hyp[i];
        sumMu += t;
        sumSigma += t * tval[i];
    }
    g[0] = sumShift / a;
    g[1] = sumScale / (a * scale);
    g[2] = sumMu / a;
    g[3] = sumSigma / (a * sigma);
}

FunJUML::FunJUML(int32_t n, const OwnedArray<double>& sample)
    : n(n),
      invalid(false),
      mu(0.0),
      sigma(0.0),
      gradShift(0.0),
      gradScale(0.0),
      dn(n),
      shifted(n, 0.0),
      sq(n, 0.0),
      hyp(n, 0.0),
      lnval(n, 0.0),
      data(copySample(n, sample.data())) {}

// The scale is made positive in p, since the density depends only on its magnitude. The sums feed
// both the profile and the two stored gradient pieces that gradient later combines.
double FunJUML::value(OwnedArray<double>& p) {
    ++evaluations;
    if (std::fabs(p[1]) <= kDomainFloor || n <= 1) {
        invalid = true;
        return kPenalty;
    }
    p[1] = std::fabs(p[1]);
    const double shift = p[0];
    const double scale = p[1];
    const double scale2 = scale * scale;
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
    double E = 0.0;
    double H1 = 0.0;
    double H2 = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = data[i] - shift;
        shifted[i] = d;
        sq[i] = scale2 + d * d;
        hyp[i] = std::sqrt(sq[i]);
        lnval[i] = std::log(d + hyp[i]);
        const double l = hyp[i] * (d + hyp[i]);
        A += lnval[i];
        B += lnval[i] * lnval[i];
        C += lnval[i] / hyp[i];
        D += lnval[i] / l;
        E += std::log(sq[i]);
        H1 += 1.0 / hyp[i];
        H2 += 1.0 / l;
    }
    // The profiled variance with divisor n. gradShift is the derivative of n ln sigma with respect
    // to the shift, negated. gradScale is that derivative with respect to the scale, divided by
    // the scale. They use d lnval/d shift = -1/hyp and d lnval/d scale = scale/(hyp (d + hyp)).
    const double v = (B - A * A / dn) / dn;
    gradShift = (C - A * H1 / dn) / v;
    gradScale = (D - A * H2 / dn) / v;
    return profile(A, B, E, scale);
}

// mu and sigma are stored before the floor test, so a penalised evaluation still leaves its own
// profile in the members.
double FunJUML::profile(double A, double B, double E, double scale) {
    const double v = (B - A * A / dn) / dn;
    sigma = std::sqrt(v);
    mu = A / dn - std::log(scale);
    if (sigma <= kDomainFloor) {
        invalid = true;
        return kPenalty;
    }
    return 0.5 * E + dn * std::log(sigma);
}

double FunJUML::profileValue(double shift, double scale) {
    ++evaluations;
    if (std::fabs(scale) <= kDomainFloor || n <= 1) {
        invalid = true;
        return kPenalty;
    }
    scale = std::fabs(scale);
    const double scale2 = scale * scale;
    double A = 0.0;
    double B = 0.0;
    double E = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = data[i] - shift;
        const double sq = scale2 + d * d;
        const double lnval = std::log(d + std::sqrt(sq));
        A += lnval;
        B += lnval * lnval;
        E += std::log(sq);
    }
    return profile(A, B, E, scale);
}

// g[0] adds -sum d/sq, which is the shift derivative of E/2, to the stored log-sigma term. g[1]
// multiplies both scale pieces by the scale that the stored terms left out. This relies on
// shifted, sq and the two members from the last value call at this p.
void FunJUML::gradient(const OwnedArray<double>& p, OwnedArray<double>& g) const {
    const double scale = p[1];
    double sumShift = 0.0;
    double sumScale = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        sumShift += shifted[i] / sq[i];
        sumScale += 1.0 / sq[i];
    }
    g[0] = -sumShift - gradShift;
    g[1] = scale * (sumScale + gradScale);
}

double JUCandidate(FunJUCvM& objective, int32_t n, int32_t i, const OwnedArray<double>& sample,
                   const JUQuantiles& q, double& mu, double& sigma, double& shift, double& scale) {
    shift = sample[i];
    scale = JUCandidateScale(shift, q);
    // JUMoments must fill tval before valueFromLogs reads it. On refusal mu and sigma keep
    // whatever the caller's cells held.
    if (!JUMoments(n, sample, shift, scale, mu, sigma, objective.tval.data())) return kRefusedCandidate;
    return objective.valueFromLogs(scale, mu, sigma);
}

double JUCandidate(FunJUML& objective, int32_t, int32_t i, const OwnedArray<double>& sample,
                   const JUQuantiles& q, double& mu, double& sigma, double& shift, double& scale) {
    shift = sample[i];
    scale = JUCandidateScale(shift, q);
    // A fresh object's profile, for an evaluation refused before it is computed.
    objective.mu = 0.0;
    objective.sigma = 0.0;
    const double v = objective.profileValue(shift, scale);
    mu = objective.mu;
    sigma = objective.sigma;
    return v;
}

template <class Objective>
int32_t JUStartValues(int32_t n, const OwnedArray<double>& sample, double& mu, double& sigma, double& shift,
                      double& scale) {
    if (n <= 4) return -1;
    const JUQuantiles q = JUSampleQuantiles(n, sample);

    Objective objective(n, sample);
    // Candidate 0 writes straight into the caller's outputs and seeds best. Later candidates
    // replace it only when strictly smaller, so ties keep the earliest element. The function
    // returns 0 even if every candidate is refused.
    double best = JUCandidate(objective, n, 0, sample, q, mu, sigma, shift, scale);
    double Mu = 0.0;
    double Sigma = 0.0;
    double Shift = 0.0;
    double Mult = 0.0;
    for (int32_t i = 1; i < n; ++i) {
        const double v = JUCandidate(objective, n, i, sample, q, Mu, Sigma, Shift, Mult);
        if (v < best) {
            mu = Mu;
            sigma = Sigma;
            shift = Shift;
            scale = Mult;
            best = v;
        }
    }
    return 0;
}

// The template is defined only in this file, so these two explicit instantiations are what callers
// of the header declaration link against.
template int32_t JUStartValues<FunJUCvM>(int32_t, const OwnedArray<double>&, double&, double&, double&, double&);
template int32_t JUStartValues<FunJUML>(int32_t, const OwnedArray<double>&, double&, double&, double&, double&);

namespace {

// What both fits share: at least five values, conjugate gradients, the
// caller's four cells and the starting values that -3 and the NaN codes
// write back.
struct JohnsonSUOutputs {
    // Matches the -1 that JUStartValues returns for n <= 4.
    static constexpr int32_t kMinimumSize = 5;
    using Minimiser = ConjugateGradientFitMinimiser;

    double& mu;
    double& sigma;
    double& shift;
    double& scale;
    // The starting values; the start search writes all four, from mu 0,
    // sigma 1, shift 0 and scale 1.
    double MuI = 0.0;
    double StDevI = 1.0;
    double ShiftI = 0.0;
    double ScaleI = 1.0;

    // The written array is ordered shift, scale, mu, sigma, the parameter order of p, not the
    // argument order.
    int32_t write(double fittedMu, double fittedSigma, double fittedShift, double fittedScale, double* written) {
        mu = fittedMu;
        sigma = fittedSigma;
        shift = fittedShift;
        scale = fittedScale;
        written[0] = shift;
        written[1] = scale;
        written[2] = mu;
        written[3] = sigma;
        return 4;
    }
    void writeStartingValues() {
        mu = MuI;
        sigma = StDevI;
        shift = ShiftI;
        scale = ScaleI;
    }
};

// FitJUCvM: all four parameters, p = (shift, scale, mu, sigma), from the
// start search by the Cramer-von Mises criterion; a fitted scale or sigma
// below the floor is raised to it in the output and in p.
struct JohnsonSUCvMFit : JohnsonSUOutputs {
    static constexpr int32_t kParameters = 4;
    using Objective = FunJUCvM;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        return JUStartValues<FunJUCvM>(n, Val, MuI, StDevI, ShiftI, ScaleI);
    }
    Objective objective(int32_t n, const OwnedArray<double>& sample) const { return Objective(n, sample); }
    void start(OwnedArray<double>& p) const {
        p[0] = ShiftI;
        p[1] = ScaleI;
        p[2] = MuI;
        p[3] = StDevI;
    }
    int32_t writeOutputs(OwnedArray<double>& p, const Objective&, double* written) {
        // written receives the fitted values before the floors are applied, so only the caller's
        // cells and p are raised.
        const int32_t count = write(p[2], p[3], p[0], p[1], written);
        applyFloor(kDomainFloor, scale, p[1]);
        applyFloor(kDomainFloor, sigma, p[3]);
        return count;
    }
};

// FitJUML: p = (shift, scale) from the start search by the likelihood; mu
// and sigma are the profile of the objective's last evaluation, the last
// trial point of the minimiser's last line search.  The search writes the
// starting shift and scale to the caller's cells straight away.
struct JohnsonSUMLFit : JohnsonSUOutputs {
    static constexpr int32_t kParameters = 2;
    using Objective = FunJUML;

    int32_t startingValues(int32_t n, const OwnedArray<double>& Val) {
        // Unlike the Cramer-von Mises fit, the search's shift and scale go straight into the
        // caller's cells and are copied back as the start. The caller therefore holds them even if
        // the minimisation later fails.
        const int32_t found = JUStartValues<FunJUML>(n, Val, MuI, StDevI, shift, scale);
        ShiftI = shift;
        ScaleI = scale;
        return found;
    }
    Objective objective(int32_t n, const OwnedArray<double>& sample) const { return Objective(n, sample); }
    void start(OwnedArray<double>& p) const {
        p[0] = ShiftI;
        p[1] = ScaleI;
    }
    int32_t writeOutputs(OwnedArray<double>& p, const Objective& fun, double* written) {
        // The minimiser's final point may carry a negative scale, which has the same likelihood;
        // it is reported positive.
        p[1] = std::fabs(p[1]);
        const int32_t count = write(fun.mu, fun.sigma, p[0], p[1], written);
        applyFloor(kDomainFloor, scale, p[1]);
        return count;
    }
};

}  // namespace

int32_t FitJUCvM(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift, double& scale,
                 FitStats* stats) {
    // The nested braces initialise the JohnsonSUOutputs base, binding its four references to the
    // caller's cells.
    JohnsonSUCvMFit fit{{mu, sigma, shift, scale}};
    return runFit(fit, n, sample, stats);
}

int32_t FitJUML(int32_t n, OwnedArray<double> sample, double& mu, double& sigma, double& shift, double& scale,
                FitStats* stats) {
    JohnsonSUMLFit fit{{mu, sigma, shift, scale}};
    return runFit(fit, n, sample, stats);
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitJUCvM(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                                 double* scale) {
    // The lambda forwards the count and sample that fitExport hands it to the fit, which writes
    // its results through the caller's four pointers.
    return siminput::fitExport(n, sample, [&](int32_t N2, siminput::OwnedArray<double>& Val) {
        return siminput::FitJUCvM(N2, Val, *mu, *sigma, *shift, *scale);
    });
}

SIMINPUT_EXPORT int32_t FitJUML(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                                double* scale) {
    return siminput::fitExport(n, sample, [&](int32_t N2, siminput::OwnedArray<double>& Val) {
        return siminput::FitJUML(N2, Val, *mu, *sigma, *shift, *scale);
    });
}
