// The table of fits behind `siminput fit`, and the measures of each fit:
// log-likelihood and AIC, the Kolmogorov-Smirnov, Anderson-Darling and
// Cramer-von Mises statistics, all through the library's family interface,
// with the approximate p-values of the library's null distributions for a
// fully specified law.
#include "fits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "siminput.h"
#include "stats.h"

namespace siminput::tool {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const Family kExponential{"exponential", SIMINPUT_FAMILY_EXPONENTIAL, {"location", "rate"}};
const Family kUniform{"uniform", SIMINPUT_FAMILY_UNIFORM, {"lower", "upper"}};
const Family kNormal{"normal", SIMINPUT_FAMILY_NORMAL, {"mean", "variance"}};
const Family kGamma{"gamma", SIMINPUT_FAMILY_GAMMA, {"location", "shape", "scale"}};
const Family kWeibull{"Weibull", SIMINPUT_FAMILY_WEIBULL, {"location", "shape", "rate"}};
const Family kTriangular{"triangular", SIMINPUT_FAMILY_TRIANGULAR, {"minimum", "maximum", "mode"}};
const Family kBeta{"beta", SIMINPUT_FAMILY_BETA, {"minimum", "range", "alpha", "beta"}};
const Family kJohnsonSB{"Johnson SB", SIMINPUT_FAMILY_JOHNSON_SB, {"mu", "sigma", "shift", "range"}};
const Family kLognormal{"lognormal", SIMINPUT_FAMILY_LOGNORMAL, {"mu", "sigma", "shift"}};
const Family kJohnsonSU{"Johnson SU", SIMINPUT_FAMILY_JOHNSON_SU, {"mu", "sigma", "shift", "scale"}};

}  // namespace

const std::vector<Fit>& allFits() {
    static const std::vector<Fit> fits{
        {&kExponential, "ML", SIMINPUT_METHOD_ML, "FitExpML"},
        {&kExponential, "CvM", SIMINPUT_METHOD_CVM, "FitExpCvM"},
        {&kUniform, "CvM", SIMINPUT_METHOD_CVM, "FitUniCvM"},
        {&kNormal, "ML", SIMINPUT_METHOD_ML, "MeanStDevMM"},
        {&kNormal, "CvM", SIMINPUT_METHOD_CVM, "FitNorCvM"},
        {&kGamma, "ML", SIMINPUT_METHOD_ML, "FitGamML"},
        {&kGamma, "CvM", SIMINPUT_METHOD_CVM, "FitGamCvM"},
        {&kWeibull, "ML", SIMINPUT_METHOD_ML, "FitWeiML"},
        {&kWeibull, "CvM", SIMINPUT_METHOD_CVM, "FitWeiCvM"},
        {&kTriangular, "ML", SIMINPUT_METHOD_ML, "FitTriML"},
        {&kTriangular, "CvM", SIMINPUT_METHOD_CVM, "FitTriCvM"},
        {&kBeta, "ML", SIMINPUT_METHOD_ML, "FitBetML"},
        {&kBeta, "CvM", SIMINPUT_METHOD_CVM, "FitBetCvM"},
        {&kJohnsonSB, "ML", SIMINPUT_METHOD_ML, "FitJBML"},
        {&kJohnsonSB, "CvM", SIMINPUT_METHOD_CVM, "FitJBCvM"},
        {&kLognormal, "ML", SIMINPUT_METHOD_ML, "FitLNML"},
        {&kLognormal, "CvM", SIMINPUT_METHOD_CVM, "FitLNCvM"},
        {&kLognormal, "CvM1", SIMINPUT_METHOD_CVM_COOKE, "FitLNCvM1"},
        {&kJohnsonSU, "ML", SIMINPUT_METHOD_ML, "FitJUML"},
        {&kJohnsonSU, "CvM", SIMINPUT_METHOD_CVM, "FitJUCvM"},
    };
    return fits;
}

double cdf(const Family& family, double x, const double* p) { return CdfDist(&family.code, p, &x); }
double density(const Family& family, double x, const double* p) { return PdfDist(&family.code, p, &x); }
double quantile(const Family& family, double u, const double* p) { return QuantileDist(&family.code, p, &u); }

std::string FitOutcome::reason() const {
    int32_t detail = 0;
    const int32_t kind = FitCodeKind(&fit->family->code, &fit->methodCode, &code, &detail);
    return codeReason(kind, detail, code);
}

