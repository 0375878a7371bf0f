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
 *     engine; callers serialise them.  The engine is the library's only
 *     process-wide state: every other export keeps what it needs (the
 *     estimators' and fits' root searches included) within the call, so it
 *     may run from several threads at once.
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
/* One MT19937 engine, seeded with 123 when the library is loaded, feeds every
 * random-variate export (RanMT, UnifMT and all *MT exports; SetPois does not
 * draw).  Every draw changes it, so the caller serialises all calls that draw:
 * the library takes no lock.  With the same sequence of calls the streams are
 * the same bit for bit. */

/* Re-seeds the shared engine with 123: the stream restarts.  Always true. */
SIMINPUT_API bool IniciaMT(void);

/* A uniform on [0, 1): a multiple of 2^-53, never 1.  Each call takes two
 * 32-bit engine outputs; the first RanMT after loading or IniciaMT is
 * 0.7129553215802807. */
SIMINPUT_API double RanMT(void);

/* a + (b - a) * RanMT(): (a, b) = lower and upper end.  No order check
 * (b < a gives values in (b, a]); always one uniform. */
SIMINPUT_API double UnifMT(const double* a, const double* b);

/* ==== Continuous variates ================================================ */
/* One variate per call, parameters read only.  No parameter checks beyond
 * those stated: other out-of-range parameters give what the arithmetic gives
 * (NaN, infinities, values of the wrong sign).  RanMT can return 0 (with
 * probability 2^-53); ExpoMT, ErlaMT, WeibMT and PareMT then return +inf. */

/* Exponential; m = mean (not a rate).  One uniform. */
SIMINPUT_API double ExpoMT(const double* m);

/* Normal; mu = mean, sigma = standard deviation (not the variance).
 * Four-part mixture: three uniforms most of the time. */
SIMINPUT_API double NormMT(const double* mu, const double* sigma);

/* Gamma with mean alpha * beta; alpha = shape, beta = scale.  alpha <= 0
 * returns beta without drawing.  NaN for a shape the method cannot handle:
 * NaN or infinite, or so near 0 (below about 1e-308) or so large that one of
 * its constants overflows (NaN without drawing), or so large (above about
 * 1e11) that rounding makes a thousand attempts in a row fail. */
SIMINPUT_API double GammMT(const double* alpha, const double* beta);

/* Beta on (0, 1); alpha1, alpha2 = shapes.  Two gamma variates, alpha1's
 * first; a non-positive shape enters as a gamma variate of 1.  When both
 * underflow to 0 (shapes near 1e-3 and below), one more uniform makes the
 * variate 1 with probability alpha1 / (alpha1 + alpha2), otherwise 0. */
SIMINPUT_API double BetaMT(const double* alpha1, const double* alpha2);

/* Erlang with mean k * m; m = mean of one stage, k = number of stages.
 * k uniforms; k <= 0 returns 0 without drawing. */
SIMINPUT_API double ErlaMT(const double* m, const int32_t* k);

/* Weibull with P(X <= x) = 1 - exp(-(rate * x)^alpha); alpha = shape,
 * rate = 1 / scale. */
SIMINPUT_API double WeibMT(const double* alpha, const double* rate);

/* Lognormal: exp(NormMT(mu, sigma)); mu, sigma = mean and standard deviation
 * of the logarithm. */
SIMINPUT_API double LogNMT(const double* mu, const double* sigma);

/* Log-logistic; alpha = shape, beta = scale (the median). */
SIMINPUT_API double LogLMT(const double* alpha, const double* beta);

/* Triangular on (a, b); a = minimum, b = maximum, c = the mode's position as
 * a fraction of b - a, in [0, 1] (not the mode itself; c outside gives NaN
 * or values outside (a, b)). */
SIMINPUT_API double TriaMT(const double* a, const double* b, const double* c);

/* Pareto with P(X > x) = (s / x)^(1 / c); s = minimum (scale), c = the
 * reciprocal of the Pareto shape. */
SIMINPUT_API double PareMT(const double* s, const double* c);

/* Pearson type VI: GammMT(alpha1, beta) / GammMT(alpha2, 1), in that order. */
SIMINPUT_API double PeVIMT(const double* alpha1, const double* alpha2, const double* beta);

/* Pearson type V (inverse gamma); alpha = shape, beta = scale:
 * 1 / GammMT(alpha, 1 / beta).  beta <= 0 returns 0 without drawing. */
SIMINPUT_API double PeaVMT(const double* alpha, const double* beta);

/* Johnson SB on (xi, xi + lambda): xi + lambda / (1 + exp(-Z)) with
 * Z = NormMT(mu, sigma); lambda = range. */
SIMINPUT_API double JohBMT(const double* mu, const double* sigma, const double* xi, const double* lambda);

/* Johnson SU: xi + lambda * sinh(Z) with Z = NormMT(mu, sigma);
 * lambda = scale. */
SIMINPUT_API double JohUMT(const double* mu, const double* sigma, const double* xi, const double* lambda);

/* Two-branch hyperexponential: with probability p an exponential of mean m1,
 * otherwise of mean m2.  Always two uniforms. */
SIMINPUT_API double HiexMT(const double* p, const double* m1, const double* m2);

/* ==== Discrete variates and tables ======================================= */
/* Bernoulli: 1 with probability p, else 0 (p >= 1 always 1, p <= 0 always
 * 0).  One uniform. */
SIMINPUT_API int32_t BernMT(const double* p);

/* Binomial: successes in n trials of probability p; n uniforms; n <= 0
 * returns 0 without drawing. */
SIMINPUT_API int32_t BinoMT(const double* p, const int32_t* n);

/* Negative binomial: failures before the k-th success, p = success
 * probability; a gamma mixture of Poisson variates.  p = 1 gives 0; k <= 0 a
 * Poisson variate of mean (1 - p) / p; counts beyond the 32-bit range give
 * INT32_MAX (2147483647). */
SIMINPUT_API int32_t BineMT(const int32_t* k, const double* p);

/* Builds the Walker alias tables of a Poisson distribution with mean lambda
 * for PoiAMT.  All five arrays use cells 1 ... n (n + 1 cells each; cell 0
 * is never touched); cell k stands for the value k - 1.
 *   lambda, n: in.  Q, alias: out, the thresholds and alias cells.
 *   total: out, P(X <= n - 1).  last: out, P(X = n - 1).
 *   prob: out, prob[k] = P(X = k - 1).  small, large: work arrays.
 * n < 1 writes only total = last = 0.  Always true. */
SIMINPUT_API bool SetPois(const double* lambda, const int32_t* n, double* Q, int32_t* alias, double* total,
                          double* last, double* prob, int32_t* small, int32_t* large);

/* A Poisson variate (a count from 0) from the tables SetPois wrote for the
 * same lambda and n: lambda, alias (cells 1 ... n), Q (cells 1 ... n), n,
 * total, last.  One uniform, plus a tail search above the table.  Indices
 * stay within cells 1 ... n whatever the tables hold; a tail that the running
 * sum cannot reach (lambda above about 708, or a negative last from tables
 * not built by SetPois) and n < 1 are finished by an exact large-mean method;
 * counts beyond the 32-bit range give INT32_MAX. */
SIMINPUT_API int32_t PoiAMT(const double* lambda, const int32_t* alias, const double* Q, const int32_t* n,
                            const double* total, const double* last);

/* One draw from a caller's alias table of n cells, 0-based: values[i] the
 * outcome of cell i, alias[i] in 0 ... n - 1 its alias, Q[i] in [0, 1] its
 * threshold.  One uniform.  An alias outside 0 ... n - 1 returns the cell's
 * own value; n < 1 returns NaN. */
SIMINPUT_API double AliaMT(const double* values, const int32_t* alias, const double* Q, const int32_t* n);

/* ==== Seeds, streams and fills =========================================== */
/* Streams are MT19937 engines of the caller's own beside the shared engine,
 * named by handles: 0 is the shared engine, and StreamNew gives out 1, 2, ...
 * in turn, never the same handle twice in a process, so a freed handle stays
 * invalid.  A stream is drawn from only by the fills.
 *
 * Substreams: a jump advances an engine by exactly J = 2^128 32-bit outputs
 * (a RanMT takes two), so the substreams of one seed never overlap in
 * practice, and substream k is made directly, in time that grows with the
 * number of binary digits of k, not with k.
 *
 * Threads: StreamNew and StreamFree are safe from any thread.  Different
 * streams may be used from different threads at once (fills, jumps, saves and
 * loads), but one stream is used by one thread at a time, and a stream must
 * not be freed while another thread uses it.  Stream 0 is the shared engine:
 * its fills, jumps, saves and loads are serialised with every export that
 * draws from it, like any draw. */

/* Cells of a saved stream state: the engine's 624 words, then the position of
 * the next output in them (0 ... 624). */
#define SIMINPUT_STREAM_STATE_WORDS 625

/* Re-seeds the shared engine with the 32-bit pattern of seed, by the same
 * initialisation as at load time: SeedMT(123) is IniciaMT().  Always true. */
SIMINPUT_API bool SeedMT(const int32_t* seed);

/* A new stream: the engine seeded with seed (as SeedMT) and advanced by
 * substream jumps of J; StreamNew(123, 0) is the shared engine's stream from
 * load.  The handle (>= 1), or 0, with nothing made, for substream < 0 or
 * when no stream can be made (memory, or 2^31 - 1 handles given out). */
SIMINPUT_API int32_t StreamNew(const int32_t* seed, const int32_t* substream);

/* Frees a stream.  False for a handle that is not live (never made, already
 * freed, 0 or negative), so freeing twice is harmless. */
SIMINPUT_API bool StreamFree(const int32_t* stream);

/* Advances a live stream (or the shared engine, 0) by jumps * J outputs.
 * False, with nothing changed, for a handle that is not live or jumps < 0. */
SIMINPUT_API bool StreamJump(const int32_t* stream, const int32_t* jumps);

/* Writes the whole state of a live stream (or the shared engine, 0) into
 * state[0 ... SIMINPUT_STREAM_STATE_WORDS - 1]: StreamLoad of it resumes the
 * stream bit for bit.  Returns SIMINPUT_STREAM_STATE_WORDS, or -1 with
 * nothing written for a handle that is not live. */
SIMINPUT_API int32_t StreamSave(const int32_t* stream, int32_t* state);

/* Sets a live stream (or the shared engine, 0) to a state StreamSave wrote.
 * False, with the stream unchanged, for a handle that is not live or a state
 * no engine can hold: a position outside 0 ... 624, or words that are all
 * zero (to the bit the recurrence reads). */
SIMINPUT_API bool StreamLoad(const int32_t* stream, const int32_t* state);

