// The report exports as a host calls them, the library loaded with dlopen:
// every input ReportNew refuses (-1, no handle used up), every reader's
// answer to a handle it does not hold, a row or fit out of range or a
// capacity too short (-1, its cells untouched), the cells a reader writes
// and no more, and readers of one report on several threads while other
// reports are made and freed, and while it is freed itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/library.h"
#include "siminput.h"

namespace siminput {
namespace {

// Exercises the report exports through function pointers looked up by name in the loaded library,
// judging each reader by what it returns and by which caller cells it changed. Call builds
// ReportNew's arguments from a 60-value sample with one normal ML fit, and each test changes one
// piece of it. Fenced buffers start every cell, plus kFence more past the count, at a per-type
// sentinel: untouched() then shows that a refusing reader wrote nothing, and fenceIntact() shows
// that a reader wrote nothing beyond its cells. readAll collects every reader's output into a
// Snapshot, and the two thread tests compare these against one serial read. Handles are expected
// to rise strictly: a refused call uses none up, and a freed one is never given out again.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Extra cells after each Fenced buffer's count; a reader writing up to eight cells too far changes
// one of them and fails fenceIntact().
constexpr std::size_t kFence = 8;

// The value every Fenced cell starts with; a cell still holding it after a call counts as not
// written, so a reader that happened to write exactly this value would go unseen.
template <class T>
T sentinel();
template <>
double sentinel<double>() {
    return -7.0e77;
}
template <>
int32_t sentinel<int32_t>() {
    return 0x5A5A5A5A;
}
template <>
char sentinel<char>() {
    return 'Z';
}

// Compares bytes, so 0 and -0 differ and a NaN matches only a NaN with the same bits; Snapshot
// needs this because == would make every NaN cell differ from itself.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A caller's output cells followed by a fence, all holding a sentinel.
template <class T>
class Fenced {
public:
    // cells_ holds count + kFence cells; for example Fenced<double>(1) has 9 cells, all -7.0e77,
    // and only cell 0 may be written.
    explicit Fenced(std::size_t count) : count_(count), cells_(count + kFence, sentinel<T>()) {}
    T* data() { return cells_.data(); }
    T& operator[](std::size_t i) { return cells_[i]; }
    // No cell written, fence included.
    bool untouched() const {
        // Checks the first count cells as well as the fence, so it is used only after a call that
        // must refuse.
        return std::all_of(cells_.begin(), cells_.end(), [](const T& v) { return same(v, sentinel<T>()); });
    }
    // No cell past the first `count` written.
    bool fenceIntact() const {
        return std::all_of(cells_.begin() + static_cast<std::ptrdiff_t>(count_), cells_.end(),
                           [](const T& v) { return same(v, sentinel<T>()); });
    }
    // A copy of the first count cells with the fence dropped; readAll appends these to a Snapshot.
    std::vector<T> cells() const { return std::vector<T>(cells_.begin(), cells_.begin() + count_); }

private:
    static bool same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    std::size_t count_;
    std::vector<T> cells_;
};

// Each pointer is resolved once by its export name; loaded() treats any null pointer as a missing
// export.
struct Exports {
    decltype(ReportNew)* reportNew = testlib::exported<decltype(ReportNew)>("ReportNew");
    decltype(ReportFree)* reportFree = testlib::exported<decltype(ReportFree)>("ReportFree");
    decltype(ReportSample)* sample = testlib::exported<decltype(ReportSample)>("ReportSample");
    decltype(ReportRow)* row = testlib::exported<decltype(ReportRow)>("ReportRow");
    decltype(ReportRowFit)* rowFit = testlib::exported<decltype(ReportRowFit)>("ReportRowFit");
    decltype(ReportRecommendation)* recommendation =
        testlib::exported<decltype(ReportRecommendation)>("ReportRecommendation");
    decltype(ReportParameterSets)* parameterSets =
        testlib::exported<decltype(ReportParameterSets)>("ReportParameterSets");
    decltype(ReportFitVerdict)* fitVerdict = testlib::exported<decltype(ReportFitVerdict)>("ReportFitVerdict");
    decltype(ReportRecommendationText)* recommendationText =
        testlib::exported<decltype(ReportRecommendationText)>("ReportRecommendationText");

