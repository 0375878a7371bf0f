// Draws from the fitted laws and the parametric bootstrap, as a host calls
// them: DrawDist is each family's generator moved by its location and scale,
// value for value and uniform for uniform, and its values follow CdfDist;
// GofBootstrap is replicate r on substream r refitted by the same pair,
// recomputed here through the exports, the same bit for bit on any number of
// threads, and its KS p-values are near uniform where the model holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../support/library.h"
#include "family_draws_support.h"
#include "siminput.h"

namespace siminput {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Sentinel placed in every output cell before a call. Finding it afterwards shows that the export
// did not write that cell.
constexpr double kUntouched = -123456.75;

// Compares bit patterns rather than values, so -0.0 and 0.0 count as different, and two NaNs with
// equal bits count as the same. Plain == would get both of these the other way round.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One law per family: the parameter vector in the form DrawDist and CdfDist take it, and a lambda
// that builds the same variate from the family's own per-value export.
struct Law {
    int32_t family;
    std::vector<double> p;
    // One variate from the family's per-value export on the shared engine.
    std::function<double(const std::vector<double>&)> perValue;
};

// Built once on first use and shared by every FamilyDraws test.
const std::vector<Law>& laws() {
    static const std::vector<Law> kLaws = {
        {SIMINPUT_FAMILY_EXPONENTIAL, {1.5, 0.25},
         [](const std::vector<double>& p) {
             // The exponential law's second cell is used as a rate, while ExpoMT takes a mean. For
             // example, 0.25 gives a mean of 4, and p[0] then shifts the value.
             const double mean = 1.0 / p[1];
             return p[0] + ExpoMT(&mean);
         }},
        {SIMINPUT_FAMILY_UNIFORM, {-2.0, 5.0}, [](const std::vector<double>& p) { return UnifMT(&p[0], &p[1]); }},
        {SIMINPUT_FAMILY_NORMAL, {3.0, 6.25},
         [](const std::vector<double>& p) {
             // The normal law's second cell is a variance and NormMT takes a standard deviation,
             // so 6.25 becomes 2.5.
             const double sigma = std::sqrt(p[1]);
             return NormMT(&p[0], &sigma);
         }},
        {SIMINPUT_FAMILY_GAMMA, {2.0, 2.7, 0.8}, [](const std::vector<double>& p) { return p[0] + GammMT(&p[1], &p[2]); }},
        {SIMINPUT_FAMILY_WEIBULL, {-1.0, 1.8, 0.6}, [](const std::vector<double>& p) { return p[0] + WeibMT(&p[1], &p[2]); }},
        {SIMINPUT_FAMILY_TRIANGULAR, {1.0, 6.0, 2.0},
         [](const std::vector<double>& p) {
             // The law holds {min, max, mode}, but TriaMT takes the mode as a fraction of the
             // range: (2 - 1) / (6 - 1) = 0.2.
             const double fraction = (p[2] - p[0]) / (p[1] - p[0]);
             return TriaMT(&p[0], &p[1], &fraction);
         }},
        {SIMINPUT_FAMILY_BETA, {1.0, 4.0, 2.5, 1.5},
         [](const std::vector<double>& p) { return p[0] + p[1] * BetaMT(&p[2], &p[3]); }},
        {SIMINPUT_FAMILY_JOHNSON_SB, {0.4, 0.9, -1.0, 3.0},
         [](const std::vector<double>& p) { return JohBMT(&p[0], &p[1], &p[2], &p[3]); }},
        {SIMINPUT_FAMILY_LOGNORMAL, {0.5, 0.7, 4.0}, [](const std::vector<double>& p) { return p[2] + LogNMT(&p[0], &p[1]); }},
        {SIMINPUT_FAMILY_JOHNSON_SU, {-0.3, 1.4, 2.0, 0.5},
         [](const std::vector<double>& p) { return JohUMT(&p[0], &p[1], &p[2], &p[3]); }},
        {SIMINPUT_FAMILY_SEV, {4.0, 1.5},
         [](const std::vector<double>& p) {
             // The SEV value is the log of a unit-mean exponential variate, scaled by p[1] and
             // shifted by p[0].
             const double mean = 1.0;
             return p[0] + p[1] * std::log(ExpoMT(&mean));
         }},
    };
    return kLaws;
}

// Every test in this fixture runs against the shared library that the support fixture loads.
class FamilyDraws : public testlib::LoadedLibrary {};

// On the shared engine, DrawDist gives the values of successive per-value
// calls and leaves the engine where they leave it.
TEST_F(FamilyDraws, AreTheFamilysGeneratorValueForValue) {
    const int32_t seed = 20240;
    // Stream 0 is the shared engine, the same one that SeedMT and RanMT drive.
    const int32_t shared = 0;
    for (const Law& law : laws()) {
        // Counts of 1 and 2 check the smallest batches, and 311 and 700 check long runs.
        for (int32_t count : {1, 2, 311, 700}) {
            SeedMT(&seed);
            std::vector<double> expected(count);
            for (double& v : expected) v = law.perValue(law.p);
            // This is the uniform that comes after the per-value calls. DrawDist must leave the
            // engine at exactly this point, so a draw that uses more or fewer uniforms shows up
            // here.
            const double nextExpected = RanMT();

            SeedMT(&seed);
            std::vector<double> drawn(count, kUntouched);
            ASSERT_EQ(DrawDist(&shared, &law.family, law.p.data(), &count, drawn.data()), count);
            EXPECT_EQ(RanMT(), nextExpected) << "family " << law.family << ": a different number of uniforms";
            for (int32_t i = 0; i < count; ++i) {
                // Compared by bits, so any difference in arithmetic order between the batch and
                // per-value paths fails.
                ASSERT_TRUE(sameBits(drawn[i], expected[i])) << "family " << law.family << " value " << i;
            }
        }
    }
}

// 20000 draws from a stream lie within the Dvoretzky-Kiefer-Wolfowitz band
// of the law's CdfDist at level 1e-6 (the stream is fixed, so the test
// cannot flake).
TEST_F(FamilyDraws, FollowTheirDistributionFunctions) {
    const int32_t n = 20000;
    // DKW bound P(sup|Fn - F| > e) <= 2 exp(-2 n e^2) solved for e at level 1e-6. With n = 20000
    // this gives sqrt(ln(2e6) / 40000), about 0.0190.
    const double band = std::sqrt(std::log(2.0 / 1e-6) / (2.0 * n));
    for (const Law& law : laws()) {
        // Each family gets its own seed (7 plus its code) on substream 3, so the laws are tested
        // on independent draws.
        const std::vector<double> x = testlib::sortedDraws(law.family, law.p, n, 7 + law.family, 3);
        double distance = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const double F = CdfDist(&law.family, law.p.data(), &x[i]);
            // The empirical distribution jumps from i/n to (i+1)/n at the i-th sorted value.
            // Checking both sides of the jump gives the exact sup distance.
            distance = std::max({distance, std::fabs(F - double(i) / n), std::fabs(F - double(i + 1) / n)});
        }
        EXPECT_LT(distance, band) << "family " << law.family;
    }
}

