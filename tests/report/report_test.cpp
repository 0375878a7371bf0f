// The fit report read through its exports: the shipped samples' reports
// against the recorded table (scripts/report_table.py), then the report's
// rules on samples made to show them: the location modes, one row per law,
// rounded data, the number of threads, the recommendation, counts and the
// bootstrap's parameter sets.  Every report made here is also held to the
// rules any report keeps (expectConsistent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/report_table.h"
#include "siminput.h"

namespace siminput {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRejectionLevel = 0.05;

using Pair = std::pair<int32_t, int32_t>;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameBits(const double* a, const double* b, int32_t count) {
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

// a and b agree to `relative`, NaN with NaN and an infinity with itself.
bool close(double a, double b, double relative) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(a - b) <= relative * std::fabs(b);
}

// ---- The registry --------------------------------------------------------------

struct FamilyFacts {
    int32_t cells = 0;
    int32_t kind = 0;
    int32_t location = -1;
};

FamilyFacts familyFacts(int32_t family) {
    for (int32_t i = 0; i < FamilyCount(); ++i) {
        FamilyFacts facts;
        int32_t code = 0;
        if (FamilyInfo(&i, &code, &facts.cells, &facts.kind, &facts.location) == family) return facts;
    }
    ADD_FAILURE() << "family " << family << " is not in the registry";
    return {};
}

struct FitFacts {
    int32_t index = -1;
    int32_t minimum = 0;
    int32_t estimated = 0;
    int32_t flags = 0;
};

FitFacts fitFacts(int32_t family, int32_t method) {
    for (int32_t i = 0; i < FitCount(); ++i) {
        int32_t f = 0;
        int32_t m = 0;
        FitFacts facts;
        FitInfo(&i, &f, &m, &facts.minimum, &facts.estimated, &facts.flags);
        if (f == family && m == method) {
            facts.index = i;
            return facts;
        }
    }
    return {};
}

// ---- Samples -------------------------------------------------------------------

// A sample of data/ as its file lays it out: comment lines starting with
// '#', at most one header line that is not a number, then one value a line.
std::vector<double> readSample(const std::string& file) {
    std::ifstream in(std::string(SIMINPUT_SOURCE_DIR) + "/data/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        try {
            std::size_t used = 0;
            values.push_back(std::stod(line.substr(start), &used));
        } catch (const std::invalid_argument&) {
            EXPECT_TRUE(values.empty()) << "a line that is not a number among the values of " << file;
        }
    }
    return values;
}

// n values of the law drawn by DrawDist on StreamNew(seed, substream).
std::vector<double> draws(int32_t family, std::vector<double> params, int32_t n, int32_t seed,
                          int32_t substream = 0) {
    params.resize(SIMINPUT_MAX_PARAMS, kNaN);
    int32_t stream = StreamNew(&seed, &substream);
    EXPECT_GT(stream, 0);
    std::vector<double> x(static_cast<std::size_t>(n));
    EXPECT_EQ(DrawDist(&stream, &family, params.data(), &n, x.data()), n);
    StreamFree(&stream);
    return x;
}

std::vector<double> roundedTo(std::vector<double> x, double h) {
    for (double& v : x) v = std::round(v / h) * h;
    return x;
}

// 300 values from N(10, 4): the gamma, beta and lognormal fits head to the
// normal law.
std::vector<double> normalSample() { return draws(SIMINPUT_FAMILY_NORMAL, {10.0, 4.0}, 300, 1); }

// 150 values of N(0, 1) then 150 of N(4, 1) from one stream: two modes.
std::vector<double> bimodalSample() {
    int32_t seed = 1;
    int32_t substream = 0;
    int32_t stream = StreamNew(&seed, &substream);
    int32_t half = 150;
    int32_t family = SIMINPUT_FAMILY_NORMAL;
    std::vector<double> x(300);
    const double first[SIMINPUT_MAX_PARAMS] = {0.0, 1.0, kNaN, kNaN};
    const double second[SIMINPUT_MAX_PARAMS] = {4.0, 1.0, kNaN, kNaN};
    EXPECT_EQ(DrawDist(&stream, &family, first, &half, x.data()), half);
    EXPECT_EQ(DrawDist(&stream, &family, second, &half, x.data() + half), half);
    StreamFree(&stream);
    return x;
}

// ---- A report as a host reads it ----------------------------------------------

struct Options {
    int32_t cells[SIMINPUT_REPORT_OPTIONS] = {SIMINPUT_RANK_AIC,       0, 1, 0, SIMINPUT_LOCATION_AUTO,
                                              SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0};
    Options& with(int32_t option, int32_t value) {
        cells[option] = value;
        return *this;
    }
};

struct FitView {
    int32_t counts[SIMINPUT_ROWFIT_COUNTS];
    double values[SIMINPUT_ROWFIT_VALUES];
    std::string verdict;
    Pair pair() const { return {counts[SIMINPUT_ROWFIT_FAMILY], counts[SIMINPUT_ROWFIT_METHOD]}; }
};

struct RowView {
    int32_t counts[SIMINPUT_ROW_COUNTS];
    double values[SIMINPUT_ROW_VALUES];
    std::vector<FitView> fits;
    std::vector<double> sets;
    int32_t setCount = 0;
    int32_t family() const { return counts[SIMINPUT_ROW_FAMILY]; }
    int32_t method() const { return counts[SIMINPUT_ROW_METHOD]; }
    int32_t rank() const { return counts[SIMINPUT_ROW_RANK]; }
    const double* params() const { return values + SIMINPUT_ROW_PARAMETERS; }
    double pvalue(int32_t k) const { return values[SIMINPUT_ROW_PVALUES + k]; }
    bool lists(const Pair& pair) const {
        return std::any_of(fits.begin(), fits.end(), [&](const FitView& fit) { return fit.pair() == pair; });
    }
    const FitView* fit(const Pair& pair) const {
        for (const FitView& f : fits) {
            if (f.pair() == pair) return &f;
        }
        return nullptr;
    }
    bool rejected() const {
        return std::any_of(values + SIMINPUT_ROW_PVALUES, values + SIMINPUT_ROW_PVALUES + 3,
                           [](double p) { return p < kRejectionLevel; });
    }
};

struct ReportView {
    int32_t handle = -1;
    Options options;
    double location = kNaN;
    int32_t counts[SIMINPUT_SAMPLE_COUNTS];
    double values[SIMINPUT_SAMPLE_VALUES];
    std::vector<RowView> rows;
    int32_t reason = -1;
    int32_t best = -1;
    int32_t rejected = -1;
    double distance = kNaN;
    std::string text;

    double resolution() const { return values[SIMINPUT_SAMPLE_RESOLUTION]; }
    // The rows of the family, or of the family and method.
    std::vector<const RowView*> rowsOf(int32_t family, int32_t method = 0) const {
        std::vector<const RowView*> found;
        for (const RowView& row : rows) {
            if (row.family() == family && (method == 0 || row.method() == method)) found.push_back(&row);
        }
        return found;
    }
    bool runs(const Pair& pair) const {
        return std::any_of(rows.begin(), rows.end(), [&](const RowView& row) { return row.lists(pair); });
    }
    std::set<Pair> fitsRun() const {
        std::set<Pair> run;
        for (const RowView& row : rows) {
            for (const FitView& fit : row.fits) run.insert(fit.pair());
        }
        return run;
    }
};

std::string readText(int32_t handle, int32_t row, int32_t k) {
    std::vector<char> text(4096, '\0');
    int32_t capacity = static_cast<int32_t>(text.size());
    const int32_t length = row < 0 ? ReportRecommendationText(&handle, text.data(), &capacity)
                                   : ReportFitVerdict(&handle, &row, &k, text.data(), &capacity);
    EXPECT_GE(length, 0);
    return length < 0 ? std::string() : std::string(text.data(), static_cast<std::size_t>(length));
}

