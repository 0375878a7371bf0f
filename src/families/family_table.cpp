// The (family, method) pairs and their fits, the family codes' laws, and the
// registry's look-ups over both (names, kinds, location cells).
#include "families/family_table.h"

#include <algorithm>
#include <cstring>

#include "families/discrete_families.h"

#include "fitting/beta_fits.h"
#include "fitting/exp_uni_nor_fits.h"
#include "fitting/fit_frame.h"
#include "fitting/gamma_fits.h"
#include "fitting/johnson_sb_fits.h"
#include "fitting/johnson_su_fits.h"
#include "fitting/lognormal_fits.h"
#include "fitting/spacing_fits.h"
#include "fitting/triangular_fits.h"
#include "fitting/weibull_fits.h"
#include "limits/limits.h"
#include "siminput.h"

namespace siminput {

// Both outputs are assigned only after the two passes finish, so the caller's mean and variance
// stay untouched on failure. Example: values 1, 2, 3 give m = 2 and squares = 1 + 0 + 1 = 2, so
// the variance is 2/3, not the 1 that divisor n - 1 would give.
int32_t FitNorML(int32_t n, const OwnedArray<double>& Val, double& mean, double& variance) {
    // Fewer than two values is refused before any output is written, which matches the normal ML
    // pair's minimumSize of 2.
    if (n < 2) return -1;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += Val[i];
    const double m = sum / n;
    double squares = 0.0;
    // Summing squared deviations about the finished mean avoids the cancellation that a single
    // pass of sum of squares minus squared sum suffers when the values are large next to their
    // spread.
    for (int32_t i = 0; i < n; ++i) squares += (Val[i] - m) * (Val[i] - m);
    mean = m;
    variance = squares / n;
    return 1;
}

namespace {

// Each fit runs as its export runs it (fitExport: the limit, the copy, the
// boundary; the closed forms' NaN rule); the lognormal fits through their
// exports' own wrapper.
int32_t exponentialML(const int32_t* n, const double* x, double* p) {
    // The exponential ML code and its two outputs go through closedFormResult. normalML and the
    // exponential and lognormal location-given fits take the same step; every other fit returns
    // its export's code as it stands.
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) {
        const int32_t result = FitExpML(N, Val, p[0], p[1]);
        return closedFormResult(result, p[0], p[1]);
    });
}
// The CvM wrappers hand the export's code straight back and write the outputs into p in the
// export's own order.
int32_t exponentialCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitExpCvM(N, Val, p[0], p[1]); });
}
int32_t uniformCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitUniCvM(N, Val, p[0], p[1]); });
}
// No export of its own backs this pair: the closed form above runs inside fitExport. Its table
// entry has a null fitName, so fitExportName reports "MeanStDevMM".
int32_t normalML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) {
        const int32_t result = FitNorML(N, Val, p[0], p[1]);
        return closedFormResult(result, p[0], p[1]);
    });
}
int32_t normalCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitNorCvM(N, Val, p[0], p[1]); });
}
// The gamma wrappers fill three cells (location, shape, scale), matching the three parameters of
// kGammaLaw.
int32_t gammaML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitGamML(N, Val, p[0], p[1], p[2]); });
}
int32_t gammaCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitGamCvM(N, Val, p[0], p[1], p[2]); });
}
int32_t weibullML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitWeiML(N, Val, p[0], p[1], p[2]); });
}
int32_t weibullCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitWeiCvM(N, Val, p[0], p[1], p[2]); });
}
int32_t triangularML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitTriML(N, Val, p[0], p[1], p[2]); });
}
int32_t triangularCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitTriCvM(N, Val, p[0], p[1], p[2]); });
}
// The beta wrappers fill four cells (minimum, range and the two shapes), in the order kBetaLaw
// reads them.
int32_t betaML(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitBetML(N, Val, p[0], p[1], p[2], p[3]); });
}
int32_t betaCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitBetCvM(N, Val, p[0], p[1], p[2], p[3]); });
}
int32_t johnsonSBML(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitJBML(N, Val, p[0], p[1], p[2], p[3]); });
}
int32_t johnsonSBCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitJBCvM(N, Val, p[0], p[1], p[2], p[3]); });
}
// The three lognormal wrappers share runLogNormalFit instead of fitExport and differ only in the
// fit they hand it. Each receives the addresses of cells 0, 1 and 2 in that order.
int32_t lognormalML(const int32_t* n, const double* x, double* p) {
    return runLogNormalFit(n, x, &p[0], &p[1], &p[2], FitLNML);
}
int32_t lognormalCvM(const int32_t* n, const double* x, double* p) {
    return runLogNormalFit(n, x, &p[0], &p[1], &p[2], FitLNCvM);
}
// This is the pair registered under SIMINPUT_METHOD_CVM_COOKE, whose method name is "CvM1".
int32_t lognormalCvMCooke(const int32_t* n, const double* x, double* p) {
    return runLogNormalFit(n, x, &p[0], &p[1], &p[2], FitLNCvM1);
}
int32_t johnsonSUML(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitJUML(N, Val, p[0], p[1], p[2], p[3]); });
}
int32_t johnsonSUCvM(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitJUCvM(N, Val, p[0], p[1], p[2], p[3]); });
}

