// The fit report (report.h).  The fits run on their own threads, each
// outcome in its own place, and the bootstraps one row after another with
// the replicates on every thread, so that the report is the same bit for bit
// whatever the number of threads.  Goodness of fit with estimated parameters
// by the parametric bootstrap (Stute, Gonzalez Manteiga and Presedo
// Quindimil 1993); rounded data are bootstrapped as recorded.
#include "report/report.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "arrivals/discrete_laws.h"
#include "core/boundary.h"
#include "core/sample.h"
#include "distributions/goodness_of_fit.h"
#include "families/bootstrap.h"
#include "families/discrete_families.h"
#include "families/families.h"
#include "fitting/result_codes.h"
#include "limits/limits.h"
#include "siminput.h"

namespace siminput {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The most pairs a caller's list may name.
constexpr int32_t kMostListedFits = 64;

// A bootstrap p-value below this rejects a law.
constexpr double kRejectionLevel = 0.05;

// The fewest successful replicates that can reject a law: with S of them the
// smallest p-value is 1/(1 + S), below 0.05 only from S = 20 on.
constexpr int32_t kReplicatesToReject = 20;

// Below this FitLimit does not judge a fit, and an unbounded likelihood would
// go unseen.
constexpr int32_t kSmallestReport = 5;

bool locationGiven(const FitPair& pair) { return (pair.flags & SIMINPUT_FIT_LOCATION_GIVEN) != 0; }

bool hasLocation(int32_t family) { return familyLocationCell(family) >= 0; }

bool ofKind(const FitPair& pair, int32_t kind) {
    return isCountFamily(pair.family) == (kind == SIMINPUT_KIND_COUNTS);
}

// The pairs a report runs, in registry order; false for a list it refuses.
bool choosePairs(const ReportOptions& options, bool allPositive, std::vector<const FitPair*>& chosen) {
    const int32_t mode = options.location;
    if (options.fits.empty()) {
        for (const FitPair& pair : kFitPairs) {
            if ((pair.flags & SIMINPUT_FIT_DEFAULT) == 0 || !ofKind(pair, options.kind)) continue;
            const bool given = locationGiven(pair);
            if (mode == SIMINPUT_LOCATION_FREE && given) continue;
            if (mode == SIMINPUT_LOCATION_AUTO && given && !allPositive) continue;
            if (mode == SIMINPUT_LOCATION_GIVEN && !given && hasLocation(pair.family)) continue;
            chosen.push_back(&pair);
        }
        return true;
    }
    for (const auto& [family, method] : options.fits) {
        const FitPair* pair = fitPair(family, method);
        if (pair == nullptr || !ofKind(*pair, options.kind)) return false;
        if (std::find(chosen.begin(), chosen.end(), pair) != chosen.end()) return false;
        if (locationGiven(*pair) && (mode == SIMINPUT_LOCATION_FREE || (mode == SIMINPUT_LOCATION_AUTO && !allPositive))) {
            return false;
        }
        chosen.push_back(pair);
    }
    std::sort(chosen.begin(), chosen.end());
    return true;
}

void fillNaN(double* cells, int32_t count) { std::fill(cells, cells + count, kNaN); }

bool usable(int32_t family, const double* p) { return usableParameters(familyLaw(family), p); }

// The log-likelihood of the law at the sorted values, summed in their order
// from the log density (finite where the density underflows); -inf where a
// value lies outside the support.
double logLikelihood(int32_t family, const double* p, int32_t n, const double* sorted) {
    // The values are finite and the parameters usable: the law's own log
    // density, as LogPdfDist gives it, without checking them at every value.
    const FamilyLaw& law = *familyLaw(family);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += law.lnPdf(p, sorted[i]);
    return std::isnan(sum) ? -kInfinity : sum;
}

double sampleMean(int32_t n, const double* x) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += x[i];
    return sum / n;
}

// The counts' variance (divisor n) does not exceed their mean: the negative
// binomial's likelihood then rises toward the Poisson law.
bool notOverdispersed(int32_t n, const double* x) {
    const double mean = sampleMean(n, x);
    double squares = 0.0;
    for (int32_t i = 0; i < n; ++i) squares += (x[i] - mean) * (x[i] - mean);
    return squares / n <= mean;
}

