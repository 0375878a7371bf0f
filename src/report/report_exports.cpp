// The report exports: reports named by handles that are never given out
// twice, each export reading its cells and the report behind the boundary.
// A report is held by shared ownership, so that one thread may free it while
// another still reads it.
#include <cmath>
#include <cstring>
#include <string>
#include <map>
#include <memory>
#include <mutex>

#include "core/boundary.h"
#include "families/family_laws.h"
#include "families/family_table.h"
#include "report/report.h"
#include "report/verdicts.h"
#include "siminput.h"

namespace siminput {

namespace {

// Holds every live report under one mutex, which guards both fields. Handles count up from 1 and
// `next` only grows, so a freed handle is never given out again: a stale handle finds nothing
// instead of reaching a newer report.
struct ReportTable {
    std::mutex lock;
    int32_t next = 1;
    std::map<int32_t, std::shared_ptr<const Report>> live;
};

// A function-local static, built on first use (thread-safe since C++11), so the whole process
// shares one table.
ReportTable& reportTable() {
    static ReportTable table;
    return table;
}

// Takes ownership of a finished report and returns its handle, or -1 when handles have run out.
// Converting to shared_ptr<const Report> makes the report read-only from here on. Readers copy
// that pointer, so a report outlives its handle for as long as any reader still holds it.
int32_t keep(std::unique_ptr<Report> report) {
    ReportTable& table = reportTable();
    std::lock_guard<std::mutex> hold(table.lock);
    // Stops before `next++` can overflow, so INT32_MAX - 1 is the last handle ever issued. On -1
    // the report is destroyed with the by-value parameter.
    if (table.next == INT32_MAX) return -1;
    const int32_t handle = table.next++;
    table.live.emplace(handle, std::shared_ptr<const Report>(std::move(report)));
    return handle;
}

// Returns a copy of the shared pointer, made while the lock is held. The caller's copy keeps the
// report alive after the lock is released, even if `forget` runs at the same moment. Returns
// nullptr for a handle never issued or already freed.
std::shared_ptr<const Report> find(int32_t handle) {
    ReportTable& table = reportTable();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.live.find(handle);
    return found == table.live.end() ? nullptr : found->second;
}

bool forget(int32_t handle) {
    ReportTable& table = reportTable();
    // Declared before the guard so that it is destroyed after the guard unlocks. If this was the
    // last owner, the report is torn down outside the lock, and other threads' `find` calls are
    // not kept waiting for it.
    std::shared_ptr<const Report> last;
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.live.find(handle);
    // An unknown handle, or a second free of the same handle, returns false and changes nothing.
    if (found == table.live.end()) return false;
    last = std::move(found->second);
    table.live.erase(found);
    return true;
}

// Negative and too-large indices both give nullptr, which each reader turns into -1.
const ReportRow* rowOf(const Report& report, int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(report.rows.size())) return nullptr;
    return &report.rows[static_cast<std::size_t>(row)];
}

int32_t newReport(int32_t n, const double* sample, const int32_t* options, const double* location, int32_t fits,
                  const int32_t* list) {
    // These bounds are checked before any caller array is read: 5 to 5000 values and at most 64
    // listed fits.
    if (n < 5 || n > 5000 || fits < 0 || fits > 64) return -1;
    ReportOptions o;
    o.rank = options[SIMINPUT_OPTION_RANK];
    o.replicates = options[SIMINPUT_OPTION_REPLICATES];
    o.seed = options[SIMINPUT_OPTION_SEED];
    o.threads = options[SIMINPUT_OPTION_THREADS];
    o.location = options[SIMINPUT_OPTION_LOCATION];
    o.kind = options[SIMINPUT_OPTION_KIND];
    o.rounding = options[SIMINPUT_OPTION_ROUNDING];
    o.trials = options[SIMINPUT_OPTION_TRIALS];
    // `location` is dereferenced only in the given-location mode; in every other mode it is never
    // read.
    if (o.location == SIMINPUT_LOCATION_GIVEN) o.givenLocation = *location;
    // `list` holds the pairs flat, as family then method. With fits = 2, it reads (list[0],
    // list[1]) and (list[2], list[3]). With fits = 0 the vector stays empty, which makeReport
    // reads as the default set.
    for (int32_t i = 0; i < fits; ++i) o.fits.emplace_back(list[2 * i], list[2 * i + 1]);
    std::unique_ptr<Report> report = makeReport(n, sample, o);
    return report ? keep(std::move(report)) : -1;
}

// Fills the SIMINPUT_SAMPLE_* slots. kind, replicates, seed and rank are echoed from the options
// rather than measured from the sample. Returns the row count, so a caller can read rows 0 to
// count - 1, or -1 for an unknown handle.
int32_t readSample(int32_t handle, int32_t* counts, double* values) {
    const std::shared_ptr<const Report> report = find(handle);
    if (!report) return -1;
    const SampleFacts& s = report->sample;
    counts[SIMINPUT_SAMPLE_N] = s.n;
    counts[SIMINPUT_SAMPLE_DISTINCT] = s.distinct;
    counts[SIMINPUT_SAMPLE_KIND] = report->options.kind;
    counts[SIMINPUT_SAMPLE_REPLICATES] = report->options.replicates;
    counts[SIMINPUT_SAMPLE_SEED] = report->options.seed;
    counts[SIMINPUT_SAMPLE_RANK] = report->options.rank;
    values[SIMINPUT_SAMPLE_MEAN] = s.mean;
    values[SIMINPUT_SAMPLE_SD] = s.sd;
    values[SIMINPUT_SAMPLE_MINIMUM] = s.minimum;
    values[SIMINPUT_SAMPLE_MAXIMUM] = s.maximum;
    values[SIMINPUT_SAMPLE_RESOLUTION] = s.resolution;
    values[SIMINPUT_SAMPLE_LOCATION] = s.location;
    return static_cast<int32_t>(report->rows.size());
}

// The method is taken from `lawFit`, the fit the row's bootstrap refits by. Each per-parameter
// array fills kMaxFamilyParameters consecutive slots from its SIMINPUT_ROW_* base; the statistics
// and p-values fill three slots each.
int32_t readRow(int32_t handle, int32_t index, int32_t* counts, double* values) {
    const std::shared_ptr<const Report> report = find(handle);
    const ReportRow* row = report ? rowOf(*report, index) : nullptr;
    if (row == nullptr) return -1;
    counts[SIMINPUT_ROW_FAMILY] = row->family;
    counts[SIMINPUT_ROW_METHOD] = row->lawFit->method;
    counts[SIMINPUT_ROW_CODE] = row->code;
    counts[SIMINPUT_ROW_KIND] = row->kind;
    counts[SIMINPUT_ROW_ESTIMATED] = row->estimated;
    counts[SIMINPUT_ROW_FITS] = static_cast<int32_t>(row->fits.size());
    counts[SIMINPUT_ROW_RANK] = row->rank;
    counts[SIMINPUT_ROW_REQUESTED] = row->requested;
    counts[SIMINPUT_ROW_REPLICATES] = row->replicates;
    for (int32_t j = 0; j < kMaxFamilyParameters; ++j) {
        values[SIMINPUT_ROW_PARAMETERS + j] = row->params[j];
        values[SIMINPUT_ROW_SE + j] = row->se[j];
        values[SIMINPUT_ROW_LOWER + j] = row->lower[j];
        values[SIMINPUT_ROW_UPPER + j] = row->upper[j];
    }
    values[SIMINPUT_ROW_LOGLIK] = row->logLikelihood;
    values[SIMINPUT_ROW_AIC] = row->aic;
    values[SIMINPUT_ROW_BIC] = row->bic;
    for (int32_t k = 0; k < 3; ++k) {
        values[SIMINPUT_ROW_STATISTICS + k] = row->stats[k];
        values[SIMINPUT_ROW_PVALUES + k] = row->pvalues[k];
    }
    return row->family;
}

// Looks up in two steps: k picks an entry in the row's `fits`, and that entry is an index into
// `report->records`. The result is the k-th fit that ended at this row's law.
int32_t readRowFit(int32_t handle, int32_t index, int32_t k, int32_t* counts, double* values) {
    const std::shared_ptr<const Report> report = find(handle);
    const ReportRow* row = report ? rowOf(*report, index) : nullptr;
    if (row == nullptr || k < 0 || k >= static_cast<int32_t>(row->fits.size())) return -1;
    const FitRecord& fit = report->records[static_cast<std::size_t>(row->fits[static_cast<std::size_t>(k)])];
    counts[SIMINPUT_ROWFIT_FAMILY] = fit.pair->family;
    counts[SIMINPUT_ROWFIT_METHOD] = fit.pair->method;
    counts[SIMINPUT_ROWFIT_CODE] = fit.code;
    counts[SIMINPUT_ROWFIT_KIND] = fit.kind;
    counts[SIMINPUT_ROWFIT_DETAIL] = fit.detail;
    counts[SIMINPUT_ROWFIT_LIMIT] = fit.limit;
    counts[SIMINPUT_ROWFIT_UPPER_END] = fit.upperEnd ? 1 : 0;
    // Only the two mirrored limits export their `limitParams`. For any other limit, including the
    // limiting laws, these slots are NaN.
    const bool mirrored = fit.limit == SIMINPUT_LIMIT_MIRRORED_GAMMA || fit.limit == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL;
    for (int32_t j = 0; j < kMaxFamilyParameters; ++j) {
        values[SIMINPUT_ROWFIT_PARAMETERS + j] = fit.params[j];
        values[SIMINPUT_ROWFIT_MIRRORED + j] = mirrored ? fit.limitParams[j] : std::nan("");
    }
    values[SIMINPUT_ROWFIT_LOGLIK] = fit.logLikelihood;
    return fit.pair->family;
}

// Returns the reason code and writes row, rejected and distance through the out-pointers; an
// unknown handle returns -1 and writes nothing.
int32_t readRecommendation(int32_t handle, int32_t* row, int32_t* rejected, double* distance) {
    const std::shared_ptr<const Report> report = find(handle);
    if (!report) return -1;
    const Recommendation& r = report->recommendation;
    *row = r.row;
    *rejected = r.rejected;
    *distance = r.distance;
    return r.reason;
}

int32_t readParameterSets(int32_t handle, int32_t index, int32_t capacity, double* sets) {
    const std::shared_ptr<const Report> report = find(handle);
    const ReportRow* row = report ? rowOf(*report, index) : nullptr;
    if (row == nullptr) return -1;
    // `sets` stores kMaxFamilyParameters cells per successful refit. For example, 60 cells with 3
    // parameters per set gives 20 sets.
    const int32_t count = static_cast<int32_t>(row->sets.size() / kMaxFamilyParameters);
    // `capacity` counts sets, not doubles, so the buffer must hold capacity × kMaxFamilyParameters
    // doubles. If it is too small, the call returns -1 and nothing is copied.
    if (capacity < count) return -1;
    std::copy(row->sets.begin(), row->sets.end(), sets);
    return count;
}

int32_t fitVerdictText(int32_t handle, int32_t index, int32_t k, char* text, int32_t capacity) {
    const std::shared_ptr<const Report> report = find(handle);
    const ReportRow* row = report ? rowOf(*report, index) : nullptr;
    if (row == nullptr || k < 0 || k >= static_cast<int32_t>(row->fits.size())) return -1;
    // Uses the same two-step lookup as readRowFit, so equal (row, k) pairs name the same record in
    // both calls.
    const FitRecord& fit = report->records[static_cast<std::size_t>(row->fits[static_cast<std::size_t>(k)])];
    return writeName(fitVerdict(fit).c_str(), text, capacity);
}

int32_t recommendationWords(int32_t handle, char* text, int32_t capacity) {
    const std::shared_ptr<const Report> report = find(handle);
    if (!report) return -1;
    return writeName(recommendationText(*report).c_str(), text, capacity);
}

}  // namespace

}  // namespace siminput

