// Continuous generators: the values that pin their streams, how many uniforms
// each consumes (every part of the normal mixture included), the guards that
// draw nothing, the shapes the gamma method cannot represent, and the
// moments of large samples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/engine.h"
#include "engine/stream_helpers.h"
#include "engine/variates.h"
#include "siminput.h"

namespace siminput {
namespace {

using testing::findPosition;
using testing::reference;
using testing::sampleMoments;
using testing::seekStream;
using testing::uniformsConsumed;

struct PinnedDraw {
    const char* name;
    std::function<double()> draw;
    double expected;
    double relativeTolerance;  // 0: exact
};

// First draws after IniciaMT; references from scripts/engine_reference.py.
TEST(ContinuousStreams, FirstDrawsAfterReseeding) {
    const PinnedDraw cases[] = {
        {"NormMT(0, 1)", [] { return normMT(0, 1); }, 0.8894532271184798, 0},
        {"NormMT(10, 2)", [] { return normMT(10, 2); }, 11.77890645423696, 0},
        {"ExpoMT(2)", [] { return expoMT(2); }, 0.6766730462229481, 1e-12},
        {"WeibMT(2, 0.5)", [] { return weibMT(2, 0.5); }, 1.1633340416431972, 1e-12},
        {"TriaMT(0, 10, 0.3)", [] { return triaMT(0, 10, 0.3); }, 5.517464167529685, 1e-12},
        {"LogLMT(2, 3)", [] { return logLMT(2, 3); }, 4.728002116771682, 1e-12},
        {"PareMT(1, 0.5)", [] { return pareMT(1, 0.5); }, 1.1843193975840403, 1e-12},
        {"ErlaMT(1, 3)", [] { return erlaMT(1, 3); }, 1.555651028832782, 1e-12},
        {"GammMT(2.5, 1)", [] { return gammMT(2.5, 1); }, 1.677610923717581, 1e-12},
        {"GammMT(0.3, 1)", [] { return gammMT(0.3, 1); }, 0.0404315361570771, 1e-12},
        {"GammMT(7, 2)", [] { return gammMT(7, 2); }, 11.26492195532077, 1e-12},
        {"LogNMT(0.5, 0.25)", [] { return logNMT(0.5, 0.25); }, 2.0592942083307957, 1e-12},
        // Guards: the scale, or 0, without drawing.
        {"GammMT(0, 7)", [] { return gammMT(0, 7); }, 7, 0},
        {"GammMT(-1, 7)", [] { return gammMT(-1, 7); }, 7, 0},
        {"PeaVMT(2, 0)", [] { return peaVMT(2, 0); }, 0, 0},
        {"PeaVMT(2, -1)", [] { return peaVMT(2, -1); }, 0, 0},
        {"ErlaMT(3, 0)", [] { return erlaMT(3, 0); }, 0, 0},
        // Both branches of the triangular method.
        {"TriaMT(2, 4, 0)", [] { return triaMT(2, 4, 0); }, 2 + 2 * (1 - std::sqrt(1 - 0.7129553215802807)), 1e-15},
        {"TriaMT(2, 4, 1)", [] { return triaMT(2, 4, 1); }, 2 + 2 * std::sqrt(0.7129553215802807), 1e-15},
        // The branch uniform comes first, the exponential takes the second.
        {"HiexMT(1, 2, 5)", [] { return hiexMT(1, 2, 5); }, -2 * std::log(0.4284709250289339), 1e-15},
        {"HiexMT(0, 2, 5)", [] { return hiexMT(0, 2, 5); }, -5 * std::log(0.4284709250289339), 1e-15},
    };
    for (const PinnedDraw& c : cases) {
        // Reseeding before each case makes every expected value a first draw from the same stream
        // start.
        iniciaMT();
        double value = c.draw();
        // Zero tolerance means an exact comparison; NormMT and the guard values are pinned bit for
        // bit.
        if (c.relativeTolerance == 0) {
            EXPECT_EQ(value, c.expected) << c.name;
        } else {
            EXPECT_NEAR(value, c.expected, c.relativeTolerance * std::fabs(c.expected)) << c.name;
        }
    }
}

TEST(ContinuousStreams, BuiltOnTheirBaseGenerators) {
    // Six base draws in order; the second block, after reseeding, must give the same uniforms to
    // the compound generators in the same order.
    iniciaMT();
    double z = normMT(0.4, 1.5);
    double g1 = gammMT(2.5, 1), g2 = gammMT(0.3, 1);
    double g3 = gammMT(1.7, 2), g4 = gammMT(6, 1);
    double g5 = gammMT(3, 0.5);
    iniciaMT();
    // Each compound generator consumes exactly its parts' uniforms, so LogNMT takes z's draws,
    // BetaMT the next two gammas, PeVIMT the two after, and PeaVMT the last.
    EXPECT_EQ(logNMT(0.4, 1.5), std::exp(z));
    EXPECT_EQ(betaMT(2.5, 0.3), g1 / (g1 + g2));
    // The PeVI variate is a gamma of shape 1.7 and scale 2 divided by a unit-scale gamma of shape
    // 6.
    EXPECT_EQ(peVIMT(1.7, 6, 2), g3 / g4);
    // PeaVMT(3, 2) is the reciprocal of a gamma draw with scale 1/2.
    EXPECT_EQ(peaVMT(3, 2), 1 / g5);
    iniciaMT();
    // Reseeded so the Johnson SB draw uses the same normal z: lower -1 plus range 3 times the
    // logistic of z.
    EXPECT_EQ(johBMT(0.4, 1.5, -1, 3), -1 + 3 * (1 / (1 + std::exp(-z))));
    double w = std::exp(z);
    iniciaMT();
    // Johnson SU maps the same z through sinh, written as (w - 1/w) / 2 with w = exp(z).
    EXPECT_EQ(johUMT(0.4, 1.5, -1, 3), -1 + 3 * ((w - 1 / w) / 2));
}

struct Consumption {
    const char* name;
    std::function<void()> draw;
    int uniforms;
};

TEST(ContinuousStreams, UniformsConsumedFromTheStart) {
    const Consumption cases[] = {
        {"ExpoMT", [] { expoMT(1); }, 1},
        {"WeibMT", [] { weibMT(2, 0.5); }, 1},
        {"LogLMT", [] { logLMT(2, 3); }, 1},
        {"TriaMT", [] { triaMT(0, 10, 0.3); }, 1},
        {"PareMT", [] { pareMT(1, 0.5); }, 1},
        {"HiexMT(1, .)", [] { hiexMT(1, 1, 2); }, 2},
        {"HiexMT(0, .)", [] { hiexMT(0, 1, 2); }, 2},
        {"ErlaMT(1, 3)", [] { erlaMT(1, 3); }, 3},
        {"ErlaMT(1, 0)", [] { erlaMT(1, 0); }, 0},
        {"ErlaMT(1, -2)", [] { erlaMT(1, -2); }, 0},
        {"NormMT", [] { normMT(0, 1); }, 3},
        {"LogNMT", [] { logNMT(0, 1); }, 3},
        {"JohBMT", [] { johBMT(0, 1, 0, 1); }, 3},
        {"JohUMT", [] { johUMT(0, 1, 0, 1); }, 3},
        {"GammMT(2.5, 1)", [] { gammMT(2.5, 1); }, 2},
        {"GammMT(0.3, 1)", [] { gammMT(0.3, 1); }, 2},
        {"GammMT(0, 7)", [] { gammMT(0, 7); }, 0},
        {"GammMT(-1, 7)", [] { gammMT(-1, 7); }, 0},
        {"PeaVMT(2, 0)", [] { peaVMT(2, 0); }, 0},
    };
    // Counting starts at stream position 0; nonpositive Erlang counts and bad gamma shapes consume
    // nothing.
    for (const Consumption& c : cases) EXPECT_EQ(uniformsConsumed(0, c.draw), c.uniforms) << c.name;
}

TEST(ContinuousStreams, CompoundGeneratorsConsumeWhatTheirPartsDo) {
    // Over many stream positions, so that rejected gamma attempts occur too.
    int rejected = 0;
    // Starts 0, 7, ..., 294; the second gamma starts where the first stopped, as it does inside
    // the compound draw.
    for (int start = 0; start < 300; start += 7) {
        int first = uniformsConsumed(start, [] { gammMT(0.7, 1); });
        int second = uniformsConsumed(start + first, [] { gammMT(9, 1); });
        // Each gamma attempt takes two uniforms, so any count is even and a count above 2 means a
        // rejection.
        ASSERT_EQ(first % 2, 0);
        if (first > 2 || second > 2) ++rejected;
        // A beta or PeVI draw consumes exactly the uniforms of its two gamma draws.
        EXPECT_EQ(uniformsConsumed(start, [] { betaMT(0.7, 9); }), first + second);
        EXPECT_EQ(uniformsConsumed(start, [] { peVIMT(0.7, 9, 3); }), first + second);
    }
    // At least one start must hit a rejection, so the retry path is covered.
    EXPECT_GT(rejected, 0);
}

// The four parts of the normal mixture, reached from stream positions whose
// selector falls in each part.
TEST(NormMTParts, ConsumptionAndValuePerPart) {
    const std::vector<double>& u = reference();
    // Sum of three uniforms.
    int sum = findPosition([](double s) { return s <= 0.8638; }, 1);
    ASSERT_GE(sum, 0);
    EXPECT_EQ(uniformsConsumed(sum, [] { normMT(0, 1); }), 3);
    // Triangular part: two uniforms, and the value of its formula.
    int triangle = findPosition([](double s) { return s > 0.8638 && s <= 0.9745; });
    ASSERT_GE(triangle, 0);
    EXPECT_EQ(uniformsConsumed(triangle, [] { normMT(0, 1); }), 2);
    seekStream(triangle);
    // The triangular part uses the selector itself and the next uniform, so its value can be
    // written out from the reference stream.
    EXPECT_EQ(normMT(0, 1), 1.5 * ((u[triangle + 1] - 1) + 9.0334237 * (u[triangle] - 0.8638)));

    // Residual and tail: one selector plus two uniforms per attempt.  The
    // acceptance tests are evaluated here from the reference stream.
    auto residualAttempts = [&](int at) {
        int attempts = 1;
        // Each attempt reads two uniforms after the selector: j gives the candidate x in [-3, 3]
        // and j + 1 the acceptance uniform.
        for (int j = at + 1;; j += 2, ++attempts) {
            double x = -3 + 6 * u[j];
            double a = std::fabs(x);
            double D = 6.6313339 * (3 - a) * (3 - a);
            double S = a < 1.5 ? 6.0432809 * (1.5 - a) : 0;
            if (a < 1) S = (S + 13.2626678 * (3 - a * a)) - D;
            if (u[j + 1] < (49.0024445 * std::exp(-(a * a) / 2) - S) - D) return attempts;
        }
    };
    auto tailAttempts = [&](int at) {
        int attempts = 1;
        for (int j = at + 1;; j += 2, ++attempts) {
            // The tail acceptance test, evaluated on the same pairs of uniforms, counts attempts
            // until one passes.
            if (u[j] * u[j] * (4.5 - std::log(u[j + 1])) < 4.5) return attempts;
        }
    };
    int residualsSeen = 0, residualRejections = 0;
    // Up to 40 residual positions are visited, each found after the previous one.
    for (int at = findPosition([](double s) { return s > 0.9745 && s <= 0.9973002; }); at >= 0 && residualsSeen < 40;
         at = findPosition([](double s) { return s > 0.9745 && s <= 0.9973002; }, at + 1)) {
        int attempts = residualAttempts(at);
        residualRejections += attempts - 1;
        // One selector plus two uniforms per attempt, with the attempt count taken from the
        // reference stream.
        EXPECT_EQ(uniformsConsumed(at, [] { normMT(0, 1); }), 1 + 2 * attempts) << "position " << at;
        seekStream(at);
        EXPECT_LT(std::fabs(normMT(0, 1)), 3.0);
        ++residualsSeen;
    }
    EXPECT_EQ(residualsSeen, 40);
    // At least one residual rejection must have been seen, so the retry branch is exercised.
    EXPECT_GT(residualRejections, 0);

    int lower = findPosition([](double s) { return s > 0.9973002 && s < 0.9986501; });
    int upper = findPosition([](double s) { return s >= 0.9986501; });
    ASSERT_GE(lower, 0);
    ASSERT_GE(upper, 0);
    EXPECT_EQ(uniformsConsumed(lower, [] { normMT(0, 1); }), 1 + 2 * tailAttempts(lower));
    EXPECT_EQ(uniformsConsumed(upper, [] { normMT(0, 1); }), 1 + 2 * tailAttempts(upper));
    seekStream(lower);
    // The lower-tail selector range must give a value at or below -3, and the upper range one at
    // or above 3.
    EXPECT_LE(normMT(0, 1), -3.0);
    seekStream(upper);
    EXPECT_GE(normMT(0, 1), 3.0);
}

// Shapes whose constants overflow, or whose attempts no longer depend on the
// uniforms, give NaN instead of an endless loop.
TEST(GammMTShapes, UnrepresentableShapesGiveNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double alpha;
        bool drawsNothing;
    };
    // NaN, infinity, 1e-320 and 1.7e308 give NaN before any uniform is drawn; 1e300 and 1e18 draw
    // but still give NaN.
    const Case cases[] = {{std::nan(""), true}, {inf, true}, {1e-320, true}, {1.7e308, true}, {1e300, false},
                          {1e18, false}};
    for (const Case& c : cases) {
        seekStream(5);
        EXPECT_TRUE(std::isnan(gammMT(c.alpha, 1))) << c.alpha;
        if (c.drawsNothing) {
            // The next uniform being reference()[5] proves the gamma call consumed nothing from
            // position 5.
            EXPECT_EQ(ranMT(), reference()[5]) << c.alpha;
        }
        seekStream(5);
        // The same shape passed to the beta, PeVI and PeaV generators must also give NaN, since
        // they are built on the gamma.
        EXPECT_TRUE(std::isnan(betaMT(c.alpha, 2))) << c.alpha;
        seekStream(5);
        EXPECT_TRUE(std::isnan(peVIMT(2, c.alpha, 1))) << c.alpha;
        seekStream(5);
        EXPECT_TRUE(std::isnan(peaVMT(c.alpha, 1))) << c.alpha;
    }
    // Extreme shapes the constants still hold keep the method.
    for (double alpha : {1e-300, 1e-8, 1e8}) {
        iniciaMT();
        for (int i = 0; i < 100; ++i) {
            double x = gammMT(alpha, 1);
            ASSERT_FALSE(std::isnan(x)) << alpha;
            ASSERT_GE(x, 0.0) << alpha;
        }
    }
}

// Shapes this small send both gamma variates below the smallest double for
// a good share of draws; the variate is then 1 with probability
// alpha1 / (alpha1 + alpha2), as the pair's lower tails (growing as x^alpha)
// make it, and 0 otherwise.  50000 draws, within five standard errors.
TEST(BetaMTShapes, TinyShapesGiveTheirEndsInProportion) {
    struct Case {
        double alpha1, alpha2;
    };
    for (const Case& c : {Case{1e-3, 1e-3}, Case{1e-4, 3e-4}, Case{1e-300, 1e-300}}) {
        iniciaMT();
        const int draws = 50000;
        int ones = 0;
        for (int i = 0; i < draws; ++i) {
            const double x = betaMT(c.alpha1, c.alpha2);
            ASSERT_TRUE(x >= 0.0 && x <= 1.0) << x;
            // Almost every draw lies at 0 or 1 here, so counting values above 0.5 estimates the
            // chance of 1.
            ones += x > 0.5;
        }
        const double p = c.alpha1 / (c.alpha1 + c.alpha2);
        // For p = 0.5 the bound is 5 * sqrt(0.25 / 50000), about 0.011.
        EXPECT_NEAR(ones / double(draws), p, 5.0 * std::sqrt(p * (1.0 - p) / draws)) << c.alpha1 << ", " << c.alpha2;
    }
}

struct MomentCase {
    std::string name;
    std::function<double()> draw;
    double mean, variance;
};

// Closed-form moments against 200000 draws, within five standard errors.
TEST(ContinuousMoments, LargeSamples) {
    const double pi = 3.141592653589793;
    auto logLogisticMoment = [pi](double alpha, double beta, int k) {
        // E[X^k] = beta^k * b / sin(b) with b = k pi / alpha, which is finite only for k < alpha;
        // alpha = 10 covers k = 2.
        double b = k * pi / alpha;
        return std::pow(beta, k) * b / std::sin(b);
    };
    const double ll1 = logLogisticMoment(10, 2, 1), ll2 = logLogisticMoment(10, 2, 2);
    // The second Weibull argument divides, acting as a rate: mean Gamma(1 + 1/1.5) / 0.5, second
    // moment Gamma(1 + 2/1.5) / 0.25.
    const double w1 = std::tgamma(1 + 1 / 1.5) / 0.5, w2 = std::tgamma(1 + 2 / 1.5) / 0.25;
    // With this shape and scale 2, the expected values below match PareMT(2, 0.1).
    const double paretoShape = 10;
    const MomentCase cases[] = {
        {"UnifMT(-2, 5)", [] { return unifMT(-2, 5); }, 1.5, 49.0 / 12},
        {"ExpoMT(3)", [] { return expoMT(3); }, 3, 9},
        {"NormMT(-2, 3)", [] { return normMT(-2, 3); }, -2, 9},
        {"GammMT(0.3, 2)", [] { return gammMT(0.3, 2); }, 0.6, 1.2},
        {"GammMT(0.4, 1)", [] { return gammMT(0.4, 1); }, 0.4, 0.4},
        {"GammMT(0.45, 1)", [] { return gammMT(0.45, 1); }, 0.45, 0.45},
        {"GammMT(2.5, 1)", [] { return gammMT(2.5, 1); }, 2.5, 2.5},
        {"GammMT(4, 1)", [] { return gammMT(4, 1); }, 4, 4},
        {"GammMT(4.5, 1)", [] { return gammMT(4.5, 1); }, 4.5, 4.5},
        {"GammMT(60, 0.5)", [] { return gammMT(60, 0.5); }, 30, 15},
        {"BetaMT(2, 3)", [] { return betaMT(2, 3); }, 0.4, 6.0 / 150},
        {"BetaMT(0.5, 0.7)", [] { return betaMT(0.5, 0.7); }, 0.5 / 1.2, 0.35 / (1.44 * 2.2)},
        {"ErlaMT(1.5, 4)", [] { return erlaMT(1.5, 4); }, 6, 9},
        {"WeibMT(1.5, 0.5)", [] { return weibMT(1.5, 0.5); }, w1, w2 - w1 * w1},
        {"LogLMT(10, 2)", [] { return logLMT(10, 2); }, ll1, ll2 - ll1 * ll1},
        {"TriaMT(1, 7, 0.25)", [] { return triaMT(1, 7, 0.25); }, (1 + 7 + 2.5) / 3,
         (1 + 49 + 6.25 - 7 - 2.5 - 17.5) / 18},
        {"PareMT(2, 0.1)", [] { return pareMT(2, 0.1); }, paretoShape * 2 / (paretoShape - 1),
         4 * paretoShape / ((paretoShape - 1) * (paretoShape - 1) * (paretoShape - 2))},
        {"PeVIMT(3, 10, 2)", [] { return peVIMT(3, 10, 2); }, 3 * 2 / 9.0, 4 * 3 * 12 / (8 * 81.0)},
        {"PeaVMT(10, 3)", [] { return peaVMT(10, 3); }, 3 / 9.0, 9 / (81.0 * 8)},
        {"HiexMT(0.3, 1, 4)", [] { return hiexMT(0.3, 1, 4); }, 0.3 + 2.8, 2 * (0.3 + 0.7 * 16) - 3.1 * 3.1},
        // The log and the inverse transforms of the Johnson variates give back the normal.
        {"log LogNMT(1, 0.25)", [] { return std::log(logNMT(1, 0.25)); }, 1, 0.0625},
        {"logit JohBMT(0.5, 0.8, 2, 3)",
         [] {
             double y = (johBMT(0.5, 0.8, 2, 3) - 2) / 3;
             return std::log(y / (1 - y));
         },
         0.5, 0.64},
        {"asinh JohUMT(-0.5, 1.2, 1, 2)", [] { return std::asinh((johUMT(-0.5, 1.2, 1, 2) - 1) / 2); }, -0.5, 1.44},
    };
    for (const MomentCase& c : cases) {
        iniciaMT();
        testing::Moments m = sampleMoments(200000, c.draw);
        // Tolerances are five of the sample's own standard errors for the mean and the variance.
        EXPECT_NEAR(m.mean, c.mean, 5 * m.meanError) << c.name;
        EXPECT_NEAR(m.variance, c.variance, 5 * m.varianceError) << c.name;
    }
}

TEST(ContinuousMoments, NormalMixtureFrequencies) {
    iniciaMT();
    const int n = 200000;
    int beyondThree = 0, withinOne = 0, belowMinusThree = 0;
    for (int i = 0; i < n; ++i) {
        double z = normMT(0, 1);
        beyondThree += std::fabs(z) > 3;
        belowMinusThree += z < -3;
        withinOne += std::fabs(z) < 1;
    }
    // Binomial standard error of a frequency, five of them as the tolerance.
    auto expectFrequency = [n](int count, double p, const char* what) {
        EXPECT_NEAR(count / double(n), p, 5 * std::sqrt(p * (1 - p) / n)) << what;
    };
    expectFrequency(beyondThree, 0.0026998, "|z| > 3");
    expectFrequency(belowMinusThree, 0.0013499, "z < -3");
    expectFrequency(withinOne, 0.6826895, "|z| < 1");
}

// The exports, called by reference as a host calls them, give the internal
// generators' values.
TEST(ContinuousExports, CalledByReference) {
    // Named constants because the exports take every argument by address.
    const double two = 2, half = 0.5, three = 3, zero = 0, one = 1, ten = 10, shape = 2.5, mode = 0.3;
    const int32_t k = 3;
    struct Case {
        const char* name;
        std::function<double()> viaExport, internal;
    };
    const Case cases[] = {
        {"ExpoMT", [&] { return ExpoMT(&two); }, [] { return expoMT(2); }},
        {"NormMT", [&] { return NormMT(&ten, &two); }, [] { return normMT(10, 2); }},
        {"GammMT", [&] { return GammMT(&shape, &one); }, [] { return gammMT(2.5, 1); }},
        {"BetaMT", [&] { return BetaMT(&two, &three); }, [] { return betaMT(2, 3); }},
        {"ErlaMT", [&] { return ErlaMT(&one, &k); }, [] { return erlaMT(1, 3); }},
        {"WeibMT", [&] { return WeibMT(&two, &half); }, [] { return weibMT(2, 0.5); }},
        {"LogNMT", [&] { return LogNMT(&one, &half); }, [] { return logNMT(1, 0.5); }},
        {"LogLMT", [&] { return LogLMT(&two, &three); }, [] { return logLMT(2, 3); }},
        {"TriaMT", [&] { return TriaMT(&zero, &ten, &mode); }, [] { return triaMT(0, 10, 0.3); }},
        {"PareMT", [&] { return PareMT(&one, &half); }, [] { return pareMT(1, 0.5); }},
        {"PeVIMT", [&] { return PeVIMT(&two, &three, &half); }, [] { return peVIMT(2, 3, 0.5); }},
        {"PeaVMT", [&] { return PeaVMT(&three, &two); }, [] { return peaVMT(3, 2); }},
        {"JohBMT", [&] { return JohBMT(&zero, &one, &two, &three); }, [] { return johBMT(0, 1, 2, 3); }},
        {"JohUMT", [&] { return JohUMT(&zero, &one, &two, &three); }, [] { return johUMT(0, 1, 2, 3); }},
        {"HiexMT", [&] { return HiexMT(&half, &one, &three); }, [] { return hiexMT(0.5, 1, 3); }},
    };
    for (const Case& c : cases) {
        // Both calls start from stream position 11, so equal bits mean the export passes its
        // arguments straight through.
        seekStream(11);
        double expected = c.internal();
        seekStream(11);
        EXPECT_EQ(c.viaExport(), expected) << c.name;
    }
}

}  // namespace
}  // namespace siminput
