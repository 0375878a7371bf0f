// The table of fits behind `siminput fit`, and the measures of each fit:
// log-likelihood and AIC, the Kolmogorov-Smirnov, Anderson-Darling and
// Cramer-von Mises statistics, all through the library's family interface,
// with the approximate p-values of the library's null distributions for a
// fully specified law.
#include "fits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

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
const Family kSev{"smallest extreme value", SIMINPUT_FAMILY_SEV, {"location", "scale"}};

// The limiting laws a fit may head to, each by its own likelihood fit.
const Fit kNormalLimit{&kNormal, "ML", SIMINPUT_METHOD_ML, "MeanStDevMM"};
const Fit kGammaLimit{&kGamma, "ML", SIMINPUT_METHOD_ML, "FitGamML"};
const Fit kLognormalLimit{&kLognormal, "ML", SIMINPUT_METHOD_ML, "FitLNML"};
const Fit kSevLimit{&kSev, "ML", SIMINPUT_METHOD_ML, "FitSevML"};

const Fit* limitFit(int32_t familyCode) {
    switch (familyCode) {
        case SIMINPUT_FAMILY_NORMAL: return &kNormalLimit;
        case SIMINPUT_FAMILY_GAMMA: return &kGammaLimit;
        case SIMINPUT_FAMILY_LOGNORMAL: return &kLognormalLimit;
        case SIMINPUT_FAMILY_SEV: return &kSevLimit;
        default: return nullptr;
    }
}

// The likelihood and spacing fits of the families with a location or end
// points: the fits FitLimit judges.
bool judgedByLimit(const Fit& fit) {
    if (fit.methodCode != SIMINPUT_METHOD_ML && fit.methodCode != SIMINPUT_METHOD_SPACING) return false;
    switch (fit.family->code) {
        case SIMINPUT_FAMILY_GAMMA:
        case SIMINPUT_FAMILY_WEIBULL:
        case SIMINPUT_FAMILY_BETA:
        case SIMINPUT_FAMILY_JOHNSON_SB:
        case SIMINPUT_FAMILY_LOGNORMAL:
        case SIMINPUT_FAMILY_JOHNSON_SU: return true;
        default: return false;
    }
}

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
        {&kGamma, "MSP", SIMINPUT_METHOD_SPACING, "FitGamMSP"},
        {&kWeibull, "ML", SIMINPUT_METHOD_ML, "FitWeiML"},
        {&kWeibull, "CvM", SIMINPUT_METHOD_CVM, "FitWeiCvM"},
        {&kWeibull, "MSP", SIMINPUT_METHOD_SPACING, "FitWeiMSP"},
        {&kTriangular, "ML", SIMINPUT_METHOD_ML, "FitTriML"},
        {&kTriangular, "CvM", SIMINPUT_METHOD_CVM, "FitTriCvM"},
        {&kBeta, "ML", SIMINPUT_METHOD_ML, "FitBetML"},
        {&kBeta, "CvM", SIMINPUT_METHOD_CVM, "FitBetCvM"},
        {&kBeta, "MSP", SIMINPUT_METHOD_SPACING, "FitBetMSP"},
        {&kJohnsonSB, "ML", SIMINPUT_METHOD_ML, "FitJBML"},
        {&kJohnsonSB, "CvM", SIMINPUT_METHOD_CVM, "FitJBCvM"},
        {&kLognormal, "ML", SIMINPUT_METHOD_ML, "FitLNML"},
        {&kLognormal, "CvM", SIMINPUT_METHOD_CVM, "FitLNCvM"},
        {&kLognormal, "CvM1", SIMINPUT_METHOD_CVM_COOKE, "FitLNCvM1"},
        {&kLognormal, "MSP", SIMINPUT_METHOD_SPACING, "FitLNMSP"},
        {&kJohnsonSU, "ML", SIMINPUT_METHOD_ML, "FitJUML"},
        {&kJohnsonSU, "CvM", SIMINPUT_METHOD_CVM, "FitJUCvM"},
    };
    return fits;
}

double cdf(const Family& family, double x, const double* p) { return CdfDist(&family.code, p, &x); }

double density(const Family& family, double x, const double* p) { return PdfDist(&family.code, p, &x); }

double logDensity(const Family& family, double x, const double* p) { return LogPdfDist(&family.code, p, &x); }

double quantile(const Family& family, double u, const double* p) { return QuantileDist(&family.code, p, &u); }

std::string Limit::text() const {
    if (unbounded()) return upperEnd ? "unbounded: upper end at the maximum" : "unbounded: location at the minimum";
    const std::string name = lawName();
    return name.empty() ? name : "→ " + name;
}

const Fit* Limit::namedFit() const { return fit != nullptr ? fit : mirroredFit(); }

std::string Limit::lawName() const {
    const Fit* named = namedFit();
    if (named == nullptr) return std::string();
    return (fit != nullptr ? "" : "mirrored ") + named->family->name;
}

const Fit* Limit::mirroredFit() const {
    if (!judged) return nullptr;
    if (code == SIMINPUT_LIMIT_MIRRORED_GAMMA) return limitFit(SIMINPUT_FAMILY_GAMMA);
    if (code == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL) return limitFit(SIMINPUT_FAMILY_LOGNORMAL);
    return nullptr;
}

std::string FitOutcome::label() const {
    std::string text = fit->family->name + " " + fit->method;
    if (limit.fit != nullptr) text += " " + limit.text();
    return text;
}