/* Fills: one for each export that draws, named after it with Fill appended.
 * XxxMTFill(stream, count, out, <the export's parameters in its order>)
 * writes out[0 ... count - 1] with exactly the values that count successive
 * calls of the export would give, drawing the same uniforms, from the engine
 * of stream (0: the shared engine), and returns count.  The parameters are
 * read once.  out holds doubles, or int32_t where the export returns int32_t.
 * A stream that is not live or count < 0: returns -1, writes nothing and
 * draws nothing. */
SIMINPUT_API int32_t RanMTFill(const int32_t* stream, const int32_t* count, double* out);
SIMINPUT_API int32_t UnifMTFill(const int32_t* stream, const int32_t* count, double* out, const double* a,
                                const double* b);
SIMINPUT_API int32_t ExpoMTFill(const int32_t* stream, const int32_t* count, double* out, const double* m);
SIMINPUT_API int32_t NormMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                const double* sigma);
SIMINPUT_API int32_t GammMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                const double* beta);
SIMINPUT_API int32_t BetaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha1,
                                const double* alpha2);
SIMINPUT_API int32_t ErlaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* m,
                                const int32_t* k);
SIMINPUT_API int32_t WeibMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                const double* rate);
SIMINPUT_API int32_t LogNMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                const double* sigma);
SIMINPUT_API int32_t LogLMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                const double* beta);
SIMINPUT_API int32_t TriaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* a,
                                const double* b, const double* c);
SIMINPUT_API int32_t PareMTFill(const int32_t* stream, const int32_t* count, double* out, const double* s,
                                const double* c);
SIMINPUT_API int32_t PeVIMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha1,
                                const double* alpha2, const double* beta);
SIMINPUT_API int32_t PeaVMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                const double* beta);
SIMINPUT_API int32_t JohBMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                const double* sigma, const double* xi, const double* lambda);
SIMINPUT_API int32_t JohUMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                const double* sigma, const double* xi, const double* lambda);
SIMINPUT_API int32_t HiexMTFill(const int32_t* stream, const int32_t* count, double* out, const double* p,
                                const double* m1, const double* m2);
SIMINPUT_API int32_t BernMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const double* p);
SIMINPUT_API int32_t BinoMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const double* p,
                                const int32_t* n);
SIMINPUT_API int32_t BineMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const int32_t* k,
                                const double* p);
SIMINPUT_API int32_t PoiAMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const double* lambda,
                                const int32_t* alias, const double* Q, const int32_t* n, const double* total,
                                const double* last);
SIMINPUT_API int32_t AliaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* values,
                                const int32_t* alias, const double* Q, const int32_t* n);

/* ==== Distribution and density functions ================================= */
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
 * (the reciprocal of the scale), formed as -expm1(-(lambda x)^k) so that the
 * lower tail keeps full relative accuracy.  0 if x <= 0, k <= 0 or
 * lambda <= 0. */
SIMINPUT_API double WeibullAc(const double* x, const double* k, const double* lambda);

/* DensityGam(x, k, theta): gamma density with shape k and scale theta.
 * 0 if x <= 0, k <= 0 or theta <= 0. */
SIMINPUT_API double DensityGam(const double* x, const double* k, const double* theta);

/* ==== Goodness of fit ===================================================== */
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
/* Log-likelihoods: the sum of ln f(x_i) over the sample x (cells 0 ... n-1)
 * for the density f with the given parameters, or -1e14 when a parameter or a
 * sample value is impossible.  The sample is only read.  n <= 0 is an empty
 * sample: nothing is read and, with valid parameters, the result is 0. */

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
/* Closed-form estimates from the sample x (cells 0 ... n-1), which is only
 * read.  Outputs are written only when the result says so.  The location is
 * the caller's: nothing checks the sample against it, so a value at or below
 * a shift gives infinite or NaN estimates (FitParLogN, FitParJohB) or a
 * failure (FitParGamma). */

/* FitParExpo(n, x, shift, scale): exponential scale = mean(x) - shift.
 * False (nothing written) if n > 5000 or n <= 0. */
SIMINPUT_API bool FitParExpo(const int32_t* n, const double* x, const double* shift, double* scale);

/* FitParGamma(n, x, shift, shape, scale, tol, tries): gamma SHAPE and SCALE
 * for a known shift from the maximum-likelihood shape equation
 * ln a - psi(a) = ln mean(x - shift) - mean(ln(x - shift)): a bracket search
 * of `tries` tries from [0.5, 0.809017], then a root search to the absolute
 * tolerance tol; scale = mean(x - shift) / shape.  False (nothing written) if
 * n > 5000, if no sign change is found in the tries (n <= 0, a value at or
 * below the shift, or all values equal), or if the root search cannot meet
 * the tolerance (tol negative or NaN). */
SIMINPUT_API bool FitParGamma(const int32_t* n, const double* x, const double* shift, double* shape,
                              double* scale, const double* tol, const int32_t* tries);

/* FitParLogN(n, x, shift, mu, sigma): mean and sample standard deviation
 * (divisor n-1) of ln(x_i - shift).  False (nothing written) if n > 5000 or
 * n < 2. */
SIMINPUT_API bool FitParLogN(const int32_t* n, const double* x, const double* shift, double* mu, double* sigma);

/* FitParJohB(n, x, xi, lambda, mu, sigma): Johnson SB with minimum xi and
 * RANGE lambda (upper end xi + lambda): mean and sample standard deviation of
 * ln(y / (1 - y)), y = (x_i - xi) / lambda.  False (nothing written) if
 * n > 5000, n < 2 or lambda <= 0. */
SIMINPUT_API bool FitParJohB(const int32_t* n, const double* x, const double* xi, const double* lambda, double* mu,
                             double* sigma);

/* MeanStDevMM(n, x, mean, sd, max, min): sample mean, standard deviation
 * (divisor n-1; 0 for n = 1), maximum and minimum.  Returns 0, or -1 with
 * nothing written if n <= 0.  No upper limit on n. */
SIMINPUT_API int32_t MeanStDevMM(const int32_t* n, const double* x, double* mean, double* sd, double* max,
                                 double* min);

/* EstTriangular(n, x, a, b, c): the mode c of the triangular distribution
 * with minimum a and maximum b: the sample value with the largest likelihood
 * (the first among equal ones), or 3 mean(x) - a - b when some value lies
 * outside (a, b).  False (c unchanged) if n > 5000; for n <= 0 no value is
 * read, c = NaN and the result is true. */
SIMINPUT_API bool EstTriangular(const int32_t* n, const double* x, const double* a, const double* b, double* c);

/* EstWeibull(n, x, shift, shape, scale, tol, maxit): Weibull SHAPE and SCALE
 * (F = 1 - exp(-((x - shift) / scale)^shape); WeibMT and WeibullAc take the
 * rate 1/scale) by a damped fixed-point iteration from shape 1, at most maxit
 * steps.  True when a step changes the shape by less than tol; shape and scale
 * written.  Otherwise false: shape holds the last iterate (1 if maxit <= 0)
 * and scale is unchanged.  False with nothing written if n > 5000 or n < 0. */
SIMINPUT_API bool EstWeibull(const int32_t* n, const double* x, const double* shift, double* shape, double* scale,
                             const double* tol, const int32_t* maxit);

/* MaxCooke(n, x) and ShiftCooke(n, x): Cooke's estimates of the upper and the
 * lower end point from a sample sorted ASCENDING (not checked; an unsorted
 * sample gives a meaningless value).  NaN if n <= 0.  No upper limit on n. */
SIMINPUT_API double MaxCooke(const int32_t* n, const double* x);
SIMINPUT_API double ShiftCooke(const int32_t* n, const double* x);

/* ==== Distribution fits =================================================== */
/* Result codes of the Fit* exports.  There are two tables, one per
 * minimiser, and the codes below -5 mean different things in them: read a
 * code with the fit that returned it (FitCodeKind, with the family and
 * method codes after this section, does that for a host).
 *
 * The L-BFGS-B fits (every Fit* export below except the closed forms
 * FitExpML, FitExpCML, FitLNCML, FitBetCML, the shape iteration FitWeiCML,
 * and the conjugate-gradient fits FitLNCvM1, FitJUCvM, FitJUML):
 *     1 ... 1999   success: the number of iterations
 *     -1           refused: the sample size, or a location or end points
 *                  that contradict the sample
 *     -2           unusable starting values (FitUniCvM, FitTriML, FitTriCvM,
 *                  FitJBML, FitJBCvM), or the caller's end points refused
 *                  (FitTriCML)
 *     -3           the final value is above the starting value, or the final
 *                  point lies outside the objective's domain
 *     -4           the iteration limit (2000) was reached
 *     -5           the final point lies outside the domain with a value below
 *                  the start, or a NaN among the outputs after a normal end
 *     -6           a NaN among the outputs after the solver refused the
 *                  bounds (the fits' own bounds never are)
 *     -7           a NaN among the outputs after the iteration limit
 *     -11 ... -16  a NaN among the outputs after the line search failed with
 *                  its status 1 ... 6: 1 initial step not positive, 2 initial
 *                  step beyond what the bounds allow, 3 not a descent
 *                  direction, 4 step below the smallest step, 5 step above
 *                  the largest step, 6 trials used up without progress
 * The conjugate-gradient fits (FitLNCvM1, FitJUCvM, FitJUML):
 *     0 ... 999    success: the index of the last iteration (0 included)
 *     -1           refused: the sample size
 *     -3           as above
 *     -4           the iteration limit (1000) was reached
 *     -5           the final value is below the start but some evaluation of
 *                  the run fell outside the domain, or a NaN among the outputs
 *                  after 0 iterations
 *     -5 - k       a NaN among the outputs after k = 1 ... 999 iterations
 *                  (-6 ... -1004)
 * Every fit: -10000 an error was raised.  The closed forms return 1 on
 * success (FitExpCML and FitLNCML -2 for a refused location; FitExpML,
 * FitExpCML and FitLNCML -5 for a NaN estimate; FitBetCML -4 when its shape
 * search runs out of tries);
 * FitWeiCML returns the 0-based index of its converging pass, or -4.  The
 * fits that start from another fit (FitGamML and FitGamCvM from FitGamCML,
 * FitWeiML and FitWeiCvM from FitWeiCML, FitBetML and FitBetCvM from
 * FitBetCML) return its negative code unchanged, with nothing written.
 * -3, -5 ... -16 and -5 - k write the starting values back where a fit says
 * so. */

/* Samples for every fit below: n values in ascending order, 0-based, never
 * changed.  n > 5000, and n < 2 except for FitWeiCML, give -1 with every
 * output cell unchanged. */

/* Two-parameter exponential F(x) = 1 - exp(-rate (x - location)), closed-form
 * maximum likelihood.  Arguments: n, sample, location (out: the first
 * element), rate (out: n / sum(x - location), 1e14 when that sum is 0).
 * 1 on success; -1 for n < 2 (nothing written); -5 when an estimate comes
 * out NaN (a NaN in the sample), the estimates left written. */
