// Periodic arrival rates: Garwood's limits, the inversion of the cumulative
// rate held to the exponentials it spends (empty bins, starts inside a bin),
// counts per bin over many cycles against the rates, the capacity contract,
// and the estimates and tests recovering what the generator was given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "arrivals/nhpp.h"
#include "arrivals/own_stream.h"
#include "siminput.h"

namespace siminput {
namespace {

// A day of eight 3-hour bins with two empty ones, in arrivals per hour.
const std::vector<double> kDay = {2.0, 0.0, 5.0, 1.0, 0.0, 3.0, 8.0, 0.5};
// Eight bins on a 24-hour cycle are 3 hours wide; the tests below fold a time into its bin with
// phase / 3.0.
constexpr double kCycle = 24.0;

// Sizes a run. A call with capacity 0 and an empty buffer returns 0 when there are no arrivals,
// and otherwise -2 with the needed count written to capacity; the result is a zeroed vector of
// that length. The call draws from stream, so callers fill from a second stream with the same seed
// to get the arrivals that were counted.
std::vector<double> arrivals(const int32_t* stream, const std::vector<double>& rates, double cycle, double start,
                             double horizon) {
    const int32_t bins = static_cast<int32_t>(rates.size());
    int32_t capacity = 0;
    std::vector<double> none;
    const int32_t first = NhppMTFill(stream, &bins, rates.data(), &cycle, &start, &horizon, &capacity, none.data());
    EXPECT_TRUE(first == 0 || first == -2) << first;
    return std::vector<double>(first == 0 ? 0 : capacity);
}

// The cumulative rate from time 0, by whole cycles, whole bins and a part.
double cumulative(const std::vector<double>& rates, double cycle, double t) {
    const double width = cycle / rates.size();
    double perCycle = 0.0;
    for (double r : rates) perCycle += r * width;
    // floor keeps the phase in [0, cycle) for negative t too. For t = -30.2: cycles = -2 and phase
    // = 17.8, so the sum starts at -2·58.5 = -117, adds 24 for bins 0 to 4 and 2.8·3 = 8.4 in bin
    // 5, giving -84.6. Only differences of this value are used.
    const double cycles = std::floor(t / cycle);
    double phase = t - cycles * cycle;
    double sum = cycles * perCycle;
    for (double r : rates) {
        const double part = std::min(phase, width);
        sum += r * part;
        phase -= part;
        // Stops once the phase is used up; the min above keeps the last bin's part from reaching
        // past the phase.
        if (phase <= 0.0) break;
    }
    return sum;
}

TEST(PoissonMeanLimits, GarwoodValues) {
    struct Row {
        double count, lower, upper;
    };
    // Exact 95 % limits: chi-square quantiles halved, chi2.ppf(0.025, 2c) / 2
    // and chi2.ppf(0.975, 2c + 2) / 2 from scipy.
    const std::vector<Row> rows = {
        {0, 0.0, 3.6888794541139354}, {1, 0.025317807984289876, 5.571643390938898},
        {10, 4.7953886961324335, 18.39035604201778}, {100, 81.36399125092314, 121.62679379242638}};
    for (const Row& row : rows) {
        double lower = -1.0, upper = -1.0;
        poissonMeanLimits(row.count, lower, upper);
        // The lower limit gets an absolute floor in its tolerance because at count 0 the limit is
        // 0.
        EXPECT_NEAR(lower, row.lower, 1e-9 * (row.lower + 1.0)) << row.count;
        EXPECT_NEAR(upper, row.upper, 1e-9 * row.upper) << row.count;
    }
}

// Three streams share one seed: sizing counts the arrivals, drawn fills them, and exponentials
// gives count + 1 unit exponentials in order. The cumulative rate between consecutive arrivals
// must equal e[i], with the first gap measured from the start.
TEST(NhppFill, EachArrivalSpendsOneExponentialOfTheCumulativeRate) {
    struct Run {
        std::string label;
        double start, horizon;
    };
    // Start 4.5 lies in bin 1, which has rate 0. Start -30.2 has phase 17.8, inside bin 5.
    const std::vector<Run> runs = {{"from 0", 0.0, 10 * kCycle},
                                   {"from inside an empty bin", 4.5, 7 * kCycle + 1.0},
                                   {"from a negative time inside a bin", -30.2, 5 * kCycle}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.label);
        OwnStream drawn(2024), exponentials(2024), sizing(2024);
        std::vector<double> out = arrivals(sizing.handle(), kDay, kCycle, run.start, run.horizon);
        ASSERT_GT(out.size(), 100u);
        const int32_t bins = 8;
        int32_t capacity = static_cast<int32_t>(out.size());
        const int32_t count =
            NhppMTFill(drawn.handle(), &bins, kDay.data(), &kCycle, &run.start, &run.horizon, &capacity, out.data());
        ASSERT_EQ(count, capacity);
        std::vector<double> e(count + 1);
        const int32_t spent = count + 1;
        const double unit = 1.0;
        ExpoMTFill(exponentials.handle(), &spent, e.data(), &unit);
        double previous = run.start;
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_GE(out[i], previous);
            ASSERT_LT(out[i], run.start + run.horizon);
            // Folds the time into [0, 24) and its 3-hour bin; no arrival may land where the rate
            // is 0.
            const double phase = out[i] - kCycle * std::floor(out[i] / kCycle);
            const int32_t bin = static_cast<int32_t>(phase / 3.0);
            ASSERT_GT(kDay[bin], 0.0) << "an arrival in an empty bin at " << out[i];
            ASSERT_NEAR(cumulative(kDay, kCycle, out[i]) - cumulative(kDay, kCycle, previous), e[i], 1e-9) << i;
            previous = out[i];
        }
        // The last exponential reaches beyond the horizon, and nothing more
        // was drawn.
        EXPECT_GT(cumulative(kDay, kCycle, previous) + e[count], cumulative(kDay, kCycle, run.start + run.horizon));
        double a = 0.0, b = 0.0;
        const int32_t one = 1;
        // Equal next uniforms mean the fill consumed exactly what count + 1 exponentials consume,
        // including the one that overshot the horizon.
        RanMTFill(drawn.handle(), &one, &a);
        RanMTFill(exponentials.handle(), &one, &b);
        EXPECT_EQ(a, b);
    }
}

