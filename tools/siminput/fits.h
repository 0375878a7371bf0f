// The fits that `siminput fit` runs: every family with its parameters in the
// library's own parametrisation, its distribution function and likelihood,
// and the export that fits it; then the goodness-of-fit measures of a fit.
#ifndef SIMINPUT_TOOL_FITS_H
#define SIMINPUT_TOOL_FITS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace siminput::tool {

struct Family {
    std::string name;
    std::vector<std::string> parameters;
    // Distribution function at x for the parameters p (in `parameters` order).
    double (*cdf)(double x, const double* p);
    // Log-likelihood of an ascending sample; -inf where the library reports
    // impossible parameters or values.
    double (*logLikelihood)(int32_t n, const double* sorted, const double* p);
};

struct Fit {
    const Family* family;
    std::string method;   // "ML", "CvM", "CvM1"
    std::string routine;  // the export, e.g. "FitGamML"
    // Fits the ascending sample, writes the parameters to p, returns the
    // result code.
    int32_t (*run)(int32_t n, const double* sorted, double* p);
};

// Every fit, in the order the report lists them before ranking.
const std::vector<Fit>& allFits();

// Density of the family at x, exp of the one-value log-likelihood.
double density(const Family& family, double x, const double* p);

struct FitOutcome {
    const Fit* fit = nullptr;
    int32_t code = 0;
    std::vector<double> parameters;  // NaN where the fit wrote nothing
    double logLikelihood = 0.0;
    double aic = 0.0;
    double ks = 0.0;
    double ksPValue = 0.0;
    double ad = 0.0;
    double adPValue = 0.0;
    double cvm = 0.0;

    bool success() const { return code >= 0; }
    // What the result code means: "ok" for a success, else a short reason.
    std::string reason() const;
};

// Runs one fit on the ascending sample and measures it.
FitOutcome runFit(const Fit& fit, const std::vector<double>& sorted);

// Runs every fit; progress(i, count, fit) is called before fit i starts.
std::vector<FitOutcome> runAllFits(const std::vector<double>& sorted,
                                   const std::function<void(std::size_t, std::size_t, const Fit&)>& progress);

// Sorts the sample ascending with the library's sortdll.
void sortSample(std::vector<double>& values);

}  // namespace siminput::tool

#endif
