// The 21 distribution-function, goodness-of-fit and log-likelihood exports
// called as a host calls them: looked up by name in the shared library, every
// argument by address, results compared with the internal routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "NumericLimits.h"
#include "distributions/family_functions.h"
#include "distributions/goodness_of_fit.h"
#include "../support/library.h"
#include "siminput.h"

namespace siminput {
namespace {

// The fixture gives each test the shared library, loaded so exports can be found by name.
class DistributionExports : public testlib::LoadedLibrary {};

// exported<decltype(Name)>("Name"): the export typed as the public header
// declares it.
using testlib::exported;

// These 21 names must all resolve; a missing symbol fails with its name in the message.
TEST_F(DistributionExports, AllNamesAreExported) {
    const char* names[] = {"BetaAc", "ChiAc",  "GammaAc", "JohUAc", "TriAc",   "WeibullAc", "DensityGam",
                           "KolSmir", "Kolm",  "AndDarAc", "CM",    "LLBet",   "LLExp",     "LLGam",
                           "LLNor",  "LLTri",  "LLUni",   "LLWei",  "LogVJoB", "LogVJoU",   "LogVLN"};
    // A null address means the library has no symbol of that name.
    for (const char* name : names) EXPECT_NE(exported<void>(name), nullptr) << name;
}

TEST_F(DistributionExports, DistributionFunctions) {
    // decltype of the public header's declaration fixes the pointer's type, so each call below
    // must pass every argument by address as a host does.
    auto* BetaAcFn = exported<decltype(BetaAc)>("BetaAc");
    auto* ChiAcFn = exported<decltype(ChiAc)>("ChiAc");
    auto* GammaAcFn = exported<decltype(GammaAc)>("GammaAc");
    auto* JohUAcFn = exported<decltype(JohUAc)>("JohUAc");
    auto* TriAcFn = exported<decltype(TriAc)>("TriAc");
    auto* WeibullAcFn = exported<decltype(WeibullAc)>("WeibullAc");
    auto* DensityGamFn = exported<decltype(DensityGam)>("DensityGam");
    // Stops the test before any null pointer could be called.
    ASSERT_TRUE(BetaAcFn && ChiAcFn && GammaAcFn && JohUAcFn && TriAcFn && WeibullAcFn && DensityGamFn);

    const double x = 0.3, a = 2.5, b = 4.0, c = 1.0;
    // Exact equality: each export must read its arguments through the pointers and return the
    // internal routine's result bit for bit.
    EXPECT_EQ(BetaAcFn(&x, &a, &b), betaAc(x, a, b));
    // Here x = 4 with 2.5 degrees of freedom.
    EXPECT_EQ(ChiAcFn(&b, &a), chiAc(b, a));
    EXPECT_EQ(GammaAcFn(&b, &a, &c), gammaAc(b, a, c));
    EXPECT_EQ(JohUAcFn(&x, &c, &a), johUAc(x, c, a));
    const double lo = 0.0, hi = 4.0;
    EXPECT_EQ(TriAcFn(&a, &lo, &hi, &c), triAc(a, lo, hi, c));
    // The Weibull call takes x = 4, shape 2.5 and rate 0.3.
    EXPECT_EQ(WeibullAcFn(&b, &a, &x), weibullAc(b, a, x));
    EXPECT_EQ(DensityGamFn(&b, &a, &c), densityGam(b, a, c));

    // Parameters outside the domain give 0, not an error.
    const double zero = 0.0, nan = kNaN;
    // A zero shape clips to 0, while a NaN x still comes back as NaN.
    EXPECT_EQ(BetaAcFn(&x, &zero, &b), 0.0);
    EXPECT_EQ(GammaAcFn(&b, &zero, &c), 0.0);
    EXPECT_TRUE(std::isnan(GammaAcFn(&nan, &a, &c)));
}

TEST_F(DistributionExports, GoodnessOfFit) {
    auto* KolSmirFn = exported<decltype(KolSmir)>("KolSmir");
    auto* KolmFn = exported<decltype(Kolm)>("Kolm");
    auto* AndDarAcFn = exported<decltype(AndDarAc)>("AndDarAc");
    auto* CMFn = exported<decltype(CM)>("CM");
    ASSERT_TRUE(KolSmirFn && KolmFn && AndDarAcFn && CMFn);

    const int32_t n = 4;
    const double F[] = {0.1, 0.4, 0.5, 0.95};
    // A null pointer in the second place shows that slot is never dereferenced.
    EXPECT_EQ(KolSmirFn(&n, nullptr, F), kolSmir(n, F));  // the second argument is never read
    EXPECT_EQ(CMFn(&n, F), cramerVonMises(n, F));
    const double d = 0.274, z = 1.0;
    const int32_t ten = 10;
    // Matches the exact value for d = 0.274 and n = 10 from the Kolmogorov reference table.
    EXPECT_EQ(KolmFn(&d, &ten), 0.6284796154565043);
    EXPECT_EQ(AndDarAcFn(&ten, &z), andDarAc(ten, z));
    const int32_t zero = 0;
    // A zero count returns NaN without reading the null arrays.
    EXPECT_TRUE(std::isnan(KolSmirFn(&zero, nullptr, nullptr)));
    EXPECT_TRUE(std::isnan(CMFn(&zero, nullptr)));
    EXPECT_TRUE(std::isnan(AndDarAcFn(&zero, &z)));
}

TEST_F(DistributionExports, LogLikelihoods) {
    auto* LLBetFn = exported<decltype(LLBet)>("LLBet");
    auto* LLExpFn = exported<decltype(LLExp)>("LLExp");
    auto* LLGamFn = exported<decltype(LLGam)>("LLGam");
    auto* LLNorFn = exported<decltype(LLNor)>("LLNor");
    auto* LLTriFn = exported<decltype(LLTri)>("LLTri");
    auto* LLUniFn = exported<decltype(LLUni)>("LLUni");
    auto* LLWeiFn = exported<decltype(LLWei)>("LLWei");
    auto* LogVJoBFn = exported<decltype(LogVJoB)>("LogVJoB");
    auto* LogVJoUFn = exported<decltype(LogVJoU)>("LogVJoU");
    auto* LogVLNFn = exported<decltype(LogVLN)>("LogVLN");
    ASSERT_TRUE(LLBetFn && LLExpFn && LLGamFn && LLNorFn && LLTriFn && LLUniFn && LLWeiFn && LogVJoBFn &&
                LogVJoUFn && LogVLNFn);

    const int32_t n = 4;
    const double x[] = {0.15, 0.4, 0.55, 0.8};
    // The four values double as parameters of every family, placed so each likelihood has valid
    // arguments except LLTri.
    const double p0 = 0.05, p1 = 1.5, p2 = 2.0, p3 = 0.9;
    EXPECT_EQ(LLBetFn(&n, x, &p1, &p2), llBet(n, x, p1, p2));
    EXPECT_EQ(LLExpFn(&n, x, &p0, &p1), llExp(n, x, p0, p1));
    EXPECT_EQ(LLGamFn(&n, x, &p0, &p1, &p2), llGam(n, x, p0, p1, p2));
    EXPECT_EQ(LLNorFn(&n, x, &p3, &p2), llNor(n, x, p3, p2));
    // LLTri takes minimum 0.05, maximum 0.9 and mode 1.5, so the mode lies outside the range and
    // the sentinel comes back.
    EXPECT_EQ(LLTriFn(&n, x, &p0, &p3, &p1), INVALID_LL);  // mode beyond the maximum
    EXPECT_EQ(LLUniFn(&n, x, &p0, &p3), llUni(n, x, p0, p3));
    EXPECT_EQ(LLWeiFn(&n, x, &p0, &p1, &p2), llWei(n, x, p0, p1, p2));
    EXPECT_EQ(LogVJoBFn(&n, x, &p0, &p1, &p0, &p3), logVJoB(n, x, p0, p1, p0, p3));
    EXPECT_EQ(LogVJoUFn(&n, x, &p0, &p1, &p3, &p2), logVJoU(n, x, p0, p1, p3, p2));
    EXPECT_EQ(LogVLNFn(&n, x, &p0, &p1, &p0), logVLN(n, x, p0, p1, p0));

    // LLBet is the beta likelihood, not the normal one.
    EXPECT_NE(LLBetFn(&n, x, &p1, &p2), LLNorFn(&n, x, &p1, &p2));

    const int32_t zero = 0;
    // For these two, an empty sample sums no terms and gives 0, not NaN, and the null sample is
    // not read.
    EXPECT_EQ(LogVJoBFn(&zero, nullptr, &p0, &p1, &p0, &p3), 0.0);
    EXPECT_EQ(LogVLNFn(&zero, nullptr, &p0, &p1, &p0), 0.0);
}

}  // namespace
}  // namespace siminput
