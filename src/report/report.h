// The fit report: every chosen fit of a sample run, the fits that end at the
// same law merged into one row, each row measured (log-likelihood, AIC, BIC,
// the goodness-of-fit statistics), bootstrapped and ranked, and one row
// recommended.  This is the library's whole fit-all policy; the tool and the
// Python package only render it.
#ifndef SIMINPUT_REPORT_REPORT_H
#define SIMINPUT_REPORT_REPORT_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "families/family_laws.h"
#include "families/family_table.h"

namespace siminput {

struct ReportOptions {
    int32_t rank = 0;        // SIMINPUT_RANK_*
    int32_t replicates = 0;  // asked for per row; 0: no bootstrap
    int32_t seed = 1;
    int32_t threads = 0;     // 0: one per core
    int32_t location = 0;    // SIMINPUT_LOCATION_*
    double givenLocation = 0.0;
    int32_t kind = 0;        // SIMINPUT_KIND_*
    int32_t rounding = 0;    // SIMINPUT_ROUNDING_*
    int32_t trials = 0;      // the binomial's N, 0: the largest count
    // The (family, method) pairs to run; empty: the default set.
    std::vector<std::pair<int32_t, int32_t>> fits;
};

// One fit as it ran on the sample.
struct FitRecord {
    const FitPair* pair = nullptr;
    int32_t code = 0;
    int32_t kind = 0;    // FitCodeKind of the code
    int32_t detail = 0;
    double params[kMaxFamilyParameters];  // NaN where the fit wrote nothing
    double logLikelihood = 0.0;           // at params; NaN where unusable
    int32_t limit = -1;                   // FitLimit's judgement, -1 not judged
    bool upperEnd = false;                // unbounded at the upper end
    double limitParams[kMaxFamilyParameters];  // a limiting or mirrored law's
};

struct ReportRow {
    int32_t family = 0;
    const FitPair* lawFit = nullptr;  // the fit its bootstrap refits by
    int32_t code = 0;
    int32_t kind = 0;
    int32_t estimated = 0;
    double params[kMaxFamilyParameters];
    std::vector<int32_t> fits;  // indices of the records that reached it
    int32_t rank = 0;           // 1, 2, ...; 0 not ranked
    double logLikelihood = 0.0;
    double aic = 0.0;
    double bic = 0.0;
    double stats[3];
    double pvalues[3];
    double se[kMaxFamilyParameters];
    double lower[kMaxFamilyParameters];
    double upper[kMaxFamilyParameters];
    int32_t requested = 0;
    int32_t replicates = 0;
    std::vector<double> sets;  // kMaxFamilyParameters cells per successful refit
};

struct SampleFacts {
    int32_t n = 0;
    int32_t distinct = 0;
    double mean = 0.0;
    double sd = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double resolution = 0.0;  // of rounded data; 0 none
    double location = 0.0;    // taken by the location-given fits; NaN none
};

struct Recommendation {
    int32_t reason = 0;  // SIMINPUT_RECOMMEND_*
    int32_t row = -1;
    int32_t rejected = -1;
    double distance = 0.0;
};

struct Report {
    ReportOptions options;
    SampleFacts sample;
    std::vector<FitRecord> records;
    std::vector<ReportRow> rows;
    Recommendation recommendation;
};

// The report of n values (any order); nullptr for input the report refuses
// (the cases ReportNew lists).
std::unique_ptr<Report> makeReport(int32_t n, const double* sample, const ReportOptions& options);

// The row's value of a rank key (SIMINPUT_RANK_*): its AIC, BIC or one of
// its statistics.
double rankKey(const ReportRow& row, int32_t rank);

// The resolution of a sorted sample: the largest of 10^k, 2 10^k, 2.5 10^k
// and 5 10^k (k = -9 ... 9), no larger than the smallest step between
// distinct values, of which every value is a whole multiple (to within 1e-9
// of a step, relative beyond a multiple of 1), when there are fewer than
// half as many distinct values as values; 0 otherwise.
double dataResolution(int32_t n, const double* sorted, int32_t distinct);

}  // namespace siminput

#endif
