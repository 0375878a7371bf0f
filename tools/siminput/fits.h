// The fits that `siminput fit` runs: every family and method by its codes in
// the library's family interface, and the goodness-of-fit measures of a fit.
#ifndef SIMINPUT_TOOL_FITS_H
#define SIMINPUT_TOOL_FITS_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "siminput.h"

namespace siminput::tool {

struct Family {
    std::string name;
    int32_t code;  // SIMINPUT_FAMILY_*
    std::vector<std::string> parameters;
};

struct Fit {
    const Family* family;
    std::string method;   // "ML", "CvM", "CvM1", "MSP"
    int32_t methodCode;   // SIMINPUT_METHOD_*
    std::string routine;  // the export the pair runs, e.g. "FitGamML"
};

// Every fit, in the order the report lists them before ranking.
const std::vector<Fit>& allFits();

// The fitted law's distribution function, density, log density (finite
// where the density underflows) and quantile function through the library's
// family interface (NaN for unusable parameters).
double cdf(const Family& family, double x, const double* p);
double density(const Family& family, double x, const double* p);
double logDensity(const Family& family, double x, const double* p);
double quantile(const Family& family, double u, const double* p);

// The parametric bootstrap of one fit: p-values of KS, A^2 and W^2 over
// `replicates` successful refits, and the standard error and 95 % percentile
// interval of every parameter.  replicates 0: not run.
struct Bootstrap {
    int32_t requested = 0;
    int32_t replicates = 0;
    std::array<double, 3> pValues{};
    std::vector<double> se, lower, upper;
};

// Where a likelihood or spacing fit of a location family stands in its
// family (the library's FitLimit), judged wherever the fit wrote a point
// (a fit that fails on its way to an edge included): inside it, heading to a limiting law of
// the family (normal, gamma, lognormal, smallest extreme value), or on a
// likelihood without a maximum (location at the first value with a shape
// below 1).  Other fits are not judged.
struct Limit {
    bool judged = false;
    int32_t code = 0;  // FitLimit's result: 0 interior, a family code, -2 unbounded, -3/-4 mirrored
    // The limiting law's own maximum-likelihood fit, and its parameters
    // (FitLimit's); null when there is no limit.
    const Fit* fit = nullptr;
    std::vector<double> parameters;
    // Unbounded at the upper end (a beta fit's beta below 1 there) rather
    // than at the location.
    bool upperEnd = false;

    bool unbounded() const { return judged && code == SIMINPUT_LIMIT_UNBOUNDED; }
    // Heading to the mirror image of a gamma or lognormal, which no family
    // here takes: the fit's point is arbitrary, and no law stands for it.
    bool mirrored() const {
        return judged && (code == SIMINPUT_LIMIT_MIRRORED_GAMMA || code == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL);
    }
    // The family mirrored (its fit to -x is in `parameters`); null if none.
    const Fit* mirroredFit() const;
    // The fit whose family `parameters` belong to (the limiting law's or the
    // mirrored family's), and that law's name ("gamma", "mirrored gamma");
    // null and empty where there is none.
    const Fit* namedFit() const;
    std::string lawName() const;
    // "→ normal", "unbounded: location at the minimum" ("unbounded: upper
    // end at the maximum"), "→ mirrored gamma", or empty.
    std::string text() const;
};

// The outcome of one fit.  A fit heading to a limit stands for its limiting
// law: the measures below are the limit's, its own stopping point stays in
// `parameters` (and ownLogLikelihood).
struct FitOutcome {
    const Fit* fit = nullptr;
    int32_t code = 0;
    std::vector<double> parameters;  // NaN where the fit wrote nothing
    Limit limit;
    double ownLogLikelihood = 0.0;  // at `parameters`
    double logLikelihood = 0.0;
    double aic = 0.0;
    double ks = 0.0;
    double ksPValue = 0.0;  // approximate: the law taken as fully specified
    double ad = 0.0;
    double adPValue = 0.0;  // approximate, as ksPValue
    double cvm = 0.0;
    Bootstrap bootstrap;

    bool success() const { return code >= 0; }
    // Ranked: a success whose likelihood has a maximum, or a fit (failed or
    // not) heading to a limiting law, ranked as that law.
    bool ranked() const { return (success() && !limit.unbounded() && !limit.mirrored()) || limit.fit != nullptr; }
    // The law the row stands for: the limit's where there is one.
    const Fit& law() const { return limit.fit != nullptr ? *limit.fit : *fit; }
    const std::vector<double>& lawParameters() const {
        return limit.fit != nullptr ? limit.parameters : parameters;
    }
    // "gamma ML", "gamma ML → normal".
    std::string label() const;
    // What the result code means for this fit's routine: "ok" for a
    // success, else a short reason.
    std::string reason() const;
};

// Runs one fit on the ascending sample and measures it.
FitOutcome runFit(const Fit& fit, const std::vector<double>& sorted);

// The replicates the bootstrap takes for a fit of n values when `requested`
// are asked for: the library's GofReplicates (all of them, except for the
// fits whose refits are slow, which take at most a number fixed by the fit
// and n).
int32_t bootstrapReplicates(const Fit& fit, std::size_t n, int32_t requested);

// Runs the parametric bootstrap of a successful fit with its measures
// (outcome.bootstrap), on every core, streams from `seed`: of the limiting
// law by its own maximum-likelihood fit where there is one, all through the
// library's GofBootstrap.
void runBootstrap(FitOutcome& outcome, const std::vector<double>& sorted, int32_t requested, int32_t seed);

// Whether two rows stand for the same law with the same parameters, bit for
// bit (so that their measures and bootstraps are the same).
bool sameLaw(const FitOutcome& a, const FitOutcome& b);

// Runs every fit, on every core; progress(i, count, fit) is called before
// fit i starts (one call at a time, from the thread that runs it).
std::vector<FitOutcome> runAllFits(const std::vector<double>& sorted,
                                   const std::function<void(std::size_t, std::size_t, const Fit&)>& progress);

// Sorts the sample ascending with the library's sortdll.
void sortSample(std::vector<double>& values);

}  // namespace siminput::tool

#endif