TEST_F(FamilyDraws, RefuseWritingAndDrawingNothing) {
    const int32_t seed = 5, zero = 0;
    const double standard[2] = {0.0, 1.0}, badVariance[2] = {0.0, -1.0};
    // Family code 16 is used as an unknown family. Stream 999999 is a stream number that is never
    // created here.
    const int32_t normal = SIMINPUT_FAMILY_NORMAL, unknown = 16, dead = 999999, three = 3, negative = -1;
    struct Case {
        const int32_t* stream;
        const int32_t* family;
        const double* p;
        const int32_t* count;
    };
    // One bad input per case: a stream never created, a negative stream, an unknown family, a
    // negative variance, and a negative count.
    const Case cases[] = {{&dead, &normal, standard, &three},
                          {&negative, &normal, standard, &three},
                          {&zero, &unknown, standard, &three},
                          {&zero, &normal, badVariance, &three},
                          {&zero, &normal, standard, &negative}};
    for (const Case& c : cases) {
        SeedMT(&seed);
        // The first uniform after seeding. It must still be the next one after a refused call.
        const double first = RanMT();
        SeedMT(&seed);
        double out[3] = {kUntouched, kUntouched, kUntouched};
        // A refusal returns -1, leaves all three output cells as they were, and takes no uniform
        // from the shared engine.
        EXPECT_EQ(DrawDist(c.stream, c.family, c.p, c.count, out), -1);
        for (double v : out) EXPECT_EQ(v, kUntouched);
        EXPECT_EQ(RanMT(), first) << "the shared engine was drawn from";
    }
}

