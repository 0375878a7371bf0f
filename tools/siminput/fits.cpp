// The table of fits behind `siminput fit`, and the measures of each fit:
// log-likelihood and AIC, the Kolmogorov-Smirnov, Anderson-Darling and
// Cramer-von Mises statistics with the library's null distributions.
// Everything numerical goes through the library's exports, except where the
// library has none: the exponential, uniform, normal, Johnson SB and
// lognormal distribution functions.
#include "fits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "siminput.h"
#include "stats.h"

namespace siminput::tool {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInvalidLikelihood = -1e14;

double fromLibrary(double logLikelihood) {
    return logLikelihood == kInvalidLikelihood ? -std::numeric_limits<double>::infinity() : logLikelihood;
}

double standardNormalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

const Family kExponential{
    "exponential",
    {"location", "rate"},
    [](double x, const double* p) { return x <= p[0] ? 0.0 : -std::expm1(-p[1] * (x - p[0])); },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LLExp(&n, x, &p[0], &p[1])); }};

const Family kUniform{
    "uniform",
    {"lower", "upper"},
    [](double x, const double* p) {
        if (!(p[1] > p[0])) return kNaN;
        if (x <= p[0]) return 0.0;
        if (x >= p[1]) return 1.0;
        return (x - p[0]) / (p[1] - p[0]);
    },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LLUni(&n, x, &p[0], &p[1])); }};

const Family kNormal{
    "normal",
    {"mean", "variance"},
    [](double x, const double* p) { return p[1] > 0.0 ? standardNormalCdf((x - p[0]) / std::sqrt(p[1])) : kNaN; },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LLNor(&n, x, &p[0], &p[1])); }};

const Family kGamma{
    "gamma",
    {"location", "shape", "scale"},
    [](double x, const double* p) {
        double y = x - p[0];
        return GammaAc(&y, &p[1], &p[2]);
    },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LLGam(&n, x, &p[0], &p[1], &p[2])); }};

const Family kWeibull{
    "Weibull",
    {"location", "shape", "rate"},
    [](double x, const double* p) {
        double y = x - p[0];
        return WeibullAc(&y, &p[1], &p[2]);
    },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LLWei(&n, x, &p[0], &p[1], &p[2])); }};

const Family kTriangular{
    "triangular",
    {"minimum", "maximum", "mode"},
    [](double x, const double* p) { return TriAc(&x, &p[0], &p[1], &p[2]); },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LLTri(&n, x, &p[0], &p[1], &p[2])); }};

// The beta law on (minimum, minimum + range) with shapes alpha and beta: the
// library's standard beta likelihood of (x - minimum) / range, less n ln(range).
const Family kBeta{
    "beta",
    {"minimum", "range", "alpha", "beta"},
    [](double x, const double* p) {
        if (!(p[1] > 0.0)) return kNaN;
        double y = (x - p[0]) / p[1];
        return BetaAc(&y, &p[2], &p[3]);
    },
    [](int32_t n, const double* x, const double* p) {
        const double minimum = p[0], range = p[1];
        if (!(range > 0.0)) return -std::numeric_limits<double>::infinity();
        std::vector<double> standard(std::size_t(std::max(n, 0)));
        for (std::size_t i = 0; i < standard.size(); ++i) standard[i] = (x[i] - minimum) / range;
        return fromLibrary(LLBet(&n, standard.data(), &p[2], &p[3])) - double(n) * std::log(range);
    }};

const Family kJohnsonSB{
    "Johnson SB",
    {"mu", "sigma", "shift", "range"},
    [](double x, const double* p) {
        if (!(p[1] > 0.0)) return kNaN;
        double u = x - p[2];
        double w = p[2] + p[3] - x;
        if (u <= 0.0) return 0.0;
        if (w <= 0.0) return 1.0;
        return standardNormalCdf((std::log(u / w) - p[0]) / p[1]);
    },
    [](int32_t n, const double* x, const double* p) {
        return fromLibrary(LogVJoB(&n, x, &p[0], &p[1], &p[2], &p[3]));
    }};

