// The parametric bootstrap of goodness of fit with estimated parameters
// (Stute, Gonzalez Manteiga and Presedo Quindimil 1993).  A jump to a
// substream costs as much as many a refit, and every fit of a sample asks for
// the same substreams of the same seed: the engines that start the first
// substreams of the last seed are kept between bootstraps, and made, when
// missing, in contiguous blocks (one jump each past a block's first) by all
// the threads before the replicates start; those replicates are then handed
// out one at a time.  Replicates past the kept ones are handed out in runs of
// consecutive indices: the first replicate of a run makes its substream
// directly, each next one moves that engine on by one jump.  Either way a
// replicate's values never depend on which thread ran it.
#include "families/bootstrap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "NumericLimits.h"
#include "core/sample.h"
#include "engine/streams.h"
#include "families/discrete_families.h"
#include "families/families.h"
#include "families/family_draws.h"
#include "families/family_table.h"
#include "siminput.h"

namespace siminput {

namespace {

// Replicates per run handed to a thread.
constexpr int32_t kRun = 16;

// The most substream engines kept (about 5 kB each).
constexpr int32_t kKeptSubstreams = 2048;

using Engines = std::vector<MersenneTwister>;

// The engines that start substreams 0, 1, ... of the last seed asked for.
struct KeptSubstreams {
    std::mutex lock;
    uint32_t seed = 0;
    std::shared_ptr<const Engines> engines;
};

KeptSubstreams& keptSubstreams() {
    static KeptSubstreams kept;
    return kept;
}

// Runs body(t) for t = 0 ... workers - 1, t = 0 on this thread; a helper that
// cannot be started leaves its share to this one.
template <class Body>
void onThreads(int32_t workers, const Body& body) {
    std::vector<std::thread> helpers;
    int32_t started = 1;
    for (; started < workers; ++started) {
        try {
            helpers.emplace_back(body, started);
        } catch (...) {
            break;
        }
    }
    body(0);
    for (int32_t t = started; t < workers; ++t) body(t);
    for (std::thread& helper : helpers) helper.join();
}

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
    double resolution;  // > 0: drawn values rounded to its multiples
    std::vector<Replicate>& results;
};

// The nearest multiple of h (> 0): the value as a sample recorded to that
// resolution holds it.
double recorded(double x, double h) { return std::round(x / h) * h; }

// One replicate on its own engine: draw, sort, refit, and the statistics of
// the refit; any error leaves it failed.
void runReplicate(const Job& job, MersenneTwister engine, std::vector<double>& x, Replicate& result) {
    try {
        drawLaw(engine, job.law.code, job.params, job.n, x.data());
        if (std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) return;
        if (job.resolution > 0.0) {
            for (double& v : x) v = recorded(v, job.resolution);
        }
        std::sort(x.begin(), x.end());
        double refit[kMaxFamilyParameters] = {0.0, 0.0, 0.0, 0.0};
        // A count fit reads the binomial's number of trials from its cells,
        // a location-given fit its location: the refit keeps the law's.
        if (isCountFamily(job.law.code) || (job.pair.flags & SIMINPUT_FIT_LOCATION_GIVEN) != 0) {
            std::copy(job.params, job.params + job.law.parameterCount, refit);
        }
        const int32_t code = job.pair.fit(&job.n, x.data(), refit);
        if (code < 0 || !usableParameters(&job.law, refit)) return;
        if (!gofStatsSorted(job.law, refit, job.n, x.data(), result.stats)) return;
        std::copy(refit, refit + kMaxFamilyParameters, result.params);
        result.ok = true;
    } catch (...) {
        result.ok = false;
    }
}

// The engines that start substreams 0 ... count - 1 of `seed`, count at most
// kKeptSubstreams: those kept, and the missing ones made in `workers`
// contiguous blocks, then kept.
std::shared_ptr<const Engines> substreamStarts(uint32_t seed, int32_t count, int32_t workers) {
    KeptSubstreams& kept = keptSubstreams();
    std::shared_ptr<const Engines> known;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.seed == seed) known = kept.engines;
    }
    const int32_t have = known ? static_cast<int32_t>(known->size()) : 0;
    if (have >= count) return known;
    auto engines = std::make_shared<Engines>();
    engines->reserve(count);
    if (known) engines->assign(known->begin(), known->end());
    engines->resize(count, MersenneTwister(seed));
    const int32_t missing = count - have;
    const int32_t blocks = std::max(1, std::min(workers, missing));
    onThreads(blocks, [&](int32_t b) {
        const int32_t first = have + static_cast<int32_t>(static_cast<int64_t>(missing) * b / blocks);
        const int32_t end = have + static_cast<int32_t>(static_cast<int64_t>(missing) * (b + 1) / blocks);
        if (first >= end) return;
        Engines& e = *engines;
        if (first == have && have > 0) {
            e[first] = e[first - 1];
            substreamJumps(e[first], 1);
        } else {
            e[first] = substreamEngine(seed, first);
        }
        for (int32_t r = first + 1; r < end; ++r) {
            e[r] = e[r - 1];
            substreamJumps(e[r], 1);
        }
    });
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.seed != seed || !kept.engines || kept.engines->size() < engines->size()) {
        kept.seed = seed;
        kept.engines = engines;
    }
    return engines;
}

