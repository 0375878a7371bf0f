// The exports over every family: each reads its cells and calls the
// internal function of families.h behind the boundary.
#include "core/boundary.h"
#include "families/bootstrap.h"
#include "families/families.h"
#include "families/family_draws.h"
#include "families/family_laws.h"
#include "families/family_table.h"
#include "siminput.h"

SIMINPUT_EXPORT int32_t FitDist(const int32_t* family, const int32_t* method, const int32_t* n, const double* sample,
                                double* params) {
    // Scalar cells are dereferenced here, while n stays a pointer because the fit reads it before
    // the values; every export runs its call inside siminput::guarded.
    return siminput::guarded([&] { return siminput::fitDist(*family, *method, n, sample, params); });
}

// Each of these reads family and x from their cells and passes the parameter array unchanged.
SIMINPUT_EXPORT double CdfDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::cdfDist(*family, params, *x); });
}

SIMINPUT_EXPORT double SurvivalDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::survivalDist(*family, params, *x); });
}

SIMINPUT_EXPORT double PdfDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::pdfDist(*family, params, *x); });
}

SIMINPUT_EXPORT double LogPdfDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::lnPdfDist(*family, params, *x); });
}

SIMINPUT_EXPORT double QuantileDist(const int32_t* family, const double* params, const double* u) {
    // u arrives in a cell like x; the range and NaN checks happen in quantileDist.
    return siminput::guarded([&] { return siminput::quantileDist(*family, params, *u); });
}

SIMINPUT_EXPORT bool GofStats(const int32_t* family, const double* params, const int32_t* n, const double* sample,
                              double* stats) {
    // n is dereferenced before gofStats sees it; the sample is copied there, not sorted in place.
    return siminput::guarded([&] { return siminput::gofStats(*family, params, *n, sample, stats); });
}

SIMINPUT_EXPORT int32_t DrawDist(const int32_t* stream, const int32_t* family, const double* params,
                                 const int32_t* count, double* out) {
    // A negative count or a stream handle with no engine yields -1 from drawDist, with out
    // untouched.
    return siminput::guarded([&] { return siminput::drawDist(*stream, *family, params, *count, out); });
}

SIMINPUT_EXPORT int32_t GofBootstrap(const int32_t* family, const int32_t* method, const int32_t* n,
                                     const double* sample, const double* params, const int32_t* replicates,
                                     const int32_t* seed, const int32_t* threads, double* pvalues, double* se,
                                     double* lower, double* upper) {
    return siminput::guarded([&] {
        siminput::BootstrapSummary summary;
        // On failure -1 is returned and none of the output arrays is written.
        if (!siminput::gofBootstrap(*family, *method, *n, sample, params, *replicates, *seed, *threads, summary)) {
            return -1;
        }
        // pvalues receives kGofStatistics values, one per statistic.
        for (int32_t k = 0; k < siminput::kGofStatistics; ++k) pvalues[k] = summary.pvalues[k];
        // se, lower and upper receive one entry per parameter of the family; familyLaw is
        // dereferenced only after gofBootstrap has succeeded.
        for (int32_t j = 0; j < siminput::familyLaw(*family)->parameterCount; ++j) {
            se[j] = summary.se[j];
            lower[j] = summary.lower[j];
            upper[j] = summary.upper[j];
        }
        // The count of successful replicates is the export's result.
        return summary.successes;
    });
}

SIMINPUT_EXPORT int32_t GofReplicates(const int32_t* family, const int32_t* method, const int32_t* n,
                                      const int32_t* requested) {
    // requested is read from its cell and passed with the family, method and n.
    return siminput::guarded([&] { return siminput::gofReplicates(*family, *method, *n, *requested); });
}