    bool loaded() const {
        return reportNew && reportFree && sample && row && rowFit && recommendation && parameterSets && fitVerdict &&
               recommendationText;
    }
};

// A function-local static, so the lookup runs on the first call and C++ makes that initialization
// thread-safe for the reader threads that share it.
const Exports& exports() {
    static const Exports loaded;
    return loaded;
}

// 60 values spread like a shifted exponential, and a few fits of it.
std::vector<double> baseSample() {
    std::vector<double> x;
    // Midpoint quantiles of an exponential with scale 2 shifted by 1: i = 0 gives 1 - 2
    // log(119/120) ≈ 1.0167 and i = 59 gives 1 + 2 log 120 ≈ 10.575, so every value is above 1.
    for (int32_t i = 0; i < 60; ++i) x.push_back(1.0 - 2.0 * std::log(1.0 - (i + 0.5) / 60.0));
    return x;
}

struct Call {
    std::vector<double> x = baseSample();
    int32_t options[SIMINPUT_REPORT_OPTIONS] = {SIMINPUT_RANK_AIC,       0, 1, 1, SIMINPUT_LOCATION_AUTO,
                                                SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0};
    // Only looked at in LOCATION_GIVEN mode, as the second test shows by passing a null location
    // outside it.
    double location = 0.0;
    std::vector<std::pair<int32_t, int32_t>> fits;

    Call() { fits.emplace_back(SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML); }