SIMINPUT_API int32_t FitExpML(const int32_t* n, const double* sample, double* location, double* rate);

/* The exponential rate for the caller's location.  Arguments: n, sample,
 * location (in), rate (out).  1 on success; -1 for n < 2, -2 when the
 * location is above the first element (nothing written); -5 when the rate
 * comes out NaN (a NaN in the sample or the location), the rate written. */
SIMINPUT_API int32_t FitExpCML(const int32_t* n, const double* sample, const double* location, double* rate);

/* Exponential by minimum Cramer-von Mises distance.  Arguments: n, sample,
 * location (out), rate (out).  The fit result codes above; on -3 and the NaN
 * codes the outputs hold the starting values (the FitExpML estimates).  The
 * Cramer-von Mises sums of this and the fits below carry no 1/(12n) term. */
SIMINPUT_API int32_t FitExpCvM(const int32_t* n, const double* sample, double* location, double* rate);

/* Uniform on (lower, upper) by minimum Cramer-von Mises distance.  Arguments:
 * n, sample, lower (out), upper (out).  -2 when the Cooke end points do not
 * differ (for instance all values equal); otherwise the fit result codes
 * above (on -3 and the NaN codes the outputs hold the Cooke end points). */
SIMINPUT_API int32_t FitUniCvM(const int32_t* n, const double* sample, double* lower, double* upper);

/* Normal by minimum Cramer-von Mises distance.  Arguments: n, sample, mean
 * (out), variance (out: the variance, not the standard deviation).  The fit
 * result codes above (on -3 and the NaN codes the outputs hold the sample
 * mean and variance). */
SIMINPUT_API int32_t FitNorCvM(const int32_t* n, const double* sample, double* mean, double* variance);

/* Three-parameter gamma: density of x - location with shape and scale
 * (x - m)^(shape-1) exp(-(x - m)/scale) / (Gamma(shape) scale^shape).
 * FitGamCML: maximum likelihood of the shape for the caller's location, the
 * scale profiled out as mean(x - location)/shape.  Arguments: n, sample,
 * location (in), shape (in/out: read only to build the fallback scale),
 * scale (out).  -1 when the location is at or above the first element
 * (nothing written); otherwise the fit result codes above, where the fallback is
 * shape 1 with the scale from the shape cell's value on entry. */
SIMINPUT_API int32_t FitGamCML(const int32_t* n, const double* sample, const double* location, double* shape,
                               double* scale);

/* Gamma location and shape by maximum likelihood (scale profiled out;
 * FitGamML) or all three by minimum Cramer-von Mises distance (FitGamCvM).
 * Arguments: n, sample, location (out), shape (out), scale (out).  Both start
 * from the Cooke lower end point and the FitGamCML fit there, whose negative
 * code they return unchanged with nothing written; otherwise the fit result
 * codes above (fallback: those starting values). */
SIMINPUT_API int32_t FitGamML(const int32_t* n, const double* sample, double* location, double* shape,
                              double* scale);
SIMINPUT_API int32_t FitGamCvM(const int32_t* n, const double* sample, double* location, double* shape,
                               double* scale);

/* Three-parameter Weibull F(x) = 1 - exp(-(rate (x - location))^shape), with
 * a rate (the reciprocal of the scale).  FitWeiCML: the maximum-likelihood
 * shape for the caller's location by a damped fixed-point iteration from
 * shape 1.  Arguments: n, sample, location (in), shape (out), rate (out).
 * The 0-based index of the converging pass (0 is a success); -4 after 2000
 * passes without convergence (shape holds the last iterate, rate unwritten;
 * also for a location at or above an element, or all shifted values equal);
 * -1 for n <= 0 (nothing written). */
SIMINPUT_API int32_t FitWeiCML(const int32_t* n, const double* sample, const double* location, double* shape,
                               double* rate);

/* Weibull location and shape by maximum likelihood (rate profiled out;
 * FitWeiML) or all three by minimum Cramer-von Mises distance (FitWeiCvM).
 * Arguments: n, sample, location (out), shape (out), rate (out).  Both start
 * from the Cooke lower end point and the FitWeiCML iteration there (-4 with
 * nothing written when it does not converge); otherwise the fit result codes
 * above (fallback: those starting values). */
SIMINPUT_API int32_t FitWeiML(const int32_t* n, const double* sample, double* location, double* shape,
                              double* rate);
SIMINPUT_API int32_t FitWeiCvM(const int32_t* n, const double* sample, double* location, double* shape,
                               double* rate);

/* Triangular with minimum, maximum and mode, in that order.  FitTriCML: the
 * maximum-likelihood mode for the caller's end points.  Arguments: n, sample,
 * minimum (in), maximum (in), mode (out).  -2 when maximum <= minimum
 * (nothing written); end points that do not enclose the sample give -3; the
 * mode cell is never restored. */
SIMINPUT_API int32_t FitTriCML(const int32_t* n, const double* sample, const double* minimum,
                               const double* maximum, double* mode);

/* Triangular fits of all three parameters by maximum likelihood (FitTriML)
 * and minimum Cramer-von Mises distance (FitTriCvM).  Arguments: n, sample,
 * minimum (out), maximum (out), mode (out).  -2 when the Cooke end points do
 * not differ (nothing written); otherwise the fit result codes above
 * (fallback: the Cooke end points and their midpoint as mode). */
SIMINPUT_API int32_t FitTriML(const int32_t* n, const double* sample, double* minimum, double* maximum,
                              double* mode);
SIMINPUT_API int32_t FitTriCvM(const int32_t* n, const double* sample, double* minimum, double* maximum,
                               double* mode);


/* Beta on (m, m + M) with shapes alpha, beta > 0: the maximum-likelihood
 * shapes for the caller's minimum m and range M.  Arguments: n, sample
 * (0-based, read in place; not compared with m or m + M), m, M, alpha (out),
 * beta (out), tolerance of the root search, number of bracket tries.  True
 * with alpha and beta written; false, nothing written, for n > 5000 or when
 * no sign change of the shape equation is found within the tries (also for
 * n <= 0 or a sample not strictly inside (m, m + M)), or when the root search
 * cannot meet the tolerance (negative or NaN), or when the first shape's
 * inversion fails (an infinite M). */
SIMINPUT_API bool FitParBeta(const int32_t* n, const double* sample, const double* m, const double* M,
                             double* alpha, double* beta, const double* tolerance, const int32_t* tries);

/* The same shapes as a fit (tolerance 1e-10, 2000 tries).  Arguments: n,
 * sample (ascending, 0-based), m, M, alpha (out), beta (out).  1 on success;
 * -1 for n > 5000, n <= 0, m above the first element or M <= 0; -4 when no
 * sign change is found (a sample element at or beyond m + M); outputs
 * unchanged on failure. */
SIMINPUT_API int32_t FitBetCML(const int32_t* n, const double* sample, const double* m, const double* M,
                               double* alpha, double* beta);

/* Four-parameter beta fits by maximum likelihood (FitBetML) and minimum
 * Cramer-von Mises distance (FitBetCvM).  Arguments: n, sample (ascending,
 * 0-based), minimum m (out), range M (out), alpha (out), beta (out).  -1 for
 * n > 5000, n < 2 or a sample of identical values; -4 when no starting shapes
 * are found; otherwise the fit result codes above (on -3 and the NaN codes
 * the outputs hold the starting values: Cooke end points and their shapes). */
SIMINPUT_API int32_t FitBetML(const int32_t* n, const double* sample, double* m, double* M, double* alpha,
                              double* beta);
SIMINPUT_API int32_t FitBetCvM(const int32_t* n, const double* sample, double* m, double* M, double* alpha,
                               double* beta);

/* Johnson SB: ln((x - shift)/(shift + range - x)) normal with mean mu and
 * standard deviation sigma, fitted by maximum likelihood (FitJBML; mu and
 * sigma profiled out) or minimum Cramer-von Mises distance (FitJBCvM).
 * Arguments: n, sample (ascending, 0-based), mu (out), sigma (out), shift
 * (out, lower end), range (out, upper end - lower end).  -1 for n > 5000 or
 * n <= 3; -2 when the Cooke end points do not enclose the sample (identical
 * values); otherwise the fit result codes above (on -3 and the NaN codes the
 * outputs hold the starting values).  A sigma below 1e-7 is reported as
 * 1e-7. */
SIMINPUT_API int32_t FitJBML(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                             double* range);
SIMINPUT_API int32_t FitJBCvM(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                              double* range);

/* Three-parameter lognormal fits: ln(x - shift) is normal with mean mu and
 * standard deviation sigma.  Arguments: n, sample (cells 0 ... n-1,
 * ascending), then the outputs mu, sigma, shift.  n > 5000 or n <= 3 gives -1
 * with every output left as it was.
 * FitLNCvM1 holds the shift at Cooke's lower end-point estimate (written to
 * shift on every path after the size checks) and minimises the Cramer-von
 * Mises sum over (mu, sigma) by conjugate gradients: >= 0 is the index of the
 * last iteration (0 included), -4 after 1000 iterations, -3 restores the
 * moment estimates of mu and sigma, -5 - k a NaN after k iterations. */
SIMINPUT_API int32_t FitLNCvM1(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift);
/* FitLNCvM moves the shift too (kept below sample[0] - 1e-7, sigma >= 1e-7),
 * starting from FitLNCvM1; FitLNML maximises the likelihood over the shift
 * with mu and sigma at their maximum-likelihood values (sigma reported at
 * least 1e-7).  Both L-BFGS-B: >= 1 iterations; -3 and the NaN codes restore
 * the starting values of all three outputs. */
SIMINPUT_API int32_t FitLNCvM(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift);
SIMINPUT_API int32_t FitLNML(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift);
/* FitLNCML: the maximum-likelihood mu and sigma for the caller's shift, in
 * closed form: mu the mean of ln(x - shift), sigma the root of the mean
 * squared deviation about it (divisor n; 0 when every value is equal).
 * Arguments: n, sample, shift (in), mu (out), sigma (out).  1 on success; -1
 * for n < 2 or n > 5000 and -2 for a shift that is not finite or not below
 * the first element, nothing written; -5 when an estimate comes out NaN (a
 * NaN in the sample), the estimates left written. */
SIMINPUT_API int32_t FitLNCML(const int32_t* n, const double* sample, const double* shift, double* mu,
                              double* sigma);

/* Johnson SU fits: asinh((x - shift)/scale) is normal with mean mu and
 * standard deviation sigma, scale > 0.  Arguments: n, sample (cells
 * 0 ... n-1, ascending), then the outputs mu, sigma, shift, scale.  Both try
 * every sample element as the shift for their start (time grows as n^2) and
 * minimise by conjugate gradients: FitJUCvM the Cramer-von Mises sum over all
 * four parameters, FitJUML the likelihood over (shift, scale) with mu and
 * sigma profiled.  n > 5000 or n <= 4 gives -1, nothing written; >= 0 the
 * index of the last iteration; -3 (worse than the start, or an evaluation
 * outside the domain) and -5 - k (a NaN after k iterations) restore the
 * starting values; -4 after 1000 iterations; -5 below the start but with an
 * evaluation outside the domain. */