// ---- The bootstrap ------------------------------------------------------------

struct Outputs {
    // The GofBootstrap return value, which the tests compare with the number of successful
    // replicates.
    int32_t code;
    double pvalues[3];
    // One cell per parameter, at most four. Cells past the law's parameter count stay untouched.
    double se[4], lower[4], upper[4];
};

// Wraps the export's pointer interface. Every output is prefilled with the sentinel, so unwritten
// cells can be told apart from written ones.
Outputs bootstrap(int32_t family, int32_t method, const std::vector<double>& x, const double* params,
                  int32_t replicates, int32_t seed, int32_t threads) {
    Outputs o;
    std::fill(o.pvalues, o.pvalues + 3, kUntouched);
    for (double* a : {o.se, o.lower, o.upper}) std::fill(a, a + 4, kUntouched);
    const int32_t n = static_cast<int32_t>(x.size());
    o.code = GofBootstrap(&family, &method, &n, x.data(), params, &replicates, &seed, &threads, o.pvalues, o.se,
                          o.lower, o.upper);
    return o;
}

bool sameOutputs(const Outputs& a, const Outputs& b) {
    // Compared bytewise, so NaN p-values of the count families match when their bits agree.
    return a.code == b.code && std::memcmp(a.pvalues, b.pvalues, sizeof a.pvalues) == 0 &&
           std::memcmp(a.se, b.se, sizeof a.se) == 0 && std::memcmp(a.lower, b.lower, sizeof a.lower) == 0 &&
           std::memcmp(a.upper, b.upper, sizeof a.upper) == 0;
}

// A sample of n values from a law on substream `substream` of seed 99.
std::vector<double> sampleOf(int32_t family, const std::vector<double>& p, int32_t n, int32_t substream) {
    // Every sample uses seed 99, so a test varies only the substream to get an independent sample.
    return testlib::sortedDraws(family, p, n, 99, substream);
}

// The value at q of sorted values, linear between order statistics.
double percentileOf(std::vector<double> v, double q) {
    // The vector is taken by value, so sorting here never reorders the caller's refits.
    std::sort(v.begin(), v.end());
    // h = (size - 1) * q. With 21 values at q = 0.025, h = 0.5 and the result is halfway between
    // v[0] and v[1]. At q = 1, i is the last index and that value is returned as is.
    const double h = (v.size() - 1) * q;
    const std::size_t i = static_cast<std::size_t>(h);
    return i + 1 < v.size() ? v[i] + (h - i) * (v[i + 1] - v[i]) : v[i];
}

class Bootstrap : public testlib::LoadedLibrary {};

// This relies on the count family codes being contiguous from Poisson through binomial.
bool isCountFamily(int32_t family) { return family >= SIMINPUT_FAMILY_POISSON && family <= SIMINPUT_FAMILY_BINOMIAL; }

