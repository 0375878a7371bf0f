// What a fit's result code means: the tables read from a list of codes,
// where the two minimisers' codes collide; the family and method pairs that
// name no fit; and every fit export run on samples that reach its success and
// failure paths, each code it returns known to its own table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../support/library.h"
#include "families/family_table.h"
#include "fitting/result_codes.h"
#include "siminput.h"

namespace siminput {
namespace {

// One row of the table: a family and method pair, a result code, and the kind and detail that
// FitCodeKind must give for it. Where the kind is not success, detail is the position within its
// kind, counted from 0 (for example L-BFGS-B's -11 gives detail 1 and -14 gives detail 4). An
// unknown code gives detail 0.
struct CodeCase {
    const char* what;
    int32_t family;
    int32_t method;
    int32_t code;
    int32_t kind;
    int32_t detail;
};

// Short aliases that keep each table row on one line. The names themselves are the library's
// constants.
constexpr int32_t kExp = SIMINPUT_FAMILY_EXPONENTIAL;
constexpr int32_t kNor = SIMINPUT_FAMILY_NORMAL;
constexpr int32_t kGam = SIMINPUT_FAMILY_GAMMA;
constexpr int32_t kWei = SIMINPUT_FAMILY_WEIBULL;
constexpr int32_t kTri = SIMINPUT_FAMILY_TRIANGULAR;
constexpr int32_t kBet = SIMINPUT_FAMILY_BETA;
constexpr int32_t kJB = SIMINPUT_FAMILY_JOHNSON_SB;
constexpr int32_t kLN = SIMINPUT_FAMILY_LOGNORMAL;
constexpr int32_t kJU = SIMINPUT_FAMILY_JOHNSON_SU;
constexpr int32_t kML = SIMINPUT_METHOD_ML;
constexpr int32_t kCvM = SIMINPUT_METHOD_CVM;
constexpr int32_t kCooke = SIMINPUT_METHOD_CVM_COOKE;
constexpr int32_t kCML = SIMINPUT_METHOD_CML;
constexpr int32_t kMSP = SIMINPUT_METHOD_SPACING;
constexpr int32_t kPoi = SIMINPUT_FAMILY_POISSON;
constexpr int32_t kGeo = SIMINPUT_FAMILY_GEOMETRIC;
constexpr int32_t kNB = SIMINPUT_FAMILY_NEG_BINOMIAL;
constexpr int32_t kBin = SIMINPUT_FAMILY_BINOMIAL;

// The rows read the detail off the code. L-BFGS-B success is 1 to 1999 with detail equal to the
// code. Its NaN codes -5, -6, -7 give details 0, 1, 2. Its line-search codes give detail -10 -
// code, so -16 gives 6. Conjugate gradients accept 0 to 999 as success and give detail -5 - code
// for their NaN codes, so -1004 gives 999. The same -11 is therefore line-search detail 1 under
// L-BFGS-B but conjugate-gradient detail 6 for the lognormal Cooke fit.
const CodeCase kCases[] = {
    // L-BFGS-B.
    {"first iteration", kNor, kCvM, 1, SIMINPUT_CODE_SUCCESS, 1},
    {"last success", kGam, kML, 1999, SIMINPUT_CODE_SUCCESS, 1999},
    {"2000 is the limit, never a success", kGam, kML, 2000, SIMINPUT_CODE_UNKNOWN, 0},
    {"0 iterations never end an L-BFGS-B fit", kNor, kCvM, 0, SIMINPUT_CODE_UNKNOWN, 0},
    {"refused", kJB, kML, -1, SIMINPUT_CODE_REFUSED, 0},
    {"unusable Cooke end points", kJB, kCvM, -2, SIMINPUT_CODE_UNUSABLE_START, 0},
    {"caller's end points", kTri, kCML, -2, SIMINPUT_CODE_REFUSED, 0},
    {"no -2 for the normal", kNor, kCvM, -2, SIMINPUT_CODE_UNKNOWN, 0},
    {"worse than the start", kLN, kML, -3, SIMINPUT_CODE_WORSE_THAN_START, 0},
    {"iteration limit", kWei, kCvM, -4, SIMINPUT_CODE_ITERATION_LIMIT, 0},
    {"outside the domain", kBet, kCvM, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 0},
    {"NaN after refused bounds", kLN, kCvM, -6, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 1},
    {"NaN at the iteration limit", kLN, kCvM, -7, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 2},
    {"no status -3 ... -5", kGam, kCvM, -8, SIMINPUT_CODE_UNKNOWN, 0},
    {"no status -3 ... -5", kGam, kCvM, -10, SIMINPUT_CODE_UNKNOWN, 0},
    {"step not positive", kTri, kML, -11, SIMINPUT_CODE_LINE_SEARCH_NAN, 1},
    {"step below the smallest", kJB, kML, -14, SIMINPUT_CODE_LINE_SEARCH_NAN, 4},
    {"trials used up", kExp, kCvM, -16, SIMINPUT_CODE_LINE_SEARCH_NAN, 6},
    {"below the last status", kExp, kCvM, -17, SIMINPUT_CODE_UNKNOWN, 0},
    {"raised", kBet, kML, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, 0},
    // Conjugate gradients: the same numbers, other meanings.
    {"convergence in the first iteration", kJU, kML, 0, SIMINPUT_CODE_SUCCESS, 0},
    {"last success", kLN, kCooke, 999, SIMINPUT_CODE_SUCCESS, 999},
    {"beyond 1000 iterations", kLN, kCooke, 1000, SIMINPUT_CODE_UNKNOWN, 0},
    {"no -2", kJU, kCvM, -2, SIMINPUT_CODE_UNKNOWN, 0},
    {"limit", kJU, kCvM, -4, SIMINPUT_CODE_ITERATION_LIMIT, 0},
    {"invalid, or NaN after 0 iterations", kJU, kML, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 0},
    {"NaN after 1 iteration", kJU, kML, -6, SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN, 1},
    {"NaN after 6, a line-search code on L-BFGS-B", kLN, kCooke, -11, SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN, 6},
    {"NaN after 999", kJU, kCvM, -1004, SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN, 999},
    {"beyond 999 iterations", kJU, kCvM, -1005, SIMINPUT_CODE_UNKNOWN, 0},
    {"raised", kJU, kCvM, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, 0},
    // Closed forms and the Weibull shape iteration.
    {"closed form", kExp, kML, 1, SIMINPUT_CODE_SUCCESS, 1},
    {"closed form, never 2", kExp, kML, 2, SIMINPUT_CODE_UNKNOWN, 0},
    {"NaN estimate", kExp, kCML, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 0},
    {"location above the first element", kExp, kCML, -2, SIMINPUT_CODE_REFUSED, 0},
    {"no -2 without a location", kExp, kML, -2, SIMINPUT_CODE_UNKNOWN, 0},
    {"shape search out of tries", kBet, kCML, -4, SIMINPUT_CODE_ITERATION_LIMIT, 0},
    {"no NaN code", kBet, kCML, -5, SIMINPUT_CODE_UNKNOWN, 0},
    {"first pass", kWei, kCML, 0, SIMINPUT_CODE_SUCCESS, 0},
    {"2000 passes", kWei, kCML, -4, SIMINPUT_CODE_ITERATION_LIMIT, 0},
    {"positive codes of the fits started from it", kGam, kCML, 12, SIMINPUT_CODE_SUCCESS, 12},
    // The normal ML closed form.
    {"normal closed form", kNor, kML, 1, SIMINPUT_CODE_SUCCESS, 1},
    {"normal closed form refused", kNor, kML, -1, SIMINPUT_CODE_REFUSED, 0},
    {"normal closed form NaN", kNor, kML, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 0},
    {"normal closed form, never 0", kNor, kML, 0, SIMINPUT_CODE_UNKNOWN, 0},
    // Maximum spacing: L-BFGS-B, and the codes of a failed start.
    {"spacing success", kWei, kMSP, 37, SIMINPUT_CODE_SUCCESS, 37},
    {"spacing, no 0 iterations", kGam, kMSP, 0, SIMINPUT_CODE_UNKNOWN, 0},
    {"spacing worse than the start", kBet, kMSP, -3, SIMINPUT_CODE_WORSE_THAN_START, 0},
    {"spacing line search", kLN, kMSP, -12, SIMINPUT_CODE_LINE_SEARCH_NAN, 2},
    {"spacing NaN at the limit", kGam, kMSP, -7, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 2},
    {"spacing, no -2", kLN, kMSP, -2, SIMINPUT_CODE_UNKNOWN, 0},
    // Counts.
    {"Poisson", kPoi, kML, 1, SIMINPUT_CODE_SUCCESS, 1},
    {"geometric refused", kGeo, kML, -1, SIMINPUT_CODE_REFUSED, 0},
    {"binomial, no NaN code", kBin, kML, -5, SIMINPUT_CODE_UNKNOWN, 0},
    {"binomial, never 2", kBin, kML, 2, SIMINPUT_CODE_UNKNOWN, 0},
    {"negative binomial root at once", kNB, kML, 0, SIMINPUT_CODE_SUCCESS, 0},
    {"negative binomial passes", kNB, kML, 41, SIMINPUT_CODE_SUCCESS, 41},
    {"negative binomial, 1000 passes is the limit", kNB, kML, 1000, SIMINPUT_CODE_UNKNOWN, 0},
    {"no root bracketed", kNB, kML, -2, SIMINPUT_CODE_UNUSABLE_START, 0},
    {"no finite maximum, or out of passes", kNB, kML, -4, SIMINPUT_CODE_ITERATION_LIMIT, 0},
    {"negative binomial raised", kNB, kML, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, 0},
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing row by its
// label and code instead of dumping its bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what << " (code " << c.code << ")"; }

class FitCodeKindTable : public ::testing::TestWithParam<CodeCase> {};

// detail starts at -99 so the test can tell whether FitCodeKind wrote it. Every row expects a
// written value, and that includes the 0 of an unknown code.
TEST_P(FitCodeKindTable, GivesTheKindAndDetail) {
    const CodeCase& c = GetParam();
    int32_t detail = -99;
    // This is the C++ overload, which takes values and a reference. The export checked further
    // down takes pointers.
    EXPECT_EQ(FitCodeKind(c.family, c.method, c.code, detail), c.kind);
    EXPECT_EQ(detail, c.detail);
}

// ValuesIn turns each row of kCases into its own test instance.
INSTANTIATE_TEST_SUITE_P(Codes, FitCodeKindTable, ::testing::ValuesIn(kCases));

// Code 1 is a success in every table, so a NO_FIT result here can only come from the pair. The
// list holds families that lack one method, family and method numbers with no fit, and count or
// symmetric families paired with CvM or spacing.
TEST(FitCodeKind, PairsWithoutAFitAreRefusedWritingNothing) {
    const int32_t pairs[][2] = {
        {SIMINPUT_FAMILY_UNIFORM, kML},  {SIMINPUT_FAMILY_NORMAL, kCML}, {kGam, kCooke}, {kJU, kCML},
        {kJB, kCML},                     {0, kML},                       {16, kML},      {kExp, 0},
        {kExp, 4},                       {kExp, 6},                      {-1, -1},       {kPoi, kCvM},
        {kNor, kMSP},                    {kJU, kMSP},                    {kBin, kMSP},
    };
    for (const auto& pair : pairs) {
        int32_t detail = -99;
        EXPECT_EQ(FitCodeKind(pair[0], pair[1], 1, detail), SIMINPUT_CODE_NO_FIT) << pair[0] << ", " << pair[1];
        // detail still being -99 shows that a refused pair writes nothing.
        EXPECT_EQ(detail, -99);
    }
}

// The exported, pointer-taking FitCodeKind must agree with the C++ overload on every row and must
// leave detail alone for a pair without a fit.
TEST(FitCodeKind, ExportAgreesAndWritesNothingForAMissingFit) {
    using Export = int32_t(const int32_t*, const int32_t*, const int32_t*, int32_t*);
    Export* kind = testlib::exported<Export>("FitCodeKind");
    ASSERT_NE(kind, nullptr);
    for (const CodeCase& c : kCases) {
        int32_t detail = -99;
        EXPECT_EQ(kind(&c.family, &c.method, &c.code, &detail), c.kind) << c.what;
        EXPECT_EQ(detail, c.detail) << c.what;
    }
    const int32_t family = SIMINPUT_FAMILY_UNIFORM;
    const int32_t method = kML;
    const int32_t code = 3;
    int32_t detail = -99;
    EXPECT_EQ(kind(&family, &method, &code, &detail), SIMINPUT_CODE_NO_FIT);
    EXPECT_EQ(detail, -99);
}

// ---------------------------------------------------------------------------
// The fits themselves: whatever a fit returns, its own table knows.

struct FitExport {
    const char* name;
    int32_t family;
    int32_t method;
    int outputs;
    bool location;  // a CML fit: the location (or end points) come first
};

// Each export's name, the pair it belongs to and its signature shape. A wrong outputs count would
// call the export through a mismatched function type.
const FitExport kFits[] = {
    {"FitExpML", kExp, kML, 2, false},
    {"FitExpCML", kExp, kCML, 1, true},
    {"FitExpCvM", kExp, kCvM, 2, false},
    {"FitUniCvM", SIMINPUT_FAMILY_UNIFORM, kCvM, 2, false},
    {"FitNorCvM", kNor, kCvM, 2, false},
    {"FitGamML", kGam, kML, 3, false},
    {"FitGamCvM", kGam, kCvM, 3, false},
    {"FitGamCML", kGam, kCML, 2, true},
    {"FitWeiML", kWei, kML, 3, false},
    {"FitWeiCvM", kWei, kCvM, 3, false},
    {"FitWeiCML", kWei, kCML, 2, true},
    {"FitTriML", kTri, kML, 3, false},
    {"FitTriCvM", kTri, kCvM, 3, false},
    {"FitTriCML", kTri, kCML, 1, true},
    {"FitBetML", kBet, kML, 4, false},
    {"FitBetCvM", kBet, kCvM, 4, false},
    {"FitBetCML", kBet, kCML, 2, true},
    {"FitJBML", kJB, kML, 4, false},
    {"FitJBCvM", kJB, kCvM, 4, false},
    {"FitLNML", kLN, kML, 3, false},
    {"FitLNCvM", kLN, kCvM, 3, false},
    {"FitLNCvM1", kLN, kCooke, 3, false},
    {"FitJUML", kJU, kML, 4, false},
    {"FitJUCvM", kJU, kCvM, 4, false},
    {"FitGamMSP", kGam, kMSP, 3, false},
    {"FitWeiMSP", kWei, kMSP, 3, false},
    {"FitBetMSP", kBet, kMSP, 4, false},
    {"FitLNMSP", kLN, kMSP, 3, false},
};

// Runs the export on x and returns its codes.  The CML fits get the
// locations a careless caller gives: below, at and above the first element
// (the triangular one an upper end above the sample or at the location).
std::vector<int32_t> runFit(const FitExport& fit, const std::vector<double>& x, std::vector<double>& out) {
    // n is taken from the vector, so the empty sample calls each export with n = 0.
    const int32_t n = static_cast<int32_t>(x.size());
    std::vector<int32_t> codes;
    // out is reset to four zeros so that one export's outputs do not carry into the next export's
    // call.
    out.assign(4, 0.0);
    // A fit without a location is called once and yields one code.
    if (!fit.location) {
        using Fit4 = int32_t(const int32_t*, const double*, double*, double*, double*, double*);
        using Fit3 = int32_t(const int32_t*, const double*, double*, double*, double*);
        using Fit2 = int32_t(const int32_t*, const double*, double*, double*);
        if (fit.outputs == 4) {
            codes.push_back(testlib::exported<Fit4>(fit.name)(&n, x.data(), &out[0], &out[1], &out[2], &out[3]));
        } else if (fit.outputs == 3) {
            codes.push_back(testlib::exported<Fit3>(fit.name)(&n, x.data(), &out[0], &out[1], &out[2]));
        } else {
            codes.push_back(testlib::exported<Fit2>(fit.name)(&n, x.data(), &out[0], &out[1]));
        }
        return codes;
    }
    // For the empty sample, 0 and 1 stand in for the first and last elements so that front() and
    // back() are never read on an empty vector.
    const double first = x.empty() ? 0.0 : x.front();
    const double last = x.empty() ? 1.0 : x.back();
    // For the sample 1.3 … 7.9 the locations are 0.3, 1.3 and 1.8: below, at and above the first
    // element.
    for (const double location : {first - 1.0, first, first + 0.5}) {
        const std::string name = fit.name;
        if (name == "FitExpCML") {
            using F = int32_t(const int32_t*, const double*, const double*, double*);
            codes.push_back(testlib::exported<F>(fit.name)(&n, x.data(), &location, &out[0]));
        } else if (name == "FitTriCML") {
            using F = int32_t(const int32_t*, const double*, const double*, const double*, double*);
            // The upper end is either one above the last element or equal to the location, which
            // leaves the triangle no width.
            for (const double upper : {last + 1.0, location}) {
                codes.push_back(testlib::exported<F>(fit.name)(&n, x.data(), &location, &upper, &out[0]));
            }
        } else if (name == "FitBetCML") {
            // A location at the first element, or a range that leaves values
            // outside, costs 2000 slow tries before its -4; the table test
            // reads that code.
            if (location == first) continue;
            using F = int32_t(const int32_t*, const double*, const double*, const double*, double*, double*);
            // With this range, location + range = last + 1, so the interval reaches past the last
            // element.
            const double range = last - location + 1.0;
            codes.push_back(testlib::exported<F>(fit.name)(&n, x.data(), &location, &range, &out[0], &out[1]));
        } else {
            using F = int32_t(const int32_t*, const double*, const double*, double*, double*);
            // out[0] is set to 1.0 before each of the three calls, so no value written for the
            // previous location remains in that cell.
            out[0] = 1.0;
            codes.push_back(testlib::exported<F>(fit.name)(&n, x.data(), &location, &out[0], &out[1]));
        }
    }
    return codes;
}

// Ordinary samples and the kinds of sample that send fits down their failure
// paths (identical values, two clusters, values 1e-12 apart, a NaN, an
// infinity, huge and denormal values, too few values).
std::vector<std::vector<double>> samples() {
    // The fourth sample's digits are kept exactly because the NaN after 15 iterations that its
    // comment names depends on them.
    std::vector<std::vector<double>> s = {
        {1.3, 1.7, 2.2, 2.4, 3.1, 4.6, 7.9},
        {0.1, 0.3, 0.35, 0.6, 0.9},
        {-1.2, -0.4, 0.1, 0.3, 0.8, 1.9, 2.4, 4.0},
        // FitJUML ends on a NaN after 15 conjugate-gradient iterations.
        {-2.4885746916664093, 9.1238522264708539, 9.2797104181093637, 17.746422018269456, 31.03060120117247},
        {2.0, 2.0, 2.0, 2.0, 2.0},
        {1.0, 1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0, 2.0},
        {1.0, 1.0, 1.0, 1.0, 1.0 + 1e-12},
        {1.0, 2.0, NAN, 4.0, 5.0, 6.0},
        {1.0, 2.0, 3.0, 4.0, 5.0, INFINITY},
        {1e300, 2e300, 3e300, 4e300, 5e300, 1.7e308},
        {5e-324, 1e-323, 1.5e-323, 2e-323, 2.5e-323},
        {1.0, 2.0, 4.0},
        {},
    };
    // The values are 60 exponential quantiles of mean 3 at the midpoints (i + 0.5)/60, shifted by
    // 2. They rise from about 2.025 at i = 0 to about 16.36 at i = 59, giving an ordinary positive
    // sample.
    std::vector<double> spread(60);
    for (size_t i = 0; i < spread.size(); ++i) spread[i] = 2.0 - 3.0 * std::log1p(-(i + 0.5) / 60.0);
    s.push_back(spread);
    return s;
}

// Every code of every fit on every sample must map to a real kind in its own table, never UNKNOWN
// or NO_FIT. For a success the detail must be the code itself.
TEST(FitCodeKind, KnowsEveryCodeTheFitsReturn) {
    // dlerror supplies the loader's reason when the library failed to load, so that the failure
    // can be read before any export is looked up.
    ASSERT_NE(testlib::libraryHandle(), nullptr) << dlerror();
    // The set holds each kind at most once. The final loop uses it to check that the samples
    // reached every kind where the two minimisers' codes collide.
    std::set<int32_t> kindsSeen;
    for (const FitExport& fit : kFits) {
        for (const std::vector<double>& x : samples()) {
            std::vector<double> out;
            for (const int32_t code : runFit(fit, x, out)) {
                int32_t detail = 0;
                const int32_t kind = FitCodeKind(fit.family, fit.method, code, detail);
                EXPECT_NE(kind, SIMINPUT_CODE_UNKNOWN) << fit.name << " returned " << code;
                EXPECT_NE(kind, SIMINPUT_CODE_NO_FIT) << fit.name;
                if (kind == SIMINPUT_CODE_SUCCESS) {
                    EXPECT_EQ(detail, code) << fit.name;
                }
                kindsSeen.insert(kind);
            }
        }
    }
    // The samples reach the kinds whose codes collide between the tables.
    for (const int32_t kind : {SIMINPUT_CODE_SUCCESS, SIMINPUT_CODE_REFUSED, SIMINPUT_CODE_UNUSABLE_START,
                               SIMINPUT_CODE_WORSE_THAN_START, SIMINPUT_CODE_ITERATION_LIMIT,
                               SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, SIMINPUT_CODE_LINE_SEARCH_NAN,
                               SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN}) {
        // A std::set count is 0 or 1, so 1 means some fit returned a code of this kind at least
        // once.
        EXPECT_EQ(kindsSeen.count(kind), 1u) << "no fit reached kind " << kind;
    }
}

// Every pair of the interface over the families has a table, and knows the
// codes FitDist returns for it: the samples above and samples of counts
// (over- and under-dispersed, a fraction, beyond the size limit).
TEST(FitCodeKind, KnowsEveryCodeOfEveryFitDistPair) {
    // Count samples are added to the shared ones. The first is over-dispersed, with variance well
    // above its mean, and the second under-dispersed. There are also all zeros, a non-integer 2.5,
    // and 5001 values, one beyond the 5000 limit.
    std::vector<std::vector<double>> xs = samples();
    xs.push_back({0, 0, 1, 0, 7, 2, 0, 12, 1, 0, 3, 0});
    xs.push_back({3, 4, 4, 5, 3, 4, 5, 4});
    xs.push_back({0, 0, 0, 0});
    xs.push_back({1, 2.5, 3});
    xs.push_back(std::vector<double>(5001, 2.0));
    std::set<std::pair<int32_t, int32_t>> seen;
    // Each FitDist pair takes a four-cell parameter vector p. p is zeroed before each call, so a
    // location cell holds 0. detail is reused across calls and is not checked in this loop.
    for (const FitPair& pair : kFitPairs) {
        int32_t detail = 0;
        // Code 1 is used as a probe: no listed pair may lack a table.
        EXPECT_NE(FitCodeKind(pair.family, pair.method, 1, detail), SIMINPUT_CODE_NO_FIT)
            << "family " << pair.family << " method " << pair.method;
        for (const std::vector<double>& x : xs) {
            const int32_t n = static_cast<int32_t>(x.size());
            double p[4] = {0.0, 0.0, 0.0, 0.0};
            const int32_t code = pair.fit(&n, x.data(), p);
            const int32_t kind = FitCodeKind(pair.family, pair.method, code, detail);
            EXPECT_NE(kind, SIMINPUT_CODE_UNKNOWN) << "family " << pair.family << " method " << pair.method
                                                   << " returned " << code;
            // The pair recorded is the family and the code, not the method. A code returned by any
            // method of the family therefore counts.
            seen.insert({pair.family, code});
        }
    }
    // The samples reach the closed forms' NaN and the negative binomial's
    // missing maximum.
    EXPECT_EQ(seen.count({kNor, -5}), 1u);
    EXPECT_EQ(seen.count({kNB, -4}), 1u);
}

}  // namespace
}  // namespace siminput