// Runs one fit and judges where it stopped.
void runRecord(FitRecord& record, int32_t n, const double* sorted, const ReportOptions& options, double location) {
    const FitPair& pair = *record.pair;
    const int32_t count = familyLaw(pair.family)->parameterCount;
    fillNaN(record.params, kMaxFamilyParameters);
    fillNaN(record.limitParams, kMaxFamilyParameters);
    record.logLikelihood = kNaN;
    double p[kMaxFamilyParameters] = {kNaN, kNaN, kNaN, kNaN};
    if (pair.family == SIMINPUT_FAMILY_BINOMIAL) p[0] = options.trials;
    if (locationGiven(pair)) p[familyLocationCell(pair.family)] = location;
    record.code = pair.fit(&n, sorted, p);
    record.detail = 0;
    record.kind = FitCodeKind(pair.family, pair.method, record.code, record.detail);
    if (record.code >= 0 || std::all_of(p, p + count, [](double v) { return std::isfinite(v); })) {
        std::copy(p, p + count, record.params);
    }
    if (pair.family == SIMINPUT_FAMILY_NEG_BINOMIAL && record.code < 0 && notOverdispersed(n, sorted)) {
        const FitPair& poisson = *fitPair(SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML);
        if (poisson.fit(&n, sorted, record.limitParams) >= 0) record.limit = SIMINPUT_FAMILY_POISSON;
    }
    if (!usable(pair.family, record.params)) return;
    record.logLikelihood = logLikelihood(pair.family, record.params, n, sorted);
    if ((pair.flags & SIMINPUT_FIT_JUDGED_BY_LIMIT) == 0) return;
    OwnedArray<double> values(n);
    std::copy(sorted, sorted + n, values.data());
    double written[kMaxFamilyParameters] = {kNaN, kNaN, kNaN, kNaN};
    const int32_t limit = FitLimit(pair.family, pair.method, n, values, record.params, written);
    if (limit == SIMINPUT_LIMIT_REFUSED) return;
    record.limit = limit;
    // A beta fit is unbounded at its lower end with alpha below 1, else at
    // its upper end.
    record.upperEnd = limit == SIMINPUT_LIMIT_UNBOUNDED && pair.family == SIMINPUT_FAMILY_BETA &&
                      !(record.params[2] < 1.0);
    int32_t lawFamily = limit;
    if (limit == SIMINPUT_LIMIT_MIRRORED_GAMMA) lawFamily = SIMINPUT_FAMILY_GAMMA;
    if (limit == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL) lawFamily = SIMINPUT_FAMILY_LOGNORMAL;
    if (lawFamily > 0) std::copy(written, written + familyLaw(lawFamily)->parameterCount, record.limitParams);
}

// The fits on `threads` threads (0: one per core), each taking the next fit
// not yet started; every record lands in its own place.
void runRecords(std::vector<FitRecord>& records, int32_t n, const double* sorted, const ReportOptions& options,
                double location) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < records.size(); i = next++) {
            try {
                runRecord(records[i], n, sorted, options, location);
            } catch (...) {
                records[i].code = kRaisedError;
                records[i].kind = SIMINPUT_CODE_RAISED_ERROR;
                records[i].limit = SIMINPUT_LIMIT_REFUSED;
                records[i].logLikelihood = kNaN;
                fillNaN(records[i].params, kMaxFamilyParameters);
            }
        }
    };
    const std::size_t cores = options.threads > 0 ? static_cast<std::size_t>(options.threads)
                                                  : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> others;
    for (std::size_t t = 1; t < std::min(cores, records.size()); ++t) {
        try {
            others.emplace_back(work);
        } catch (...) {
            break;
        }
    }
    work();
    for (std::thread& other : others) other.join();
}

// The law a record stands for: a limiting law where it heads to one, else
// its own point when the fit succeeded with a maximum; false for none.
bool lawOf(const FitRecord& record, int32_t& family, const double*& params) {
    if (record.limit > 0) {
        family = record.limit;
        params = record.limitParams;
        return true;
    }
    if (record.limit == SIMINPUT_LIMIT_UNBOUNDED || record.limit == SIMINPUT_LIMIT_MIRRORED_GAMMA ||
        record.limit == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL) {
        return false;
    }
    if (record.code < 0 || !usable(record.pair->family, record.params)) return false;
    family = record.pair->family;
    params = record.params;
    return true;
}