TEST(NhppFill, CountsPerBinOverTenThousandCyclesMatchTheRates) {
    OwnStream stream(77);
    const double horizon = 1e4 * kCycle;
    std::vector<double> out = arrivals(stream.handle(), kDay, kCycle, 0.0, horizon);
    OwnStream again(77);
    const int32_t bins = 8;
    const double start = 0.0;
    int32_t capacity = static_cast<int32_t>(out.size());
    ASSERT_EQ(NhppMTFill(again.handle(), &bins, kDay.data(), &kCycle, &start, &horizon, &capacity, out.data()),
              capacity);
    std::vector<double> counts(bins, 0.0);
    for (double t : out) counts[static_cast<int32_t>((t - kCycle * std::floor(t / kCycle)) / 3.0)] += 1.0;
    double chiSquare = 0.0;
    for (int32_t b = 0; b < bins; ++b) {
        // The expected count in bin b is its rate times 3 hours times 1e4 cycles, e.g. 240000 for
        // rate 8. Each nonzero bin must lie within 5 standard deviations, and the empty bins must
        // hold none.
        const double expected = kDay[b] * 3.0 * 1e4;
        if (expected == 0.0) {
            EXPECT_EQ(counts[b], 0.0) << b;
            continue;
        }
        EXPECT_LT(std::fabs(counts[b] - expected), 5.0 * std::sqrt(expected)) << b;
        chiSquare += (counts[b] - expected) * (counts[b] - expected) / expected;
    }
    // Six bins with a rate: chi-square on 6 degrees, far below its 1e-6 point (35.9).
    EXPECT_LT(chiSquare, 35.9);
}

