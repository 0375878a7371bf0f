// Reading the library's fit report into the tool's view of it.
#include "fits.h"

#include <limits>
#include <stdexcept>

#include "siminput.h"

namespace siminput::tool {

namespace {

// Fills any parameter-set cells the library does not write.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the first `count` values out of one of the library's fixed-size blocks.
std::vector<double> cells(const double* values, std::size_t count) { return {values, values + count}; }

// The verdict text is fetched through libraryText, which is given a callback that takes a buffer
// and its capacity.
std::string verdictOf(int32_t handle, int32_t row, int32_t k) {
    return libraryText([&](char* text, const int32_t* capacity) {
        return ReportFitVerdict(&handle, &row, &k, text, capacity);
    });
}

}  // namespace

// An unknown family code gives an empty name, and an empty parameter list below. That makes its
// parameter vectors empty.
std::string familyName(int32_t family) {
    const RegistryFamily* entry = findFamily(family);
    return entry != nullptr ? entry->name : std::string();
}

std::vector<std::string> parameterNames(int32_t family) {
    const RegistryFamily* entry = findFamily(family);
    return entry != nullptr ? entry->parameters : std::vector<std::string>();
}

double cdf(int32_t family, double x, const double* p) { return CdfDist(&family, p, &x); }

double density(int32_t family, double x, const double* p) { return PdfDist(&family, p, &x); }

double quantile(int32_t family, double u, const double* p) { return QuantileDist(&family, p, &u); }

// The verdict is appended only for fits that head elsewhere or that mirror a law. Other fits are
// labelled by family and method alone.
std::string FitView::label() const {
    std::string text = familyName(family) + " " + methodName(method);
    if (headsElsewhere() || mirroredLaw()) text += " " + verdict;
    return text;
}

bool RowView::counts() const {
    const RegistryFamily* entry = findFamily(family);
    return entry != nullptr && entry->counts;
}

// Prefers the first fit of the row's own family that does not head elsewhere, and falls back to
// the first fit. The row must have at least one fit.
const FitView& RowView::ownFit() const {
    for (const FitView& fit : fits) {
        if (fit.family == family && !fit.headsElsewhere()) return fit;
    }
    return fits.front();
}

std::string RowView::label() const { return fits.empty() ? familyName(family) : ownFit().label(); }

// Makes the calls in this order: ReportNew, ReportSample, then for each row ReportRow,
// ReportRowFit with its verdict, and ReportParameterSets. It then fetches the recommendation and
// finally calls ReportFree. A handle below 1 means the library refused the sample.
ReportView makeReport(const std::vector<double>& values, const ReportRequest& request) {
    int32_t options[SIMINPUT_REPORT_OPTIONS] = {};
    options[SIMINPUT_OPTION_RANK] = request.rankKey;
    options[SIMINPUT_OPTION_REPLICATES] = request.replicates;
    options[SIMINPUT_OPTION_SEED] = request.seed;
    options[SIMINPUT_OPTION_THREADS] = 0;
    options[SIMINPUT_OPTION_LOCATION] = request.location;
    options[SIMINPUT_OPTION_KIND] = request.kind;
    options[SIMINPUT_OPTION_ROUNDING] = SIMINPUT_ROUNDING_FIND;
    options[SIMINPUT_OPTION_TRIALS] = request.trials;
    const int32_t n = int32_t(values.size());
    const int32_t none = 0;
    int32_t handle = ReportNew(&n, values.data(), options, &request.givenLocation, &none, nullptr);
    if (handle < 1) throw std::runtime_error("the library refused to fit the sample");

    ReportView view;
    view.rankKey = request.rankKey;
    int32_t facts[SIMINPUT_SAMPLE_COUNTS];
    double summary[SIMINPUT_SAMPLE_VALUES];
    // ReportSample also returns the number of rows the report holds.
    const int32_t rows = ReportSample(&handle, facts, summary);
    view.replicates = facts[SIMINPUT_SAMPLE_REPLICATES];
    view.seed = facts[SIMINPUT_SAMPLE_SEED];
    SampleView& s = view.sample;
    s.n = facts[SIMINPUT_SAMPLE_N];
    s.distinct = facts[SIMINPUT_SAMPLE_DISTINCT];
    s.kind = facts[SIMINPUT_SAMPLE_KIND];
    s.mean = summary[SIMINPUT_SAMPLE_MEAN];
    s.sd = summary[SIMINPUT_SAMPLE_SD];
    s.minimum = summary[SIMINPUT_SAMPLE_MINIMUM];
    s.maximum = summary[SIMINPUT_SAMPLE_MAXIMUM];
    s.resolution = summary[SIMINPUT_SAMPLE_RESOLUTION];
    s.location = summary[SIMINPUT_SAMPLE_LOCATION];

    for (int32_t r = 0; r < rows; ++r) {
        int32_t c[SIMINPUT_ROW_COUNTS];
        double v[SIMINPUT_ROW_VALUES];
        ReportRow(&handle, &r, c, v);
        RowView row;
        row.family = c[SIMINPUT_ROW_FAMILY];
        row.method = c[SIMINPUT_ROW_METHOD];
        row.code = c[SIMINPUT_ROW_CODE];
        row.estimated = c[SIMINPUT_ROW_ESTIMATED];
        row.rank = c[SIMINPUT_ROW_RANK];
        row.requested = c[SIMINPUT_ROW_REQUESTED];
        row.replicates = c[SIMINPUT_ROW_REPLICATES];
        // The family's registered parameter count decides how many cells of each block are read.
        const std::size_t count = parameterNames(row.family).size();
        row.parameters = cells(v + SIMINPUT_ROW_PARAMETERS, count);
        row.se = cells(v + SIMINPUT_ROW_SE, count);
        row.lower = cells(v + SIMINPUT_ROW_LOWER, count);
        row.upper = cells(v + SIMINPUT_ROW_UPPER, count);
        row.logLikelihood = v[SIMINPUT_ROW_LOGLIK];
        row.aic = v[SIMINPUT_ROW_AIC];
        row.bic = v[SIMINPUT_ROW_BIC];
        // Each row carries three statistics and their p-values, stored side by side from the two
        // base offsets.
        for (int k = 0; k < 3; ++k) {
            row.statistics[std::size_t(k)] = v[SIMINPUT_ROW_STATISTICS + k];
            row.pValues[std::size_t(k)] = v[SIMINPUT_ROW_PVALUES + k];
        }
        for (int32_t k = 0; k < c[SIMINPUT_ROW_FITS]; ++k) {
            int32_t fc[SIMINPUT_ROWFIT_COUNTS];
            double fv[SIMINPUT_ROWFIT_VALUES];
            ReportRowFit(&handle, &r, &k, fc, fv);
            FitView fit;
            fit.family = fc[SIMINPUT_ROWFIT_FAMILY];
            fit.method = fc[SIMINPUT_ROWFIT_METHOD];
            fit.code = fc[SIMINPUT_ROWFIT_CODE];
            fit.limit = fc[SIMINPUT_ROWFIT_LIMIT];
            fit.stoppedAt = cells(fv + SIMINPUT_ROWFIT_PARAMETERS, parameterNames(fit.family).size());
            fit.logLikelihood = fv[SIMINPUT_ROWFIT_LOGLIK];
            if (fit.mirroredLaw()) fit.mirrored = cells(fv + SIMINPUT_ROWFIT_MIRRORED, 3);
            fit.verdict = verdictOf(handle, r, k);
            row.fits.push_back(fit);
        }
        // The meaning of the row's code: the verdict of its own family's fit;
        // a law reached only from other families refits by its own fit,
        // whose code is a success ("ok") or says what went wrong.
        const FitView& own = row.ownFit();
        const bool ownFamily = own.family == row.family && !own.headsElsewhere();
        // The row's own verdict is used when its own family's fit exists or when the row's kind is
        // not a success. Otherwise the refit succeeded and the meaning is "ok".
        row.meaning = ownFamily || c[SIMINPUT_ROW_KIND] != SIMINPUT_CODE_SUCCESS ? own.verdict : "ok";
        // Holds replicates × SIMINPUT_MAX_PARAMS cells, all set to NaN first. The library fills
        // them only when there are replicates, and lawOf reads them in the same block layout.
        const int32_t capacity = row.replicates;
        row.parameterSets.assign(std::size_t(capacity) * SIMINPUT_MAX_PARAMS, kNaN);
        if (capacity > 0) ReportParameterSets(&handle, &r, &capacity, row.parameterSets.data());
        view.rows.push_back(std::move(row));
    }
    view.reason = ReportRecommendation(&handle, &view.recommended, &view.rejected, &view.distance);
    view.recommendation = libraryText(
        [&](char* text, const int32_t* capacity) { return ReportRecommendationText(&handle, text, capacity); });
    // The handle is freed only after every read. The view keeps nothing but copies.
    ReportFree(&handle);
    return view;
}

// sortdll sorts the values in place, with lo..hi as inclusive bounds, and carries along a
// permutation. That permutation starts as the identity and is thrown away afterwards. Samples with
// fewer than two values are already sorted.
void sortSample(std::vector<double>& values) {
    if (values.size() < 2) return;
    std::vector<int32_t> perm(values.size());
    for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = int32_t(i);
    int32_t lo = 0;
    int32_t hi = int32_t(values.size()) - 1;
    sortdll(values.data(), &lo, &hi, perm.data());
}

}  // namespace siminput::tool
