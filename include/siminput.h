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

/* ==== Goodness of fit ===================================================== */
/* @goodness */

/* ==== Log-likelihoods ===================================================== */
/* @loglik */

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

#ifdef __cplusplus
}
#endif

#endif /* SIMINPUT_H */