// Saves the stream, then calls with capacity 10 and expects -2, with capacity raised to the needed
// count and cells 10 and 11 untouched. Reloading and filling with the needed capacity must give
// the same first 10 arrivals. The uniform drawn after each call must match, so the short call
// draws as much as the full run.
TEST(NhppFill, CapacityReportsTheCountNeededAndResumes) {
    OwnStream stream(5);
    const int32_t bins = 8;
    const double start = 2.0, horizon = 3 * kCycle;
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS);
    ASSERT_EQ(StreamSave(stream.handle(), state.data()), SIMINPUT_STREAM_STATE_WORDS);
    std::vector<double> few(12, -7.0);
    int32_t capacity = 10;
    EXPECT_EQ(NhppMTFill(stream.handle(), &bins, kDay.data(), &kCycle, &start, &horizon, &capacity, few.data()), -2);
    EXPECT_GT(capacity, 10);
    EXPECT_EQ(few[10], -7.0);
    EXPECT_EQ(few[11], -7.0);
    std::vector<double> after(1), afterAll(1);
    const int32_t one = 1;
    RanMTFill(stream.handle(), &one, after.data());
    ASSERT_TRUE(StreamLoad(stream.handle(), state.data()));
    std::vector<double> all(capacity);
    const int32_t needed = capacity;
    EXPECT_EQ(NhppMTFill(stream.handle(), &bins, kDay.data(), &kCycle, &start, &horizon, &capacity, all.data()),
              needed);
    // A successful call leaves capacity as it was.
    EXPECT_EQ(capacity, needed);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(all[i], few[i]) << i;
    RanMTFill(stream.handle(), &one, afterAll.data());
    EXPECT_EQ(after, afterAll);
}

TEST(NhppFill, RefusalsDrawAndWriteNothing) {
    const int32_t bins = 2, noBins = 0;
    const std::vector<double> good = {1.0, 2.0}, negative = {1.0, -0.5}, notANumber = {1.0, NAN}, zero = {0.0, 0.0};
    const double cycle = 10.0, start = 0.0, horizon = 50.0, inf = INFINITY, badCycle = 0.0, huge = 1e12;
    struct Refused {
        std::string label;
        const int32_t* bins;
        const double* rates;
        const double* cycle;
        const double* start;
        const double* horizon;
        int32_t capacity;
    };
    // Each refused call must return -1 and leave capacity, the buffer and the stream unchanged;
    // the stream is checked against a fresh one of the same seed. The last case, horizon 1e12 at
    // mean rate 1.5, expects 1.5e12 arrivals, more than an int32_t holds.
    const std::vector<Refused> cases = {
        {"no bins", &noBins, good.data(), &cycle, &start, &horizon, 5},
        {"a negative rate", &bins, negative.data(), &cycle, &start, &horizon, 5},
        {"a NaN rate", &bins, notANumber.data(), &cycle, &start, &horizon, 5},
        {"cycle 0", &bins, good.data(), &badCycle, &start, &horizon, 5},
        {"infinite start", &bins, good.data(), &cycle, &inf, &horizon, 5},
        {"infinite horizon", &bins, good.data(), &cycle, &start, &inf, 5},
        {"negative capacity", &bins, good.data(), &cycle, &start, &horizon, -1},
        {"more expected than a count holds", &bins, good.data(), &cycle, &start, &huge, 5},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.label);
        OwnStream stream(8), fresh(8);
        std::vector<double> out(5, -7.0);
        int32_t capacity = c.capacity;
        EXPECT_EQ(NhppMTFill(stream.handle(), c.bins, c.rates, c.cycle, c.start, c.horizon, &capacity, out.data()),
                  -1);
        EXPECT_EQ(capacity, c.capacity);
        EXPECT_EQ(out, std::vector<double>(5, -7.0));
        double a = 0.0, b = 0.0;
        const int32_t one = 1;
        RanMTFill(stream.handle(), &one, &a);
        RanMTFill(fresh.handle(), &one, &b);
        EXPECT_EQ(a, b);
    }
    // No rate anywhere: no arrivals, nothing drawn.  A freed stream: -1.
    OwnStream stream(9);
    int32_t capacity = 5;
    std::vector<double> out(5, -7.0);
    // All rates 0 gives 0 arrivals, not a refusal.
    EXPECT_EQ(NhppMTFill(stream.handle(), &bins, zero.data(), &cycle, &start, &horizon, &capacity, out.data()), 0);
    // The temporary OwnStream is destroyed at the end of this statement, so freed holds the handle
    // of a stream that no longer exists.
    int32_t freed = *OwnStream(10).handle();
    EXPECT_EQ(NhppMTFill(&freed, &bins, good.data(), &cycle, &start, &horizon, &capacity, out.data()), -1);
    // Neither the empty run nor the refused one wrote to out.
    EXPECT_EQ(out, std::vector<double>(5, -7.0));
}