// Takes replicates until none are left: one at a time while they have kept
// starts (a slow refit then never leaves one thread with a long run while
// the others wait), in runs past them.  False when it could not have its
// working sample (the whole bootstrap is then refused).
bool work(const Job& job, const Engines& starts, std::atomic<int32_t>& nextTask) noexcept {
    try {
        std::vector<double> x(job.n);
        const int64_t kept = static_cast<int64_t>(starts.size());
        for (;;) {
            const int64_t task = nextTask.fetch_add(1);
            const int64_t first = task < kept ? task : kept + (task - kept) * kRun;
            if (first >= job.replicates) return true;
            if (first < kept) {
                runReplicate(job, starts[first], x, job.results[first]);
                continue;
            }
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
        const bool constant = std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; });
        if (S > 1 && constant) {
            summary.se[j] = 0.0;  // a parameter every refit keeps (the binomial's N): no rounding in its mean
        } else if (S > 1) {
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

void forgetSubstreams() {
    KeptSubstreams& kept = keptSubstreams();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.engines.reset();
}

bool gofBootstrap(int32_t family, int32_t method, int32_t n, const double* sample, const double* params,
                  int32_t replicates, int32_t seed, int32_t threads, BootstrapSummary& summary) {
    return gofBootstrap(family, method, n, sample, params, replicates, seed, threads, summary, BootstrapRequest());
}

bool gofBootstrap(int32_t family, int32_t method, int32_t n, const double* sample, const double* params,
                  int32_t replicates, int32_t seed, int32_t threads, BootstrapSummary& summary,
                  const BootstrapRequest& request) {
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
    if (!(request.resolution >= 0.0) || std::isinf(request.resolution)) return false;
    const Job job{*pair, law, n, params, replicates, static_cast<uint32_t>(seed), request.resolution, results};
    int32_t workers = threads > 0 ? threads : static_cast<int32_t>(std::thread::hardware_concurrency());
    workers = std::max(1, std::min(workers, replicates));

    const std::shared_ptr<const Engines> starts =
        substreamStarts(job.seed, std::min(replicates, kKeptSubstreams), workers);
    std::atomic<int32_t> nextTask{0};
    std::atomic<bool> failed{false};
    onThreads(workers, [&](int32_t) {
        if (!work(job, *starts, nextTask)) failed = true;
    });
    if (failed) throw std::bad_alloc();

    summarise(job, observed, summary);
    if (request.sets != nullptr) {
        request.sets->clear();
        for (const Replicate& r : results) {
            if (!r.ok) continue;
            for (int32_t j = 0; j < kMaxFamilyParameters; ++j) {
                request.sets->push_back(j < law.parameterCount ? r.params[j] : kNaN);
            }
        }
    }
    // A count family has one statistic, the chi-square.
    if (isCountFamily(family)) summary.pvalues[1] = summary.pvalues[2] = kNaN;
    return true;
}

}  // namespace siminput
