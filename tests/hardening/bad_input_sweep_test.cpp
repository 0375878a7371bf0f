// Every export called as a careless host calls it: through a pointer looked up
// in the shared library, with the counts, parameters and samples that real
// users' data produce (empty, negative and huge counts; NaN, infinite, zero,
// negative and huge parameters; unsorted, constant, two-valued, denormal and
// huge samples).  Each case runs under a watchdog, every array is fenced by
// guard cells, and each result is held to what the public header promises.
#include <dlfcn.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hardening/guarded_cells.h"
#include "siminput.h"

namespace siminput::hardening {
namespace {

// Quiet NaN; checks test for it with std::isnan, never with ==, since NaN compares equal to
// nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The value the log-likelihoods return for impossible parameters or samples; checks compare
// against it exactly, and LLDiscrete is held to it as well.
constexpr double kInvalidLL = -1e14;
// An exactly representable fraction that output cells hold before a call; comparing bits with
// sameBits separates an unwritten cell from 0, NaN and the ordinary results.
constexpr double kUntouched = -123456.75;  // what an output cell holds before the call
// Used both as a count that must be refused before any read and as an index far outside every
// array.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
// The code a call returns when an error was raised inside it; fits and FitLimit may return it
// besides their own codes.
constexpr int32_t kRaised = SIMINPUT_RAISED_ERROR;

// What careless hosts put in a parameter cell and in a count cell.
const std::vector<double> kBadValues = {kNaN, kInf, -kInf, 0.0, -2.5, 1e308};
// 5000 is the largest sample the fits and estimators accept and 5001 the first they refuse.
// INT32_MAX is only sent where the export refuses it before reading, since its sample has no
// cells.
const std::vector<int32_t> kCounts = {0, -1, 1, 5000, 5001, kIntMax};

void* library() {
    // The handle is a function-local static, so dlopen runs once, on the first call. RTLD_NOW
    // resolves every symbol at load time, and a null handle fails the test before any case runs.
    static void* handle = dlopen(SIMINPUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The export of that name, typed as the public header declares it.
template <class Function>
Function* symbol(const char* name) {
    // The cast uses the exact type of the header's declaration, so the compiler checks every call
    // through the pointer against the header. The pointer itself is checked for null only at the
    // start of the test.
    return reinterpret_cast<Function*>(dlsym(library(), name));
}
// ::name gives decltype the header's declaration and #name gives dlsym the same spelling as a
// string, so the two cannot disagree.
#define SIMINPUT_SYMBOL(name) symbol<decltype(::name)>(#name)

std::string show(double v) {
    char text[32];
    // %.6g fits any double in 32 chars, including nan and inf, and keeps labels short.
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string show(const std::vector<double>& values) {
    std::string text = "(";
    // Prints "(a, b, c)"; an empty vector prints "()".
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + show(values[i]);
    return text + ")";
}

// Compares all eight bytes, so -0.0 differs from 0.0 and a NaN matches a NaN with the same bits.
// == can do neither, which is why unwritten cells are recognised with this.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool anyNaN(const std::vector<double>& v) {
    return std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
}
bool allFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// One row of the sweep: the export it counts toward for coverage, a label that joins the name in
// traces and in the open-failure list, and a closure that owns copies of all it needs and runs
// later.
struct Case {
    std::string exportName;
    std::string label;
    std::function<void()> run;
};
using Table = std::vector<Case>;

// Cases known to fail, each with the reason.  They still run, but their
// failed expectations are held back so the suite stays usable until the
// library is mended; one that stops failing must be taken off the list.
const std::map<std::string, const char*> kOpenFailures = {
};

// ---- Samples ----------------------------------------------------------------

// n distinct ascending values above 1, shaped like exponential service times.
std::vector<double> sortedSample(int32_t n) {
    std::vector<double> x(n);
    // Midpoint quantiles of an exponential of mean 2, shifted by 1: strictly ascending and above
    // 1. For n = 20 they run from about 1.05 to 8.38; for n = 5000 the last is about 19.4, which
    // several bounds below depend on.
    for (int32_t i = 0; i < n; ++i) x[i] = 1.0 + 2.0 * -std::log1p(-(i + 0.5) / n);
    return x;
}

// n ascending values strictly inside (0, 1).
std::vector<double> unitSample(int32_t n) {
    std::vector<double> x(n);
    // Midpoints of n equal cells of (0, 1): n = 4 gives 0.125, 0.375, 0.625 and 0.875; none
    // touches 0 or 1.
    for (int32_t i = 0; i < n; ++i) x[i] = (i + 0.5) / n;
    return x;
}

// A labelled sample. ordinary marks data whose results the checks may hold to the valid-case
// promises; every other kind is held only to refusals and memory.
struct SampleKind {
    std::string label;
    std::vector<double> values;
    bool ordinary;  // ascending, finite and of the kind a valid data set has
};

// The samples of 20 values a careless host sends, built around `sorted`.
std::vector<SampleKind> sampleKinds(const std::vector<double>& sorted) {
    // n is the length of the sorted sample; each derived kind has the same length, so one count
    // (20 where called) serves them all.
    const std::size_t n = sorted.size();
    std::vector<SampleKind> kinds;
    kinds.push_back({"sorted", sorted, true});
    std::vector<double> unsorted(sorted.rbegin(), sorted.rend());
    // Reversed, then rotated left by n/3 (6 for 20 values): it starts at the fourteenth smallest
    // value and is neither ascending nor descending.
    std::rotate(unsorted.begin(), unsorted.begin() + n / 3, unsorted.end());
    kinds.push_back({"unsorted", unsorted, false});
    // Every cell holds the middle value; fits that need spread document a code for this kind.
    kinds.push_back({"constant", std::vector<double>(n, sorted[n / 2]), false});
    std::vector<double> two(n, sorted[n / 4]);
    // First half at sorted[n/4], second half at sorted[3n/4]: for 20 values, ten copies of the
    // sixth smallest and ten of the sixteenth.
    std::fill(two.begin() + n / 2, two.end(), sorted[3 * n / 4]);
    kinds.push_back({"two-valued", two, false});
    std::vector<double> denormal(n), huge(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Multiples of the smallest subnormal, 1 to n of them, so each value is positive and
        // subnormal.
        denormal[i] = std::numeric_limits<double>::denorm_min() * static_cast<double>(i + 1);
        // Values up to 1e307 × n / 2, that is 1e308 for 20, so sums and squares overflow.
        huge[i] = 1e307 * static_cast<double>(i + 1) / 2.0;
    }
    // The largest double replaces the last value, so the sample stays ascending.
    huge[n - 1] = std::numeric_limits<double>::max();
    kinds.push_back({"denormal", denormal, false});
    kinds.push_back({"huge", huge, false});
    std::vector<double> withNaN = sorted, withInf = sorted, withMinusInf = sorted;
    // NaN in the middle, +inf at the end (still ascending) and -inf at the start; each is the
    // sorted sample with one cell changed.
    withNaN[n / 2] = kNaN;
    withInf[n - 1] = kInf;
    withMinusInf[0] = -kInf;
    kinds.push_back({"with NaN", withNaN, false});
    kinds.push_back({"with +inf", withInf, false});
    kinds.push_back({"with -inf", withMinusInf, false});
    return kinds;
}

// The sample that goes with a count: n values for 1 <= n <= 5001, none
// otherwise (n <= 0 must read nothing, and INT32_MAX is only sent to exports
// that refuse it before reading).
std::vector<double> countSample(int32_t n, const std::function<std::vector<double>(int32_t)>& make) {
    // An empty vector for n <= 0 and n > 5001 gives Cells without cells, so any read of the sample
    // meets a guard; the cap keeps huge counts from building huge samples.
    return n >= 1 && n <= 5001 ? make(n) : std::vector<double>{};
}

using CellList = std::vector<std::unique_ptr<Cells<double>>>;

CellList cellsOf(const std::vector<double>& values) {
    CellList cells;
    // Each scalar gets its own guarded block, so an access one cell past a parameter hits that
    // block's guard instead of landing on the next parameter.
    for (double v : values) cells.push_back(std::make_unique<Cells<double>>(std::vector<double>{v}));
    return cells;
}

std::vector<double*> pointers(CellList& cells) {
    std::vector<double*> p;
    // The pointers stay valid while cells lives; the unique_ptrs keep each block in place when the
    // vector grows.
    for (auto& c : cells) p.push_back(c->data());
    return p;
}

std::vector<double> valuesOf(const CellList& cells) {
    std::vector<double> v;
    // current()[0] is the cell's value as the call left it.
    for (const auto& c : cells) v.push_back(c->current()[0]);
    return v;
}

void expectIntact(CellList& cells, const char* what) {
    // The message names the cell's position, so a failure shows which argument was overrun.
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(cells[i]->guardsIntact()) << what << " cell " << i;
}

template <class T>
void expectIntact(Cells<T>& cells, const char* what) {
    // The same guard check for a single array.
    EXPECT_TRUE(cells.guardsIntact()) << what << ": a cell outside the array was written";
}

// ---- Exports whose arguments are all scalar doubles ----------------------------

using ScalarCheck = std::function<void(const std::vector<double>& p, double r)>;

template <class R, class... A, std::size_t... I>
double callScalars(R (*f)(A...), std::vector<double*>& p, std::index_sequence<I...>) {
    return static_cast<double>(f(p[I]...));
}

template <class R, class... A>
void addScalarCase(Table& table, const char* name, R (*f)(A...), std::vector<double> p, int calls, ScalarCheck check) {
    // The closure keeps copies of p, f and check; the cells are built inside it, so every run
    // starts from fresh guards and from the values in p.
    table.push_back({name, show(p), [=] {
                         CellList cells = cellsOf(p);
                         std::vector<double*> args = pointers(cells);
                         // Repeated calls draw new variates each time: 50 for valid parameters, 3
                         // for bad ones. The check sees the requested values, not the cells.
                         for (int c = 0; c < calls; ++c)
                             check(p, callScalars(f, args, std::index_sequence_for<A...>{}));
                         expectIntact(cells, "parameter");
                         // Every parameter is passed by pointer and must only be read.
                         for (auto& cell : cells) EXPECT_TRUE(cell->unchanged()) << "a parameter cell was written";
                     }});
}

// The valid parameters with `valid`, then every position in turn given each
// bad value with `bad`.
template <class R, class... A>
void sweepScalars(Table& table, const char* name, R (*f)(A...), const std::vector<double>& validParams,
                  ScalarCheck valid, ScalarCheck bad) {
    // One valid case, then one case per position and bad value: for UnifMT's two parameters, 1 + 2
    // × 6 = 13 cases.
    addScalarCase(table, name, f, validParams, 50, valid);
    for (std::size_t i = 0; i < validParams.size(); ++i) {
        for (double v : kBadValues) {
            std::vector<double> p = validParams;
            p[i] = v;
            // The other positions keep their valid values, so each case isolates one bad
            // parameter.
            addScalarCase(table, name, f, p, 3, bad);
        }
    }
}

ScalarCheck within(double lo, double hi) {
    // NaN fails because both comparisons are false for it; an infinity passes only where lo or hi
    // is itself infinite.
    return [=](const std::vector<double>&, double r) { EXPECT_TRUE(r >= lo && r <= hi) << r; };
}

ScalarCheck anything() {
    // Leaves only the guard and unchanged-parameter checks.
    return [](const std::vector<double>&, double) {};
}

// ---- Shared engine and variates -------------------------------------------------

void addEngineCases(Table& table) {
    auto* iniciaMT = SIMINPUT_SYMBOL(IniciaMT);
    auto* ranMT = SIMINPUT_SYMBOL(RanMT);
    // IniciaMT must always return true.
    table.push_back({"IniciaMT", "()", [=] { EXPECT_TRUE(iniciaMT()); }});
    table.push_back({"RanMT", "()", [=] {
                         for (int i = 0; i < 1000; ++i) {
                             const double u = ranMT();
                             // ASSERT ends this case at the first draw outside [0, 1); 1000 draws
                             // give a wide look at the shared engine.
                             ASSERT_TRUE(u >= 0.0 && u < 1.0) << u;
                         }
                     }});
    // With bounds 1 and 3 every draw lies in [1, 3]; bad bounds are held only to memory.
    sweepScalars(table, "UnifMT", SIMINPUT_SYMBOL(UnifMT), {1.0, 3.0}, within(1.0, 3.0), anything());
}

// The continuous variates: valid parameters drawn 50 times and held to a range, and every position
// given each bad value.
void addContinuousCases(Table& table) {
    // [0, +inf]: NaN and negative results fail.
    const ScalarCheck nonNegative = within(0.0, kInf);
    sweepScalars(table, "ExpoMT", SIMINPUT_SYMBOL(ExpoMT), {2.0}, nonNegative, anything());
    // A band of 40 around the mean for the valid call; only a NaN or a wild result leaves it.
    sweepScalars(table, "NormMT", SIMINPUT_SYMBOL(NormMT), {0.0, 1.0}, within(-40.0, 40.0), anything());

    // The gamma returns its scale for a non-positive shape and NaN for a shape
    // it cannot handle (NaN, infinite, or so large its constants overflow).
    auto* gammMT = SIMINPUT_SYMBOL(GammMT);
    // For a bad shape: non-positive ones (0, -2.5, -inf) must return the scale bit for bit, and
    // NaN, +inf or 1e308 must return NaN. A bad scale is held only to memory.
    sweepScalars(table, "GammMT", gammMT, {2.0, 3.0}, nonNegative, [](const std::vector<double>& p, double r) {
        if (p[0] <= 0.0) {
            EXPECT_TRUE(sameBits(r, p[1])) << r;
        } else if (std::isnan(p[0]) || std::isinf(p[0]) || p[0] == 1e308) {
            EXPECT_TRUE(std::isnan(r)) << r;
        }
    });
    // Valid but extreme shapes (1e-3, 1e-300, 1e6) and a scale of 1e300 must still give
    // non-negative, non-NaN draws 50 times each.
    for (const std::vector<double>& p : {std::vector<double>{1e-3, 1.0}, {1e-300, 1.0}, {1e6, 1.0}, {0.5, 1e300}}) {
        addScalarCase(table, "GammMT", gammMT, p, 50, nonNegative);
    }
    // A subnormal shape of 1e-310 must give NaN on each of three calls.
    addScalarCase(table, "GammMT", gammMT, {1e-310, 1.0}, 3,
                  [](const std::vector<double>&, double r) { EXPECT_TRUE(std::isnan(r)) << r; });

    auto* betaMT = SIMINPUT_SYMBOL(BetaMT);
    sweepScalars(table, "BetaMT", betaMT, {2.0, 3.0}, within(0.0, 1.0), [](const std::vector<double>& p, double r) {
        // The result is held to [0, 1] only when both shapes are finite and not 1e308; 0 and -2.5
        // are among those held.
        if (!anyNaN(p) && std::isfinite(p[0]) && std::isfinite(p[1]) && p[0] != 1e308 && p[1] != 1e308) {
            EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;  // a non-positive shape enters as a gamma variate of 1
        }
    });
    // Tiny, lopsided and small shapes; every draw must still fall in [0, 1].
    for (const std::vector<double>& p : {std::vector<double>{1e-3, 1e-3}, {1e5, 1e-2}, {0.05, 0.05}}) {
        addScalarCase(table, "BetaMT", betaMT, p, 50, within(0.0, 1.0));
    }

    sweepScalars(table, "WeibMT", SIMINPUT_SYMBOL(WeibMT), {2.0, 0.5}, nonNegative, anything());
    sweepScalars(table, "LogNMT", SIMINPUT_SYMBOL(LogNMT), {0.0, 1.0}, nonNegative, anything());
    sweepScalars(table, "LogLMT", SIMINPUT_SYMBOL(LogLMT), {2.0, 3.0}, nonNegative, anything());
    auto* triaMT = SIMINPUT_SYMBOL(TriaMT);
    // Draws must stay between the first two parameters, 1 and 4.
    sweepScalars(table, "TriaMT", triaMT, {1.0, 4.0, 0.3}, within(1.0, 4.0), anything());
    // The third parameter at 0 and at 1 must keep draws in [1, 4] as well.
    addScalarCase(table, "TriaMT", triaMT, {1.0, 4.0, 0.0}, 50, within(1.0, 4.0));
    addScalarCase(table, "TriaMT", triaMT, {1.0, 4.0, 1.0}, 50, within(1.0, 4.0));
    // With first parameter 1 every draw must be at least 1.
    sweepScalars(table, "PareMT", SIMINPUT_SYMBOL(PareMT), {1.0, 0.5}, within(1.0, kInf), anything());
    sweepScalars(table, "PeVIMT", SIMINPUT_SYMBOL(PeVIMT), {2.0, 3.0, 1.5}, nonNegative, anything());
    sweepScalars(table, "PeaVMT", SIMINPUT_SYMBOL(PeaVMT), {2.0, 3.0}, nonNegative,
                 [](const std::vector<double>& p, double r) {
                     // A non-positive second parameter (0, -2.5, -inf) must give exactly 0; NaN is
                     // not <= 0 and is not held.
                     if (p[1] <= 0.0) {
                         EXPECT_EQ(r, 0.0);
                     }
                 });
    // The last two parameters, 2 and 5, bound the draws to [2, 2 + 5] = [2, 7].
    sweepScalars(table, "JohBMT", SIMINPUT_SYMBOL(JohBMT), {0.0, 1.0, 2.0, 5.0}, within(2.0, 7.0), anything());
    // A finite band: the valid case must not return infinities or NaN.
    sweepScalars(table, "JohUMT", SIMINPUT_SYMBOL(JohUMT), {0.0, 1.0, 2.0, 5.0}, within(-1e300, 1e300), anything());
    sweepScalars(table, "HiexMT", SIMINPUT_SYMBOL(HiexMT), {0.3, 1.0, 5.0}, nonNegative, anything());

    // Erlang: k stages; k <= 0 returns 0 for a finite mean ((-m) ln 1 is NaN
    // for an infinite or NaN one).  A count of INT32_MAX would draw
    // INT32_MAX uniforms, as documented, which is not a bad-input case.
    auto* erlaMT = SIMINPUT_SYMBOL(ErlaMT);
    // Seven means by seven stage counts, 49 cases.
    for (double m : {2.0, kNaN, kInf, -kInf, 0.0, -2.5, 1e308}) {
        for (int32_t k : {3, 0, -1, 1, 5000, 5001, std::numeric_limits<int32_t>::min()}) {
            table.push_back({"ErlaMT", show(m) + ", k = " + std::to_string(k), [=] {
                                 Cells<double> mean({m});
                                 Cells<int32_t> stages({k});
                                 const double r = erlaMT(mean.data(), stages.data());
                                 // k <= 0 with a finite mean (2, 0, -2.5 or 1e308) must return
                                 // exactly 0.
                                 if (k <= 0 && std::isfinite(m)) {
                                     EXPECT_EQ(r, 0.0);
                                 }
                                 // A mean of 2 must never give a negative value, whatever k is.
                                 if (m == 2.0) {
                                     EXPECT_GE(r, 0.0);
                                 }
                                 expectIntact(mean, "m");
                                 // Both argument cells are only read, and their guards must hold.
                                 expectIntact(stages, "k");
                             }});
        }
    }
}

// ---- Discrete variates and tables -----------------------------------------------

void addDiscreteCases(Table& table) {
    // Bernoulli: a valid p gives 0 or 1; the bad-value check adds the fixed ends.
    sweepScalars(table, "BernMT", SIMINPUT_SYMBOL(BernMT), {0.3}, within(0.0, 1.0),
                 [](const std::vector<double>& p, double r) {
                     // p >= 1 (1e308, +inf) must give 1 and p <= 0 (0, -2.5, -inf) must give 0;
                     // NaN meets only the last check, which still demands 0 or 1.
                     if (p[0] >= 1.0) {
                         EXPECT_EQ(r, 1.0);
                     }
                     if (p[0] <= 0.0) {
                         EXPECT_EQ(r, 0.0);
                     }
                     EXPECT_TRUE(r == 0.0 || r == 1.0) << r;
                 });

    // Binomial: n trials, n uniforms; INT32_MAX trials is a legitimate, long
    // call, so the largest count sent here is 5001.
    auto* binoMT = SIMINPUT_SYMBOL(BinoMT);
    // Eight probabilities, 1 among them, by seven trial counts: 56 cases, each drawing five times.
    for (double p : {0.3, kNaN, kInf, -kInf, 0.0, -2.5, 1e308, 1.0}) {
        for (int32_t n : {10, 0, -1, 1, 5000, 5001, std::numeric_limits<int32_t>::min()}) {
            table.push_back({"BinoMT", show(p) + ", n = " + std::to_string(n), [=] {
                                 Cells<double> prob({p});
                                 Cells<int32_t> trials({n});
                                 for (int i = 0; i < 5; ++i) {
                                     const int32_t r = binoMT(prob.data(), trials.data());
                                     // The count lies in [0, max(n, 0)]: n = -1 and INT32_MIN must
                                     // give 0, n = 5001 at most 5001.
                                     EXPECT_TRUE(r >= 0 && r <= std::max(n, 0)) << r;
                                 }
                                 expectIntact(prob, "p");
                                 expectIntact(trials, "n");
                             }});
        }
    }

    // Negative binomial: a count of failures, never negative; p = 1 gives 0.
    auto* bineMT = SIMINPUT_SYMBOL(BineMT);
    // Nine probabilities by seven counts; here INT32_MAX successes is sent, and 1e-300 is valid
    // but tiny.
    for (double p : {0.4, kNaN, kInf, -kInf, 0.0, -2.5, 1e308, 1.0, 1e-300}) {
        for (int32_t k : {3, 0, -1, 1, 5000, 5001, kIntMax}) {
            table.push_back({"BineMT", "k = " + std::to_string(k) + ", p = " + show(p), [=] {
                                 Cells<int32_t> successes({k});
                                 Cells<double> prob({p});
                                 for (int i = 0; i < 5; ++i) {
                                     const int32_t r = bineMT(successes.data(), prob.data());
                                     // p = 1 must give 0 failures every time.
                                     if (p == 1.0) {
                                         EXPECT_EQ(r, 0);
                                     }
                                     // Any p in (0, 1] gives a non-negative count; outside that
                                     // only memory is held.
                                     if (p > 0.0 && p <= 1.0) {
                                         EXPECT_GE(r, 0);
                                     }
                                 }
                                 expectIntact(successes, "k");
                                 expectIntact(prob, "p");
                             }});
        }
    }

    // Poisson tables built for means 0, 1e-300, 800 and the bad values, then
    // drawn from.  A table of INT32_MAX cells is a legitimate write of n + 1
    // cells, so the largest table here has 5001.
    auto* setPois = SIMINPUT_SYMBOL(SetPois);
    auto* poiAMT = SIMINPUT_SYMBOL(PoiAMT);
    // Nine means by five table sizes, 45 cases, each building a table and drawing 200 times from
    // it.
    for (double lambda : {0.0, 1e-300, 800.0, 3.5, kNaN, kInf, -kInf, -2.5, 1e308}) {
        for (int32_t n : {0, -1, 1, 60, 5001}) {
            table.push_back(
                {"SetPois", "lambda = " + show(lambda) + ", n = " + std::to_string(n) + ", then PoiAMT", [=] {
                     // Zero and negative sizes get arrays without cells, so any write into them
                     // meets a guard.
                     const std::size_t cells = n >= 1 ? static_cast<std::size_t>(n) : 0;
                     // Double cells start at kUntouched and integer cells at -7, so leftover cells
                     // are visible.
                     Cells<double> Q(cells, kUntouched), prob(cells, kUntouched);
                     Cells<int32_t> alias(cells, -7), small(cells, -7), large(cells, -7);
                     Cells<double> total({kUntouched}), last({kUntouched}), mean({lambda});
                     Cells<int32_t> count({n});
                     // The arrays go in one-based: oneBased() sits one cell before the first
                     // element (as the guard test shows), so index 1 is element 0. SetPois must
                     // return true for every input.
                     EXPECT_TRUE(setPois(mean.data(), count.data(), Q.oneBased(), alias.oneBased(), total.data(),
                                         last.data(), prob.oneBased(), small.oneBased(), large.oneBased()));
                     // With no table cells the two scalar outputs must be set to 0.
                     if (n < 1) {
                         EXPECT_EQ(total[0], 0.0);
                         EXPECT_EQ(last[0], 0.0);
                     }
                     if (lambda >= 0.0 && std::isfinite(lambda)) {
                         // A cell's alias is read only below its threshold, and
                         // must then name a real cell.
                         for (std::size_t i = 0; i < cells; ++i) {
                             EXPECT_GE(Q[i], 0.0) << "Q cell " << i + 1;
                             if (Q[i] < total[0]) {
                                 EXPECT_TRUE(alias[i] >= 1 && alias[i] <= n)
                                     << "alias cell " << i + 1 << " " << alias[i];
                             }
                         }
                         // The total is a probability, allowed 1e-12 above 1 for rounding.
                         EXPECT_TRUE(total[0] >= 0.0 && total[0] <= 1.0 + 1e-12) << total[0];
                     }
                     // 200 draws from the table just built; ASSERT ends the case at the first bad
                     // one.
                     for (int i = 0; i < 200; ++i) {
                         const int32_t r = poiAMT(mean.data(), alias.oneBased(), Q.oneBased(), count.data(),
                                                  total.data(), last.data());
                         if (lambda >= 0.0 && std::isfinite(lambda)) {
                             ASSERT_GE(r, 0);
                         }
                         // A mean of 0 or 1e-300 must always draw 0.
                         if (lambda == 0.0 || lambda == 1e-300) {
                             ASSERT_EQ(r, 0);
                         }
                     }
                     // Every array, input or output, must keep its guards.
                     for (Cells<double>* c : {&Q, &prob, &total, &last, &mean})
                         expectIntact(*c, "SetPois double array");
                     for (Cells<int32_t>* c : {&alias, &small, &large, &count}) expectIntact(*c, "SetPois int array");
                 }});
        }
    }
    // Tables whose cells hold rubbish: PoiAMT keeps its indices in 1 ... n.
    table.push_back({"PoiAMT", "rubbish tables", [=] {
                         // Aliases 0, -1, 9, INT32_MAX and INT32_MIN all lie outside 1 ... 8; only
                         // 3, 8 and 1 are valid.
                         Cells<int32_t> alias(
                             std::vector<int32_t>{0, -1, 9, kIntMax, std::numeric_limits<int32_t>::min(), 3, 8, 1});
                         // Thresholds that are NaN, infinite, negative, above 1 or huge.
                         Cells<double> Q(std::vector<double>{kNaN, kInf, -kInf, -1.0, 2.0, 0.5, 1e308, 0.0});
                         Cells<int32_t> count({8});
                         for (double lambda : {3.0, 800.0, kNaN}) {
                             // Three means by four tail values, the tail going into both the total
                             // and last cells; each pair draws 100 times.
                             for (double tail : {0.5, kNaN, -1.0, 2.0}) {
                                 Cells<double> mean({lambda}), total({tail}), last({tail});
                                 for (int i = 0; i < 100; ++i) {
                                     // No result check: the case only shows whether every index
                                     // read stays inside the eight cells.
                                     poiAMT(mean.data(), alias.oneBased(), Q.oneBased(), count.data(), total.data(),
                                            last.data());
                                 }
                                 expectIntact(total, "total");
                             }
                         }
                         expectIntact(alias, "alias");
                         expectIntact(Q, "Q");
                     }});

    // A caller's alias table: the outcome is one of the values whatever the
    // aliases and thresholds hold; n < 1 gives NaN.
    auto* aliaMT = SIMINPUT_SYMBOL(AliaMT);
    const std::vector<double> outcomes = {10.0, 20.0, 30.0, 40.0};
    // Zero-based aliases: 1, 2, 3 and 0 each name one of four cells; the second set names none.
    const std::vector<std::pair<std::string, std::vector<int32_t>>> aliases = {
        {"valid aliases", {1, 2, 3, 0}},
        {"aliases out of range", {-1, 4, kIntMax, std::numeric_limits<int32_t>::min()}}};
    // The first thresholds lie in [0, 1]; the second are NaN, infinite or huge.
    const std::vector<std::pair<std::string, std::vector<double>>> thresholds = {
        {"valid thresholds", {0.5, 0.2, 1.0, 0.0}}, {"bad thresholds", {kNaN, kInf, -kInf, 1e308}}};
    for (const auto& [aliasLabel, aliasCells] : aliases) {
        for (const auto& [qLabel, qCells] : thresholds) {
            // 2 × 2 × 5 = 20 cases over counts 4, 1, 0, -1 and INT32_MIN.
            for (int32_t n : {4, 1, 0, -1, std::numeric_limits<int32_t>::min()}) {
                table.push_back(
                    {"AliaMT", aliasLabel + ", " + qLabel + ", n = " + std::to_string(n), [=] {
                         // The arrays keep only the first max(n, 0) entries, so n = 1 leaves only
                         // 10.0 and n <= 0 leaves no cells.
                         const std::size_t cells = n >= 1 ? static_cast<std::size_t>(n) : 0;
                         Cells<double> values(std::vector<double>(outcomes.begin(), outcomes.begin() + cells));
                         Cells<int32_t> alias(std::vector<int32_t>(aliasCells.begin(), aliasCells.begin() + cells));
                         Cells<double> Q(std::vector<double>(qCells.begin(), qCells.begin() + cells));
                         Cells<int32_t> count({n});
                         for (int i = 0; i < 50; ++i) {
                             const double r = aliaMT(values.data(), alias.data(), Q.data(), count.data());
                             // n < 1 must give NaN; otherwise the result is one of the first n
                             // outcomes, so n = 1 must give exactly 10.
                             if (n < 1) {
                                 ASSERT_TRUE(std::isnan(r)) << r;
                             } else {
                                 ASSERT_TRUE(std::find(outcomes.begin(), outcomes.begin() + n, r) !=
                                             outcomes.begin() + n)
                                     << r;
                             }
                         }
                         expectIntact(values, "values");
                         expectIntact(alias, "alias");
                         expectIntact(Q, "Q");
                     }});
            }
        }
    }
}

// ---- Seeds, streams and fills ---------------------------------------------------

// A stream of the case's own, freed when the case ends.
class OwnStream {
public:
    // Makes a stream from the seed with substream 0 and expects a live handle, which is 1 or more.
    explicit OwnStream(int32_t seed) {
        const int32_t zero = 0;
        handle_ = SIMINPUT_SYMBOL(StreamNew)(&seed, &zero);
        EXPECT_GE(handle_, 1);
    }
    // Frees the handle when the case ends; copying is deleted so each handle has one owner and is
    // freed once.
    ~OwnStream() { SIMINPUT_SYMBOL(StreamFree)(&handle_); }
    OwnStream(const OwnStream&) = delete;
    OwnStream& operator=(const OwnStream&) = delete;
    // A pointer to the member, the form the stream exports take.
    const int32_t* handle() const { return &handle_; }

private:
    // 0 until the constructor stores the handle.
    int32_t handle_ = 0;
};

template <class T, class... A, std::size_t... I>
int32_t callFill(int32_t (*fill)(const int32_t*, const int32_t*, T*, A...), const int32_t* stream,
                 const int32_t* count, T* out, std::vector<double*>& p, std::index_sequence<I...>) {
    // The stream, count and output come first, then the parameter pointers in order.
    return fill(stream, count, out, p[I]...);
}

// A fill whose parameters are all doubles, on a stream of its own: the valid
// parameters for counts 0, 1 and 5000, then every position given each bad
// value.  It writes exactly `count` cells and leaves its parameters alone.
template <class T, class... A>
void sweepFill(Table& table, const char* name, int32_t (*fill)(const int32_t*, const int32_t*, T*, A...),
               const std::vector<double>& valid) {
    // The valid parameters with counts 0, 1 and 5000.
    std::vector<std::pair<std::vector<double>, int32_t>> calls = {{valid, 0}, {valid, 1}, {valid, 5000}};
    for (std::size_t i = 0; i < valid.size(); ++i) {
        for (double v : kBadValues) {
            std::vector<double> p = valid;
            p[i] = v;
            // Bad values are tried with a count of 7: for UnifMTFill's two parameters, 3 + 12 = 15
            // cases.
            calls.push_back({p, 7});
        }
    }
    for (const auto& [p, n] : calls) {
        table.push_back({name, show(p) + ", count " + std::to_string(n), [=] {
                             // A fresh stream seeded 4357 per case, so no case depends on draws
                             // taken by another.
                             OwnStream stream(4357);
                             CellList cells = cellsOf(p);
                             std::vector<double*> args = pointers(cells);
                             // Exactly n output cells, filled with -7, so the guards catch a write
                             // past the count.
                             Cells<T> out(static_cast<std::size_t>(n), T(-7));
                             Cells<int32_t> count({n});
                             // The fill must return exactly the count, even with bad parameters.
                             EXPECT_EQ(callFill(fill, stream.handle(), count.data(), out.data(), args,
                                                std::index_sequence_for<A...>{}),
                                       n);
                             expectIntact(out, "out");
                             expectIntact(cells, "parameter");
                             for (auto& cell : cells) EXPECT_TRUE(cell->unchanged()) << "a parameter cell was written";
                         }});
    }
}

// Seeds, streams, saved states and every fill export.
void addStreamCases(Table& table) {
    auto* seedMT = SIMINPUT_SYMBOL(SeedMT);
    auto* ranMT = SIMINPUT_SYMBOL(RanMT);
    // Zero, negative and extreme seeds must all be accepted.
    for (int32_t seed : {123, 0, -1, std::numeric_limits<int32_t>::min(), kIntMax}) {
        table.push_back({"SeedMT", std::to_string(seed), [=] {
                             Cells<int32_t> cell({seed});
                             EXPECT_TRUE(seedMT(cell.data()));
                             // The shared engine must still give a uniform in [0, 1) right after
                             // seeding.
                             const double u = ranMT();
                             EXPECT_TRUE(u >= 0.0 && u < 1.0) << u;
                             expectIntact(cell, "seed");
                         }});
    }

    // Substreams: negative ones make nothing; the largest count still makes
    // its stream directly.
    auto* streamNew = SIMINPUT_SYMBOL(StreamNew);
    auto* streamFree = SIMINPUT_SYMBOL(StreamFree);
    // Substreams 0, 1, -1, INT32_MIN and INT32_MAX.
    for (int32_t substream : {0, 1, -1, std::numeric_limits<int32_t>::min(), kIntMax}) {
        table.push_back({"StreamNew", "substream " + std::to_string(substream), [=] {
                             Cells<int32_t> seed({-5}), sub({substream});
                             int32_t handle = streamNew(seed.data(), sub.data());
                             // A negative substream must give handle 0; the others, INT32_MAX
                             // included, a live handle.
                             if (substream < 0) {
                                 EXPECT_EQ(handle, 0);
                             } else {
                                 EXPECT_GE(handle, 1);
                             }
                             // StreamFree must report true exactly for a handle of 1 or more, that
                             // is, one that was made.
                             EXPECT_EQ(streamFree(&handle), handle >= 1);
                             expectIntact(seed, "seed");
                             expectIntact(sub, "substream");
                         }});
    }

    // Handles that are not live: nothing made, freed, jumped, saved or loaded.
    auto* streamJump = SIMINPUT_SYMBOL(StreamJump);
    auto* streamSave = SIMINPUT_SYMBOL(StreamSave);
    auto* streamLoad = SIMINPUT_SYMBOL(StreamLoad);
    table.push_back({"StreamFree", "handles not live", [=] {
                         // The temporary OwnStream is destroyed at the end of this statement,
                         // freeing its handle, so stale holds a handle that was live once and no
                         // longer is.
                         int32_t stale = OwnStream(1).handle()[0];
                         for (int32_t h : {0, -1, std::numeric_limits<int32_t>::min(), kIntMax, stale}) {
                             Cells<int32_t> handle({h});
                             // Never made (0, negatives, INT32_MAX) or already freed: StreamFree
                             // must say false each time.
                             EXPECT_FALSE(streamFree(handle.data())) << h;
                             expectIntact(handle, "handle");
                         }
                     }});
    table.push_back({"StreamJump", "handles not live, negative jumps", [=] {
                         const int32_t stale = OwnStream(1).handle()[0];
                         const int32_t one = 1;
                         for (int32_t h : {-1, std::numeric_limits<int32_t>::min(), kIntMax, stale}) {
                             // Jumping a handle that is not live must fail.
                             EXPECT_FALSE(streamJump(&h, &one)) << h;
                         }
                         OwnStream live(2);
                         // A live stream must refuse negative jump counts.
                         for (int32_t jumps : {-1, std::numeric_limits<int32_t>::min()}) {
                             EXPECT_FALSE(streamJump(live.handle(), &jumps)) << jumps;
                         }
                     }});
    table.push_back({"StreamSave", "live and not live", [=] {
                         const int32_t stale = OwnStream(1).handle()[0];
                         for (int32_t h : {-1, kIntMax, stale}) {
                             // The state cells start at -7, so a write on refusal is seen.
                             Cells<int32_t> state(SIMINPUT_STREAM_STATE_WORDS, -7);
                             // Refusal is -1 with the buffer left as it was.
                             EXPECT_EQ(streamSave(&h, state.data()), -1) << h;
                             EXPECT_TRUE(state.unchanged()) << h;
                             expectIntact(state, "state");
                         }
                         OwnStream live(2);
                         Cells<int32_t> state(SIMINPUT_STREAM_STATE_WORDS, -7);
                         // A live stream writes every word and returns their number.
                         EXPECT_EQ(streamSave(live.handle(), state.data()), SIMINPUT_STREAM_STATE_WORDS);
                         expectIntact(state, "state");
                     }});
    // States of rubbish: refused unless the position is in range and the
    // words not all zero; any such state is loaded and drawn from.
    table.push_back({"StreamLoad", "rubbish states", [=] {
                         OwnStream live(3);
                         const int32_t stale = OwnStream(1).handle()[0];
                         // After every load attempt 2000 uniforms are drawn, so both an accepted
                         // rubbish state and a refused one must leave the stream usable.
                         const int32_t count = 2000;
                         std::vector<double> out(count);
                         auto* fill = SIMINPUT_SYMBOL(RanMTFill);
                         // Six positions by four fill words, 24 attempts on one live stream.
                         for (int32_t position : {0, 623, 624, 625, -1, kIntMax}) {
                             for (int32_t word : {0, -1, 0x7fffffff, 12345}) {
                                 Cells<int32_t> state(SIMINPUT_STREAM_STATE_WORDS, word);
                                 state[SIMINPUT_STREAM_STATE_WORDS - 1] = position;
                                 // Loadable only with the position in [0, 624] and nonzero words:
                                 // position 624 with words of -1 loads, while position 625, or
                                 // words of 0, do not.
                                 const bool loadable = position >= 0 && position <= 624 && word != 0;
                                 EXPECT_EQ(streamLoad(live.handle(), state.data()), loadable)
                                     << position << " " << word;
                                 // A stale handle refuses even a loadable state.
                                 EXPECT_FALSE(streamLoad(&stale, state.data()));
                                 EXPECT_EQ(fill(live.handle(), &count, out.data()), count);
                                 // ASSERT stops the case at the first draw outside [0, 1).
                                 for (double u : out) ASSERT_TRUE(u >= 0.0 && u < 1.0) << u;
                                 expectIntact(state, "state");
                             }
                         }
                     }});

    // No parameters, so only the three count cases.
    sweepFill(table, "RanMTFill", SIMINPUT_SYMBOL(RanMTFill), {});
    sweepFill(table, "UnifMTFill", SIMINPUT_SYMBOL(UnifMTFill), {1.0, 3.0});
    sweepFill(table, "ExpoMTFill", SIMINPUT_SYMBOL(ExpoMTFill), {2.0});
    sweepFill(table, "NormMTFill", SIMINPUT_SYMBOL(NormMTFill), {0.0, 1.0});
    sweepFill(table, "GammMTFill", SIMINPUT_SYMBOL(GammMTFill), {2.0, 3.0});
    sweepFill(table, "BetaMTFill", SIMINPUT_SYMBOL(BetaMTFill), {2.0, 3.0});
    sweepFill(table, "WeibMTFill", SIMINPUT_SYMBOL(WeibMTFill), {2.0, 0.5});
    sweepFill(table, "LogNMTFill", SIMINPUT_SYMBOL(LogNMTFill), {0.0, 1.0});
    sweepFill(table, "LogLMTFill", SIMINPUT_SYMBOL(LogLMTFill), {2.0, 3.0});
    sweepFill(table, "TriaMTFill", SIMINPUT_SYMBOL(TriaMTFill), {1.0, 4.0, 0.3});
    sweepFill(table, "PareMTFill", SIMINPUT_SYMBOL(PareMTFill), {1.0, 0.5});
    sweepFill(table, "PeVIMTFill", SIMINPUT_SYMBOL(PeVIMTFill), {2.0, 3.0, 1.5});
    sweepFill(table, "PeaVMTFill", SIMINPUT_SYMBOL(PeaVMTFill), {2.0, 3.0});
    sweepFill(table, "JohBMTFill", SIMINPUT_SYMBOL(JohBMTFill), {0.0, 1.0, 2.0, 5.0});
    sweepFill(table, "JohUMTFill", SIMINPUT_SYMBOL(JohUMTFill), {0.0, 1.0, 2.0, 5.0});
    sweepFill(table, "HiexMTFill", SIMINPUT_SYMBOL(HiexMTFill), {0.3, 1.0, 5.0});
    sweepFill(table, "BernMTFill", SIMINPUT_SYMBOL(BernMTFill), {0.3});

    // The fills with integer parameters, and the table readers on tables of
    // rubbish: every value as the per-value export documents it.
    auto* erlaFill = SIMINPUT_SYMBOL(ErlaMTFill);
    auto* binoFill = SIMINPUT_SYMBOL(BinoMTFill);
    auto* bineFill = SIMINPUT_SYMBOL(BineMTFill);
    // Stage counts 3, 0, -1 and INT32_MIN with a mean of 2.
    for (int32_t k : {3, 0, -1, std::numeric_limits<int32_t>::min()}) {
        table.push_back({"ErlaMTFill", "k = " + std::to_string(k), [=] {
                             OwnStream stream(5);
                             const int32_t count = 20;
                             const double m = 2.0;
                             Cells<double> out(count, -7.0);
                             EXPECT_EQ(erlaFill(stream.handle(), &count, out.data(), &m, &k), count);
                             // k <= 0 must give exactly 0 in every cell, k = 3 non-negative
                             // values.
                             for (double v : out.current()) EXPECT_TRUE(k <= 0 ? v == 0.0 : v >= 0.0) << v;
                             expectIntact(out, "out");
                         }});
        // The same loop variable serves as the number of trials.
        table.push_back({"BinoMTFill", "n = " + std::to_string(k) + ", p = NaN, 0.3", [=] {
                             OwnStream stream(6);
                             const int32_t count = 20;
                             for (double p : {kNaN, 0.3}) {
                                 Cells<int32_t> out(count, -7);
                                 // Both probabilities share one stream; each fill must return 20.
                                 EXPECT_EQ(binoFill(stream.handle(), &count, out.data(), &p, &k), count);
                                 // Each count lies in [0, max(k, 0)], so negative trial counts
                                 // must give 0.
                                 for (int32_t v : out.current()) EXPECT_TRUE(v >= 0 && v <= std::max(k, 0)) << v;
                                 expectIntact(out, "out");
                             }
                         }});
    }
    // Success counts including INT32_MAX.
    for (int32_t k : {3, 0, -1, kIntMax}) {
        table.push_back({"BineMTFill", "k = " + std::to_string(k) + ", p = 1, 0.4, 1e-300, NaN", [=] {
                             OwnStream stream(7);
                             const int32_t count = 5;
                             for (double p : {1.0, 0.4, 1e-300, kNaN}) {
                                 Cells<int32_t> out(count, -7);
                                 EXPECT_EQ(bineFill(stream.handle(), &count, out.data(), &k, &p), count);
                                 for (int32_t v : out.current()) {
                                     // p = 1 gives 0 failures; NaN is unconstrained; any other p
                                     // gives non-negative counts.
                                     EXPECT_TRUE(p == 1.0 ? v == 0 : std::isnan(p) || v >= 0) << v;
                                 }
                                 expectIntact(out, "out");
                             }
                         }});
    }
    auto* poiFill = SIMINPUT_SYMBOL(PoiAMTFill);
    auto* aliaFill = SIMINPUT_SYMBOL(AliaMTFill);
    // The same rubbish tables as for PoiAMT, now drawn through the fill on its own stream.
    table.push_back({"PoiAMTFill", "rubbish tables", [=] {
                         OwnStream stream(8);
                         Cells<int32_t> alias(
                             std::vector<int32_t>{0, -1, 9, kIntMax, std::numeric_limits<int32_t>::min(), 3, 8, 1});
                         Cells<double> Q(std::vector<double>{kNaN, kInf, -kInf, -1.0, 2.0, 0.5, 1e308, 0.0});
                         const int32_t n = 8, count = 100;
                         for (double lambda : {3.0, 800.0, kNaN}) {
                             for (double tail : {0.5, kNaN, -1.0, 2.0}) {
                                 Cells<int32_t> out(count, -7);
                                 // The tail value goes into both the total and last arguments, as
                                 // in the per-value case.
                                 EXPECT_EQ(poiFill(stream.handle(), &count, out.data(), &lambda, alias.oneBased(),
                                                   Q.oneBased(), &n, &tail, &tail),
                                           count);
                                 // Only the count and the guards are checked.
                                 expectIntact(out, "out");
                             }
                         }
                         expectIntact(alias, "alias");
                         expectIntact(Q, "Q");
                     }});
    table.push_back({"AliaMTFill", "aliases out of range, n = 4, 0, -1", [=] {
                         OwnStream stream(9);
                         // Four values with every alias out of range and thresholds partly NaN or
                         // infinite.
                         Cells<double> values(std::vector<double>{10.0, 20.0, 30.0, 40.0});
                         Cells<int32_t> alias(
                             std::vector<int32_t>{-1, 4, kIntMax, std::numeric_limits<int32_t>::min()});
                         Cells<double> Q(std::vector<double>{kNaN, 0.2, -kInf, 0.0});
                         const int32_t count = 50;
                         for (int32_t n : {4, 0, -1}) {
                             Cells<double> out(count, -7.0);
                             EXPECT_EQ(aliaFill(stream.handle(), &count, out.data(), values.data(), alias.data(),
                                                Q.data(), &n),
                                       count);
                             // n < 1 gives NaN in every cell; otherwise each value lies between
                             // the smallest and largest of the four.
                             for (double v : out.current()) EXPECT_TRUE(n < 1 ? std::isnan(v) : v >= 10.0 && v <= 40.0);
                             expectIntact(out, "out");
                         }
                         expectIntact(values, "values");
                         expectIntact(alias, "alias");
                         expectIntact(Q, "Q");
                     }});
}

// ---- Distribution and density functions ------------------------------------

// A distribution function: in [0, 1] or NaN always, NaN for a NaN argument,
// and `fixed` where the header fixes the value.
ScalarCheck distributionCheck(std::function<std::optional<double>(const std::vector<double>&)> fixed) {
    // Every result is NaN or in [0, 1]. NaN in any parameter must give NaN and ends the check;
    // otherwise, where fixed returns a value, the result must equal it exactly.
    return [=](const std::vector<double>& p, double r) {
        EXPECT_TRUE(std::isnan(r) || (r >= 0.0 && r <= 1.0)) << r;
        if (anyNaN(p)) {
            EXPECT_TRUE(std::isnan(r)) << r;
            return;
        }
        if (const std::optional<double> value = fixed(p)) {
            EXPECT_EQ(r, *value);
        }
    };
}

// Distribution and density functions: the valid call in range, and each bad value held to the
// values the header fixes.
void addDistributionCases(Table& table) {
    const ScalarCheck unit = within(0.0, 1.0);
    sweepScalars(table, "BetaAc", SIMINPUT_SYMBOL(BetaAc), {0.3, 2.0, 3.0}, unit,
                 distributionCheck([](const std::vector<double>& p) -> std::optional<double> {
                     // Any non-positive parameter gives 0, and a first parameter at or above 1
                     // gives 1: (-inf, 2, 3) must give 0, (1e308, 2, 3) must give 1.
                     if (p[0] <= 0.0 || p[1] <= 0.0 || p[2] <= 0.0) return 0.0;
                     if (p[0] >= 1.0) return 1.0;
                     return std::nullopt;
                 }));
    sweepScalars(table, "ChiAc", SIMINPUT_SYMBOL(ChiAc), {3.0, 4.0}, unit,
                 distributionCheck([](const std::vector<double>& p) -> std::optional<double> {
                     // Either parameter non-positive gives 0.
                     if (p[0] <= 0.0 || p[1] <= 0.0) return 0.0;
                     return std::nullopt;
                 }));
    sweepScalars(table, "GammaAc", SIMINPUT_SYMBOL(GammaAc), {3.0, 2.0, 1.5}, unit,
                 distributionCheck([](const std::vector<double>& p) -> std::optional<double> {
                     if (p[0] <= 0.0 || p[1] <= 0.0 || p[2] <= 0.0) return 0.0;
                     // Any non-positive parameter gives 0; a first parameter of +inf gives 1.
                     if (p[0] == kInf) return 1.0;
                     return std::nullopt;
                 }));
    sweepScalars(table, "JohUAc", SIMINPUT_SYMBOL(JohUAc), {0.3, 0.1, 1.0}, unit,
                 distributionCheck([](const std::vector<double>& p) -> std::optional<double> {
                     // A finite non-positive s gives the step at m, and asinh(0.3) is above m.
                     if (p[2] <= 0.0 && std::isfinite(p[2])) return 1.0;
                     // -inf in the third cell is not finite, so it is left unfixed; only 0 and
                     // -2.5 meet the step rule.
                     return std::nullopt;
                 }));
    // Not validated: a degenerate triangle gives what the formulas give.
    sweepScalars(table, "TriAc", SIMINPUT_SYMBOL(TriAc), {2.0, 1.0, 4.0, 3.0}, unit, anything());
    sweepScalars(table, "WeibullAc", SIMINPUT_SYMBOL(WeibullAc), {2.0, 1.5, 0.5}, unit,
                 distributionCheck([](const std::vector<double>& p) -> std::optional<double> {
                     // Any non-positive parameter gives 0.
                     if (p[0] <= 0.0 || p[1] <= 0.0 || p[2] <= 0.0) return 0.0;
                     return std::nullopt;
                 }));
    sweepScalars(table, "DensityGam", SIMINPUT_SYMBOL(DensityGam), {2.0, 2.0, 1.0}, within(0.0, kInf),
                 [](const std::vector<double>& p, double r) {
                     // NaN in a parameter gives NaN; otherwise any non-positive parameter gives 0;
                     // the valid case lies in [0, +inf].
                     if (anyNaN(p)) {
                         EXPECT_TRUE(std::isnan(r)) << r;
                     } else if (p[0] <= 0.0 || p[1] <= 0.0 || p[2] <= 0.0) {
                         EXPECT_EQ(r, 0.0);
                     }
                 });
}

// ---- Goodness of fit --------------------------------------------------------------

void addGoodnessCases(Table& table) {
    auto* kolSmir = SIMINPUT_SYMBOL(KolSmir);
    auto* cm = SIMINPUT_SYMBOL(CM);
    // A count of INT32_MAX would legitimately read that many cells: not sent.
    struct Sample {
        std::string label;
        int32_t n;
        std::vector<double> F;
        // Whether results may be held to the valid range; count samples are always ordinary.
        bool ordinary;
    };
    std::vector<Sample> samples;
    // Counts 0, -1, 1, 5000 and 5001 with unitSample values, then the nine kinds of 20 values: 14
    // samples, each for KolSmir and for CM.
    for (int32_t n : {0, -1, 1, 5000, 5001})
        samples.push_back({"n = " + std::to_string(n), n, countSample(n, unitSample), true});
    for (const SampleKind& kind : sampleKinds(unitSample(20)))
        samples.push_back({kind.label, 20, kind.values, kind.ordinary});
    for (const Sample& s : samples) {
        table.push_back({"KolSmir", s.label, [=] {
                             // The second argument gets a block without cells, so any read of it
                             // meets a guard.
                             Cells<double> F(s.F), unused(std::vector<double>{});
                             Cells<int32_t> count({s.n});
                             const double r = kolSmir(count.data(), unused.data(), F.data());
                             // An empty or negative count must give NaN.
                             if (s.n <= 0) {
                                 EXPECT_TRUE(std::isnan(r)) << r;
                             }
                             // An ordinary sample gives a statistic in [0, 1]; the other kinds are
                             // held only to memory and to leaving F alone.
                             if (s.n > 0 && s.ordinary) {
                                 EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;
                             }
                             EXPECT_TRUE(F.unchanged());
                             expectIntact(F, "F");
                             expectIntact(unused, "unused");
                         }});
        table.push_back({"CM", s.label, [=] {
                             Cells<double> F(s.F);
                             Cells<int32_t> count({s.n});
                             const double r = cm(count.data(), F.data());
                             if (s.n <= 0) {
                                 EXPECT_TRUE(std::isnan(r)) << r;
                             }
                             if (s.n > 0 && s.ordinary) {
                                 // The CM statistic must be finite and non-negative for ordinary
                                 // samples.
                                 EXPECT_TRUE(r >= 0.0 && std::isfinite(r)) << r;
                             }
                             EXPECT_TRUE(F.unchanged());
                             expectIntact(F, "F");
                         }});
    }

    // Kolm(d, n) and AndDarAc(n, z): every count with a valid statistic, every
    // bad statistic with a valid count.  d = 0.02 with n = 5000 takes the
    // exact method.  (A tiny positive d with a count near INT32_MAX asks the
    // exact method for blocks of many gigabytes; not a bad-input case.)
    auto* kolm = SIMINPUT_SYMBOL(Kolm);
    auto* andDarAc = SIMINPUT_SYMBOL(AndDarAc);
    std::vector<std::pair<double, int32_t>> pairs;
    // Six counts at d = 0.02 and at 0.5, then six bad values at n = 50 and at INT32_MAX: 24 pairs,
    // each for Kolm and AndDarAc.
    for (int32_t n : kCounts) pairs.push_back({0.02, n});
    for (int32_t n : kCounts) pairs.push_back({0.5, n});
    for (double v : kBadValues) pairs.push_back({v, 50});
    for (double v : kBadValues) pairs.push_back({v, kIntMax});
    for (const auto& [value, n] : pairs) {
        const std::string label = show(value) + ", n = " + std::to_string(n);
        table.push_back({"Kolm", label, [=] {
                             Cells<double> d({value});
                             Cells<int32_t> count({n});
                             const double r = kolm(d.data(), count.data());
                             // NaN must give NaN; any other value, infinities included, gives a
                             // probability, and d <= 0 or n <= 0 gives exactly 0. (-2.5, 50) must
                             // be 0; (1e308, 50) must lie in [0, 1].
                             if (std::isnan(value)) {
                                 EXPECT_TRUE(std::isnan(r)) << r;
                             } else {
                                 EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;
                                 if (value <= 0.0 || n <= 0) {
                                     EXPECT_EQ(r, 0.0);
                                 }
                             }
                             expectIntact(d, "d");
                             expectIntact(count, "n");
                         }});
        table.push_back({"AndDarAc", label, [=] {
                             Cells<double> z({value});
                             Cells<int32_t> count({n});
                             const double r = andDarAc(count.data(), z.data());
                             // A non-positive count or a NaN statistic gives NaN; z <= 0 gives 0;
                             // any other result must lie in (-0.01, 1.01].
                             if (n <= 0 || std::isnan(value)) {
                                 EXPECT_TRUE(std::isnan(r)) << r;
                             } else if (value <= 0.0) {
                                 EXPECT_EQ(r, 0.0);
                             } else {
                                 EXPECT_TRUE(r > -0.01 && r <= 1.01) << r;
                             }
                             expectIntact(z, "z");
                             expectIntact(count, "n");
                         }});
    }
}

// ---- Log-likelihoods --------------------------------------------------------------

using LikelihoodCall = std::function<double(const int32_t*, const double*, std::vector<double*>&)>;
// True where the header says the parameters or the sample are impossible.
using Impossible = std::function<bool(const std::vector<double>& p, const std::vector<double>& x)>;

template <class... A, std::size_t... I>
double callLikelihood(double (*f)(const int32_t*, const double*, A...), const int32_t* n, const double* x,
                      std::vector<double*>& p, std::index_sequence<I...>) {
    // The count, the sample and then the parameter pointers, in order.
    return f(n, x, p[I]...);
}

template <class... A>
LikelihoodCall likelihood(double (*f)(const int32_t*, const double*, A...)) {
    // Wraps each typed export into one signature, so every likelihood shares the same case builder
    // whatever its number of parameters.
    return [f](const int32_t* n, const double* x, std::vector<double*>& p) {
        return callLikelihood(f, n, x, p, std::index_sequence_for<A...>{});
    };
}

// One likelihood call with its own guarded sample, count and parameter cells, checked against the
// header's fixed results.
void addLikelihoodCase(Table& table, const char* name, const LikelihoodCall& call, const Impossible& impossible,
                       const std::string& label, int32_t n, std::vector<double> sample, std::vector<double> params,
                       std::vector<double> valid, bool ordinary, bool readsValues) {
    table.push_back({name, label + " " + show(params), [=] {
                         Cells<double> x(sample);
                         Cells<int32_t> count({n});
                         CellList cells = cellsOf(params);
                         std::vector<double*> args = pointers(cells);
                         const double r = call(count.data(), x.data(), args);
                         // First match wins: NaN in the parameters (or in the sample when the
                         // export reads values) allows NaN or -1e14; impossible inputs need
                         // exactly -1e14; an empty count needs 0; the valid ordinary call a finite
                         // likelihood; anything else must not be +inf. LLExp with scale -2.5 is
                         // impossible, so -1e14.
                         if (anyNaN(params) || (anyNaN(sample) && readsValues)) {
                             EXPECT_TRUE(std::isnan(r) || r == kInvalidLL) << r;
                         } else if (impossible(params, sample)) {
                             EXPECT_EQ(r, kInvalidLL);
                         } else if (n <= 0) {
                             EXPECT_EQ(r, 0.0);
                         } else if (ordinary && params == valid) {
                             EXPECT_TRUE(std::isfinite(r) && r != kInvalidLL) << r;
                         } else {
                             // Extreme but possible parameters may overflow to
                             // NaN or -inf; never to a likelihood of +inf.
                             EXPECT_NE(r, kInf);
                         }
                         // The sample must only be read.
                         EXPECT_TRUE(x.unchanged());
                         expectIntact(x, "x");
                         expectIntact(cells, "parameter");
                     }});
}

// Count cases, then the kinds of sample, then each bad parameter; readsValues says whether a NaN
// value must show in the result.
void sweepLikelihood(Table& table, const char* name, const LikelihoodCall& call, const std::vector<double>& valid,
                     const std::function<std::vector<double>(int32_t)>& make, const Impossible& impossible,
                     bool readsValues = true) {
    // A count of INT32_MAX would legitimately read that many cells: not sent.
    for (int32_t n : {0, -1, 1, 5000, 5001}) {
        // Count cases are ordinary with valid parameters, so counts 1, 5000 and 5001 need a finite
        // likelihood unless the impossible rule matches.
        addLikelihoodCase(table, name, call, impossible, "n = " + std::to_string(n), n, countSample(n, make), valid,
                          valid, true, readsValues);
    }
    // The nine kinds of 20 values with valid parameters.
    for (const SampleKind& kind : sampleKinds(make(20))) {
        addLikelihoodCase(table, name, call, impossible, kind.label, 20, kind.values, valid, valid, kind.ordinary,
                          readsValues);
    }
    for (std::size_t i = 0; i < valid.size(); ++i) {
        for (double v : kBadValues) {
            std::vector<double> p = valid;
            p[i] = v;
            // Each bad value in each parameter on the sorted 20 values: for LLGam, 5 + 9 + 3 × 6 =
            // 32 cases.
            addLikelihoodCase(table, name, call, impossible, "sorted", 20, make(20), p, valid, true, readsValues);
        }
    }
}

bool anyOf(const std::vector<double>& x, const std::function<bool(double)>& test) {
    // True when the test holds for any value; stops at the first.
    return std::any_of(x.begin(), x.end(), test);
}

// The log-likelihoods with their impossible-input rules: each rule says which parameters or values
// must give -1e14.
void addLikelihoodCases(Table& table) {
    sweepLikelihood(table, "LLBet", likelihood(SIMINPUT_SYMBOL(LLBet)), {2.0, 3.0}, unitSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // Impossible for a non-positive shape or a value outside (0, 1): the huge
                        // kind and both infinite kinds must give -1e14; the subnormal values lie
                        // inside (0, 1).
                        return p[0] <= 0.0 || p[1] <= 0.0 || anyOf(x, [](double v) { return v <= 0.0 || v >= 1.0; });
                    });
    sweepLikelihood(table, "LLExp", likelihood(SIMINPUT_SYMBOL(LLExp)), {0.5, 0.7}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // Impossible for a non-positive scale or a value below the location 0.5,
                        // so the subnormal kind and the -inf kind must give -1e14.
                        return p[1] <= 0.0 || anyOf(x, [&](double v) { return v < p[0]; });
                    });
    sweepLikelihood(table, "LLGam", likelihood(SIMINPUT_SYMBOL(LLGam)), {0.5, 2.0, 1.5}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // Here a value equal to the location is impossible as well.
                        return p[1] <= 0.0 || p[2] <= 0.0 || anyOf(x, [&](double v) { return v <= p[0]; });
                    });
    sweepLikelihood(table, "LLNor", likelihood(SIMINPUT_SYMBOL(LLNor)), {3.0, 4.0}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>&) { return p[1] <= 0.0; });
    sweepLikelihood(table, "LLTri", likelihood(SIMINPUT_SYMBOL(LLTri)), {0.0, 12.0, 4.0}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // Impossible unless p0 < p2 < p1, and for any value outside the open
                        // interval (p0, p1). With (0, 12, 4), the 5000-value count sample, whose
                        // last value is about 19.4, must give -1e14; a third parameter of -2.5
                        // breaks the order too.
                        return !(p[0] < p[2] && p[2] < p[1]) ||
                               anyOf(x, [&](double v) { return v <= p[0] || v >= p[1]; });
                    });
    sweepLikelihood(
        table, "LLUni", likelihood(SIMINPUT_SYMBOL(LLUni)), {0.0, 12.0}, sortedSample,
        [](const std::vector<double>& p, const std::vector<double>& x) {
            // Impossible for p0 >= p1 or a value outside [p0, p1]; the 5000-value count sample
            // again reaches past 12.
            return p[0] >= p[1] || anyOf(x, [&](double v) { return v < p[0] || v > p[1]; });
        },
        false);  // the uniform density only compares the values, so a NaN one passes
    sweepLikelihood(table, "LLWei", likelihood(SIMINPUT_SYMBOL(LLWei)), {0.5, 1.5, 0.4}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // As for the gamma: a value at or below the location is impossible.
                        return p[1] <= 0.0 || p[2] <= 0.0 || anyOf(x, [&](double v) { return v <= p[0]; });
                    });
    // The Johnson SB and lognormal likelihoods test only the ends of a sorted
    // sample.
    sweepLikelihood(table, "LogVJoB", likelihood(SIMINPUT_SYMBOL(LogVJoB)), {0.0, 1.0, 0.0, 12.0}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // Besides a non-positive p1, only the ends decide: an empty sample is
                        // impossible only for p3 <= 0, otherwise the first value must exceed p2
                        // and the last stay below p2 + p3. With (0, 1, 0, 12), 20 values end near
                        // 8.38 and pass; 5000 end near 19.4 and must give -1e14.
                        if (p[1] <= 0.0) return true;
                        if (x.empty()) return p[3] <= 0.0;
                        return x.front() <= p[2] || x.back() >= p[2] + p[3];
                    });
    sweepLikelihood(
        table, "LogVJoU", likelihood(SIMINPUT_SYMBOL(LogVJoU)), {0.0, 1.0, 2.0, 1.5}, sortedSample,
        [](const std::vector<double>& p, const std::vector<double>&) { return p[3] == 0.0 || p[1] <= 0.0; });
    sweepLikelihood(table, "LogVLN", likelihood(SIMINPUT_SYMBOL(LogVLN)), {0.5, 1.0, 0.5}, sortedSample,
                    [](const std::vector<double>& p, const std::vector<double>& x) {
                        // Impossible for a non-positive p1 or a first value at or below p2; sorted
                        // samples start near 1.05, above 0.5, but the subnormal and -inf kinds
                        // start below it.
                        return p[1] <= 0.0 || (!x.empty() && x.front() <= p[2]);
                    });
}

