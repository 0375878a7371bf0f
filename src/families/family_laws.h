// The laws of the eleven continuous families in the parametrisation of their
// fits: a parameter vector is the fit's outputs in their order (the normal
// takes the variance, the Weibull a rate, the gamma shape and scale, the
// beta minimum, range and shapes, ...).  Each law gives its distribution function, its
// survival function computed from the upper tail itself, its density, the
// logarithms of both tails (finite wherever the point lies inside the
// support, also where a tail underflows), the logarithm of its density
// (computed in logs, so finite wherever the density is positive, also where
// it underflows; -inf outside the support) and a close estimate of its
// quantile, which the quantile search of quantile_search.h makes exact.
#ifndef SIMINPUT_FAMILIES_FAMILY_LAWS_H
#define SIMINPUT_FAMILIES_FAMILY_LAWS_H

#include <cmath>
#include <cstdint>

namespace siminput {

constexpr int32_t kMaxFamilyParameters = 4;

// The functions of one law.  They are called only with valid parameters
// (`valid`) and a point that is not NaN; u lies strictly inside (0, 1).
struct FamilyLaw {
    int32_t code;  // SIMINPUT_FAMILY_*
    const char* name;
    int32_t parameterCount;
    const char* parameterNames[kMaxFamilyParameters];
    bool (*valid)(const double* p);  // the parameters besides being finite
    double (*cdf)(const double* p, double x);
    double (*survival)(const double* p, double x);
    double (*pdf)(const double* p, double x);
    double (*lnPdf)(const double* p, double x);  // ln pdf: -inf where pdf is 0, +inf where it is infinite
    double (*lnCdf)(const double* p, double x);
    double (*lnSurvival)(const double* p, double x);
    double (*quantileEstimate)(const double* p, double u);
    double (*lowerEnd)(const double* p);  // the ends of the support (infinite where it is)
    double (*upperEnd)(const double* p);
};

extern const FamilyLaw kExponentialLaw;
extern const FamilyLaw kUniformLaw;
extern const FamilyLaw kNormalLaw;
extern const FamilyLaw kGammaLaw;
extern const FamilyLaw kWeibullLaw;
extern const FamilyLaw kTriangularLaw;
extern const FamilyLaw kBetaLaw;
extern const FamilyLaw kJohnsonSBLaw;
extern const FamilyLaw kLognormalLaw;
extern const FamilyLaw kJohnsonSULaw;
extern const FamilyLaw kSevLaw;  // the smallest extreme value

// The law of a family code (the eleven above and the four count families of
// discrete_families.h); nullptr for an unknown code.
const FamilyLaw* familyLaw(int32_t family);

// True when the law is known and its parameters are finite and valid.
bool usableParameters(const FamilyLaw* law, const double* p);

// Support ends that several laws share: a parameter, or none.
template <int I>
double parameterEnd(const double* p) {
    return p[I];
}
inline double noLowerEnd(const double*) { return -HUGE_VAL; }
inline double noUpperEnd(const double*) { return HUGE_VAL; }

// Below this a tail is taken through its own logarithm rather than the
// logarithm of its rounded value.
constexpr double kSmallestPlainTail = 1e-290;

// ln of a tail from its value and the other tail's: ln(value) while it is a
// number of full precision, `farLog()` where it has underflowed or lost
// digits to subnormal range, and log1p(-complement) once the tail passes 1/2
// (where ln(value) would keep no relative accuracy).
template <class FarLog>
double lnTail(double value, double complement, FarLog farLog) {
    if (value > 0.5) return std::log1p(-complement);
    if (value >= kSmallestPlainTail) return std::log(value);
    return farLog();
}

}  // namespace siminput

#endif