// The whole report through the readers, then freed.  handle -1 where
// ReportNew refused it.
ReportView makeReport(const std::vector<double>& x, const Options& options, double location = 0.0,
                      const std::vector<Pair>& fits = {}) {
    ReportView view;
    view.options = options;
    view.location = location;
    int32_t n = static_cast<int32_t>(x.size());
    int32_t count = static_cast<int32_t>(fits.size());
    std::vector<int32_t> list;
    for (const Pair& pair : fits) {
        list.push_back(pair.first);
        list.push_back(pair.second);
    }
    list.resize(std::max<std::size_t>(list.size(), 2), 0);
    view.handle = ReportNew(&n, x.data(), options.cells, &location, &count, list.data());
    if (view.handle < 1) return view;
    const int32_t handle = view.handle;
    const int32_t rows = ReportSample(&handle, view.counts, view.values);
    EXPECT_GE(rows, 1);
    for (int32_t r = 0; r < rows; ++r) {
        RowView row;
        EXPECT_EQ(ReportRow(&handle, &r, row.counts, row.values), row.counts[SIMINPUT_ROW_FAMILY]);
        for (int32_t k = 0; k < row.counts[SIMINPUT_ROW_FITS]; ++k) {
            FitView fit;
            EXPECT_EQ(ReportRowFit(&handle, &r, &k, fit.counts, fit.values), fit.counts[SIMINPUT_ROWFIT_FAMILY]);
            fit.verdict = readText(handle, r, k);
            row.fits.push_back(fit);
        }
        int32_t capacity = row.counts[SIMINPUT_ROW_REPLICATES];
        row.sets.assign(static_cast<std::size_t>(capacity) * SIMINPUT_MAX_PARAMS + 1, 0.0);
        row.setCount = ReportParameterSets(&handle, &r, &capacity, row.sets.data());
        row.sets.resize(static_cast<std::size_t>(std::max(row.setCount, 0)) * SIMINPUT_MAX_PARAMS);
        view.rows.push_back(std::move(row));
    }
    view.reason = ReportRecommendation(&handle, &view.best, &view.rejected, &view.distance);
    view.text = readText(handle, -1, 0);
    EXPECT_TRUE(ReportFree(&handle));
    return view;
}

double keyOf(const RowView& row, int32_t rank) {
    switch (rank) {
        case SIMINPUT_RANK_KS: return row.values[SIMINPUT_ROW_STATISTICS + 0];
        case SIMINPUT_RANK_AD: return row.values[SIMINPUT_ROW_STATISTICS + 1];
        case SIMINPUT_RANK_CVM: return row.values[SIMINPUT_ROW_STATISTICS + 2];
        case SIMINPUT_RANK_BIC: return row.values[SIMINPUT_ROW_BIC];
        default: return row.values[SIMINPUT_ROW_AIC];
    }
}

