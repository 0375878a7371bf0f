// Calibration of the parametric bootstrap: on samples drawn from a law of the
// fitted family, the bootstrap p-values of KS, A^2 and W^2 spread evenly over
// (0, 1].  A bootstrap that skipped the refit (statistics of the replicates
// under the original parameters) or that drew its replicates from another law
// crowds them toward 1 or toward 0.  A small version of the full calibration
// run, on fixed streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "families/bootstrap.h"
#include "families/family_draws.h"
#include "families/family_table.h"
#include "siminput.h"

namespace siminput {
namespace {

struct CalibrationCase {
    const char* name;
    int32_t family;
    int32_t method;
    std::vector<double> law;  // the parameters the samples are drawn from
};

// Per statistic: the mean p-value and how many p-values lie at or below 0.2.
struct Spread {
    double mean[3] = {0.0, 0.0, 0.0};
    int32_t atMostAFifth[3] = {0, 0, 0};
};

constexpr int32_t kSamples = 40;
constexpr int32_t kSize = 30;
constexpr int32_t kReplicates = 39;

Spread spreadOf(const CalibrationCase& c) {
    Spread spread;
    const FitPair* pair = fitPair(c.family, c.method);
    EXPECT_NE(pair, nullptr);
    if (pair == nullptr) return spread;
    for (int32_t s = 0; s < kSamples; ++s) {
        MersenneTwister engine = substreamEngine(777, s);
        std::vector<double> x(kSize);
        drawLaw(engine, c.family, c.law.data(), kSize, x.data());
        std::sort(x.begin(), x.end());
        double fitted[4] = {0.0, 0.0, 0.0, 0.0};
        EXPECT_GE(pair->fit(&kSize, x.data(), fitted), 0) << "sample " << s;
        BootstrapSummary summary{};
        EXPECT_TRUE(gofBootstrap(c.family, c.method, kSize, x.data(), fitted, kReplicates, 1000 + s, 0, summary));
        EXPECT_EQ(summary.successes, kReplicates) << "sample " << s;
        for (int k = 0; k < 3; ++k) {
            spread.mean[k] += summary.pvalues[k] / kSamples;
            spread.atMostAFifth[k] += summary.pvalues[k] <= 0.2;
        }
    }
    return spread;
}

// Under the model a p-value is near uniform (discrete in steps of 1/40 here):
// the mean of 40 has a standard error of about 0.046 and the count at or
// below 0.2 is about binomial (40, 0.2), 8 +- 2.5; the bounds lie over three
// standard errors out.  Without the refit the means lie between 0.7 and 0.85
// and hardly any p-value is small.
TEST(BootstrapCalibration, SpreadsPValuesEvenlyUnderTheModel) {
    const std::vector<CalibrationCase> cases = {
        {"normal ML", SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, {10.0, 4.0}},
        {"exponential CvM", SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CVM, {1.0, 0.5}},
        {"Weibull ML", SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML, {0.5, 1.5, 0.5}},
    };
    const char* statistic[3] = {"KS", "A2", "W2"};
    for (const CalibrationCase& c : cases) {
        const Spread spread = spreadOf(c);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(c.name) + " " + statistic[k]);
            EXPECT_NEAR(spread.mean[k], 0.5, 0.15);
            EXPECT_GE(spread.atMostAFifth[k], 1);
            EXPECT_LE(spread.atMostAFifth[k], 17);
        }
    }
}

}  // namespace
}  // namespace siminput
