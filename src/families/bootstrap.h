// The parametric bootstrap of a fit's goodness of fit and of its parameters
// (Stute, Gonzalez Manteiga and Presedo Quindimil 1993): samples drawn from
// the fitted law are refitted by the same method, and the statistics of each
// refit against its own sample give the null distribution of the observed
// ones, estimation included.
#ifndef SIMINPUT_FAMILIES_BOOTSTRAP_H
#define SIMINPUT_FAMILIES_BOOTSTRAP_H

#include <cstdint>
#include <vector>

namespace siminput {

// The outputs of a bootstrap, as written to the caller's cells.
struct BootstrapSummary {
    int32_t successes;       // replicates whose refit succeeded
    double pvalues[3];       // KS D, A^2, W^2
    double se[4];            // per parameter
    double lower[4];         // 2.5 % percentile
    double upper[4];         // 97.5 % percentile
};

// Replicate r (0 <= r < replicates) draws n values from the law `params`
// on substream r of `seed`, sorts them, refits them by the pair's fit and,
// when the refit returns a code >= 0 with usable parameters, computes the
// three statistics of its sample under its refit.  p-values (1 + #{T* >= T})
// / (1 + S) over the S such replicates, T the statistics of the sample under
// `params`; the standard error (divisor S - 1) and the 2.5 % and 97.5 %
// percentiles (linear between order statistics) of every parameter over the
// same replicates.  A count family has the one statistic, the chi-square of
// gofStatsSorted, whose p-value is pvalues[0] (the others NaN); its refits
// start from `params` (the binomial keeps its number of trials), as do the
// refits of a location-given pair (they keep the location).  The
// replicates are spread over `threads` threads (0: every core); the summary
// is the same bit for bit whatever their number.
// An error inside a replicate makes it a failed one; a thread that cannot
// have its working memory throws std::bad_alloc once all have ended.
// False, with `summary` unset, for a pair the table does not hold, n above
// 5000 or below the fit's smallest sample, replicates < 1, threads < 0,
// unusable parameters or a NaN in the sample, and for a count family a
// sample gofStatsSorted refuses.
bool gofBootstrap(int32_t family, int32_t method, int32_t n, const double* sample, const double* params,
                  int32_t replicates, int32_t seed, int32_t threads, BootstrapSummary& summary);

// What a report asks of a bootstrap beyond the summary.  resolution > 0:
// every drawn value is rounded to the nearest multiple of it before the
// refit, so that a sample recorded to that resolution is tested as recorded.
// sets: when given, receives the parameter vectors (kMaxFamilyParameters
// cells each) of the successful refits in substream order.
struct BootstrapRequest {
    double resolution = 0.0;
    std::vector<double>* sets = nullptr;
};

bool gofBootstrap(int32_t family, int32_t method, int32_t n, const double* sample, const double* params,
                  int32_t replicates, int32_t seed, int32_t threads, BootstrapSummary& summary,
                  const BootstrapRequest& request);

// The engines that start the first substreams (up to 2048) of the last seed
// a bootstrap used are kept for the next one; this drops them, so that the
// next bootstrap makes its own (to time a first bootstrap, or to check that
// kept engines change nothing).
void forgetSubstreams();

}  // namespace siminput

#endif