// The maximum-spacing wrappers follow the same fitExport path as the likelihood and CvM fits, so
// they share its size limit and sample copy.
int32_t gammaSpacing(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitGamMSP(N, Val, p[0], p[1], p[2]); });
}
int32_t weibullSpacing(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitWeiMSP(N, Val, p[0], p[1], p[2]); });
}
int32_t lognormalSpacing(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                    [&](int32_t N, const OwnedArray<double>& Val) { return FitLNMSP(N, Val, p[0], p[1], p[2]); });
}
int32_t betaSpacing(const int32_t* n, const double* x, double* p) {
    return fitExport(
        n, x, [&](int32_t N, const OwnedArray<double>& Val) { return FitBetMSP(N, Val, p[0], p[1], p[2], p[3]); });
}

// The fits for the caller's location, read from the family's location cell
// (the lognormal's shift in its third), which they leave as it is.
int32_t exponentialCML(const int32_t* n, const double* x, double* p) {
    // Cell 0 holds the caller's location on entry and is passed to the fit as an input. Only cell
    // 1 is estimated, which is why the table counts one estimated parameter.
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) {
        const int32_t result = FitExpCML(N, Val, p[0], p[1]);
        return closedFormResult(result, p[0], p[1]);
    });
}
// Cell 0 is the given gamma location, and the shape and scale are written to cells 1 and 2.
int32_t gammaCML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                     [&](int32_t N, const OwnedArray<double>& Val) { return FitGamCML(N, Val, p[0], p[1], p[2]); });
}
int32_t weibullCML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                     [&](int32_t N, const OwnedArray<double>& Val) { return FitWeiCML(N, Val, p[0], p[1], p[2]); });
}
int32_t lognormalCML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x, [&](int32_t N, const OwnedArray<double>& Val) {
        // The shift in cell 2 goes to the fit first as the given input. mu and sigma come back in
        // cells 0 and 1, and only those two pass through closedFormResult.
        const int32_t result = FitLNCML(N, Val, p[2], p[0], p[1]);
        return closedFormResult(result, p[0], p[1]);
    });
}

// This fit takes the copied sample as a raw pointer through Val.data() rather than as the
// OwnedArray.
int32_t sevML(const int32_t* n, const double* x, double* p) {
    return fitExport(n, x,
                     [&](int32_t N, const OwnedArray<double>& Val) { return FitSevML(N, Val.data(), p[0], p[1]); });
}

}  // namespace

namespace {

// These are short names for the flag bits combined in the table entries below.
constexpr int32_t kDefault = SIMINPUT_FIT_DEFAULT;
constexpr int32_t kJudged = SIMINPUT_FIT_JUDGED_BY_LIMIT;
constexpr int32_t kGiven = SIMINPUT_FIT_LOCATION_GIVEN;
// With all three caps at zero, gofReplicates returns the requested count unchanged at every n.
constexpr ReplicateCaps kNoCap{0, 0, 0};

}  // namespace

