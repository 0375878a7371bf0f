// The (family, method) pairs that the exports over every family accept, in
// the registry's order: the twenty fits of ten continuous families, the
// four maximum-spacing fits, the four fits for a given location, the four
// count fits and the smallest-extreme-value likelihood fit.  Each runs the
// named fit export's own procedure (its sample-size limit, sample copy, code
// and outputs, to the bit) and carries its smallest sample, the parameters it
// estimates, its SIMINPUT_FIT_* flags and the caps on its bootstrap's
// replicates.
#ifndef SIMINPUT_FAMILIES_FAMILY_TABLE_H
#define SIMINPUT_FAMILIES_FAMILY_TABLE_H

#include <cstdint>

#include "OwnedArray.h"
#include "families/family_laws.h"

namespace siminput {

// The most replicates a bootstrap of a pair takes at up to 500 values, up to
// 2000 and beyond; 0 is no cap.
struct ReplicateCaps {
    int32_t upTo500;
    int32_t upTo2000;
    int32_t beyond;
};

struct FitPair {
    int32_t family;       // SIMINPUT_FAMILY_*
    int32_t method;       // SIMINPUT_METHOD_*
    const char* fitName;  // the named fit export ("FitGamML"); none for the normal ML closed form
    int32_t minimumSize;  // below it the fit returns -1
    // The fit as its export runs it: n by reference, more than 5000 values
    // refused, the sample copied, the outputs written to params[0 ...] in the
    // export's order.
    int32_t (*fit)(const int32_t* n, const double* sample, double* params);
    // The parameters the fit estimates (what AIC and BIC count): the family's
    // cells less a given location or number of trials.
    int32_t estimated;
    int32_t flags;       // SIMINPUT_FIT_* of siminput.h (JUDGED_BY_LIMIT, LOCATION_GIVEN, DEFAULT)
    ReplicateCaps caps;  // {upTo500, upTo2000, beyond}, 0 = no cap
};

constexpr int32_t kFitPairCount = 33;
extern const FitPair kFitPairs[kFitPairCount];

// The pair of a family and method code; nullptr for any other combination.
const FitPair* fitPair(int32_t family, int32_t method);

// The export the pair runs: its fitName, "MeanStDevMM" for the normal ML
// closed form.
const char* fitExportName(const FitPair& pair);

// The registry's families: the fifteen family codes in code order.
constexpr int32_t kFamilyCount = 15;

// The law of the family at index 0 ... kFamilyCount - 1; nullptr outside.
const FamilyLaw* familyAt(int32_t index);

// The name of cell j of the family's parameter vector; nullptr for an
// unknown family or j outside the vector.
const char* familyParameterName(int32_t family, int32_t j);

// SIMINPUT_KIND_COUNTS for a count family, SIMINPUT_KIND_CONTINUOUS for any
// other code.
int32_t familyKind(int32_t family);

// The cell of the family's location in its parameter vector (the
// exponential, gamma and Weibull location, the lognormal shift); -1 for a
// family without one or an unknown code.
int32_t familyLocationCell(int32_t family);

// "ML", "CvM", "CvM1", "MSP", "CML"; nullptr for an unknown method code.
const char* registryMethodName(int32_t method);

// Copies `name` with its NUL into out[0 ... capacity - 1] and returns its
// length without the NUL; -1, nothing written, when it does not fit or there
// is no name.
int32_t writeName(const char* name, char* out, int32_t capacity);

// The replicates a bootstrap of the pair takes at n values when `requested`
// are asked for: requested, or for the pairs whose refits are slow at most a
// number fixed by the pair and n (never by timing, so that a result can be
// reproduced on any machine).  -1 for a pair the table does not hold, n < 1
// or requested < 0.
int32_t gofReplicates(int32_t family, int32_t method, int32_t n, int32_t requested);

// The normal maximum-likelihood estimates in closed form over a sample of n
// values: the mean and the variance with divisor n, each in two passes (the
// variance from the deviations about the mean).  1, or -1 (nothing written)
// for n < 2.
int32_t FitNorML(int32_t n, const OwnedArray<double>& Val, double& mean, double& variance);

}  // namespace siminput

#endif