// Every output recomputed through the exports: replicate r drawn on
// StreamNew(seed, r), refitted by FitDist, its statistics by GofStats.  The
// beta ML fits of twelve values fail in part, so S falls short of R there.
// A count family has the one statistic, the chi-square, its refits start
// from the fitted law's cells (the binomial keeps its N), and the negative
// binomial fails where a replicate is not over-dispersed.
TEST_F(Bootstrap, IsReplicateRRefittedOnSubstreamR) {
    struct Case {
        int32_t family, method;
        std::vector<double> law;
        int32_t n, replicates;
    };
    const std::vector<Case> cases = {{SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, {1.0, 2.0, 1.5}, 30, 21},
                                     {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE, {0.2, 0.6, 3.0}, 25, 18},
                                     {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, {0.0, 1.0, 2.0, 3.0}, 12, 40},
                                     {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_SPACING, {2.0, 0.8, 1.5}, 25, 17},
                                     {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING, {-1.0, 1.5, 2.0}, 20, 12},
                                     {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING, {0.3, 0.5, 1.0}, 20, 12},
                                     {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, {0.0, 1.0, 2.0, 3.0}, 30, 12},
                                     {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML, {2.0, 1.5}, 25, 15},
                                     {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, {2.5}, 40, 30},
                                     {SIMINPUT_FAMILY_GEOMETRIC, SIMINPUT_METHOD_ML, {0.3}, 30, 20},
                                     {SIMINPUT_FAMILY_NEG_BINOMIAL, SIMINPUT_METHOD_ML, {3.0, 0.6}, 15, 40},
                                     {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_ML, {10.0, 0.3}, 30, 20}};
    const int32_t seed = 4242;
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " method " + std::to_string(c.method));
        // The observed sample: substream 1 of seed 99, sorted by sortedDraws.
        const std::vector<double> x = sampleOf(c.family, c.law, c.n, 1);
        const bool counts = isCountFamily(c.family);
        double fitted[4] = {0, 0, 0, 0};
        // For the binomial, N is preset in the first cell before fitting, and FitDist is expected
        // to keep it.
        if (c.family == SIMINPUT_FAMILY_BINOMIAL) fitted[0] = c.law[0];
        // A negative return from FitDist marks a failed fit. The observed sample must fit.
        ASSERT_GE(FitDist(&c.family, &c.method, &c.n, x.data(), fitted), 0);
        double observed[3];
        ASSERT_TRUE(GofStats(&c.family, fitted, &c.n, x.data(), observed));

        std::vector<std::vector<double>> refits;
        std::vector<int32_t> atLeast(3, 0);
        for (int32_t r = 0; r < c.replicates; ++r) {
            // Replicate r gets its own stream from (seed, r), independent of the order replicates
            // run in. It is freed right after drawing.
            int32_t stream = StreamNew(&seed, &r);
            std::vector<double> y(c.n);
            ASSERT_EQ(DrawDist(&stream, &c.family, fitted, &c.n, y.data()), c.n);
            StreamFree(&stream);
            // Sorted before refitting, like the observed sample.
            std::sort(y.begin(), y.end());
            double refit[4] = {0, 0, 0, 0};
            // Count families start the refit from the fitted cells. For the binomial, this is what
            // carries N into the refit.
            if (counts) std::copy(fitted, fitted + 4, refit);
            double stats[3];
            // A failed refit or a failed statistic drops the replicate. It counts neither in S nor
            // in the p-value tallies.
            if (FitDist(&c.family, &c.method, &c.n, y.data(), refit) < 0) continue;
            if (!GofStats(&c.family, refit, &c.n, y.data(), stats)) continue;
            refits.push_back(std::vector<double>(refit, refit + 4));
            // Counts the replicates whose statistic is at least as large as the observed one.
            for (int k = 0; k < 3; ++k) atLeast[k] += stats[k] >= observed[k];
        }
        const int32_t S = static_cast<int32_t>(refits.size());
        // Run on two threads, while the reference above is serial. This also checks that work
        // split across threads yields the same result.
        const Outputs o = bootstrap(c.family, c.method, x, fitted, c.replicates, seed, 2);
        // The return code is the number of successful replicates S, not the requested count.
        ASSERT_EQ(o.code, S);
        if ((c.family == SIMINPUT_FAMILY_BETA && c.method == SIMINPUT_METHOD_ML) ||
            c.family == SIMINPUT_FAMILY_NEG_BINOMIAL) {
            EXPECT_LT(S, c.replicates);
        }
        for (int k = 0; k < 3; ++k) {
            if (counts && k > 0) {
                EXPECT_TRUE(std::isnan(o.pvalues[k])) << "statistic " << k;
            } else {
                // Exact equality, so the export must use this same formula. For example, S = 21
                // with 4 replicates at least as large gives 5 / 22.
                EXPECT_EQ(o.pvalues[k], (1.0 + atLeast[k]) / (1.0 + S)) << "statistic " << k;
            }
        }
        // The law's length gives the number of parameters, which is how many se, lower and upper
        // cells are written.
        const int32_t count = static_cast<int32_t>(c.law.size());
        for (int32_t j = 0; j < 4; ++j) {
            if (j >= count) {
                EXPECT_EQ(o.se[j], kUntouched) << "cell " << j << " beyond the parameters";
                continue;
            }
            std::vector<double> v;
            for (const auto& refit : refits) v.push_back(refit[j]);
            double mean = 0.0;
            for (double value : v) mean += value;
            mean /= S;
            double squares = 0.0;
            for (double value : v) squares += (value - mean) * (value - mean);
            // Sample standard deviation over the S refits with divisor S - 1, checked to a
            // relative 1e-12.
            EXPECT_NEAR(o.se[j], std::sqrt(squares / (S - 1)), 1e-12 * std::fabs(o.se[j])) << "parameter " << j;
            // Exact equality holds only if the export interpolates between order statistics the
            // same way percentileOf does.
            EXPECT_EQ(o.lower[j], percentileOf(v, 0.025)) << "parameter " << j;
            EXPECT_EQ(o.upper[j], percentileOf(v, 0.975)) << "parameter " << j;
        }
    }
}

