// What a fit's result code means, for the fit that returned it.  The codes
// below -5 mean one thing on L-BFGS-B and another on conjugate gradients, so
// a code is read with the family and method of its fit; the kinds are the
// SIMINPUT_CODE_* values of siminput.h.
#ifndef SIMINPUT_FITTING_RESULT_CODES_H
#define SIMINPUT_FITTING_RESULT_CODES_H

#include <cstdint>

namespace siminput {

// The kind of `code` as returned by the fit of `family` by `method`
// (SIMINPUT_FAMILY_*, SIMINPUT_METHOD_*), with its detail: the iteration
// count of a success, the negated solver status before a NaN on L-BFGS-B
// (0 for -5), the line-search status 1 ... 6, or the conjugate-gradient
// iterations k before a NaN; 0 otherwise.  A code the fit never returns is
// SIMINPUT_CODE_UNKNOWN with detail 0.  SIMINPUT_CODE_NO_FIT, with nothing
// written, when no fit has that family and method.
int32_t FitCodeKind(int32_t family, int32_t method, int32_t code, int32_t& detail);

}  // namespace siminput

#endif
