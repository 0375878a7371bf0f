// Weighted tardiness on a single machine: a backward least-cost construction
// refined by pairwise interchange (first improvement, widest exchanges
// first), and the completion, lateness and tardiness of a given sequence.
#include "operations/tardiness.h"

#include <utility>

#include "OwnedArray.h"
#include "core/boundary.h"
#include "siminput.h"

namespace siminput {

double WeightedTardiness(int32_t n, const int32_t* sequence, const double* P, const double* W, const double* D) {
    double completion = 0.0;
    double total = 0.0;
    for (int32_t p = 1; p <= n; ++p) {
        const int32_t job = sequence[p];
        completion = completion + P[job];
        const double late = completion - D[job];
        if (late > 0.0) total = total + W[job] * late;
    }
    return total;
}

void LeastCostLast(int32_t n, const double* D, const double* P, const double* W, int32_t* sequence) {
    OwnedArray<int32_t> sec1(n + 1);  // open jobs in cells 1 ... m
    OwnedArray<double> cf(n + 1);     // their cost if placed last
    double finish = 0.0;              // completion time of whichever job is last
    for (int32_t i = 1; i <= n; ++i) {
        sec1[i] = i;
        finish = finish + P[i];
    }
    for (int32_t m = n; m > 0; --m) {
        for (int32_t i = 1; i <= m; ++i) {
            const int32_t job = sec1[i];
            cf[i] = finish > D[job] ? (finish - D[job]) * W[job] : 0.0;
        }
        int32_t b = 1;
        for (int32_t i = 1; i <= m; ++i) {
            if (cf[i] < cf[b] || (cf[i] == cf[b] && P[sec1[i]] > P[sec1[b]])) b = i;
        }
        const int32_t chosen = sec1[b];
        sequence[m] = chosen;
        for (int32_t i = b; i < m; ++i) sec1[i] = sec1[i + 1];
        finish = finish - P[chosen];
    }
}

int64_t atrad(int32_t n, const double* D, const double* P, const double* W, int32_t* sequence) {
    if (n <= 0) return 0;
    LeastCostLast(n, D, P, W, sequence);

    // The trial exchange is made in place in sec1, a copy of the current
    // sequence, and undone when it does not help, so each evaluation is one
    // pass with the same additions as over a fresh copy of the trial.
    OwnedArray<int32_t> sec1(n + 1);
    for (int32_t p = 1; p <= n; ++p) sec1[p] = sequence[p];
    double best = WeightedTardiness(n, sec1.data(), P, W, D);
    int64_t evaluations = 1;

    int32_t k = n - 1;  // distance between the positions exchanged
    int32_t j = k + 1;  // the later position
    while (k > 0) {
        const int32_t i = j - k;
        std::swap(sec1[i], sec1[j]);
        const double x = WeightedTardiness(n, sec1.data(), P, W, D);
        ++evaluations;
        if (x < best) {
            best = x;
            sequence[i] = sec1[i];
            sequence[j] = sec1[j];
            k = n - 1;  // start over from the widest exchange
            j = k + 1;
        } else {
            std::swap(sec1[i], sec1[j]);
            ++j;
            if (j > n) {
                --k;
                j = k + 1;
            }
        }
    }
    return evaluations;
}

SequenceStatistics EstSec(int32_t n, const int32_t* sequence, const double* D, const double* P, double* lateness,
                          double* tardiness, double* completion) {
    SequenceStatistics s;
    double c = 0.0;
    for (int32_t p = 0; p < n; ++p) {
        const int32_t job = sequence[p];
        c = c + P[job];
        completion[p] = c;
        s.meanCompletion = s.meanCompletion + c;
        const double late = c - D[job];
        lateness[p] = late;
        s.meanLateness = s.meanLateness + late;
        const double tardy = late < 0.0 ? 0.0 : late;
        tardiness[p] = tardy;
        s.meanTardiness = s.meanTardiness + tardy;
    }
    s.totalTardiness = s.meanTardiness;
    s.totalLateness = s.meanLateness;
    s.meanCompletion = s.meanCompletion / n;
    s.meanLateness = s.meanLateness / n;
    s.meanTardiness = s.meanTardiness / n;

    s.maxTardiness = tardiness[0];
    s.maxLateness = lateness[0];
    for (int32_t p = 0; p < n; ++p) {
        if (tardiness[p] > s.maxTardiness) s.maxTardiness = tardiness[p];
        if (lateness[p] > s.maxLateness) s.maxLateness = lateness[p];
    }
    return s;
}

}  // namespace siminput

SIMINPUT_EXPORT void atrad(const int32_t* n, const double* D, const double* P, const double* W, int32_t* sequence) {
    siminput::guarded([&] { siminput::atrad(*n, D, P, W, sequence); });
}

SIMINPUT_EXPORT void EstSec(const int32_t* n, const void* /*ignored*/, const int32_t* sequence, const double* D,
                            double* lateness, double* meanLateness, double* tardiness, double* meanTardiness,
                            double* maxTardiness, double* meanCompletion, const double* P, double* completion,
                            double* totalTardiness, double* totalLateness, double* maxLateness) {
    siminput::guarded([&] {
        const siminput::SequenceStatistics s =
            siminput::EstSec(*n, sequence, D, P, lateness, tardiness, completion);
        *meanLateness = s.meanLateness;
        *meanTardiness = s.meanTardiness;
        *maxTardiness = s.maxTardiness;
        *meanCompletion = s.meanCompletion;
        *totalTardiness = s.totalTardiness;
        *totalLateness = s.totalLateness;
        *maxLateness = s.maxLateness;
    });
}