TEST_F(Bootstrap, GivesTheSameBitsOnAnyNumberOfThreads) {
    struct Case {
        int32_t family;
        std::vector<double> law;
        // -1 means no exact count is expected; only a positive one is.
        int32_t successes;  // the negative binomial's refits fail where a replicate is not over-dispersed
    };
    const Case cases[] = {{SIMINPUT_FAMILY_WEIBULL, {0.0, 1.6, 0.5}, 75},
                          {SIMINPUT_FAMILY_NEG_BINOMIAL, {1.5, 0.4}, -1}};
    const int32_t method = SIMINPUT_METHOD_ML, n = 40;
    for (const Case& c : cases) {
        const std::vector<double> x = sampleOf(c.family, c.law, n, 2);
        double fitted[4] = {0, 0, 0, 0};
        ASSERT_GE(FitDist(&c.family, &method, &n, x.data(), fitted), 0) << c.family;
        // The one-thread run is the reference. Seed 11 and 75 replicates stay fixed across the
        // thread counts.
        const Outputs one = bootstrap(c.family, method, x, fitted, 75, 11, 1);
        if (c.successes >= 0) {
            EXPECT_EQ(one.code, c.successes);
        } else {
            EXPECT_GT(one.code, 0);
        }
        // Zero is included as a thread count, and it must give the same bits as the others.
        for (int32_t threads : {2, 3, 7, 0}) {
            EXPECT_TRUE(sameOutputs(bootstrap(c.family, method, x, fitted, 75, 11, threads), one))
                << "family " << c.family << ", " << threads << " threads";
        }
        // A different seed must change the output, so the equality above is not true of every
        // seed.
        EXPECT_FALSE(sameOutputs(bootstrap(c.family, method, x, fitted, 75, 12, 2), one)) << "another seed";
    }
}

