// Fuzz target: the report over a sample of up to 64 values with options,
// a location and a list of fits from the bytes, then every reader over rows
// and fits in and out of range.  A report is either refused (-1) or read
// whole with the documented results; handles are freed once.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::report_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    SampleCall call(in);
    // Mostly options in range (a few replicates keep runs short), one in
    // eight anything near it.
    static const int32_t kMost[SIMINPUT_REPORT_OPTIONS] = {4, 3, 9, 2, 2, 1, 1, 3};
    int32_t options[SIMINPUT_REPORT_OPTIONS];
    for (int32_t k = 0; k < SIMINPUT_REPORT_OPTIONS; ++k) {
        options[k] = in.choose(8) == 0 ? in.count(-2, kMost[k] + 2) : in.count(0, kMost[k]);
    }
    const double location = in.real();
    const int32_t fits = in.choose(2) == 0 ? 0 : in.count(-1, 4);
    ExactArray<int32_t> list(fits > 0 ? 2 * fits : 0);
    for (int32_t i = 0; i < list.size(); ++i) list[i] = in.count(-1, 16);
    const int32_t handle = ReportNew(&call.n, call.x.data(), options, &location, &fits, list.data());
    require(handle == -1 || handle >= 1, "ReportNew returns a handle or -1");
    int32_t counts[SIMINPUT_ROW_COUNTS];
    double values[SIMINPUT_ROW_VALUES];
    const int32_t rows = ReportSample(&handle, counts, values);
    require((handle == -1) == (rows == -1), "a refused report has no rows");
    for (int32_t row = -1; row <= rows; ++row) {
        const int32_t family = ReportRow(&handle, &row, counts, values);
        require((row >= 0 && row < rows) == (family >= 1), "a row in range has a family");
        if (family < 1) continue;
        for (int32_t k = -1; k <= counts[SIMINPUT_ROW_FITS]; ++k) {
            int32_t fitCounts[SIMINPUT_ROWFIT_COUNTS];
            double fitValues[SIMINPUT_ROWFIT_VALUES];
            const int32_t fitFamily = ReportRowFit(&handle, &row, &k, fitCounts, fitValues);
            require((k >= 0 && k < counts[SIMINPUT_ROW_FITS]) == (fitFamily >= 1), "a fit in range has a family");
            char text[64];
            const int32_t capacity = in.count(0, 64);
            const int32_t length = ReportFitVerdict(&handle, &row, &k, text, &capacity);
            require(length < capacity, "a verdict fits its capacity or is refused");
        }
        ExactArray<double> sets(4 * counts[SIMINPUT_ROW_REPLICATES]);
        const int32_t capacity = counts[SIMINPUT_ROW_REPLICATES];
        require(ReportParameterSets(&handle, &row, &capacity, sets.data()) == capacity, "every set is returned");
    }
    int32_t chosen = 0, rejected = 0;
    double distance = 0.0;
    const int32_t reason = ReportRecommendation(&handle, &chosen, &rejected, &distance);
    require(reason == -1 || (reason >= SIMINPUT_RECOMMEND_NONE && reason <= SIMINPUT_RECOMMEND_UNTESTED),
            "a documented reason");
    require(reason < 1 || (chosen >= 0 && chosen < rows), "a recommended row is a row");
    require(ReportFree(&handle) == (handle >= 1), "a live report frees once");
    require(!ReportFree(&handle), "a freed report is not live");
}

}  // namespace siminput::fuzz::report_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::report_family::run)
