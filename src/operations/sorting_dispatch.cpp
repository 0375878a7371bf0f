// Single-machine dispatch rules.  The sort is Hoare's quicksort (Hoare 1962)
// with the middle element as pivot; the critical-ratio rule and the priority
// rule for weighted tardiness build a sequence one job at a time.
#include "operations/sorting_dispatch.h"

#include <utility>

#include "OwnedArray.h"
#include "core/boundary.h"
#include "siminput.h"

namespace siminput {

namespace {

// One partition pass over values[lo ... hi] around the middle element.  On
// return lo ... j holds no value above the pivot and i ... hi none below it,
// with j < hi and i > lo.  Elements equal to the pivot stop both scans and are
// exchanged, which fixes where equal keys end up.
void partition(double* values, int32_t lo, int32_t hi, int32_t* perm, int32_t& i, int32_t& j) {
    i = lo;
    j = hi;
    const double pivot = values[static_cast<int32_t>((int64_t{lo} + hi) / 2)];
    do {
        while (values[i] < pivot) ++i;
        while (values[j] > pivot) --j;
        if (i <= j) {
            Swap(values[i], values[j]);
            std::swap(perm[i], perm[j]);
            ++i;
            --j;
        }
    } while (i <= j);
}

}  // namespace

void sortdll(double* values, int32_t lo, int32_t hi, int32_t* perm) {
    // The two parts of a partition are disjoint, so the order in which they
    // are sorted does not change the result.  The smaller part is sorted by
    // recursion and the larger one by the next pass of the loop, which keeps
    // the depth below log2 of the range whatever the input.
    while (lo < hi) {
        int32_t i;
        int32_t j;
        partition(values, lo, hi, perm, i, j);
        if (j - lo < hi - i) {
            if (lo < j) sortdll(values, lo, j, perm);
            lo = i;
        } else {
            if (i < hi) sortdll(values, i, hi, perm);
            hi = j;
        }
    }
}

void CoCr(int32_t n, const double* D, const double* P, int32_t* seq) {
    for (int32_t i = 0; i < n; ++i) seq[i] = i;
    double elapsed = 0.0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        // The least ratio of slack to processing time goes next; a tie keeps
        // the earlier position.
        int32_t best = i;
        double bestRatio = (D[seq[i]] - elapsed) / P[seq[i]];
        for (int32_t k = i + 1; k < n; ++k) {
            const double ratio = (D[seq[k]] - elapsed) / P[seq[k]];
            if (ratio < bestRatio) {
                bestRatio = ratio;
                best = k;
            }
        }
        std::swap(seq[i], seq[best]);
        elapsed = elapsed + P[seq[i]];
    }
}

void CoSoHo(int32_t n, const double* P, const double* D, const double* W, int32_t* seq) {
    // Nothing to order; returning here also keeps n - 1 below from
    // overflowing for a count of INT32_MIN.
    if (n <= 1) return;
    OwnedArray<double> key(n + 1);
    OwnedArray<int32_t> position(n + 1);
    // The due-date test uses the total of all jobs throughout, while the
    // time still to schedule shrinks as jobs are chosen.
    double total = 0.0;
    for (int32_t i = 0; i < n; ++i) total = total + P[i];
    double remaining = total;
    double scheduled = 0.0;

    // Jobs are chosen front to back and parked at the back of the open part
    // of seq; the open jobs are seq[0 ... pos].
    for (int32_t pos = n - 1; pos >= 1; --pos) {
        const int32_t open = pos + 1;
        for (int32_t i = 0; i < open; ++i) {
            const int32_t j = seq[i];
            if (scheduled + P[j] >= D[j]) {
                key[i] = W[j] / P[j];  // late if it goes next
            } else if (D[j] < total) {
                key[i] = W[j] * (total - D[j]) / ((remaining - P[j]) * P[j]);
            } else {
                key[i] = 0.0;  // cannot be late
            }
            position[i] = i;
        }
        sortdll(key.data(), 0, open - 1, position.data());
        const int32_t chosen = position[open - 1];
        const int32_t job = seq[chosen];
        std::swap(seq[chosen], seq[pos]);
        remaining = remaining - P[job];
        scheduled = scheduled + P[job];
    }

    // The first job chosen sits at the back: reverse.
    for (int32_t i = 0; i < n / 2; ++i) std::swap(seq[i], seq[n - 1 - i]);
}

}  // namespace siminput

SIMINPUT_EXPORT void sortdll(double* values, const int32_t* lo, const int32_t* hi, int32_t* perm) {
    siminput::guarded([&] { siminput::sortdll(values, *lo, *hi, perm); });
}

SIMINPUT_EXPORT void CoCr(const int32_t* n, const double* D, const double* P, int32_t* seq) {
    siminput::guarded([&] { siminput::CoCr(*n, D, P, seq); });
}

SIMINPUT_EXPORT void CoSoHo(const int32_t* n, const double* P, const double* D, const double* W, int32_t* seq) {
    siminput::guarded([&] { siminput::CoSoHo(*n, P, D, W, seq); });
}
