// Fits of counts: the closed forms, the negative binomial against a reference
// maximum likelihood, its no-maximum case, recovery of known laws from the
// library's own generators, and the chi-square test with its pooling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "arrivals/discrete_laws.h"
#include "arrivals/negbin_reference.h"
#include "fungammabeta.h"
#include "arrivals/own_stream.h"
#include "siminput.h"

namespace siminput {
namespace {

// Preset into every output that a call should leave alone. After a refusal, EXPECT_EQ against it
// shows that nothing was written, which a plausible estimate such as 0 or 1 could not show.
constexpr double kUntouched = -123.25;

// Divides by the size, so an empty vector would give 0/0, a NaN; its only caller passes eight
// values.
double mean(const std::vector<int32_t>& x) {
    return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

// The sample sums to 20 over 10 values, mean 2. So Poisson λ = mean = 2, geometric p = 1/(1 +
// mean) = 1/3 and binomial p = mean / N = 2/8 = 0.25, each compared exactly and each returned with
// code 1.
TEST(DiscreteFits, ClosedFormsThroughTheExports) {
    const std::vector<int32_t> x = {0, 3, 1, 4, 2, 2, 0, 7, 1, 0};
    const int32_t n = static_cast<int32_t>(x.size());
    double lambda = kUntouched, p = kUntouched;
    EXPECT_EQ(FitPoisson(&n, x.data(), &lambda), 1);
    EXPECT_EQ(lambda, 2.0);
    EXPECT_EQ(FitGeometric(&n, x.data(), &p), 1);
    EXPECT_EQ(p, 1.0 / 3.0);
    const int32_t trials = 8;
    EXPECT_EQ(FitBinomial(&n, x.data(), &trials, &p), 1);
    EXPECT_EQ(p, 0.25);
}

// Every case must be refused with -1 by all four fits, and the shared outputs a and b must keep
// the sentinel. 5001 values is refused here, while the recovery test below fits 5000.
TEST(DiscreteFits, RefusalsWriteNothing) {
    struct Refused {
        std::string label;
        std::vector<int32_t> x;
        int32_t n;
        int32_t trials;
    };
    const std::vector<Refused> cases = {
        {"a negative count", {1, 2, -1, 4}, 4, 10},
        {"no values", {1}, 0, 10},
        {"a negative n", {1}, -3, 10},
        {"5001 values", std::vector<int32_t>(5001, 2), 5001, 10},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.label);
        double a = kUntouched, b = kUntouched;
        EXPECT_EQ(FitPoisson(&c.n, c.x.data(), &a), -1);
        EXPECT_EQ(FitGeometric(&c.n, c.x.data(), &a), -1);
        EXPECT_EQ(FitBinomial(&c.n, c.x.data(), &c.trials, &a), -1);
        EXPECT_EQ(FitNegBinomial(&c.n, c.x.data(), &a, &b), -1);
        EXPECT_EQ(a, kUntouched);
        EXPECT_EQ(b, kUntouched);
    }
    // The binomial also refuses a count above N and N < 1.
    const std::vector<int32_t> x = {0, 3, 5};
    const int32_t n = 3;
    double p = kUntouched;
    // Trials 4 is below the count 5 in x; 0 and -2 are below one. p must still hold the sentinel
    // after all three refusals.
    for (int32_t trials : {4, 0, -2}) EXPECT_EQ(FitBinomial(&n, x.data(), &trials, &p), -1) << trials;
    EXPECT_EQ(p, kUntouched);
}

// Each reference gives a sample and its likelihood maximum. r and p must match to a relative 1e-8.
// The fitted log-likelihood must not fall below the reference's numerically searched value (less
// 1e-9 relative) and must match its stated maximum to 1e-10.
TEST(NegBinomialFit, MatchesTheReferenceMaximumLikelihood) {
    for (const NegBinomialReference& ref : negBinomialReferences()) {
        SCOPED_TRACE(ref.label);
        const int32_t n = static_cast<int32_t>(ref.sample.size());
        double r = kUntouched, p = kUntouched;
        EXPECT_GE(FitNegBinomial(&n, ref.sample.data(), &r, &p), 0);
        EXPECT_NEAR(r, ref.r, 1e-8 * ref.r);
        EXPECT_NEAR(p, ref.p, 1e-8 * ref.p);
        const int32_t family = SIMINPUT_FAMILY_NEG_BINOMIAL;
        const double params[2] = {r, p};
        const double ll = LLDiscrete(&family, params, &n, ref.sample.data());
        EXPECT_GE(ll, ref.numericLogLikelihood - 1e-9 * std::fabs(ref.numericLogLikelihood));
        EXPECT_NEAR(ll, ref.logLikelihood, 1e-10 * std::fabs(ref.logLikelihood));
    }
}

// Code -4 means no finite maximum, and r and p stay untouched. Cases: {3,3,3,3} has variance 0
// below mean 3; {0,0,0} has both at 0; {1,2,1,2,2} has variance 0.24 below mean 1.6; {0,2} has
// both equal at 1; {5} is a single value with variance 0.
TEST(NegBinomialFit, NoFiniteMaximumUnlessTheVarianceExceedsTheMean) {
    // Variance (divisor n) below, equal to (0 and 2: mean 1, variance 1) and
    // just above the mean.
    const std::vector<std::vector<int32_t>> noMaximum = {
        {3, 3, 3, 3}, {0, 0, 0}, {1, 2, 1, 2, 2}, {0, 2}, {5},
    };
    for (const auto& x : noMaximum) {
        const int32_t n = static_cast<int32_t>(x.size());
        double r = kUntouched, p = kUntouched;
        EXPECT_EQ(FitNegBinomial(&n, x.data(), &r, &p), -4);
        EXPECT_EQ(r, kUntouched);
        EXPECT_EQ(p, kUntouched);
    }
    const std::vector<int32_t> justOver = {0, 3};  // mean 1.5, variance 2.25
    const int32_t n = 2;
    double r = 0.0, p = 0.0;
    EXPECT_GE(FitNegBinomial(&n, justOver.data(), &r, &p), 0);
    // A fitted r must be a root of the profile score at the sample mean 1.5. p then follows as
    // r/(r + 1.5), which makes the law's mean r(1 - p)/p equal 1.5.
    EXPECT_NEAR(negBinomialProfileScore(n, justOver.data(), 1.5, r), 0.0, 1e-12);
    EXPECT_NEAR(p, r / (r + 1.5), 1e-15);
}

// The direct form sums digamma(v + r) - digamma(r) over every value and subtracts n·log(1 + m/r).
// Here m = 100547/8 = 12568.375, and r runs from 1e-3 to 3e4 so small and large shapes are both
// checked. The tolerance is relative with an absolute floor of 1e-9.
TEST(NegBinomialFit, ProfileScoreAcrossLongGapsAgreesWithDigamma) {
    // Gaps between distinct counts above and below the direct-sum length.
    const std::vector<int32_t> sorted = {0, 0, 1, 5, 70, 71, 400, 100000};
    const int32_t n = static_cast<int32_t>(sorted.size());
    const double m = mean(sorted);
    for (double r : {1e-3, 0.7, 25.0, 3e4}) {
        double direct = 0.0;
        for (int32_t v : sorted) direct += digamma(v + r) - digamma(r);
        direct -= n * std::log1p(m / r);
        EXPECT_NEAR(negBinomialProfileScore(n, sorted.data(), m, r), direct, 1e-9 * (std::fabs(direct) + 1.0)) << r;
    }
}

// Geometric and negative binomial count from 0. Geometric(0.3) at 4 is 0.3·0.7^4, the same as the
// negative binomial with r = 1, and NB(3, 0.4) at 2 is C(4,2)·0.4^3·0.6^2. Degenerate laws (λ = 0,
// p = 1, p = 0) put all mass on one point, and counts outside the support (above N, negative) get
// 0.
TEST(DiscreteLaws, ProbabilitiesAgainstClosedForms) {
    struct Row {
        int32_t family;
        std::vector<double> params;
        int32_t x;
        double expected;
    };
    const std::vector<Row> rows = {
        {SIMINPUT_FAMILY_POISSON, {2.5}, 3, std::pow(2.5, 3) * std::exp(-2.5) / 6.0},
        {SIMINPUT_FAMILY_POISSON, {0.0}, 0, 1.0},
        {SIMINPUT_FAMILY_POISSON, {0.0}, 2, 0.0},
        {SIMINPUT_FAMILY_GEOMETRIC, {0.3}, 4, 0.3 * std::pow(0.7, 4)},
        {SIMINPUT_FAMILY_GEOMETRIC, {1.0}, 1, 0.0},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {1.0, 0.3}, 4, 0.3 * std::pow(0.7, 4)},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {3.0, 0.4}, 2, 6.0 * std::pow(0.4, 3) * 0.36},
        {SIMINPUT_FAMILY_BINOMIAL, {5.0, 0.2}, 2, 10.0 * 0.04 * std::pow(0.8, 3)},
        {SIMINPUT_FAMILY_BINOMIAL, {5.0, 0.2}, 6, 0.0},
        {SIMINPUT_FAMILY_BINOMIAL, {5.0, 1.0}, 5, 1.0},
        {SIMINPUT_FAMILY_BINOMIAL, {5.0, 0.0}, 0, 1.0},
        {SIMINPUT_FAMILY_POISSON, {2.5}, -1, 0.0},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(PmfDiscrete(&row.family, row.params.data(), &row.x), row.expected, 1e-14)
            << row.family << " at " << row.x;
    }
    // Refused parameters and families.
    const std::vector<std::pair<int32_t, std::vector<double>>> refused = {
        {SIMINPUT_FAMILY_POISSON, {-1.0}}, {SIMINPUT_FAMILY_GEOMETRIC, {0.0}},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {0.0, 0.5}}, {SIMINPUT_FAMILY_BINOMIAL, {2.5, 0.5}},
        {SIMINPUT_FAMILY_BINOMIAL, {3.0, 1.5}}, {SIMINPUT_FAMILY_GAMMA, {1.0, 1.0}},
        {SIMINPUT_FAMILY_POISSON, {std::nan("")}},
    };
    // A refused parameter set, or a family other than the four count laws (here gamma), must give
    // a NaN probability and a log-likelihood of exactly -1e14 for the same one-value sample.
    const int32_t one = 1, x = 1;
    for (const auto& [family, params] : refused) {
        EXPECT_TRUE(std::isnan(PmfDiscrete(&family, params.data(), &x))) << family;
        EXPECT_EQ(LLDiscrete(&family, params.data(), &one, &x), -1e14) << family;
    }
    // Each law's probabilities add up to one.
    const std::vector<std::pair<int32_t, std::vector<double>>> laws = {
        {SIMINPUT_FAMILY_POISSON, {7.5}}, {SIMINPUT_FAMILY_GEOMETRIC, {0.2}},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, {0.6, 0.15}}, {SIMINPUT_FAMILY_BINOMIAL, {30.0, 0.35}}};
    // Summing k from 0 to 1999 leaves out only the far tail, which must stay under 1e-12. The
    // heaviest tail here is the negative binomial(0.6, 0.15), with mean 0.6·0.85/0.15 = 3.4.
    for (const auto& [family, params] : laws) {
        double total = 0.0;
        for (int32_t k = 0; k < 2000; ++k) total += PmfDiscrete(&family, params.data(), &k);
        EXPECT_NEAR(total, 1.0, 1e-12) << family;
    }
}