bool sameBits(const double* a, const double* b, int32_t count) {
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

ReportRow newRow(int32_t family, const double* params) {
    ReportRow row;
    row.family = family;
    fillNaN(row.params, kMaxFamilyParameters);
    std::copy(params, params + familyLaw(family)->parameterCount, row.params);
    fillNaN(row.stats, 3);
    fillNaN(row.pvalues, 3);
    fillNaN(row.se, kMaxFamilyParameters);
    fillNaN(row.lower, kMaxFamilyParameters);
    fillNaN(row.upper, kMaxFamilyParameters);
    row.logLikelihood = row.aic = row.bic = kNaN;
    return row;
}

// The rows: records that stand for the same law (family and parameter bits)
// merged, in the order their first record comes; then one row for each
// record that stands for none.
void buildRows(Report& report, int32_t n, const double* sorted) {
    std::vector<ReportRow> laws, others;
    for (int32_t i = 0; i < static_cast<int32_t>(report.records.size()); ++i) {
        const FitRecord& record = report.records[static_cast<std::size_t>(i)];
        int32_t family = 0;
        const double* params = nullptr;
        if (!lawOf(record, family, params)) {
            ReportRow row = newRow(record.pair->family, record.params);
            row.lawFit = record.pair;
            row.code = record.code;
            row.kind = record.kind;
            row.estimated = record.pair->estimated;
            row.fits.push_back(i);
            others.push_back(row);
            continue;
        }
        const int32_t count = familyLaw(family)->parameterCount;
        auto same = std::find_if(laws.begin(), laws.end(), [&](const ReportRow& row) {
            return row.family == family && sameBits(row.params, params, count);
        });
        if (same == laws.end()) {
            laws.push_back(newRow(family, params));
            same = laws.end() - 1;
        }
        same->fits.push_back(i);
        if (same->lawFit == nullptr && record.limit <= 0) {
            same->lawFit = record.pair;
            same->code = record.code;
            same->kind = record.kind;
        }
    }
    // A law every fit of which heads there from another family: its own
    // maximum-likelihood fit stands behind it.
    for (ReportRow& row : laws) {
        if (row.lawFit != nullptr) continue;
        row.lawFit = fitPair(row.family, SIMINPUT_METHOD_ML);
        double p[kMaxFamilyParameters] = {kNaN, kNaN, kNaN, kNaN};
        row.code = row.lawFit->fit(&n, sorted, p);
        int32_t detail = 0;
        row.kind = FitCodeKind(row.family, SIMINPUT_METHOD_ML, row.code, detail);
    }
    for (ReportRow& row : laws) row.estimated = row.lawFit->estimated;
    report.rows = std::move(laws);
    report.rows.insert(report.rows.end(), others.begin(), others.end());
}


// The p-values of a law taken as fully specified: too large where its
// parameters were estimated from the same values, and shown only without a
// bootstrap.  The Kolmogorov-Smirnov and Anderson-Darling upper tails, or
// for counts the chi-square test's.
void approximatePValues(ReportRow& row, int32_t n, const double* sorted) {
    if (isCountFamily(row.family)) {
        std::vector<int32_t> counts;
        ChiSquareResult chi;
        if (wholeCounts(n, sorted, counts) && chiSquareGof(row.family, row.params, n, counts.data(), chi)) {
            row.pvalues[0] = chi.pValue;
        }
        return;
    }
    const double d = row.stats[kStatKolmogorovSmirnov];
    if (d >= 0.0 && d <= 1.0) row.pvalues[0] = std::clamp(1.0 - kolm(d, n), 0.0, 1.0);
    const double a = row.stats[kStatAndersonDarling];
    if (std::isinf(a)) {
        row.pvalues[1] = 0.0;
    } else if (a > 0.0) {
        row.pvalues[1] = std::clamp(1.0 - andDarAc(n, a), 0.0, 1.0);
    }
}

// The measures of a row's law: log-likelihood, AIC and BIC with the
// parameters its fit estimates, and the goodness-of-fit statistics.
void measure(ReportRow& row, int32_t n, const double* sorted) {
    if (!usable(row.family, row.params)) return;
    row.logLikelihood = logLikelihood(row.family, row.params, n, sorted);
    row.aic = 2.0 * row.estimated - 2.0 * row.logLikelihood;
    row.bic = row.estimated * std::log(static_cast<double>(n)) - 2.0 * row.logLikelihood;
    gofStatsSorted(*familyLaw(row.family), row.params, n, sorted, row.stats);
}

// Ranked rows first, by the key ascending (NaN last, ties in their order),
// then the rest in theirs.
void rankRows(Report& report, int32_t ranked) {
    const int32_t rank = report.options.rank;
    std::stable_sort(report.rows.begin(), report.rows.begin() + ranked, [&](const ReportRow& a, const ReportRow& b) {
        const double x = rankKey(a, rank);
        const double y = rankKey(b, rank);
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return x < y;
    });
    for (int32_t r = 0; r < ranked; ++r) report.rows[static_cast<std::size_t>(r)].rank = r + 1;
}

void bootstrapRow(ReportRow& row, const Report& report, const double* sorted) {
    const ReportOptions& options = report.options;
    const int32_t n = report.sample.n;
    row.requested = gofReplicates(row.lawFit->family, row.lawFit->method, n, options.replicates);
    if (row.requested < 1) {
        row.requested = 0;
        return;
    }
    fillNaN(row.pvalues, 3);
    BootstrapSummary summary;
    BootstrapRequest request;
    request.resolution = report.sample.resolution;
    request.sets = &row.sets;
    if (!gofBootstrap(row.lawFit->family, row.lawFit->method, n, sorted, row.params, row.requested, options.seed,
                      options.threads, summary, request) ||
        summary.successes < 1) {
        row.sets.clear();
        return;
    }
    row.replicates = summary.successes;
    // A statistic that is infinite on the data (a fitted end point on a data
    // value) is infinite on every replicate too: its p-value says nothing.
    for (int32_t k = 0; k < 3; ++k) {
        if (std::isfinite(row.stats[k])) row.pvalues[k] = summary.pvalues[k];
    }
    std::copy(summary.se, summary.se + kMaxFamilyParameters, row.se);
    std::copy(summary.lower, summary.lower + kMaxFamilyParameters, row.lower);
    std::copy(summary.upper, summary.upper + kMaxFamilyParameters, row.upper);
    // A given location, or the binomial's given number of trials, is not
    // estimated: it has no spread to report.
    int32_t given = -1;
    if (locationGiven(*row.lawFit)) given = familyLocationCell(row.family);
    if (row.family == SIMINPUT_FAMILY_BINOMIAL) given = 0;
    if (given >= 0) row.se[given] = row.lower[given] = row.upper[given] = kNaN;
}

bool rejected(const ReportRow& row) {
    return std::any_of(row.pvalues, row.pvalues + 3, [](double p) { return p < kRejectionLevel; });
}

// The best-ranked law no test rejects; never a fit that did not finish at a
// maximum, nor, with a bootstrap, a law it could not reject.
Recommendation recommend(const Report& report) {
    Recommendation choice;
    choice.distance = kNaN;
    const int32_t rank = report.options.rank;
    const bool tested = report.options.replicates > 0;
    std::vector<int32_t> eligible;
    for (int32_t r = 0; r < static_cast<int32_t>(report.rows.size()); ++r) {
        const ReportRow& row = report.rows[static_cast<std::size_t>(r)];
        if (row.rank == 0 || !std::isfinite(rankKey(row, rank)) || row.kind != SIMINPUT_CODE_SUCCESS) continue;
        if (tested && row.replicates < kReplicatesToReject) continue;
        eligible.push_back(r);
    }
    if (eligible.empty()) {
        choice.reason = SIMINPUT_RECOMMEND_NONE;
        return choice;
    }
    const int32_t best = eligible.front();
    choice.row = best;
    if (!tested) {
        choice.reason = SIMINPUT_RECOMMEND_UNTESTED;
        return choice;
    }
    if (!rejected(report.rows[static_cast<std::size_t>(best)])) {
        choice.reason = SIMINPUT_RECOMMEND_BEST;
        return choice;
    }
    choice.rejected = best;
    for (int32_t r : eligible) {
        if (rejected(report.rows[static_cast<std::size_t>(r)])) continue;
        choice.reason = SIMINPUT_RECOMMEND_NEXT;
        choice.row = r;
        choice.distance = rankKey(report.rows[static_cast<std::size_t>(r)], rank) -
                          rankKey(report.rows[static_cast<std::size_t>(best)], rank);
        return choice;
    }
    choice.reason = SIMINPUT_RECOMMEND_ALL_REJECTED;
    return choice;
}

bool validOptions(const ReportOptions& o) {
    return o.rank >= SIMINPUT_RANK_AIC && o.rank <= SIMINPUT_RANK_BIC && o.replicates >= 0 && o.threads >= 0 &&
           o.location >= SIMINPUT_LOCATION_AUTO && o.location <= SIMINPUT_LOCATION_GIVEN &&
           (o.kind == SIMINPUT_KIND_CONTINUOUS || o.kind == SIMINPUT_KIND_COUNTS) &&
           (o.rounding == SIMINPUT_ROUNDING_FIND || o.rounding == SIMINPUT_ROUNDING_IGNORE) && o.trials >= 0 &&
           static_cast<int32_t>(o.fits.size()) <= kMostListedFits;
}

void describe(SampleFacts& facts, int32_t n, const double* sorted) {
    facts.n = n;
    facts.distinct = 1;
    for (int32_t i = 1; i < n; ++i) {
        if (sorted[i] != sorted[i - 1]) ++facts.distinct;
    }
    facts.mean = sampleMean(n, sorted);
    double squares = 0.0;
    for (int32_t i = 0; i < n; ++i) squares += (sorted[i] - facts.mean) * (sorted[i] - facts.mean);
    facts.sd = std::sqrt(squares / (n - 1));
    facts.minimum = sorted[0];
    facts.maximum = sorted[n - 1];
}

}  // namespace

