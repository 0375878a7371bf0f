// The engines that start the substreams are kept from one bootstrap to the
// next: whatever bootstraps ran before in the process (other seeds, fewer
// or more replicates, other thread counts), a bootstrap gives the bits it
// gives on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "families/bootstrap.h"
#include "families/family_table.h"
#include "siminput.h"

namespace siminput {
namespace {

struct Call {
    int32_t seed, replicates, threads;
};

bool sameBits(const BootstrapSummary& a, const BootstrapSummary& b) {
    return a.successes == b.successes && std::memcmp(a.pvalues, b.pvalues, sizeof a.pvalues) == 0 &&
           std::memcmp(a.se, b.se, sizeof a.se) == 0 && std::memcmp(a.lower, b.lower, sizeof a.lower) == 0 &&
           std::memcmp(a.upper, b.upper, sizeof a.upper) == 0;
}

TEST(KeptSubstreams, LeaveEveryBootstrapAsItIsAlone) {
    // A normal sample of 30 and its ML fit, refitted cheaply.
    std::vector<double> x(30);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 10.0 + 3.0 * std::sin(1.7 * static_cast<double>(i) + 0.3);
    std::sort(x.begin(), x.end());
    const int32_t family = SIMINPUT_FAMILY_NORMAL, method = SIMINPUT_METHOD_CVM, n = 30;
    double fitted[4] = {0.0, 0.0, 0.0, 0.0};
    ASSERT_GE(fitPair(family, method)->fit(&n, x.data(), fitted), 0);
    const auto run = [&](const Call& r) {
        BootstrapSummary s{};
        EXPECT_TRUE(gofBootstrap(family, method, n, x.data(), fitted, r.replicates, r.seed, r.threads, s));
        return s;
    };
    const auto alone = [&](const Call& r) {
        forgetSubstreams();
        return run(r);
    };

    // Each history runs before the last bootstrap, which must match its
    // bits alone: kept engines of another seed, a prefix of those kept, and
    // kept ones extended (on one thread or in several blocks).
    struct History {
        const char* name;
        std::vector<Call> before;
        Call last;
    };
    const std::vector<History> histories = {
        {"another seed kept", {{7, 60, 2}}, {8, 40, 2}},
        {"a prefix of those kept", {{7, 60, 2}}, {7, 23, 3}},
        {"extended on one thread", {{7, 17, 1}}, {7, 50, 1}},
        {"extended in blocks", {{7, 17, 2}}, {7, 61, 3}},
        {"extended after a longer one of another seed", {{7, 90, 2}, {8, 5, 1}}, {7, 40, 2}},
        {"a negative seed", {{-3, 30, 2}}, {-3, 45, 2}},
    };
    for (const History& h : histories) {
        SCOPED_TRACE(h.name);
        const BootstrapSummary expected = alone(h.last);
        forgetSubstreams();
        for (const Call& r : h.before) run(r);
        EXPECT_TRUE(sameBits(run(h.last), expected));
    }
}

}  // namespace
}  // namespace siminput