SIMINPUT_API int32_t FitJUCvM(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                              double* scale);
SIMINPUT_API int32_t FitJUML(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift,
                             double* scale);

/* Maximum-spacing fits of the families with a location: the mean log spacing
 * (1/(n+1)) sum ln(F(x(i)) - F(x(i-1))) over the sorted sample, F = 0 below
 * it and 1 above it, maximised over all the family's parameters; a tie (a
 * value equal to the one before) contributes ln f at that value in place of
 * its zero spacing.  Consistent where the likelihood is unbounded (a location
 * at the smallest value with a shape that makes the density infinite there).
 * Each starts from the family's maximum-likelihood fit (its Cramer-von Mises
 * fit where that one ends with a code other than >= 0 or -4) and has the
 * arguments and outputs of that maximum-likelihood export, in its order:
 *   FitGamMSP: n, sample, location, shape, scale (out)
 *   FitWeiMSP: n, sample, location, shape, rate (out)
 *   FitLNMSP:  n, sample, mu, sigma, shift (out)
 *   FitBetMSP: n, sample, minimum, range, alpha, beta (out)
 * Results: -1 for n > 5000 or n < 2 (n < 4 lognormal), nothing written; the
 * negative code of the failed start when both starting fits fail, nothing
 * written; otherwise the fit result codes above, where -3 and the NaN codes
 * restore the starting values.  The location (shift, minimum) stays at least
 * 1e-7 below the first element; the beta's upper end stays above the last. */
SIMINPUT_API int32_t FitGamMSP(const int32_t* n, const double* sample, double* location, double* shape,
                               double* scale);
SIMINPUT_API int32_t FitWeiMSP(const int32_t* n, const double* sample, double* location, double* shape,
                               double* rate);
SIMINPUT_API int32_t FitLNMSP(const int32_t* n, const double* sample, double* mu, double* sigma, double* shift);
SIMINPUT_API int32_t FitBetMSP(const int32_t* n, const double* sample, double* m, double* M, double* alpha,
                               double* beta);

/* ==== Families and methods ================================================ */
/* The codes that name a family and a fitting method in the exports that work
 * over every family (the family interface, the bootstrap, the result-code
 * table).  A parameter vector of a (family, method) pair is the named fit
 * export's outputs in their order (at most SIMINPUT_MAX_PARAMS cells). */
#define SIMINPUT_FAMILY_EXPONENTIAL 1
#define SIMINPUT_FAMILY_UNIFORM 2
#define SIMINPUT_FAMILY_NORMAL 3
#define SIMINPUT_FAMILY_GAMMA 4
#define SIMINPUT_FAMILY_WEIBULL 5
#define SIMINPUT_FAMILY_TRIANGULAR 6
#define SIMINPUT_FAMILY_BETA 7
#define SIMINPUT_FAMILY_JOHNSON_SB 8
#define SIMINPUT_FAMILY_LOGNORMAL 9
#define SIMINPUT_FAMILY_JOHNSON_SU 10

/* Maximum likelihood (the *ML fits). */
#define SIMINPUT_METHOD_ML 1
/* Minimum Cramer-von Mises distance (the *CvM fits). */
#define SIMINPUT_METHOD_CVM 2
/* Minimum Cramer-von Mises distance with the lognormal shift held at Cooke's
 * estimate (FitLNCvM1; lognormal only). */
#define SIMINPUT_METHOD_CVM_COOKE 3
/* Maximum spacing (the *MSP fits: gamma, Weibull, lognormal, beta). */
#define SIMINPUT_METHOD_SPACING 4
/* Maximum likelihood with the location (or end points) given (the *CML fits). */
#define SIMINPUT_METHOD_CML 5

#define SIMINPUT_MAX_PARAMS 4

/* What a fit's result code means.  FitCodeKind(family, method, code, detail)
 * reads `code` as returned by the fit of that family and method (the tables
 * of the distribution-fits section) and returns its kind, one of the values
 * below, writing to detail:
 *     SIMINPUT_CODE_SUCCESS      the code itself: the number of iterations,
 *                                the index of the last one (conjugate
 *                                gradients, FitWeiCML), or 1 (closed forms)
 *     SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN  on L-BFGS-B the solver status
 *                                before the NaN, negated: 0 for -5, 1 for
 *                                -6, 2 for -7 (the iteration limit); 0 on
 *                                the other fits
 *     SIMINPUT_CODE_LINE_SEARCH_NAN  the line search's status 1 ... 6
 *     SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN  the iterations k before the NaN
 *     any other kind             0
 * A code the fit never returns is SIMINPUT_CODE_UNKNOWN (detail 0).  Every
 * pair FitDist accepts has its table: the normal ML closed form (1, -1, -5
 * as FitExpML), the *MSP fits (L-BFGS-B, their failed start's codes
 * included), the count fits (1 and -1; FitNegBinomial: its passes 0 ... 999
 * a success, -2 SIMINPUT_CODE_UNUSABLE_START where no sign change brackets
 * the root, -4 SIMINPUT_CODE_ITERATION_LIMIT also for the missing maximum of
 * counts whose variance does not exceed their mean), FitSevML (its
 * bisection passes 1 ... 200 a success, -1 and -2, values that do not differ
 * or one not finite, SIMINPUT_CODE_REFUSED).  A family and method
 * with no fit (SIMINPUT_METHOD_CVM_COOKE other than for the lognormal, CML
 * for the uniform, ...) return SIMINPUT_CODE_NO_FIT and leave detail
 * unchanged.  Pure: it may run from several threads at once. */
#define SIMINPUT_CODE_NO_FIT (-1)
#define SIMINPUT_CODE_SUCCESS 0
/* -1: the sample size, or a location or end points that contradict the
 * sample; -2 where the caller's location (FitExpCML, FitLNCML) or end points
 * (FitTriCML) are refused. */
#define SIMINPUT_CODE_REFUSED 1
/* -2 where the fit's own starting values are unusable. */
#define SIMINPUT_CODE_UNUSABLE_START 2
/* -3: worse than the start, or outside the objective's domain. */
#define SIMINPUT_CODE_WORSE_THAN_START 3
/* -4: the iteration limit (a search out of tries for FitBetCML). */
#define SIMINPUT_CODE_ITERATION_LIMIT 4
/* -5, and -6, -7 on L-BFGS-B. */
#define SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN 5
/* -11 ... -16 on L-BFGS-B. */
#define SIMINPUT_CODE_LINE_SEARCH_NAN 6
/* -6 ... -1004 on conjugate gradients. */
#define SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN 7
/* -10000. */
#define SIMINPUT_CODE_RAISED_ERROR 8
#define SIMINPUT_CODE_UNKNOWN 9

SIMINPUT_API int32_t FitCodeKind(const int32_t* family, const int32_t* method, const int32_t* code,
                                 int32_t* detail);

/* ==== Counts, the empirical law and arrival rates ======================== */
/* Counts are int32_t arrays in any order, read only; a negative count is
 * refused, never clipped.  The discrete laws continue the family codes above;
 * their parameter vectors:
 *   Poisson            {lambda}        P(X = k) = lambda^k e^-lambda / k!
 *   geometric          {p}             failures before the first success,
 *                                      P(X = k) = p (1 - p)^k
 *   negative binomial  {r, p}          failures before the r-th success, r
 *                                      real > 0 (BineMT's k, p when whole)
 *   binomial           {N, p}          successes in N trials (N a whole
 *                                      number held in a double) */
#define SIMINPUT_FAMILY_POISSON 11
#define SIMINPUT_FAMILY_GEOMETRIC 12
#define SIMINPUT_FAMILY_NEG_BINOMIAL 13
#define SIMINPUT_FAMILY_BINOMIAL 14

/* Maximum-likelihood fits of counts: n, sample (cells 0 ... n-1), then the
 * outputs, written only on success.  The fit result codes above: 1 for the
 * closed forms; -1, nothing written, for n < 1, n > 5000 or a negative
 * count.  FitPoisson: lambda = mean.  FitGeometric: p = 1 / (1 + mean). */
SIMINPUT_API int32_t FitPoisson(const int32_t* n, const int32_t* sample, double* lambda);
SIMINPUT_API int32_t FitGeometric(const int32_t* n, const int32_t* sample, double* p);

/* FitNegBinomial(n, sample, r, p): r from the profile equation
 * sum psi(x_i + r) - n psi(r) = n ln(1 + mean / r), solved for ln r by the
 * library's root finder to 1e-14, and p = r / (r + mean).  Returns the passes
 * of the root search (>= 0).  -4, nothing written, when the variance (divisor
 * n) does not exceed the mean: the likelihood then rises without bound as
 * r -> infinity, towards the Poisson law with the same mean, which is
 * FitPoisson's fit (all-zero and single-value samples included); -4 also when
 * the root search reaches its pass limit, -2 when no sign change is found
 * (ln r beyond +-700). */
SIMINPUT_API int32_t FitNegBinomial(const int32_t* n, const int32_t* sample, double* r, double* p);

/* FitBinomial(n, sample, trials, p): p = mean / trials for the given number
 * of trials N.  -1, nothing written, also for N < 1 or a count above N. */
SIMINPUT_API int32_t FitBinomial(const int32_t* n, const int32_t* sample, const int32_t* trials, double* p);

/* PmfDiscrete(family, params, x): P(X = x) of a discrete law; 0 outside its
 * support (x < 0, a binomial x > N); NaN for a family code that is not one of
 * the four or parameters outside their domain (lambda >= 0; 0 < p <= 1 for
 * the geometric and negative binomial, r > 0 finite; N >= 1 whole,
 * 0 <= p <= 1 for the binomial). */
SIMINPUT_API double PmfDiscrete(const int32_t* family, const double* params, const int32_t* x);

/* LLDiscrete(family, params, n, sample): sum of ln P(X = x_i); -1e14 for a
 * family or parameters PmfDiscrete refuses, or a count outside the support;
 * 0 for n <= 0 (nothing read). */
SIMINPUT_API double LLDiscrete(const int32_t* family, const double* params, const int32_t* n,
                               const int32_t* sample);

/* ChiSquareGof(family, params, n, sample, statistic, degrees, pvalue): the
 * chi-square test of a fitted discrete law.  One cell per value from 0 up to
 * the largest count, that last cell holding the whole upper tail; cells are
 * pooled from each tail towards the mode until every expected count is at
 * least 5 (a sample too small for two such cells keeps one).  Writes the
 * statistic, degrees = cells - 1 - the parameters the fit estimates (2 for
 * the negative binomial, 1 for the others: the binomial's N is given) and
 * the p-value of the chi-square upper tail (NaN when degrees < 1).  Returns
 * the number of cells; -1, nothing written, for n < 1, n > 5000, a family or
 * parameters PmfDiscrete refuses, a count outside the law's support or above
 * 1000000. */
