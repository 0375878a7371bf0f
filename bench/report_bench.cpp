// The whole fit report of a sample against the same work done fit by fit
// through the exports, as the tool did before the report existed: every fit
// of the default set by FitDist, FitLimit on the judged ones, the
// log-likelihood and the statistics of each, and one GofBootstrap per
// distinct law.  Samples of 200 and 5000 values from a gamma law with a
// location; the bootstrap with 0 and 99 replicates.  The ratio of the two
// (report / by hand) is printed at the end: at most 1 means the report is no
// slower than the tool's former path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "engine/variates.h"
#include "fit_bench_support.h"
#include "siminput.h"

namespace {

constexpr int32_t kSeed = 1;

std::vector<double> sampleOf(int32_t n) {
    const siminput::OwnedArray<double> x =
        fitbench::sortedDraws(n, [] { return 0.3 + siminput::Gamma(2.5, 0.8)(siminput::sharedEngine); });
    return std::vector<double>(x.data(), x.data() + n);
}

// The fits the report runs by default on a positive sample, in its order.
std::vector<std::pair<int32_t, int32_t>> defaultFits() {
    std::vector<std::pair<int32_t, int32_t>> fits;
    for (int32_t i = 0; i < FitCount(); ++i) {
        int32_t family = 0, method = 0, minimum = 0, estimated = 0, flags = 0, kind = 0, cells = 0, location = 0;
        FitInfo(&i, &family, &method, &minimum, &estimated, &flags);
        int32_t index = 0;
        for (; index < FamilyCount(); ++index) {
            int32_t code = 0;
            FamilyInfo(&index, &code, &cells, &kind, &location);
            if (code == family) break;
        }
        if ((flags & SIMINPUT_FIT_DEFAULT) != 0 && kind == SIMINPUT_KIND_CONTINUOUS) fits.emplace_back(family, method);
    }
    return fits;
}

void report(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<double> x = sampleOf(n);
    int32_t options[SIMINPUT_REPORT_OPTIONS] = {SIMINPUT_RANK_AIC, static_cast<int32_t>(state.range(1)), kSeed, 0,
                                                SIMINPUT_LOCATION_AUTO, SIMINPUT_KIND_CONTINUOUS,
                                                SIMINPUT_ROUNDING_FIND, 0};
    const double location = 0.0;
    const int32_t none = 0;
    for (auto _ : state) {
        int32_t handle = ReportNew(&n, x.data(), options, &location, &none, nullptr);
        benchmark::DoNotOptimize(handle);
        ReportFree(&handle);
    }
}

// The same fits, limits, measures and bootstraps through the exports.
void byHand(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t requested = static_cast<int32_t>(state.range(1));
    const std::vector<double> x = sampleOf(n);
    const std::vector<std::pair<int32_t, int32_t>> fits = defaultFits();
    for (auto _ : state) {
        std::vector<std::vector<double>> laws;
        std::vector<std::pair<int32_t, int32_t>> lawFits;
        for (const auto& [family, method] : fits) {
            double p[SIMINPUT_MAX_PARAMS] = {0.0, 0.0, 0.0, 0.0};  // a location-given fit reads 0
            if (FitDist(&family, &method, &n, x.data(), p) < 0) continue;
            double limit[SIMINPUT_MAX_PARAMS];
            if (method == SIMINPUT_METHOD_ML || method == SIMINPUT_METHOD_SPACING) {
                benchmark::DoNotOptimize(FitLimit(&family, &method, &n, x.data(), p, limit));
            }
            double logLikelihood = 0.0;
            for (double v : x) logLikelihood += LogPdfDist(&family, p, &v);
            double stats[3];
            GofStats(&family, p, &n, x.data(), stats);
            benchmark::DoNotOptimize(logLikelihood);
            std::vector<double> law{double(family), p[0], p[1], p[2], p[3]};
            bool seen = false;
            for (const std::vector<double>& other : laws) {
                seen = seen || std::memcmp(other.data(), law.data(), sizeof(double) * law.size()) == 0;
            }
            if (seen) continue;
            laws.push_back(law);
            lawFits.emplace_back(family, method);
        }
        if (requested < 1) continue;
        for (std::size_t l = 0; l < laws.size(); ++l) {
            const int32_t family = lawFits[l].first, method = lawFits[l].second;
            int32_t replicates = GofReplicates(&family, &method, &n, &requested);
            const int32_t threads = 0;
            double pvalues[3], se[4], lower[4], upper[4];
            benchmark::DoNotOptimize(GofBootstrap(&family, &method, &n, x.data(), laws[l].data() + 1, &replicates,
                                                  &kSeed, &threads, pvalues, se, lower, upper));
        }
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({200, 0})->Args({200, 99})->Args({5000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(report)->Apply(sizes);
BENCHMARK(byHand)->Apply(sizes);

// Prints report / by hand for each size beside the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::size_t slash = name.find('/');
            times_[name.substr(0, slash)][name.substr(slash)] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [args, time] : times_["report"]) {
            const auto other = times_["byHand"].find(args);
            if (other == times_["byHand"].end()) continue;
            std::printf("ratio report/by hand %s: %.2f\n", args.c_str(), time / other->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
