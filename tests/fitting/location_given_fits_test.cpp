// The fits with the location given: FitLNCML against its closed form and its
// refusals, and the four location-given pairs of FitDist at location 0
// against R's fitdistrplus (scripts/location_given_reference.R) on three
// positive samples of data/: the log-likelihood of each fit, the sum of
// LogPdfDist at its parameters, within 1e-6 of the reference maximum and the
// estimates close to it, all as a host calls the exports; and their
// bootstrap, which refits at the given location.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../support/library.h"
#include "siminput.h"

namespace siminput {
namespace {

constexpr double kUntouched = -777.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using FitLNCMLFunction = int32_t(const int32_t*, const double*, const double*, double*, double*);
using FitDistFunction = int32_t(const int32_t*, const int32_t*, const int32_t*, const double*, double*);
using LogPdfDistFunction = double(const int32_t*, const double*, const double*);

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The numbers of a data file, ascending: comment lines (#) and a column name
// skipped, and with `positiveOnly` the values at or below 0 dropped.
std::vector<double> readSample(const std::string& name, bool positiveOnly) {
    std::ifstream in(std::string(SIMINPUT_SOURCE_DIR) + "/data/" + name);
    std::vector<double> x;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double v = 0.0;
        if (!(fields >> v)) continue;
        if (positiveOnly && !(v > 0.0)) continue;
        x.push_back(v);
    }
    std::sort(x.begin(), x.end());
    return x;
}

class LocationGiven : public testlib::LoadedLibrary {
protected:
    FitLNCMLFunction* fitLNCML = testlib::exported<FitLNCMLFunction>("FitLNCML");
    FitDistFunction* fitDist = testlib::exported<FitDistFunction>("FitDist");
    LogPdfDistFunction* logPdfDist = testlib::exported<LogPdfDistFunction>("LogPdfDist");