SIMINPUT_API int32_t ChiSquareGof(const int32_t* family, const double* params, const int32_t* n,
                                  const int32_t* sample, double* statistic, int32_t* degrees, double* pvalue);

/* The empirical law of a sample sorted ascending (not checked), n >= 1: the
 * continuous distribution whose distribution function is 0 below the smallest
 * value, 1 from the largest on, and runs linearly from i/(n-1) to
 * (i+1)/(n-1) between the order statistics x_i and x_{i+1} (0-based).  No
 * size limit.  EmpiricalCdf(x, n, sample): F(x); NaN for n < 1; a single
 * value is a step at it. */
SIMINPUT_API double EmpiricalCdf(const double* x, const int32_t* n, const double* sample);

/* EmpiricalMTFill(stream, count, out, n, sample): count values of that law by
 * inversion, one uniform each: P = (n-1) U, i = floor(P),
 * x_i + (P - i)(x_{i+1} - x_i) (n = 1 gives x_0).  Returns count; -1 with
 * nothing drawn or written for a stream that is not live, count < 0 or
 * n < 1 (the fills' conventions above). */
SIMINPUT_API int32_t EmpiricalMTFill(const int32_t* stream, const int32_t* count, double* out, const int32_t* n,
                                     const double* sample);

/* Arrival rates over a cycle (a day, a week), piecewise constant on `bins`
 * equal bins; time 0 starts a cycle.  Event times are >= 0, finite, in any
 * order, any number of them (no size limit).  The observation covers K whole
 * cycles, K = ceil(largest time / cycle) (at least 1): pass times measured
 * from the start of the first cycle, and an event at exactly K cycles counts
 * in the last bin.  A period observed but ending without events is not seen:
 * when the data span is known, scale the rates by K / (cycles observed).
 *
 * NhppRate(n, times, cycle, bins, rates, lower, upper): per bin b the count
 * of events in it over all cycles, divided by K * cycle / bins, and exact
 * (Garwood) 95 % limits of that Poisson count divided the same way (rate
 * and lower limit 0 for an empty bin, whatever the cycle).  Returns K; -1, nothing written, for n < 1, bins < 1, a
 * cycle not positive and finite, a time negative or not finite, K above
 * 2^31 - 1. */
SIMINPUT_API int32_t NhppRate(const int32_t* n, const double* times, const double* cycle, const int32_t* bins,
                              double* rates, double* lower, double* upper);

/* NhppTest(n, times, cycle, bins, results): results[0 ... 5] =
 *   [0] the chi-square statistic of one rate over the cycle (every bin
 *       expecting n / bins events), [1] its degrees (bins - 1), [2] its
 *       p-value (NaN for one bin);
 *   [3] the index of dispersion of the counts per bin across the K cycles:
 *       sum over bins and cycles of (N - mean of the bin)^2 / mean of the
 *       bin, divided by its degrees; near 1 for a Poisson process, above 1
 *       when counts vary more than a Poisson process allows; [4] its degrees
 *       ((K - 1) per bin that saw an event); [5] its p-value (upper tail; NaN
 *       with [3] for K = 1).
 * Returns K; -1, nothing written, as NhppRate. */
#define SIMINPUT_NHPP_TEST_CELLS 6
SIMINPUT_API int32_t NhppTest(const int32_t* n, const double* times, const double* cycle, const int32_t* bins,
                              double* results);

/* NhppMTFill(stream, bins, rates, cycle, start, horizon, capacity, out): the
 * arrival times on [start, start + horizon) of the non-homogeneous Poisson
 * process whose rate is rates[b] on the b-th bin of every cycle, by exact
 * inversion of the cumulative rate: each arrival spends one unit exponential
 * (ExpoMT(1)'s transform of one uniform) from the previous one, and one more
 * exponential finds the first arrival beyond the horizon.  Written to out in
 * non-decreasing order (equal only by rounding).  Returns the count.
 * capacity (in/out) is the room in out: when more arrivals than that fall in
 * the horizon, returns -2 with the first `capacity` arrivals written and the
 * count needed written to capacity; the stream is then where a call with
 * enough room leaves it, so StreamSave before and StreamLoad after give the
 * same arrivals on a second call with that capacity.  Times are kept
 * relative to start (from the phase of start in the cycle, start mod cycle)
 * and start is added only as each arrival is written, so any start whose
 * doubles can hold the arrivals serves (timestamps in nanoseconds).  0,
 * drawing nothing, when every rate is 0 or horizon is 0 (the other
 * arguments still checked as below).  -1, nothing drawn or written, for a
 * stream that is not live, bins < 1, a cycle not positive and finite, start
 * not finite, horizon negative or not finite, capacity < 0, a rate negative
 * or not finite, more arrivals expected than 2^31 - 1, or times too coarse
 * to hold the process: the spacing of doubles at |start| + horizon above
 * 1/1024 of the mean gap at the highest rate (1 / rate), or the spacing at
 * (start mod cycle) + horizon above 1/1024 of a bin (cycle / bins). */
SIMINPUT_API int32_t NhppMTFill(const int32_t* stream, const int32_t* bins, const double* rates, const double* cycle,
                                const double* start, const double* horizon, int32_t* capacity, double* out);
/* The smallest-extreme-value law F(x) = 1 - exp(-exp((x - location)/scale)),
 * the limit of the Weibull law as its location goes to -inf (FitLimit). */
#define SIMINPUT_FAMILY_SEV 15

/* The smallest-extreme-value law by maximum likelihood.  Arguments: n, sample
 * (any order), location (out), scale (out).  The number of bisection passes
 * of the scale equation (>= 1); -1 for n < 2 or n > 5000, -2 when the values
 * do not differ or one is not finite; nothing written on failure. */
SIMINPUT_API int32_t FitSevML(const int32_t* n, const double* sample, double* location, double* scale);

/* Codes of FitLimit besides the family codes. */
#define SIMINPUT_LIMIT_INTERIOR 0
#define SIMINPUT_LIMIT_REFUSED (-1)
#define SIMINPUT_LIMIT_UNBOUNDED (-2)
/* The mirror images -X of a gamma or lognormal X: the laws of a left-skewed
 * sample with a fixed upper end, which no family here takes. */
#define SIMINPUT_LIMIT_MIRRORED_GAMMA (-3)
#define SIMINPUT_LIMIT_MIRRORED_LOGNORMAL (-4)

/* Whether a fit's answer is an interior maximum of its family or the fit is
 * heading to an edge.  Arguments: family, method (SIMINPUT_METHOD_ML or
 * SIMINPUT_METHOD_SPACING), n, sample (ascending), params (the fit export's
 * outputs in their order), limitParams (out, up to 3 cells).  Results:
 *   0  the maximum is interior (always for the exponential, uniform, normal
 *      and triangular families);
 *   a family code: the limiting law, at least as likely as the fit, toward
 *      which the profile likelihood rises, its maximum-likelihood parameters
 *      in limitParams: SIMINPUT_FAMILY_NORMAL (mean, variance),
 *      SIMINPUT_FAMILY_GAMMA (location, shape, scale), SIMINPUT_FAMILY_LOGNORMAL
 *      (mu, sigma, shift), SIMINPUT_FAMILY_SEV (location, scale).  Lognormal
 *      and gamma head to the normal, Weibull to the smallest extreme value,
 *      beta to the gamma with location or the normal, Johnson SB to the
 *      lognormal or the normal, Johnson SU to the lognormal or the normal;
 *  -3, -4  the mirrored gamma (beta with its lower end to -inf) or the
 *      mirrored lognormal (Johnson SB with its lower end to -inf, Johnson SU
 *      with its scale to 0 at the upper end): -X with X the gamma or
 *      lognormal law whose maximum-likelihood parameters for the values -x
 *      are written to limitParams (location, shape, scale or mu, sigma,
 *      shift), by the same criteria as a limiting law;
 *  -2  unbounded likelihood: gamma or Weibull with the location at the first
 *      value and shape < 1, beta with alpha < 1 at its lower end or beta < 1
 *      at its upper end;
 *  -1  refused: n < 5 or n > 5000, an unknown family or method, parameters
 *      that are not usable (the family interface's definition below; for
 *      every family, before any answer) or that do not enclose the sample.  The location-given
 *      fits (SIMINPUT_METHOD_CML) are not judged: their location is the
 *      caller's, so they are refused too (FitInfo flags the judged fits
 *      SIMINPUT_FIT_JUDGED_BY_LIMIT).
 * limitParams is written only with a positive or mirrored result.  Criteria: a ridge is
 * the path from the fit toward the edge with the end point's distance (or
 * the scale) multiplied by 4 at each of three steps and the other parameters
 * at their maximum-likelihood values (the profile likelihood).  Unbounded:
 * the ridge toward the sample's end with a shape below 1 there rises (no
 * step falls by more than 1e-8 (1 + |l|)); tested first.  A limiting law is
 * reported when no step of a ridge toward it lies more than 1.353 below the
 * fit's log-likelihood and the law's own maximum-likelihood log-likelihood
 * is within 1.353 of the fit's or above it (1.353 = 2.71/2, the 5 % point of
 * the likelihood-ratio test of a parameter on the boundary); of several, the
 * most likely, the normal when within 1.353 of it. */
SIMINPUT_API int32_t FitLimit(const int32_t* family, const int32_t* method, const int32_t* n, const double* sample,
                              const double* params, double* limitParams);