// The rules every report keeps, whatever its sample: what it says of the
// sample, ranked rows first in key order, one row per law (family and
// parameter bits), each row's fits in registry order and the fit behind it,
// AIC and BIC from the log-likelihood and the parameters estimated, the
// replicates its bootstrap took, and a recommendation that follows from the
// rows.
void expectConsistent(const ReportView& view, std::vector<double> x) {
    ASSERT_GT(view.handle, 0);
    const int32_t n = static_cast<int32_t>(x.size());
    const int32_t rank = view.options.cells[SIMINPUT_OPTION_RANK];
    const int32_t replicates = view.options.cells[SIMINPUT_OPTION_REPLICATES];
    std::sort(x.begin(), x.end());
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_N], n);
    std::vector<double> distinct = x;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_DISTINCT], static_cast<int32_t>(distinct.size()));
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_KIND], view.options.cells[SIMINPUT_OPTION_KIND]);
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_REPLICATES], replicates);
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_SEED], view.options.cells[SIMINPUT_OPTION_SEED]);
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_RANK], rank);
    EXPECT_EQ(view.values[SIMINPUT_SAMPLE_MINIMUM], x.front());
    EXPECT_EQ(view.values[SIMINPUT_SAMPLE_MAXIMUM], x.back());
    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= n;
    double squares = 0.0;
    for (double v : x) squares += (v - mean) * (v - mean);
    EXPECT_TRUE(close(view.values[SIMINPUT_SAMPLE_MEAN], mean, 1e-13));
    EXPECT_TRUE(close(view.values[SIMINPUT_SAMPLE_SD], std::sqrt(squares / (n - 1)), 1e-12));

    int32_t ranked = 0;
    int32_t lastUnranked = -1;
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        const RowView& row = view.rows[r];
        SCOPED_TRACE("row " + std::to_string(r) + ": family " + std::to_string(row.family()) + ", method " +
                     std::to_string(row.method()));
        const FamilyFacts family = familyFacts(row.family());
        const FitFacts lawFit = fitFacts(row.family(), row.method());
        ASSERT_GE(lawFit.index, 0) << "the row's fit is not in the registry";
        ASSERT_FALSE(row.fits.empty());
        EXPECT_EQ(row.counts[SIMINPUT_ROW_FITS], static_cast<int32_t>(row.fits.size()));
        // Ranked rows first, numbered 1, 2, ... in key order, NaN last.
        if (row.rank() > 0) {
            EXPECT_EQ(row.rank(), ++ranked);
            EXPECT_EQ(ranked, static_cast<int32_t>(r) + 1) << "a ranked row after one that is not";
            if (r > 0) {
                const double before = keyOf(view.rows[r - 1], rank);
                const double key = keyOf(row, rank);
                EXPECT_TRUE(std::isnan(key) || before <= key) << before << " then " << key;
            }
        }
        for (int32_t j = family.cells; j < SIMINPUT_MAX_PARAMS; ++j) {
            EXPECT_TRUE(std::isnan(row.params()[j])) << "cell " << j << " past the family's";
        }
        // The fits in registry order; the row's fit the first whose own
        // family is the law's, else the law's maximum-likelihood fit.
        int32_t previous = -1;
        const FitView* own = nullptr;
        for (const FitView& fit : row.fits) {
            const int32_t index = fitFacts(fit.pair().first, fit.pair().second).index;
            EXPECT_GT(index, previous) << "fits out of registry order";
            previous = index;
            if (own == nullptr && fit.pair().first == row.family()) own = &fit;
            if (row.rank() > 0 && fit.pair().first == row.family()) {
                const int32_t limit = fit.counts[SIMINPUT_ROWFIT_LIMIT];
                EXPECT_TRUE(limit == SIMINPUT_LIMIT_INTERIOR || limit == SIMINPUT_LIMIT_REFUSED)
                    << "a fit that heads elsewhere (" << limit << ") in the row of its own family";
            }
            if (row.rank() > 0 && fit.pair().first != row.family()) {
                EXPECT_EQ(fit.counts[SIMINPUT_ROWFIT_LIMIT], row.family())
                    << "a fit of family " << fit.pair().first << " in a row of another law";
                EXPECT_EQ(fit.verdict, std::string("→ ") + [&] {
                    char name[64];
                    int32_t capacity = 64;
                    const int32_t f = row.family();
                    return FamilyName(&f, name, &capacity) > 0 ? std::string(name) : std::string();
                }());
            }
        }
        EXPECT_EQ(row.method(), own != nullptr ? own->pair().second : SIMINPUT_METHOD_ML);
        if (own != nullptr) {
            EXPECT_EQ(row.counts[SIMINPUT_ROW_CODE], own->counts[SIMINPUT_ROWFIT_CODE]);
            EXPECT_EQ(row.counts[SIMINPUT_ROW_KIND], own->counts[SIMINPUT_ROWFIT_KIND]);
        }
        EXPECT_EQ(row.counts[SIMINPUT_ROW_ESTIMATED], lawFit.estimated);
        const double loglik = row.values[SIMINPUT_ROW_LOGLIK];
        if (!std::isnan(loglik)) {
            const int32_t k = lawFit.estimated;
            EXPECT_TRUE(sameBits(row.values[SIMINPUT_ROW_AIC], 2.0 * k - 2.0 * loglik));
            EXPECT_TRUE(sameBits(row.values[SIMINPUT_ROW_BIC], k * std::log(static_cast<double>(n)) - 2.0 * loglik));
        }
        // The bootstrap: the replicates of the law's fit, for ranked rows.
        int32_t requested = 0;
        if (row.rank() > 0 && replicates > 0) {
            int32_t f = row.family();
            int32_t m = row.method();
            int32_t asked = replicates;
            int32_t size = n;
            requested = GofReplicates(&f, &m, &size, &asked);
        }
        EXPECT_EQ(row.counts[SIMINPUT_ROW_REQUESTED], requested);
        EXPECT_LE(row.counts[SIMINPUT_ROW_REPLICATES], requested);
        EXPECT_EQ(row.setCount, row.counts[SIMINPUT_ROW_REPLICATES]);
        // A fit that stands for no law has a row of its own, after the
        // ranked ones in registry order, without p-values.
        if (row.rank() == 0) {
            EXPECT_EQ(row.fits.size(), 1u);
            const int32_t index = fitFacts(row.fits[0].pair().first, row.fits[0].pair().second).index;
            EXPECT_GT(index, lastUnranked) << "rows that are not ranked out of registry order";
            lastUnranked = index;
            for (int32_t k = 0; k < 3; ++k) EXPECT_TRUE(std::isnan(row.pvalue(k)));
        }
        // No other row stands for the same law.
        if (row.rank() > 0) {
            for (std::size_t s = r + 1; s < view.rows.size(); ++s) {
                const RowView& other = view.rows[s];
                EXPECT_FALSE(other.rank() > 0 && other.family() == row.family() &&
                             sameBits(other.params(), row.params(), family.cells))
                    << "rows " << r << " and " << s << " stand for the same law";
            }
        }
    }

    // The recommendation: among the ranked rows with a finite key whose fit
    // ended at a maximum (and, with a bootstrap, had replicates enough to reject it)
    // the first no test rejects.
    std::vector<int32_t> eligible;
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        const RowView& row = view.rows[r];
        if (row.rank() == 0 || !std::isfinite(keyOf(row, rank))) continue;
        if (row.counts[SIMINPUT_ROW_KIND] != SIMINPUT_CODE_SUCCESS) continue;
        // Below 20 successful replicates the smallest p-value, 1/(1 + S),
        // cannot fall below 0.05: such a row could not be rejected.
        if (replicates > 0 && row.counts[SIMINPUT_ROW_REPLICATES] < 20) continue;
        eligible.push_back(static_cast<int32_t>(r));
    }
    if (view.best >= 0) {
        ASSERT_LT(view.best, static_cast<int32_t>(view.rows.size()));
        EXPECT_EQ(view.rows[static_cast<std::size_t>(view.best)].counts[SIMINPUT_ROW_KIND], SIMINPUT_CODE_SUCCESS);
    }
    if (eligible.empty()) {
        EXPECT_EQ(view.reason, SIMINPUT_RECOMMEND_NONE);
        EXPECT_EQ(view.best, -1);
        EXPECT_EQ(view.rejected, -1);
        EXPECT_TRUE(std::isnan(view.distance));
        return;
    }
    const auto firstPassing = std::find_if(eligible.begin(), eligible.end(), [&](int32_t r) {
        return !view.rows[static_cast<std::size_t>(r)].rejected();
    });
    if (replicates == 0) {
        EXPECT_EQ(view.reason, SIMINPUT_RECOMMEND_UNTESTED);
        EXPECT_EQ(view.best, eligible.front());
        EXPECT_EQ(view.rejected, -1);
        EXPECT_TRUE(std::isnan(view.distance));
    } else if (firstPassing == eligible.begin()) {
        EXPECT_EQ(view.reason, SIMINPUT_RECOMMEND_BEST);
        EXPECT_EQ(view.best, eligible.front());
        EXPECT_EQ(view.rejected, -1);
        EXPECT_TRUE(std::isnan(view.distance));
    } else if (firstPassing != eligible.end()) {
        EXPECT_EQ(view.reason, SIMINPUT_RECOMMEND_NEXT);
        EXPECT_EQ(view.best, *firstPassing);
        EXPECT_EQ(view.rejected, eligible.front());
        EXPECT_TRUE(sameBits(view.distance, keyOf(view.rows[static_cast<std::size_t>(*firstPassing)], rank) -
                                                keyOf(view.rows[static_cast<std::size_t>(eligible.front())], rank)));
    } else {
        EXPECT_EQ(view.reason, SIMINPUT_RECOMMEND_ALL_REJECTED);
        EXPECT_EQ(view.best, eligible.front());
        EXPECT_EQ(view.rejected, eligible.front());
        EXPECT_TRUE(std::isnan(view.distance));
    }
}

// A report that must be made, held to the rules.
ReportView checkedReport(const std::vector<double>& x, const Options& options, double location = 0.0,
                         const std::vector<Pair>& fits = {}) {
    ReportView view = makeReport(x, options, location, fits);
    EXPECT_GT(view.handle, 0) << "ReportNew refused the sample";
    if (view.handle > 0) expectConsistent(view, x);
    return view;
}

// ---- The shipped samples, recorded ----------------------------------------------

}  // namespace

namespace pinned {

void PrintTo(const PinnedCase& c, std::ostream* out) { *out << c.name << " with " << c.replicates << " replicates"; }

}  // namespace pinned

namespace {

class PinnedReport : public ::testing::TestWithParam<pinned::PinnedCase> {};

// Each shipped sample's report (and with a bootstrap of 49 replicates) as
// recorded: the sample's facts, every row in order (its law, the fit behind
// it, its codes, rank and replicates, the fits it lists with their codes
// and FitLimit judgements, its AIC and p-values to 1e-9) and the
// recommendation with its reason and words.
TEST_P(PinnedReport, MatchesTheRecordedReport) {
    const pinned::PinnedCase& expected = GetParam();
    const std::vector<double> x = readSample(expected.file);
    Options options;
    options.with(SIMINPUT_OPTION_KIND, expected.kind)
        .with(SIMINPUT_OPTION_REPLICATES, expected.replicates)
        .with(SIMINPUT_OPTION_SEED, expected.seed);
    const ReportView view = checkedReport(x, options);
    ASSERT_GT(view.handle, 0);

    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_N], expected.n);
    EXPECT_EQ(view.counts[SIMINPUT_SAMPLE_DISTINCT], expected.distinct);
    EXPECT_TRUE(close(view.resolution(), expected.resolution, 0.0)) << view.resolution();
    EXPECT_TRUE(close(view.values[SIMINPUT_SAMPLE_LOCATION], expected.location, 0.0));
    ASSERT_EQ(static_cast<int32_t>(view.rows.size()), expected.rowCount);
    for (int32_t r = 0; r < expected.rowCount; ++r) {
        const pinned::PinnedRow& want = pinned::kPinnedRows[expected.firstRow + r];
        const RowView& row = view.rows[static_cast<std::size_t>(r)];
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(row.family(), want.family);
        EXPECT_EQ(row.method(), want.method);
        EXPECT_EQ(row.counts[SIMINPUT_ROW_CODE], want.code);
        EXPECT_EQ(row.counts[SIMINPUT_ROW_KIND], want.kind);
        EXPECT_EQ(row.counts[SIMINPUT_ROW_ESTIMATED], want.estimated);
        EXPECT_EQ(row.rank(), want.rank);
        EXPECT_EQ(row.counts[SIMINPUT_ROW_REQUESTED], want.requested);
        EXPECT_EQ(row.counts[SIMINPUT_ROW_REPLICATES], want.replicates);
        EXPECT_TRUE(close(row.values[SIMINPUT_ROW_AIC], want.aic, 1e-9))
            << row.values[SIMINPUT_ROW_AIC] << " recorded " << want.aic;
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(close(row.pvalue(k), want.pvalues[k], 1e-9))
                << "p-value " << k << ": " << row.pvalue(k) << " recorded " << want.pvalues[k];
        }
        ASSERT_EQ(static_cast<int32_t>(row.fits.size()), want.fitCount);
        for (int32_t k = 0; k < want.fitCount; ++k) {
            const pinned::ListedFit& fit = pinned::kListedFits[want.firstFit + k];
            const FitView& got = row.fits[static_cast<std::size_t>(k)];
            EXPECT_EQ(got.pair(), Pair(fit.family, fit.method)) << "fit " << k;
            EXPECT_EQ(got.counts[SIMINPUT_ROWFIT_CODE], fit.code) << "fit " << k;
            EXPECT_EQ(got.counts[SIMINPUT_ROWFIT_LIMIT], fit.limit) << "fit " << k;
        }
    }
    EXPECT_EQ(view.reason, expected.reason);
    EXPECT_EQ(view.best, expected.best);
    EXPECT_EQ(view.rejected, expected.rejected);
    EXPECT_TRUE(close(view.distance, expected.distance, 1e-9)) << view.distance;
    EXPECT_EQ(view.text, expected.text);
}