// With the law of the fitted family true, the bootstrap p-values spread
// over (0, 1]: their mean near 1/2 and about a tenth of them at or below 0.1
// (the KS p-values of the fully specified law, which the fitted parameters
// do not follow, crowd toward 1 with a mean near 0.8).  50 samples, on fixed
// streams: normal samples of 25 (KS, 59 replicates each), Poisson and
// negative binomial counts of 40 (the chi-square, 39 replicates each).
TEST_F(Bootstrap, GivesNearlyUniformPValuesUnderTheModel) {
    struct Case {
        int32_t family;
        std::vector<double> law;
        int32_t n, replicates;
    };
    const Case cases[] = {{SIMINPUT_FAMILY_NORMAL, {10.0, 4.0}, 25, 59},
                          {SIMINPUT_FAMILY_POISSON, {2.2}, 40, 39},
                          {SIMINPUT_FAMILY_NEG_BINOMIAL, {1.5, 0.3}, 40, 39}};
    const int32_t method = SIMINPUT_METHOD_ML;
    for (const Case& c : cases) {
        double sum = 0.0;
        int atMostATenth = 0;
        const int samples = 50;
        for (int32_t s = 0; s < samples; ++s) {
            // Substreams 100 to 149, so each sample is independent of the samples in the other
            // tests.
            const std::vector<double> x = sampleOf(c.family, c.law, c.n, 100 + s);
            double fitted[4] = {0, 0, 0, 0};
            ASSERT_GE(FitDist(&c.family, &method, &c.n, x.data(), fitted), 0) << c.family << " sample " << s;
            // A different bootstrap seed per sample, 1000 + s, keeps the replicate sets of the 50
            // samples apart.
            const Outputs o = bootstrap(c.family, method, x, fitted, c.replicates, 1000 + s, 0);
            // Up to three failed refits per sample are allowed, for example negative binomial
            // replicates that are not over-dispersed.
            ASSERT_GE(o.code, c.replicates - 3) << c.family;
            sum += o.pvalues[0];
            atMostATenth += o.pvalues[0] <= 0.1;
        }
        // With 50 near-uniform p-values the mean has a standard error of about 0.041, so 0.12 is
        // about three standard errors.
        EXPECT_NEAR(sum / samples, 0.5, 0.12) << c.family;
        EXPECT_GE(atMostATenth, 1) << c.family;
        // About binomial(50, 0.1), so near 5; the range 1 to 12 allows wide deviation.
        EXPECT_LE(atMostATenth, 12) << c.family;
    }
}

// Counts far more dispersed than a Poisson law allows: no replicate of the
// Poisson fit comes near their chi-square, while the negative binomial fits.
TEST_F(Bootstrap, RejectsAPoissonLawForOverDispersedCounts) {
    const int32_t n = 200, method = SIMINPUT_METHOD_ML;
    // A negative binomial sample of 200 with a small second parameter gives the over-dispersed
    // counts.
    const std::vector<double> x = sampleOf(SIMINPUT_FAMILY_NEG_BINOMIAL, {0.8, 0.1}, n, 5);
    for (int32_t family : {SIMINPUT_FAMILY_POISSON, SIMINPUT_FAMILY_NEG_BINOMIAL}) {
        double fitted[4] = {0, 0, 0, 0};
        ASSERT_GE(FitDist(&family, &method, &n, x.data(), fitted), 0);
        const Outputs o = bootstrap(family, method, x, fitted, 99, 3, 0);
        // At least 91 of the 99 refits must succeed for both families.
        ASSERT_GT(o.code, 90);
        if (family == SIMINPUT_FAMILY_POISSON) {
            // p = 1 / (1 + S) is the smallest possible value, reached only when no replicate's
            // chi-square reaches the observed one.
            EXPECT_EQ(o.pvalues[0], 1.0 / (1.0 + o.code));
        } else {
            EXPECT_GT(o.pvalues[0], 0.01);
        }
    }
}