TEST(ChiSquareGof, PoolsTheTailsUntilEveryExpectedCountIsFive) {
    // Poisson(1), 20 counts: expected 7.36, 7.36, 3.68, 1.23 and 0.38 beyond
    // 3; the upper cells pool into {2, 3, 4+} (5.28), leaving three cells.
    const std::vector<int32_t> x = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 4};
    const int32_t n = 20, family = SIMINPUT_FAMILY_POISSON;
    const double lambda = 1.0;
    double statistic = 0.0, pvalue = 0.0;
    int32_t degrees = 0;
    // The return of 3 is the number of cells. Observed counts are six 0s, eight 1s and six at 2 or
    // more, against expected 7.36, 7.36 and 20 - 2·7.36 = 5.29, because the pooled last cell takes
    // all the remaining expectation.
    EXPECT_EQ(ChiSquareGof(&family, &lambda, &n, x.data(), &statistic, &degrees, &pvalue), 3);
    const double e0 = 20.0 * std::exp(-1.0);
    const double tail = 20.0 - 2.0 * e0;
    const double expected = (6 - e0) * (6 - e0) / e0 + (8 - e0) * (8 - e0) / e0 + (6 - tail) * (6 - tail) / tail;
    EXPECT_NEAR(statistic, expected, 1e-12);
    // One degree: three cells, less one for the total and one for the fitted λ. For one degree the
    // upper tail is erfc(sqrt(s/2)).
    EXPECT_EQ(degrees, 1);
    EXPECT_NEAR(pvalue, std::erfc(std::sqrt(expected / 2.0)), 1e-9);

    // Binomial(2, 1/2) on 40 counts: no pooling, N given so one degree.
    const std::vector<int32_t> y = [] {
        std::vector<int32_t> v(8, 0);
        v.insert(v.end(), 22, 1);
        v.insert(v.end(), 10, 2);
        return v;
    }();
    const int32_t m = 40, binomial = SIMINPUT_FAMILY_BINOMIAL;
    const double params[2] = {2.0, 0.5};
    EXPECT_EQ(ChiSquareGof(&binomial, params, &m, y.data(), &statistic, &degrees, &pvalue), 3);
    // Expected counts are 10, 20 and 10 against observed 8, 22 and 10: 4/10 + 4/20 + 0 = 0.6.
    EXPECT_NEAR(statistic, 0.6, 1e-12);
    EXPECT_EQ(degrees, 1);

    // Three counts: one cell, no degrees, no p-value.
    EXPECT_EQ(ChiSquareGof(&family, &lambda, &m, y.data(), &statistic, &degrees, &pvalue) >= 1, true);
    const int32_t three = 3;
    // The first three values of x are zeros. Their total expected count of 3 cannot reach 5 in any
    // cell, so everything pools into one cell, leaving 1 - 1 - 1 = -1 degrees and a NaN p-value.
    EXPECT_EQ(ChiSquareGof(&family, &lambda, &three, x.data(), &statistic, &degrees, &pvalue), 1);
    EXPECT_EQ(degrees, -1);
    EXPECT_TRUE(std::isnan(pvalue));
}