    double logLikelihood(int32_t family, const double* params, const std::vector<double>& x) const {
        double sum = 0.0;
        for (double v : x) sum += logPdfDist(&family, params, &v);
        return sum;
    }
};

// ---------------------------------------------------------------------------
// FitLNCML.

// mu the mean of ln(x - shift), sigma the root of the mean squared deviation
// (divisor n): exact on logarithms 1, 2, 3 and 1, 2, 3, 6, and on logarithms
// near 20 that differ by 1e-6, whose squares taken first would leave sigma
// with few digits (sigma^2 = 6.7e-13 against 400 ulp(400) = 2e-11).
TEST_F(LocationGiven, LognormalIsTheMomentsOfTheLogsWithDivisorN) {
    struct Case {
        std::vector<double> logs;
        double shift, mu, sigma, sigmaTolerance;
    };
    const Case cases[] = {
        {{1.0, 2.0, 3.0}, 0.0, 2.0, std::sqrt(2.0 / 3.0), 1e-15},
        {{1.0, 2.0, 3.0, 6.0}, -2.5, 3.0, std::sqrt(3.5), 1e-15},
        // Each x rounds by 1e-16 relative: 1e-16 on its logarithm, 1e-10 of sigma.
        {{20.0, 20.0 + 1e-6, 20.0 + 2e-6}, 0.0, 20.0 + 1e-6, std::sqrt(2.0 / 3.0) * 1e-6, 1e-9},
    };
    for (const Case& c : cases) {
        std::vector<double> x;
        for (double l : c.logs) x.push_back(c.shift + std::exp(l));
        const int32_t n = static_cast<int32_t>(x.size());
        double mu = kUntouched, sigma = kUntouched;
        EXPECT_EQ(fitLNCML(&n, x.data(), &c.shift, &mu, &sigma), 1);
        EXPECT_NEAR(mu, c.mu, 1e-15 * c.mu);
        EXPECT_NEAR(sigma, c.sigma, c.sigmaTolerance * c.sigma);
    }
    // Equal values: sigma 0.
    const std::vector<double> equal(5, 3.0);
    const int32_t five = 5;
    const double zero = 0.0;
    double mu = kUntouched, sigma = kUntouched;
    EXPECT_EQ(fitLNCML(&five, equal.data(), &zero, &mu, &sigma), 1);
    EXPECT_EQ(mu, std::log(3.0));
    EXPECT_EQ(sigma, 0.0);
}

// Refusals write nothing: the sample size (-1), a shift at or above the
// first value or not finite (-2).  A NaN in the sample gives -5 with the
// estimates written.
TEST_F(LocationGiven, LognormalRefusesWritingNothing) {
    const std::vector<double> x = {1.5, 2.0, 3.25, 4.0, 9.0};
    struct Case {
        int32_t n;
        double shift;
        int32_t code;
    };
    const Case cases[] = {
        {1, 0.0, -1},  {0, 0.0, -1},   {-4, 0.0, -1},   {5001, 0.0, -1},          {5, 1.5, -2},
        {5, 2.0, -2},  {5, kNaN, -2},  {5, kInf, -2},   {5, -kInf, -2},           {5, 1e300, -2},
        {2, 1.5, -2},  {2, 0.0, 1},    {5, 1.4999, 1},  {5, -1e300, 1},
    };
    const std::vector<double> big(5001, 2.0);
    for (const Case& c : cases) {
        const double* sample = c.n > 5 ? big.data() : x.data();
        double mu = kUntouched, sigma = kUntouched;
        EXPECT_EQ(fitLNCML(&c.n, sample, &c.shift, &mu, &sigma), c.code) << "n " << c.n << " shift " << c.shift;
        if (c.code < 0) {
            EXPECT_EQ(mu, kUntouched);
            EXPECT_EQ(sigma, kUntouched);
        } else {
            EXPECT_TRUE(std::isfinite(mu) && sigma >= 0.0);
        }
    }
    const std::vector<double> withNaN = {1.5, 2.0, kNaN, 4.0};
    const int32_t four = 4;
    const double zero = 0.0;
    double mu = kUntouched, sigma = kUntouched;
    EXPECT_EQ(fitLNCML(&four, withNaN.data(), &zero, &mu, &sigma), -5);
    EXPECT_TRUE(std::isnan(mu));
    int32_t detail = 7;
    const int32_t family = SIMINPUT_FAMILY_LOGNORMAL, method = SIMINPUT_METHOD_CML;
    for (const auto& [code, kind] : {std::pair{1, SIMINPUT_CODE_SUCCESS}, std::pair{-1, SIMINPUT_CODE_REFUSED},
                                     std::pair{-2, SIMINPUT_CODE_REFUSED},
                                     std::pair{-5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN},
                                     std::pair{-3, SIMINPUT_CODE_UNKNOWN}}) {
        EXPECT_EQ(::FitCodeKind(&family, &method, &code, &detail), kind) << code;
    }
}

// ---------------------------------------------------------------------------
// The four pairs at location 0 against fitdistrplus.

struct Reference {
    const char* label;
    const char* file;
    bool positiveOnly;
    int32_t family;
    double logLikelihood;
    double params[3];          // in the family's parameter vector, location 0 included
    double relativeTolerance;  // of the estimates
};

// fitdist(x, law)$loglik and the roots of the likelihood equations, printed
// by the script: the gamma (shape, rate) as (0, shape, 1/rate), the Weibull
// (shape, scale) as (0, shape, 1/scale), the lognormal (meanlog, sdlog) as
// (meanlog, sdlog, 0), the exponential rate as (0, rate).  The estimates'
// tolerances are what each fit's stopping rule leaves: the closed forms to
// the rounding, the Weibull shape iteration to 1e-9, the gamma's L-BFGS-B
// search of the shape to about 1e-6 (on a maximum so flat that the
// log-likelihood stays within 1e-10 of the reference's).
const Reference kReferences[] = {
    {"service times", "service_times.txt", false, SIMINPUT_FAMILY_GAMMA, -309.94893270038972,
     {0.0, 2.7272225157280054, 1.0 / 1.2674785664960795}, 2e-6},
    {"service times", "service_times.txt", false, SIMINPUT_FAMILY_WEIBULL, -311.67114031867737,
     {0.0, 1.7589137372517247, 1.0 / 2.423538796293093}, 1e-9},
    {"service times", "service_times.txt", false, SIMINPUT_FAMILY_LOGNORMAL, -317.0559021699388,
     {0.57185543375168624, 0.66663376881272784, 0.0}, 1e-14},
    {"service times", "service_times.txt", false, SIMINPUT_FAMILY_EXPONENTIAL, -353.25083030332218,
     {0.0, 0.46475069752705472}, 1e-14},
    {"violent crime", "statecrime_violent_rate.txt", false, SIMINPUT_FAMILY_GAMMA, -335.97402302291187,
     {0.0, 4.7270008478474601, 1.0 / 0.011487736506948596}, 2e-6},
    {"violent crime", "statecrime_violent_rate.txt", false, SIMINPUT_FAMILY_WEIBULL, -339.50772994874819,
     {0.0, 2.1064186728980259, 1.0 / 465.78275216962453}, 1e-9},
    {"violent crime", "statecrime_violent_rate.txt", false, SIMINPUT_FAMILY_LOGNORMAL, -335.00872720247219,
     {5.9102776984552063, 0.46747114267247036, 0.0}, 1e-14},
    {"violent crime", "statecrime_violent_rate.txt", false, SIMINPUT_FAMILY_EXPONENTIAL, -358.00807285878335,
     {0.0, 0.0024302378774016466}, 1e-14},
    {"theophylline above 0", "theoph_concentration.txt", true, SIMINPUT_FAMILY_GAMMA, -303.56867361139342,
     {0.0, 2.6324130350543333, 1.0 / 0.49449708804740983}, 2e-6},
    {"theophylline above 0", "theoph_concentration.txt", true, SIMINPUT_FAMILY_WEIBULL, -294.68967060827191,
     {0.0, 2.0634734099873704, 1.0 / 5.9612549829325543}, 1e-9},
    {"theophylline above 0", "theoph_concentration.txt", true, SIMINPUT_FAMILY_LOGNORMAL, -322.29788671007259,
     {1.470312513773862, 0.76418679399218115, 0.0}, 1e-14},
    {"theophylline above 0", "theoph_concentration.txt", true, SIMINPUT_FAMILY_EXPONENTIAL, -328.67013835561823,
     {0.0, 0.18784935398148997}, 1e-14},
};

TEST_F(LocationGiven, FitsAtZeroReachTheReferenceMaximum) {
    const int32_t method = SIMINPUT_METHOD_CML;
    for (const Reference& r : kReferences) {
        const std::vector<double> x = readSample(r.file, r.positiveOnly);
        ASSERT_GT(x.size(), 50u) << r.file;
        const int32_t n = static_cast<int32_t>(x.size());
        const int32_t cell = r.family == SIMINPUT_FAMILY_LOGNORMAL ? 2 : 0;
        double p[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        p[cell] = 0.0;
        const int32_t code = fitDist(&r.family, &method, &n, x.data(), p);
        int32_t detail = 0;
        EXPECT_EQ(::FitCodeKind(&r.family, &method, &code, &detail), SIMINPUT_CODE_SUCCESS)
            << r.label << " family " << r.family << " code " << code;
        EXPECT_TRUE(sameBits(p[cell], 0.0)) << r.label << " family " << r.family;
        const double l = logLikelihood(r.family, p, x);
        EXPECT_NEAR(l, r.logLikelihood, 1e-6) << r.label << " family " << r.family;
        EXPECT_GE(l, r.logLikelihood - 1e-6 * std::fabs(r.logLikelihood)) << r.label << " family " << r.family;
        const int32_t cells = r.family == SIMINPUT_FAMILY_EXPONENTIAL ? 2 : 3;
        for (int32_t j = 0; j < cells; ++j) {
            EXPECT_NEAR(p[j], r.params[j], r.relativeTolerance * std::fabs(r.params[j]))
                << r.label << " family " << r.family << " cell " << j;
        }
    }
}

// The bootstrap of a location-given fit refits every replicate at the
// caller's location: each refit succeeds, the location's standard error is 0
// (to the rounding of the mean of equal values) and its interval the location
// itself, while the other parameters vary.
TEST_F(LocationGiven, BootstrapRefitsAtTheGivenLocation) {
    using GofBootstrapFunction = int32_t(const int32_t*, const int32_t*, const int32_t*, const double*, const double*,
                                         const int32_t*, const int32_t*, const int32_t*, double*, double*, double*,
                                         double*);
    auto* gofBootstrap = testlib::exported<GofBootstrapFunction>("GofBootstrap");
    const std::vector<double> x = readSample("service_times.txt", false);
    const int32_t n = static_cast<int32_t>(x.size()), method = SIMINPUT_METHOD_CML;
    const int32_t replicates = 49, seed = 11, threads = 0;
    for (int32_t family : {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_FAMILY_GAMMA, SIMINPUT_FAMILY_WEIBULL,
                           SIMINPUT_FAMILY_LOGNORMAL}) {
        const int32_t cell = family == SIMINPUT_FAMILY_LOGNORMAL ? 2 : 0;
        const double location = 0.5 * x[0];
        double p[4] = {1.0, 1.0, 1.0, 1.0};
        p[cell] = location;
        ASSERT_GE(fitDist(&family, &method, &n, x.data(), p), 0) << family;
        double pvalues[3], se[4], lower[4], upper[4];
        EXPECT_EQ(gofBootstrap(&family, &method, &n, x.data(), p, &replicates, &seed, &threads, pvalues, se, lower,
                               upper),
                  replicates)
            << family;
        // The deviations of 49 equal values from their computed mean: 0 to
        // within its rounding.
        EXPECT_LE(se[cell], 1e-15 * location) << family;
        EXPECT_EQ(lower[cell], location) << family;
        EXPECT_EQ(upper[cell], location) << family;
        const int32_t other = cell == 0 ? 1 : 0;
        EXPECT_GT(se[other], 0.0) << family;
        EXPECT_TRUE(lower[other] < p[other] && p[other] < upper[other]) << family;
        for (double pv : {pvalues[0], pvalues[2]}) EXPECT_TRUE(pv > 0.0 && pv <= 1.0) << family;
    }
}

}  // namespace
}  // namespace siminput