double rankKey(const ReportRow& row, int32_t rank) {
    switch (rank) {
        case SIMINPUT_RANK_KS: return row.stats[kStatKolmogorovSmirnov];
        case SIMINPUT_RANK_AD: return row.stats[kStatAndersonDarling];
        case SIMINPUT_RANK_CVM: return row.stats[kStatCramerVonMises];
        case SIMINPUT_RANK_BIC: return row.bic;
        default: return row.aic;
    }
}

double dataResolution(int32_t n, const double* sorted, int32_t distinct) {
    if (n < 2 || 2 * static_cast<int64_t>(distinct) >= n) return 0.0;
    // A resolution is at most the smallest step between distinct values: a
    // coarser unit would take values that differ as multiples of it (every
    // value within a few units of 0 is a multiple of 5e9 "to within 1e-9 of
    // a step").
    double smallestStep = HUGE_VAL;
    for (int32_t i = 1; i < n; ++i) {
        if (sorted[i] > sorted[i - 1]) smallestStep = std::min(smallestStep, sorted[i] - sorted[i - 1]);
    }
    static const double kSteps[] = {5.0, 2.5, 2.0, 1.0};
    for (int32_t k = 9; k >= -9; --k) {
        for (double step : kSteps) {
            const double h = step * std::pow(10.0, k);
            if (h > smallestStep * (1.0 + 1e-9)) continue;
            const bool whole = std::all_of(sorted, sorted + n, [&](double x) {
                const double q = x / h;
                return std::fabs(q - std::round(q)) <= 1e-9 * std::max(1.0, std::fabs(q));
            });
            if (whole) return h;
        }
    }
    return 0.0;
}

