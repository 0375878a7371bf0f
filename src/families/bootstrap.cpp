// The parametric bootstrap of goodness of fit with estimated parameters
// (Stute, Gonzalez Manteiga and Presedo Quindimil 1993).  Replicates are
// handed out in runs of consecutive indices: the first replicate of a run
// makes its substream directly, each next one moves that engine on by one
// jump, so that a replicate's values never depend on which thread ran it.
#include "families/bootstrap.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <cmath>
#include <thread>
#include <vector>

#include "NumericLimits.h"
#include "core/sample.h"
#include "engine/streams.h"
#include "families/discrete_families.h"
#include "families/families.h"
#include "families/family_draws.h"
#include "families/family_table.h"

namespace siminput {

namespace {

// Replicates per run handed to a thread.
constexpr int32_t kRun = 16;

struct Replicate {
    bool ok = false;
    double stats[kGofStatistics] = {0.0, 0.0, 0.0};
    double params[kMaxFamilyParameters] = {0.0, 0.0, 0.0, 0.0};
};

struct Job {
    const FitPair& pair;
    const FamilyLaw& law;
    int32_t n;
    const double* params;
    int32_t replicates;
    uint32_t seed;
    std::vector<Replicate>& results;
};

// One replicate on its own engine: draw, sort, refit, and the statistics of
// the refit; any error leaves it failed.
void runReplicate(const Job& job, MersenneTwister engine, std::vector<double>& x, Replicate& result) {
    try {
        drawLaw(engine, job.law.code, job.params, job.n, x.data());
        if (std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) return;
        std::sort(x.begin(), x.end());
        double refit[kMaxFamilyParameters] = {0.0, 0.0, 0.0, 0.0};
        // A count fit reads the binomial's number of trials from its cells:
        // the refit keeps the law's.
        if (isCountFamily(job.law.code)) std::copy(job.params, job.params + job.law.parameterCount, refit);
        const int32_t code = job.pair.fit(&job.n, x.data(), refit);
        if (code < 0 || !usableParameters(&job.law, refit)) return;
        if (!gofStatsSorted(job.law, refit, job.n, x.data(), result.stats)) return;
        std::copy(refit, refit + kMaxFamilyParameters, result.params);
        result.ok = true;
    } catch (...) {
        result.ok = false;
    }
}

// Takes runs of replicates until none are left; false when it could not
// have its working sample (the whole bootstrap is then refused).
bool work(const Job& job, std::atomic<int32_t>& nextRun) noexcept {
    try {
        std::vector<double> x(job.n);
        for (;;) {
            const int64_t first = static_cast<int64_t>(nextRun.fetch_add(1)) * kRun;
            if (first >= job.replicates) return true;
            const int32_t end = static_cast<int32_t>(std::min<int64_t>(job.replicates, first + kRun));
            MersenneTwister substream = substreamEngine(job.seed, static_cast<int32_t>(first));
            for (int32_t r = static_cast<int32_t>(first); r < end; ++r) {
                if (r > first) substreamJumps(substream, 1);
                runReplicate(job, substream, x, job.results[r]);
            }
        }
    } catch (...) {
        return false;
    }
}

// The value at probability q of sorted values, linear between order
// statistics: v[h] + (h - floor h)(v[floor h + 1] - v[floor h]), h = (S - 1) q.
double percentile(const std::vector<double>& sorted, double q) {
    const double h = (sorted.size() - 1) * q;
    const std::size_t below = static_cast<std::size_t>(h);
    if (below + 1 >= sorted.size()) return sorted[below];
    return sorted[below] + (h - below) * (sorted[below + 1] - sorted[below]);
}

void summarise(const Job& job, const double* observed, BootstrapSummary& summary) {
    std::vector<const Replicate*> ok;
    for (const Replicate& r : job.results) {
        if (r.ok) ok.push_back(&r);
    }
    const int32_t S = static_cast<int32_t>(ok.size());
    summary.successes = S;
    for (int32_t k = 0; k < kGofStatistics; ++k) {
        int32_t atLeast = 0;
        for (const Replicate* r : ok) {
            if (r->stats[k] >= observed[k]) ++atLeast;
        }
        summary.pvalues[k] = (1.0 + atLeast) / (1.0 + S);
    }
    for (int32_t j = 0; j < kMaxFamilyParameters; ++j) {
        summary.se[j] = summary.lower[j] = summary.upper[j] = kNaN;
        if (j >= job.law.parameterCount || S == 0) continue;
        std::vector<double> values;
        for (const Replicate* r : ok) values.push_back(r->params[j]);
        if (S > 1) {
            double sum = 0.0;
            for (double v : values) sum += v;
            const double mean = sum / S;
            double squares = 0.0;
            for (double v : values) squares += (v - mean) * (v - mean);
            summary.se[j] = std::sqrt(squares / (S - 1));
        }
        std::sort(values.begin(), values.end());
        summary.lower[j] = percentile(values, 0.025);
        summary.upper[j] = percentile(values, 0.975);
    }
}

}  // namespace

bool gofBootstrap(int32_t family, int32_t method, int32_t n, const double* sample, const double* params,
                  int32_t replicates, int32_t seed, int32_t threads, BootstrapSummary& summary) {
    const FitPair* pair = fitPair(family, method);
    if (pair == nullptr || n > kMaxSampleSize || n < pair->minimumSize || replicates < 1 || threads < 0) return false;
    const FamilyLaw& law = *familyLaw(family);
    if (!usableParameters(&law, params)) return false;
    std::vector<double> sorted(sample, sample + n);
    if (std::any_of(sorted.begin(), sorted.end(), [](double v) { return std::isnan(v); })) return false;
    std::sort(sorted.begin(), sorted.end());
    double observed[kGofStatistics];
    if (!gofStatsSorted(law, params, n, sorted.data(), observed)) return false;

    std::vector<Replicate> results(replicates);
    const Job job{*pair, law, n, params, replicates, static_cast<uint32_t>(seed), results};
    const int32_t runs = static_cast<int32_t>((static_cast<int64_t>(replicates) + kRun - 1) / kRun);
    int32_t workers = threads > 0 ? threads : static_cast<int32_t>(std::thread::hardware_concurrency());
    workers = std::max(1, std::min(workers, runs));

    // This thread works too; a helper that cannot be started leaves its
    // share to the others.
    std::atomic<int32_t> nextRun{0};
    std::atomic<bool> failed{false};
    const auto worker = [&] {
        if (!work(job, nextRun)) failed = true;
    };
    std::vector<std::thread> helpers;
    for (int32_t t = 1; t < workers; ++t) {
        try {
            helpers.emplace_back(worker);
        } catch (...) {
            break;
        }
    }
    worker();
    for (std::thread& helper : helpers) helper.join();
    if (failed) throw std::bad_alloc();

    summarise(job, observed, summary);
    // A count family has one statistic, the chi-square.
    if (isCountFamily(family)) summary.pvalues[1] = summary.pvalues[2] = kNaN;
    return true;
}

}  // namespace siminput