// The caps bound the replicates of the pairs whose refits cost many times a
// likelihood fit: the beta and gamma CvM fits (a gamma CvM refit heading to
// the normal, shape in the thousands, takes 2 to 3 s at 5000 values, a beta
// CvM one about 0.5 s), the Johnson SU fits (their start search is quadratic
// in n), at large n the other CvM fits and the beta and gamma ML fits (a beta
// ML refit takes about 15 ms at 5000 values, a gamma one 14 to 23 ms, more
// where the shape is in the thousands), and the maximum-spacing fits, whose
// spacing objective is refitted from a likelihood or CvM start (a beta
// spacing refit takes 10 to 70 ms at 50 to 1000 values, some samples of 50 far
// more, 130 to 270 ms at 4000 to 5000; a gamma one 2 to 4 ms at 200, 6 to 20
// ms at 1000, 25 ms at 4000 and up to 130 ms at 5000 where the gamma heads to
// the normal; a Weibull one 6 ms at 4000).
const FitPair kFitPairs[kFitPairCount] = {
    {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML, "FitExpML", 2, exponentialML, 2, kDefault, kNoCap},
    {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CVM, "FitExpCvM", 2, exponentialCvM, 2, kDefault, kNoCap},
    {SIMINPUT_FAMILY_UNIFORM, SIMINPUT_METHOD_CVM, "FitUniCvM", 2, uniformCvM, 2, kDefault, kNoCap},
    {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, nullptr, 2, normalML, 2, kDefault, kNoCap},
    {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_CVM, "FitNorCvM", 2, normalCvM, 2, kDefault, kNoCap},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, "FitGamML", 2, gammaML, 3, kDefault | kJudged, {999, 999, 499}},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, "FitGamCvM", 2, gammaCvM, 3, kDefault, {199, 99, 19}},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_ML, "FitWeiML", 2, weibullML, 3, kDefault | kJudged, kNoCap},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM, "FitWeiCvM", 2, weibullCvM, 3, kDefault, {999, 999, 499}},
    {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_ML, "FitTriML", 2, triangularML, 3, kDefault, kNoCap},
    {SIMINPUT_FAMILY_TRIANGULAR, SIMINPUT_METHOD_CVM, "FitTriCvM", 2, triangularCvM, 3, kDefault, kNoCap},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, "FitBetML", 2, betaML, 4, kDefault | kJudged, {999, 999, 499}},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_CVM, "FitBetCvM", 2, betaCvM, 4, kDefault, {199, 99, 19}},
    {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_ML, "FitJBML", 4, johnsonSBML, 4, kDefault | kJudged, kNoCap},
    {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_CVM, "FitJBCvM", 4, johnsonSBCvM, 4, kDefault, {999, 499, 99}},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_ML, "FitLNML", 4, lognormalML, 3, kDefault | kJudged, kNoCap},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM, "FitLNCvM", 4, lognormalCvM, 3, kDefault, {999, 499, 99}},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE, "FitLNCvM1", 4, lognormalCvMCooke, 3, kDefault,
     {999, 499, 199}},
    {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, "FitJUML", 5, johnsonSUML, 4, kDefault | kJudged, {499, 99, 19}},
    {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_CVM, "FitJUCvM", 5, johnsonSUCvM, 4, kDefault, {49, 19, 19}},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_SPACING, "FitGamMSP", 2, gammaSpacing, 3, kDefault | kJudged,
     {999, 499, 99}},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_SPACING, "FitWeiMSP", 2, weibullSpacing, 3, kDefault | kJudged,
     {999, 999, 499}},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING, "FitLNMSP", 4, lognormalSpacing, 3, kDefault | kJudged,
     kNoCap},
    {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, "FitBetMSP", 2, betaSpacing, 4, kDefault | kJudged,
     {199, 99, 49}},
    {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CML, "FitExpCML", 2, exponentialCML, 1, kDefault | kGiven, kNoCap},
    {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML, "FitGamCML", 2, gammaCML, 2, kDefault | kGiven, kNoCap},
    {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CML, "FitWeiCML", 1, weibullCML, 2, kDefault | kGiven, kNoCap},
    {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CML, "FitLNCML", 2, lognormalCML, 2, kDefault | kGiven, kNoCap},
    {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, "FitPoisson", 1, poissonFit, 1, kDefault, kNoCap},
    {SIMINPUT_FAMILY_GEOMETRIC, SIMINPUT_METHOD_ML, "FitGeometric", 1, geometricFit, 1, kDefault, kNoCap},
    {SIMINPUT_FAMILY_NEG_BINOMIAL, SIMINPUT_METHOD_ML, "FitNegBinomial", 1, negBinomialFit, 2, kDefault, kNoCap},
    // The binomial's number of trials is the caller's (or the largest count).
    {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_ML, "FitBinomial", 1, binomialFit, 1, kDefault, kNoCap},
    // A limit law only (FitLimit), not in the default set.
    {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML, "FitSevML", 2, sevML, 2, 0, kNoCap},
};

// The cap is chosen by overwriting from the widest band down: beyond, then upTo2000 when n <=
// 2000, then upTo500 when n <= 500. Example for gamma ML with caps {999, 999, 499} and 1000
// requested: n = 3000 gives 499, and n = 300 gives 999. A zero cap in the chosen band means no
// cap, even where the other bands have one.
int32_t gofReplicates(int32_t family, int32_t method, int32_t n, int32_t requested) {
    const FitPair* pair = fitPair(family, method);
    // The pair and its arguments are checked before any cap is read, so an unknown pair yields -1
    // rather than a read through nullptr.
    if (pair == nullptr || n < 1 || requested < 0) return -1;
    int32_t most = pair->caps.beyond;
    if (n <= 2000) most = pair->caps.upTo2000;
    if (n <= 500) most = pair->caps.upTo500;
    return most == 0 ? requested : std::min(requested, most);
}