INSTANTIATE_TEST_SUITE_P(ShippedSamples, PinnedReport, ::testing::ValuesIn(pinned::kPinnedCases),
                         [](const ::testing::TestParamInfo<pinned::PinnedCase>& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.param.replicates);
                         });

// ---- The location modes -----------------------------------------------------------

std::vector<double> serviceTimes() { return readSample("service_times.txt"); }

// The location-given fits at 0 run in AUTO when every value is positive, and
// never in FREE nor with a value at or below 0; the sample's location says
// which.  A location-given row keeps its location cell at 0 and counts one
// parameter fewer than its family's cells.
TEST(ReportLocation, AutoRunsTheFitsAtZeroOnlyOnPositiveSamples) {
    struct Case {
        const char* label;
        double firstValue;  // replaces the sample's first value; NaN keeps it
        int32_t mode;
        bool located;
    } cases[] = {
        {"positive, AUTO", kNaN, SIMINPUT_LOCATION_AUTO, true},
        {"positive, FREE", kNaN, SIMINPUT_LOCATION_FREE, false},
        {"a value at 0, AUTO", 0.0, SIMINPUT_LOCATION_AUTO, false},
        {"a negative value, AUTO", -0.5, SIMINPUT_LOCATION_AUTO, false},
        {"a tiny positive value, AUTO", 1e-300, SIMINPUT_LOCATION_AUTO, true},
    };
    const Pair gammaAtZero(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> x = serviceTimes();
        if (!std::isnan(c.firstValue)) x[0] = c.firstValue;
        const ReportView view = checkedReport(x, Options().with(SIMINPUT_OPTION_LOCATION, c.mode));
        ASSERT_GT(view.handle, 0);
        const std::set<Pair> run = view.fitsRun();
        const bool anyGiven = std::any_of(run.begin(), run.end(),
                                          [](const Pair& p) { return p.second == SIMINPUT_METHOD_CML; });
        EXPECT_EQ(anyGiven, c.located);
        EXPECT_EQ(run.count(gammaAtZero) == 1, c.located);
        if (!c.located) {
            EXPECT_TRUE(std::isnan(view.values[SIMINPUT_SAMPLE_LOCATION]));
            continue;
        }
        EXPECT_EQ(view.values[SIMINPUT_SAMPLE_LOCATION], 0.0);
        const auto gamma = view.rowsOf(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML);
        ASSERT_EQ(gamma.size(), 1u);
        EXPECT_GT(gamma[0]->rank(), 0) << "the gamma at location 0 is not ranked";
        for (const RowView& row : view.rows) {
            if (row.method() != SIMINPUT_METHOD_CML) continue;
            const FamilyFacts facts = familyFacts(row.family());
            EXPECT_EQ(row.params()[facts.location], 0.0) << "family " << row.family();
            EXPECT_EQ(row.counts[SIMINPUT_ROW_ESTIMATED], facts.cells - 1) << "family " << row.family();
        }
    }
}