// ---- Estimators -------------------------------------------------------------------

// One estimator call: the count, the sample, the input cells and the output
// cells (which start as kUntouched); `check` sees the result and the outputs.
using EstimatorCall =
    std::function<double(const int32_t*, const double*, std::vector<double*>& in, std::vector<double*>& out)>;
using EstimatorCheck = std::function<void(int32_t n, const SampleKind& sample, const std::vector<double>& in, double r,
                                          const std::vector<double>& out)>;

// One estimator call over guarded cells; outputs start at kUntouched so the check can tell which
// were written.
void addEstimatorCase(Table& table, const char* name, const EstimatorCall& call, const EstimatorCheck& check, int32_t n,
                      const SampleKind& sample, const std::vector<double>& in, int outputs) {
    table.push_back({name, sample.label + ", n = " + std::to_string(n) + " " + show(in), [=] {
                         // Sample, count, each input and each output get their own guarded cells.
                         Cells<double> x(sample.values);
                         Cells<int32_t> count({n});
                         CellList inCells = cellsOf(in);
                         CellList outCells = cellsOf(std::vector<double>(outputs, kUntouched));
                         std::vector<double*> inArgs = pointers(inCells), outArgs = pointers(outCells);
                         const double r = call(count.data(), x.data(), inArgs, outArgs);
                         // The check sees the output values as the call left them.
                         check(n, sample, in, r, valuesOf(outCells));
                         // The estimators only read the sample.
                         EXPECT_TRUE(x.unchanged()) << "the sample was changed";
                         expectIntact(x, "sample");
                         expectIntact(inCells, "input");
                         expectIntact(outCells, "output");
                     }});
}

