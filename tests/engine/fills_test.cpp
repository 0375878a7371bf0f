// The fills: for every export that draws, its fill gives the values of as
// many successive calls and leaves the engine where they leave it, on the
// shared engine and on a stream, for counts across the ends of blocks; and a
// fill for a stream that is not live or a negative count writes and draws
// nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "hardening/guarded_cells.h"
#include "siminput.h"

namespace siminput {
namespace {

using hardening::Cells;

// One export that draws: a call of it on the shared engine, and its fill
// with the same parameters (out holds int32_t where the export returns it).
struct FillCase {
    // Label used in failure messages, by PrintTo, and as the source of the instantiated test name,
    // where every non-alphanumeric character becomes '_'.
    std::string name;
    // One call of the export on the shared engine, widened to double so that integer and real
    // results can share one vector of expected values.
    std::function<double()> perValue;
    // Takes a stream handle, a count and an untyped output buffer, and returns the number of cells
    // written, or -1 on refusal as the second test expects.
    std::function<int32_t(const int32_t*, const int32_t*, void*)> fill;
    // Set when the fill writes int32_t cells; filled() and the refusal test choose which buffer to
    // pass from it.
    bool integer;
};

// T is the fill's cell type: the stored lambda casts the untyped buffer back to T*, and `integer`
// is derived from T, so the caller's buffer choice and this cast agree.
template <class T, class Fill>
FillCase fillCase(std::string name, std::function<double()> perValue, Fill fill) {
    return {std::move(name), std::move(perValue),
            [fill](const int32_t* stream, const int32_t* count, void* out) {
                return fill(stream, count, static_cast<T*>(out));
            },
            std::is_same_v<T, int32_t>};
}

using Out = const int32_t*;

// Poisson tables for mean 2 in five cells (the tail above them is drawn
// about one time in twenty) and a three-cell alias table.
struct Tables {
    // Every vector gets six cells for n = 5; SetPois receives lambda and n by address, like every
    // export here.
    Tables() : Q(6), prob(6), alias(6), small(6), large(6) {
        const double lambda = 2;
        const int32_t n = 5;
        SetPois(&lambda, &n, Q.data(), alias.data(), &total, &last, prob.data(), small.data(), large.data());
    }
    // Built once and only read afterwards, so every Poisson case reads the same tables.
    std::vector<double> Q, prob;
    std::vector<int32_t> alias, small, large;
    double total = 0, last = 0;
    // AliaMT and AliaMTFill read these three arrays with outcomes = 3, so each holds exactly three
    // cells.
    const double values[3] = {-1.5, 10, 2.5};
    const int32_t valueAlias[3] = {1, 2, 1};
    const double valueQ[3] = {0.4, 1, 0.7};
};

// A function-local static is built on first use and lives to program exit, so lambdas that capture
// `t` by reference stay valid after fillCases() returns.
const Tables& tables() {
    static const Tables t;
    return t;
}

// The parameters are locals captured by value ([=]), so each pointer such as &m2 points into the
// lambda's own copy, which lives as long as the std::function; capturing them by reference would
// dangle once this function returns.
std::vector<FillCase> fillCases() {
    const double m2 = -2, five = 5, two = 2, ten = 10, shape = 2.5, one = 1, small = 0.3, zero = 0, seven = 7;
    const double beta1 = 0.7, beta2 = 9, half = 0.5, quarter = 0.25, three = 3, mode = 0.3, pv1 = 1.7, six = 6;
    const double sb = 0.8, su = -0.5, suSigma = 1.2, p = 0.3, four = 4, failures = 0.4, lambda = 2;
    const double tiny1 = 0.001, tiny2 = 0.002;
    const int32_t stages = 3, trials = 7, successes = 3, cells = 5, outcomes = 3;
    const Tables& t = tables();
    return {
        fillCase<double>("RanMT", [] { return RanMT(); },
                         [](Out s, Out c, double* out) { return RanMTFill(s, c, out); }),
        fillCase<double>("UnifMT(-2, 5)", [=] { return UnifMT(&m2, &five); },
                         [=](Out s, Out c, double* out) { return UnifMTFill(s, c, out, &m2, &five); }),
        fillCase<double>("ExpoMT(2)", [=] { return ExpoMT(&two); },
                         [=](Out s, Out c, double* out) { return ExpoMTFill(s, c, out, &two); }),
        fillCase<double>("NormMT(10, 2)", [=] { return NormMT(&ten, &two); },
                         [=](Out s, Out c, double* out) { return NormMTFill(s, c, out, &ten, &two); }),
        fillCase<double>("GammMT(2.5, 1)", [=] { return GammMT(&shape, &one); },
                         [=](Out s, Out c, double* out) { return GammMTFill(s, c, out, &shape, &one); }),
        fillCase<double>("GammMT(0.3, 2)", [=] { return GammMT(&small, &two); },
                         [=](Out s, Out c, double* out) { return GammMTFill(s, c, out, &small, &two); }),
        fillCase<double>("GammMT(0, 7)", [=] { return GammMT(&zero, &seven); },
                         [=](Out s, Out c, double* out) { return GammMTFill(s, c, out, &zero, &seven); }),
        fillCase<double>("BetaMT(0.7, 9)", [=] { return BetaMT(&beta1, &beta2); },
                         [=](Out s, Out c, double* out) { return BetaMTFill(s, c, out, &beta1, &beta2); }),
        // Both gamma variates underflow in about one draw in ten.
        fillCase<double>("BetaMT(0.001, 0.002)", [=] { return BetaMT(&tiny1, &tiny2); },
                         [=](Out s, Out c, double* out) { return BetaMTFill(s, c, out, &tiny1, &tiny2); }),
        fillCase<double>("ErlaMT(1, 3)", [=] { return ErlaMT(&one, &stages); },
                         [=](Out s, Out c, double* out) { return ErlaMTFill(s, c, out, &one, &stages); }),
        fillCase<double>("WeibMT(2, 0.5)", [=] { return WeibMT(&two, &half); },
                         [=](Out s, Out c, double* out) { return WeibMTFill(s, c, out, &two, &half); }),
        fillCase<double>("LogNMT(0.5, 0.25)", [=] { return LogNMT(&half, &quarter); },
                         [=](Out s, Out c, double* out) { return LogNMTFill(s, c, out, &half, &quarter); }),
        fillCase<double>("LogLMT(2, 3)", [=] { return LogLMT(&two, &three); },
                         [=](Out s, Out c, double* out) { return LogLMTFill(s, c, out, &two, &three); }),
        fillCase<double>("TriaMT(0, 10, 0.3)", [=] { return TriaMT(&zero, &ten, &mode); },
                         [=](Out s, Out c, double* out) { return TriaMTFill(s, c, out, &zero, &ten, &mode); }),
        fillCase<double>("PareMT(1, 0.5)", [=] { return PareMT(&one, &half); },
                         [=](Out s, Out c, double* out) { return PareMTFill(s, c, out, &one, &half); }),
        fillCase<double>("PeVIMT(1.7, 6, 2)", [=] { return PeVIMT(&pv1, &six, &two); },
                         [=](Out s, Out c, double* out) { return PeVIMTFill(s, c, out, &pv1, &six, &two); }),
        fillCase<double>("PeaVMT(3, 2)", [=] { return PeaVMT(&three, &two); },
                         [=](Out s, Out c, double* out) { return PeaVMTFill(s, c, out, &three, &two); }),
        fillCase<double>("PeaVMT(2, 0)", [=] { return PeaVMT(&two, &zero); },
                         [=](Out s, Out c, double* out) { return PeaVMTFill(s, c, out, &two, &zero); }),
        fillCase<double>("JohBMT(0.5, 0.8, 2, 3)", [=] { return JohBMT(&half, &sb, &two, &three); },
                         [=](Out s, Out c, double* out) { return JohBMTFill(s, c, out, &half, &sb, &two, &three); }),
        fillCase<double>("JohUMT(-0.5, 1.2, 1, 2)", [=] { return JohUMT(&su, &suSigma, &one, &two); },
                         [=](Out s, Out c, double* out) { return JohUMTFill(s, c, out, &su, &suSigma, &one, &two); }),
        fillCase<double>("HiexMT(0.3, 1, 4)", [=] { return HiexMT(&p, &one, &four); },
                         [=](Out s, Out c, double* out) { return HiexMTFill(s, c, out, &p, &one, &four); }),
        fillCase<int32_t>("BernMT(0.3)", [=] { return BernMT(&p); },
                          [=](Out s, Out c, int32_t* out) { return BernMTFill(s, c, out, &p); }),
        fillCase<int32_t>("BinoMT(0.3, 7)", [=] { return BinoMT(&p, &trials); },
                          [=](Out s, Out c, int32_t* out) { return BinoMTFill(s, c, out, &p, &trials); }),
        fillCase<int32_t>("BineMT(3, 0.4)", [=] { return BineMT(&successes, &failures); },
                          [=](Out s, Out c, int32_t* out) { return BineMTFill(s, c, out, &successes, &failures); }),
        fillCase<int32_t>(
            "PoiAMT(2, five cells)",
            [=, &t] { return PoiAMT(&lambda, t.alias.data(), t.Q.data(), &cells, &t.total, &t.last); },
            [=, &t](Out s, Out c, int32_t* out) {
                // &lambda and &cells point into this lambda's copied captures, while the table
                // arrays come from the static Tables.
                return PoiAMTFill(s, c, out, &lambda, t.alias.data(), t.Q.data(), &cells, &t.total, &t.last);
            }),
        fillCase<double>("AliaMT(three cells)", [=, &t] { return AliaMT(t.values, t.valueAlias, t.valueQ, &outcomes); },
                         [=, &t](Out s, Out c, double* out) {
                             return AliaMTFill(s, c, out, t.values, t.valueAlias, t.valueQ, &outcomes);
                         }),
    };
}

// gtest finds this overload by argument-dependent lookup in this namespace, so a failing parameter
// is printed by its name rather than as raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// The handle is taken by value so that its address can be passed; the whole state vector is
// compared later to detect any movement of an engine.
std::vector<int32_t> savedState(int32_t stream) {
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS);
    EXPECT_EQ(StreamSave(&stream, state.data()), SIMINPUT_STREAM_STATE_WORDS);
    return state;
}

// A fill's cells as doubles, whatever they hold.
std::vector<double> filled(const FillCase& c, int32_t stream, int32_t count) {
    // `values` always holds count cells; for integer fills the export writes into `integers`
    // instead, and `values` is then overwritten with their conversions.
    std::vector<double> values(count);
    std::vector<int32_t> integers(c.integer ? count : 0);
    const int32_t written = c.fill(&stream, &count, c.integer ? static_cast<void*>(integers.data()) : values.data());
    // Each fill must report exactly count written, including count 0.
    EXPECT_EQ(written, count);
    // Converting int32_t to double is exact, so the bit comparison in sameBits still holds for
    // integer exports.
    if (c.integer) values.assign(integers.begin(), integers.end());
    return values;
}

// Compares with memcmp rather than ==, so NaN matches NaN and -0 differs from +0. `first` ends at
// the first differing index or at the shorter size; for example, sizes 3 and 2 with an equal
// prefix give first = 2 and false.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b, std::size_t& first) {
    for (first = 0; first < a.size() && first < b.size(); ++first) {
        if (std::memcmp(&a[first], &b[first], sizeof(double)) != 0) return false;
    }
    return a.size() == b.size();
}

