// The exports over every family: each reads its cells and calls the
// internal function of families.h behind the boundary.
#include "core/boundary.h"
#include "families/families.h"
#include "siminput.h"

SIMINPUT_EXPORT int32_t FitDist(const int32_t* family, const int32_t* method, const int32_t* n, const double* sample,
                                double* params) {
    return siminput::guarded([&] { return siminput::fitDist(*family, *method, n, sample, params); });
}

SIMINPUT_EXPORT double CdfDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::cdfDist(*family, params, *x); });
}

SIMINPUT_EXPORT double SurvivalDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::survivalDist(*family, params, *x); });
}

SIMINPUT_EXPORT double PdfDist(const int32_t* family, const double* params, const double* x) {
    return siminput::guarded([&] { return siminput::pdfDist(*family, params, *x); });
}

SIMINPUT_EXPORT double QuantileDist(const int32_t* family, const double* params, const double* u) {
    return siminput::guarded([&] { return siminput::quantileDist(*family, params, *u); });
}

SIMINPUT_EXPORT bool GofStats(const int32_t* family, const double* params, const int32_t* n, const double* sample,
                              double* stats) {
    return siminput::guarded([&] { return siminput::gofStats(*family, params, *n, sample, stats); });
}
