/*
 * siminput.h - the C interface of libsiminput.so.
 *
 * Random variates, distribution functions, goodness of fit, likelihoods,
 * estimators and distribution fits for modelling the inputs of simulation
 * studies, plus single-machine sequencing and single-facility location.
 *
 * Conventions shared by every export
 *   - Every argument is passed by reference: the address of a 32-bit signed
 *     integer, of a 64-bit IEEE double, or of the first cell of a contiguous
 *     array of either.  Arguments that are only read are `const`.
 *   - Results: double, int32_t, bool (one byte: 1 true, 0 false) or nothing.
 *   - Arrays are 0-based, except where an export says "cells 1 ... n": such an
 *     array needs n + 1 cells and cell 0 is never touched (costoloc writes its
 *     totals into cell 0).
 *   - Samples given to the fits, MaxCooke, ShiftCooke, KolSmir, CM, LogVJoB
 *     and LogVLN must be sorted in ascending order (sortdll does that); the
 *     library never sorts a caller's sample and never modifies it.
 *   - The fits and FitPar* / Est* estimators refuse more than 5000 values
 *     (result -1 or false) before reading the sample or writing anything.
 *   - Parameter tests are ordered comparisons, so a NaN parameter yields NaN.
 *   - An error raised inside the library (an impossible argument reaching a
 *     special function, an iteration limit of the one-dimensional minimiser,
 *     memory exhaustion) first prints
 *         "ERROR: <message>\n     in file <file> at line <line>\n"
 *     on standard output where the numeric code reports it, and then never
 *     crosses into the host: the export returns NaN (double result), false
 *     (bool result), -10000 (int32_t result) or simply returns (no result).
 *   - Threads: the random-variate exports (*MT, SetPois excepted) share one
 *     engine; callers serialise them.  Every other export may run from
 *     several threads at once.
 */
#ifndef SIMINPUT_H
#define SIMINPUT_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SIMINPUT_API __attribute__((visibility("default")))
#else
#define SIMINPUT_API
#endif

/* Integer result of an export whose work raised an error (see above). */
#define SIMINPUT_RAISED_ERROR (-10000)

/* Largest sample the fits and estimators accept. */
#define SIMINPUT_MAX_SAMPLE 5000

/* ==== Shared random engine ============================================== */
/* @engine */

/* ==== Continuous variates ================================================ */
/* @continuous */

/* ==== Discrete variates and tables ======================================= */
/* @discrete */

/* ==== Distribution and density functions ================================= */
/* @distribution */
/* Distribution and density functions.  Every argument is read only; a NaN
 * argument gives NaN.  None of them reports an error. */

/* BetaAc(x, a, b): I_x(a, b), the beta distribution function with shapes
 * a, b.  0 if x <= 0, a <= 0 or b <= 0; 1 if x >= 1. */
SIMINPUT_API double BetaAc(const double* x, const double* a, const double* b);

/* ChiAc(x, k): chi-square distribution function with k (real) degrees of
 * freedom, GammaAc(x, k/2, 2).  0 if x <= 0 or k <= 0. */
SIMINPUT_API double ChiAc(const double* x, const double* k);

/* GammaAc(x, k, theta): gamma distribution function with shape k and scale
 * theta.  0 if x <= 0, k <= 0 or theta <= 0; 1 for x = +infinity. */
SIMINPUT_API double GammaAc(const double* x, const double* k, const double* theta);

/* JohUAc(x, m, s): Johnson SU distribution function Phi((asinh x - m)/s) at
 * the standardised value x = (value - location)/scale.  Not validated: s <= 0
 * gives the step at m (0 below m, 1 from m on). */
SIMINPUT_API double JohUAc(const double* x, const double* m, const double* s);

/* TriAc(x, a, b, c): triangular distribution function with minimum a,
 * maximum b and mode c (the mode comes last).  Not validated: a degenerate
 * triangle gives what the formulas give. */
SIMINPUT_API double TriAc(const double* x, const double* a, const double* b, const double* c);

/* WeibullAc(x, k, lambda): 1 - exp(-(lambda x)^k), shape k and RATE lambda
 * (the reciprocal of the scale).  0 if x <= 0, k <= 0 or lambda <= 0. */
SIMINPUT_API double WeibullAc(const double* x, const double* k, const double* lambda);

/* DensityGam(x, k, theta): gamma density with shape k and scale theta.
 * 0 if x <= 0, k <= 0 or theta <= 0. */
SIMINPUT_API double DensityGam(const double* x, const double* k, const double* theta);

/* ==== Goodness of fit ===================================================== */
/* @goodness */
/* Goodness of fit.  F holds the fitted distribution function at the sample
 * values in ascending order (cells 0 ... n-1); it is neither sorted nor
 * validated. */

/* KolSmir(n, unused, F): the Kolmogorov-Smirnov statistic D_n.  The second
 * argument is never read (pass any address).  NaN for n <= 0. */