// Every argument crosses the boundary as a pointer, scalars included. Each export wraps its body
// in siminput::guarded.
SIMINPUT_EXPORT int32_t ReportNew(const int32_t* n, const double* sample, const int32_t* options,
                                  const double* location, const int32_t* fits, const int32_t* list) {
    return siminput::guarded([&] { return siminput::newReport(*n, sample, options, location, *fits, list); });
}

// Returns false for a handle that was never issued or is already freed.
SIMINPUT_EXPORT bool ReportFree(const int32_t* report) {
    return siminput::guarded([&] { return siminput::forget(*report); });
}

SIMINPUT_EXPORT int32_t ReportSample(const int32_t* report, int32_t* counts, double* values) {
    return siminput::guarded([&] { return siminput::readSample(*report, counts, values); });
}

SIMINPUT_EXPORT int32_t ReportRow(const int32_t* report, const int32_t* row, int32_t* counts, double* values) {
    return siminput::guarded([&] { return siminput::readRow(*report, *row, counts, values); });
}

SIMINPUT_EXPORT int32_t ReportRowFit(const int32_t* report, const int32_t* row, const int32_t* k, int32_t* counts,
                                     double* values) {
    return siminput::guarded([&] { return siminput::readRowFit(*report, *row, *k, counts, values); });
}

SIMINPUT_EXPORT int32_t ReportRecommendation(const int32_t* report, int32_t* row, int32_t* rejected,
                                             double* distance) {
    return siminput::guarded([&] { return siminput::readRecommendation(*report, row, rejected, distance); });
}

SIMINPUT_EXPORT int32_t ReportParameterSets(const int32_t* report, const int32_t* row, const int32_t* capacity,
                                            double* sets) {
    return siminput::guarded([&] { return siminput::readParameterSets(*report, *row, *capacity, sets); });
}

SIMINPUT_EXPORT int32_t ReportFitVerdict(const int32_t* report, const int32_t* row, const int32_t* k, char* text,
                                         const int32_t* capacity) {
    return siminput::guarded([&] { return siminput::fitVerdictText(*report, *row, *k, text, *capacity); });
}

SIMINPUT_EXPORT int32_t ReportRecommendationText(const int32_t* report, char* text, const int32_t* capacity) {
    return siminput::guarded([&] { return siminput::recommendationWords(*report, text, *capacity); });
}