    int32_t make() const {
        int32_t n = static_cast<int32_t>(x.size());
        return makeWith(n, static_cast<int32_t>(fits.size()));
    }
    // n and count are passed as given rather than taken from x and fits, so a test can claim sizes
    // that differ from the buffers.
    int32_t makeWith(int32_t n, int32_t count) const {
        std::vector<int32_t> list;
        for (const auto& pair : fits) {
            list.push_back(pair.first);
            list.push_back(pair.second);
        }
        // Pads the list to at least one family-method pair, so that with no fits list.data() still
        // points at two readable cells.
        list.resize(std::max<std::size_t>(list.size(), 2), 0);
        // A local copy because the export takes a non-const pointer and this method is const.
        double where = location;
        return exports().reportNew(&n, x.data(), options, &where, &count, list.data());
    }
};

class ReportExports : public testlib::LoadedLibrary {
protected:
    void SetUp() override {
        testlib::LoadedLibrary::SetUp();
        // An ASSERT in SetUp stops the test body from running with null pointers.
        ASSERT_TRUE(exports().loaded()) << "a report export is missing";
    }
};

// ---- ReportNew ------------------------------------------------------------------

// Each refused input, changed from a call the library takes: -1 and no
// handle used up (the next report made takes the next handle).
TEST_F(ReportExports, ReportNewRefusesBadInput) {
    const Exports& e = exports();
    struct Case {
        const char* label;
        void (*change)(Call&);
    } cases[] = {
        {"n = 1", [](Call& c) { c.x.resize(1); }},
        {"a NaN value", [](Call& c) { c.x[17] = kNaN; }},
        {"an infinite value", [](Call& c) { c.x[3] = kInf; }},
        {"a value of -inf", [](Call& c) { c.x[59] = -kInf; }},
        {"every value equal", [](Call& c) { std::fill(c.x.begin(), c.x.end(), 2.5); }},
        {"n = 5001", [](Call& c) { c.x.resize(5001, 3.0); }},
        {"rank -1", [](Call& c) { c.options[SIMINPUT_OPTION_RANK] = -1; }},
        {"rank 5", [](Call& c) { c.options[SIMINPUT_OPTION_RANK] = SIMINPUT_RANK_BIC + 1; }},
        {"replicates -1", [](Call& c) { c.options[SIMINPUT_OPTION_REPLICATES] = -1; }},
        {"threads -1", [](Call& c) { c.options[SIMINPUT_OPTION_THREADS] = -1; }},
        {"location mode -1", [](Call& c) { c.options[SIMINPUT_OPTION_LOCATION] = -1; }},
        {"location mode 3", [](Call& c) { c.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN + 1; }},
        {"kind -1", [](Call& c) { c.options[SIMINPUT_OPTION_KIND] = -1; }},
        {"kind 2", [](Call& c) { c.options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS + 1; }},
        {"rounding -1", [](Call& c) { c.options[SIMINPUT_OPTION_ROUNDING] = -1; }},
        {"rounding 2", [](Call& c) { c.options[SIMINPUT_OPTION_ROUNDING] = SIMINPUT_ROUNDING_IGNORE + 1; }},
        {"trials -1", [](Call& c) { c.options[SIMINPUT_OPTION_TRIALS] = -1; }},
        {"given location NaN",
         [](Call& c) {
             c.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
             c.location = kNaN;
         }},
        {"given location -inf",
         [](Call& c) {
             c.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
             c.location = -kInf;
         }},
        {"given location at the smallest value",
         [](Call& c) {
             c.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
             c.location = *std::min_element(c.x.begin(), c.x.end());
         }},
        {"given location above the smallest value",
         [](Call& c) {
             c.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
             // 1.5 lies above the smallest value, about 1.0167, computed in baseSample.
             c.location = 1.5;
         }},
        {"an unknown family", [](Call& c) { c.fits = {{99, SIMINPUT_METHOD_ML}}; }},
        {"family 0", [](Call& c) { c.fits = {{0, SIMINPUT_METHOD_ML}}; }},
        {"an unknown method", [](Call& c) { c.fits = {{SIMINPUT_FAMILY_NORMAL, 9}}; }},
        {"a pair the registry does not hold",
         [](Call& c) { c.fits = {{SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_ML}}; }},
        {"a count pair on continuous values",
         [](Call& c) { c.fits = {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}, {SIMINPUT_FAMILY_POISSON, 1}}; }},
        {"a continuous pair on counts",
         [](Call& c) {
             // Floored values are whole counts, so the refusal comes from the continuous gamma
             // pair, not from the values.
             for (double& v : c.x) v = std::floor(v);
             c.options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS;
             c.fits = {{SIMINPUT_FAMILY_POISSON, 1}, {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML}};
         }},
        {"a pair repeated",
         [](Call& c) {
             c.fits = {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML},
                       {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML},
                       {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}};
         }},
        {"a location-given pair with LOCATION_FREE",
         [](Call& c) {
             c.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_FREE;
             c.fits = {{SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML}};
         }},
        {"a location-given pair in AUTO with a value at 0",
         [](Call& c) {
             c.x[10] = 0.0;
             c.fits = {{SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CML}};
         }},
        {"a location-given pair in AUTO with a negative value",
         [](Call& c) {
             c.x[10] = -3.0;
             c.fits = {{SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CML}};
         }},
        {"counts with a fraction",
         [](Call& c) {
             for (double& v : c.x) v = std::floor(v);
             c.x[5] = 2.5;
             c.options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS;
             // No fits, so the only thing left to refuse is a count value that is not a whole
             // number.
             c.fits = {};
         }},
        {"a negative count",
         [](Call& c) {
             for (double& v : c.x) v = std::floor(v);
             c.x[5] = -1.0;
             c.options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS;
             c.fits = {};
         }},
        {"a count of 2^31",
         [](Call& c) {
             for (double& v : c.x) v = std::floor(v);
             // One more than the largest int32_t, so this count cannot be held as a 32-bit
             // integer.
             c.x[5] = 2147483648.0;
             c.options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS;
             c.fits = {};
         }},
        {"a NaN count",
         [](Call& c) {
             for (double& v : c.x) v = std::floor(v);
             c.x[5] = kNaN;
             c.options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS;
             c.fits = {};
         }},
    };
    // A report made and freed first gives the starting handle; after every refused case the next
    // good call must get exactly last + 1, so a refusal that used up a handle shows as a gap.
    int32_t last = Call().make();
    ASSERT_GT(last, 0);
    ASSERT_TRUE(e.reportFree(&last));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Call call;
        c.change(call);
        EXPECT_EQ(call.make(), -1);
        int32_t next = Call().make();
        // Also shows that the handle just freed is not given out again, since next must exceed it.
        EXPECT_EQ(next, last + 1) << "a refused call used up a handle";
        EXPECT_TRUE(e.reportFree(&next));
        last = next;
    }
}