std::string FitOutcome::reason() const {
    int32_t detail = 0;
    const int32_t kind = FitCodeKind(&fit->family->code, &fit->methodCode, &code, &detail);
    return codeReason(kind, detail, code);
}

namespace {

double logLikelihoodOf(const Family& family, const double* p, const std::vector<double>& sorted) {
    double logLikelihood = 0.0;
    for (double x : sorted) logLikelihood += logDensity(family, x, p);
    return std::isnan(logLikelihood) ? -std::numeric_limits<double>::infinity() : logLikelihood;
}

// The measures of the law a fit stands for, whose parameters are all
// numbers.
void measure(FitOutcome& outcome, const std::vector<double>& sorted) {
    const Family& family = *outcome.law().family;
    const double* p = outcome.lawParameters().data();
    int32_t n = int32_t(sorted.size());
    outcome.logLikelihood = logLikelihoodOf(family, p, sorted);
    outcome.aic = 2.0 * double(outcome.lawParameters().size()) - 2.0 * outcome.logLikelihood;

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

// FitLimit's judgement of a fit's point; a limiting law takes its
// parameters (as many as its family has).
void judgeLimit(FitOutcome& outcome, const std::vector<double>& sorted) {
    const int32_t n = int32_t(sorted.size());
    double limitParameters[SIMINPUT_MAX_PARAMS] = {kNaN, kNaN, kNaN, kNaN};
    const int32_t code = FitLimit(&outcome.fit->family->code, &outcome.fit->methodCode, &n, sorted.data(),
                                  outcome.parameters.data(), limitParameters);
    if (code == SIMINPUT_LIMIT_REFUSED) return;
    Limit& limit = outcome.limit;
    limit.judged = true;
    limit.code = code;
    // A beta fit is unbounded at its lower end with alpha below 1, else at
    // its upper end.
    limit.upperEnd = limit.unbounded() && outcome.fit->family->code == SIMINPUT_FAMILY_BETA &&
                     !(outcome.parameters[2] < 1.0);
    if (limit.mirrored()) {  // the gamma's or lognormal's fit to -x
        limit.parameters.assign(limitParameters, limitParameters + 3);
        return;
    }
    if (code <= 0) return;
    limit.fit = limitFit(code);
    if (limit.fit == nullptr) return;
    const std::size_t count = limit.fit->family->parameters.size();
    limit.parameters.assign(limitParameters, limitParameters + count);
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
    outcome.ownLogLikelihood = logLikelihoodOf(*fit.family, outcome.parameters.data(), sorted);
    // A fit that ran off toward an edge may end on a failure code with its
    // last point written: judged too.
    if (judgedByLimit(fit)) judgeLimit(outcome, sorted);
    measure(outcome, sorted);
    return outcome;
}

int32_t bootstrapReplicates(const Fit& fit, std::size_t n, int32_t requested) {
    const int32_t size = int32_t(n);
    return GofReplicates(&fit.family->code, &fit.methodCode, &size, &requested);
}

void runBootstrap(FitOutcome& outcome, const std::vector<double>& sorted, int32_t requested, int32_t seed) {
    Bootstrap& b = outcome.bootstrap;
    const Fit& law = outcome.law();
    const std::size_t count = outcome.lawParameters().size();
    b.pValues.fill(kNaN);
    b.se.assign(count, kNaN);
    b.lower.assign(count, kNaN);
    b.upper.assign(count, kNaN);
    b.requested = bootstrapReplicates(law, sorted.size(), requested);
    if (b.requested < 1) return;
    double pValues[3], se[SIMINPUT_MAX_PARAMS], lower[SIMINPUT_MAX_PARAMS], upper[SIMINPUT_MAX_PARAMS];
    const int32_t n = int32_t(sorted.size());
    const int32_t threads = 0;
    const int32_t done = GofBootstrap(&law.family->code, &law.methodCode, &n, sorted.data(),
                                      outcome.lawParameters().data(), &b.requested, &seed, &threads, pValues, se,
                                      lower, upper);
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

bool sameLaw(const FitOutcome& a, const FitOutcome& b) {
    const Fit& x = a.law();
    const Fit& y = b.law();
    if (x.family->code != y.family->code || x.methodCode != y.methodCode) return false;
    const std::vector<double>& p = a.lawParameters();
    const std::vector<double>& q = b.lawParameters();
    return p.size() == q.size() && std::memcmp(p.data(), q.data(), p.size() * sizeof(double)) == 0;
}

std::vector<FitOutcome> runAllFits(const std::vector<double>& sorted,
                                   const std::function<void(std::size_t, std::size_t, const Fit&)>& progress) {
    const std::vector<Fit>& fits = allFits();
    std::vector<FitOutcome> outcomes(fits.size());
    // The fits are independent: every core takes the next fit not yet
    // started, and each outcome lands in its own place, so that the result
    // is the same whatever the number of cores.
    std::atomic<std::size_t> next{0};
    std::mutex reporting;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            for (std::size_t i = next++; i < fits.size(); i = next++) {
                {
                    std::lock_guard<std::mutex> hold(reporting);
                    progress(i, fits.size(), fits[i]);
                }
                outcomes[i] = runFit(fits[i], sorted);
            }
        } catch (...) {
            std::lock_guard<std::mutex> hold(reporting);
            if (!failure) failure = std::current_exception();
            next = fits.size();
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> others;
    for (std::size_t t = 1; t < std::min(cores, fits.size()); ++t) others.emplace_back(work);
    work();
    for (std::thread& other : others) other.join();
    if (failure) std::rethrow_exception(failure);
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