namespace {

// The measures of a fit whose parameters are all numbers.
void measure(FitOutcome& outcome, const std::vector<double>& sorted) {
    const Family& family = *outcome.fit->family;
    const double* p = outcome.parameters.data();
    int32_t n = int32_t(sorted.size());
    double logLikelihood = 0.0;
    for (double x : sorted) logLikelihood += std::log(density(family, x, p));
    outcome.logLikelihood = std::isnan(logLikelihood) ? -std::numeric_limits<double>::infinity() : logLikelihood;
    outcome.aic = 2.0 * double(outcome.parameters.size()) - 2.0 * outcome.logLikelihood;

    double stats[3];
    if (!GofStats(&family.code, p, &n, sorted.data(), stats)) return;
    outcome.ks = stats[0];
    outcome.ad = stats[1];
    outcome.cvm = stats[2];
    if (outcome.ks >= 0.0 && outcome.ks <= 1.0) outcome.ksPValue = upperTail(Kolm(&outcome.ks, &n));
    if (std::isinf(outcome.ad)) {
        outcome.adPValue = 0.0;
    } else if (outcome.ad > 0.0) {
        outcome.adPValue = upperTail(AndDarAc(&n, &outcome.ad));
    }
}

}  // namespace

FitOutcome runFit(const Fit& fit, const std::vector<double>& sorted) {
    FitOutcome outcome;
    outcome.fit = &fit;
    outcome.parameters.assign(fit.family->parameters.size(), kNaN);
    outcome.logLikelihood = outcome.aic = kNaN;
    outcome.ks = outcome.ksPValue = outcome.ad = outcome.adPValue = outcome.cvm = kNaN;
    double p[SIMINPUT_MAX_PARAMS] = {kNaN, kNaN, kNaN, kNaN};
    const int32_t n = int32_t(sorted.size());
    outcome.code = FitDist(&fit.family->code, &fit.methodCode, &n, sorted.data(), p);
    std::copy(p, p + outcome.parameters.size(), outcome.parameters.begin());
    for (double value : outcome.parameters) {
        if (!std::isfinite(value)) return outcome;
    }
    measure(outcome, sorted);
    return outcome;
}

namespace {

// The most replicates of the fits whose refits cost many times a likelihood
// fit, at up to 500 values, up to 2000 and beyond: the beta and gamma CvM
// fits, the Johnson SU fits (their start search is quadratic in n), and at
// large n the CvM fits and the beta ML and Weibull CvM fits.  A static table,
// so that the output never depends on the machine; every other fit takes
// the replicates asked for.
struct ReplicateCap {
    int32_t family;
    int32_t method;
    int32_t upTo500;
    int32_t upTo2000;
    int32_t beyond;
};

constexpr ReplicateCap kReplicateCaps[] = {
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CVM, 199, 99, 49},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, 199, 99, 49},
    {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, 499, 99, 19},
    {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_CVM, 49, 19, 19},
    {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_CVM, 999, 499, 99},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM, 999, 499, 99},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE, 999, 499, 199},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, 999, 999, 499},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM, 999, 999, 499},
};

}  // namespace

int32_t bootstrapReplicates(const Fit& fit, std::size_t n, int32_t requested) {
    for (const ReplicateCap& cap : kReplicateCaps) {
        if (cap.family != fit.family->code || cap.method != fit.methodCode) continue;
        const int32_t most = n <= 500 ? cap.upTo500 : n <= 2000 ? cap.upTo2000 : cap.beyond;
        return std::min(requested, most);
    }
    return requested;
}

void runBootstrap(FitOutcome& outcome, const std::vector<double>& sorted, int32_t requested, int32_t seed) {
    Bootstrap& b = outcome.bootstrap;
    const std::size_t count = outcome.parameters.size();
    b.pValues.fill(kNaN);
    b.se.assign(count, kNaN);
    b.lower.assign(count, kNaN);
    b.upper.assign(count, kNaN);
    b.requested = bootstrapReplicates(*outcome.fit, sorted.size(), requested);
    double pValues[3], se[SIMINPUT_MAX_PARAMS], lower[SIMINPUT_MAX_PARAMS], upper[SIMINPUT_MAX_PARAMS];
    const int32_t n = int32_t(sorted.size());
    const int32_t threads = 0;
    const int32_t done = GofBootstrap(&outcome.fit->family->code, &outcome.fit->methodCode, &n, sorted.data(),
                                      outcome.parameters.data(), &b.requested, &seed, &threads, pValues, se, lower,
                                      upper);
    b.replicates = std::max(done, 0);
    if (done <= 0) return;
    std::copy(pValues, pValues + 3, b.pValues.begin());
    // A statistic that is infinite on the data (a fitted end point on a data
    // value) is infinite on every replicate too: its p-value says nothing.
    const double statistics[3] = {outcome.ks, outcome.ad, outcome.cvm};
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(statistics[k])) b.pValues[std::size_t(k)] = kNaN;
    }
    std::copy(se, se + count, b.se.begin());
    std::copy(lower, lower + count, b.lower.begin());
    std::copy(upper, upper + count, b.upper.begin());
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