const Family kLognormal{
    "lognormal",
    {"mu", "sigma", "shift"},
    [](double x, const double* p) {
        if (!(p[1] > 0.0)) return kNaN;
        if (x <= p[2]) return 0.0;
        return standardNormalCdf((std::log(x - p[2]) - p[0]) / p[1]);
    },
    [](int32_t n, const double* x, const double* p) { return fromLibrary(LogVLN(&n, x, &p[0], &p[1], &p[2])); }};

// A negative scale mirrors the law: the same as |scale| with mu negated.
const Family kJohnsonSU{
    "Johnson SU",
    {"mu", "sigma", "shift", "scale"},
    [](double x, const double* p) {
        if (!(p[1] > 0.0) || p[3] == 0.0) return kNaN;
        double y = (x - p[2]) / std::fabs(p[3]);
        double mu = p[3] > 0.0 ? p[0] : -p[0];
        return JohUAc(&y, &mu, &p[1]);
    },
    [](int32_t n, const double* x, const double* p) {
        return fromLibrary(LogVJoU(&n, x, &p[0], &p[1], &p[2], &p[3]));
    }};

// The normal ML estimates in closed form: the mean, and the variance with
// divisor n from the sample standard deviation (divisor n - 1).
int32_t normalMaximumLikelihood(int32_t n, const double* x, double* p) {
    double mean, sd, maximum, minimum;
    int32_t code = MeanStDevMM(&n, x, &mean, &sd, &maximum, &minimum);
    if (code == 0) {
        p[0] = mean;
        p[1] = (sd * sd) * (double(n - 1) / double(n));
    }
    return code;
}

}  // namespace

const std::vector<Fit>& allFits() {
    static const std::vector<Fit> fits{
        {&kExponential, "ML", "FitExpML",
         [](int32_t n, const double* x, double* p) { return FitExpML(&n, x, &p[0], &p[1]); }},
        {&kExponential, "CvM", "FitExpCvM",
         [](int32_t n, const double* x, double* p) { return FitExpCvM(&n, x, &p[0], &p[1]); }},
        {&kUniform, "CvM", "FitUniCvM",
         [](int32_t n, const double* x, double* p) { return FitUniCvM(&n, x, &p[0], &p[1]); }},
        {&kNormal, "ML", "MeanStDevMM", normalMaximumLikelihood},
        {&kNormal, "CvM", "FitNorCvM",
         [](int32_t n, const double* x, double* p) { return FitNorCvM(&n, x, &p[0], &p[1]); }},
        {&kGamma, "ML", "FitGamML",
         [](int32_t n, const double* x, double* p) { return FitGamML(&n, x, &p[0], &p[1], &p[2]); }},
        {&kGamma, "CvM", "FitGamCvM",
         [](int32_t n, const double* x, double* p) { return FitGamCvM(&n, x, &p[0], &p[1], &p[2]); }},
        {&kWeibull, "ML", "FitWeiML",
         [](int32_t n, const double* x, double* p) { return FitWeiML(&n, x, &p[0], &p[1], &p[2]); }},
        {&kWeibull, "CvM", "FitWeiCvM",
         [](int32_t n, const double* x, double* p) { return FitWeiCvM(&n, x, &p[0], &p[1], &p[2]); }},
        {&kTriangular, "ML", "FitTriML",
         [](int32_t n, const double* x, double* p) { return FitTriML(&n, x, &p[0], &p[1], &p[2]); }},
        {&kTriangular, "CvM", "FitTriCvM",
         [](int32_t n, const double* x, double* p) { return FitTriCvM(&n, x, &p[0], &p[1], &p[2]); }},
        {&kBeta, "ML", "FitBetML",
         [](int32_t n, const double* x, double* p) { return FitBetML(&n, x, &p[0], &p[1], &p[2], &p[3]); }},
        {&kBeta, "CvM", "FitBetCvM",
         [](int32_t n, const double* x, double* p) { return FitBetCvM(&n, x, &p[0], &p[1], &p[2], &p[3]); }},
        {&kJohnsonSB, "ML", "FitJBML",
         [](int32_t n, const double* x, double* p) { return FitJBML(&n, x, &p[0], &p[1], &p[2], &p[3]); }},
        {&kJohnsonSB, "CvM", "FitJBCvM",
         [](int32_t n, const double* x, double* p) { return FitJBCvM(&n, x, &p[0], &p[1], &p[2], &p[3]); }},
        {&kLognormal, "ML", "FitLNML",
         [](int32_t n, const double* x, double* p) { return FitLNML(&n, x, &p[0], &p[1], &p[2]); }},
        {&kLognormal, "CvM", "FitLNCvM",
         [](int32_t n, const double* x, double* p) { return FitLNCvM(&n, x, &p[0], &p[1], &p[2]); }},
        {&kLognormal, "CvM1", "FitLNCvM1",
         [](int32_t n, const double* x, double* p) { return FitLNCvM1(&n, x, &p[0], &p[1], &p[2]); }},
        {&kJohnsonSU, "ML", "FitJUML",
         [](int32_t n, const double* x, double* p) { return FitJUML(&n, x, &p[0], &p[1], &p[2], &p[3]); }},
        {&kJohnsonSU, "CvM", "FitJUCvM",
         [](int32_t n, const double* x, double* p) { return FitJUCvM(&n, x, &p[0], &p[1], &p[2], &p[3]); }},
    };
    return fits;
}