// LOCATION_GIVEN runs the location-given fits at the caller's location and
// the default fits of the families without one, nothing else; every
// location-given row holds that location in its cell, counts its family's
// cells less one in AIC, and its bootstrap gives the location no spread.
TEST(ReportLocation, GivenRunsTheFitsAtTheLocationAndTheFamiliesWithoutOne) {
    std::set<Pair> expected;
    for (int32_t i = 0; i < FitCount(); ++i) {
        int32_t family = 0;
        int32_t method = 0;
        int32_t minimum = 0;
        int32_t estimated = 0;
        int32_t flags = 0;
        FitInfo(&i, &family, &method, &minimum, &estimated, &flags);
        const FamilyFacts facts = familyFacts(family);
        if ((flags & SIMINPUT_FIT_DEFAULT) == 0 || facts.kind != SIMINPUT_KIND_CONTINUOUS) continue;
        if ((flags & SIMINPUT_FIT_LOCATION_GIVEN) != 0 || facts.location < 0) expected.insert({family, method});
    }
    struct Case {
        const char* label;
        double firstValue;
        double location;
        int32_t replicates;
    } cases[] = {
        {"service times at 0.1", kNaN, 0.1, 0},
        {"a value at -0.5, location -1", -0.5, -1.0, 0},
        {"service times at 0.2, bootstrap", kNaN, 0.2, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> x = serviceTimes();
        if (!std::isnan(c.firstValue)) x[0] = c.firstValue;
        const Options options = Options()
                                    .with(SIMINPUT_OPTION_LOCATION, SIMINPUT_LOCATION_GIVEN)
                                    .with(SIMINPUT_OPTION_REPLICATES, c.replicates);
        const ReportView view = checkedReport(x, options, c.location);
        ASSERT_GT(view.handle, 0);
        EXPECT_EQ(view.fitsRun(), expected);
        EXPECT_EQ(view.values[SIMINPUT_SAMPLE_LOCATION], c.location);
        int32_t located = 0;
        for (const RowView& row : view.rows) {
            const FamilyFacts facts = familyFacts(row.family());
            if (row.method() != SIMINPUT_METHOD_CML) continue;
            ++located;
            SCOPED_TRACE("family " + std::to_string(row.family()));
            EXPECT_EQ(row.params()[facts.location], c.location);
            EXPECT_EQ(row.counts[SIMINPUT_ROW_ESTIMATED], facts.cells - 1);
            if (row.rank() > 0) {
                EXPECT_TRUE(sameBits(row.values[SIMINPUT_ROW_AIC],
                                     2.0 * (facts.cells - 1) - 2.0 * row.values[SIMINPUT_ROW_LOGLIK]));
            }
            if (c.replicates == 0 || row.setCount == 0) continue;
            EXPECT_TRUE(std::isnan(row.values[SIMINPUT_ROW_SE + facts.location]));
            EXPECT_TRUE(std::isnan(row.values[SIMINPUT_ROW_LOWER + facts.location]));
            EXPECT_TRUE(std::isnan(row.values[SIMINPUT_ROW_UPPER + facts.location]));
            for (int32_t s = 0; s < row.setCount; ++s) {
                EXPECT_EQ(row.sets[static_cast<std::size_t>(s) * SIMINPUT_MAX_PARAMS + facts.location], c.location);
            }
        }
        EXPECT_EQ(located, 4) << "the exponential, gamma, Weibull and lognormal at the location";
    }
}

// ---- One row per law --------------------------------------------------------------

// Fits that head to the same law stand in one row with that law's
// maximum-likelihood parameters to the bit, listing every one of them, each
// saying where it heads; the row refits by the law's own fit when it is
// listed, by its maximum-likelihood fit when every listed fit comes from
// another family.
TEST(ReportMerging, FitsHeadingToTheNormalShareTheNormalRow) {
    const Pair normalML(SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML);
    const Pair gammaML(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML);
    const Pair betaML(SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML);
    const Pair lognormalML(SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_ML);
    struct Case {
        const char* label;
        std::vector<double> x;
        std::vector<Pair> fits;  // empty: the default set
        std::vector<Pair> heading;
    } cases[] = {
        {"normal sample", normalSample(), {}, {gammaML, betaML, lognormalML}},
        {"bimodal sample", bimodalSample(), {}, {gammaML, lognormalML}},
        {"normal sample, no normal fit listed", normalSample(), {gammaML, betaML, lognormalML},
         {gammaML, betaML, lognormalML}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ReportView view = checkedReport(c.x, Options(), 0.0, c.fits);
        ASSERT_GT(view.handle, 0);
        std::vector<double> sorted = c.x;
        std::sort(sorted.begin(), sorted.end());
        int32_t family = SIMINPUT_FAMILY_NORMAL;
        int32_t method = SIMINPUT_METHOD_ML;
        int32_t n = static_cast<int32_t>(sorted.size());
        double normal[SIMINPUT_MAX_PARAMS] = {kNaN, kNaN, kNaN, kNaN};
        ASSERT_EQ(FitDist(&family, &method, &n, sorted.data(), normal), 1);

        int32_t normalRows = 0;
        const RowView* law = nullptr;
        for (const RowView& row : view.rows) {
            if (row.family() == SIMINPUT_FAMILY_NORMAL && sameBits(row.params(), normal, 2)) {
                ++normalRows;
                law = &row;
            }
        }
        ASSERT_EQ(normalRows, 1) << "rows of the normal law with its maximum-likelihood parameters";
        EXPECT_GT(law->rank(), 0);
        EXPECT_EQ(law->method(), SIMINPUT_METHOD_ML);
        EXPECT_EQ(law->counts[SIMINPUT_ROW_KIND], SIMINPUT_CODE_SUCCESS);
        EXPECT_EQ(law->lists(normalML), c.fits.empty());
        for (const Pair& pair : c.heading) {
            const FitView* fit = law->fit(pair);
            ASSERT_NE(fit, nullptr) << "the fit (" << pair.first << ", " << pair.second << ") is not in the row";
            EXPECT_EQ(fit->counts[SIMINPUT_ROWFIT_LIMIT], SIMINPUT_FAMILY_NORMAL);
            EXPECT_EQ(fit->verdict, "→ normal");
        }
        for (const RowView& row : view.rows) {
            if (&row == law) continue;
            for (const Pair& pair : c.heading) EXPECT_FALSE(row.lists(pair)) << "listed twice";
        }
    }
}

// A fit that stands for no law, heading to a mirrored law, unbounded or
// failed, has a row of its own that is not ranked nor bootstrapped, and
// says why; a mirrored law's row fit holds the gamma fit of the negated
// values.
TEST(ReportMerging, FitsThatStandForNoLawHaveARowEach) {
    const std::vector<double> white = readSample("statecrime_white_percent.txt");
    const std::vector<double> theoph = readSample("theoph_concentration.txt");
    const Pair betaML(SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML);
    const Pair betaSpacing(SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING);
    const Pair gammaML(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML);
    const Pair sbCvM(SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_CVM);
    struct Case {
        const char* label;
        const std::vector<double>& x;
        std::vector<Pair> fits;
        Pair fit;
        int32_t limit;
        const char* verdict;
    } cases[] = {
        {"white percentages, beta ML", white, {betaML, betaSpacing, gammaML}, betaML,
         SIMINPUT_LIMIT_MIRRORED_GAMMA, "→ mirrored gamma"},
        {"white percentages, beta MSP", white, {betaML, betaSpacing, gammaML}, betaSpacing,
         SIMINPUT_LIMIT_MIRRORED_GAMMA, "→ mirrored gamma"},
        {"theophylline, gamma ML", theoph, {gammaML, sbCvM}, gammaML, SIMINPUT_LIMIT_UNBOUNDED,
         "unbounded: location at the minimum"},
        {"theophylline, Johnson SB CvM", theoph, {gammaML, sbCvM}, sbCvM, SIMINPUT_LIMIT_REFUSED,
         "iteration limit reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ReportView view = checkedReport(c.x, Options().with(SIMINPUT_OPTION_REPLICATES, 19), 0.0, c.fits);
        ASSERT_GT(view.handle, 0);
        const RowView* own = nullptr;
        for (const RowView& row : view.rows) {
            if (row.lists(c.fit)) own = &row;
        }
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->rank(), 0);
        EXPECT_EQ(own->counts[SIMINPUT_ROW_REQUESTED], 0);
        EXPECT_EQ(own->setCount, 0);
        const FitView& fit = own->fits[0];
        EXPECT_EQ(fit.counts[SIMINPUT_ROWFIT_LIMIT], c.limit);
        EXPECT_EQ(fit.verdict, c.verdict);
        if (c.limit != SIMINPUT_LIMIT_MIRRORED_GAMMA) {
            for (int32_t j = 0; j < SIMINPUT_MAX_PARAMS; ++j) {
                EXPECT_TRUE(std::isnan(fit.values[SIMINPUT_ROWFIT_MIRRORED + j]));
            }
            continue;
        }
        std::vector<double> negated;
        for (double v : c.x) negated.push_back(-v);
        std::sort(negated.begin(), negated.end());
        int32_t family = SIMINPUT_FAMILY_GAMMA;
        int32_t method = SIMINPUT_METHOD_ML;
        int32_t n = static_cast<int32_t>(negated.size());
        double gamma[SIMINPUT_MAX_PARAMS] = {kNaN, kNaN, kNaN, kNaN};
        ASSERT_GE(FitDist(&family, &method, &n, negated.data(), gamma), 0);
        EXPECT_TRUE(sameBits(fit.values + SIMINPUT_ROWFIT_MIRRORED, gamma, 3));
        EXPECT_TRUE(std::isnan(fit.values[SIMINPUT_ROWFIT_MIRRORED + 3]));
    }
}

// ---- The rank keys ----------------------------------------------------------------

// Rows ranked by each key, ascending: AIC, BIC and the three statistics.
// The exponential ML fit puts its location on the smallest value, so its
// Anderson-Darling statistic is infinite: ranked last by that key and never
// recommended by it.
TEST(ReportRanking, EachKeyOrdersTheRows) {
    const std::vector<Pair> fits = {{SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM},
                                    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM},
                                    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_CVM}};
    std::set<std::vector<int32_t>> orders;
    for (const int32_t rank :
         {SIMINPUT_RANK_AIC, SIMINPUT_RANK_KS, SIMINPUT_RANK_AD, SIMINPUT_RANK_CVM, SIMINPUT_RANK_BIC}) {
        SCOPED_TRACE("rank key " + std::to_string(rank));
        const ReportView view =
            checkedReport(serviceTimes(), Options().with(SIMINPUT_OPTION_RANK, rank), 0.0, fits);
        ASSERT_GT(view.handle, 0);
        ASSERT_EQ(view.rows.size(), fits.size());
        std::vector<int32_t> order;
        for (const RowView& row : view.rows) {
            EXPECT_GT(row.rank(), 0);
            order.push_back(row.family() * 10 + row.method());
        }
        orders.insert(order);
        if (rank == SIMINPUT_RANK_AD) {
            const RowView& last = view.rows.back();
            EXPECT_EQ(last.family(), SIMINPUT_FAMILY_EXPONENTIAL);
            EXPECT_TRUE(std::isinf(keyOf(last, rank)));
        }
    }
    EXPECT_GE(orders.size(), 3u) << "the keys should not all order these fits alike";
}