/* ==== Family interface ==================================================== */
/* One interface over the eleven continuous families and the four count families.
 * A parameter vector is the pair's fit outputs in their order, the same for
 * every method of a family:
 *   1 exponential  (location, rate)               FitExpML, FitExpCvM, FitExpCML
 *   2 uniform      (lower, upper)                 FitUniCvM
 *   3 normal       (mean, VARIANCE)               ML: the mean and the variance
 *                                                 with divisor n; FitNorCvM
 *   4 gamma        (location, shape, scale)       FitGamML, FitGamCvM, FitGamMSP,
 *                                                 FitGamCML
 *   5 Weibull      (location, shape, RATE)        FitWeiML, FitWeiCvM, FitWeiMSP,
 *                                                 FitWeiCML
 *   6 triangular   (minimum, maximum, mode)       FitTriML, FitTriCvM
 *   7 beta         (minimum, range, alpha, beta)  FitBetML, FitBetCvM, FitBetMSP
 *   8 Johnson SB   (mu, sigma, shift, range)      FitJBML, FitJBCvM
 *   9 lognormal    (mu, sigma, shift)             FitLNML, FitLNCvM, FitLNMSP,
 *                                                 FitLNCML, and FitLNCvM1 as
 *                                                 SIMINPUT_METHOD_CVM_COOKE
 *  10 Johnson SU   (mu, sigma, shift, scale)      FitJUML, FitJUCvM
 *  11 Poisson      (lambda)                       FitPoisson
 *  12 geometric    (p)                            FitGeometric
 *  13 negative binomial (r, p)                    FitNegBinomial
 *  14 binomial     (N, p)                         FitBinomial
 *  15 smallest extreme value (location, scale)    FitSevML
 * (the *MSP fits as SIMINPUT_METHOD_SPACING, the *CML fits as
 * SIMINPUT_METHOD_CML, the count fits and FitSevML as SIMINPUT_METHOD_ML).
 * These thirty-three (family, method) pairs, the registry's fits (FitInfo),
 * are the ones FitDist and GofBootstrap accept.  The smallest extreme value, z =
 * (x - location)/scale: F = 1 - exp(-e^z) (through expm1), S = exp(-e^z)
 * from the upper tail, density exp(z - e^z)/scale, quantile location +
 * scale ln(-ln(1 - u)) (ln(1 - u) from log1p up to u = 1/2).  A sample of a
 * count family is held in doubles, each a whole number 0 ... 2^31 - 1.
 * Parameters are usable when all are finite and the rate, variance, shapes,
 * scale, range and sigma are positive, the uniform's lower end lies below
 * its upper end, and the triangular mode lies within minimum < maximum;
 * those of a count family when PmfDiscrete takes them.
 * Every export here may run from several threads at once, DrawDist on the
 * terms of the streams above (one stream, and the shared engine, used by one
 * thread at a time). */

/* FitDist(family, method, n, sample, params): the pair's fit exactly as its
 * named export runs it (same code and bits, same size checks: -1 for n > 5000
 * or below the fit's smallest sample (FitInfo), 2, or 4 for Johnson SB and
 * the lognormal fits other than FitLNCML, 5 for Johnson SU; FitSevML's own
 * -1 and -2 for the smallest extreme value), its outputs written to
 * params[0 ...] in the order above (at most SIMINPUT_MAX_PARAMS cells); the
 * sample ascending, as the fits take it.  The normal ML fit returns 1, or -5
 * with the values written when one is NaN.  -1, nothing written, for any
 * other (family, method).
 * The location-given fits (SIMINPUT_METHOD_CML, SIMINPUT_FIT_LOCATION_GIVEN):
 * the location is read from the family's location cell of params (params[0]
 * for the exponential, gamma and Weibull, params[2], the shift, for the
 * lognormal), left there unchanged, and the other cells written as the
 * named export writes them, with its codes: FitExpCML and FitLNCML -2 for a
 * location they refuse, FitGamCML -1 for a location at or above the first
 * value (it also reads the shape cell, params[1], for its fallback scale),
 * FitWeiCML -4 there (its last shape iterate written) and -1 only for n < 1
 * (its smallest sample is 1).
 * A count family: the named count fit over the values as counts (any order,
 * smallest sample 1), its codes and outputs to the bit; -1, nothing read or
 * written, for n < 1 or n > 5000, and -1, nothing written, for a value that is not a whole
 * number 0 ... 2^31 - 1 (a fraction, a negative value, NaN, an infinity).
 * The binomial reads its number of trials N from params[0] on entry: 0 takes
 * N = the largest count (at least 1), otherwise params[0] must be a whole
 * number 1 ... 2^31 - 1 not below the largest count (else -1, nothing
 * written); on success it writes (N, p). */
SIMINPUT_API int32_t FitDist(const int32_t* family, const int32_t* method, const int32_t* n, const double* sample,
                             double* params);

/* CdfDist(family, params, x) = F(x); SurvivalDist = 1 - F(x) computed from
 * the upper tail itself, so that it keeps its relative accuracy where F
 * rounds to 1; PdfDist = the density.  Outside the support F is 0 or 1 and
 * the density 0.  Both tails keep a relative accuracy of about 1e-13 (1e-12
 * for gamma and beta shapes beyond 1e5) down to where they underflow.  NaN
 * for an unknown family, unusable parameters or a NaN x.
 * A count family: CdfDist = P(X <= x) and SurvivalDist = P(X > x), both
 * those at floor(x), each from its own side of the incomplete gamma
 * (Poisson) or beta function (negative binomial, binomial), or (1 - p)^(k+1)
 * (geometric); PdfDist = P(X = x) at a whole x, 0 at any other x. */
SIMINPUT_API double CdfDist(const int32_t* family, const double* params, const double* x);
SIMINPUT_API double SurvivalDist(const int32_t* family, const double* params, const double* x);
SIMINPUT_API double PdfDist(const int32_t* family, const double* params, const double* x);

/* LogPdfDist(family, params, x) = ln PdfDist(family, params, x), computed in
 * logs so that it stays finite where the density underflows to 0 far in a
 * tail (a normal density at 45 standard deviations is e^-1013), and a sum of
 * it over a sample is a log-likelihood that does not underflow.  -inf
 * outside the support (for a count family also at any x that is not a whole
 * number), +inf where the density is infinite (a gamma or Weibull shape
 * below 1 at the location).  NaN for an unknown family, unusable parameters
 * or a NaN x, as CdfDist. */
SIMINPUT_API double LogPdfDist(const int32_t* family, const double* params, const double* x);

/* QuantileDist(family, params, u): the exact inverse of CdfDist, the smallest
 * double x with CdfDist(x) >= u for u <= 1/2, and above 1/2 the smallest x
 * with SurvivalDist(x) <= 1 - u (so that upper quantiles keep their
 * accuracy).  u = 0 gives the lower end of the support, u = 1 the upper end
 * (-inf or +inf where the support is unbounded).  NaN as for CdfDist and for
 * u outside [0, 1].  A count family: the smallest whole k with CdfDist(k) >=
 * u (u <= 1/2), SurvivalDist(k) <= 1 - u above; the ends of the support are
 * 0 and +inf (N for the binomial; the single point of a law with lambda = 0,
 * p = 1, or a binomial p of 0 or 1). */
SIMINPUT_API double QuantileDist(const int32_t* family, const double* params, const double* u);

/* GofStats(family, params, n, sample, stats): the statistics of the n values
 * (in any order) under the law: stats[0] the Kolmogorov-Smirnov D, stats[1]
 * the Anderson-Darling A^2, stats[2] the Cramer-von Mises W^2 with its
 * 1/(12 n) term.  D and W^2 are KolSmir and CM over CdfDist at the sorted
 * values, to the bit.  A^2 comes from the logarithms of both tails: finite
 * whenever every value lies strictly inside the support, +inf when one lies
 * at an end of the support or beyond it (the exponential ML fit puts its
 * location at the sample minimum, so its A^2 is +inf).  False, nothing
 * written, for an unknown family, unusable parameters, n < 1 or a NaN
 * value.  A count family has the chi-square test instead: stats[0] the
 * statistic of ChiSquareGof (its cells pooled from the tails until every
 * expected count is at least 5), stats[1] its degrees of freedom, stats[2]
 * NaN; false, nothing written, also for a value that is not a whole number
 * 0 ... 2^31 - 1, n > 5000, or a count ChiSquareGof refuses (outside the
 * law's support, above 1000000). */
SIMINPUT_API bool GofStats(const int32_t* family, const double* params, const int32_t* n, const double* sample,
                           double* stats);

/* DrawDist(stream, family, params, count, out): out[0 ... count-1], count
 * variates of the law from its family's generator on `stream` (0: the shared
 * engine), consuming exactly the uniforms of count calls of that generator:
 *   exponential  location + ExpoMT(1/rate)       uniform  UnifMT(lower, upper)
 *   normal       NormMT(mean, sqrt(variance))     gamma    location + GammMT(shape, scale)
 *   Weibull      location + WeibMT(shape, rate)
 *   triangular   TriaMT(minimum, maximum, (mode - minimum)/(maximum - minimum))
 *   beta         minimum + range * BetaMT(alpha, beta)
 *   Johnson SB   JohBMT(mu, sigma, shift, range)  lognormal  shift + LogNMT(mu, sigma)
 *   Johnson SU   JohUMT(mu, sigma, shift, scale)
 *   smallest extreme value  location + scale ln E, E = ExpoMT(1) (the
 *                exponential law with location 0 and rate 1), one uniform each
 *   Poisson      the engine's Poisson variate: multiplication of uniforms
 *                below a mean of 10, transformed rejection (PTRS) from 10 on
 *   geometric    floor(ln(1 - U) / ln(1 - p)), one uniform each
 *   negative binomial  BineMT's gamma mixture with the real shape r: a
 *                Poisson variate whose mean is GammMT(r, (1 - p)/p); the
 *                values of BineMT(r, p) for a whole r
 *   binomial     BinoMT(p, N): N uniforms each
 * the counts as whole doubles (at most 2^31 - 1).  Returns count; -1 with
 * nothing drawn or written for a stream that is not live, an unknown family,
 * unusable parameters or count < 0. */
SIMINPUT_API int32_t DrawDist(const int32_t* stream, const int32_t* family, const double* params,
                              const int32_t* count, double* out);

/* GofBootstrap(family, method, n, sample, params, replicates, seed, threads,
 * pvalues, se, lower, upper): the parametric bootstrap of a fit.  params is
 * the pair's fit of the n values of sample (any order).  Replicate r = 0 ...
 * replicates-1 draws n values from that law with DrawDist's generator on
 * substream r of seed (StreamNew(seed, r)), refits them by the same pair and,
 * when the refit returns a code >= 0 with usable parameters, takes the three
 * GofStats statistics of its sample under its refit.  With S such
 * replicates and T the statistics of sample under params:
 *   pvalues[k] = (1 + #{T*_k >= T_k}) / (1 + S), k = KS D, A^2, W^2;
 *   se[j], lower[j], upper[j]: the standard deviation (divisor S - 1) and the
 *   2.5 % and 97.5 % percentiles (linear between order statistics) of
 *   parameter j over the same replicates (NaN where S is too small: se for
 *   S < 2, the percentiles for S = 0), j below the family's parameter count.
 * (The exponential ML fit puts its location on the sample minimum, so its
 * A^2 is +inf on every sample and pvalues[1] is 1.)
 * A count family: pvalues[0] the bootstrap p-value of the chi-square
 * statistic of GofStats (each replicate's under its own refit), pvalues[1]
 * and pvalues[2] NaN; each refit starts from the cells of params, so the
 * binomial's refits keep its N (whose se is then 0).  The p-value is
 * calibrated where the law holds: over 300 samples of 50 counts from their
 * own law (Poisson, geometric, negative binomial, binomial), B = 199,
 * p < 0.05 for 3.7 % to 6.3 % of them.
 * Returns S.  threads: how many threads share the replicates, 0 for one per
 * core; the results are the same bit for bit whatever the number.  An error
 * inside one replicate makes it a failed replicate.  -1, nothing written,
 * for a pair FitDist refuses, n > 5000 or below the pair's smallest sample,
 * replicates < 1, threads < 0, unusable parameters or a NaN in the sample,
 * and for a count family a sample GofStats refuses. */