// No fixture state: each test reads its case from GetParam().
class FillTest : public ::testing::TestWithParam<FillCase> {};

// Counts in a row, so that fills start and end at many places in a block.
const int32_t kCounts[] = {0, 1, 2, 623, 624, 625, 100000};

TEST_P(FillTest, EqualsSuccessiveCallsAndConsumesTheSameUniforms) {
    const FillCase& c = GetParam();
    const int32_t seed = 4357, zero = 0;
    // What the per-value export gives, and where it leaves the engine.
    SeedMT(&seed);
    // Both tables are cumulative: states[k] is the engine after all counts up to k, 101875 values
    // in total, so the fills below must run in the same order over one continuing engine.
    std::vector<std::vector<double>> expected;
    std::vector<std::vector<int32_t>> states;
    for (int32_t count : kCounts) {
        std::vector<double> values(count);
        for (double& v : values) v = c.perValue();
        expected.push_back(values);
        // Stream 0 names the shared engine in the stream API.
        states.push_back(savedState(0));
    }
    // This test expects the fresh stream for seed 4357, substream 0, to reproduce what the shared
    // engine gives after SeedMT(4357); the comparisons on `stream` depend on that.
    const int32_t stream = StreamNew(&seed, &zero);
    ASSERT_GE(stream, 1);
    // Reseeding puts the shared engine back at the start of `expected`, so the first pass of the
    // loop replays the recorded sequence.
    SeedMT(&seed);
    for (int32_t on : {0, stream}) {
        for (std::size_t k = 0; k < std::size(kCounts); ++k) {
            std::size_t first = 0;
            EXPECT_TRUE(sameBits(filled(c, on, kCounts[k]), expected[k], first))
                << c.name << " on stream " << on << ", count " << kCounts[k] << ": value " << first << " differs";
            // Matching the saved state shows the fill consumed exactly as many uniforms as the
            // successive calls, not only that it produced the same values.
            EXPECT_EQ(savedState(on), states[k]) << c.name << " on stream " << on << " after count " << kCounts[k];
        }
    }
    StreamFree(&stream);
}