// ---- Rounded data -----------------------------------------------------------------

// The resolution of recorded values: the largest step of 1, 2, 2.5 and 5
// times a power of ten of which every value is a whole multiple, when there
// are fewer than half as many distinct values as values; none for values
// that are not rounded, for counts, or with ROUNDING_IGNORE.  Only the
// normal fit runs: the resolution does not depend on the fits.
TEST(ReportRounding, FindsTheStepTheValuesWereRecordedTo) {
    const std::vector<double> gamma = draws(SIMINPUT_FAMILY_GAMMA, {0.0, 9.0, 2.0}, 250, 1);
    std::vector<double> offGrid = roundedTo(gamma, 1.0);
    offGrid[7] += 0.3;
    std::vector<double> large = roundedTo(draws(SIMINPUT_FAMILY_GAMMA, {0.0, 9.0, 2000.0}, 250, 2), 1000.0);
    std::vector<double> shifted = roundedTo(draws(SIMINPUT_FAMILY_NORMAL, {-40.0, 25.0}, 250, 3), 0.5);
    struct Case {
        const char* label;
        std::vector<double> x;
        int32_t kind;
        int32_t rounding;
        double resolution;
    } cases[] = {
        {"gamma to whole numbers", roundedTo(gamma, 1.0), SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 1.0},
        {"gamma to halves", roundedTo(gamma, 0.5), SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0.5},
        {"gamma to 2.5", roundedTo(gamma, 2.5), SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 2.5},
        {"whole numbers but one", offGrid, SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0.1},
        {"tens of thousands to thousands", large, SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 1000.0},
        {"negative values to halves", shifted, SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0.5},
        {"many distinct values", serviceTimes(), SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0.0},
        {"whole numbers, ignored", roundedTo(gamma, 1.0), SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_IGNORE, 0.0},
        {"counts", readSample("defects_per_batch_generated.txt"), SIMINPUT_KIND_COUNTS, SIMINPUT_ROUNDING_FIND, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> sorted = c.x;
        std::sort(sorted.begin(), sorted.end());
        const auto distinct = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
        if (c.resolution > 0.0) {
            ASSERT_LT(2 * distinct, static_cast<std::ptrdiff_t>(c.x.size())) << "not rounded enough";
        }
        const std::vector<Pair> fits = {c.kind == SIMINPUT_KIND_COUNTS
                                            ? Pair(SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML)
                                            : Pair(SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML)};
        const Options options =
            Options().with(SIMINPUT_OPTION_KIND, c.kind).with(SIMINPUT_OPTION_ROUNDING, c.rounding);
        const ReportView view = checkedReport(c.x, options, 0.0, fits);
        ASSERT_GT(view.handle, 0);
        EXPECT_TRUE(close(view.resolution(), c.resolution, 1e-15)) << view.resolution();
    }
}

// Values recorded to 0.01, 0.1 or whole numbers that all lie within 5 of 0
// are also whole multiples of 5e9 "to within 1e-9 of a step" (1e-9 of 5e9
// is 5); the resolution is bounded by the smallest step between values, so
// that it is the recording's and every replicate keeps its values apart.
TEST(ReportRounding, ValuesNearZeroKeepTheirRecordingsResolution) {
    struct Case {
        const char* label;
        std::vector<double> x;
        double resolution;
    } cases[] = {
        {"small gamma values to 0.01", roundedTo(draws(SIMINPUT_FAMILY_GAMMA, {0.0, 3.0, 0.02}, 250, 1), 0.01), 0.01},
        {"standard normal to 0.1", roundedTo(draws(SIMINPUT_FAMILY_NORMAL, {0.0, 1.0}, 250, 4), 0.1), 0.1},
        {"gamma within 5 to whole numbers", roundedTo(draws(SIMINPUT_FAMILY_GAMMA, {0.0, 2.0, 0.5}, 250, 1), 1.0),
         1.0},
        {"NIST SmLs02 responses", readSample("nist_smls02_responses.txt"), 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ReportView view =
            checkedReport(c.x, Options().with(SIMINPUT_OPTION_REPLICATES, 19), 0.0,
                          {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}, {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML}});
        ASSERT_GT(view.handle, 0);
        EXPECT_TRUE(close(view.resolution(), c.resolution, 1e-15)) << view.resolution();
        const auto normal = view.rowsOf(SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML);
        ASSERT_EQ(normal.size(), 1u);
        EXPECT_EQ(normal[0]->counts[SIMINPUT_ROW_REPLICATES], 19);
    }
}

// The point of finding the resolution: a gamma law fits whole-number data
// drawn from it, yet tested as exact values every statistic of the recorded
// data is far out (all p-values below 0.05).  Bootstrapped as recorded, each
// replicate rounded to whole numbers before its refit, the test keeps the
// law; replicate 0 is the refit of substream 0's draws rounded.
TEST(ReportRounding, BootstrapTestsTheLawAsRecorded) {
    const std::vector<double> x = roundedTo(draws(SIMINPUT_FAMILY_GAMMA, {0.0, 20.0, 1.0}, 250, 1), 1.0);
    const std::vector<Pair> gammaML = {{SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML}};
    for (const int32_t rounding : {SIMINPUT_ROUNDING_FIND, SIMINPUT_ROUNDING_IGNORE}) {
        SCOPED_TRACE(rounding == SIMINPUT_ROUNDING_FIND ? "as recorded" : "as exact");
        const Options options = Options()
                                    .with(SIMINPUT_OPTION_REPLICATES, 99)
                                    .with(SIMINPUT_OPTION_SEED, 1)
                                    .with(SIMINPUT_OPTION_ROUNDING, rounding);
        const ReportView view = checkedReport(x, options, 0.0, gammaML);
        ASSERT_GT(view.handle, 0);
        ASSERT_EQ(view.rows.size(), 1u);
        const RowView& row = view.rows[0];
        ASSERT_GT(row.rank(), 0);
        ASSERT_EQ(row.counts[SIMINPUT_ROW_REPLICATES], 99);
        const bool recorded = rounding == SIMINPUT_ROUNDING_FIND;
        EXPECT_EQ(view.resolution(), recorded ? 1.0 : 0.0);
        for (int32_t k = 0; k < 3; ++k) {
            if (recorded) {
                EXPECT_GE(row.pvalue(k), kRejectionLevel) << "statistic " << k;
            } else {
                EXPECT_LT(row.pvalue(k), kRejectionLevel) << "statistic " << k;
            }
        }
        EXPECT_EQ(view.reason, recorded ? SIMINPUT_RECOMMEND_BEST : SIMINPUT_RECOMMEND_ALL_REJECTED);

        std::vector<double> first = draws(SIMINPUT_FAMILY_GAMMA, {row.params()[0], row.params()[1], row.params()[2]},
                                          250, 1, 0);
        if (recorded) first = roundedTo(first, 1.0);
        std::sort(first.begin(), first.end());
        int32_t family = SIMINPUT_FAMILY_GAMMA;
        int32_t method = SIMINPUT_METHOD_ML;
        int32_t n = 250;
        double refit[SIMINPUT_MAX_PARAMS] = {0.0, 0.0, 0.0, 0.0};
        ASSERT_GE(FitDist(&family, &method, &n, first.data(), refit), 0);
        EXPECT_TRUE(sameBits(row.sets.data(), refit, 3)) << "replicate 0 is not substream 0's refit";
    }
}

// ---- Threads ----------------------------------------------------------------------

void expectSameReport(const ReportView& a, const ReportView& b) {
    EXPECT_TRUE(std::equal(a.counts, a.counts + SIMINPUT_SAMPLE_COUNTS, b.counts));
    EXPECT_TRUE(sameBits(a.values, b.values, SIMINPUT_SAMPLE_VALUES));
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const RowView& x = a.rows[r];
        const RowView& y = b.rows[r];
        EXPECT_TRUE(std::equal(x.counts, x.counts + SIMINPUT_ROW_COUNTS, y.counts));
        EXPECT_TRUE(sameBits(x.values, y.values, SIMINPUT_ROW_VALUES));
        ASSERT_EQ(x.fits.size(), y.fits.size());
        for (std::size_t k = 0; k < x.fits.size(); ++k) {
            EXPECT_TRUE(std::equal(x.fits[k].counts, x.fits[k].counts + SIMINPUT_ROWFIT_COUNTS, y.fits[k].counts));
            EXPECT_TRUE(sameBits(x.fits[k].values, y.fits[k].values, SIMINPUT_ROWFIT_VALUES));
            EXPECT_EQ(x.fits[k].verdict, y.fits[k].verdict);
        }
        ASSERT_EQ(x.sets.size(), y.sets.size());
        EXPECT_TRUE(sameBits(x.sets.data(), y.sets.data(), static_cast<int32_t>(x.sets.size())));
    }
    EXPECT_EQ(a.reason, b.reason);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.rejected, b.rejected);
    EXPECT_TRUE(sameBits(a.distance, b.distance));
    EXPECT_EQ(a.text, b.text);
}