// A constant rate makes the process stationary: from any start the arrivals
// relative to it are the same sums of exponentials as from 0, whatever the
// phase of the start in the cycle.  Timestamps in nanoseconds included.
TEST(NhppFill, LargeStartsGiveTheArrivalsOfStartZeroShifted) {
    struct Run {
        double start, cycle, rate, horizon;
        int32_t bins;
    };
    // The cases include starts near 1e12 and -3e12, a start of 1.7e18 with cycle 8.64e13 and rate
    // 1e-9, and cycles of 1e16 far longer than the horizon.
    const std::vector<Run> runs = {
        {1e6 + 0.25, 24.0, 1.0, 100.0, 24},      {1e12, 24.0, 1.0, 100.0, 24},
        {-3e12 + 0.5, 24.0, 1.0, 100.0, 24},     {1e15, 24.0, 1e-3, 1e5, 24},
        {1.7e18, 8.64e13, 1e-9, 1e11, 24},       {5.0, 1e16, 1.0, 100.0, 24},
        {3e15 + 1.0, 1e16, 1e-4, 1e6, 3},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(std::to_string(run.start) + " cycle " + std::to_string(run.cycle));
        const std::vector<double> rates(run.bins, run.rate);
        OwnStream atStart(31), atZero(31);
        std::vector<double> out(4000), reference(4000);
        int32_t capacity = 4000, capacityZero = 4000;
        const double zero = 0.0;
        const int32_t count = NhppMTFill(atStart.handle(), &run.bins, rates.data(), &run.cycle, &run.start,
                                         &run.horizon, &capacity, out.data());
        const int32_t expected = NhppMTFill(atZero.handle(), &run.bins, rates.data(), &run.cycle, &zero, &run.horizon,
                                            &capacityZero, reference.data());
        ASSERT_GT(expected, 50);
        // From start 0, the same seed must give the same number of arrivals.
        ASSERT_EQ(count, expected);
        // spacing is the gap between adjacent doubles at the largest magnitude the times reach; at
        // start 1e12 it is 2^-13, about 1.2e-4. The allowed error grows by one spacing per
        // arrival.
        const double spacing = std::nextafter(std::fabs(run.start) + run.horizon, INFINITY) -
                               (std::fabs(run.start) + run.horizon);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_GE(out[i], run.start);
            ASSERT_LT(out[i], run.start + run.horizon);
            if (i > 0) {
                ASSERT_GE(out[i], out[i - 1]);
            }
            // Each step rounds once where the times are kept and once more
            // where they are written.
            ASSERT_NEAR(out[i] - run.start, reference[i], (i + 2) * spacing + 1e-12 * run.horizon) << i;
        }
    }
}

