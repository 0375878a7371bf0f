// The library's fit report as the tool reads it: the report is made and
// read through the exports (ReportNew ... ReportFree), names come from the
// library's registry, and nothing here decides which fits run, how rows are
// merged, ranked, bootstrapped or recommended.
#ifndef SIMINPUT_TOOL_FITS_H
#define SIMINPUT_TOOL_FITS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "law_file.h"
#include "siminput.h"

namespace siminput::tool {

// The registry's names of a family and of its parameters (law_file.h
// holds the registry as the tool reads it, and methodName).
std::string familyName(int32_t family);
std::vector<std::string> parameterNames(int32_t family);

// The fitted law's density, distribution function and quantile function
// through the library's family interface (NaN for unusable parameters).
double cdf(int32_t family, double x, const double* p);
double density(int32_t family, double x, const double* p);
double quantile(int32_t family, double u, const double* p);

// One fit that reached a row's law.
struct FitView {
    int32_t family = 0;
    int32_t method = 0;
    int32_t code = 0;
    int32_t limit = SIMINPUT_LIMIT_REFUSED;  // FitLimit's judgement; -1 not judged
    std::vector<double> stoppedAt;           // NaN where the fit wrote nothing
    std::vector<double> mirrored;            // a mirrored law's fit to -x, else empty
    double logLikelihood = 0.0;
    std::string verdict;  // the library's: "ok", "→ normal", ...

    bool headsElsewhere() const { return limit > 0; }
    bool unbounded() const { return limit == SIMINPUT_LIMIT_UNBOUNDED; }
    bool mirroredLaw() const {
        return limit == SIMINPUT_LIMIT_MIRRORED_GAMMA || limit == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL;
    }
    // "gamma ML", "beta ML → gamma".
    std::string label() const;
};

// One row: a distinct law with every fit that reached it.
struct RowView {
    int32_t family = 0;
    int32_t method = 0;
    int32_t code = 0;
    int32_t estimated = 0;
    int32_t rank = 0;  // 0: not ranked
    int32_t requested = 0;
    int32_t replicates = 0;
    std::vector<double> parameters, se, lower, upper;
    double logLikelihood = 0.0, aic = 0.0, bic = 0.0;
    std::array<double, 3> statistics{}, pValues{};
    std::vector<FitView> fits;
    std::vector<double> parameterSets;  // SIMINPUT_MAX_PARAMS cells per refit
    std::string meaning;                // the verdict of the row's own fit

    bool ranked() const { return rank > 0; }
    bool counts() const;
    // The fit the row is named after: the first of its own family that does
    // not head elsewhere, else its first fit.
    const FitView& ownFit() const;
    // The label of that fit.
    std::string label() const;
};

struct SampleView {
    std::string source;
    int32_t n = 0;
    int32_t distinct = 0;
    int32_t kind = SIMINPUT_KIND_CONTINUOUS;
    double mean = 0.0, sd = 0.0, minimum = 0.0, maximum = 0.0;
    double resolution = 0.0;  // 0: none
    double location = 0.0;    // NaN: no location-given fit
};

struct ReportView {
    SampleView sample;
    int32_t rankKey = SIMINPUT_RANK_AIC;
    int32_t replicates = 0;
    int32_t seed = 1;
    std::vector<RowView> rows;
    int32_t reason = SIMINPUT_RECOMMEND_NONE;
    int32_t recommended = -1;
    int32_t rejected = -1;
    double distance = 0.0;
    std::string recommendation;  // the library's sentence

    const RowView* recommendedRow() const {
        return recommended >= 0 ? &rows[static_cast<std::size_t>(recommended)] : nullptr;
    }
};

// What to ask of the report.
struct ReportRequest {
    int32_t rankKey = SIMINPUT_RANK_AIC;
    int32_t replicates = 999;
    int32_t seed = 1;
    int32_t location = SIMINPUT_LOCATION_AUTO;
    double givenLocation = 0.0;
    int32_t kind = SIMINPUT_KIND_CONTINUOUS;
    int32_t trials = 0;
};

// Makes the library's report of the values, reads it whole and frees it.
// Throws std::runtime_error when the library refuses the request.
ReportView makeReport(const std::vector<double>& values, const ReportRequest& request);

// Sorts the sample ascending with the library's sortdll.
void sortSample(std::vector<double>& values);

}  // namespace siminput::tool

#endif