// The fits and the bootstraps on one thread or on two give the same report
// to the bit: every cell of every row and fit, the parameter sets, the
// recommendation and its words.
TEST(ReportThreads, OneAndTwoThreadsGiveTheSameReport) {
    struct Case {
        const char* label;
        std::vector<double> x;
        int32_t kind;
        std::vector<Pair> fits;
    } cases[] = {
        {"state violent crime rates, every default fit", readSample("statecrime_violent_rate.txt"),
         SIMINPUT_KIND_CONTINUOUS, {}},
        {"whole-number gamma values",
         roundedTo(draws(SIMINPUT_FAMILY_GAMMA, {0.0, 20.0, 1.0}, 250, 1), 1.0),
         SIMINPUT_KIND_CONTINUOUS,
         {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML},
          {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML},
          {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML},
          {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING}}},
        {"defect counts", readSample("defects_per_batch_generated.txt"), SIMINPUT_KIND_COUNTS, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Options options = Options().with(SIMINPUT_OPTION_KIND, c.kind).with(SIMINPUT_OPTION_REPLICATES, 49);
        const ReportView one = checkedReport(c.x, options.with(SIMINPUT_OPTION_THREADS, 1), 0.0, c.fits);
        const ReportView two = checkedReport(c.x, options.with(SIMINPUT_OPTION_THREADS, 2), 0.0, c.fits);
        ASSERT_GT(one.handle, 0);
        ASSERT_GT(two.handle, 0);
        expectSameReport(one, two);
    }
}

// ---- The recommendation -----------------------------------------------------------

// Each reason from a list of fits chosen to give it: the best-ranked law
// kept (BEST), rejected with a worse one kept (NEXT, the distance in the
// rank key's units), every law rejected (ALL_REJECTED, the best-ranked law
// named with the empirical law offered), no law (NONE), no bootstrap
// (UNTESTED).
TEST(ReportRecommendation, EachReasonFromAListOfFits) {
    const std::vector<double> theoph = readSample("theoph_concentration.txt");
    const Pair sbML(SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_ML);
    const Pair normalCvM(SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM);
    struct Case {
        const char* label;
        std::vector<double> x;
        std::vector<Pair> fits;
        int32_t rank;
        int32_t replicates;
        int32_t reason;
        int32_t family;    // of the recommended row, 0 none
        int32_t rejected;  // family of the rejected row, 0 none
        const char* words;
    } cases[] = {
        {"a normal sample, the normal fit", normalSample(), {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}},
         SIMINPUT_RANK_AIC, 49, SIMINPUT_RECOMMEND_BEST, SIMINPUT_FAMILY_NORMAL, 0, "no bootstrap test rejects"},
        {"theophylline, Johnson SB rejected", theoph, {sbML, normalCvM}, SIMINPUT_RANK_AIC, 49,
         SIMINPUT_RECOMMEND_NEXT, SIMINPUT_FAMILY_NORMAL, SIMINPUT_FAMILY_JOHNSON_SB, "AIC units better"},
        {"theophylline by BIC", theoph, {sbML, normalCvM}, SIMINPUT_RANK_BIC, 49, SIMINPUT_RECOMMEND_NEXT,
         SIMINPUT_FAMILY_NORMAL, SIMINPUT_FAMILY_JOHNSON_SB, "BIC units better"},
        {"service times, uniform and exponential", serviceTimes(),
         {{SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_CVM}, {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML}},
         SIMINPUT_RANK_AIC, 49, SIMINPUT_RECOMMEND_ALL_REJECTED, SIMINPUT_FAMILY_EXPONENTIAL,
         SIMINPUT_FAMILY_EXPONENTIAL, "empirical distribution"},
        {"theophylline, the unbounded gamma only", theoph, {{SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML}},
         SIMINPUT_RANK_AIC, 49, SIMINPUT_RECOMMEND_NONE, 0, 0, "Recommendation: none"},
        {"theophylline, no bootstrap", theoph, {sbML, normalCvM}, SIMINPUT_RANK_AIC, 0,
         SIMINPUT_RECOMMEND_UNTESTED, SIMINPUT_FAMILY_JOHNSON_SB, 0, "untested"},
        // With 19 replicates the smallest p-value is 1/20: no test could
        // reject the law, so it is not recommended as if it had passed; 20
        // can.
        {"a normal sample, 19 replicates", normalSample(), {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}},
         SIMINPUT_RANK_AIC, 19, SIMINPUT_RECOMMEND_NONE, 0, 0, "could reject it"},
        {"a normal sample, 20 replicates", normalSample(), {{SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML}},
         SIMINPUT_RANK_AIC, 20, SIMINPUT_RECOMMEND_BEST, SIMINPUT_FAMILY_NORMAL, 0, "no bootstrap test rejects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Options options =
            Options().with(SIMINPUT_OPTION_RANK, c.rank).with(SIMINPUT_OPTION_REPLICATES, c.replicates);
        const ReportView view = checkedReport(c.x, options, 0.0, c.fits);
        ASSERT_GT(view.handle, 0);
        EXPECT_EQ(view.reason, c.reason);
        const auto familyAt = [&](int32_t row) {
            return row < 0 ? 0 : view.rows[static_cast<std::size_t>(row)].family();
        };
        EXPECT_EQ(familyAt(view.best), c.family);
        EXPECT_EQ(familyAt(view.rejected), c.rejected);
        EXPECT_NE(view.text.find(c.words), std::string::npos) << view.text;
        if (c.reason == SIMINPUT_RECOMMEND_NEXT) {
            const RowView& kept = view.rows[static_cast<std::size_t>(view.best)];
            const RowView& dropped = view.rows[static_cast<std::size_t>(view.rejected)];
            EXPECT_TRUE(dropped.rejected());
            EXPECT_FALSE(kept.rejected());
            EXPECT_GT(view.distance, 0.0);
            EXPECT_TRUE(sameBits(view.distance, keyOf(kept, c.rank) - keyOf(dropped, c.rank)));
        }
    }
}

// ---- Counts -----------------------------------------------------------------------

std::vector<double> binomialCounts() { return draws(SIMINPUT_FAMILY_BINOMIAL, {20.0, 0.3}, 200, 1); }