// Every count (INT32_MAX only where a limit refuses it before reading), every
// kind of sample, and every bad value in each input cell.
void sweepEstimator(Table& table, const char* name, const EstimatorCall& call, const EstimatorCheck& check,
                    const std::vector<double>& in, int outputs, bool limited,
                    const std::function<std::vector<double>(int32_t)>& make = sortedSample) {
    // limited adds INT32_MAX for exports that refuse counts above 5000 before reading; its sample
    // has no cells.
    std::vector<int32_t> counts = {0, -1, 1, 2, 5000, 5001};
    if (limited) counts.push_back(kIntMax);
    for (int32_t n : counts) {
        // Count samples are ordinary, so counts 1 and 2 are held to the valid-case rules as well.
        addEstimatorCase(table, name, call, check, n, {"count", countSample(n, make), true}, in, outputs);
    }
    for (const SampleKind& kind : sampleKinds(make(20)))
        addEstimatorCase(table, name, call, check, 20, kind, in, outputs);
    for (std::size_t i = 0; i < in.size(); ++i) {
        for (double v : kBadValues) {
            std::vector<double> p = in;
            p[i] = v;
            // Bad values go only into the inputs, on the sorted 20 values.
            addEstimatorCase(table, name, call, check, 20, {"sorted", make(20), true}, p, outputs);
        }
    }
}

bool untouched(const std::vector<double>& out) {
    // True when every output keeps the exact bits of kUntouched.
    return std::all_of(out.begin(), out.end(), [](double v) { return sameBits(v, kUntouched); });
}