// This is a linear scan of the 33 entries that returns the first entry whose family and method
// both match. Each combination appears once in the table, so the order of entries does not change
// the result.
const FitPair* fitPair(int32_t family, int32_t method) {
    for (const FitPair& pair : kFitPairs) {
        if (pair.family == family && pair.method == method) return &pair;
    }
    return nullptr;
}

namespace {

// The fifteen families in code order.
const FamilyLaw* const kFamilies[kFamilyCount] = {
    &kExponentialLaw, &kUniformLaw, &kNormalLaw, &kGammaLaw, &kWeibullLaw,
    &kTriangularLaw, &kBetaLaw, &kJohnsonSBLaw, &kLognormalLaw, &kJohnsonSULaw,
    &kPoissonLaw, &kGeometricLaw, &kNegBinomialLaw, &kBinomialLaw, &kSevLaw};

}  // namespace

// The law is found by its code field, not by position, so this look-up does not depend on the
// order of kFamilies. It covers the four count laws as well as the eleven continuous ones.
const FamilyLaw* familyLaw(int32_t family) {
    for (const FamilyLaw* law : kFamilies) {
        if (law->code == family) return law;
    }
    return nullptr;
}

// The index is used directly as the position in kFamilies, so the result depends on that array's
// code order.
const FamilyLaw* familyAt(int32_t index) {
    if (index < 0 || index >= kFamilyCount) return nullptr;
    return kFamilies[index];
}

// Checking j against parameterCount keeps reads off the unused trailing cells of parameterNames,
// whose size is kMaxFamilyParameters.
const char* familyParameterName(int32_t family, int32_t j) {
    const FamilyLaw* law = familyLaw(family);
    if (law == nullptr || j < 0 || j >= law->parameterCount) return nullptr;
    return law->parameterNames[j];
}

// Any code that isCountFamily rejects counts as continuous here, unknown codes included.
int32_t familyKind(int32_t family) {
    return isCountFamily(family) ? SIMINPUT_KIND_COUNTS : SIMINPUT_KIND_CONTINUOUS;
}

// These cells must agree with the location-given wrappers above. The exponential, gamma and
// Weibull fits read cell 0 and lognormalCML reads cell 2, so changing a layout means changing both
// places.
int32_t familyLocationCell(int32_t family) {
    switch (family) {
        case SIMINPUT_FAMILY_EXPONENTIAL:
        case SIMINPUT_FAMILY_GAMMA:
        case SIMINPUT_FAMILY_WEIBULL:
            return 0;
        case SIMINPUT_FAMILY_LOGNORMAL:
            return 2;
        default:
            return -1;
    }
}

// The names follow the SIMINPUT_METHOD_* codes and do not depend on family.
const char* registryMethodName(int32_t method) {
    switch (method) {
        case SIMINPUT_METHOD_ML:
            return "ML";
        case SIMINPUT_METHOD_CVM:
            return "CvM";
        case SIMINPUT_METHOD_CVM_COOKE:
            return "CvM1";
        case SIMINPUT_METHOD_SPACING:
            return "MSP";
        case SIMINPUT_METHOD_CML:
            return "CML";
        default:
            return nullptr;
    }
}

// Only the normal ML entry has a null fitName, so only that pair gets the fallback name.
const char* fitExportName(const FitPair& pair) { return pair.fitName != nullptr ? pair.fitName : "MeanStDevMM"; }

// The name fits only when capacity is at least its length plus one. Example: "CvM" has length 3,
// so a capacity of 4 succeeds and returns 3, while a capacity of 3 returns -1.
int32_t writeName(const char* name, char* out, int32_t capacity) {
    if (name == nullptr) return -1;
    const std::size_t length = std::strlen(name);
    // Testing capacity < 1 first keeps a negative capacity from turning into a huge size_t in the
    // cast.
    if (capacity < 1 || length >= static_cast<std::size_t>(capacity)) return -1;
    // Copying length + 1 bytes carries the terminating NUL along with the text.
    std::memcpy(out, name, length + 1);
    return static_cast<int32_t>(length);
}

// Only the first parameterCount cells are checked for finiteness, and a law's valid function is
// reached only after every one of them passes. That ordering is the precondition FamilyLaw states
// for valid.
bool usableParameters(const FamilyLaw* law, const double* p) {
    if (law == nullptr) return false;
    for (int32_t j = 0; j < law->parameterCount; ++j) {
        if (!std::isfinite(p[j])) return false;
    }
    return law->valid(p);
}

}  // namespace siminput