// Counts whose variance is below their mean have no negative binomial
// maximum: the fit heads to the Poisson law, so it stands in the Poisson row
// (the Poisson fit's parameters to the bit) and no negative binomial row is
// made; with the negative binomial fit alone the row refits by the Poisson
// fit.
TEST(ReportCounts, UnderdispersedCountsPutTheNegativeBinomialInThePoissonRow) {
    const std::vector<double> x = binomialCounts();
    const Pair poissonML(SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML);
    const Pair negBinomialML(SIMINPUT_FAMILY_NEG_BINOMIAL, SIMINPUT_METHOD_ML);
    int32_t family = SIMINPUT_FAMILY_POISSON;
    int32_t method = SIMINPUT_METHOD_ML;
    int32_t n = static_cast<int32_t>(x.size());
    double lambda[SIMINPUT_MAX_PARAMS] = {kNaN, kNaN, kNaN, kNaN};
    ASSERT_EQ(FitDist(&family, &method, &n, x.data(), lambda), 1);
    for (const std::vector<Pair>& fits : {std::vector<Pair>{}, std::vector<Pair>{negBinomialML}}) {
        SCOPED_TRACE(fits.empty() ? "every count fit" : "the negative binomial fit alone");
        const Options options =
            Options().with(SIMINPUT_OPTION_KIND, SIMINPUT_KIND_COUNTS).with(SIMINPUT_OPTION_REPLICATES, 19);
        const ReportView view = checkedReport(x, options, 0.0, fits);
        ASSERT_GT(view.handle, 0);
        EXPECT_TRUE(view.rowsOf(SIMINPUT_FAMILY_NEG_BINOMIAL).empty());
        const auto poisson = view.rowsOf(SIMINPUT_FAMILY_POISSON);
        ASSERT_EQ(poisson.size(), 1u);
        const RowView& row = *poisson[0];
        EXPECT_GT(row.rank(), 0);
        EXPECT_EQ(row.method(), SIMINPUT_METHOD_ML);
        EXPECT_EQ(row.counts[SIMINPUT_ROW_CODE], 1);
        EXPECT_TRUE(sameBits(row.params(), lambda, 1));
        EXPECT_EQ(row.lists(poissonML), fits.empty());
        const FitView* nb = row.fit(negBinomialML);
        ASSERT_NE(nb, nullptr);
        EXPECT_EQ(nb->counts[SIMINPUT_ROWFIT_LIMIT], SIMINPUT_FAMILY_POISSON);
        EXPECT_EQ(nb->counts[SIMINPUT_ROWFIT_CODE], -4);
        EXPECT_EQ(nb->verdict, "→ Poisson");
        EXPECT_EQ(row.counts[SIMINPUT_ROW_REPLICATES], 19);
        EXPECT_EQ(view.resolution(), 0.0);
    }
}

// The binomial's number of trials: the largest count by default, the
// caller's when given (p = mean / N to the bit, N not counted in AIC), and a
// failed fit, not ranked, when the caller's is below the largest count.
TEST(ReportCounts, TheBinomialTakesTheTrialsOption) {
    const std::vector<double> x = binomialCounts();
    const double largest = *std::max_element(x.begin(), x.end());
    ASSERT_LT(largest, 20.0);
    struct Case {
        int32_t trials;
        double n;  // the row's N; NaN: the fit fails
    } cases[] = {{0, largest}, {20, 20.0}, {25, 25.0}, {static_cast<int32_t>(largest), largest},
                 {static_cast<int32_t>(largest) - 1, kNaN}};
    for (const Case& c : cases) {
        SCOPED_TRACE("trials " + std::to_string(c.trials));
        const Options options =
            Options().with(SIMINPUT_OPTION_KIND, SIMINPUT_KIND_COUNTS).with(SIMINPUT_OPTION_TRIALS, c.trials);
        const ReportView view = checkedReport(x, options);
        ASSERT_GT(view.handle, 0);
        const auto binomial = view.rowsOf(SIMINPUT_FAMILY_BINOMIAL);
        ASSERT_EQ(binomial.size(), 1u);
        const RowView& row = *binomial[0];
        EXPECT_EQ(row.counts[SIMINPUT_ROW_ESTIMATED], 1);
        if (std::isnan(c.n)) {
            EXPECT_EQ(row.rank(), 0);
            EXPECT_EQ(row.counts[SIMINPUT_ROW_CODE], -1);
            EXPECT_EQ(row.counts[SIMINPUT_ROW_KIND], SIMINPUT_CODE_REFUSED);
            continue;
        }
        int32_t family = SIMINPUT_FAMILY_BINOMIAL;
        int32_t method = SIMINPUT_METHOD_ML;
        int32_t n = static_cast<int32_t>(x.size());
        double p[SIMINPUT_MAX_PARAMS] = {static_cast<double>(c.trials), kNaN, kNaN, kNaN};
        ASSERT_EQ(FitDist(&family, &method, &n, x.data(), p), 1);
        EXPECT_GT(row.rank(), 0);
        EXPECT_EQ(row.params()[0], c.n);
        EXPECT_TRUE(sameBits(row.params(), p, 2));
    }
}

// ---- The bootstrap's parameter sets ---------------------------------------------

// ReportParameterSets: one vector per successful replicate, NaN past the
// family's cells, whose standard deviation (divisor S - 1) is the row's
// standard error; none without a bootstrap.
TEST(ReportParameterSets, AreTheReplicatesBehindTheStandardErrors) {
    const std::vector<Pair> fits = {{SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM},
                                    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML},
                                    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML}};
    for (const int32_t replicates : {0, 29}) {
        SCOPED_TRACE(std::to_string(replicates) + " replicates");
        const ReportView view =
            checkedReport(serviceTimes(), Options().with(SIMINPUT_OPTION_REPLICATES, replicates), 0.0, fits);
        ASSERT_GT(view.handle, 0);
        int32_t checked = 0;
        for (const RowView& row : view.rows) {
            SCOPED_TRACE("family " + std::to_string(row.family()) + ", method " + std::to_string(row.method()));
            const int32_t s = row.counts[SIMINPUT_ROW_REPLICATES];
            EXPECT_EQ(row.setCount, s);
            if (replicates == 0 || row.rank() == 0) {
                EXPECT_EQ(row.setCount, 0);
                continue;
            }
            ASSERT_GE(s, 2);
            ++checked;
            const FamilyFacts facts = familyFacts(row.family());
            const bool located = row.method() == SIMINPUT_METHOD_CML;
            for (int32_t j = 0; j < SIMINPUT_MAX_PARAMS; ++j) {
                double mean = 0.0;
                for (int32_t r = 0; r < s; ++r) mean += row.sets[static_cast<std::size_t>(r) * 4 + j];
                mean /= s;
                double squares = 0.0;
                for (int32_t r = 0; r < s; ++r) {
                    const double d = row.sets[static_cast<std::size_t>(r) * 4 + j] - mean;
                    squares += d * d;
                }
                const double se = row.values[SIMINPUT_ROW_SE + j];
                if (j >= facts.cells) {
                    EXPECT_TRUE(std::isnan(mean)) << "cell " << j << " past the family's";
                    EXPECT_TRUE(std::isnan(se));
                } else if (located && j == facts.location) {
                    EXPECT_TRUE(std::isnan(se));
                } else {
                    EXPECT_TRUE(close(se, std::sqrt(squares / (s - 1)), 1e-12))
                        << "cell " << j << ": " << se << " against " << std::sqrt(squares / (s - 1));
                }
            }
        }
        EXPECT_EQ(checked, replicates == 0 ? 0 : 5) << "rows with a bootstrap (the beta heads to the gamma)";
    }
}

}  // namespace
}  // namespace siminput