// An integer cell swept with the bad values: NaN becomes 0, the rest is
// clamped to the 32-bit range.
int32_t asCount(double v) {
    if (std::isnan(v)) return 0;
    // NaN becomes 0; the rest is clamped, then truncated toward zero: +inf and 1e308 give
    // INT32_MAX, -inf gives INT32_MIN, -2.5 gives -2.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Calls call(cell) with an integer cell that holds asCount(v), guarded.
template <class Call>
double withCountCell(double v, const char* what, Call&& call) {
    Cells<int32_t> cell({asCount(v)});
    // The integer cell lives only for this call and its guards are checked right after it.
    const double r = static_cast<double>(call(cell.data()));
    expectIntact(cell, what);
    return r;
}

// The estimators: each sweep names which counts are refused with nothing written and what a
// success must hold.
void addEstimatorCases(Table& table) {
    auto* fitParExpo = SIMINPUT_SYMBOL(FitParExpo);
    const std::vector<double> shift = {0.5};
    sweepEstimator(
        table, "FitParExpo",
        [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
            // The shift cell and one output.
            return static_cast<double>(fitParExpo(n, x, in[0], out[0]));
        },
        [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r, const std::vector<double>& out) {
            // Counts above 5000 or non-positive are refused with 0 and nothing written; any other
            // count succeeds with 1, and the valid ordinary call gives a finite, positive output.
            if (n > 5000 || n <= 0) {
                EXPECT_EQ(r, 0.0);
                EXPECT_TRUE(untouched(out));
            } else {
                EXPECT_EQ(r, 1.0);
                if (s.ordinary && in == shift) {
                    EXPECT_TRUE(std::isfinite(out[0]) && out[0] > 0.0);
                }
            }
        },
        shift, 1, true);

    // The gamma shape equation: tolerance and tries are swept as well; a
    // refusal writes nothing, a success gives a positive shape and scale.
    auto* fitParGamma = SIMINPUT_SYMBOL(FitParGamma);
    // Shift, tolerance and tries; tries is kept as a double so the bad values sweep it too, and
    // withCountCell turns it into an integer cell.
    const std::vector<double> gammaIn = {0.5, 1e-10, 50.0};
    const EstimatorCall gammaCall = [=](const int32_t* n, const double* x, std::vector<double*>& in,
                                        std::vector<double*>& out) {
        return withCountCell(*in[2], "tries", [&](const int32_t* tries) {
            // Argument order: count, sample, shift, both outputs, tolerance, tries.
            return fitParGamma(n, x, in[0], out[0], out[1], in[1], tries);
        });
    };
    const EstimatorCheck gammaCheck = [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r,
                                          const std::vector<double>& out) {
        // Refusals known in advance: fewer than 2 or more than 5000 values, a constant or
        // subnormal sample, or a shift of 1 or more, which covers the bad values 1e308 and +inf.
        if (n > 5000 || n <= 1 || s.label == "constant" || s.label == "denormal" || in[0] >= 1.0) {
            EXPECT_EQ(r, 0.0);
        }
        // A refusal writes nothing; a success with no NaN in the shift or sample gives positive
        // shape and scale.
        if (r == 0.0) {
            EXPECT_TRUE(untouched(out));
        } else if (!std::isnan(in[0]) && !anyNaN(s.values)) {
            EXPECT_TRUE(out[0] > 0.0 && out[1] > 0.0) << out[0] << " " << out[1];
        }
        // The valid call on an ordinary sample of 2 to 5000 values must succeed.
        if (s.ordinary && n > 1 && n <= 5000 && in == gammaIn) {
            EXPECT_EQ(r, 1.0);
        }
    };
    sweepEstimator(table, "FitParGamma", gammaCall, gammaCheck, gammaIn, 2, true);
    // Tries of 1, INT32_MAX and INT32_MIN on each of the nine kinds: 27 more cases, and INT32_MAX
    // must still finish within the watchdog.
    for (double tries : {1.0, 2147483647.0, -2147483648.0}) {
        for (const SampleKind& kind : sampleKinds(sortedSample(20))) {
            addEstimatorCase(table, "FitParGamma", gammaCall, gammaCheck, 20, kind, {0.5, 1e-10, tries}, 2);
        }
    }

    auto* fitParLogN = SIMINPUT_SYMBOL(FitParLogN);
    sweepEstimator(
        table, "FitParLogN",
        [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
            return static_cast<double>(fitParLogN(n, x, in[0], out[0], out[1]));
        },
        [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r, const std::vector<double>& out) {
            // Fewer than 2 or more than 5000 values are refused with nothing written; otherwise 1,
            // and the valid ordinary call gives finite outputs, the second positive.
            if (n > 5000 || n < 2) {
                EXPECT_EQ(r, 0.0);
                EXPECT_TRUE(untouched(out));
            } else {
                EXPECT_EQ(r, 1.0);
                if (s.ordinary && in == shift) {
                    EXPECT_TRUE(allFinite(out) && out[1] > 0.0);
                }
            }
        },
        shift, 2, true);

    auto* fitParJohB = SIMINPUT_SYMBOL(FitParJohB);
    // Two inputs; the second must be positive.
    const std::vector<double> johB = {0.5, 30.0};
    sweepEstimator(
        table, "FitParJohB",
        [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
            return static_cast<double>(fitParJohB(n, x, in[0], in[1], out[0], out[1]));
        },
        [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r, const std::vector<double>& out) {
            // A non-positive second input (0, -2.5, -inf) is refused like a bad count.
            if (n > 5000 || n < 2 || in[1] <= 0.0) {
                EXPECT_EQ(r, 0.0);
                EXPECT_TRUE(untouched(out));
            } else {
                EXPECT_EQ(r, 1.0);
                if (s.ordinary && in == johB) {
                    EXPECT_TRUE(allFinite(out) && out[1] > 0.0);
                }
            }
        },
        johB, 2, true);

    // No upper limit: a count of INT32_MAX would read that many cells.
    auto* meanStDevMM = SIMINPUT_SYMBOL(MeanStDevMM);
    // limited is false: a count of INT32_MAX would be read, so it is not sent.
    sweepEstimator(
        table, "MeanStDevMM",
        [=](const int32_t* n, const double* x, std::vector<double*>&, std::vector<double*>& out) {
            return static_cast<double>(meanStDevMM(n, x, out[0], out[1], out[2], out[3]));
        },
        [=](int32_t n, const SampleKind& s, const std::vector<double>&, double r, const std::vector<double>& out) {
            // n <= 0 gives -1 with nothing written; any positive count gives 0.
            if (n <= 0) {
                EXPECT_EQ(r, -1.0);
                EXPECT_TRUE(untouched(out));
                return;
            }
            EXPECT_EQ(r, 0.0);
            if (s.ordinary) {
                EXPECT_TRUE(allFinite(out));
                // For an ordinary sample the first output lies between the fourth and the third,
                // and the second is non-negative.
                EXPECT_TRUE(out[3] <= out[0] && out[0] <= out[2] && out[1] >= 0.0) << show(out);
            }
        },
        {}, 4, false);

    auto* estTriangular = SIMINPUT_SYMBOL(EstTriangular);
    const std::vector<double> ends = {0.5, 30.0};
    sweepEstimator(
        table, "EstTriangular",
        [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
            return static_cast<double>(estTriangular(n, x, in[0], in[1], out[0]));
        },
        [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r, const std::vector<double>& out) {
            // Only counts above 5000 are refused; even n <= 0 returns 1, with NaN in the output.
            if (n > 5000) {
                EXPECT_EQ(r, 0.0);
                EXPECT_TRUE(untouched(out));
                return;
            }
            EXPECT_EQ(r, 1.0);
            if (n <= 0) {
                EXPECT_TRUE(std::isnan(out[0])) << out[0];
            }
            // The mode is one of the sample values when all lie inside (a, b).
            if (n > 0 && s.ordinary && in == ends) {
                // With inputs (0.5, 30) enclosing every ordinary sample (at most about 19.4), the
                // output must equal one of the values exactly.
                EXPECT_NE(std::find(s.values.begin(), s.values.end(), out[0]), s.values.end()) << out[0];
            }
        },
        ends, 1, true);

    // Weibull iteration: maxit swept too; false leaves the scale alone and
    // holds the last iterate in shape (1 when no step was taken).
    auto* estWeibull = SIMINPUT_SYMBOL(EstWeibull);
    // Shift, tolerance and maxit; maxit is swept as a double like FitParGamma's tries.
    const std::vector<double> weibullIn = {0.5, 1e-8, 200.0};
    const EstimatorCall weibullCall = [=](const int32_t* n, const double* x, std::vector<double*>& in,
                                          std::vector<double*>& out) {
        return withCountCell(*in[2], "maxit", [&](const int32_t* maxit) {
            return estWeibull(n, x, in[0], out[0], out[1], in[1], maxit);
        });
    };
    const EstimatorCheck weibullCheck = [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r,
                                            const std::vector<double>& out) {
        // Negative counts and counts above 5000 refuse with nothing written; n = 0 is not among
        // the refusals here.
        if (n > 5000 || n < 0) {
            EXPECT_EQ(r, 0.0);
            EXPECT_TRUE(untouched(out));
        } else if (r == 0.0) {
            EXPECT_TRUE(sameBits(out[1], kUntouched)) << "scale written on failure";
            if (in[2] <= 0.0) {
                EXPECT_EQ(out[0], 1.0);
            }
        } else if (!anyNaN(s.values) && !anyNaN(in)) {
            EXPECT_TRUE(!std::isnan(out[0]) && !std::isnan(out[1])) << show(out);
        }
        // The valid ordinary call on 2 to 5000 values must succeed with positive outputs.
        if (n > 1 && n <= 5000 && s.ordinary && in == weibullIn) {
            EXPECT_EQ(r, 1.0);
            EXPECT_TRUE(out[0] > 0.0 && out[1] > 0.0) << show(out);
        }
    };
    sweepEstimator(table, "EstWeibull", weibullCall, weibullCheck, weibullIn, 2, true);
    // maxit from 1 to INT32_MAX and INT32_MIN on the sorted sample.
    for (double maxit : {1.0, 100000.0, 2147483647.0, -2147483648.0}) {
        addEstimatorCase(table, "EstWeibull", weibullCall, weibullCheck, 20, {"sorted", sortedSample(20), true},
                         {0.5, 1e-8, maxit}, 2);
    }
    // Each bad tolerance with a generous maxit of 100000.
    for (double tol : kBadValues) {
        addEstimatorCase(table, "EstWeibull", weibullCall, weibullCheck, 20, {"sorted", sortedSample(20), true},
                         {0.5, tol, 100000.0}, 2);
    }

    // Cooke's end points bracket a sorted sample; no upper limit on n.
    auto* maxCooke = SIMINPUT_SYMBOL(MaxCooke);
    auto* shiftCooke = SIMINPUT_SYMBOL(ShiftCooke);
    // One sweep per end point; upper picks both the export and the side that is checked.
    for (bool upper : {true, false}) {
        sweepEstimator(
            table, upper ? "MaxCooke" : "ShiftCooke",
            [=](const int32_t* n, const double* x, std::vector<double*>&, std::vector<double*>&) {
                return upper ? maxCooke(n, x) : shiftCooke(n, x);
            },
            [=](int32_t n, const SampleKind& s, const std::vector<double>&, double r, const std::vector<double>&) {
                // n <= 0 gives NaN; an ordinary sample gives a finite point at or above its last
                // value (MaxCooke) or at or below its first (ShiftCooke).
                if (n <= 0) {
                    EXPECT_TRUE(std::isnan(r)) << r;
                } else if (s.ordinary) {
                    EXPECT_TRUE(std::isfinite(r)) << r;
                    // Ordinary samples have exactly n values, so values[n - 1] is the largest.
                    EXPECT_TRUE(upper ? r >= s.values[n - 1] : r <= s.values[0]) << r;
                }
            },
            {}, 0, false);
    }
}

// ---- Distribution fits ---------------------------------------------------------

// What the header fixes for one call: the result and whether every output
// cell (or only some) must be left as it was.
struct Documented {
    int32_t code;
    std::vector<int> untouchedOutputs;  // indices of the output cells left alone
};

// Everything one fit's sweep needs; the field order is the order of the brace lists in
// addFitCases.
struct FitSpec {
    const char* name;
    // The double it returns is cast back to the int32 code.
    EstimatorCall call;  // returns the result code
    // Valid values of the input cells; empty when the fit takes none.
    std::vector<double> inputs;
    // Number of output cells, each started at kUntouched.
    int outputs;
    // Counts from here up to 5000 are fitted.
    int32_t smallestN;                     // the smallest count the fit runs on
    // When set, every count below smallestN must return this with no output written; when unset,
    // those counts meet only the general rules.
    std::optional<int32_t> belowSmallest;  // documented code below it (nothing written)
    // The code the header fixes for these inputs and this sample, if any.
    std::function<std::optional<Documented>(const std::vector<double>& in, const SampleKind& s)> documented;
    // The largest sample actually fitted (5000 unless the fit's cost grows
    // so fast that the sanitizer build would take minutes).
    int32_t largestRun = 5000;
};

std::vector<int> allOutputs(int outputs) {
    std::vector<int> all(outputs);
    // Indices 0 ... outputs-1.
    for (int i = 0; i < outputs; ++i) all[i] = i;
    return all;
}

// The family and method of each fit, for its table of result codes.
const std::map<std::string, std::pair<int32_t, int32_t>> kFitRoutines = {
    {"FitExpML", {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML}},
    {"FitExpCML", {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CML}},
    {"FitExpCvM", {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CVM}},
    {"FitUniCvM", {SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_CVM}},
    {"FitNorCvM", {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM}},
    {"FitGamML", {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML}},
    {"FitGamCvM", {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM}},
    {"FitGamCML", {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML}},
    {"FitWeiML", {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML}},
    {"FitWeiCvM", {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM}},
    {"FitWeiCML", {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CML}},
    {"FitTriML", {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_ML}},
    {"FitTriCvM", {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_CVM}},
    {"FitTriCML", {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_CML}},
    {"FitBetML", {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML}},
    {"FitBetCvM", {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CVM}},
    {"FitBetCML", {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CML}},
    {"FitJBML", {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_ML}},
    {"FitJBCvM", {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_CVM}},
    {"FitLNML", {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_ML}},
    {"FitLNCvM", {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM}},
    {"FitLNCvM1", {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE}},
    {"FitLNCML", {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CML}},
    {"FitJUML", {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML}},
    {"FitJUCvM", {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_CVM}},
    {"FitGamMSP", {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING}},
    {"FitWeiMSP", {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_SPACING}},
    {"FitLNMSP", {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING}},
    {"FitBetMSP", {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING}},
    {"FitSevML", {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML}},
};

// One fit call, checked against the documented code for its count and sample, the fit's code table
// and the success rules.
void addFitCase(Table& table, const FitSpec& fit, int32_t n, const SampleKind& sample, const std::vector<double>& in) {
    // At most one documented expectation applies: above 5000 it is -1 with nothing written; below
    // the smallest count, belowSmallest if set; from it up, the fit's own rule. FitExpML has
    // smallest 2 and -1 below, so n = 1, 0 and -1 must all be -1 with both outputs untouched.
    const EstimatorCheck check = [fit](int32_t n, const SampleKind& s, const std::vector<double>& in, double result,
                                       const std::vector<double>& out) {
        const int32_t r = static_cast<int32_t>(result);
        std::optional<Documented> expected;
        if (n > 5000) {
            // Applies to INT32_MAX too, whose sample has no cells, so the refusal must come before
            // any read.
            expected = Documented{-1, allOutputs(fit.outputs)};
        } else if (n < fit.smallestN && fit.belowSmallest) {
            expected = Documented{*fit.belowSmallest, allOutputs(fit.outputs)};
        } else if (n >= fit.smallestN && fit.documented) {
            expected = fit.documented(in, s);
        }
        if (expected) {
            EXPECT_EQ(r, expected->code);
            for (int i : expected->untouchedOutputs) {
                EXPECT_TRUE(sameBits(out[i], kUntouched)) << "output " << i << " written: " << out[i];
            }
        }
        // No count of zero or less may succeed, whatever else is documented.
        if (n <= 0) {
            EXPECT_LT(r, 0) << "success on an empty sample";
        }
        // A code of the fit's own table.
        const std::pair<int32_t, int32_t> routine = kFitRoutines.at(fit.name);
        int32_t detail = 0;
        // FitCodeKind must place every returned code in the fit's own table.
        EXPECT_NE(SIMINPUT_SYMBOL(FitCodeKind)(&routine.first, &routine.second, &r, &detail), SIMINPUT_CODE_UNKNOWN)
            << r;
        // A success writes every output, none NaN and none still kUntouched.
        if (r >= 0) {
            EXPECT_FALSE(anyNaN(out)) << "success with NaN outputs " << show(out);
            EXPECT_FALSE(std::any_of(out.begin(), out.end(), [](double v) { return sameBits(v, kUntouched); }))
                << "success with an output left unwritten " << show(out);
        }
        // The valid inputs on an ordinary sample of 1 to 5000 values must not raise.
        if (s.ordinary && n > 0 && n <= 5000 && in == fit.inputs) {
            EXPECT_NE(r, kRaised) << "ordinary sample raised";
        }
    };
    addEstimatorCase(table, fit.name, fit.call, check, n, sample, in, fit.outputs);
}

// Every count (and the two next to the smallest the fit runs on), every kind
// of sample, and each bad value in every input cell.  n = 5000 is the one
// large call per fit.
void sweepFit(Table& table, const FitSpec& fit) {
    std::vector<int32_t> counts = kCounts;
    // largestRun replaces 5000, so costly fits run 1000 values at most.
    std::replace(counts.begin(), counts.end(), 5000, fit.largestRun);
    // The two counts next to the smallest: FitJUCvM, with smallest 5, adds 4 and 5 to 0, -1, 1,
    // 1000, 5001 and INT32_MAX.
    if (fit.smallestN > 1) {
        counts.push_back(fit.smallestN - 1);
        counts.push_back(fit.smallestN);
    }
    // Count samples are sorted samples of the count's size, empty outside 1 ... 5001.
    for (int32_t n : counts) addFitCase(table, fit, n, {"count", countSample(n, sortedSample), true}, fit.inputs);
    // Nine kinds of 20 values with valid inputs.
    for (const SampleKind& kind : sampleKinds(sortedSample(20))) addFitCase(table, fit, 20, kind, fit.inputs);
    for (std::size_t i = 0; i < fit.inputs.size(); ++i) {
        for (double v : kBadValues) {
            std::vector<double> p = fit.inputs;
            p[i] = v;
            // Each bad value in each input on the sorted 20 values.
            addFitCase(table, fit, 20, {"sorted", sortedSample(20), true}, p);
        }
    }
}

template <class... Out, std::size_t... I>
int32_t callOutputs(int32_t (*f)(const int32_t*, const double*, Out...), const int32_t* n, const double* x,
                    std::vector<double*>& out, std::index_sequence<I...>) {
    // The count, the sample and one pointer per output, in order.
    return f(n, x, out[I]...);
}

// Fits of the signature (n, sample, out...) with no input cell.
template <class... Out>
EstimatorCall outputsOnly(int32_t (*f)(const int32_t*, const double*, Out...)) {
    // For fits without input cells: the input list is ignored and the outputs go in order.
    return [f](const int32_t* n, const double* x, std::vector<double*>&, std::vector<double*>& out) {
        return static_cast<double>(callOutputs(f, n, x, out, std::index_sequence_for<Out...>{}));
    };
}

std::optional<Documented> onConstant(const SampleKind& s, int32_t code, std::vector<int> untouchedOutputs) {
    // Only the constant kind has a documented code here.
    if (s.label != "constant") return std::nullopt;
    return Documented{code, std::move(untouchedOutputs)};
}

// Every distribution fit with its output count, smallest count and the codes the header fixes for
// some inputs.
void addFitCases(Table& table) {
    // No documented code for any inputs or sample.
    const auto none = [](const std::vector<double>&, const SampleKind&) { return std::optional<Documented>{}; };

    // No inputs, two outputs, smallest count 2, -1 below it.
    sweepFit(table, {"FitExpML", outputsOnly(SIMINPUT_SYMBOL(FitExpML)), {}, 2, 2, -1, none});
    auto* fitExpCML = SIMINPUT_SYMBOL(FitExpCML);
    sweepFit(table, {"FitExpCML",
                     [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
                         // One shift cell, one output.
                         return static_cast<double>(fitExpCML(n, x, in[0], out[0]));
                     },
                     {0.5},
                     1,
                     2,
                     -1,
                     [](const std::vector<double>& in, const SampleKind& s) -> std::optional<Documented> {
                         // A shift above the first value gives -2 with the output untouched:
                         // shifts of 1e308 and +inf, and the valid 0.5 on the subnormal and -inf
                         // kinds.
                         if (!s.values.empty() && in[0] > s.values[0]) return Documented{-2, {0}};
                         return std::nullopt;
                     }});
    // Smallest 1 and no belowSmallest, so n <= 0 is held only to being negative.
    sweepFit(table, {"FitExpCvM", outputsOnly(SIMINPUT_SYMBOL(FitExpCvM)), {}, 2, 1, std::nullopt, none});
    sweepFit(table, {"FitUniCvM",
                     outputsOnly(SIMINPUT_SYMBOL(FitUniCvM)),
                     {},
                     2,
                     1,
                     std::nullopt,
                     [](const std::vector<double>&, const SampleKind& s) { return onConstant(s, -2, {}); }});
    sweepFit(table, {"FitNorCvM", outputsOnly(SIMINPUT_SYMBOL(FitNorCvM)), {}, 2, 1, std::nullopt, none});

    auto* fitGamCML = SIMINPUT_SYMBOL(FitGamCML);
    sweepFit(table, {"FitGamCML",
                     [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
                         // One shift cell, two outputs.
                         return static_cast<double>(fitGamCML(n, x, in[0], out[0], out[1]));
                     },
                     {0.5},
                     2,
                     1,
                     std::nullopt,
                     [](const std::vector<double>& in, const SampleKind& s) -> std::optional<Documented> {
                         // A shift above the first value gives -1 with both outputs untouched.
                         if (!s.values.empty() && in[0] > s.values[0]) return Documented{-1, {0, 1}};
                         return std::nullopt;
                     }});
    // Three outputs, smallest count 1.
    sweepFit(table, {"FitGamML", outputsOnly(SIMINPUT_SYMBOL(FitGamML)), {}, 3, 1, std::nullopt, none});
    sweepFit(table, {"FitGamCvM", outputsOnly(SIMINPUT_SYMBOL(FitGamCvM)), {}, 3, 1, std::nullopt, none});

    // The Weibull iteration: -4 (rate unwritten) for a location at or above
    // an element and for a sample of equal values.
    auto* fitWeiCML = SIMINPUT_SYMBOL(FitWeiCML);
    sweepFit(table, {"FitWeiCML",
                     [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
                         return static_cast<double>(fitWeiCML(n, x, in[0], out[0], out[1]));
                     },
                     {0.5},
                     2,
                     1,
                     -1,
                     [](const std::vector<double>& in, const SampleKind& s) -> std::optional<Documented> {
                         // Both rules need only the second output untouched; unlike the
                         // exponential and gamma, a shift equal to the first value already counts.
                         if (s.label == "constant") return Documented{-4, {1}};
                         if (!s.values.empty() && in[0] >= s.values[0]) return Documented{-4, {1}};
                         return std::nullopt;
                     }});
    sweepFit(table, {"FitWeiML", outputsOnly(SIMINPUT_SYMBOL(FitWeiML)), {}, 3, 1, std::nullopt, none});
    sweepFit(table, {"FitWeiCvM", outputsOnly(SIMINPUT_SYMBOL(FitWeiCvM)), {}, 3, 1, std::nullopt, none});

    auto* fitTriCML = SIMINPUT_SYMBOL(FitTriCML);
    sweepFit(table, {"FitTriCML",
                     [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
                         // Two input cells (0.5, 9) and one output.
                         return static_cast<double>(fitTriCML(n, x, in[0], in[1], out[0]));
                     },
                     {0.5, 9.0},
                     1,
                     1,
                     std::nullopt,
                     [](const std::vector<double>& in, const SampleKind& s) -> std::optional<Documented> {
                         // A second input at or below the first gives -2 with the output
                         // untouched; otherwise a value outside [in0, in1] gives -3. 5000 sorted
                         // values reach about 19.4 and so expect -3, as do the huge, subnormal and
                         // infinite kinds; NaN compares false and gets no rule.
                         if (in[1] <= in[0]) return Documented{-2, {0}};
                         if (anyOf(s.values, [&](double v) { return v < in[0] || v > in[1]; }))
                             return Documented{-3, {}};
                         return std::nullopt;
                     }});
    sweepFit(table, {"FitTriML",
                     outputsOnly(SIMINPUT_SYMBOL(FitTriML)),
                     {},
                     3,
                     1,
                     std::nullopt,
                     [](const std::vector<double>&, const SampleKind& s) {
                         // A constant sample gives -2 with all three outputs untouched.
                         return onConstant(s, -2, {0, 1, 2});
                     }});
    sweepFit(table, {"FitTriCvM",
                     outputsOnly(SIMINPUT_SYMBOL(FitTriCvM)),
                     {},
                     3,
                     1,
                     std::nullopt,
                     [](const std::vector<double>&, const SampleKind& s) {
                         // The same rule for the CvM fit.
                         return onConstant(s, -2, {0, 1, 2});
                     }});

    // Beta shapes for a given minimum and range; -1 for a minimum above the
    // first element or a non-positive range, outputs unchanged on failure.
    auto* fitBetCML = SIMINPUT_SYMBOL(FitBetCML);
    sweepFit(table, {"FitBetCML",
                     [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
                         return static_cast<double>(fitBetCML(n, x, in[0], in[1], out[0], out[1]));
                     },
                     {0.5, 9.0},
                     2,
                     1,
                     -1,
                     [](const std::vector<double>& in, const SampleKind& s) -> std::optional<Documented> {
                         // A first input above the first value, or a non-positive second input,
                         // gives -1 with both outputs untouched.
                         if ((!s.values.empty() && in[0] > s.values[0]) || in[1] <= 0.0) return Documented{-1, {0, 1}};
                         return std::nullopt;
                     }});
    sweepFit(table, {"FitBetML",
                     outputsOnly(SIMINPUT_SYMBOL(FitBetML)),
                     {},
                     4,
                     2,
                     -1,
                     [](const std::vector<double>&, const SampleKind& s) {
                         // Smallest count 2, -1 below it; a constant sample gives -1 with all four
                         // outputs untouched.
                         return onConstant(s, -1, {0, 1, 2, 3});
                     }});
    sweepFit(table, {"FitBetCvM",
                     outputsOnly(SIMINPUT_SYMBOL(FitBetCvM)),
                     {},
                     4,
                     2,
                     -1,
                     [](const std::vector<double>&, const SampleKind& s) {
                         // The same rule for the CvM fit.
                         return onConstant(s, -1, {0, 1, 2, 3});
                     }});
    // Smallest count 4; a constant sample gives -2 without an untouched requirement.
    sweepFit(table, {"FitJBML",
                     outputsOnly(SIMINPUT_SYMBOL(FitJBML)),
                     {},
                     4,
                     4,
                     -1,
                     [](const std::vector<double>&, const SampleKind& s) { return onConstant(s, -2, {}); }});
    sweepFit(table, {"FitJBCvM",
                     outputsOnly(SIMINPUT_SYMBOL(FitJBCvM)),
                     {},
                     4,
                     4,
                     -1,
                     [](const std::vector<double>&, const SampleKind& s) { return onConstant(s, -2, {}); }});
    // The three lognormal fits: three outputs, smallest count 4, -1 below it.
    sweepFit(table, {"FitLNCvM1", outputsOnly(SIMINPUT_SYMBOL(FitLNCvM1)), {}, 3, 4, -1, none});
    sweepFit(table, {"FitLNCvM", outputsOnly(SIMINPUT_SYMBOL(FitLNCvM)), {}, 3, 4, -1, none});
    sweepFit(table, {"FitLNML", outputsOnly(SIMINPUT_SYMBOL(FitLNML)), {}, 3, 4, -1, none});
    auto* fitLNCML = SIMINPUT_SYMBOL(FitLNCML);
    sweepFit(table, {"FitLNCML",
                     [=](const int32_t* n, const double* x, std::vector<double*>& in, std::vector<double*>& out) {
                         return static_cast<double>(fitLNCML(n, x, in[0], out[0], out[1]));
                     },
                     {0.5},
                     2,
                     2,
                     -1,
                     [](const std::vector<double>& in, const SampleKind& s) -> std::optional<Documented> {
                         // A shift that is not finite (NaN too), or at or above the first value,
                         // gives -2 with both outputs untouched.
                         if (!s.values.empty() && (!std::isfinite(in[0]) || in[0] >= s.values[0])) {
                             return Documented{-2, {0, 1}};
                         }
                         return std::nullopt;
                     }});
    // The Johnson SU start tries every element as the shift (n^2 work): 5000
    // values take seconds, minutes under the sanitizers, so 1000 is the
    // largest sample fitted here.
    sweepFit(table, {"FitJUCvM", outputsOnly(SIMINPUT_SYMBOL(FitJUCvM)), {}, 4, 5, -1, none, 1000});
    // The same 1000-value limit for the likelihood fit.
    sweepFit(table, {"FitJUML", outputsOnly(SIMINPUT_SYMBOL(FitJUML)), {}, 4, 5, -1, none, 1000});

    // Maximum-spacing fits (their start is the likelihood fit; the gamma and
    // beta shape derivatives are series, so 1000 values is the largest run),
    // the smallest-extreme-value fit and the edge of a fit.
    sweepFit(table, {"FitGamMSP", outputsOnly(SIMINPUT_SYMBOL(FitGamMSP)), {}, 3, 2, -1, none, 1000});
    sweepFit(table, {"FitWeiMSP", outputsOnly(SIMINPUT_SYMBOL(FitWeiMSP)), {}, 3, 2, -1, none});
    sweepFit(table, {"FitLNMSP", outputsOnly(SIMINPUT_SYMBOL(FitLNMSP)), {}, 3, 4, -1, none});
    // Like the beta fits: -1 on a constant sample with all four outputs untouched, and 1000 values
    // at most.
    sweepFit(table, {"FitBetMSP",
                     outputsOnly(SIMINPUT_SYMBOL(FitBetMSP)),
                     {},
                     4,
                     2,
                     -1,
                     [](const std::vector<double>&, const SampleKind& s) { return onConstant(s, -1, {0, 1, 2, 3}); },
                     1000});
    sweepFit(table, {"FitSevML",
                     outputsOnly(SIMINPUT_SYMBOL(FitSevML)),
                     {},
                     2,
                     2,
                     -1,
                     [](const std::vector<double>&, const SampleKind& s) -> std::optional<Documented> {
                         // Any non-finite value, NaN included, gives -2 with both outputs
                         // untouched; then a constant sample does too.
                         if (anyOf(s.values, [](double v) { return !std::isfinite(v); })) return Documented{-2, {0, 1}};
                         return onConstant(s, -2, {0, 1});
                     }});
    auto* fitLimit = SIMINPUT_SYMBOL(FitLimit);
    // Family and method travel as doubles so the sweep puts bad values in them too; withCountCell
    // turns NaN into 0, 1e308 into INT32_MAX and -2.5 into -2.
    const std::vector<double> limitIn = {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, -1.0, 2.0, 1.5};
    const EstimatorCall limitCall = [=](const int32_t* n, const double* x, std::vector<double*>& in,
                                        std::vector<double*>& out) {
        return withCountCell(*in[0], "family", [&](const int32_t* family) {
            return withCountCell(*in[1], "method", [&](const int32_t* method) {
                // Three parameter cells from the input list plus a fourth of 0.
                Cells<double> params(std::vector<double>{*in[2], *in[3], *in[4], 0.0});
                // The limit cells start from the outputs' kUntouched values and are copied back
                // after the call, so the common check sees what FitLimit wrote.
                Cells<double> limit(std::vector<double>{*out[0], *out[1], *out[2]});
                const int32_t r = fitLimit(family, method, n, x, params.data(), limit.data());
                expectIntact(params, "params");
                expectIntact(limit, "limit");
                for (int j = 0; j < 3; ++j) *out[j] = limit.data()[j];
                return r;
            });
        });
    };
    const EstimatorCheck limitCheck = [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r,
                                          const std::vector<double>& out) {
        // Fewer than 5 or more than 5000 values must be refused.
        if (n > 5000 || n < 5) {
            EXPECT_EQ(r, SIMINPUT_LIMIT_REFUSED);
        }
        // The only results allowed: the three limit codes, four families, or a raised error.
        const std::set<double> codes = {SIMINPUT_LIMIT_UNBOUNDED, SIMINPUT_LIMIT_REFUSED, SIMINPUT_LIMIT_INTERIOR,
                                        SIMINPUT_FAMILY_NORMAL,   SIMINPUT_FAMILY_GAMMA,  SIMINPUT_FAMILY_LOGNORMAL,
                                        SIMINPUT_FAMILY_SEV,      kRaised};
        EXPECT_EQ(codes.count(r), 1u) << r;
        // A result of 0 or below writes no limit cell.
        if (r <= 0.0) {
            EXPECT_TRUE(untouched(out)) << show(out);
        }
        // The valid call on an ordinary sample of 5 to 5000 values must not raise.
        if (s.ordinary && n >= 5 && n <= 5000 && in == limitIn) {
            EXPECT_NE(r, kRaised);
        }
    };
    sweepEstimator(table, "FitLimit", limitCall, limitCheck, limitIn, 3, true);

    table.push_back({"FitLimit", "unusable parameters of the interior families refused", [=] {
                         Cells<double> sample(sortedSample(20));
                         const int32_t n = 20, method = SIMINPUT_METHOD_ML;
                         // Each family with one parameter NaN or infinite; method and sample are
                         // valid, so only that parameter can cause the refusal.
                         const std::vector<std::pair<int32_t, std::vector<double>>> calls = {
                             {SIMINPUT_FAMILY_NORMAL, {3.0, kNaN, 0.0}},
                             {SIMINPUT_FAMILY_NORMAL, {kInf, 1.0, 0.0}},
                             {SIMINPUT_FAMILY_EXPONENTIAL, {-kInf, 1.0, 0.0}},
                             {SIMINPUT_FAMILY_EXPONENTIAL, {0.5, kNaN, 0.0}},
                             {SIMINPUT_FAMILY_UNIFORM, {kNaN, 10.0, 0.0}},
                             {SIMINPUT_FAMILY_TRIANGULAR, {0.0, 10.0, kInf}}};
                         for (const auto& [family, values] : calls) {
                             Cells<double> params(values), limit(3, kUntouched);
                             Cells<int32_t> familyCell({family}), methodCell({method}), count({n});
                             EXPECT_EQ(fitLimit(familyCell.data(), methodCell.data(), count.data(), sample.data(),
                                                params.data(), limit.data()),
                                       SIMINPUT_LIMIT_REFUSED)
                                 << family << " " << show(values);
                             // A refusal leaves all three limit cells as they were.
                             EXPECT_TRUE(limit.unchanged());
                             expectIntact(limit, "limit");
                         }
                     }});

    // FitParBeta: a bool, with the root search's tolerance and tries swept too.
    auto* fitParBeta = SIMINPUT_SYMBOL(FitParBeta);
    // Two inputs, tolerance and tries; tries is swept as a double.
    const std::vector<double> betaIn = {0.5, 30.0, 1e-10, 2000.0};
    const EstimatorCall betaCall = [=](const int32_t* n, const double* x, std::vector<double*>& in,
                                       std::vector<double*>& out) {
        return withCountCell(*in[3], "tries", [&](const int32_t* tries) {
            return fitParBeta(n, x, in[0], in[1], out[0], out[1], in[2], tries);
        });
    };
    const EstimatorCheck betaCheck = [=](int32_t n, const SampleKind& s, const std::vector<double>& in, double r,
                                         const std::vector<double>& out) {
        // The first value must exceed the first input and the last stay below their sum: 1.05 and
        // 8.38 lie inside (0.5, 30.5). An empty sample is never inside, and only the ends are
        // looked at.
        const bool inside = !s.values.empty() && s.values.front() > in[0] && s.values.back() < in[0] + in[1];
        // Outside that window, or with a bad count, the result must be false.
        if (n > 5000 || n <= 0 || !inside) {
            EXPECT_EQ(r, 0.0);
        }
        if (r == 0.0) {
            EXPECT_TRUE(untouched(out));
        } else {
            // A success gives two positive outputs.
            EXPECT_TRUE(out[0] > 0.0 && out[1] > 0.0) << show(out);
        }
        if (s.ordinary && n > 1 && n <= 5000 && in == betaIn) {
            EXPECT_EQ(r, 1.0);
        }
    };
    sweepEstimator(table, "FitParBeta", betaCall, betaCheck, betaIn, 2, true);
    // INT32_MAX tries where no sign change can be found must still end soon.
    for (const SampleKind& kind : sampleKinds(sortedSample(20))) {
        // INT32_MAX tries on each kind must still finish within the watchdog.
        addEstimatorCase(table, "FitParBeta", betaCall, betaCheck, 20, kind, {0.5, 30.0, 1e-10, 2147483647.0}, 2);
    }
}

// ---- Result codes ----------------------------------------------------------------

// FitCodeKind over every family and method a careless host might pass, each
// with the codes around the tables' edges: a missing fit returns
// SIMINPUT_CODE_NO_FIT with the detail cell untouched; any other answer is a
// kind of the header with the detail it promises.
void addResultCodeCases(Table& table) {
    auto* fitCodeKind = SIMINPUT_SYMBOL(FitCodeKind);
    const int32_t intMin = std::numeric_limits<int32_t>::min();
    // Twenty family codes: both extremes, -1, 0 and every code up to 16.
    const std::vector<int32_t> families = {intMin, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, kIntMax};
    // Ten method codes.
    const std::vector<int32_t> methods = {intMin, -1, 0, 1, 2, 3, 4, 5, 6, kIntMax};
    // Result codes around the tables' edges, the raised-error code among them.
    const std::vector<int32_t> codes = {intMin, kRaised, -1005, -1004, -17, -16, -11, -10, -7, -6, -5, -4,
                                        -3,     -2,      -1,    0,     1,   999, 1000, 1999, 2000, kIntMax};
    for (int32_t family : families) {
        for (int32_t method : methods) {
            // 20 × 10 = 200 cases, each running all 22 codes.
            table.push_back({"FitCodeKind", "family " + std::to_string(family) + ", method " + std::to_string(method),
                             [=] {
                                 bool someFit = false;
                                 for (int32_t code : codes) {
                                     // Family, method and code share one guarded block; the detail
                                     // cell starts at -7.
                                     Cells<int32_t> in({family, method, code}), detail({-7});
                                     const int32_t kind = fitCodeKind(in.data(), in.data() + 1, in.data() + 2,
                                                                      detail.data());
                                     EXPECT_TRUE(in.unchanged()) << "an input cell was written";
                                     expectIntact(in, "inputs");
                                     expectIntact(detail, "detail");
                                     const int32_t d = detail.current()[0];
                                     // NO_FIT must leave the detail cell alone, and must not
                                     // follow a code that got another kind, since a pair has a fit
                                     // for every code or for none.
                                     if (kind == SIMINPUT_CODE_NO_FIT) {
                                         EXPECT_TRUE(detail.unchanged()) << code;
                                         EXPECT_FALSE(someFit) << "a fit for some codes only";
                                         continue;
                                     }
                                     someFit = true;
                                     // ASSERT returns from the case's closure, skipping the
                                     // remaining codes once a kind falls out of range.
                                     ASSERT_GE(kind, SIMINPUT_CODE_SUCCESS) << code;
                                     ASSERT_LE(kind, SIMINPUT_CODE_UNKNOWN) << code;
                                     if (kind == SIMINPUT_CODE_SUCCESS) {
                                         // Success echoes a non-negative code as its detail.
                                         EXPECT_EQ(d, code);
                                         EXPECT_GE(code, 0);
                                     } else if (kind == SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN) {
                                         // The detail lies in 0 ... 2 here, in 1 ... 6 for a
                                         // line-search NaN.
                                         EXPECT_TRUE(d >= 0 && d <= 2) << code << ": " << d;
                                     } else if (kind == SIMINPUT_CODE_LINE_SEARCH_NAN) {
                                         EXPECT_TRUE(d >= 1 && d <= 6) << code << ": " << d;
                                     } else if (kind == SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN) {
                                         // The detail is -5 - code: code -7 gives 2, -10 gives 5.
                                         EXPECT_EQ(d, -5 - code);
                                     } else {
                                         // Every other kind has detail 0.
                                         EXPECT_EQ(d, 0) << code;
                                     }
                                     if (code == kRaised) {
                                         EXPECT_EQ(kind, SIMINPUT_CODE_RAISED_ERROR);
                                     }
                                     if (code == intMin || code == kIntMax || code == -1005) {
                                         // INT32_MIN, INT32_MAX and -1005 are never a fit's code.
                                         EXPECT_EQ(kind, SIMINPUT_CODE_UNKNOWN) << code;
                                     }
                                 }
                             }});
        }
    }
}

// ---- Sequencing and location ---------------------------------------------------

// Job data for n jobs: due dates, processing times and weights of a
// plausible shop.
struct Jobs {
    // Due dates, processing times and weights, one entry per job.
    std::vector<double> D, P, W;
};

Jobs jobs(int32_t n) {
    Jobs j;
    for (int32_t i = 0; i < n; ++i) {
        // P = 1 + (7i mod 5) in 1 ... 5, D = 5 + (13i mod 37) in 5 ... 41, W = 1 + (3i mod 4) in 1
        // ... 4; job 3 has P = 2, D = 7, W = 2.
        j.P.push_back(1.0 + (i * 7) % 5);
        j.D.push_back(5.0 + (i * 13) % 37);
        j.W.push_back(1.0 + (i * 3) % 4);
    }
    return j;
}

// True when cells hold first, first + 1, ..., first + n - 1 in some order.
bool isPermutation(std::vector<int32_t> cells, int32_t first) {
    // cells is a copy, sorted here; an empty list counts as a permutation.
    std::sort(cells.begin(), cells.end());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // After sorting, cell i must be first + i.
        if (cells[i] != first + static_cast<int32_t>(i)) return false;
    }
    return true;
}