// Starts whose doubles cannot tell the arrivals apart are refused with
// nothing drawn; where the header promises 0 arrivals, any start and cycle
// get them.
TEST(NhppFill, CoarseTimesAreRefusedAndEmptyRunsGiveNothing) {
    struct Call {
        std::string label;
        double start, cycle, rate, horizon;
        int32_t expected;
    };
    // At 1e16 adjacent doubles are 2 apart, wider than the mean gap of 1 at rate 1, so such starts
    // are refused; at 1e12 the spacing 2^-13 is too wide for rate 1e6. A zero horizon or all-zero
    // rates give 0 even at 1e18 or with extreme cycles.
    const std::vector<Call> calls = {
        {"start 1e16, rate 1", 1e16, 24.0, 1.0, 100.0, -1},
        {"start 1e17, rate 1", 1e17, 24.0, 1.0, 100.0, -1},
        {"start 2e17, rate 1", 2e17, 24.0, 1.0, 100.0, -1},
        {"start 1e18, rate 1", 1e18, 24.0, 1.0, 100.0, -1},
        {"start 1.7e18, rate 1", 1.7e18, 24.0, 1.0, 100.0, -1},
        {"start 1e12, rate 1e6", 1e12, 24.0, 1e6, 1.0, -1},
        {"bins finer than the cycle coordinates hold", 0.0, 1e-12, 1e-6, 1e6, -1},
        {"horizon 0 at start 1e18", 1e18, 24.0, 1.0, 0.0, 0},
        {"horizon 0 with cycle 1e300", 5.0, 1e300, 1.0, 0.0, 0},
        {"no rate at start 1e18", 1e18, 24.0, 0.0, 100.0, 0},
        {"no rate with cycle 1e-300", 5.0, 1e-300, 0.0, 1e10, 0},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.label);
        const int32_t bins = 24;
        const std::vector<double> rates(bins, c.rate);
        OwnStream stream(8), fresh(8);
        std::vector<double> out(5, -7.0);
        int32_t capacity = 5;
        EXPECT_EQ(NhppMTFill(stream.handle(), &bins, rates.data(), &c.cycle, &c.start, &c.horizon, &capacity,
                             out.data()),
                  c.expected);
        // Refused and empty calls alike must leave capacity unchanged, leave out unwritten and
        // draw nothing from the stream.
        EXPECT_EQ(capacity, 5);
        EXPECT_EQ(out, std::vector<double>(5, -7.0));
        double a = 0.0, b = 0.0;
        const int32_t one = 1;
        RanMTFill(stream.handle(), &one, &a);
        RanMTFill(fresh.handle(), &one, &b);
        EXPECT_EQ(a, b);
    }
}

TEST(NhppRate, RecoversTheProfileTheGeneratorWasGiven) {
    OwnStream sizing(31), stream(31);
    // 400 cycles of the day profile; the sizing stream and the filling stream share seed 31.
    const double horizon = 400 * kCycle, start = 0.0;
    std::vector<double> times = arrivals(sizing.handle(), kDay, kCycle, 0.0, horizon);
    const int32_t bins = 8;
    int32_t capacity = static_cast<int32_t>(times.size());
    ASSERT_EQ(NhppMTFill(stream.handle(), &bins, kDay.data(), &kCycle, &start, &horizon, &capacity, times.data()),
              capacity);
    // Tell the estimator the span: an event at exactly the end of the horizon.
    times.push_back(horizon);
    const int32_t n = static_cast<int32_t>(times.size());
    std::vector<double> rates(bins), lower(bins), upper(bins);
    // Returns 400, the cycles spanned up to the appended event.
    EXPECT_EQ(NhppRate(&n, times.data(), &kCycle, &bins, rates.data(), lower.data(), upper.data()), 400);
    for (int32_t b = 0; b < bins; ++b) {
        SCOPED_TRACE(b);
        EXPECT_LE(lower[b], rates[b]);
        EXPECT_GE(upper[b], rates[b]);
        // Each bin is exposed for 400 cycles of 3 hours, 1200 hours. An empty bin gets rate 0,
        // lower 0 and upper 3.6888... / 1200, the count-0 limit over that exposure. The 1/1200
        // slack below allows for the appended event, which ends the last cycle in the last bin.
        if (kDay[b] == 0.0) {
            EXPECT_EQ(rates[b], 0.0);
            EXPECT_EQ(lower[b], 0.0);
            EXPECT_NEAR(upper[b], 3.688879454113936 / (400 * 3.0), 1e-12);
        } else {
            EXPECT_LT(std::fabs(rates[b] - kDay[b]), 4.0 * std::sqrt(kDay[b] / (400 * 3.0)) + 1.0 / 1200.0);
            EXPECT_TRUE(kDay[b] >= lower[b] && kDay[b] <= upper[b]) << lower[b] << " " << upper[b];
        }
    }
    // The profile is far from constant, and a Poisson process is not
    // over-dispersed.
    double results[SIMINPUT_NHPP_TEST_CELLS];
    EXPECT_EQ(NhppTest(&n, times.data(), &kCycle, &bins, results), 400);
    // results[1] is 7, the 8 bins less one, and results[2] is the constant-rate p-value.
    // results[3] is a dispersion ratio near 1 for Poisson counts, results[4] its degrees (6 bins
    // with a rate times 399) and results[5] its p-value.
    EXPECT_EQ(results[1], 7.0);
    EXPECT_LT(results[2], 1e-12);
    EXPECT_NEAR(results[3], 1.0, 0.1);
    EXPECT_EQ(results[4], 6.0 * 399.0);  // the six bins with a rate
    EXPECT_GT(results[5], 1e-3);
}

