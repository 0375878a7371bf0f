// The sample copy shared by the fitting exports and the estimators that own a
// copy of the caller's sample: read the count once, apply the size limit
// before anything is read or written, copy the sample in index order into an
// owned array and hand the procedure a copy of it.
#ifndef SIMINPUT_CORE_SAMPLE_H
#define SIMINPUT_CORE_SAMPLE_H

#include <cstdint>
#include <utility>

#include "../../Lib/OwnedArray.h"

namespace siminput {

constexpr int32_t kMaxSampleSize = 5000;

inline OwnedArray<double> copySample(int32_t n, const double* sample) {
    OwnedArray<double> copy(n);
    for (int32_t i = 0; i < n; ++i) copy[i] = sample[i];
    return copy;
}

// Runs procedure(N, Val) on the local count and a copy of the sample; the
// procedure takes the array by value, so it owns the copy it works on.
template <class Procedure>
auto withSampleCopy(const int32_t* n, const double* sample, Procedure&& procedure) {
    int32_t N = *n;
    OwnedArray<double> Val = copySample(N, sample);
    return procedure(N, Val);
}

// The same, behind the sample-size limit: more than 5000 values returns
// `refused` before the sample is read.
template <class R, class Procedure>
R withLimitedSampleCopy(const int32_t* n, const double* sample, R refused, Procedure&& procedure) {
    if (*n > kMaxSampleSize) return refused;
    return withSampleCopy(n, sample, std::forward<Procedure>(procedure));
}

}  // namespace siminput

#endif