// Each call must be refused with -1: a count 3 above the binomial N = 2, a negative λ, a count of
// 1000001, a negative count, no values, and 5001 values. statistic, pvalue and degrees must keep
// their presets through all six calls.
TEST(ChiSquareGof, RefusalsWriteNothing) {
    const std::vector<int32_t> x = {0, 1, 2, 3};
    const int32_t n = 4, binomial = SIMINPUT_FAMILY_BINOMIAL, poisson = SIMINPUT_FAMILY_POISSON;
    const double smallN[2] = {2.0, 0.5}, lambda = 1.0, badLambda = -1.0;
    const std::vector<int32_t> huge = {0, 1000001}, negative = {0, -1};
    const int32_t two = 2, zero = 0, tooMany = 5001;
    double statistic = kUntouched, pvalue = kUntouched;
    int32_t degrees = -77;
    EXPECT_EQ(ChiSquareGof(&binomial, smallN, &n, x.data(), &statistic, &degrees, &pvalue), -1);
    EXPECT_EQ(ChiSquareGof(&poisson, &badLambda, &n, x.data(), &statistic, &degrees, &pvalue), -1);
    EXPECT_EQ(ChiSquareGof(&poisson, &lambda, &two, huge.data(), &statistic, &degrees, &pvalue), -1);
    EXPECT_EQ(ChiSquareGof(&poisson, &lambda, &two, negative.data(), &statistic, &degrees, &pvalue), -1);
    EXPECT_EQ(ChiSquareGof(&poisson, &lambda, &zero, x.data(), &statistic, &degrees, &pvalue), -1);
    EXPECT_EQ(ChiSquareGof(&poisson, &lambda, &tooMany, x.data(), &statistic, &degrees, &pvalue), -1);
    EXPECT_EQ(statistic, kUntouched);
    EXPECT_EQ(pvalue, kUntouched);
    EXPECT_EQ(degrees, -77);
}