// The sizes and counts of fits at and beyond their limits, and the cells a
// host need not pass: the list with no fits, the location outside
// LOCATION_GIVEN.
TEST_F(ReportExports, ReportNewTakesSizesAndListsAtTheirLimits) {
    const Exports& e = exports();
    struct Case {
        const char* label;
        int32_t n;
        int32_t fits;
        bool made;
    } cases[] = {
        {"n = 0", 0, 1, false},          {"n = -5", -5, 1, false},          {"n = 4", 4, 1, false},  {"n = 5", 5, 1, true},
        {"n = 5000", 5000, 1, true},     {"fits = -1", 60, -1, false},      {"fits = 65", 60, 65, false},
        {"fits = 64, repeats", 60, 64, false},
    };
    Call call;
    // 5000 values, one per case's largest n; makeWith passes smaller n such as 5 and the library
    // then reads only the first n.
    call.x.resize(5000);
    // Later values repeat the first 60 with a growing offset, e.g. x[60] = x[0] + 0.06, so the
    // extended sample is not all equal.
    for (std::size_t i = 60; i < call.x.size(); ++i) call.x[i] = call.x[i % 60] + 0.001 * static_cast<double>(i);
    // 64 identical pairs: a count of 1 reads only the first pair and is taken, while "fits = 64,
    // repeats" is refused for the repeated pair, as the "a pair repeated" case above is.
    call.fits.assign(64, {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int32_t handle = call.makeWith(c.n, c.fits);
        EXPECT_EQ(handle > 0, c.made) << handle;
        if (handle > 0) {
            EXPECT_TRUE(e.reportFree(&handle));
        }
    }
    // No list read with no fits, no location read outside LOCATION_GIVEN,
    // any seed, and trials ignored for continuous values.
    const std::vector<double> x = baseSample();
    int32_t n = static_cast<int32_t>(x.size());
    int32_t none = 0;
    int32_t options[SIMINPUT_REPORT_OPTIONS] = {SIMINPUT_RANK_KS, 0, -7, 1, SIMINPUT_LOCATION_FREE,
                                                SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_IGNORE, 12};
    // A null location and a null list with a fit count of 0: the call must be taken without
    // reading either.
    int32_t handle = e.reportNew(&n, x.data(), options, nullptr, &none, nullptr);
    EXPECT_GT(handle, 0);
    EXPECT_TRUE(e.reportFree(&handle));
    // A location just below the smallest value is taken.
    Call given;
    given.options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
    // nextafter toward 0 gives the largest double strictly below the smallest value, about 1.0167.
    given.location = std::nextafter(*std::min_element(given.x.begin(), given.x.end()), 0.0);
    given.fits = {{SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML}};
    handle = given.make();
    EXPECT_GT(handle, 0);
    EXPECT_TRUE(e.reportFree(&handle));
}

// ---- The readers ----------------------------------------------------------------

// A report with a bootstrap: rows with fits and parameter sets.
int32_t bootstrappedReport() {
    Call call;
    // 19 bootstrap replicates, which ShortCapacitiesWriteNothing relies on to get a row with at
    // least two parameter sets.
    call.options[SIMINPUT_OPTION_REPLICATES] = 19;
    call.fits = {{SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML},
                 {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML},
                 {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML},
                 {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML}};
    return call.make();
}

// Every reader of a handle that is not live, writing nothing.
void expectRefusedHandle(int32_t handle) {
    // The same counts and values buffers serve all three readers, so untouched() after the third
    // shows that none of them wrote.
    const Exports& e = exports();
    int32_t row = 0;
    int32_t k = 0;
    Fenced<int32_t> counts(SIMINPUT_ROW_COUNTS);
    Fenced<double> values(SIMINPUT_ROW_VALUES);
    EXPECT_EQ(e.sample(&handle, counts.data(), values.data()), -1);
    EXPECT_EQ(e.row(&handle, &row, counts.data(), values.data()), -1);
    EXPECT_EQ(e.rowFit(&handle, &row, &k, counts.data(), values.data()), -1);
    EXPECT_TRUE(counts.untouched());
    EXPECT_TRUE(values.untouched());
    Fenced<int32_t> best(1);
    Fenced<int32_t> rejected(1);
    Fenced<double> distance(1);
    EXPECT_EQ(e.recommendation(&handle, best.data(), rejected.data(), distance.data()), -1);
    EXPECT_TRUE(best.untouched() && rejected.untouched() && distance.untouched());
    int32_t capacity = 100;
    // Four cells per parameter set, as every caller here sizes the sets buffer from its capacity.
    Fenced<double> sets(4 * 100);
    EXPECT_EQ(e.parameterSets(&handle, &row, &capacity, sets.data()), -1);
    EXPECT_TRUE(sets.untouched());
    int32_t room = 1000;
    Fenced<char> text(1000);
    EXPECT_EQ(e.fitVerdict(&handle, &row, &k, text.data(), &room), -1);
    EXPECT_EQ(e.recommendationText(&handle, text.data(), &room), -1);
    EXPECT_TRUE(text.untouched());
    // ReportFree answers false for any handle that is not live.
    EXPECT_FALSE(e.reportFree(&handle));
}

// A handle never made, 0, negative, and one freed (freeing it again is
// false): every reader answers -1 and writes nothing.
TEST_F(ReportExports, ReadersRefuseHandlesThatAreNotLive) {
    const Exports& e = exports();
    int32_t freed = bootstrappedReport();
    ASSERT_GT(freed, 0);
    // None of these was ever made; freed + 1000000 stays out of range because this test makes only
    // two reports.
    for (const int32_t handle : {0, -1, std::numeric_limits<int32_t>::min(), freed + 1000000,
                                 std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE("handle " + std::to_string(handle));
        expectRefusedHandle(handle);
    }
    EXPECT_TRUE(e.reportFree(&freed));
    // A second free of the same handle is false, so a freed handle is not live.
    EXPECT_FALSE(e.reportFree(&freed));
    SCOPED_TRACE("a freed handle");
    expectRefusedHandle(freed);
    int32_t next = bootstrappedReport();
    // The freed handle is not given out again: the next report gets a larger one.
    EXPECT_GT(next, freed) << "a handle given out again";
    EXPECT_TRUE(e.reportFree(&next));
}

// Rows outside 0 ... rows - 1 and fits outside 0 ... fits - 1: -1 with
// nothing written; each reader of a row in range writes its cells and no
// more.
TEST_F(ReportExports, ReadersRefuseRowsAndFitsOutOfRange) {
    const Exports& e = exports();
    int32_t handle = bootstrappedReport();
    ASSERT_GT(handle, 0);
    Fenced<int32_t> sampleCounts(SIMINPUT_SAMPLE_COUNTS);
    Fenced<double> sampleValues(SIMINPUT_SAMPLE_VALUES);
    // ReportSample answers the row count, which bounds the row loops below.
    const int32_t rows = e.sample(&handle, sampleCounts.data(), sampleValues.data());
    ASSERT_GE(rows, 2);
    EXPECT_TRUE(sampleCounts.fenceIntact() && sampleValues.fenceIntact());
    // Below 0, equal to the count, past it and at the int32_t minimum: each must be refused with
    // nothing written.
    for (const int32_t row : {-1, rows, rows + 7, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE("row " + std::to_string(row));
        int32_t k = 0;
        Fenced<int32_t> counts(SIMINPUT_ROW_COUNTS);
        Fenced<double> values(SIMINPUT_ROW_VALUES);
        EXPECT_EQ(e.row(&handle, &row, counts.data(), values.data()), -1);
        EXPECT_EQ(e.rowFit(&handle, &row, &k, counts.data(), values.data()), -1);
        EXPECT_TRUE(counts.untouched() && values.untouched());
        int32_t capacity = 1000;
        Fenced<double> sets(4 * 1000);
        EXPECT_EQ(e.parameterSets(&handle, &row, &capacity, sets.data()), -1);
        EXPECT_TRUE(sets.untouched());
        int32_t room = 1000;
        Fenced<char> text(1000);
        EXPECT_EQ(e.fitVerdict(&handle, &row, &k, text.data(), &room), -1);
        EXPECT_TRUE(text.untouched());
    }
    for (int32_t row = 0; row < rows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        Fenced<int32_t> counts(SIMINPUT_ROW_COUNTS);
        Fenced<double> values(SIMINPUT_ROW_VALUES);
        // ReportRow answers the row's family, which must equal the family cell it writes.
        const int32_t family = e.row(&handle, &row, counts.data(), values.data());
        EXPECT_EQ(family, counts[SIMINPUT_ROW_FAMILY]);
        EXPECT_TRUE(counts.fenceIntact() && values.fenceIntact());
        const int32_t fits = counts[SIMINPUT_ROW_FITS];
        ASSERT_GE(fits, 1);
        // k below 0, equal to the row's fit count and at the int32_t maximum must be refused by
        // both fit readers.
        for (const int32_t k : {-1, fits, std::numeric_limits<int32_t>::max()}) {
            Fenced<int32_t> fitCounts(SIMINPUT_ROWFIT_COUNTS);
            Fenced<double> fitValues(SIMINPUT_ROWFIT_VALUES);
            EXPECT_EQ(e.rowFit(&handle, &row, &k, fitCounts.data(), fitValues.data()), -1) << "k " << k;
            EXPECT_TRUE(fitCounts.untouched() && fitValues.untouched());
            int32_t room = 1000;
            Fenced<char> text(1000);
            EXPECT_EQ(e.fitVerdict(&handle, &row, &k, text.data(), &room), -1) << "k " << k;
            EXPECT_TRUE(text.untouched());
        }
        for (int32_t k = 0; k < fits; ++k) {
            Fenced<int32_t> fitCounts(SIMINPUT_ROWFIT_COUNTS);
            Fenced<double> fitValues(SIMINPUT_ROWFIT_VALUES);
            // Each in-range fit answers its family, matching the family cell it writes.
            EXPECT_EQ(e.rowFit(&handle, &row, &k, fitCounts.data(), fitValues.data()),
                      fitCounts[SIMINPUT_ROWFIT_FAMILY]);
            EXPECT_TRUE(fitCounts.fenceIntact() && fitValues.fenceIntact());
        }
    }
    EXPECT_TRUE(e.reportFree(&handle));
}

// A capacity below what the reader has to write: -1 and nothing written;
// exactly enough: the count, with the cells after them untouched.
TEST_F(ReportExports, ShortCapacitiesWriteNothing) {
    const Exports& e = exports();
    int32_t handle = bootstrappedReport();
    ASSERT_GT(handle, 0);
    int32_t row = 0;
    Fenced<int32_t> counts(SIMINPUT_ROW_COUNTS);
    Fenced<double> values(SIMINPUT_ROW_VALUES);
    ASSERT_GT(e.row(&handle, &row, counts.data(), values.data()), 0);
    // The row's replicate count is the number of parameter sets the reader has to write, so it is
    // the smallest capacity taken.
    const int32_t s = counts[SIMINPUT_ROW_REPLICATES];
    ASSERT_GE(s, 2);
    // Capacity counts sets, not cells: s - 1 is one set short, and zero, negative and minimum
    // capacities are refused too.
    for (const int32_t capacity : {s - 1, 1, 0, -1, std::numeric_limits<int32_t>::min()}) {
        Fenced<double> sets(4 * static_cast<std::size_t>(s));
        int32_t room = capacity;
        EXPECT_EQ(e.parameterSets(&handle, &row, &room, sets.data()), -1) << "capacity " << capacity;
        EXPECT_TRUE(sets.untouched());
    }
    {
        Fenced<double> sets(4 * static_cast<std::size_t>(s));
        // Exactly s sets: the answer is s and the fence stays intact.
        int32_t room = s;
        EXPECT_EQ(e.parameterSets(&handle, &row, &room, sets.data()), s);
        EXPECT_TRUE(sets.fenceIntact());
    }

    // Wraps both text readers behind one signature; the verdict is read for row 0 and fit 0, so
    // both can be checked the same way.
    struct Text {
        const char* label;
        int32_t (*read)(int32_t handle, char* text, int32_t capacity);
    } texts[] = {
        {"ReportFitVerdict",
         [](int32_t h, char* text, int32_t capacity) {
             int32_t r = 0;
             int32_t f = 0;
             return exports().fitVerdict(&h, &r, &f, text, &capacity);
         }},
        {"ReportRecommendationText",
         [](int32_t h, char* text, int32_t capacity) { return exports().recommendationText(&h, text, &capacity); }},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.label);
        std::vector<char> whole(4096, '\0');
        // A 4096-cell buffer holds the whole text; the answer is its length without the
        // terminating NUL, which strlen confirms.
        const int32_t length = t.read(handle, whole.data(), 4096);
        ASSERT_GT(length, 0);
        EXPECT_EQ(std::strlen(whole.data()), static_cast<std::size_t>(length));
        // A capacity equal to the length is refused because the NUL needs one more cell; for a
        // 40-character text, 41 is the least taken.
        for (const int32_t capacity : {length, 1, 0, -5}) {
            Fenced<char> text(static_cast<std::size_t>(length) + 1);
            EXPECT_EQ(t.read(handle, text.data(), capacity), -1) << "capacity " << capacity;
            EXPECT_TRUE(text.untouched());
        }
        Fenced<char> text(static_cast<std::size_t>(length) + 1);
        // With length + 1 cells the text and its NUL fill the buffer exactly and the fence is
        // untouched.
        EXPECT_EQ(t.read(handle, text.data(), length + 1), length);
        EXPECT_TRUE(text.fenceIntact());
        EXPECT_EQ(std::string(text.data()), std::string(whole.data()));
    }
    EXPECT_TRUE(e.reportFree(&handle));
}

// ---- Threads --------------------------------------------------------------------

// Everything the readers give of one report, in one vector of cells.
struct Snapshot {
    std::vector<int32_t> counts;
    std::vector<double> values;
    std::string text;
    // Counts and text must be equal outright, and values must have equal length and match bit for
    // bit through prefixOf.
    bool operator==(const Snapshot& other) const {
        return counts == other.counts && text == other.text && values.size() == other.values.size() &&
               prefixOf(other);
    }
    // What was read is the start of `whole`.
    bool prefixOf(const Snapshot& whole) const {
        // Used on partial reads: a thread that got -1 partway has read the start of the serial
        // report, and each part must be the start of its counterpart.
        return counts.size() <= whole.counts.size() && values.size() <= whole.values.size() &&
               std::equal(counts.begin(), counts.end(), whole.counts.begin()) &&
               std::equal(values.begin(), values.end(), whole.values.begin(),
                          [](double a, double b) { return sameBits(a, b); }) &&
               whole.text.compare(0, text.size(), text) == 0;
    }
};

// The report read through every reader; false as soon as one refuses (the
// report freed meanwhile), after checking that the refusing reader wrote
// nothing, with what was read before in out.
bool readAll(int32_t handle, Snapshot& out) {
    const Exports& e = exports();
    // Reset first, so after a refusal out holds only what was read before it.
    out = Snapshot();
    Fenced<int32_t> sampleCounts(SIMINPUT_SAMPLE_COUNTS);
    Fenced<double> sampleValues(SIMINPUT_SAMPLE_VALUES);
    const int32_t rows = e.sample(&handle, sampleCounts.data(), sampleValues.data());
    if (rows < 0) {
        EXPECT_TRUE(sampleCounts.untouched() && sampleValues.untouched());
        return false;
    }
    auto append = [&](const auto& counts, const auto& values) {
        const auto c = counts.cells();
        const auto v = values.cells();
        out.counts.insert(out.counts.end(), c.begin(), c.end());
        out.values.insert(out.values.end(), v.begin(), v.end());
    };
    append(sampleCounts, sampleValues);
    for (int32_t row = 0; row < rows; ++row) {
        Fenced<int32_t> counts(SIMINPUT_ROW_COUNTS);
        Fenced<double> values(SIMINPUT_ROW_VALUES);
        if (e.row(&handle, &row, counts.data(), values.data()) < 0) {
            EXPECT_TRUE(counts.untouched() && values.untouched());
            return false;
        }
        append(counts, values);
        // Reads every fit the row reports, each followed by its verdict text, so a freed report
        // can refuse at any of these steps.
        for (int32_t k = 0; k < counts[SIMINPUT_ROW_FITS]; ++k) {
            Fenced<int32_t> fitCounts(SIMINPUT_ROWFIT_COUNTS);
            Fenced<double> fitValues(SIMINPUT_ROWFIT_VALUES);
            if (e.rowFit(&handle, &row, &k, fitCounts.data(), fitValues.data()) < 0) {
                EXPECT_TRUE(fitCounts.untouched() && fitValues.untouched());
                return false;
            }
            append(fitCounts, fitValues);
            int32_t room = 256;
            Fenced<char> text(256);
            if (e.fitVerdict(&handle, &row, &k, text.data(), &room) < 0) {
                EXPECT_TRUE(text.untouched());
                return false;
            }
            out.text += std::string(text.data()) + "\n";
        }
        // Exactly the replicate count, the least capacity the reader takes; the answer is pushed
        // into counts so a changed set count also shows as a mismatch.
        int32_t capacity = counts[SIMINPUT_ROW_REPLICATES];
        Fenced<double> sets(4 * static_cast<std::size_t>(capacity));
        const int32_t s = e.parameterSets(&handle, &row, &capacity, sets.data());
        if (s < 0) {
            EXPECT_TRUE(sets.untouched());
            return false;
        }
        out.counts.push_back(s);
        const auto cells = sets.cells();
        out.values.insert(out.values.end(), cells.begin(), cells.end());
    }
    Fenced<int32_t> best(1);
    Fenced<int32_t> rejected(1);
    Fenced<double> distance(1);
    const int32_t reason = e.recommendation(&handle, best.data(), rejected.data(), distance.data());
    if (reason < 0) {
        EXPECT_TRUE(best.untouched() && rejected.untouched() && distance.untouched());
        return false;
    }
    // The reason, best and rejected cells in that order, then the distance as a value.
    out.counts.insert(out.counts.end(), {reason, best[0], rejected[0]});
    out.values.push_back(distance[0]);
    int32_t room = 4096;
    Fenced<char> text(4096);
    if (e.recommendationText(&handle, text.data(), &room) < 0) {
        EXPECT_TRUE(text.untouched());
        return false;
    }
    out.text += text.data();
    return true;
}

// Four threads read one report over and over while another makes and frees
// reports of its own: every read is the serial one, and the handles the
// maker gets rise.
TEST_F(ReportExports, ConcurrentReadersSeeTheSerialReport) {
    const Exports& e = exports();
    int32_t handle = bootstrappedReport();
    ASSERT_GT(handle, 0);
    Snapshot serial;
    // The read before any thread starts is the serial answer every concurrent read must match.
    ASSERT_TRUE(readAll(handle, serial));
    std::atomic<int32_t> mismatches{0};
    std::atomic<int32_t> refusals{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int32_t t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int32_t pass = 0; pass < 40; ++pass) {
                Snapshot read;
                if (!readAll(handle, read)) {
                    ++refusals;
                } else if (!(read == serial)) {
                    ++mismatches;
                }
            }
        });
    }
    std::atomic<int32_t> backwards{0};
    std::thread maker([&] {
        // Starts at the shared report's handle, so the maker's first report must get a larger one.
        int32_t previous = handle;
        while (!stop) {
            Call call;
            call.fits = {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}, {SIMINPUT_FAMILY_EXPONENTIAL, 1}};
            int32_t made = call.make();
            if (made <= previous) ++backwards;
            previous = made;
            Snapshot other;
            // The result is not checked; reading the maker's own report puts more calls alongside
            // the readers.
            readAll(made, other);
            // A failed free of a report just made is counted with the handles that did not rise.
            if (!e.reportFree(&made)) ++backwards;
        }
    });
    for (std::thread& reader : readers) reader.join();
    // Set only after the readers finish, so the maker makes and frees reports for the whole time
    // they read.
    stop = true;
    maker.join();
    EXPECT_EQ(mismatches.load(), 0);
    // The shared report is freed only after every thread has joined, so no reader call may refuse.
    EXPECT_EQ(refusals.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_TRUE(e.reportFree(&handle));
}