std::vector<int32_t> identity(int32_t n, int32_t first) {
    // n <= 0 gives an empty vector.
    std::vector<int32_t> v(std::max(n, 0));
    for (int32_t i = 0; i < n; ++i) v[i] = first + i;
    return v;
}

// The job sets swept for the sequencing tools: every count with valid data,
// then n = 20 with one cell of D, P or W given each bad value, and all
// processing times zero.
struct JobCase {
    std::string label;
    int32_t n;
    Jobs data;
    // Only the valid data of a count is ordinary.
    bool ordinary;
};

std::vector<JobCase> jobCases(const std::vector<int32_t>& counts) {
    std::vector<JobCase> cases;
    // Arrays are sized max(n, 0), so negative counts get blocks without cells.
    for (int32_t n : counts) cases.push_back({"n = " + std::to_string(n), n, jobs(std::max(n, 0)), true});
    for (const char* which : {"D", "P", "W"}) {
        for (double v : kBadValues) {
            Jobs j = jobs(20);
            std::vector<double>& target = which[0] == 'D' ? j.D : which[0] == 'P' ? j.P : j.W;
            // Job 7 of 20 gets the bad value in one of its three arrays: 3 × 6 = 18 cases.
            target[7] = v;
            cases.push_back({std::string(which) + "[7] = " + show(v), 20, j, false});
        }
    }
    Jobs zero = jobs(20);
    std::fill(zero.P.begin(), zero.P.end(), 0.0);
    // All processing times 0, on 20 jobs.
    cases.push_back({"all P = 0", 20, zero, false});
    return cases;
}

// ---- Counts, the empirical law and arrival rates ----------------------------------

// The count samples a careless host sends, 20 values each.
std::vector<std::pair<std::string, std::vector<int32_t>>> countKinds() {
    // Five kinds of 20 counts: (7i mod 11) in 0 ... 10; the same with cell 13 lowered by 20 to
    // -17; all zeros; INT32_MAX on even cells; all 7.
    std::vector<int32_t> ordinary(20), negative(20), zeros(20, 0), huge(20), single(20, 7);
    for (int32_t i = 0; i < 20; ++i) {
        ordinary[i] = (i * 7) % 11;
        negative[i] = ordinary[i] - (i == 13 ? 20 : 0);
        huge[i] = i % 2 == 0 ? kIntMax : i;
    }
    return {{"ordinary", ordinary}, {"a negative count", negative}, {"all zero", zeros},
            {"INT32_MAX counts", huge}, {"one value", single}};
}

// Discrete fits, the discrete law, the empirical law and the arrival-rate exports.
void addArrivalCases(Table& table) {
    auto* fitPoisson = SIMINPUT_SYMBOL(FitPoisson);
    auto* fitGeometric = SIMINPUT_SYMBOL(FitGeometric);
    auto* fitNegBinomial = SIMINPUT_SYMBOL(FitNegBinomial);
    auto* fitBinomial = SIMINPUT_SYMBOL(FitBinomial);
    auto* pmfDiscrete = SIMINPUT_SYMBOL(PmfDiscrete);
    auto* llDiscrete = SIMINPUT_SYMBOL(LLDiscrete);
    auto* chiSquareGof = SIMINPUT_SYMBOL(ChiSquareGof);
    // The fits on every kind of sample and count: a documented code, and
    // outputs written only on success.
    using CountFit = std::function<int32_t(const int32_t*, const int32_t*, int32_t*, double*, double*)>;
    // One signature for the four fits; the trials cell reaches only FitBinomial, the second double
    // only FitNegBinomial.
    const std::vector<std::pair<std::string, CountFit>> fits = {
        {"FitPoisson",
         [=](const int32_t* n, const int32_t* x, int32_t*, double* a, double*) { return fitPoisson(n, x, a); }},
        {"FitGeometric",
         [=](const int32_t* n, const int32_t* x, int32_t*, double* a, double*) { return fitGeometric(n, x, a); }},
        {"FitBinomial",
         [=](const int32_t* n, const int32_t* x, int32_t* trials, double* a, double*) {
             return fitBinomial(n, x, trials, a);
         }},
        {"FitNegBinomial",
         [=](const int32_t* n, const int32_t* x, int32_t*, double* a, double* b) {
             return fitNegBinomial(n, x, a, b);
         }},
    };
    // Four fits × five kinds × six counts = 120 cases.
    for (const auto& [name, fit] : fits) {
        for (const auto& [label, values] : countKinds()) {
            for (int32_t n : kCounts) {
                // Samples are built only for counts 1 ... 5001, repeating the kind's 20 values
                // cyclically.
                const bool readable = n >= 1 && n <= 5001;
                std::vector<int32_t> x;
                for (int32_t i = 0; readable && i < n; ++i) x.push_back(values[i % values.size()]);
                // Refused: no values, more than 5000, or any negative count, so the negative kind
                // is refused from n = 14 up, once cell 13 with -17 is included.
                const bool refused =
                    n < 1 || n > 5000 || std::any_of(x.begin(), x.end(), [](int32_t v) { return v < 0; });
                // fit and name are captured by initializer because structured bindings cannot be
                // captured by name in C++17.
                table.push_back({name, label + ", n = " + std::to_string(n), [=, fit = fit, name = name] {
                                     // The trials cell starts at INT32_MAX.
                                     Cells<int32_t> sample(x), count({n}), trials({kIntMax});
                                     CellList out = cellsOf({kUntouched, kUntouched});
                                     std::vector<double*> o = pointers(out);
                                     const int32_t code = fit(count.data(), sample.data(), trials.data(), o[0], o[1]);
                                     // Only 0 and above, -1, -2 and -4 are fit codes here.
                                     EXPECT_TRUE(code >= 0 || code == -1 || code == -2 || code == -4) << code;
                                     const std::vector<double> v = valuesOf(out);
                                     if (refused) {
                                         EXPECT_EQ(code, -1);
                                     }
                                     // A negative code writes neither output; a success writes a
                                     // finite, non-negative first one.
                                     if (code < 0) {
                                         EXPECT_TRUE(untouched(v)) << show(v);
                                     } else {
                                         EXPECT_TRUE(v[0] >= 0.0 && v[0] < kInf) << show(v);
                                     }
                                     // Except for FitNegBinomial, every sample that is not refused
                                     // must give exactly 1.
                                     if (name != "FitNegBinomial" && !refused) {
                                         EXPECT_EQ(code, 1);
                                     }
                                     // The sample is only read.
                                     EXPECT_TRUE(sample.unchanged());
                                     expectIntact(sample, "sample");
                                     expectIntact(out, "fit output");
                                 }});
            }
        }
    }
    // The law's functions and the chi-square test with every bad parameter
    // of every family, and with codes that are no discrete family.
    const std::vector<std::pair<int32_t, std::vector<double>>> laws = {
        {SIMINPUT_FAMILY_POISSON, {3.0}}, {SIMINPUT_FAMILY_GEOMETRIC, {0.3}},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {2.0, 0.4}}, {SIMINPUT_FAMILY_BINOMIAL, {12.0, 0.4}},
        {0, {1.0, 0.5}}, {SIMINPUT_FAMILY_GAMMA, {1.0, 0.5}}, {kIntMax, {1.0, 0.5}}};
    for (const auto& [family, valid] : laws) {
        // Valid parameters first, then each position with each bad value.
        std::vector<std::vector<double>> params = {valid};
        for (std::size_t i = 0; i < valid.size(); ++i) {
            for (double v : kBadValues) {
                params.push_back(valid);
                params.back()[i] = v;
            }
        }
        for (const std::vector<double>& p : params) {
            table.push_back({"PmfDiscrete", std::to_string(family) + " " + show(p), [=] {
                                 Cells<double> cells(p);
                                 Cells<int32_t> fam({family});
                                 // Points -1, 0, 3, 13 and INT32_MAX: each result NaN or a
                                 // probability.
                                 for (int32_t x : {-1, 0, 3, 13, kIntMax}) {
                                     Cells<int32_t> at({x});
                                     const double r = pmfDiscrete(fam.data(), cells.data(), at.data());
                                     EXPECT_TRUE(std::isnan(r) || (r >= 0.0 && r <= 1.0)) << r;
                                 }
                                 EXPECT_TRUE(cells.unchanged());
                                 expectIntact(cells, "params");
                             }});
            // Six counts per parameter set.
            for (int32_t n : {0, -1, 1, 20, 5000, 5001}) {
                table.push_back({"ChiSquareGof", std::to_string(family) + " " + show(p) + ", n = " + std::to_string(n),
                                 [=] {
                                     std::vector<int32_t> x;
                                     // Values (5i mod 9): whole counts 0 ... 8.
                                     for (int32_t i = 0; i < std::max(n, 0); ++i) x.push_back((i * 5) % 9);
                                     Cells<double> cells(p);
                                     Cells<int32_t> fam({family}), count({n}), sample(x), degrees({-77});
                                     CellList out = cellsOf({kUntouched, kUntouched});
                                     std::vector<double*> o = pointers(out);
                                     const int32_t cellsUsed = chiSquareGof(fam.data(), cells.data(), count.data(),
                                                                            sample.data(), o[0], degrees.data(), o[1]);
                                     // A refusal is exactly -1 with both outputs and the degrees
                                     // cell untouched; any other result needs a count of 1 ...
                                     // 5000 and a non-negative statistic.
                                     if (cellsUsed < 0) {
                                         EXPECT_EQ(cellsUsed, -1);
                                         EXPECT_TRUE(untouched(valuesOf(out)));
                                         EXPECT_TRUE(degrees.unchanged());
                                     } else {
                                         EXPECT_TRUE(n >= 1 && n <= 5000) << n;
                                         EXPECT_GE(valuesOf(out)[0], 0.0);
                                     }
                                     // The log-likelihood over the same inputs must be -1e14 or at
                                     // most 0.
                                     const double ll =
                                         llDiscrete(fam.data(), cells.data(), count.data(), sample.data());
                                     EXPECT_TRUE(ll == -1e14 || ll <= 0.0) << ll;
                                     for (Cells<int32_t>* c : {&sample, &fam, &count}) expectIntact(*c, "input");
                                     expectIntact(out, "output");
                                     expectIntact(degrees, "degrees");
                                 }});
            }
        }
    }
    table.push_back({"LLDiscrete", "empty sample reads nothing", [=] {
                         const int32_t family = SIMINPUT_FAMILY_POISSON, zero = 0;
                         const double lambda = 2.0;
                         // A null sample with count 0 must give 0, so nothing may be read from it.
                         EXPECT_EQ(llDiscrete(&family, &lambda, &zero, nullptr), 0.0);
                     }});

    // The empirical law: bad points and samples, bad streams and counts.
    auto* empiricalCdf = SIMINPUT_SYMBOL(EmpiricalCdf);
    auto* empiricalFill = SIMINPUT_SYMBOL(EmpiricalMTFill);
    for (const SampleKind& kind : sampleKinds(sortedSample(20))) {
        // Counts 0, -1, 1 and 20 over each kind, at six points each.
        table.push_back({"EmpiricalCdf", kind.label, [=] {
                             Cells<double> sample(kind.values);
                             for (int32_t n : {0, -1, 1, 20}) {
                                 Cells<int32_t> count({n});
                                 for (double x : {kNaN, kInf, -kInf, 0.0, 3.0, 1e308}) {
                                     const double f = empiricalCdf(&x, count.data(), sample.data());
                                     // No values gives NaN; an ordinary sample at a point that is
                                     // not NaN gives a probability.
                                     if (n < 1) {
                                         EXPECT_TRUE(std::isnan(f));
                                     }
                                     if (kind.ordinary && n >= 1 && !std::isnan(x)) {
                                         EXPECT_TRUE(f >= 0.0 && f <= 1.0) << f;
                                     }
                                 }
                             }
                             // The sample is only read.
                             EXPECT_TRUE(sample.unchanged());
                             expectIntact(sample, "sample");
                         }});
        table.push_back({"EmpiricalMTFill", kind.label, [=] {
                             OwnStream stream(4357);
                             Cells<double> sample(kind.values);
                             for (int32_t count : {0, 1, 500, -1}) {
                                 for (int32_t n : {20, 1, 0, -1}) {
                                     // Output cells for max(count, 0) draws, filled with -7.
                                     Cells<double> out(static_cast<std::size_t>(std::max(count, 0)), -7.0);
                                     Cells<int32_t> countCell({count}), nCell({n});
                                     const int32_t r = empiricalFill(stream.handle(), countCell.data(), out.data(),
                                                                     nCell.data(), sample.data());
                                     // The fill returns the count when it is non-negative and n >=
                                     // 1, else -1; count 0 with n = 20 returns 0.
                                     EXPECT_EQ(r, count >= 0 && n >= 1 ? count : -1);
                                     if (r < 0) {
                                         EXPECT_TRUE(out.unchanged());
                                     }
                                     // From an ordinary sample every draw lies between its first
                                     // and last value.
                                     if (kind.ordinary && r > 0 && n == 20) {
                                         for (double v : out.current())
                                             EXPECT_TRUE(v >= kind.values.front() && v <= kind.values.back()) << v;
                                     }
                                     expectIntact(out, "out");
                                 }
                             }
                             // A stale handle is refused with nothing written.
                             const int32_t stale = OwnStream(1).handle()[0], count = 3, n = 20;
                             Cells<double> out(3, -7.0);
                             EXPECT_EQ(empiricalFill(&stale, &count, out.data(), &n, sample.data()), -1);
                             EXPECT_TRUE(out.unchanged());
                             EXPECT_TRUE(sample.unchanged());
                         }});
    }

    // One NaN value: every point, infinities included, gives NaN, and only that one cell is read.
    table.push_back({"EmpiricalCdf", "one value, NaN: only that cell is read", [=] {
                         Cells<double> sample({kNaN});
                         Cells<int32_t> count({1});
                         for (double x : {kNaN, -kInf, 0.0, 3.0, kInf})
                             EXPECT_TRUE(std::isnan(empiricalCdf(&x, count.data(), sample.data()))) << x;
                         expectIntact(sample, "sample");
                     }});

    // Arrival rates: times of every kind, bad cycles and bin counts.
    auto* nhppRate = SIMINPUT_SYMBOL(NhppRate);
    auto* nhppTest = SIMINPUT_SYMBOL(NhppTest);
    auto* nhppFill = SIMINPUT_SYMBOL(NhppMTFill);
    for (const SampleKind& kind : sampleKinds(sortedSample(20))) {
        // Eight cycles per kind, 72 cases.
        for (double cycle : {24.0, kNaN, kInf, -kInf, 0.0, -2.5, 1e308, 1e-300}) {
            table.push_back({"NhppRate", kind.label + ", cycle " + show(cycle), [=] {
                                 Cells<double> times(kind.values);
                                 // Bins and counts of 0, -1, 1 and the full size: 16 calls per
                                 // case.
                                 for (int32_t bins : {0, -1, 1, 24}) {
                                     for (int32_t n : {0, -1, 1, 20}) {
                                         const std::size_t cells = static_cast<std::size_t>(std::max(bins, 0));
                                         // rates, lower and upper get max(bins, 0) cells; results
                                         // its fixed size.
                                         Cells<double> rates(cells, kUntouched), lower(cells, kUntouched),
                                             upper(cells, kUntouched), results(SIMINPUT_NHPP_TEST_CELLS, kUntouched);
                                         Cells<int32_t> binCell({bins}), count({n});
                                         Cells<double> cycleCell({cycle});
                                         const int32_t k = nhppRate(count.data(), times.data(), cycleCell.data(),
                                                                    binCell.data(), rates.data(), lower.data(),
                                                                    upper.data());
                                         const int32_t k2 =
                                             nhppTest(count.data(), times.data(), cycleCell.data(), binCell.data(),
                                                      results.data());
                                         // NhppRate and NhppTest must agree on the result for the
                                         // same inputs.
                                         EXPECT_EQ(k, k2);
                                         // Must refuse: no values, no bins, a cycle that is not
                                         // positive (NaN included) or infinite; 1e-300 and 1e308
                                         // are not among the required refusals.
                                         if (n < 1 || bins < 1 || !(cycle > 0.0) || std::isinf(cycle)) {
                                             EXPECT_EQ(k, -1);
                                         }
                                         // A refusal is exactly -1 with every output cell
                                         // untouched; a success is at least 1, with each bin's
                                         // rate between its limits.
                                         if (k < 0) {
                                             EXPECT_EQ(k, -1);
                                             for (Cells<double>* c : {&rates, &lower, &upper, &results})
                                                 EXPECT_TRUE(c->unchanged());
                                         } else {
                                             EXPECT_GE(k, 1);
                                             for (std::size_t b = 0; b < cells; ++b)
                                                 EXPECT_TRUE(lower[b] <= rates[b] && rates[b] <= upper[b]);
                                         }
                                         for (Cells<double>* c : {&rates, &lower, &upper, &results, &times})
                                             expectIntact(*c, "array");
                                     }
                                 }
                                 EXPECT_TRUE(times.unchanged());
                             }});
        }
        table.push_back({"NhppTest", kind.label + " against NhppRate", [=] {
                             Cells<double> times(kind.values), results(SIMINPUT_NHPP_TEST_CELLS, kUntouched);
                             const int32_t n = 20, bins = 4;
                             const double cycle = 7.0;
                             // With 20 values, 4 bins and a cycle of 7, exactly the five listed
                             // kinds succeed; the huge, NaN and infinite kinds must be refused.
                             const int32_t k = nhppTest(&n, times.data(), &cycle, &bins, results.data());
                             EXPECT_EQ(k >= 1, kind.label == "sorted" || kind.label == "unsorted" ||
                                                   kind.label == "constant" || kind.label == "two-valued" ||
                                                   kind.label == "denormal")
                                 << k;
                             expectIntact(results, "results");
                         }});
    }
    // Rates of three bins, one of them 0.
    const std::vector<double> goodRates = {1.0, 0.0, 3.0};
    const std::vector<double> goodArgs = {24.0, 5.0, 100.0};  // cycle, start, horizon
    // 1 valid call, then 3 × 6 bad rates and 3 × 6 bad arguments: 37 cases.
    std::vector<std::pair<std::vector<double>, std::vector<double>>> calls = {{goodRates, goodArgs}};
    for (std::size_t i = 0; i < goodRates.size(); ++i) {
        for (double v : kBadValues) {
            calls.push_back({goodRates, goodArgs});
            calls.back().first[i] = v;
        }
    }
    for (std::size_t i = 0; i < goodArgs.size(); ++i) {
        for (double v : kBadValues) {
            calls.push_back({goodRates, goodArgs});
            calls.back().second[i] = v;
        }
    }
    for (const auto& [rates, args] : calls) {
        table.push_back({"NhppMTFill", show(rates) + " " + show(args), [=] {
                             // Room for 0, -1, 5 and 2000 values; each capacity gets a fresh
                             // stream.
                             for (int32_t capacity : {0, -1, 5, 2000}) {
                                 OwnStream stream(11);
                                 Cells<double> rateCells(rates), argCells(args), out(static_cast<std::size_t>(
                                                                                         std::max(capacity, 0)),
                                                                                     -7.0);
                                 Cells<int32_t> bins({3}), room({capacity});
                                 const int32_t r = nhppFill(stream.handle(), bins.data(), rateCells.data(),
                                                            argCells.data(), argCells.data() + 1, argCells.data() + 2,
                                                            room.data(), out.data());
                                 // -1 writes neither the output nor the room cell; -2 leaves a
                                 // room value above the capacity; a count fits the capacity and
                                 // its values ascend.
                                 EXPECT_TRUE(r >= -2) << r;
                                 if (r == -1) {
                                     EXPECT_TRUE(out.unchanged() && room.unchanged());
                                 }
                                 if (r == -2) {
                                     EXPECT_GT(room[0], capacity);
                                 }
                                 if (r >= 0) {
                                     EXPECT_LE(r, capacity);
                                     const std::vector<double> v = out.current();
                                     EXPECT_TRUE(std::is_sorted(v.begin(), v.begin() + r));
                                 }
                                 // A negative capacity must be refused.
                                 if (capacity < 0) {
                                     EXPECT_EQ(r, -1);
                                 }
                                 for (Cells<double>* c : {&rateCells, &argCells, &out}) expectIntact(*c, "array");
                                 // The rates and the three arguments are only read.
                                 EXPECT_TRUE(rateCells.unchanged() && argCells.unchanged());
                             }
                         }});
    }
    table.push_back({"NhppMTFill", "timestamp starts 1e12 ... 1e18, huge cycles, empty runs", [=] {
                         const int32_t bins = 24;
                         struct Call {
                             double start, cycle, rate, horizon;
                         };
                         std::vector<Call> calls;
                         // Starts from 1e12 to 1.7e18, and -1e18, with 24 bins of rate 1 over 100
                         // time units.
                         for (double start : {1e12, 1e15, 1e16, 1e17, 2e17, 1e18, 1.7e18, -1e18})
                             calls.push_back({start, 24.0, 1.0, 100.0});
                         // A rate of 1e6 over a horizon of 1 from 1e12.
                         calls.push_back({1e12, 24.0, 1e6, 1.0});
                         // Cycles of 1e15, 1e16 and 1e300 from start 5.
                         for (double cycle : {1e15, 1e16, 1e300}) calls.push_back({5.0, cycle, 1.0, 100.0});
                         for (const Call& c : calls) {
                             OwnStream stream(11);
                             Cells<double> rates(std::vector<double>(bins, c.rate)), out(2000, -7.0);
                             Cells<int32_t> binCell({bins}), room({2000});
                             const int32_t r = nhppFill(stream.handle(), binCell.data(), rates.data(), &c.cycle,
                                                        &c.start, &c.horizon, room.data(), out.data());
                             // The gap from |start| + horizon to the next double above it.
                             const double spacing = std::nextafter(std::fabs(c.start) + c.horizon, kInf) -
                                                    (std::fabs(c.start) + c.horizon);
                             // Refused exactly when 1024 gaps exceed the mean spacing 1/rate. From
                             // 1e12 the gap is 2^-13 and 1024 of them are 0.125 < 1, so it runs;
                             // from 1e15 the gap is 0.125 and 1024 of them are 128, so it is
                             // refused; with rate 1e6, 0.125 > 1e-6 refuses too.
                             EXPECT_EQ(r == -1, spacing * 1024.0 > 1.0 / c.rate) << show(c.start) << " " << r;
                             if (r == -1) {
                                 EXPECT_TRUE(out.unchanged() && room.unchanged());
                             } else {
                                 // About 100 arrivals are expected at rate 1 over 100 units;
                                 // anything outside 50 ... 200 fails.
                                 EXPECT_GT(r, 50);
                                 EXPECT_LT(r, 200);
                                 const std::vector<double> v = out.current();
                                 EXPECT_TRUE(std::is_sorted(v.begin(), v.begin() + r));
                                 // Every arrival lies in [start, start + horizon).
                                 EXPECT_TRUE(v[0] >= c.start && v[r - 1] < c.start + c.horizon);
                             }
                             expectIntact(out, "out");
                         }
                         // Nothing to draw: 0 for any start and cycle.
                         for (const Call& c : std::vector<Call>{{1e18, 24.0, 1.0, 0.0}, {1e18, 24.0, 0.0, 100.0},
                                                                {5.0, 1e300, 1.0, 0.0}, {5.0, 1e-300, 0.0, 1e10}}) {
                             // Horizon 0 or rate 0 leaves nothing to draw: 0 with the output
                             // untouched, even from a start that would otherwise be refused.
                             OwnStream stream(11);
                             Cells<double> rates(std::vector<double>(bins, c.rate)), out(4, -7.0);
                             int32_t room = 4;
                             EXPECT_EQ(nhppFill(stream.handle(), &bins, rates.data(), &c.cycle, &c.start, &c.horizon,
                                                &room, out.data()),
                                       0);
                             EXPECT_TRUE(out.unchanged());
                         }
                     }});
    table.push_back({"NhppRate", "cycle 5e-324: empty bins have rate and lower limit 0", [=] {
                         Cells<double> times(std::vector<double>{0.0, 0.0}), rates(4, kUntouched), lower(4, kUntouched),
                             upper(4, kUntouched);
                         const int32_t n = 2, bins = 4;
                         // The smallest subnormal as the cycle, with two values at 0.
                         const double cycle = 5e-324;
                         EXPECT_EQ(nhppRate(&n, times.data(), &cycle, &bins, rates.data(), lower.data(), upper.data()),
                                   1);
                         // Bins 1 to 3 must have rate and lower limit exactly 0.
                         for (int32_t b = 1; b < bins; ++b) EXPECT_TRUE(rates[b] == 0.0 && lower[b] == 0.0) << b;
                         for (Cells<double>* c : {&rates, &lower, &upper}) expectIntact(*c, "array");
                     }});
    table.push_back({"NhppMTFill", "bins 0 and -1, a stream not live", [=] {
                         // Bins 0 and -1 on a live stream, then one bin on a stale one: each must
                         // be -1, and the output keeps its -7 cells.
                         const double rates[1] = {1.0}, cycle = 1.0, start = 0.0, horizon = 10.0;
                         const int32_t stale = OwnStream(1).handle()[0];
                         OwnStream live(2);
                         Cells<double> out(4, -7.0);
                         for (int32_t bins : {0, -1}) {
                             int32_t capacity = 4;
                             EXPECT_EQ(nhppFill(live.handle(), &bins, rates, &cycle, &start, &horizon, &capacity,
                                                out.data()),
                                       -1);
                         }
                         const int32_t one = 1;
                         int32_t capacity = 4;
                         EXPECT_EQ(nhppFill(&stale, &one, rates, &cycle, &start, &horizon, &capacity, out.data()), -1);
                         EXPECT_TRUE(out.unchanged());
                     }});
}

