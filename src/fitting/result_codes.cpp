// The result-code tables of the fits: one per way a fit computes (L-BFGS-B,
// conjugate gradients, closed form, the Weibull shape iteration), and per
// fit the table it follows and what -2 means for it.
#include "fitting/result_codes.h"

#include "core/boundary.h"
#include "siminput.h"

namespace siminput {

namespace {

// How the detail of a row follows from the code.
enum class Detail {
    kNone,               // 0
    kCount,              // the code itself: iterations, or 1 for a closed form
    kSolverStatus,       // -5 - code: 0 for -5, 1 and 2 for -6 and -7
    kLineSearch,         // -10 - code: the line search's status 1 ... 6
    kConjugateGradient,  // -5 - code: the iterations before the NaN
};

// The codes first ... last (first <= last) and their kind.
struct CodeRow {
    int32_t first;
    int32_t last;
    int32_t kind;
    Detail detail;
};

constexpr CodeRow kLbfgsbRows[] = {
    {1, 1999, SIMINPUT_CODE_SUCCESS, Detail::kCount},  // 2000 iterations are -4
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {-3, -3, SIMINPUT_CODE_WORSE_THAN_START, Detail::kNone},
    {-4, -4, SIMINPUT_CODE_ITERATION_LIMIT, Detail::kNone},
    {-7, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, Detail::kSolverStatus},
    {-16, -11, SIMINPUT_CODE_LINE_SEARCH_NAN, Detail::kLineSearch},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

constexpr CodeRow kConjugateGradientRows[] = {
    {0, 999, SIMINPUT_CODE_SUCCESS, Detail::kCount},  // the index of the last of 1000 iterations
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {-3, -3, SIMINPUT_CODE_WORSE_THAN_START, Detail::kNone},
    {-4, -4, SIMINPUT_CODE_ITERATION_LIMIT, Detail::kNone},
    // Below the start after an invalid evaluation, or a NaN after 0 iterations.
    {-5, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, Detail::kNone},
    {-1004, -6, SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN, Detail::kConjugateGradient},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

// FitExpML, FitExpCML, FitLNCML and the normal ML closed form: 1, or an
// estimate that came out NaN.
constexpr CodeRow kClosedFormRows[] = {
    {1, 1, SIMINPUT_CODE_SUCCESS, Detail::kCount},
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {-5, -5, SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, Detail::kNone},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

// FitBetCML: 1, or the shape equation's bracket search out of tries.
constexpr CodeRow kBetaShapeRows[] = {
    {1, 1, SIMINPUT_CODE_SUCCESS, Detail::kCount},
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {-4, -4, SIMINPUT_CODE_ITERATION_LIMIT, Detail::kNone},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

// FitWeiCML: the 0-based index of the converging pass of at most 2000.
constexpr CodeRow kWeibullShapeRows[] = {
    {0, 1999, SIMINPUT_CODE_SUCCESS, Detail::kCount},
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {-4, -4, SIMINPUT_CODE_ITERATION_LIMIT, Detail::kNone},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

// FitPoisson, FitGeometric and FitBinomial: 1, or refused.
constexpr CodeRow kCountClosedFormRows[] = {
    {1, 1, SIMINPUT_CODE_SUCCESS, Detail::kCount},
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

// FitNegBinomial: the passes of the root search in ln r (at most 1000), -2
// when no sign change brackets the root, -4 when the likelihood has no
// finite maximum (variance not above the mean) or the search ran out of
// passes.
constexpr CodeRow kNegBinomialRows[] = {
    {0, 999, SIMINPUT_CODE_SUCCESS, Detail::kCount},
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {-4, -4, SIMINPUT_CODE_ITERATION_LIMIT, Detail::kNone},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

// FitSevML: the bisection passes of its scale equation, at most 200.
constexpr CodeRow kSevRows[] = {
    {1, 200, SIMINPUT_CODE_SUCCESS, Detail::kCount},
    {-1, -1, SIMINPUT_CODE_REFUSED, Detail::kNone},
    {SIMINPUT_RAISED_ERROR, SIMINPUT_RAISED_ERROR, SIMINPUT_CODE_RAISED_ERROR, Detail::kNone},
};

struct CodeTable {
    const CodeRow* rows;
    int32_t count;
};

template <int32_t N>
constexpr CodeTable table(const CodeRow (&rows)[N]) {
    return {rows, N};
}

constexpr int32_t kNoMinusTwo = SIMINPUT_CODE_UNKNOWN;

// A fit: its family and method, its table, and the kind of -2 (a refused
// location or end points, unusable starting values, or none).  The fits
// that start from a nested fit return its negative codes, which their own
// table already holds.
struct FitRoutine {
    int32_t family;
    int32_t method;
    CodeTable codes;
    int32_t minusTwo;
};

constexpr FitRoutine kFits[] = {
    {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML, table(kClosedFormRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CML, table(kClosedFormRows), SIMINPUT_CODE_REFUSED},
    {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), SIMINPUT_CODE_UNUSABLE_START},
    {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, table(kClosedFormRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CML, table(kWeibullShapeRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_ML, table(kLbfgsbRows), SIMINPUT_CODE_UNUSABLE_START},
    {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), SIMINPUT_CODE_UNUSABLE_START},
    {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_CML, table(kLbfgsbRows), SIMINPUT_CODE_REFUSED},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CML, table(kBetaShapeRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_ML, table(kLbfgsbRows), SIMINPUT_CODE_UNUSABLE_START},
    {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), SIMINPUT_CODE_UNUSABLE_START},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_ML, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE, table(kConjugateGradientRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CML, table(kClosedFormRows), SIMINPUT_CODE_REFUSED},
    {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, table(kConjugateGradientRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_CVM, table(kConjugateGradientRows), kNoMinusTwo},
    // The maximum-spacing fits run L-BFGS-B from a likelihood or Cramer-von
    // Mises start, whose failure codes are L-BFGS-B codes too.
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_SPACING, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING, table(kLbfgsbRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, table(kCountClosedFormRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_GEOMETRIC, SIMINPUT_METHOD_ML, table(kCountClosedFormRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_ML, table(kCountClosedFormRows), kNoMinusTwo},
    {SIMINPUT_FAMILY_NEG_BINOMIAL, SIMINPUT_METHOD_ML, table(kNegBinomialRows), SIMINPUT_CODE_UNUSABLE_START},
    // -2: values that do not differ, or one that is not finite.
    {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML, table(kSevRows), SIMINPUT_CODE_REFUSED},
};

int32_t detailOf(Detail detail, int32_t code) {
    switch (detail) {
        case Detail::kNone:
            return 0;
        case Detail::kCount:
            return code;
        case Detail::kSolverStatus:
        case Detail::kConjugateGradient:
            return -5 - code;
        case Detail::kLineSearch:
            return -10 - code;
    }
    return 0;
}

}  // namespace

int32_t FitCodeKind(int32_t family, int32_t method, int32_t code, int32_t& detail) {
    for (const FitRoutine& fit : kFits) {
        if (fit.family != family || fit.method != method) continue;
        detail = 0;
        if (code == -2) return fit.minusTwo;
        for (int32_t r = 0; r < fit.codes.count; ++r) {
            const CodeRow& row = fit.codes.rows[r];
            if (code >= row.first && code <= row.last) {
                detail = detailOf(row.detail, code);
                return row.kind;
            }
        }
        return SIMINPUT_CODE_UNKNOWN;
    }
    return SIMINPUT_CODE_NO_FIT;
}

}  // namespace siminput

SIMINPUT_EXPORT int32_t FitCodeKind(const int32_t* family, const int32_t* method, const int32_t* code,
                                    int32_t* detail) {
    return siminput::guarded([&] {
        int32_t found = 0;
        const int32_t kind = siminput::FitCodeKind(*family, *method, *code, found);
        if (kind != SIMINPUT_CODE_NO_FIT) *detail = found;
        return kind;
    });
}