// A report freed while four threads read it: each reader call gives either
// the serial answer or -1 with nothing written (what a thread read before
// the first -1 is the start of the serial read), and after the free only -1.
TEST_F(ReportExports, ReadersOfAReportFreedMeanwhileGetItWholeOrNothing) {
    const Exports& e = exports();
    // Five rounds with pauses of 0, 2, 4, 6 and 8 ms move the free to different points in the
    // readers' passes.
    for (int32_t round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int32_t handle = bootstrappedReport();
        ASSERT_GT(handle, 0);
        Snapshot serial;
        ASSERT_TRUE(readAll(handle, serial));
        std::atomic<int32_t> mismatches{0};
        std::atomic<int32_t> started{0};
        std::atomic<bool> freed{false};
        std::atomic<int32_t> readAfterFree{0};
        std::vector<std::thread> readers;
        for (int32_t t = 0; t < 4; ++t) {
            readers.emplace_back([&] {
                ++started;
                for (;;) {
                    // Read before the pass starts: if the free had already happened, a whole read
                    // afterwards means a freed report was still given out.
                    const bool wasFreed = freed;
                    Snapshot read;
                    const bool whole = readAll(handle, read);
                    // Checked even for a partial read, since what came before the first -1 must
                    // still be the start of the serial read.
                    if (!read.prefixOf(serial)) ++mismatches;
                    if (!whole) break;
                    if (wasFreed) ++readAfterFree;
                    if (!(read == serial)) ++mismatches;
                }
            });
        }
        while (started < 4) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * round));
        // A copy goes to ReportFree, so the handle variable the readers share is never passed to
        // it.
        int32_t victim = handle;
        EXPECT_TRUE(e.reportFree(&victim));
        freed = true;
        for (std::thread& reader : readers) reader.join();
        EXPECT_EQ(mismatches.load(), 0);
        EXPECT_EQ(readAfterFree.load(), 0) << "a whole report read after it was freed";
        // Once every reader has stopped, each reader must answer -1 to the freed handle and a
        // second free must be false.
        expectRefusedHandle(handle);
    }
}

}  // namespace
}  // namespace siminput