TEST(NhppTest, ConstantRateIsRejectedAboutNominally) {
    // 400 independent samples of 20 cycles of a constant rate, each tested at
    // 5 %: rejections are binomial(400, 0.05) when the tests hold their level
    // (mean 20, sd 4.4).
    const std::vector<double> flat(6, 1.5);
    const int32_t bins = 6;
    // Rate 1.5 on 6 bins of width 2 over 20 cycles of 12 gives about 360 arrivals, well within the
    // capacity of 2000.
    const double cycle = 12.0, horizon = 20 * cycle, start = 0.0;
    int32_t constantRejected = 0, dispersionRejected = 0;
    for (int32_t seed = 1; seed <= 400; ++seed) {
        OwnStream stream(seed);
        std::vector<double> times(2000);
        int32_t capacity = 2000;
        const int32_t count =
            NhppMTFill(stream.handle(), &bins, flat.data(), &cycle, &start, &horizon, &capacity, times.data());
        ASSERT_GT(count, 0);
        times.resize(count);
        // The appended event at the horizon fixes the span at 20 cycles.
        times.push_back(horizon);
        const int32_t n = count + 1;
        double results[SIMINPUT_NHPP_TEST_CELLS];
        ASSERT_EQ(NhppTest(&n, times.data(), &cycle, &bins, results), 20);
        constantRejected += results[2] < 0.05;
        dispersionRejected += results[5] < 0.05;
    }
    RecordProperty("constantRejectedOf400", constantRejected);
    RecordProperty("dispersionRejectedOf400", dispersionRejected);
    // The bounds 6 to 34 are about 20 ± 3.2 standard deviations.
    EXPECT_LE(constantRejected, 34);
    EXPECT_GE(constantRejected, 6);
    EXPECT_LE(dispersionRejected, 34);
    EXPECT_GE(dispersionRejected, 6);
}

TEST(NhppTest, OverDispersedCyclesAreSeen) {
    // Each cycle's rate scaled by a factor drawn once per cycle (a gamma of
    // mean 1): counts vary across cycles more than a Poisson process allows.
    const int32_t bins = 4, cycles = 200;
    const double cycle = 1.0;
    OwnStream stream(3);
    std::vector<double> factors(cycles), times;
    // A gamma of shape 2 and scale 0.5 has mean 1 and variance 0.5. A bin with mean count μ per
    // cycle then has count variance μ + μ²/2: for rate 40 over a quarter cycle, μ = 10 and the
    // variance is 60, six times a Poisson's.
    const double shape = 2.0, scale = 0.5;
    GammMTFill(stream.handle(), &cycles, factors.data(), &shape, &scale);
    // Each cycle is filled from start k over one cycle from the same stream, and the arrivals are
    // concatenated. No closing event is appended, so only more than 190 cycles is required.
    for (int32_t k = 0; k < cycles; ++k) {
        const std::vector<double> rates = {20.0 * factors[k], 40.0 * factors[k], 20.0 * factors[k], 10.0 * factors[k]};
        const double start = k * cycle;
        std::vector<double> some(1000);
        int32_t capacity = 1000;
        const int32_t count =
            NhppMTFill(stream.handle(), &bins, rates.data(), &cycle, &start, &cycle, &capacity, some.data());
        ASSERT_GE(count, 0);
        times.insert(times.end(), some.begin(), some.begin() + count);
    }
    const int32_t n = static_cast<int32_t>(times.size());
    double results[SIMINPUT_NHPP_TEST_CELLS];
    ASSERT_GT(NhppTest(&n, times.data(), &cycle, &bins, results), 190);
    EXPECT_GT(results[3], 3.0);
    EXPECT_LT(results[5], 1e-12);
}