std::unique_ptr<Report> makeReport(int32_t n, const double* sample, const ReportOptions& options) {
    if (n < kSmallestReport || n > kMaxSampleSize || !validOptions(options)) return nullptr;
    std::vector<double> sorted(sample, sample + n);
    if (!std::all_of(sorted.begin(), sorted.end(), [](double v) { return std::isfinite(v); })) return nullptr;
    std::sort(sorted.begin(), sorted.end());
    const bool counts = options.kind == SIMINPUT_KIND_COUNTS;
    std::vector<int32_t> whole;
    if (counts && !wholeCounts(n, sorted.data(), whole)) return nullptr;
    if (!counts && sorted.front() == sorted.back()) return nullptr;
    if (options.location == SIMINPUT_LOCATION_GIVEN &&
        !(std::isfinite(options.givenLocation) && options.givenLocation < sorted.front())) {
        return nullptr;
    }

    auto report = std::make_unique<Report>();
    report->options = options;
    describe(report->sample, n, sorted.data());
    std::vector<const FitPair*> chosen;
    if (!choosePairs(options, sorted.front() > 0.0, chosen)) return nullptr;
    const double location = options.location == SIMINPUT_LOCATION_GIVEN ? options.givenLocation : 0.0;
    report->sample.location = kNaN;
    if (std::any_of(chosen.begin(), chosen.end(), [](const FitPair* pair) { return locationGiven(*pair); })) {
        report->sample.location = location;
    }
    if (!counts && options.rounding == SIMINPUT_ROUNDING_FIND) {
        report->sample.resolution = dataResolution(n, sorted.data(), report->sample.distinct);
    }

    report->records.resize(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) report->records[i].pair = chosen[i];
    runRecords(report->records, n, sorted.data(), options, location);
    buildRows(*report, n, sorted.data());
    int32_t ranked = 0;
    for (ReportRow& row : report->rows) {
        measure(row, n, sorted.data());
        const FitRecord& first = report->records[static_cast<std::size_t>(row.fits.front())];
        int32_t family = 0;
        const double* params = nullptr;
        if (lawOf(first, family, params)) ++ranked;
    }
    rankRows(*report, ranked);
    for (ReportRow& row : report->rows) {
        if (row.rank > 0 && options.replicates > 0) {
            bootstrapRow(row, *report, sorted.data());
        } else if (row.rank > 0) {
            approximatePValues(row, n, sorted.data());
        }
    }
    report->recommendation = recommend(*report);
    return report;
}

}  // namespace siminput
