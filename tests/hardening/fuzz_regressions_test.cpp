// Inputs the fuzz targets found, replayed through the same harness code
// (the family files compiled without their libFuzzer entry point), and the
// faults they showed pinned down as plain calls.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#define SIMINPUT_FUZZ_NO_ENTRY
#include "fuzz/discrete_fuzz.cpp"
#include "fuzz/distribution_fuzz.cpp"
#include "fuzz/engine_fuzz.cpp"
#include "fuzz/estimators_fuzz.cpp"
#include "fuzz/fits_basic_fuzz.cpp"
#include "fuzz/fits_beta_jb_fuzz.cpp"
#include "fuzz/fits_ln_ju_fuzz.cpp"
#include "fuzz/goodness_fuzz.cpp"
#include "fuzz/loglik_fuzz.cpp"
#include "fuzz/operations_fuzz.cpp"
#include "fuzz/report_fuzz.cpp"
#include "siminput.h"

namespace siminput::fuzz {
namespace {

struct Found {
    std::string name;
    std::function<void(const uint8_t*, std::size_t)> run;
    std::vector<uint8_t> bytes;
};

void PrintTo(const Found& found, std::ostream* os) { *os << found.name; }

const std::vector<Found>& found() {
    static const std::vector<Found> kFound = {
        // PoiAMT on raw tables with lambda = DBL_MAX and a negative `last`:
        // the tail search summed -inf terms for 2^31 steps before it ended.
        {"PoiAMTNegativeLastTail", discrete_family::run, {
     0xd5, 0xd5, 0x6a, 0xd5, 0x6a, 0xbc, 0x70, 0x02, 0xbc, 0xff, 0xe7, 0xd5, 0xd5, 0x6a, 0x8f, 0x95,
     0x95, 0x42, 0x02, 0xbc, 0xff, 0xed, 0xfc, 0xbc, 0xbc, 0xff, 0xe7, 0x8f, 0x95, 0x95, 0x70, 0xff,
     0x02, 0xbc, 0xff, 0xed, 0xfc, 0xbc, 0xbc, 0xff, 0xe7, 0x8f, 0x95, 0x95, 0x70, 0xff, 0xe7, 0xfc,
     0xe7, 0x2a, 0x27, 0xbc, 0xff, 0xe7, 0xfc, 0xbc, 0xbc, 0xff, 0xe7, 0xd5, 0xd5, 0x6a, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xbc, 0xd5, 0x01, 0x00, 0x02, 0x70, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xff, 0xe7, 0xfc, 0xbc, 0xbc,
     0xff, 0xe7, 0xd5, 0xd5, 0x6a, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0x70, 0x42, 0x02, 0xbc, 0xff, 0xed, 0xfc, 0xbc, 0xbc, 0xff, 0xe7, 0x8f, 0x95,
     0x95, 0x70, 0xff, 0xe7, 0xfc, 0xe7, 0x2a, 0x27, 0xbc, 0xff, 0xe7, 0xfc, 0xbc, 0xbc, 0xff, 0xe7,
     0xd5, 0xd5, 0x6a, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0x42, 0x02, 0xbc, 0xff, 0xed,
     0xfc, 0xbc, 0xbc, 0xff, 0xe7, 0x8f, 0x95, 0x95, 0x70, 0xff, 0xe7, 0xfc, 0xe7, 0x2a, 0x27, 0xbc,
     0xff, 0xe7, 0xfc, 0xbc, 0xbc, 0xff, 0xe7, 0xd5, 0xd5, 0x6a, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9, 0xf9,
     0xf9, 0xf9,
        }},
        // BetaAc(0.49, 1e-300, 0.0019) rounds to 1 + 5.5e-14.
        {"BetaAcTinyShapes", distribution_family::run, {
     0x7d, 0x7d, 0x7d, 0xf5, 0x7d, 0x7d, 0x7d,
        }},
        // BetaAc(1e-300, 0.00375, 8.7e294): 19.9 before the Stirling prefactor.
        {"BetaAcHugeSecondShape", distribution_family::run, {
     0x64, 0x7d, 0x3b, 0xf6, 0x00, 0x01, 0xaa, 0x2f, 0x79, 0x21, 0x79, 0x2b, 0x2b, 0x7d, 0x79, 0xf6,
        }},
        // BetaAc(2^-367, 5, 9.3e111): -4.5e172 before the gamma limit.
        {"BetaAcFractionOnOneMinusX", distribution_family::run, {
     0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x07, 0x50, 0x00, 0x00, 0x60, 0x20, 0x00,
     0x54, 0xa3, 0xf8, 0x2e, 0x57, 0xa3,
        }},
        // BetaAc(4.4e-305, 9.4e-97, 2704) is 1 + 1.5e-12, the written
        // prefactor's rounding at that shape.
        {"BetaAcPrefactorRounding", distribution_family::run, {
     0x41, 0x41, 0x41, 0x7e, 0x9c, 0x81, 0xbe, 0xbe, 0x00, 0x00, 0x00, 0x00, 0x41, 0x41, 0xff, 0xff,
     0xff, 0x2b, 0x26, 0x41, 0x2a, 0x41, 0x41, 0x00, 0x00, 0x00, 0x1b, 0x41, 0x41, 0x41,
        }},
        // ChiAc(1.0844e16, 1.0844e16): -256053 before the Stirling quadrature.
        {"ChiAcHugeDegrees", distribution_family::run, {
     0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x43,
     0x43, 0x43, 0xf5, 0xf5, 0x5d, 0x7d, 0x3b, 0xf6, 0xaa, 0x00, 0x2f, 0x01, 0x00, 0x2b, 0x21,
        }},
        // sortdll with an empty range on an array of no cells.
        {"SortdllEmptyRangeNoCells", operations_family::run, {}},
    };
    return kFound;
}

class FuzzRegression : public ::testing::TestWithParam<Found> {};

// Each input runs through its family's harness, whose promises end the
// process when broken; reaching the end is the test.
TEST_P(FuzzRegression, RunsThroughItsHarness) {
    const Found& f = GetParam();
    f.run(f.bytes.data(), f.bytes.size());
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, ::testing::ValuesIn(found()),
                         [](const ::testing::TestParamInfo<Found>& info) { return info.param.name; });

// Every family's harness on the empty input: every count 0, every value 0.
TEST(FuzzHarness, EveryFamilyTakesTheEmptyInput) {
    const std::vector<std::function<void(const uint8_t*, std::size_t)>> families = {
        engine_family::run,     discrete_family::run,  distribution_family::run, goodness_family::run,
        loglik_family::run,     estimators_family::run, fits_basic_family::run,  fits_beta_jb_family::run,
        fits_ln_ju_family::run, operations_family::run, report_family::run};
    for (const auto& run : families) run(nullptr, 0);
}

// The report's harness on fixed pseudo-random inputs: options, locations and
// lists of fits in and out of range, every reader in and out of range.
TEST(FuzzHarness, ReportTakesRandomInputs) {
    std::mt19937 bytes(20261213);
    for (int input = 0; input < 300; ++input) {
        std::vector<uint8_t> data(bytes() % 400);
        for (uint8_t& b : data) b = static_cast<uint8_t>(bytes());
        report_family::run(data.data(), data.size());
    }
}

// The PoiAMT stall as a plain call: tables not built for the mean, whose tail
// terms are negative, end as a large-mean variate (INT32_MAX here) at once.
TEST(FuzzRegressionCalls, PoiAMTTailWithNegativeTermsEnds) {
    const double lambda = DBL_MAX;
    const int32_t n = 1;
    const int32_t alias[2] = {0, 1};
    const double Q[2] = {0.0, 0.0};
    const double total = -1.0, last = -1.0;
    EXPECT_EQ(PoiAMT(&lambda, alias, Q, &n, &total, &last), INT32_MAX);
    const double lambda2 = 50.0;
    const int32_t count = PoiAMT(&lambda2, alias, Q, &n, &total, &last);
    EXPECT_GE(count, 0);
}

// Found by the distribution target: ln Gamma of a large shape swallowed
// ln Gamma of the other in the beta prefactor (BetaAc came out near 19.9 with
// shapes 0.0037 and 6.4e294, near 1e300 for a first shape of 1e-300), and
// ln Gamma of a chi-square shape near 5e15 cancelled against the
// quadrature's other terms (ChiAc gave -256053 and 6460).
TEST(FuzzRegressionCalls, HugeShapesGiveTheProbability) {
    const double x = 0x1.56e1fc2f8f359p-997, a = 0x1.ecp-9, b = 0x1.b2b7921792faap+979;
    EXPECT_NEAR(BetaAc(&x, &a, &b), 0.959259583314354, 1e-13);
    const double tiny = 1e-300, huge = 1.1899378695107116e103;
    EXPECT_NEAR(BetaAc(&tiny, &tiny, &huge), 1.0, 1e-13);  // exp of a prefactor near -690
    // Second shapes of 8000 and 131072 already carried 7e-11 of rounding.
    const double x1 = 1e-300, a1 = 4.7272854324792757e-125, b1 = 8000.0;
    EXPECT_NEAR(BetaAc(&x1, &a1, &b1), 1.0, 1e-13);
    const double x2 = 4.7783097267364807e-299, a2 = 7.2911220195563975e-304, b2 = 131072.12078475207;
    EXPECT_NEAR(BetaAc(&x2, &a2, &b2), 1.0, 1e-13);
    // A second shape of 9.3e111 beside 5: the continued fraction worked on
    // 1 - x = 1 and gave -4.5e172.
    const double x3 = 0x1p-367, a3 = 5.0, b3 = 9.310371983781606e111;
    EXPECT_NEAR(BetaAc(&x3, &a3, &b3), 0.999999998448190376, 1e-14);
    const double k = 10843961455707782.0, below = 10843961412703984.0;
    EXPECT_NEAR(ChiAc(&k, &k), 0.500000001805967, 1e-13);
    EXPECT_NEAR(ChiAc(&below, &k), 0.385139462775503, 1e-13);
}

}  // namespace
}  // namespace siminput::fuzz