TEST(NhppRate, FoldingAndRefusals) {
    // An event at exactly K cycles ends cycle K, in the last bin.
    const std::vector<double> times = {0.0, 0.5, 2.0};
    const int32_t n = 3, bins = 4;
    const double cycle = 1.0;
    std::vector<double> rates(bins), lower(bins), upper(bins);
    // Bin width is 0.25: time 0 falls in bin 0, 0.5 in bin 2, and 2.0 ends cycle 2 in bin 3, so
    // two cycles are returned.
    EXPECT_EQ(NhppRate(&n, times.data(), &cycle, &bins, rates.data(), lower.data(), upper.data()), 2);
    // Two cycles of four bins: each bin's exposure is 0.5.
    EXPECT_EQ(rates, (std::vector<double>{2.0, 0.0, 2.0, 2.0}));
    // Refused times: negative, NaN, infinite, and 1e300, which over the cycle 1e-300 is more
    // cycles than a double holds. out serves as all three outputs, and neither out nor results[0]
    // may change.
    const std::vector<std::vector<double>> bad = {{0.0, -1.0}, {0.0, NAN}, {INFINITY}, {1e300}};
    const double tiny = 1e-300;
    for (const auto& t : bad) {
        const int32_t m = static_cast<int32_t>(t.size());
        std::vector<double> out(bins, -7.0);
        double results[SIMINPUT_NHPP_TEST_CELLS] = {-7.0, -7.0, -7.0, -7.0, -7.0, -7.0};
        EXPECT_EQ(NhppRate(&m, t.data(), &tiny, &bins, out.data(), out.data(), out.data()), -1);
        EXPECT_EQ(NhppTest(&m, t.data(), &tiny, &bins, results), -1);
        EXPECT_EQ(out, std::vector<double>(bins, -7.0));
        EXPECT_EQ(results[0], -7.0);
    }
    const int32_t zero = 0;
    const double noCycle = 0.0;
    // No times, no bins and a zero cycle are refused as well.
    EXPECT_EQ(NhppRate(&zero, times.data(), &cycle, &bins, rates.data(), lower.data(), upper.data()), -1);
    EXPECT_EQ(NhppRate(&n, times.data(), &cycle, &zero, rates.data(), lower.data(), upper.data()), -1);
    EXPECT_EQ(NhppRate(&n, times.data(), &noCycle, &bins, rates.data(), lower.data(), upper.data()), -1);
    // A denormal cycle leaves no exposure to divide by: the empty bins still
    // have rate and lower limit 0.
    const double denormal = 5e-324;
    const std::vector<double> atZero = {0.0, 0.0};
    const int32_t two = 2;
    // 5e-324 is the smallest positive double, and a quarter of it rounds to 0. Both events at 0
    // give one cycle, and every bin must still keep lower ≤ rate ≤ upper.
    EXPECT_EQ(NhppRate(&two, atZero.data(), &denormal, &bins, rates.data(), lower.data(), upper.data()), 1);
    for (int32_t b = 0; b < bins; ++b) {
        EXPECT_TRUE(lower[b] <= rates[b] && rates[b] <= upper[b]) << b;
        if (b > 0) {
            EXPECT_EQ(rates[b], 0.0) << b;
            EXPECT_EQ(lower[b], 0.0) << b;
        }
    }
}

}  // namespace
}  // namespace siminput