SIMINPUT_API double KolSmir(const int32_t* n, const double* unused, const double* F);

/* Kolm(d, n): P(D_n < d), the exact null distribution function of the
 * Kolmogorov-Smirnov statistic (closed form in the far right tail), in
 * [0, 1].  0 for d <= 0 or n <= 0; NaN for a NaN d or when memory for the
 * exact method (2 floor(n d) + 1 squared doubles per block) runs out. */
SIMINPUT_API double Kolm(const double* d, const int32_t* n);

/* AndDarAc(n, z): P(A^2_n < z), the null distribution function of the
 * Anderson-Darling statistic for sample size n, approximately (not clamped:
 * it can be slightly negative for very small z).  0 for z <= 0; NaN for
 * n <= 0. */
SIMINPUT_API double AndDarAc(const int32_t* n, const double* z);

/* CM(n, F): the Cramer-von Mises statistic W^2_n.  NaN for n <= 0. */
SIMINPUT_API double CM(const int32_t* n, const double* F);

/* ==== Log-likelihoods ===================================================== */
/* @loglik */
/* Log-likelihoods: the sum of ln f(x_i) over the sample x (cells 0 ... n-1)
 * for the density f with the given parameters, or -1e14 when a parameter or a
 * sample value is impossible.  The sample is only read.  With valid
 * parameters and n = 0 the result is 0. */

/* LLBet(n, x, a, b): beta with shapes a, b on (0, 1):
 * (a-1) sum ln x_i + (b-1) sum ln(1 - x_i) - n ln B(a, b).  -1e14 if a <= 0,
 * b <= 0 or any x_i lies outside the open interval (0, 1). */
SIMINPUT_API double LLBet(const int32_t* n, const double* x, const double* a, const double* b);

/* LLExp(n, x, loc, lambda): exponential with location loc and RATE lambda.
 * -1e14 if lambda <= 0 or any x_i < loc (x_i = loc is allowed). */
SIMINPUT_API double LLExp(const int32_t* n, const double* x, const double* loc, const double* lambda);

/* LLGam(n, x, loc, k, theta): gamma with location loc, shape k and scale
 * theta.  -1e14 if k <= 0, theta <= 0 or any x_i <= loc. */
SIMINPUT_API double LLGam(const int32_t* n, const double* x, const double* loc, const double* k,
                          const double* theta);

/* LLNor(n, x, mu, v): normal with mean mu and VARIANCE v.  -1e14 if v <= 0. */
SIMINPUT_API double LLNor(const int32_t* n, const double* x, const double* mu, const double* v);

/* LLTri(n, x, a, b, c): triangular with minimum a, maximum b, mode c.
 * -1e14 unless a < c < b and every x_i lies in the open interval (a, b). */
SIMINPUT_API double LLTri(const int32_t* n, const double* x, const double* a, const double* b,
                          const double* c);

/* LLUni(n, x, a, b): uniform on [a, b].  -1e14 if a >= b or any x_i lies
 * outside [a, b] (both ends allowed). */
SIMINPUT_API double LLUni(const int32_t* n, const double* x, const double* a, const double* b);

/* LLWei(n, x, loc, k, lambda): Weibull with location loc, shape k and RATE
 * lambda.  -1e14 if k <= 0, lambda <= 0 or any x_i <= loc. */
SIMINPUT_API double LLWei(const int32_t* n, const double* x, const double* loc, const double* k,
                          const double* lambda);

/* LogVJoB(n, x, m, s, xi, lambda): Johnson SB, z = (ln((x-xi)/(xi+lambda-x))
 * - m)/s, lower end xi, range lambda.  x must be sorted ascending: only x_0
 * and x_(n-1) are tested.  -1e14 if s <= 0, x_0 <= xi or x_(n-1) >= xi +
 * lambda; for n <= 0 nothing is read: -1e14 if s <= 0 or lambda <= 0, else 0. */
SIMINPUT_API double LogVJoB(const int32_t* n, const double* x, const double* m, const double* s,
                            const double* xi, const double* lambda);

/* LogVJoU(n, x, m, s, xi, lambda): Johnson SU, z = (asinh((x-xi)/|lambda|)
 * - m')/s with m' = m for lambda > 0 and -m for lambda < 0.  -1e14 if
 * lambda = 0 or s <= 0. */
SIMINPUT_API double LogVJoU(const int32_t* n, const double* x, const double* m, const double* s,
                            const double* xi, const double* lambda);

/* LogVLN(n, x, m, s, xi): lognormal, z = (ln(x - xi) - m)/s, threshold xi.
 * x must be sorted ascending: only x_0 is tested.  -1e14 if s <= 0 or
 * x_0 <= xi; for n <= 0 nothing is read: -1e14 if s <= 0, else 0. */
