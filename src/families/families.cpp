// The interface over every family: look-up of the law or the fit, the
// checks every function shares, and the goodness-of-fit statistics.
#include "families/families.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "NumericLimits.h"
#include "distributions/goodness_of_fit.h"
#include "families/discrete_families.h"
#include "families/family_table.h"
#include "families/quantile_search.h"

namespace siminput {

namespace {

// The law when the family, the parameters and the point are usable.
const FamilyLaw* usableLaw(int32_t family, const double* p, double x) {
    const FamilyLaw* law = familyLaw(family);
    // A NaN point is refused here; quantileDist passes u as the point, so a NaN u is refused too.
    if (std::isnan(x) || !usableParameters(law, p)) return nullptr;
    return law;
}

}  // namespace

double cdfDist(int32_t family, const double* p, double x) {
    const FamilyLaw* law = usableLaw(family, p, x);
    return law == nullptr ? kNaN : law->cdf(p, x);
}

double survivalDist(int32_t family, const double* p, double x) {
    const FamilyLaw* law = usableLaw(family, p, x);
    return law == nullptr ? kNaN : law->survival(p, x);
}

// No support holds an infinite point, where the log forms of some laws
// would meet as inf - inf: the density there is 0.
double pdfDist(int32_t family, const double* p, double x) {
    const FamilyLaw* law = usableLaw(family, p, x);
    if (law == nullptr) return kNaN;
    return std::isinf(x) ? 0.0 : law->pdf(p, x);
}

double lnPdfDist(int32_t family, const double* p, double x) {
    const FamilyLaw* law = usableLaw(family, p, x);
    if (law == nullptr) return kNaN;
    return std::isinf(x) ? -kInfinity : law->lnPdf(p, x);
}

double quantileDist(int32_t family, const double* p, double u) {
    const FamilyLaw* law = usableLaw(family, p, u);
    // The negated range test also refuses NaN; for a binomial with N = 10, p = 1, u = 0 returns
    // the lower end 10.
    if (law == nullptr || !(u >= 0.0 && u <= 1.0)) return kNaN;
    if (u == 0.0) return law->lowerEnd(p);
    if (u == 1.0) return law->upperEnd(p);
    // Count laws take the whole-number search; every other law refines its estimate with
    // exactQuantile.
    if (isCountFamily(family)) return countQuantile(*law, p, u);
    return exactQuantile(*law, p, u, law->quantileEstimate(p, u));
}

int32_t fitDist(int32_t family, int32_t method, const int32_t* n, const double* sample, double* params) {
    const FitPair* pair = fitPair(family, method);
    // A (family, method) pair absent from the table gives -1 without calling any fit.
    return pair == nullptr ? -1 : pair->fit(n, sample, params);
}

bool gofStatsSorted(const FamilyLaw& law, const double* p, int32_t n, const double* sorted, double* stats) {
    // Count families take the chi-square path before any ln F or ln S is computed.
    if (isCountFamily(law.code)) return countGofStats(law, p, n, sorted, stats);
    std::vector<double> F(n), lnF(n), lnS(n);
    for (int32_t i = 0; i < n; ++i) {
        F[i] = law.cdf(p, sorted[i]);
        lnF[i] = law.lnCdf(p, sorted[i]);
        lnS[i] = law.lnSurvival(p, sorted[i]);
    }
    double sum = 0.0;
    // With ascending values, lnS[n - 1 - i] pairs x_i with its mirror x_(n-1-i), and zero-based i
    // gives weights 1, 3, ..., 2n - 1. For n = 1 and F = S = 0.5: A^2 = -1 - 2 ln 0.5, about
    // 0.386.
    for (int32_t i = 0; i < n; ++i) sum += (2.0 * i + 1.0) * (lnF[i] + lnS[n - 1 - i]);
    stats[kStatKolmogorovSmirnov] = kolSmir(n, F.data());
    stats[kStatAndersonDarling] = -static_cast<double>(n) - sum / n;
    stats[kStatCramerVonMises] = cramerVonMises(n, F.data());
    return true;
}

bool gofStats(int32_t family, const double* p, int32_t n, const double* sample, double* stats) {
    const FamilyLaw* law = familyLaw(family);
    if (!usableParameters(law, p) || n < 1) return false;
    // The sample is copied, so the caller's array keeps its order.
    std::vector<double> sorted(sample, sample + n);
    // NaN is refused before sorting, since it has no place in an ascending order for std::sort.
    if (std::any_of(sorted.begin(), sorted.end(), [](double v) { return std::isnan(v); })) return false;
    // Already ascending input skips the sort.
    if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
    return gofStatsSorted(*law, p, n, sorted.data(), stats);
}

}  // namespace siminput