// Sequencing and location tools: permutations in, permutations out, one-based arrays and empty
// ranges.
void addOperationsCases(Table& table) {
    // sortdll: a permutation that records where each value came from; a range
    // with lo >= hi reads nothing.
    auto* sortdll = SIMINPUT_SYMBOL(sortdll);
    std::vector<SampleKind> sortKinds = sampleKinds(sortedSample(20));
    // 5001 values reversed, then rotated by 1234, as one large unsorted kind.
    std::vector<double> big = sortedSample(5001);
    std::reverse(big.begin(), big.end());
    std::rotate(big.begin(), big.begin() + 1234, big.end());
    sortKinds.push_back({"5001 values", big, false});
    for (const SampleKind& kind : sortKinds) {
        table.push_back({"sortdll", kind.label, [=] {
                             const int32_t n = static_cast<int32_t>(kind.values.size());
                             Cells<double> values(kind.values);
                             // The permutation starts as 0 ... n-1.
                             Cells<int32_t> perm(identity(n, 0));
                             // The full range 0 ... n-1.
                             Cells<int32_t> lo({0}), hi({n - 1});
                             sortdll(values.data(), lo.data(), hi.data(), perm.data());
                             const std::vector<int32_t> p = perm.current();
                             ASSERT_TRUE(isPermutation(p, 0));
                             const std::vector<double> sorted = values.current();
                             // Each sorted cell must hold, bit for bit, the original value at the
                             // index the permutation records.
                             for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(sameBits(sorted[i], kind.values[p[i]])) << i;
                             // With NaN present only the permutation is checked, since NaN has no
                             // order.
                             if (!anyNaN(kind.values)) {
                                 EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
                             }
                             expectIntact(values, "values");
                             expectIntact(perm, "perm");
                         }});
    }
    // Ranges with lo >= hi, the two extremes among them; the arrays have no cells, so any access
    // is caught.
    const std::vector<std::pair<int32_t, int32_t>> emptyRanges = {{3, 3},
                                                                  {5, 2},
                                                                  {kIntMax, 0},
                                                                  {0, std::numeric_limits<int32_t>::min()},
                                                                  {kIntMax, std::numeric_limits<int32_t>::min()}};
    for (const auto& [first, last] : emptyRanges) {
        table.push_back({"sortdll", "lo = " + std::to_string(first) + ", hi = " + std::to_string(last), [=] {
                             Cells<double> values(std::vector<double>{});
                             Cells<int32_t> perm(std::vector<int32_t>{});
                             Cells<int32_t> lo({first}), hi({last});
                             sortdll(values.data(), lo.data(), hi.data(), perm.data());
                             expectIntact(values, "values");
                             expectIntact(perm, "perm");
                         }});
    }

    // CoCr: seq is a permutation of the jobs whatever the data; n <= 0 writes
    // nothing.  No upper limit: INT32_MAX would read that many cells.
    auto* coCr = SIMINPUT_SYMBOL(CoCr);
    // Counts down to INT32_MIN and up to 5001; INT32_MAX is not sent.
    for (const JobCase& c : jobCases({0, -1, 1, 2, 5000, 5001, std::numeric_limits<int32_t>::min()})) {
        table.push_back({"CoCr", c.label, [=] {
                             Cells<double> D(c.data.D), P(c.data.P);
                             // seq has one cell per job, filled with -7.
                             Cells<int32_t> seq(c.data.P.size(), -7), count({c.n});
                             coCr(count.data(), D.data(), P.data(), seq.data());
                             // Any positive count gives a permutation of 0 ... n-1 even with bad
                             // job data.
                             if (c.n >= 1) {
                                 EXPECT_TRUE(isPermutation(seq.current(), 0));
                             }
                             expectIntact(D, "D");
                             expectIntact(P, "P");
                             expectIntact(seq, "seq");
                         }});
    }

    // CoSoHo: seq holds a permutation on entry and one on return; n <= 1
    // leaves it as it came.  It sorts the open jobs once per position
    // (n^2 log n), so one large count is enough.
    auto* coSoHo = SIMINPUT_SYMBOL(CoSoHo);
    // 5001 is the only large count.
    for (const JobCase& c : jobCases({0, -1, 1, 2, 5001, std::numeric_limits<int32_t>::min()})) {
        table.push_back({"CoSoHo", c.label, [=] {
                             Cells<double> D(c.data.D), P(c.data.P), W(c.data.W);
                             // seq starts as the identity permutation.
                             Cells<int32_t> seq(identity(c.n, 0)), count({c.n});
                             coSoHo(count.data(), P.data(), D.data(), W.data(), seq.data());
                             // n <= 1 leaves seq as it came; every count leaves a permutation.
                             if (c.n <= 1) {
                                 EXPECT_TRUE(seq.unchanged());
                             }
                             EXPECT_TRUE(isPermutation(seq.current(), 0));
                             for (Cells<double>* a : {&D, &P, &W}) expectIntact(*a, "job data");
                             expectIntact(seq, "seq");
                         }});
    }

    // atrad: cells 1 ... n, cell 0 never touched; the sequence is a
    // permutation of the jobs 1 ... n.  Its exchange search costs n^3 per
    // pass by design, so the largest count here is 100 (5000 jobs take
    // hours of legitimate work).
    auto* atrad = SIMINPUT_SYMBOL(atrad);
    // 100 jobs at most.
    for (const JobCase& c : jobCases({0, -1, 1, 2, 100, std::numeric_limits<int32_t>::min()})) {
        table.push_back({"atrad", c.label, [=] {
                             Cells<double> D(c.data.D), P(c.data.P), W(c.data.W);
                             Cells<int32_t> sequence(c.data.P.size(), -7), count({c.n});
                             // All four arrays one-based, so the cell before each first element is
                             // a guard.
                             atrad(count.data(), D.oneBased(), P.oneBased(), W.oneBased(), sequence.oneBased());
                             if (c.n >= 1) {
                                 // A positive count gives a permutation of 1 ... n.
                                 EXPECT_TRUE(isPermutation(sequence.current(), 1));
                             }
                             for (Cells<double>* a : {&D, &P, &W}) expectIntact(*a, "job data");
                             expectIntact(sequence, "sequence");
                         }});
    }

    // EstSec: statistics of the sequence 0 ... n-1; n = 0 reads cell 0 of
    // the lateness and tardiness arrays for the maxima.
    auto* estSec = SIMINPUT_SYMBOL(EstSec);
    for (const JobCase& c : jobCases({0, -1, 1, 2, 5000, 5001})) {
        table.push_back({"EstSec", c.label, [=] {
                             // Lateness and tardiness get at least one cell, since n = 0 reads
                             // cell 0.
                             const std::size_t cells = std::max<std::size_t>(c.data.P.size(), 1);
                             Cells<int32_t> sequence(identity(c.n, 0)), count({c.n});
                             // The second argument gets no cells.
                             Cells<double> D(c.data.D), P(c.data.P), ignored(std::vector<double>{});
                             Cells<double> lateness(cells, kUntouched), tardiness(cells, kUntouched),
                                 completion(c.data.P.size(), kUntouched);
                             // Eight scalar cells for seven outputs: the eighth, never passed,
                             // must stay untouched.
                             CellList scalars = cellsOf(std::vector<double>(8, kUntouched));
                             std::vector<double*> s = pointers(scalars);
                             // s[0] ... s[6] go to the 6th, 8th, 9th, 10th, 13th, 14th and 15th
                             // arguments.
                             estSec(count.data(), ignored.data(), sequence.data(), D.data(), lateness.data(), s[0],
                                    tardiness.data(), s[1], s[2], s[3], P.data(), completion.data(), s[4], s[5], s[6]);
                             const std::vector<double> v = valuesOf(scalars);
                             // n = 0: s[4] and s[5] must be 0, s[0], s[1] and s[3] NaN, and s[2]
                             // and s[6] untouched.
                             if (c.n == 0) {
                                 EXPECT_EQ(v[4], 0.0);
                                 EXPECT_EQ(v[5], 0.0);
                                 EXPECT_TRUE(std::isnan(v[0]) && std::isnan(v[1]) && std::isnan(v[3]));
                                 EXPECT_TRUE(sameBits(v[2], kUntouched) && sameBits(v[6], kUntouched));
                             }
                             // For an ordinary job set every scalar is finite and each job's
                             // tardiness equals max(0, its lateness).
                             if (c.n >= 1 && c.ordinary) {
                                 EXPECT_TRUE(allFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]})) << show(v);
                                 const std::vector<double> t = tardiness.current(), l = lateness.current();
                                 for (int32_t p = 0; p < c.n; ++p) ASSERT_EQ(t[p], std::max(0.0, l[p])) << p;
                             }
                             // The eighth cell was never passed, so it must keep its bits.
                             EXPECT_TRUE(sameBits(v[7], kUntouched)) << "a scalar past the last was written";
                             for (Cells<double>* a : {&D, &P, &ignored, &lateness, &tardiness, &completion}) {
                                 expectIntact(*a, "EstSec array");
                             }
                             expectIntact(sequence, "sequence");
                             expectIntact(scalars, "EstSec scalar");
                         }});
    }

    // costoloc: cells 1 ... n of the points; cell 0 of distances and costs
    // receives the totals; n <= 0 returns 0 and writes only the two cells 0.
    auto* costoloc = SIMINPUT_SYMBOL(costoloc);
    struct Site {
        std::string label;
        int32_t n;
        // Job data reused as coordinates: D is X, P is Y, W the weights.
        Jobs points;  // D = X, P = Y, W = weights
        double x, y;
        bool ordinary;
    };
    std::vector<Site> sites;
    // Six counts on valid points at (3, 4), then each bad value as x and as y.
    for (const JobCase& c : jobCases({0, -1, 1, 2, 5000, 5001}))
        sites.push_back({c.label, c.n, c.data, 3.0, 4.0, c.ordinary});
    for (double v : kBadValues) {
        sites.push_back({"x = " + show(v), 20, jobs(20), v, 4.0, false});
        sites.push_back({"y = " + show(v), 20, jobs(20), 3.0, v, false});
    }
    for (const Site& site : sites) {
        table.push_back({"costoloc", site.label, [=] {
                             const std::size_t cells = site.points.D.size();
                             Cells<double> X(site.points.D), Y(site.points.P), W(site.points.W);
                             // One more cell than points: cell 0 holds the totals.
                             Cells<double> distances(cells + 1, kUntouched), costs(cells + 1, kUntouched);
                             Cells<double> x({site.x}), y({site.y});
                             Cells<int32_t> count({site.n});
                             // The points go in one-based.
                             const double r = costoloc(count.data(), X.oneBased(), Y.oneBased(), W.oneBased(),
                                                       distances.data(), costs.data(), x.data(), y.data());
                             // n <= 0 gives 0 and writes 0 to both cells 0.
                             if (site.n <= 0) {
                                 EXPECT_EQ(r, 0.0);
                                 EXPECT_EQ(distances[0], 0.0);
                                 EXPECT_EQ(costs[0], 0.0);
                             } else {
                                 // Otherwise the result equals costs[0] bit for bit, and for
                                 // ordinary data it is finite and non-negative.
                                 EXPECT_TRUE(sameBits(r, costs[0])) << r << " " << costs[0];
                                 if (site.ordinary) {
                                     EXPECT_TRUE(std::isfinite(r) && r >= 0.0) << r;
                                 }
                             }
                             for (Cells<double>* a : {&X, &Y, &W, &distances, &costs, &x, &y}) {
                                 expectIntact(*a, "costoloc array");
                             }
                         }});
    }

    // Weisfeld: cells 1 ... n; exactly `steps` steps (INT32_MAX steps are a
    // legitimate long call, not sent); steps < 1 writes nothing; n <= 0 gives
    // NaN.  With positive weights every iterate stays in the points' box.
    auto* weisfeld = SIMINPUT_SYMBOL(Weisfeld);
    std::vector<std::pair<JobCase, int32_t>> runs;
    // Each count with 50 steps.
    for (const JobCase& c : jobCases({0, -1, 1, 2, 5000, 5001})) runs.push_back({c, 50});
    // Step counts 0, -1, 1 and INT32_MIN on the ordinary 20 jobs.
    for (int32_t steps : {0, -1, 1, std::numeric_limits<int32_t>::min()}) runs.push_back({jobCases({20})[0], steps});
    Jobs weightless = jobs(20);
    std::fill(weightless.W.begin(), weightless.W.end(), 0.0);
    // Weights all zero, then all negative, 50 steps each.
    runs.push_back({{"all weights 0", 20, weightless, false}, 50});
    Jobs negative = jobs(20);
    for (double& w : negative.W) w = -w;
    runs.push_back({{"negative weights", 20, negative, false}, 50});
    for (const auto& [c, steps] : runs) {
        table.push_back({"Weisfeld", c.label + ", steps = " + std::to_string(steps), [=] {
                             Cells<double> X(c.data.D), Y(c.data.P), W(c.data.W);
                             CellList out = cellsOf(std::vector<double>(4, kUntouched));
                             Cells<int32_t> count({c.n}), stepCell({steps});
                             std::vector<double*> o = pointers(out);
                             // Weisfeld must return true for every input.
                             EXPECT_TRUE(weisfeld(count.data(), stepCell.data(), o[0], o[1], X.oneBased(), Y.oneBased(),
                                                  W.oneBased(), o[2], o[3]));
                             const std::vector<double> v = valuesOf(out);
                             // Fewer than 1 step writes nothing; n <= 0 gives NaN coordinates;
                             // ordinary points keep the result in their bounding box and the last
                             // two outputs non-negative.
                             if (steps < 1) {
                                 EXPECT_TRUE(untouched(v)) << show(v);
                             } else if (c.n <= 0) {
                                 EXPECT_TRUE(std::isnan(v[0]) && std::isnan(v[1])) << show(v);
                             } else if (c.ordinary) {
                                 // Bounds over X (D) and Y (P).
                                 const auto [xLo, xHi] = std::minmax_element(c.data.D.begin(), c.data.D.end());
                                 const auto [yLo, yHi] = std::minmax_element(c.data.P.begin(), c.data.P.end());
                                 EXPECT_TRUE(v[0] >= *xLo && v[0] <= *xHi && v[1] >= *yLo && v[1] <= *yHi) << show(v);
                                 EXPECT_TRUE(v[2] >= 0.0 && v[3] >= 0.0) << show(v);
                             }
                             for (Cells<double>* a : {&X, &Y, &W}) expectIntact(*a, "Weisfeld array");
                             expectIntact(out, "Weisfeld output");
                         }});
    }
}

// ---- Family interface ------------------------------------------------------------

// Family codes besides the fourteen, and valid parameters of each family in
// its fits' order (the count families' samples are whole counts).
const std::vector<int32_t> kBadFamilies = {0, 16, 17, -1, kIntMax, std::numeric_limits<int32_t>::min()};

// Codes from Poisson up to binomial.
bool isCountFamily(int32_t family) { return family >= SIMINPUT_FAMILY_POISSON && family <= SIMINPUT_FAMILY_BINOMIAL; }
// Codes 1 ... SEV count as families.
bool knownFamily(int32_t family) { return family >= 1 && family <= SIMINPUT_FAMILY_SEV; }

// n whole counts 0 ... 12, ascending.
std::vector<double> wholeSample(int32_t n) {
    std::vector<double> x(n);
    // (7i mod 13) gives whole counts 0 ... 12, then sorted.
    for (int32_t i = 0; i < n; ++i) x[i] = (i * 7) % 13;
    std::sort(x.begin(), x.end());
    return x;
}

bool allWhole(const std::vector<double>& x) {
    return std::all_of(x.begin(), x.end(),
                       [](double v) { return v >= 0.0 && v <= 2147483647.0 && v == std::floor(v); });
}

// The ordinary sample of a family.
std::vector<double> familySample(int32_t family, int32_t n) {
    // Count families get whole counts, all others the sorted sample.
    return isCountFamily(family) ? wholeSample(n) : sortedSample(n);
}

struct FamilyParameters {
    int32_t family;
    std::vector<double> p;
};

// Looked up as kFamilyParameters[family - 1], so entries must stay in family-code order.
const std::vector<FamilyParameters> kFamilyParameters = {
    {SIMINPUT_FAMILY_EXPONENTIAL, {1.0, 0.5}},         {SIMINPUT_FAMILY_UNIFORM, {1.0, 12.0}},
    {SIMINPUT_FAMILY_NORMAL, {3.0, 4.0}},              {SIMINPUT_FAMILY_GAMMA, {0.5, 2.0, 1.5}},
    {SIMINPUT_FAMILY_WEIBULL, {0.5, 1.5, 0.4}},        {SIMINPUT_FAMILY_TRIANGULAR, {0.0, 12.0, 3.0}},
    {SIMINPUT_FAMILY_BETA, {0.5, 12.0, 2.0, 3.0}},     {SIMINPUT_FAMILY_JOHNSON_SB, {0.0, 1.0, 0.5, 12.0}},
    {SIMINPUT_FAMILY_LOGNORMAL, {0.5, 1.0, 0.5}},      {SIMINPUT_FAMILY_JOHNSON_SU, {0.0, 1.0, 2.0, 1.5}},
    {SIMINPUT_FAMILY_POISSON, {3.0}},                  {SIMINPUT_FAMILY_GEOMETRIC, {0.3}},
    {SIMINPUT_FAMILY_NEG_BINOMIAL, {2.0, 0.4}},        {SIMINPUT_FAMILY_BINOMIAL, {12.0, 0.4}},
    {SIMINPUT_FAMILY_SEV, {1.0, 2.0}},
};

// The valid parameters, then each cell in turn given each bad value.
std::vector<std::vector<double>> sweptParameters(const std::vector<double>& valid) {
    // The valid set first, then one set per position and bad value.
    std::vector<std::vector<double>> sets = {valid};
    for (std::size_t i = 0; i < valid.size(); ++i) {
        for (double v : kBadValues) {
            std::vector<double> p = valid;
            p[i] = v;
            sets.push_back(p);
        }
    }
    return sets;
}