double density(const Family& family, double x, const double* p) {
    return std::exp(family.logLikelihood(1, &x, p));
}

// The tool's one reading of a fit's result code.  It reads every routine's
// code with the table of the L-BFGS-B fits, which mislabels some codes of
// the conjugate-gradient fits (FitLNCvM1, FitJUML, FitJUCvM, where -5 - k is
// a NaN after k iterations).  Once the library tells what a code means for
// a given family and method (FitCodeKind), this is the place to ask it.
std::string FitOutcome::reason() const { return resultReason(code); }

namespace {

// The measures of a fit whose parameters are all numbers.
void measure(FitOutcome& outcome, const std::vector<double>& sorted) {
    const Family& family = *outcome.fit->family;
    const double* p = outcome.parameters.data();
    int32_t n = int32_t(sorted.size());
    outcome.logLikelihood = family.logLikelihood(n, sorted.data(), p);
    outcome.aic = 2.0 * double(outcome.parameters.size()) - 2.0 * outcome.logLikelihood;

    std::vector<double> F(sorted.size());
    bool usable = true;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        F[i] = family.cdf(sorted[i], p);
        if (!(F[i] >= 0.0 && F[i] <= 1.0)) usable = false;
    }
    if (!usable) return;
    outcome.ks = KolSmir(&n, F.data(), F.data());
    if (outcome.ks >= 0.0 && outcome.ks <= 1.0) outcome.ksPValue = upperTail(Kolm(&outcome.ks, &n));
    outcome.ad = andersonDarling(F);
    if (std::isinf(outcome.ad)) {
        outcome.adPValue = 0.0;
    } else if (outcome.ad > 0.0) {
        outcome.adPValue = upperTail(AndDarAc(&n, &outcome.ad));
    }
    outcome.cvm = CM(&n, F.data());
}

}  // namespace

FitOutcome runFit(const Fit& fit, const std::vector<double>& sorted) {
    FitOutcome outcome;
    outcome.fit = &fit;
    outcome.parameters.assign(fit.family->parameters.size(), kNaN);
    outcome.logLikelihood = outcome.aic = kNaN;
    outcome.ks = outcome.ksPValue = outcome.ad = outcome.adPValue = outcome.cvm = kNaN;
    outcome.code = fit.run(int32_t(sorted.size()), sorted.data(), outcome.parameters.data());
    for (double value : outcome.parameters) {
        if (!std::isfinite(value)) return outcome;
    }
    measure(outcome, sorted);
    return outcome;
}

std::vector<FitOutcome> runAllFits(const std::vector<double>& sorted,
                                   const std::function<void(std::size_t, std::size_t, const Fit&)>& progress) {
    const std::vector<Fit>& fits = allFits();
    std::vector<FitOutcome> outcomes;
    for (std::size_t i = 0; i < fits.size(); ++i) {
        progress(i, fits.size(), fits[i]);
        outcomes.push_back(runFit(fits[i], sorted));
    }
    return outcomes;
}

void sortSample(std::vector<double>& values) {
    if (values.size() < 2) return;
    std::vector<int32_t> perm(values.size());
    for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = int32_t(i);
    int32_t lo = 0;
    int32_t hi = int32_t(values.size()) - 1;
    sortdll(values.data(), &lo, &hi, perm.data());
}

}  // namespace siminput::tool