TEST_F(Bootstrap, RefusesWritingNothing) {
    const std::vector<double> x = {1.0, 1.5, 2.25, 3.0, 4.5, 7.0};
    const std::vector<double> withNaN = {1.0, 1.5, kNaN, 3.0, 4.5, 7.0};
    const double normal[2] = {3.0, 4.0}, badNormal[2] = {3.0, 0.0}, poisson[1] = {3.0};
    const double badPoisson[1] = {-1.0}, fewTrials[2] = {3.0, 0.5};
    const std::vector<double> counts = {1.0, 1.0, 2.0, 3.0, 4.0, 7.0};
    struct Case {
        int32_t family, method;
        const std::vector<double>* x;
        int32_t n;
        const double* p;
        int32_t replicates, threads;
    };
    // Each case must be refused, one bad input or pairing at a time: Cooke's method for the
    // normal, family 0, a zero variance, n of 1, Johnson SU with n of 4, n of 5001, zero
    // replicates, negative threads, a NaN value, non-integer Poisson values, a negative Poisson
    // mean, CvM for Poisson, a binomial N below a count, and n of 0.
    const Case cases[] = {
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM_COOKE, &x, 6, normal, 10, 1},
        {0, SIMINPUT_METHOD_ML, &x, 6, normal, 10, 1},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, &x, 6, badNormal, 10, 1},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, &x, 1, normal, 10, 1},
        {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, &x, 4, normal, 10, 1},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, &x, 5001, normal, 10, 1},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, &x, 6, normal, 0, 1},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, &x, 6, normal, 10, -1},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, &withNaN, 6, normal, 10, 1},
        {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, &x, 6, poisson, 10, 1},  // values that are not counts
        {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, &counts, 6, badPoisson, 10, 1},
        {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_CVM, &counts, 6, poisson, 10, 1},
        {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_ML, &counts, 6, fewTrials, 10, 1},  // a count above N
        {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, &counts, 0, poisson, 10, 1},
    };
    for (const Case& c : cases) {
        double pvalues[3] = {kUntouched, kUntouched, kUntouched};
        double se[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        double lower[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        double upper[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        const int32_t seed = 1;
        // A refusal returns -1 and must not write any of the four output arrays.
        EXPECT_EQ(GofBootstrap(&c.family, &c.method, &c.n, c.x->data(), c.p, &c.replicates, &seed, &c.threads,
                               pvalues, se, lower, upper),
                  -1)
            << "family " << c.family << " n " << c.n;
        for (double v : pvalues) EXPECT_EQ(v, kUntouched);
        for (const double* a : {se, lower, upper}) {
            for (int j = 0; j < 4; ++j) EXPECT_EQ(a[j], kUntouched);
        }
    }
}

// The replicate policy: the cap of a slow pair at the sizes on either side
// of its steps, requested itself below the cap and for every other pair, and
// -1 for what it refuses.
TEST(BootstrapReplicates, AreCappedForTheSlowPairsByTheirSizeOnly) {
    struct Case {
        int32_t family, method, n, requested, expected;
    };
    // For beta with spacing, the cap is 199 from n 51 to 500, 99 from n 501 to 2000, and 49 at
    // 2001. A request of 150, below the cap, is returned unchanged.
    const Case cases[] = {
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 51, 999, 199},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 500, 999, 199},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 501, 999, 99},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 2000, 999, 99},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 2001, 999, 49},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 206, 150, 150},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING, 206, 999, 999},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING, 1000, 999, 499},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING, 4000, 999, 99},
        {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_SPACING, 4000, 999, 499},
        {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING, 4000, 999, 999},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, 206, 999, 199},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CVM, 2001, 999, 19},
        {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_CVM, 206, 999, 49},
        {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, 3000, 999, 19},
        {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE, 3000, 999, 199},
        {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM, 3000, 999, 499},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, 1500, 999, 999},
        {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML, 4000, 5000, 5000},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 2000, 999, 999},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 4000, 5000, 499},
        {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML, 206, 999, 999},
        {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, 40, 999, 999},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, 206, 0, 0},
        // Beyond the fits' sample limit the policy still answers.
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, 9000, 999, 19},
        {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_CVM, 206, 999, -1},
        {0, SIMINPUT_METHOD_ML, 206, 999, -1},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 0, 999, -1},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 206, -1, -1},
    };
    // GofReplicates is checked only for its return value: the capped count, or -1 for an
    // unsupported pair, a family code of 0, n of 0, or a negative request.
    for (const Case& c : cases) {
        EXPECT_EQ(GofReplicates(&c.family, &c.method, &c.n, &c.requested), c.expected)
            << "family " << c.family << " method " << c.method << " n " << c.n << " requested " << c.requested;
    }
}

}  // namespace
}  // namespace siminput