// The family interface: law functions, statistics, fits, draws, bootstrap and replicate counts.
void addFamilyCases(Table& table) {
    // F, S, the density, its log and the quantile: a number in range or NaN, NaN for a
    // parameter that is not finite, for a NaN point, for an unknown family
    // and for a probability outside [0, 1]; the parameter cells only read.
    using LawFunction = double(const int32_t*, const double*, const double*);
    struct LawExport {
        const char* name;
        LawFunction* function;
        double lo, hi;     // the range of a result that is not NaN
        // For QuantileDist the point is a probability, so values outside [0, 1] must give NaN.
        bool probability;  // the argument is a probability
    };
    const std::vector<LawExport> laws = {{"CdfDist", SIMINPUT_SYMBOL(CdfDist), 0.0, 1.0, false},
                                         {"SurvivalDist", SIMINPUT_SYMBOL(SurvivalDist), 0.0, 1.0, false},
                                         {"PdfDist", SIMINPUT_SYMBOL(PdfDist), 0.0, kInf, false},
                                         {"LogPdfDist", SIMINPUT_SYMBOL(LogPdfDist), -kInf, kInf, false},
                                         {"QuantileDist", SIMINPUT_SYMBOL(QuantileDist), -kInf, kInf, true}};
    for (const LawExport& law : laws) {
        std::vector<std::pair<int32_t, std::vector<double>>> calls;
        for (const FamilyParameters& fp : kFamilyParameters) {
            for (const std::vector<double>& p : sweptParameters(fp.p)) calls.push_back({fp.family, p});
        }
        // Unknown families with four parameter cells.
        for (int32_t family : kBadFamilies) calls.push_back({family, {0.0, 1.0, 2.0, 3.0}});
        for (const auto& [family, p] : calls) {
            table.push_back({law.name, "family " + std::to_string(family) + " " + show(p), [=] {
                                 Cells<int32_t> code({family});
                                 Cells<double> params(p);
                                 const bool known = knownFamily(family);
                                 // Eight points, some outside [0, 1].
                                 for (double x : {0.7, 4.0, kNaN, kInf, -kInf, 0.0, -2.5, 1e308}) {
                                     Cells<double> point({x});
                                     const double r = law.function(code.data(), params.data(), point.data());
                                     const bool outOfRange = law.probability && !(x >= 0.0 && x <= 1.0);
                                     // NaN is required for an unknown family, non-finite
                                     // parameters, a NaN point or a probability outside [0, 1];
                                     // otherwise NaN or a result within the export's range.
                                     if (!known || !allFinite(p) || std::isnan(x) || outOfRange) {
                                         EXPECT_TRUE(std::isnan(r)) << "x = " << x << ": " << r;
                                     } else {
                                         EXPECT_TRUE(std::isnan(r) || (r >= law.lo && r <= law.hi)) << "x = " << x << ": " << r;
                                     }
                                     expectIntact(point, "point");
                                 }
                                 // The valid parameters at the point 0.7 must give a number.
                                 if (known && p == kFamilyParameters[family - 1].p) {
                                     const double x = 0.7;
                                     EXPECT_FALSE(std::isnan(law.function(code.data(), params.data(), &x)));
                                 }
                                 // The parameters are only read.
                                 EXPECT_TRUE(params.unchanged()) << "a parameter cell was written";
                                 expectIntact(params, "parameters");
                                 expectIntact(code, "family");
                             }});
        }
    }

    // GofStats: the three statistics written (D in [0, 1], A^2 positive or
    // +inf, W^2 finite; for a count family the chi-square, its whole degrees
    // and NaN) or false with nothing written, for every count but INT32_MAX
    // (which it would read), every kind of sample, every bad parameter and
    // every unknown family.
    auto* gofStats = SIMINPUT_SYMBOL(GofStats);
    // table is captured by reference; each case's closure captures by value.
    const auto addStatsCase = [&](int32_t family, const std::vector<double>& p, int32_t n, const SampleKind& kind) {
        table.push_back({"GofStats", "family " + std::to_string(family) + " " + show(p) + " " + kind.label +
                                         ", n = " + std::to_string(n),
                         [=] {
                             Cells<int32_t> code({family}), count({n});
                             // Three statistic cells start at kUntouched.
                             Cells<double> params(p), x(kind.values), stats(3, kUntouched);
                             const bool ok = gofStats(code.data(), params.data(), count.data(), x.data(), stats.data());
                             const std::vector<double> out = stats.current();
                             // For a count family: a finite non-negative first statistic, whole
                             // degrees in the second, NaN in the third.
                             if (ok && isCountFamily(family)) {
                                 EXPECT_TRUE(out[0] >= 0.0 && out[0] < kInf) << show(out);
                                 EXPECT_TRUE(out[1] == std::floor(out[1])) << show(out);
                                 EXPECT_TRUE(std::isnan(out[2])) << show(out);
                             } else if (ok) {
                                 EXPECT_TRUE(out[0] >= 0.0 && out[0] <= 1.0) << show(out);
                                 EXPECT_TRUE(out[1] > 0.0) << show(out);
                                 EXPECT_TRUE(std::isfinite(out[2]) && out[2] > 0.0) << show(out);
                             } else {
                                 // A refusal writes no statistic.
                                 EXPECT_TRUE(untouched(out)) << show(out);
                             }
                             // Count families refuse more than 5000 values and any sample that is
                             // not whole.
                             const bool notCounts = isCountFamily(family) && (n > 5000 || !allWhole(kind.values));
                             // Each refusal rule; the valid ordinary call must succeed.
                             if (n <= 0 || anyNaN(kind.values) || !allFinite(p) || !knownFamily(family) || notCounts) {
                                 EXPECT_FALSE(ok);
                             } else if (kind.ordinary && p == kFamilyParameters[family - 1].p) {
                                 EXPECT_TRUE(ok);
                             }
                             EXPECT_TRUE(x.unchanged() && params.unchanged()) << "an input was written";
                             for (Cells<double>* c : {&params, &x, &stats}) expectIntact(*c, "GofStats array");
                         }});
    };
    for (const FamilyParameters& fp : kFamilyParameters) {
        // The sample maker matches the family.
        const auto make = [family = fp.family](int32_t n) { return familySample(family, n); };
        // Counts up to 5001; INT32_MAX is not sent.
        for (int32_t n : {0, -1, 1, 5000, 5001}) {
            addStatsCase(fp.family, fp.p, n, {"count", countSample(n, make), true});
        }
        for (const SampleKind& kind : sampleKinds(make(20))) addStatsCase(fp.family, fp.p, 20, kind);
        for (const std::vector<double>& p : sweptParameters(fp.p)) {
            addStatsCase(fp.family, p, 20, {"sorted", make(20), true});
        }
    }
    // Unknown families on the sorted sample.
    for (int32_t family : kBadFamilies) addStatsCase(family, {0.0, 1.0, 2.0, 3.0}, 20, {"sorted", sortedSample(20), true});

    // FitDist: each pair on every count (refused ones write nothing), every
    // kind of sample and the two sizes around its smallest; any other pair
    // -1 with nothing written.  A success writes the family's parameters and
    // no other cell.
    auto* fitDist = SIMINPUT_SYMBOL(FitDist);
    struct Pair {
        // Family, method, number of parameter cells written, smallest count fitted.
        int32_t family, method, parameters, smallest;
    };
    // Entries are picked later by index (1, 3, 5, 9 and 24 to 28), so their order is fixed.
    const std::vector<Pair> pairs = {
        {1, 1, 2, 2}, {1, 2, 2, 2}, {2, 2, 2, 2}, {3, 1, 2, 2}, {3, 2, 2, 2}, {4, 1, 3, 2}, {4, 2, 3, 2},
        {5, 1, 3, 2}, {5, 2, 3, 2}, {6, 1, 3, 2}, {6, 2, 3, 2}, {7, 1, 4, 2}, {7, 2, 4, 2}, {8, 1, 4, 4},
        {8, 2, 4, 4}, {9, 1, 3, 4}, {9, 2, 3, 4}, {9, 3, 3, 4}, {10, 1, 4, 5}, {10, 2, 4, 5}, {4, 4, 3, 2},
        {5, 4, 3, 2}, {7, 4, 4, 2}, {9, 4, 3, 4}, {11, 1, 1, 1}, {12, 1, 1, 1}, {13, 1, 2, 1}, {14, 1, 2, 1},
        {15, 1, 2, 2}};
    const auto addFitDistCase = [&](const Pair& pair, int32_t n, const SampleKind& kind) {
        table.push_back({"FitDist", "family " + std::to_string(pair.family) + " method " + std::to_string(pair.method) +
                                        " " + kind.label + ", n = " + std::to_string(n),
                         [=] {
                             Cells<int32_t> family({pair.family}), method({pair.method}), count({n});
                             Cells<double> x(kind.values), params(4, kUntouched);
                             const int32_t r = fitDist(family.data(), method.data(), count.data(), x.data(), params.data());
                             const std::vector<double> out = params.current();
                             // Unknown pairs are built with 0 parameters.
                             const bool knownPair = pair.parameters > 0;
                             // Unknown pairs, counts above 5000 and counts below the smallest are
                             // -1 with all four cells untouched.
                             if (!knownPair || n > 5000 || n < pair.smallest) {
                                 EXPECT_EQ(r, -1);
                                 EXPECT_TRUE(untouched(out)) << show(out);
                             }
                             // A success writes the family's cells with no NaN and no kUntouched.
                             if (r >= 0) {
                                 const std::vector<double> written(out.begin(), out.begin() + pair.parameters);
                                 EXPECT_FALSE(anyNaN(written)) << show(out);
                                 EXPECT_FALSE(std::any_of(written.begin(), written.end(),
                                                          [](double v) { return sameBits(v, kUntouched); }))
                                     << show(out);
                             }
                             // Cells beyond the family's parameters are never written.
                             for (int j = std::max(pair.parameters, 0); j < 4; ++j) {
                                 EXPECT_TRUE(sameBits(out[j], kUntouched)) << "cell " << j << " written";
                             }
                             // Codes are at least -1005, or the raised-error code.
                             EXPECT_TRUE(r >= -1005 || r == kRaised) << r;
                             EXPECT_TRUE(x.unchanged()) << "the sample was changed";
                             expectIntact(x, "sample");
                             expectIntact(params, "parameters");
                         }});
    };
    for (const Pair& pair : pairs) {
        const auto make = [family = pair.family](int32_t n) { return familySample(family, n); };
        // Counts include INT32_MAX, refused unread, and the two sizes around the smallest.
        for (int32_t n : {0, -1, 5001, kIntMax, pair.smallest - 1, pair.smallest}) {
            addFitDistCase(pair, n, {"count", countSample(n, make), true});
        }
        for (const SampleKind& kind : sampleKinds(make(20))) addFitDistCase(pair, 20, kind);
        // A count family also gets the other families' samples (fractions).
        if (isCountFamily(pair.family)) addFitDistCase(pair, 20, {"fractions", sortedSample(20), false});
    }
    // The two large fits: pairs[5] (family 4, method 1) on 5000 values and pairs[26] (family 13,
    // method 1) on 5000 whole counts.
    addFitDistCase(pairs[5], 5000, {"count", countSample(5000, sortedSample), true});
    addFitDistCase(pairs[26], 5000, {"count", countSample(5000, wholeSample), true});
    // Pairs absent from the list, with smallest count 0, must be -1 with nothing written.
    for (const auto& [family, method] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 1}, {16, 1}, {15, 2}, {11, 2}, {14, 4}, {kIntMax, 2}, {2, 1}, {3, 3}, {2, 5}, {9, 0}, {9, -1},
             {10, kIntMax}, {3, 4}}) {
        addFitDistCase({family, method, 0, 0}, 20, {"sorted", sortedSample(20), true});
    }

    // The location-given pairs read the location from its cell (the
    // lognormal's shift from the third) and never write it: every count and
    // kind of sample at a location below the sample, and each bad value as
    // the location.
    const std::pair<Pair, int> locationPairs[] = {
        {{1, 5, 2, 2}, 0}, {{4, 5, 3, 2}, 0}, {{5, 5, 3, 1}, 0}, {{9, 5, 3, 2}, 2}};
    const auto addLocationGivenCase = [&](const Pair& pair, int cell, double location, int32_t n,
                                          const SampleKind& kind) {
        table.push_back({"FitDist", "family " + std::to_string(pair.family) + " method " +
                                        std::to_string(pair.method) + " at " + show(location) + " " + kind.label +
                                        ", n = " + std::to_string(n),
                         [=] {
                             // All four cells start at kUntouched except the location cell.
                             std::vector<double> start(4, kUntouched);
                             start[cell] = location;
                             Cells<int32_t> family({pair.family}), method({pair.method}), count({n});
                             Cells<double> x(kind.values), params(start);
                             const int32_t r = fitDist(family.data(), method.data(), count.data(), x.data(),
                                                       params.data());
                             std::vector<double> out = params.current();
                             // The location must keep its exact bits; it is then reset to
                             // kUntouched so the rest of the checks treat that cell as unwritten.
                             EXPECT_TRUE(sameBits(out[cell], location)) << "the location was written: " << show(out);
                             out[cell] = kUntouched;
                             // Counts above 5000 or below the smallest are -1 with no other cell
                             // written.
                             if (n > 5000 || n < pair.smallest) {
                                 EXPECT_EQ(r, -1);
                                 EXPECT_TRUE(untouched(out)) << show(out);
                             }
                             for (int j = 0; j < 4; ++j) {
                                 if (j == cell) continue;
                                 // Cells past the parameters stay untouched; on success the others
                                 // are written and not NaN.
                                 if (j >= pair.parameters) {
                                     EXPECT_TRUE(sameBits(out[j], kUntouched)) << "cell " << j << " written";
                                 } else if (r >= 0) {
                                     EXPECT_TRUE(!std::isnan(out[j]) && !sameBits(out[j], kUntouched)) << show(out);
                                 }
                             }
                             EXPECT_TRUE(r >= -1005 || r == kRaised) << r;
                             EXPECT_TRUE(x.unchanged()) << "the sample was changed";
                             expectIntact(x, "sample");
                             expectIntact(params, "parameters");
                         }});
    };
    for (const auto& [pair, cell] : locationPairs) {
        // Counts including 5000, at location 0.5.
        for (int32_t n : {0, -1, 5001, kIntMax, pair.smallest - 1, pair.smallest, 5000}) {
            addLocationGivenCase(pair, cell, 0.5, n, {"count", countSample(n, sortedSample), true});
        }
        for (const SampleKind& kind : sampleKinds(sortedSample(20))) addLocationGivenCase(pair, cell, 0.5, 20, kind);
        // Each bad value as the location.
        for (double v : kBadValues) addLocationGivenCase(pair, cell, v, 20, {"sorted", sortedSample(20), true});
    }

    // DrawDist: count values written (finite for the valid parameters) or -1
    // with nothing written, for streams that are not live, unknown families,
    // parameters that are not finite and negative counts.  INT32_MAX values
    // are a legitimate write, so the largest count sent is 5001.
    auto* drawDist = SIMINPUT_SYMBOL(DrawDist);
    const auto addDrawCase = [&](int32_t stream, int32_t family, const std::vector<double>& p, int32_t n) {
        table.push_back({"DrawDist", "stream " + std::to_string(stream) + " family " + std::to_string(family) + " " +
                                         show(p) + ", count = " + std::to_string(n),
                         [=] {
                             Cells<int32_t> streamCell({stream}), code({family}), count({n});
                             // Output cells for max(n, 0) draws, started at kUntouched.
                             Cells<double> params(p), out(n >= 1 ? static_cast<std::size_t>(n) : 0, kUntouched);
                             const int32_t r = drawDist(streamCell.data(), code.data(), params.data(), count.data(),
                                                        out.data());
                             const bool known = knownFamily(family);
                             // Only stream 0 is accepted here; another stream, an unknown family,
                             // a non-finite parameter or a negative count gives -1. Valid
                             // parameters give n finite values.
                             if (stream != 0 || !known || !allFinite(p) || n < 0) {
                                 EXPECT_EQ(r, -1);
                             } else if (p == kFamilyParameters[family - 1].p) {
                                 EXPECT_EQ(r, n);
                                 EXPECT_TRUE(allFinite(out.current())) << "valid law, values not finite";
                             }
                             // -1 writes nothing; any other result must equal n.
                             if (r == -1) {
                                 EXPECT_TRUE(untouched(out.current()));
                             } else {
                                 EXPECT_EQ(r, n);
                             }
                             EXPECT_TRUE(params.unchanged()) << "a parameter cell was written";
                             for (Cells<double>* c : {&params, &out}) expectIntact(*c, "DrawDist array");
                         }});
    };
    for (const FamilyParameters& fp : kFamilyParameters) {
        // Counts down to INT32_MIN; INT32_MAX is not sent.
        for (int32_t n : {0, -1, 1, 5000, 5001, std::numeric_limits<int32_t>::min()}) addDrawCase(0, fp.family, fp.p, n);
        // 20 draws for each swept parameter set.
        for (const std::vector<double>& p : sweptParameters(fp.p)) addDrawCase(0, fp.family, p, 20);
        // Streams -1, 1000000 and INT32_MAX must be refused.
        for (int32_t stream : {-1, 1000000, kIntMax}) addDrawCase(stream, fp.family, fp.p, 3);
    }
    // Unknown families with three draws.
    for (int32_t family : kBadFamilies) addDrawCase(0, family, {0.0, 1.0, 2.0, 3.0}, 3);

    // GofBootstrap: a few replicates of cheap pairs on every count (refused
    // ones, INT32_MAX included, write nothing), every kind of sample, every
    // bad parameter, bad replicate and thread counts; a result counts the
    // replicates that refitted, with p-values in (0, 1] and nothing written
    // beyond the family's parameters.
    auto* gofBootstrap = SIMINPUT_SYMBOL(GofBootstrap);
    const auto addBootstrapCase = [&](const Pair& pair, const std::vector<double>& p, int32_t n, const SampleKind& kind,
                                      int32_t replicates, int32_t threads, int32_t seed) {
        table.push_back(
            {"GofBootstrap",
             "family " + std::to_string(pair.family) + " method " + std::to_string(pair.method) + " " + show(p) + " " +
                 kind.label + ", n = " + std::to_string(n) + ", replicates " + std::to_string(replicates) +
                 ", threads " + std::to_string(threads) + ", seed " + std::to_string(seed),
             [=] {
                 Cells<int32_t> family({pair.family}), method({pair.method}), count({n}), reps({replicates}),
                     threadCell({threads}), seedCell({seed});
                 // p-values in three cells; standard errors and limits in four each; all start at
                 // kUntouched.
                 Cells<double> x(kind.values), params(p), pvalues(3, kUntouched), se(4, kUntouched),
                     lower(4, kUntouched), upper(4, kUntouched);
                 const int32_t r = gofBootstrap(family.data(), method.data(), count.data(), x.data(), params.data(),
                                                reps.data(), seedCell.data(), threadCell.data(), pvalues.data(),
                                                se.data(), lower.data(), upper.data());
                 const bool counts = isCountFamily(pair.family);
                 // Refused by size, too few replicates, a negative thread count, non-finite
                 // parameters, NaN values, or non-whole values for a count family.
                 const bool refused = n > 5000 || n < pair.smallest || replicates < 1 || threads < 0 ||
                                      !allFinite(p) || anyNaN(kind.values) || (counts && !allWhole(kind.values));
                 if (refused) {
                     EXPECT_EQ(r, -1);
                 }
                 // A refusal writes nothing; a success reports at most the requested replicates.
                 if (r < 0) {
                     for (Cells<double>* c : {&pvalues, &se, &lower, &upper}) {
                         EXPECT_TRUE(untouched(c->current())) << "written on refusal";
                     }
                 } else {
                     EXPECT_LE(r, replicates);
                     const std::vector<double> pv = pvalues.current();
                     for (int k = 0; k < 3; ++k) {
                         // A count family fills only the first p-value and leaves NaN in the
                         // others; continuous families fill all three within (0, 1].
                         if (counts && k > 0) {
                             EXPECT_TRUE(std::isnan(pv[k])) << "a count family has the one p-value";
                         } else {
                             EXPECT_TRUE(pv[k] > 0.0 && pv[k] <= 1.0) << pv[k];
                         }
                     }
                     for (Cells<double>* c : {&se, &lower, &upper}) {
                         const std::vector<double> v = c->current();
                         // Cells past the family's parameters stay untouched.
                         for (int j = pair.parameters; j < 4; ++j) EXPECT_TRUE(sameBits(v[j], kUntouched)) << j;
                     }
                 }
                 EXPECT_TRUE(x.unchanged() && params.unchanged()) << "an input was written";
                 for (Cells<double>* c : {&x, &params, &pvalues, &se, &lower, &upper}) {
                     expectIntact(*c, "GofBootstrap array");
                 }
             }});
    };
    // Seven cheap pairs with their valid parameters, picked from pairs by index.
    const std::vector<std::pair<Pair, std::vector<double>>> bootstrapPairs = {
        {pairs[3], {3.0, 4.0}},   {pairs[1], {1.0, 0.5}},  {pairs[5], {0.5, 2.0, 1.5}}, {pairs[9], {0.0, 12.0, 3.0}},
        {pairs[24], {3.0}},       {pairs[27], {12.0, 0.4}}, {pairs[28], {1.0, 2.0}}};
    for (const auto& [pair, p] : bootstrapPairs) {
        const auto make = [family = pair.family](int32_t n) { return familySample(family, n); };
        for (int32_t n : {0, -1, 1, 5000, 5001, kIntMax, pair.smallest - 1, pair.smallest}) {
            // Only 2 replicates at 5000 values, to keep the case short.
            const int32_t reps = n == 5000 ? 2 : 5;
            addBootstrapCase(pair, p, n, {"count", countSample(n, make), true}, reps, 1, 7);
        }
        // The kinds run with two threads.
        for (const SampleKind& kind : sampleKinds(make(20))) addBootstrapCase(pair, p, 20, kind, 5, 2, 7);
        if (isCountFamily(pair.family)) addBootstrapCase(pair, p, 20, {"fractions", sortedSample(20), false}, 5, 1, 7);
        for (const std::vector<double>& q : sweptParameters(p)) {
            addBootstrapCase(pair, q, 20, {"sorted", make(20), true}, 5, 1, 7);
        }
        for (int32_t replicates : {0, -1, std::numeric_limits<int32_t>::min()}) {
            addBootstrapCase(pair, p, 20, {"sorted", make(20), true}, replicates, 1, 7);
        }
        // Thread counts 0, -1, 1000 and INT32_MIN; only negatives are in the refusal rule.
        for (int32_t threads : {0, -1, 1000, std::numeric_limits<int32_t>::min()}) {
            addBootstrapCase(pair, p, 20, {"sorted", make(20), true}, 5, threads, 7);
        }
        // Zero, negative and extreme seeds are all valid.
        for (int32_t seed : {0, -1, kIntMax, std::numeric_limits<int32_t>::min()}) {
            addBootstrapCase(pair, p, 20, {"sorted", make(20), true}, 5, 1, seed);
        }
    }
    for (const auto& [family, method] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {16, 1}, {2, 1}, {3, 3}, {11, 4}, {3, 4}}) {
        // Unknown pairs: a smallest count of INT32_MAX makes every count a refusal.
        addBootstrapCase({family, method, 0, kIntMax}, {0.0, 1.0, 2.0, 3.0}, 20, {"sorted", sortedSample(20), true}, 5,
                         1, 7);
    }

    // GofReplicates: for every pair and unknown ones, every size and request
    // a careless host sends: -1 where it refuses, else a number in
    // [0, requested]; the cells only read.
    auto* gofReplicates = SIMINPUT_SYMBOL(GofReplicates);
    std::vector<std::pair<int32_t, int32_t>> policyPairs = {{0, 1}, {16, 1}, {2, 1}, {3, 3}, {kIntMax, 1}, {1, kIntMax}};
    for (const Pair& pair : pairs) policyPairs.push_back({pair.family, pair.method});
    for (const auto& [family, method] : policyPairs) {
        table.push_back({"GofReplicates", "family " + std::to_string(family) + " method " + std::to_string(method),
                         [=, known = std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) {
                                 return p.family == family && p.method == method;
                             })] {
                             const int32_t intMin = std::numeric_limits<int32_t>::min();
                             for (int32_t n : {intMin, -1, 0, 1, 500, 501, 2000, 2001, 5001, kIntMax}) {
                                 for (int32_t requested : {intMin, -1, 0, 1, 999, kIntMax}) {
                                     Cells<int32_t> in({family, method, n, requested});
                                     const int32_t r = gofReplicates(in.data(), in.data() + 1, in.data() + 2,
                                                                     in.data() + 3);
                                     // Unknown pairs, counts below 1 or negative requests give -1;
                                     // otherwise a number in [0, requested], exactly the request
                                     // up to 19. Requesting 999 for 5001 values may return fewer,
                                     // never more.
                                     if (!known || n < 1 || requested < 0) {
                                         EXPECT_EQ(r, -1) << n << ", " << requested;
                                     } else {
                                         EXPECT_TRUE(r >= 0 && r <= requested) << n << ", " << requested << ": " << r;
                                         if (requested <= 19) {
                                             EXPECT_EQ(r, requested);
                                         }
                                     }
                                     EXPECT_TRUE(in.unchanged()) << "an input cell was written";
                                     expectIntact(in, "inputs");
                                 }
                             }
                         }});
    }
}

// ---- The registry --------------------------------------------------------------

// A name export called with 64 chars of '#' fenced by guard cells and a
// capacity: -1 with nothing written, or (only for a known code) the name's
// length below the capacity, its NUL, and nothing written past it.
void checkNameWrite(const std::function<int32_t(char*, const int32_t*)>& write, int32_t capacity, bool known) {
    // 16 int32 cells of 0x23232323 are 64 bytes of '#', fenced by the int array's guards.
    Cells<int32_t> buffer(16, 0x23232323), cap({capacity});
    char* text = reinterpret_cast<char*>(buffer.data());
    const int32_t r = write(text, cap.data());
    EXPECT_TRUE(cap.unchanged()) << "the capacity cell was written";
    // A refusal is exactly -1 with the buffer intact; a known name is never refused with room for
    // 64 bytes.
    if (r < 0) {
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(buffer.unchanged()) << "written on refusal";
        EXPECT_FALSE(known && capacity == 64) << "a known name refused with room for it";
    } else {
        EXPECT_TRUE(known) << "a name for an unknown code";
        EXPECT_LT(r, capacity);
        EXPECT_EQ(text[r], '\0');
        EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(r));
        for (int32_t k = r + 1; k < 64; ++k) EXPECT_EQ(text[k], '#') << "written past the NUL at " << k;
    }
    expectIntact(buffer, "name");
    expectIntact(cap, "capacity");
}

// The registry's exports with the indices, codes and capacities a careless
// host sends: -1 with nothing written where the header refuses; the input
// cells only read.
void addRegistryCases(Table& table) {
    const int32_t intMin = std::numeric_limits<int32_t>::min();
    const std::vector<int32_t> capacities = {intMin, -1, 0, 1, 2, 64};
    auto* familyCount = SIMINPUT_SYMBOL(FamilyCount);
    auto* fitCount = SIMINPUT_SYMBOL(FitCount);
    auto* familyInfo = SIMINPUT_SYMBOL(FamilyInfo);
    auto* fitInfo = SIMINPUT_SYMBOL(FitInfo);
    auto* familyName = SIMINPUT_SYMBOL(FamilyName);
    auto* familyParameterName = SIMINPUT_SYMBOL(FamilyParameterName);
    auto* fitName = SIMINPUT_SYMBOL(FitName);
    auto* methodName = SIMINPUT_SYMBOL(MethodName);
    // Exactly 15 families.
    table.push_back({"FamilyCount", "", [=] { EXPECT_EQ(familyCount(), 15); }});
    table.push_back({"FitCount", "", [=] { EXPECT_GT(fitCount(), 0); }});
    for (int32_t index : {intMin, -1, 0, 1, 14, 15, 32, 33, kIntMax}) {
        table.push_back({"FamilyInfo", "index " + std::to_string(index), [=] {
                             Cells<int32_t> in({index}), out(4, -7);
                             int32_t* o = out.data();
                             // The outputs share one guarded block of four cells.
                             const int32_t r = familyInfo(in.data(), o, o + 1, o + 2, o + 3);
                             // Indices outside [0, FamilyCount()) give -1 with no output written;
                             // inside, the family code 1 ... 15, also in the first output.
                             if (index < 0 || index >= familyCount()) {
                                 EXPECT_EQ(r, -1);
                                 EXPECT_TRUE(out.unchanged()) << "written on refusal";
                             } else {
                                 EXPECT_TRUE(r >= 1 && r <= 15 && r == out.current()[0]) << r;
                             }
                             EXPECT_TRUE(in.unchanged());
                             expectIntact(in, "index");
                             expectIntact(out, "outputs");
                         }});
        table.push_back({"FitInfo", "index " + std::to_string(index), [=] {
                             Cells<int32_t> in({index}), out(5, -7);
                             int32_t* o = out.data();
                             // The same rule over [0, FitCount()).
                             const int32_t r = fitInfo(in.data(), o, o + 1, o + 2, o + 3, o + 4);
                             if (index < 0 || index >= fitCount()) {
                                 EXPECT_EQ(r, -1);
                                 EXPECT_TRUE(out.unchanged()) << "written on refusal";
                             } else {
                                 EXPECT_TRUE(r >= 1 && r <= 15 && r == out.current()[0]) << r;
                             }
                             EXPECT_TRUE(in.unchanged());
                             expectIntact(in, "index");
                             expectIntact(out, "outputs");
                         }});
    }
    // Whether a pair is one of the registry's fits, and a family's cells.
    const auto listed = [=](int32_t family, int32_t method) {
        // Scans the whole registry for the pair.
        for (int32_t i = 0; i < fitCount(); ++i) {
            int32_t f = 0, m = 0, minimum = 0, estimated = 0, flags = 0;
            fitInfo(&i, &f, &m, &minimum, &estimated, &flags);
            if (f == family && m == method) return true;
        }
        return false;
    };
    const auto cellsOfFamily = [=](int32_t family) {
        // Used only for families 1 ... 15, behind knownFamily; gives the family's cell count when
        // FamilyInfo returns that family.
        const int32_t index = family - 1;
        int32_t code = 0, cells = 0, kind = 0, location = 0;
        return familyInfo(&index, &code, &cells, &kind, &location) == family ? cells : 0;
    };
    const std::vector<int32_t> families = {intMin, -1, 0, 1, 9, 14, 15, 16, kIntMax};
    const std::vector<int32_t> methods = {intMin, -1, 0, 1, 3, 5, 6, kIntMax};
    for (int32_t family : families) {
        // A local bool that hides the function of the same name inside this loop.
        const bool knownFamily = family >= 1 && family <= 15;
        table.push_back({"FamilyName", "family " + std::to_string(family), [=] {
                             Cells<int32_t> in({family});
                             for (int32_t capacity : capacities) {
                                 checkNameWrite([&](char* b, const int32_t* c) { return familyName(in.data(), b, c); },
                                                capacity, knownFamily);
                             }
                             EXPECT_TRUE(in.unchanged());
                         }});
        for (int32_t j : {intMin, -1, 0, 2, 3, 4, kIntMax}) {
            table.push_back({"FamilyParameterName", "family " + std::to_string(family) + " cell " + std::to_string(j),
                             [=] {
                                 Cells<int32_t> in(std::vector<int32_t>{family, j});
                                 // A parameter name exists only for cells below the family's cell
                                 // count.
                                 const bool known = knownFamily && j >= 0 && j < cellsOfFamily(family);
                                 for (int32_t capacity : capacities) {
                                     checkNameWrite([&](char* b, const int32_t* c) {
                                         return familyParameterName(in.data(), in.data() + 1, b, c);
                                     }, capacity, known);
                                 }
                                 EXPECT_TRUE(in.unchanged());
                             }});
        }
        for (int32_t method : methods) {
            table.push_back({"FitName", "family " + std::to_string(family) + " method " + std::to_string(method), [=] {
                                 Cells<int32_t> in(std::vector<int32_t>{family, method});
                                 // FitName knows exactly the registered pairs.
                                 const bool known = listed(family, method);
                                 for (int32_t capacity : capacities) {
                                     checkNameWrite([&](char* b, const int32_t* c) {
                                         return fitName(in.data(), in.data() + 1, b, c);
                                     }, capacity, known);
                                 }
                                 EXPECT_TRUE(in.unchanged());
                             }});
        }
    }
    for (int32_t method : methods) {
        table.push_back({"MethodName", "method " + std::to_string(method), [=] {
                             Cells<int32_t> in({method});
                             for (int32_t capacity : capacities) {
                                 checkNameWrite([&](char* b, const int32_t* c) { return methodName(in.data(), b, c); },
                                                capacity, method >= 1 && method <= 5);
                             }
                             EXPECT_TRUE(in.unchanged());
                         }});
    }
}