SIMINPUT_API double LogVLN(const int32_t* n, const double* x, const double* m, const double* s,
                           const double* xi);

/* ==== Moment, end-point and shape estimators ============================== */
/* @estimators */

/* ==== Distribution fits =================================================== */
/* Result codes of the Fit* exports: >= 0 success (iterations, or 1 for the
 * closed-form fits); -1 refused size or location; -2 unusable starting values;
 * -3 final value worse than the start; -4 iteration limit (2000) reached;
 * -5 and below: invalid or NaN outcome; -10000 an error was raised. */
/* @fits_basic */

/* @fits_beta_jb */

/* @fits_ln_ju */

/* ==== Sequencing and facility location ==================================== */
/* @operations */

/* Sorts values[lo ... hi] (inclusive; indices as they stand, so 0-based and
 * 1-based arrays both work) in ascending order and applies every exchange to
 * perm, which thus records where each value came from.  Not stable: equal
 * values end in a fixed but unspecified order.  lo >= hi changes nothing. */
SIMINPUT_API void sortdll(double* values, const int32_t* lo, const int32_t* hi, int32_t* perm);

/* Critical-ratio sequence of jobs 0 ... n-1: repeatedly the job with the least
 * (due date - elapsed time) / processing time, ties to the earlier position.
 * D due dates, P processing times, 0-based by job; seq (out) cells 0 ... n-1.
 * n = 1 writes seq[0] = 0; n <= 0 writes nothing.  A zero processing time
 * gives infinite or NaN ratios, which compare as IEEE arithmetic does. */
SIMINPUT_API void CoCr(const int32_t* n, const double* D, const double* P, int32_t* seq);

/* Priority sequence for weighted tardiness: repeatedly the open job with the
 * largest key (weight / processing time when it would be late if next,
 * otherwise a key from its slack).  P processing times, D due dates, W
 * weights, 0-based by job; seq (in/out) holds a permutation of 0 ... n-1 on
 * entry and the sequence on return.  n <= 1 leaves seq as it came. */
SIMINPUT_API void CoSoHo(const int32_t* n, const double* P, const double* D, const double* W, int32_t* seq);

/* Sequence of small total weighted tardiness for jobs 1 ... n: the backward
 * least-cost rule, then exchanges of two positions (widest first, the first
 * improving one taken) until none lowers the weighted tardiness.  D due dates,
 * P processing times, W weights, cells 1 ... n by job number; sequence (out)
 * cells 1 ... n, position 1 first.  Cell 0 of every array is never touched;
 * n <= 0 reads and writes nothing. */
SIMINPUT_API void atrad(const int32_t* n, const double* D, const double* P, const double* W, int32_t* sequence);

/* Statistics of a given sequence: sequence (cells 0 ... n-1, position 0
 * first) holds job numbers that index D (due dates) and P (processing times)
 * as they stand.  Per position p = 0 ... n-1: completion[p], lateness[p] =
 * completion - due date, tardiness[p] = max(0, lateness).  Also the means of
 * lateness, tardiness and completion, the totals of tardiness and lateness,
 * and the maxima of tardiness and lateness.  The second argument is ignored
 * (never read or written).  Needs n >= 1: n = 0 gives totals 0, NaN means and
 * the maxima copied from cell 0 of the lateness and tardiness arrays. */
SIMINPUT_API void EstSec(const int32_t* n, const void* ignored, const int32_t* sequence, const double* D,
                         double* lateness, double* meanLateness, double* tardiness, double* meanTardiness,
                         double* maxTardiness, double* meanCompletion, const double* P, double* completion,
                         double* totalTardiness, double* totalLateness, double* maxLateness);

/* Weighted Euclidean cost of the location (x, y) for the points X[i], Y[i]
 * with weights W[i], cells 1 ... n.  distances[i] and costs[i] = W[i] *
 * distances[i] are written for i = 1 ... n, and cell 0 of each receives the
 * total over 1 ... n.  Returns the total cost; n <= 0 returns 0 and writes
 * only the two cells 0. */
SIMINPUT_API double costoloc(const int32_t* n, const double* X, const double* Y, const double* W, double* distances,
                             double* costs, const double* x, const double* y);

/* Location of least weighted Euclidean cost by exactly *steps Weiszfeld steps
 * from the weighted centroid of the points X[i], Y[i], weights W[i], cells
 * 1 ... n ((0, 0) when the weights do not sum to a positive value; the values
 * of x, y on entry do not matter).  Writes the location to x, y and the
 * absolute changes of the last step to dx, dy; with *steps < 1 writes nothing.
 * An iterate on a demand point stays there.  n <= 0 gives NaN.  Always true. */
SIMINPUT_API bool Weisfeld(const int32_t* n, const int32_t* steps, double* x, double* y, const double* X,
                           const double* Y, const double* W, double* dx, double* dy);

#ifdef __cplusplus
}
#endif

#endif /* SIMINPUT_H */
