// The exports of counts, the empirical law and arrival rates: each reads its
// cells, calls the internal function and writes back.
#include <cmath>
#include <cstdint>
#include <limits>

#include "arrivals/discrete_laws.h"
#include "arrivals/empirical.h"
#include "arrivals/nhpp.h"
#include "core/boundary.h"
#include "distributions/family_functions.h"
#include "siminput.h"

using siminput::guarded;

namespace {

// The parameter of a one-parameter fit: written only on success.
template <class Fit>
int32_t fitOne(double* cell, Fit&& fit) {
    // Starts at zero so a failed fit never leaves an uninitialised value behind, even though only
    // success copies it out.
    double estimate = 0.0;
    const int32_t code = fit(estimate);
    // Non-negative codes mean success; a negative code leaves the caller's cell with whatever it
    // held before.
    if (code >= 0) *cell = estimate;
    return code;
}

}  // namespace

// Returns 1 with the sample mean in lambda, or -1 when n is outside 1 to 5000 or any count is
// negative.
SIMINPUT_EXPORT int32_t FitPoisson(const int32_t* n, const int32_t* sample, double* lambda) {
    return guarded([&] { return fitOne(lambda, [&](double& e) { return siminput::fitPoisson(*n, sample, e); }); });
}

SIMINPUT_EXPORT int32_t FitGeometric(const int32_t* n, const int32_t* sample, double* p) {
    return guarded([&] { return fitOne(p, [&](double& e) { return siminput::fitGeometric(*n, sample, e); }); });
}

// Returns the root finder's pass count on success, -1 for unusable counts, -4 when the sample is
// not over-dispersed or the pass limit is hit, and -2 when no bracket or root is found.
SIMINPUT_EXPORT int32_t FitNegBinomial(const int32_t* n, const int32_t* sample, double* r, double* p) {
    return guarded([&] {
        double shape = 0.0;
        double success = 0.0;
        const int32_t code = siminput::fitNegBinomial(*n, sample, shape, success);
        // r and p are written together or not at all, so a failure never leaves a mixed pair.
        if (code >= 0) {
            *r = shape;
            *p = success;
        }
        return code;
    });
}

// Fails with -1 if trials is below 1 or any count exceeds trials; otherwise p is the mean divided
// by trials.
SIMINPUT_EXPORT int32_t FitBinomial(const int32_t* n, const int32_t* sample, const int32_t* trials, double* p) {
    return guarded(
        [&] { return fitOne(p, [&](double& e) { return siminput::fitBinomial(*n, sample, *trials, e); }); });
}

SIMINPUT_EXPORT double PmfDiscrete(const int32_t* family, const double* params, const int32_t* x) {
    return guarded([&] {
        // An unknown family or invalid parameters give NaN rather than a probability.
        if (siminput::discreteParameterCount(*family) == 0 || !siminput::discreteParamsValid(*family, params))
            return std::numeric_limits<double>::quiet_NaN();
        // A negative x or an impossible count has a log-pmf of minus infinity, so the result is 0.
        return std::exp(siminput::discreteLogPmf(*family, params, *x));
    });
}

SIMINPUT_EXPORT double LLDiscrete(const int32_t* family, const double* params, const int32_t* n,
                                  const int32_t* sample) {
    return guarded([&] {
        if (siminput::discreteParameterCount(*family) == 0 || !siminput::discreteParamsValid(*family, params))
            return siminput::INVALID_LL;
        // With n of zero or less the loop is skipped and the log-likelihood is 0.
        double sum = 0.0;
        for (int32_t i = 0; i < *n; ++i) {
            const double term = siminput::discreteLogPmf(*family, params, sample[i]);
            // One impossible point makes the whole sample invalid; for example, Poisson with
            // lambda 0 and sample {0, 1} gives 0 and then minus infinity, so INVALID_LL is
            // returned.
            if (term == -std::numeric_limits<double>::infinity()) return siminput::INVALID_LL;
            sum += term;
        }
        return sum;
    });
}

SIMINPUT_EXPORT int32_t ChiSquareGof(const int32_t* family, const double* params, const int32_t* n,
                                     const int32_t* sample, double* statistic, int32_t* degrees, double* pvalue) {
    return guarded([&] {
        siminput::ChiSquareResult result{};
        // On rejection the three outputs are left untouched.
        if (!siminput::chiSquareGof(*family, params, *n, sample, result)) return -1;
        *statistic = result.statistic;
        *degrees = result.degrees;
        *pvalue = result.pValue;
        // Returns the number of pooled cells; degrees are cells minus 1 minus the estimated count,
        // so Poisson with 4 cells has 2 degrees, and pvalue is NaN below 1 degree.
        return result.cells;
    });
}

SIMINPUT_EXPORT double EmpiricalCdf(const double* x, const int32_t* n, const double* sample) {
    return guarded([&] {
        // An empty sample has no empirical law, so NaN is returned before the internal call.
        if (*n < 1) return std::numeric_limits<double>::quiet_NaN();
        return siminput::empiricalCdf(*x, *n, sample);
    });
}

SIMINPUT_EXPORT int32_t EmpiricalMTFill(const int32_t* stream, const int32_t* count, double* out, const int32_t* n,
                                        const double* sample) {
    return guarded([&] { return siminput::empiricalFill(*stream, *count, out, *n, sample); });
}

SIMINPUT_EXPORT int32_t NhppRate(const int32_t* n, const double* times, const double* cycle, const int32_t* bins,
                                 double* rates, double* lower, double* upper) {
    return guarded([&] { return siminput::nhppRate(*n, times, *cycle, *bins, rates, lower, upper); });
}

SIMINPUT_EXPORT int32_t NhppTest(const int32_t* n, const double* times, const double* cycle, const int32_t* bins,
                                 double* results) {
    return guarded([&] { return siminput::nhppTest(*n, times, *cycle, *bins, results); });
}

SIMINPUT_EXPORT int32_t NhppMTFill(const int32_t* stream, const int32_t* bins, const double* rates,
                                   const double* cycle, const double* start, const double* horizon,
                                   int32_t* capacity, double* out) {
    return guarded([&] {
        // The capacity is copied so that only a -2 result writes a new value back through it;
        // every other result leaves it unchanged.
        int32_t room = *capacity;
        const int32_t count = siminput::nhppFill(*stream, *bins, rates, *cycle, *start, *horizon, room, out);
        // On -2 the caller gets whatever nhppFill left in room.
        if (count == -2) *capacity = room;
        return count;
    });
}