// ---- The report -----------------------------------------------------------------

// The report's exports with what a careless host sends: ReportNew refuses
// (-1, nothing made) samples, options, locations and lists the header
// refuses, reading only its inputs; every reader refuses a handle that is
// not live, a row or fit out of range and a short buffer with -1 and
// nothing written.
void addReportCases(Table& table) {
    const int32_t intMin = std::numeric_limits<int32_t>::min();
    auto* reportNew = SIMINPUT_SYMBOL(ReportNew);
    auto* reportFree = SIMINPUT_SYMBOL(ReportFree);
    auto* reportSample = SIMINPUT_SYMBOL(ReportSample);
    auto* reportRow = SIMINPUT_SYMBOL(ReportRow);
    auto* reportRowFit = SIMINPUT_SYMBOL(ReportRowFit);
    auto* reportRecommendation = SIMINPUT_SYMBOL(ReportRecommendation);
    auto* reportParameterSets = SIMINPUT_SYMBOL(ReportParameterSets);
    auto* reportFitVerdict = SIMINPUT_SYMBOL(ReportFitVerdict);
    auto* reportRecommendationText = SIMINPUT_SYMBOL(ReportRecommendationText);
    using Options = std::vector<int32_t>;
    // A value of NewCase::n meaning: pass the values' own size.
    constexpr int32_t kUseSize = -99;
    // Valid options in option-index order.
    const Options plain = {SIMINPUT_RANK_AIC, 0, 1, 1, SIMINPUT_LOCATION_AUTO, SIMINPUT_KIND_CONTINUOUS,
                           SIMINPUT_ROUNDING_FIND, 0};
    // A report made with `options` and a list of (family, method) pairs over
    // the values; -1 expected where refused, a live handle (then freed)
    // otherwise.  The inputs are only read.
    struct NewCase {
        std::string label;
        std::vector<double> x;
        Options options;
        double location;
        int32_t fits;
        std::vector<int32_t> list;
        bool refused;
        int32_t n = kUseSize;  // the count passed; kUseSize: the values'
    };
    const std::vector<double> good = sortedSample(30);
    // Cases 5, 6, 7 and 13 are changed below by index, so new cases go at the end.
    std::vector<NewCase> cases = {
        {"a plain report", good, plain, 0.0, 0, {}, false},
        {"one value", {1.0}, plain, 0.0, 0, {}, true},
        {"every value equal", std::vector<double>(10, 2.5), plain, 0.0, 0, {}, true},
        {"a NaN value", {1.0, 2.0, kNaN, 4.0, 5.0}, plain, 0.0, 0, {}, true},
        {"an infinite value", {1.0, 2.0, kInf, 4.0, 5.0}, plain, 0.0, 0, {}, true},
        {"counts with a fraction", {1.0, 2.0, 2.5, 4.0, 5.0}, plain, 0.0, 0, {}, true},
        {"given location NaN", good, plain, kNaN, 0, {}, true},
        {"given location on the minimum", good, plain, good.front(), 0, {}, true},
        {"fits -1", good, plain, 0.0, -1, {}, true},
        {"fits 65", good, plain, 0.0, 65, std::vector<int32_t>(130, 1), true},
        {"an unknown pair", good, plain, 0.0, 1, {SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_ML}, true},
        {"a count pair on values", good, plain, 0.0, 1, {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML}, true},
        {"a repeated pair", good, plain, 0.0, 2, {3, 1, 3, 1}, true},
        {"a location-given pair with a free location", good, plain, 0.0, 1,
         {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML}, true},
    };
    // Fractions under the counts kind.
    cases[5].options[SIMINPUT_OPTION_KIND] = SIMINPUT_KIND_COUNTS;
    // A given location of NaN, and one on the minimum.
    cases[6].options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
    cases[7].options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_GIVEN;
    // A location-given pair with a free location.
    cases[13].options[SIMINPUT_OPTION_LOCATION] = SIMINPUT_LOCATION_FREE;
    // The largest valid value of each option; kIntMax means no upper limit and so no past-range
    // case.
    const int32_t most[SIMINPUT_REPORT_OPTIONS] = {4, kIntMax, kIntMax, kIntMax, 2, 1, 1, kIntMax};
    for (int32_t k = 0; k < SIMINPUT_REPORT_OPTIONS; ++k) {
        if (k == SIMINPUT_OPTION_SEED) continue;  // every seed is a seed
        // INT32_MIN and -1 for each option but the seed.
        for (int32_t bad : {intMin, -1}) {
            NewCase c{"option " + std::to_string(k) + " = " + std::to_string(bad), good, plain, 0.0, 0, {}, true};
            c.options[static_cast<std::size_t>(k)] = bad;
            cases.push_back(c);
        }
        if (most[k] < kIntMax) {
            NewCase c{"option " + std::to_string(k) + " past its range", good, plain, 0.0, 0, {}, true};
            c.options[static_cast<std::size_t>(k)] = most[k] + 1;
            cases.push_back(c);
        }
    }
    // Counts that do not match the 30 values; 5001 must be refused without reading past the 30
    // cells.
    for (int32_t n : {intMin, -1, 0, 1, 5001, kIntMax}) {
        cases.push_back({"n " + std::to_string(n), good, plain, 0.0, 0, {}, true, n});
    }
    for (const NewCase& c : cases) {
        table.push_back({"ReportNew", c.label, [=] {
                             Cells<int32_t> n({c.n == kUseSize ? static_cast<int32_t>(c.x.size()) : c.n});
                             Cells<double> x(c.x), location({c.location});
                             Cells<int32_t> o(c.options), fits({c.fits});
                             // An empty list still gets one cell, so the pointer refers to guarded
                             // memory.
                             Cells<int32_t> list(c.list.empty() ? std::vector<int32_t>{0} : c.list);
                             int32_t handle = reportNew(n.data(), x.data(), o.data(), location.data(), fits.data(),
                                                        list.data());
                             // A refusal is exactly -1; otherwise a live handle, freed at once.
                             if (c.refused) {
                                 EXPECT_EQ(handle, -1);
                             } else {
                                 EXPECT_GE(handle, 1);
                                 EXPECT_TRUE(reportFree(&handle));
                             }
                             // Every input is only read.
                             EXPECT_TRUE(n.unchanged() && x.unchanged() && o.unchanged() && location.unchanged() &&
                                         fits.unchanged() && list.unchanged())
                                 << "an input was written";
                             expectIntact(x, "sample");
                             expectIntact(list, "list");
                         }});
    }

    // One live report of 30 values, one freed, and handles never made.
    const auto makeLive = [=] {
        const int32_t n = 30, none = 0;
        const double location = 0.0;
        Options o = plain;
        // 9 replicates, so each row has 9 parameter sets.
        o[SIMINPUT_OPTION_REPLICATES] = 9;
        // No fits listed: a count of 0 with a null list.
        return reportNew(&n, good.data(), o.data(), &location, &none, nullptr);
    };
    const auto rowsOf = [=](int32_t handle) {
        int32_t counts[SIMINPUT_SAMPLE_COUNTS];
        double values[SIMINPUT_SAMPLE_VALUES];
        // ReportSample returns the number of rows.
        return reportSample(&handle, counts, values);
    };
    enum class Handle { Live, Freed, Never };
    // Live and freed run once each (never == 0); never-made handles run four times: six states.
    for (Handle which : {Handle::Live, Handle::Freed, Handle::Never}) {
        for (int32_t never : {intMin, -1, 0, kIntMax}) {
            if (which != Handle::Never && never != 0) continue;
            const std::string label = which == Handle::Live    ? "a live report"
                                      : which == Handle::Freed ? "a freed report"
                                                               : "handle " + std::to_string(never);
            table.push_back({"ReportFree", label, [=] {
                                 int32_t handle = which == Handle::Never ? never : makeLive();
                                 if (which == Handle::Freed) reportFree(&handle);
                                 Cells<int32_t> h({handle});
                                 // Only the live handle frees; a second free of the same handle is
                                 // false.
                                 EXPECT_EQ(reportFree(h.data()), which == Handle::Live);
                                 EXPECT_FALSE(reportFree(h.data())) << "freed twice";
                                 EXPECT_TRUE(h.unchanged());
                             }});
            table.push_back({"ReportSample", label, [=] {
                                 int32_t handle = which == Handle::Never ? never : makeLive();
                                 if (which == Handle::Freed) reportFree(&handle);
                                 Cells<int32_t> counts(SIMINPUT_SAMPLE_COUNTS, -7);
                                 Cells<double> values(SIMINPUT_SAMPLE_VALUES, kUntouched);
                                 // A live report has rows; any other handle gives -1 with nothing
                                 // written.
                                 const int32_t r = reportSample(&handle, counts.data(), values.data());
                                 if (which == Handle::Live) {
                                     EXPECT_GT(r, 0);
                                     reportFree(&handle);
                                 } else {
                                     EXPECT_EQ(r, -1);
                                     EXPECT_TRUE(counts.unchanged() && values.unchanged()) << "written on refusal";
                                 }
                                 expectIntact(counts, "counts");
                                 expectIntact(values, "values");
                             }});
            table.push_back({"ReportRecommendation", label, [=] {
                                 int32_t handle = which == Handle::Never ? never : makeLive();
                                 if (which == Handle::Freed) reportFree(&handle);
                                 Cells<int32_t> cells(2, -7);
                                 Cells<double> distance({kUntouched});
                                 const int32_t r =
                                     reportRecommendation(&handle, cells.data(), cells.data() + 1, distance.data());
                                 // Live: a documented reason; otherwise -1 with nothing written.
                                 if (which == Handle::Live) {
                                     EXPECT_TRUE(r >= SIMINPUT_RECOMMEND_NONE && r <= SIMINPUT_RECOMMEND_UNTESTED);
                                     reportFree(&handle);
                                 } else {
                                     EXPECT_EQ(r, -1);
                                     EXPECT_TRUE(cells.unchanged() && distance.unchanged()) << "written on refusal";
                                 }
                             }});
            table.push_back({"ReportRecommendationText", label, [=] {
                                 int32_t handle = which == Handle::Never ? never : makeLive();
                                 if (which == Handle::Freed) reportFree(&handle);
                                 for (int32_t capacity : {intMin, -1, 0, 1, 64}) {
                                     // known is false, so every capacity up to 64 must be refused,
                                     // even for the live report, whose text needs more room.
                                     checkNameWrite([&](char* b, const int32_t* c) {
                                         return reportRecommendationText(&handle, b, c);
                                     }, capacity, false);
                                 }
                                 if (which == Handle::Live) {
                                     std::vector<char> text(4096);
                                     // With 4096 bytes the live text is written and its length
                                     // positive.
                                     const int32_t capacity = 4096;
                                     EXPECT_GT(reportRecommendationText(&handle, text.data(), &capacity), 0);
                                     reportFree(&handle);
                                 }
                             }});
            // Rows and fits in and out of range.
            for (int32_t row : {intMin, -1, 0, 1000, kIntMax}) {
                const std::string at = label + ", row " + std::to_string(row);
                table.push_back({"ReportRow", at, [=] {
                                     int32_t handle = which == Handle::Never ? never : makeLive();
                                     if (which == Handle::Freed) reportFree(&handle);
                                     // rowsOf runs only for a live handle; the short-circuit skips
                                     // it otherwise.
                                     const bool inRange = which == Handle::Live && row >= 0 && row < rowsOf(handle);
                                     Cells<int32_t> r({row}), counts(SIMINPUT_ROW_COUNTS, -7);
                                     Cells<double> values(SIMINPUT_ROW_VALUES, kUntouched);
                                     const int32_t family = reportRow(&handle, r.data(), counts.data(), values.data());
                                     // In range gives a family code; out of range -1 with nothing
                                     // written.
                                     if (inRange) {
                                         EXPECT_GE(family, 1);
                                     } else {
                                         EXPECT_EQ(family, -1);
                                         EXPECT_TRUE(counts.unchanged() && values.unchanged()) << "written on refusal";
                                     }
                                     expectIntact(counts, "counts");
                                     expectIntact(values, "values");
                                     // The live report is freed at the end of each case.
                                     if (which == Handle::Live) reportFree(&handle);
                                 }});
                // Fits INT32_MIN, -1, 0 and 64: only fit 0 of a row in range is expected to exist.
                for (int32_t k : {intMin, -1, 0, 64}) {
                    table.push_back({"ReportRowFit", at + ", fit " + std::to_string(k), [=] {
                                         int32_t handle = which == Handle::Never ? never : makeLive();
                                         if (which == Handle::Freed) reportFree(&handle);
                                         const bool inRange =
                                             which == Handle::Live && row >= 0 && row < rowsOf(handle) && k == 0;
                                         Cells<int32_t> ids(std::vector<int32_t>{row, k});
                                         Cells<int32_t> counts(SIMINPUT_ROWFIT_COUNTS, -7);
                                         Cells<double> values(SIMINPUT_ROWFIT_VALUES, kUntouched);
                                         const int32_t family = reportRowFit(&handle, ids.data(), ids.data() + 1,
                                                                             counts.data(), values.data());
                                         if (inRange) {
                                             EXPECT_GE(family, 1);
                                         } else {
                                             EXPECT_EQ(family, -1);
                                             EXPECT_TRUE(counts.unchanged() && values.unchanged())
                                                 << "written on refusal";
                                         }
                                         expectIntact(counts, "counts");
                                         expectIntact(values, "values");
                                         if (which == Handle::Live) reportFree(&handle);
                                     }});
                    table.push_back({"ReportFitVerdict", at + ", fit " + std::to_string(k), [=] {
                                         int32_t handle = which == Handle::Never ? never : makeLive();
                                         if (which == Handle::Freed) reportFree(&handle);
                                         const bool inRange =
                                             which == Handle::Live && row >= 0 && row < rowsOf(handle) && k == 0;
                                         Cells<int32_t> ids(std::vector<int32_t>{row, k});
                                         for (int32_t capacity : {intMin, -1, 0, 1, 64}) {
                                             // In range the verdict must fit 64 bytes; out of
                                             // range every capacity is refused.
                                             checkNameWrite([&](char* b, const int32_t* c) {
                                                 return reportFitVerdict(&handle, ids.data(), ids.data() + 1, b, c);
                                             }, capacity, inRange);
                                         }
                                         EXPECT_TRUE(ids.unchanged());
                                         if (which == Handle::Live) reportFree(&handle);
                                     }});
                }
                table.push_back({"ReportParameterSets", at, [=] {
                                     int32_t handle = which == Handle::Never ? never : makeLive();
                                     if (which == Handle::Freed) reportFree(&handle);
                                     const bool inRange = which == Handle::Live && row >= 0 && row < rowsOf(handle);
                                     int32_t counts[SIMINPUT_ROW_COUNTS];
                                     double values[SIMINPUT_ROW_VALUES];
                                     // The number of sets equals the row's replicate count, 0 when
                                     // the row is not read.
                                     const int32_t sets =
                                         inRange && reportRow(&handle, &row, counts, values) > 0
                                             ? counts[SIMINPUT_ROW_REPLICATES]
                                             : 0;
                                     // Capacities INT32_MIN, -1, 0, one short and exact: only a
                                     // capacity of at least sets, in range, succeeds and returns
                                     // sets.
                                     for (int32_t capacity : {intMin, -1, 0, sets - 1, sets}) {
                                         Cells<int32_t> ids(std::vector<int32_t>{row, capacity});
                                         // Four doubles per set, and at least one set's worth of
                                         // cells.
                                         Cells<double> out(std::size_t(4 * std::max(sets, 1)), kUntouched);
                                         const int32_t r =
                                             reportParameterSets(&handle, ids.data(), ids.data() + 1, out.data());
                                         if (inRange && capacity >= sets) {
                                             EXPECT_EQ(r, sets);
                                         } else {
                                             EXPECT_EQ(r, -1) << "capacity " << capacity;
                                             EXPECT_TRUE(out.unchanged()) << "written on refusal";
                                         }
                                         EXPECT_TRUE(ids.unchanged());
                                         expectIntact(out, "sets");
                                     }
                                     if (which == Handle::Live) reportFree(&handle);
                                 }});
            }
        }
    }
}

// Every export of the public header.
const char* const kExportNames[] = {
    "IniciaMT",    "RanMT",         "UnifMT",     "ExpoMT",     "NormMT",      "GammMT",     "BetaMT",
    "ErlaMT",      "WeibMT",        "LogNMT",     "LogLMT",     "TriaMT",      "PareMT",     "PeVIMT",
    "PeaVMT",      "JohBMT",        "JohUMT",     "HiexMT",     "BernMT",      "BinoMT",     "BineMT",
    "SetPois",     "PoiAMT",        "AliaMT",     "BetaAc",     "ChiAc",       "GammaAc",    "JohUAc",
    "TriAc",       "WeibullAc",     "DensityGam", "KolSmir",    "Kolm",        "AndDarAc",   "CM",
    "LLBet",       "LLExp",         "LLGam",      "LLNor",      "LLTri",       "LLUni",      "LLWei",
    "LogVJoB",     "LogVJoU",       "LogVLN",     "FitParExpo", "FitParGamma", "FitParLogN", "FitParJohB",
    "MeanStDevMM", "EstTriangular", "EstWeibull", "MaxCooke",   "ShiftCooke",  "FitExpML",   "FitExpCML",
    "FitExpCvM",   "FitUniCvM",     "FitNorCvM",  "FitGamCML",  "FitGamML",    "FitGamCvM",  "FitWeiCML",
    "FitWeiML",    "FitWeiCvM",     "FitTriCML",  "FitTriML",   "FitTriCvM",   "FitParBeta", "FitBetCML",
    "FitBetML",    "FitBetCvM",     "FitJBML",    "FitJBCvM",   "FitLNCvM1",   "FitLNCvM",   "FitLNML",
    "FitJUCvM",    "FitJUML",       "sortdll",    "CoCr",       "CoSoHo",      "atrad",      "EstSec",
    "costoloc",    "Weisfeld",      "FitCodeKind",
    "SeedMT",      "StreamNew",     "StreamFree", "StreamJump", "StreamSave",  "StreamLoad", "RanMTFill",
    "UnifMTFill",  "ExpoMTFill",    "NormMTFill", "GammMTFill", "BetaMTFill",  "ErlaMTFill", "WeibMTFill",
    "LogNMTFill",  "LogLMTFill",    "TriaMTFill", "PareMTFill", "PeVIMTFill",  "PeaVMTFill", "JohBMTFill",
    "JohUMTFill",  "HiexMTFill",    "BernMTFill", "BinoMTFill", "BineMTFill",  "PoiAMTFill", "AliaMTFill",
    "FitPoisson",  "FitGeometric",  "FitNegBinomial", "FitBinomial", "PmfDiscrete", "LLDiscrete", "ChiSquareGof",
    "EmpiricalCdf", "EmpiricalMTFill", "NhppRate", "NhppTest", "NhppMTFill",
    "FitGamMSP",   "FitWeiMSP",     "FitLNMSP",   "FitBetMSP",  "FitSevML",    "FitLimit",
    "FitLNCML",
    // The registry.
    "FamilyCount", "FamilyInfo", "FamilyName", "FamilyParameterName", "FitCount", "FitInfo", "FitName", "MethodName",
    // The family interface.
    "FitDist", "CdfDist", "SurvivalDist", "PdfDist", "LogPdfDist", "QuantileDist", "GofStats", "DrawDist", "GofBootstrap", "GofReplicates",
    // The report.
    "ReportNew", "ReportFree", "ReportSample", "ReportRow", "ReportRowFit", "ReportRecommendation",
    "ReportParameterSets", "ReportFitVerdict", "ReportRecommendationText"};

// The fences themselves: a cell written past either end is seen, and under
// the sanitizer the cells just outside are poisoned while the array is not.
TEST(BadInputSweep, GuardCellsSeeWritesOutsideTheArray) {
    // Offsets -1 and 3 are the cells just before and just after three values.
    for (int which : {-1, 3}) {
        Cells<double> cells(std::vector<double>{1.0, 2.0, 3.0});
        EXPECT_TRUE(cells.guardsIntact());
#if defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer the guard is poisoned and the nearest array cell is not.
        EXPECT_TRUE(__asan_address_is_poisoned(cells.data() + which));
        EXPECT_FALSE(__asan_address_is_poisoned(cells.data() + (which < 0 ? 0 : 2)));
#else
        // Without it, a write into the guard must be seen.
        cells.data()[which] = 0.0;
        EXPECT_FALSE(cells.guardsIntact()) << which;
#endif
    }
    // Three values addressed one-based.
    Cells<int32_t> oneBased(std::vector<int32_t>{7, 8, 9});
#if defined(__SANITIZE_ADDRESS__)
    // oneBased() points at the guard before the first value, oneBased() + 4 at the one after the
    // third.
    EXPECT_TRUE(__asan_address_is_poisoned(oneBased.oneBased()));
    EXPECT_TRUE(__asan_address_is_poisoned(oneBased.oneBased() + 4));
#else
    // Writing through oneBased()[0] touches the front guard.
    oneBased.oneBased()[0] = 1;
    EXPECT_FALSE(oneBased.guardsIntact());
#endif
}

TEST(BadInputSweep, EveryExportSurvivesWhatCarelessHostsSend) {
    // The library must load and every listed export must resolve.
    ASSERT_NE(library(), nullptr) << dlerror();
    for (const char* name : kExportNames) ASSERT_NE(dlsym(library(), name), nullptr) << name;

    Table table;
    addEngineCases(table);
    addContinuousCases(table);
    addDiscreteCases(table);
    addStreamCases(table);
    addDistributionCases(table);
    addGoodnessCases(table);
    addLikelihoodCases(table);
    addEstimatorCases(table);
    addFitCases(table);
    addResultCodeCases(table);
    addArrivalCases(table);
    addOperationsCases(table);
    addFamilyCases(table);
    addRegistryCases(table);
    addReportCases(table);

    // Every listed export needs at least one case; a listed name with none fails.
    std::set<std::string> covered;
    for (const Case& c : table) covered.insert(c.exportName);
    for (const char* name : kExportNames) EXPECT_EQ(covered.count(name), 1u) << name << " has no case";

    // Generous enough for the sanitizer build; a hang ends the process with
    // the case's name.
    Watchdog watchdog(std::chrono::seconds(30));
    std::size_t open = 0;
    for (const Case& c : table) {
        // The traced name is also the key of kOpenFailures.
        const std::string name = c.exportName + " " + c.label;
        SCOPED_TRACE(name);
        watchdog.arm(name);
        const auto known = kOpenFailures.find(name);
        // Cases not on the list run as they are.
        if (known == kOpenFailures.end()) {
            c.run();
        } else {
            // A known failure still runs (it must not hang or touch memory
            // outside its arrays); its expectations are caught here, and one
            // that no longer fails must leave the list.
            ::testing::TestPartResultArray failures;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                // A listed case's failures are captured instead of reported.
                c.run();
            }
            // A listed case that passes fails the suite, so it leaves the list.
            EXPECT_GT(failures.size(), 0) << "no longer fails (" << known->second << "): take it off the open list";
            ++open;
        }
        watchdog.disarm();
    }
    std::set<std::string> names;
    for (const Case& c : table) names.insert(c.exportName + " " + c.label);
    // Every open-failure entry must name a real case.
    for (const auto& [name, reason] : kOpenFailures) EXPECT_EQ(names.count(name), 1u) << "no such case: " << name;
    // The number of cases is recorded as a test property.
    RecordProperty("cases", static_cast<int>(table.size()));
    std::printf("bad-input sweep: %zu cases, %zu of them known failures\n", table.size(), open);
}

}  // namespace
}  // namespace siminput::hardening