// ---- Recovery from the library's own generators ----------------------------------

struct Drawn {
    std::string label;
    int32_t family;
    // The generating parameters in the family's parameter order: N then p for the binomial, r then
    // p for the negative binomial.
    std::vector<double> truth;
    std::vector<int32_t> sample;
};

// Sets up an alias table of cells + 1 = 61 entries with SetPois, then draws count Poisson(λ)
// values from it with PoiAMTFill. prob, small and large go only to SetPois, while Q, alias, total
// and last carry the table into the fill.
std::vector<int32_t> poissonCounts(const int32_t* stream, int32_t count, double lambda) {
    const int32_t cells = 60;
    std::vector<double> Q(cells + 1), prob(cells + 1);
    std::vector<int32_t> alias(cells + 1), small(cells + 1), large(cells + 1);
    double total = 0.0, last = 0.0;
    SetPois(&lambda, &cells, Q.data(), alias.data(), &total, &last, prob.data(), small.data(), large.data());
    std::vector<int32_t> out(count);
    PoiAMTFill(stream, &count, out.data(), &lambda, alias.data(), Q.data(), &cells, &total, &last);
    return out;
}

// All four samples come in turn from one stream seeded 4357 + count. Each sample therefore depends
// on the draws before it, and the two sample sizes use different seeds. BineMTFill with 1 success
// gives the geometric sample and with 3 the negative binomial(3, 0.4); x is reused, and each
// push_back copies it.
std::vector<Drawn> drawn(int32_t count) {
    std::vector<Drawn> cases;
    OwnStream stream(4357 + count);
    cases.push_back({"Poisson(3.5)", SIMINPUT_FAMILY_POISSON, {3.5}, poissonCounts(stream.handle(), count, 3.5)});
    std::vector<int32_t> x(count);
    const int32_t one = 1, three = 3, trials = 12;
    const double pGeometric = 0.25, pNegBinomial = 0.4, pBinomial = 0.3;
    BineMTFill(stream.handle(), &count, x.data(), &one, &pGeometric);
    cases.push_back({"geometric(0.25)", SIMINPUT_FAMILY_GEOMETRIC, {0.25}, x});
    BineMTFill(stream.handle(), &count, x.data(), &three, &pNegBinomial);
    cases.push_back({"negative binomial(3, 0.4)", SIMINPUT_FAMILY_NEG_BINOMIAL, {3.0, 0.4}, x});
    BinoMTFill(stream.handle(), &count, x.data(), &pBinomial, &trials);
    cases.push_back({"binomial(12, 0.3)", SIMINPUT_FAMILY_BINOMIAL, {12.0, 0.3}, x});
    return cases;
}