// A fill on a stream that is not live, or with a negative count, returns -1
// and leaves its cells and every engine as they were; a count of 0 returns 0
// and writes nothing.
TEST_P(FillTest, RefusesBadStreamsAndCountsWithoutWritingOrDrawing) {
    const FillCase& c = GetParam();
    const int32_t seed = 11, zero = 0;
    // `stale` was a real handle once; after it is freed, it tests refusal of a handle that was
    // once live but no longer is.
    const int32_t live = StreamNew(&seed, &zero), stale = StreamNew(&seed, &zero);
    // If this free failed, `stale` would still be live, and the -1 expectations for it would be
    // meaningless.
    ASSERT_TRUE(StreamFree(&stale));
    struct Call {
        int32_t stream, count, result;
    };
    // Each row is a stream, a count and the expected return value: bad handles with a valid count,
    // negative counts on the shared and live engines, and count 0 on each, which must return 0.
    const Call calls[] = {{-1, 5, -1},     {stale, 5, -1}, {INT32_MAX, 5, -1}, {INT32_MIN, 5, -1}, {0, -1, -1},
                          {live, -1, -1}, {live, INT32_MIN, -1}, {0, 0, 0}, {live, 0, 0}};
    for (const Call& call : calls) {
        // Snapshots are taken before every call, so each row is checked on its own.
        const std::vector<int32_t> shared = savedState(0), own = savedState(live);
        // Both five-cell buffers are checked after the call, including the one not passed, so a
        // stray write into either is caught.
        Cells<double> doubles(5, -7.5);
        Cells<int32_t> integers(5, -7);
        void* out = c.integer ? static_cast<void*>(integers.data()) : doubles.data();
        // call.stream and call.count are const int32_t, so their addresses match the fill's const
        // int32_t* parameters.
        EXPECT_EQ(c.fill(&call.stream, &call.count, out), call.result)
            << c.name << " on stream " << call.stream << ", count " << call.count;
        EXPECT_TRUE(doubles.unchanged() && integers.unchanged()) << c.name << ": a cell was written";
        EXPECT_TRUE(doubles.guardsIntact() && integers.guardsIntact()) << c.name;
        EXPECT_EQ(savedState(0), shared) << c.name << ": the shared engine moved";
        EXPECT_EQ(savedState(live), own) << c.name << ": the live stream moved";
    }
    StreamFree(&live);
}

// gtest accepts only letters, digits and '_' in test names, so each case name is rewritten; for
// example "UnifMT(-2, 5)" becomes "UnifMT__2__5_".
INSTANTIATE_TEST_SUITE_P(EveryExportThatDraws, FillTest, ::testing::ValuesIn(fillCases()),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // std::isalnum is given the character as unsigned char, because
                                 // passing a negative char value to it is undefined.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace siminput