SIMINPUT_API int32_t GofBootstrap(const int32_t* family, const int32_t* method, const int32_t* n,
                                  const double* sample, const double* params, const int32_t* replicates,
                                  const int32_t* seed, const int32_t* threads, double* pvalues, double* se,
                                  double* lower, double* upper);

/* GofReplicates(family, method, n, requested): the replicates a bootstrap of
 * the pair should take at n values when `requested` are asked for: requested
 * itself, except for the pairs whose refits are slow, which take at most
 *                       n <= 500   n <= 2000   n > 2000
 *   gamma ML               999        999         499
 *   gamma CvM              199         99          19
 *   gamma MSP              999        499          99
 *   Weibull CvM            999        999         499
 *   Weibull MSP            999        999         499
 *   beta ML                999        999         499
 *   beta CvM               199         99          19
 *   beta MSP               199         99          49
 *   Johnson SB CvM         999        499          99
 *   lognormal CvM          999        499          99
 *   lognormal CvM1         999        499         199
 *   Johnson SU ML          499         99          19
 *   Johnson SU CvM          49         19          19
 * (the smaller of requested and the cap).  The caps are fixed numbers, never
 * taken from a timing, so that a bootstrap run with them gives the same
 * results on every machine.  -1 for a pair FitDist refuses, n < 1 or
 * requested < 0.  Pure: it may run from several threads at once. */
SIMINPUT_API int32_t GofReplicates(const int32_t* family, const int32_t* method, const int32_t* n,
                                   const int32_t* requested);

/* ==== The registry: families and their fits =============================== */
/* The families and fits the library knows, for hosts that build their menus
 * (a spreadsheet macro, R's .C, a simulation language) without a table of
 * their own.  Families are listed by index 0 ... FamilyCount() - 1 and fits
 * by index 0 ... FitCount() - 1, in a fixed order.  Names are written
 * NUL-terminated into name[0 ... capacity - 1] and their length (without the
 * NUL) returned; -1, nothing written, when the name does not fit.  Every
 * export here is pure: it may run from several threads at once. */
#define SIMINPUT_KIND_CONTINUOUS 0
#define SIMINPUT_KIND_COUNTS 1

/* Fit flags (FitInfo). */
/* FitLimit judges the fit: where it stops may be the way to an edge. */
#define SIMINPUT_FIT_JUDGED_BY_LIMIT 1
/* The location is the caller's (SIMINPUT_METHOD_CML): FitDist reads it from
 * the family's location cell of params (FamilyInfo), keeps it there and
 * writes the other parameters. */
#define SIMINPUT_FIT_LOCATION_GIVEN 2
/* In the default set of a report (ReportNew with no list of fits). */
#define SIMINPUT_FIT_DEFAULT 4

/* The number of families. */
SIMINPUT_API int32_t FamilyCount(void);

/* FamilyInfo(index, family, parameters, kind, location): the family at index:
 * its code (SIMINPUT_FAMILY_*), the cells of its parameter vector, its kind
 * (SIMINPUT_KIND_*) and the cell of its location (the exponential, gamma
 * and Weibull location, the lognormal shift), -1 for a family without one.
 * Returns the code; -1, nothing written, for an index outside
 * 0 ... FamilyCount() - 1. */
SIMINPUT_API int32_t FamilyInfo(const int32_t* index, int32_t* family, int32_t* parameters, int32_t* kind,
                                int32_t* location);

/* FamilyName(family, name, capacity): "exponential", "uniform", "normal",
 * "gamma", "Weibull", "triangular", "beta", "Johnson SB", "lognormal",
 * "Johnson SU", "Poisson", "geometric", "negative binomial", "binomial",
 * "smallest extreme value".  FamilyParameterName(family, j, name, capacity):
 * the name of cell j of its parameter vector, as the fits print it
 * ("location", "shape", "scale", "rate", "variance", ...).  -1 also for an
 * unknown family or j outside the vector. */
SIMINPUT_API int32_t FamilyName(const int32_t* family, char* name, const int32_t* capacity);
SIMINPUT_API int32_t FamilyParameterName(const int32_t* family, const int32_t* j, char* name,
                                         const int32_t* capacity);

/* The number of (family, method) fits: every pair FitDist accepts. */
SIMINPUT_API int32_t FitCount(void);

/* FitInfo(index, family, method, minimum, estimated, flags): the fit at
 * index: its family and method codes, its smallest sample, the parameters it
 * estimates (what AIC and BIC count: the family's cells less a given location
 * or number of trials) and its SIMINPUT_FIT_* flags.  Returns the family
 * code; -1, nothing written, for an index outside 0 ... FitCount() - 1. */
SIMINPUT_API int32_t FitInfo(const int32_t* index, int32_t* family, int32_t* method, int32_t* minimum,
                             int32_t* estimated, int32_t* flags);

/* FitName(family, method, name, capacity): the fit export the pair runs
 * ("FitGamML"; "MeanStDevMM" for the normal's closed form).  MethodName(method,
 * name, capacity): "ML", "CvM", "CvM1", "MSP", "CML".  -1 also for a pair or
 * method the registry does not hold. */
SIMINPUT_API int32_t FitName(const int32_t* family, const int32_t* method, char* name, const int32_t* capacity);
SIMINPUT_API int32_t MethodName(const int32_t* method, char* name, const int32_t* capacity);

/* ==== The fit report ====================================================== */
/* One answer to "which law fits this sample, and how do I draw it?": every
 * chosen fit run, the fits that end at the same law merged into one row, the
 * rows measured, bootstrapped, ranked, and one recommended.  A report is
 * named by a handle: ReportNew gives out 1, 2, ... in turn, never the same
 * handle twice in a process, so a freed handle stays invalid; a report is
 * read from any number of threads at once, and freed by one of them once
 * none reads it.
 *
 * ReportNew(n, sample, options, location, fits, list): the report of the n
 * values of sample (any order).  options[0 ... SIMINPUT_REPORT_OPTIONS - 1]:
 *   SIMINPUT_OPTION_RANK        the key rows are ranked by (SIMINPUT_RANK_*)
 *   SIMINPUT_OPTION_REPLICATES  bootstrap replicates asked for per row (0:
 *                               none; each row takes GofReplicates of its
 *                               law's fit)
 *   SIMINPUT_OPTION_SEED        the bootstrap's seed: replicate r of every
 *                               row on substream r, as GofBootstrap
 *   SIMINPUT_OPTION_THREADS     threads for the fits and bootstraps, 0 one per
 *                               core; the report is the same bit for bit
 *                               whatever their number
 *   SIMINPUT_OPTION_LOCATION    SIMINPUT_LOCATION_AUTO: the free-location
 *                               fits and, when every value is positive, the
 *                               location-given fits at 0; _FREE: the
 *                               free-location fits only; _GIVEN: the
 *                               location-given fits at *location and the
 *                               fits of the families without a location
 *   SIMINPUT_OPTION_KIND        SIMINPUT_KIND_CONTINUOUS, or _COUNTS: the
 *                               count fits over whole numbers 0 ... 2^31 - 1
 *   SIMINPUT_OPTION_ROUNDING    SIMINPUT_ROUNDING_FIND: find the resolution
 *                               of the data (below) and bootstrap the law as
 *                               recorded; _IGNORE: take the values as exact
 *   SIMINPUT_OPTION_TRIALS      the binomial's number of trials (0: the
 *                               largest count), counts only
 * location: read only with SIMINPUT_LOCATION_GIVEN (finite, below every
 * value).  fits, list: with fits > 0 the (family, method) pairs list[0, 1],
 * list[2, 3], ... are run instead of the default set (each a pair of
 * FitInfo; location-given pairs take the location the location mode gives,
 * and are refused with SIMINPUT_LOCATION_FREE or, in AUTO, with a value not
 * above 0); fits = 0: the pairs flagged SIMINPUT_FIT_DEFAULT of the kind, as
 * the location mode says.  Returns the handle (>= 1); -1, nothing made, for
 * n < 5 or n > 5000, a value not finite (for counts, not a whole number
 * 0 ... 2^31 - 1), every value equal (continuous), an option out of range, a
 * location that is not finite or not below every value, fits < 0 or above
 * 64, a pair the registry does not hold or that is not of the kind, or a
 * pair repeated.
 *
 * Rows.  A fit that ends with a usable point is measured as the law it stands
 * for: its own (family, point), or where FitLimit finds it heading to a
 * limiting law, that law with FitLimit's maximum-likelihood parameters (a
 * negative binomial fit of counts whose variance does not exceed their mean
 * heads to the Poisson law).  Fits that stand for the same law (the same
 * family and parameter bits) form one row, which lists them in the order of
 * the registry; its bootstrap refits by the first of them whose own family
 * is the row's (by the law's maximum-likelihood fit when every one heads
 * there from another family).  Ranked rows come first, by the rank key
 * ascending (NaN last, ties in registry order), then the fits that stand for
 * no law: a failed fit, an unbounded likelihood, a fit heading to a mirrored
 * law (one row each, in registry order, not ranked).
 *
 * The recommendation: the best-ranked law that no bootstrap test rejects at
 * 5 % (every p-value of its row at least 0.05); a fit whose code is not a
 * finished maximum is never recommended, nor a row whose bootstrap could not
 * reject it: fewer than 20 successful replicates, where the smallest p-value
 * 1/(1 + S) is not below 0.05 (the rows whose refits are slow take as few as
 * 19 on large samples: GofReplicates).  Without a bootstrap the best-ranked
 * law, untested.
 *
 * Rounded data.  With SIMINPUT_ROUNDING_FIND and fewer than half as many
 * distinct values as values, the resolution h is the largest of 10^k,
 * 2 10^k, 2.5 10^k and 5 10^k (k = -9 ... 9), no larger than the smallest
 * step between distinct values, of which every value is a whole multiple to
 * within 1e-9 of a step; the bootstrap then rounds every drawn
 * value to the nearest multiple of h before refitting and recomputing the
 * statistics, so that the p-values test the law as recorded.  h = 0: none
 * found.  Counts are never rounded. */
#define SIMINPUT_REPORT_OPTIONS 8
#define SIMINPUT_OPTION_RANK 0
#define SIMINPUT_OPTION_REPLICATES 1
#define SIMINPUT_OPTION_SEED 2
#define SIMINPUT_OPTION_THREADS 3
#define SIMINPUT_OPTION_LOCATION 4
#define SIMINPUT_OPTION_KIND 5
#define SIMINPUT_OPTION_ROUNDING 6
#define SIMINPUT_OPTION_TRIALS 7