// The fit of the case's own family: parameters in the family's order.
std::vector<double> fitOwnFamily(const Drawn& c) {
    const int32_t n = static_cast<int32_t>(c.sample.size());
    // Starting from the truth keeps the size right and leaves the binomial's N in params[0], since
    // only p is written for it.
    std::vector<double> params = c.truth;
    int32_t code = -99;
    switch (c.family) {
        case SIMINPUT_FAMILY_POISSON:
            code = FitPoisson(&n, c.sample.data(), &params[0]);
            break;
        case SIMINPUT_FAMILY_GEOMETRIC:
            code = FitGeometric(&n, c.sample.data(), &params[0]);
            break;
        case SIMINPUT_FAMILY_NEG_BINOMIAL:
            code = FitNegBinomial(&n, c.sample.data(), &params[0], &params[1]);
            break;
        default: {
            // N is known, not estimated: it comes from the truth and is passed as the trials.
            const int32_t trials = static_cast<int32_t>(c.truth[0]);
            code = FitBinomial(&n, c.sample.data(), &trials, &params[1]);
        }
    }
    EXPECT_GE(code, 0);
    return params;
}

TEST(DiscreteFits, RecoverTheLawsOfTheLibrarysGenerators) {
    // Relative error allowed in each estimated parameter at n = 500 and 5000
    // (about 4 standard errors), and the chi-square test must accept the fit.
    for (int32_t count : {500, 5000}) {
        const double allowed = count == 500 ? 0.35 : 0.12;
        for (const Drawn& c : drawn(count)) {
            SCOPED_TRACE(c.label + ", n = " + std::to_string(count));
            const std::vector<double> fitted = fitOwnFamily(c);
            for (std::size_t i = 0; i < fitted.size(); ++i)
                EXPECT_NEAR(fitted[i], c.truth[i], allowed * c.truth[i]) << "parameter " << i;
            double statistic = 0.0, pvalue = 0.0;
            int32_t degrees = 0;
            EXPECT_GE(ChiSquareGof(&c.family, fitted.data(), &count, c.sample.data(), &statistic, &degrees, &pvalue),
                      3);
            EXPECT_GT(pvalue, 1e-3) << statistic << " on " << degrees;
        }
    }
}

TEST(DiscreteFits, ChiSquareRejectsAPoissonFitToOverDispersedCounts) {
    const std::vector<Drawn> cases = drawn(5000);
    // cases[2] is the negative binomial(3, 0.4), with mean 3·0.6/0.4 = 4.5 and variance 4.5/0.4 =
    // 11.25. A Poisson with λ near 4.5 then misses badly, and the p-value must fall below 1e-12.
    const Drawn& overDispersed = cases[2];
    const int32_t n = 5000, poisson = SIMINPUT_FAMILY_POISSON;
    double lambda = 0.0, statistic = 0.0, pvalue = 1.0;
    int32_t degrees = 0;
    ASSERT_EQ(FitPoisson(&n, overDispersed.sample.data(), &lambda), 1);
    EXPECT_GE(ChiSquareGof(&poisson, &lambda, &n, overDispersed.sample.data(), &statistic, &degrees, &pvalue), 3);
    EXPECT_LT(pvalue, 1e-12);
    // The Poisson data themselves refuse the negative binomial only if
    // under-dispersed; either way the code is documented.
    double r = 0.0, p = 0.0;
    // cases[0] is Poisson(3.5). A sample variance at or below its mean gives -4; just above it,
    // the fitted r is large, so r > 20 is required on success.
    const int32_t code = FitNegBinomial(&n, cases[0].sample.data(), &r, &p);
    EXPECT_TRUE(code == -4 || (code >= 0 && r > 20.0)) << code << " " << r;
}

}  // namespace
}  // namespace siminput