#define SIMINPUT_RANK_AIC 0
#define SIMINPUT_RANK_KS 1
#define SIMINPUT_RANK_AD 2
#define SIMINPUT_RANK_CVM 3
#define SIMINPUT_RANK_BIC 4

#define SIMINPUT_LOCATION_AUTO 0
#define SIMINPUT_LOCATION_FREE 1
#define SIMINPUT_LOCATION_GIVEN 2

#define SIMINPUT_ROUNDING_FIND 0
#define SIMINPUT_ROUNDING_IGNORE 1

SIMINPUT_API int32_t ReportNew(const int32_t* n, const double* sample, const int32_t* options,
                               const double* location, const int32_t* fits, const int32_t* list);

/* Frees a report.  False for a handle that is not live (never made, already
 * freed, 0 or negative), so freeing twice is harmless. */
SIMINPUT_API bool ReportFree(const int32_t* report);

/* ReportSample(report, counts, values): what the report made of its sample.
 *   counts[SIMINPUT_SAMPLE_N]           the number of values
 *   counts[SIMINPUT_SAMPLE_DISTINCT]    distinct values
 *   counts[SIMINPUT_SAMPLE_KIND]        SIMINPUT_KIND_*
 *   counts[SIMINPUT_SAMPLE_REPLICATES]  replicates asked for
 *   counts[SIMINPUT_SAMPLE_SEED]        the bootstrap's seed
 *   counts[SIMINPUT_SAMPLE_RANK]        the rank key
 *   values[SIMINPUT_SAMPLE_MEAN], _SD (divisor n - 1), _MINIMUM, _MAXIMUM,
 *   values[SIMINPUT_SAMPLE_RESOLUTION]  h of the rounded data, 0 if none
 *   values[SIMINPUT_SAMPLE_LOCATION]    the location the location-given fits
 *                                       took, NaN when none ran
 * Returns the number of rows; -1, nothing written, for a handle not live. */
#define SIMINPUT_SAMPLE_COUNTS 6
#define SIMINPUT_SAMPLE_N 0
#define SIMINPUT_SAMPLE_DISTINCT 1
#define SIMINPUT_SAMPLE_KIND 2
#define SIMINPUT_SAMPLE_REPLICATES 3
#define SIMINPUT_SAMPLE_SEED 4
#define SIMINPUT_SAMPLE_RANK 5
#define SIMINPUT_SAMPLE_VALUES 6
#define SIMINPUT_SAMPLE_MEAN 0
#define SIMINPUT_SAMPLE_SD 1
#define SIMINPUT_SAMPLE_MINIMUM 2
#define SIMINPUT_SAMPLE_MAXIMUM 3
#define SIMINPUT_SAMPLE_RESOLUTION 4
#define SIMINPUT_SAMPLE_LOCATION 5
SIMINPUT_API int32_t ReportSample(const int32_t* report, int32_t* counts, double* values);

/* ReportRow(report, row, counts, values): row 0 ... rows - 1.
 *   counts[SIMINPUT_ROW_FAMILY], _METHOD  the law's family and the method of
 *                     the fit its bootstrap refits by
 *   counts[SIMINPUT_ROW_CODE], _KIND      that fit's result code and its
 *                     FitCodeKind (a limiting law: its own fit's)
 *   counts[SIMINPUT_ROW_ESTIMATED]        parameters AIC and BIC count
 *   counts[SIMINPUT_ROW_FITS]             the fits the row lists
 *   counts[SIMINPUT_ROW_RANK]             1, 2, ... for a ranked row, 0 not
 *   counts[SIMINPUT_ROW_REQUESTED]        replicates its bootstrap took
 *                     (GofReplicates), 0 without one
 *   counts[SIMINPUT_ROW_REPLICATES]       successful replicates S
 *   values[SIMINPUT_ROW_PARAMETERS + j]   the law's parameters (NaN past its
 *                     family's cells and where a failed fit wrote nothing)
 *   values[SIMINPUT_ROW_LOGLIK], _AIC, _BIC   from LogPdfDist summed
 *                     (-inf where a value lies outside the support)
 *   values[SIMINPUT_ROW_STATISTICS + k]   GofStats: D, A^2, W^2 (counts: the
 *                     chi-square statistic, its degrees, NaN)
 *   values[SIMINPUT_ROW_PVALUES + k]      the bootstrap p-values; without a
 *                     bootstrap those of a fully specified law (KS and A^2;
 *                     counts the chi-square's), NaN where there is none
 *   values[SIMINPUT_ROW_SE + j], _LOWER + j, _UPPER + j  the bootstrap's
 *                     standard errors and 95 % percentile intervals
 * Returns the row's family; -1, nothing written, for a handle not live or a
 * row out of range. */
#define SIMINPUT_ROW_COUNTS 9
#define SIMINPUT_ROW_FAMILY 0
#define SIMINPUT_ROW_METHOD 1
#define SIMINPUT_ROW_CODE 2
#define SIMINPUT_ROW_KIND 3
#define SIMINPUT_ROW_ESTIMATED 4
#define SIMINPUT_ROW_FITS 5
#define SIMINPUT_ROW_RANK 6
#define SIMINPUT_ROW_REQUESTED 7
#define SIMINPUT_ROW_REPLICATES 8
#define SIMINPUT_ROW_VALUES 25
#define SIMINPUT_ROW_PARAMETERS 0
#define SIMINPUT_ROW_LOGLIK 4
#define SIMINPUT_ROW_AIC 5
#define SIMINPUT_ROW_BIC 6
#define SIMINPUT_ROW_STATISTICS 7
#define SIMINPUT_ROW_PVALUES 10
#define SIMINPUT_ROW_SE 13
#define SIMINPUT_ROW_LOWER 17
#define SIMINPUT_ROW_UPPER 21
SIMINPUT_API int32_t ReportRow(const int32_t* report, const int32_t* row, int32_t* counts, double* values);

/* ReportRowFit(report, row, k, counts, values): fit k of the row's fits.
 *   counts[SIMINPUT_ROWFIT_FAMILY], _METHOD  the fit's own pair
 *   counts[SIMINPUT_ROWFIT_CODE], _KIND, _DETAIL  its result code and
 *                     FitCodeKind
 *   counts[SIMINPUT_ROWFIT_LIMIT]     FitLimit's judgement of its point (0
 *                     interior, the family it heads to, SIMINPUT_LIMIT_*), or
 *                     SIMINPUT_LIMIT_REFUSED where it is not judged
 *   counts[SIMINPUT_ROWFIT_UPPER_END] 1 when an unbounded likelihood is at the
 *                     upper end (a beta's beta below 1 there), else 0
 *   values[SIMINPUT_ROWFIT_PARAMETERS + j]  where the fit stopped (NaN where
 *                     it wrote nothing)
 *   values[SIMINPUT_ROWFIT_LOGLIK]  its log-likelihood there
 *   values[SIMINPUT_ROWFIT_MIRRORED + j]  for a mirrored law, the gamma's or
 *                     lognormal's fit to the negated values; NaN otherwise
 * Returns the fit's family; -1, nothing written, for a handle not live, a
 * row out of range or k outside 0 ... fits - 1. */
#define SIMINPUT_ROWFIT_COUNTS 7
#define SIMINPUT_ROWFIT_FAMILY 0
#define SIMINPUT_ROWFIT_METHOD 1
#define SIMINPUT_ROWFIT_CODE 2
#define SIMINPUT_ROWFIT_KIND 3
#define SIMINPUT_ROWFIT_DETAIL 4
#define SIMINPUT_ROWFIT_LIMIT 5
#define SIMINPUT_ROWFIT_UPPER_END 6
#define SIMINPUT_ROWFIT_VALUES 9
#define SIMINPUT_ROWFIT_PARAMETERS 0
#define SIMINPUT_ROWFIT_LOGLIK 4
#define SIMINPUT_ROWFIT_MIRRORED 5
SIMINPUT_API int32_t ReportRowFit(const int32_t* report, const int32_t* row, const int32_t* k, int32_t* counts,
                                  double* values);

/* ReportRecommendation(report, row, rejected, distance): the recommended row
 * and why, one of
 *   SIMINPUT_RECOMMEND_NONE      no row is ranked with a finite key: row -1
 *   SIMINPUT_RECOMMEND_BEST      the best-ranked law; no test rejects it
 *   SIMINPUT_RECOMMEND_NEXT      the best-ranked law is rejected (its row in
 *                                rejected) and row is the best-ranked one no
 *                                test rejects, distance its key less the
 *                                rejected row's (in AIC units by default)
 *   SIMINPUT_RECOMMEND_ALL_REJECTED  every law is rejected: row (and
 *                                rejected) the best-ranked law; the empirical
 *                                law of the sample (EmpiricalMTFill) is
 *                                offered instead
 *   SIMINPUT_RECOMMEND_UNTESTED  no bootstrap ran: the best-ranked law
 * rejected is -1 and distance NaN where they do not apply.  Returns the
 * reason; -1, nothing written, for a handle not live. */
#define SIMINPUT_RECOMMEND_NONE 0
#define SIMINPUT_RECOMMEND_BEST 1
#define SIMINPUT_RECOMMEND_NEXT 2
#define SIMINPUT_RECOMMEND_ALL_REJECTED 3
#define SIMINPUT_RECOMMEND_UNTESTED 4
SIMINPUT_API int32_t ReportRecommendation(const int32_t* report, int32_t* row, int32_t* rejected, double* distance);

/* The report's words, the same for every front end, written NUL-terminated
 * into text[0 ... capacity - 1] with their length (without the NUL)
 * returned.  ReportFitVerdict(report, row, k, text, capacity): what fit k of
 * the row says: where it heads ("→ normal", "→ mirrored gamma", "unbounded:
 * location at the minimum", "unbounded: upper end at the maximum") or what
 * its result code means ("ok", "iteration limit reached", ...).
 * ReportRecommendationText(report, text, capacity): the recommendation and
 * its reason in one or two sentences.  -1, nothing written, for a handle not
 * live, a row or k out of range, or a text longer than capacity - 1. */
SIMINPUT_API int32_t ReportFitVerdict(const int32_t* report, const int32_t* row, const int32_t* k, char* text,
                                      const int32_t* capacity);
SIMINPUT_API int32_t ReportRecommendationText(const int32_t* report, char* text, const int32_t* capacity);

/* ReportParameterSets(report, row, capacity, sets): the parameter vectors of
 * the row's successful bootstrap refits, in substream order, each in
 * SIMINPUT_MAX_PARAMS cells (NaN past the family's): sets[4 r + j].  Returns
 * S, the count (0 without a bootstrap); -1, nothing written, for a handle
 * not live, a row out of range or capacity (in vectors) below S. */
SIMINPUT_API int32_t ReportParameterSets(const int32_t* report, const int32_t* row, const int32_t* capacity,
                                         double* sets);

/* ==== Sequencing and facility location ==================================== */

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
