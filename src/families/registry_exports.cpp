// The registry's exports: the families and the (family, method) fits the
// library knows, in the order of family_table.h, with their names.  Each
// reads its cells and calls the table's look-ups behind the boundary.
#include "core/boundary.h"
#include "families/family_laws.h"
#include "families/family_table.h"
#include "siminput.h"

SIMINPUT_EXPORT int32_t FamilyCount(void) {
    return siminput::guarded([] { return siminput::kFamilyCount; });
}

SIMINPUT_EXPORT int32_t FamilyInfo(const int32_t* index, int32_t* family, int32_t* parameters, int32_t* kind,
                                   int32_t* location) {
    return siminput::guarded([&] {
        // When familyAt finds no law for the index, -1 returns before any output cell is written,
        // so all four outputs keep the caller's values.
        const siminput::FamilyLaw* law = siminput::familyAt(*index);
        if (law == nullptr) return -1;
        *family = law->code;
        *parameters = law->parameterCount;
        *kind = siminput::familyKind(law->code);
        *location = siminput::familyLocationCell(law->code);
        // On success the result is the same code already written to *family.
        return law->code;
    });
}

SIMINPUT_EXPORT int32_t FamilyName(const int32_t* family, char* name, const int32_t* capacity) {
    return siminput::guarded([&] {
        // The law is looked up by family code here, not by table position as in FamilyInfo; an
        // unknown code hands writeName a null name, and writeName's result is returned as it is.
        const siminput::FamilyLaw* law = siminput::familyLaw(*family);
        return siminput::writeName(law == nullptr ? nullptr : law->name, name, *capacity);
    });
}

SIMINPUT_EXPORT int32_t FamilyParameterName(const int32_t* family, const int32_t* j, char* name,
                                            const int32_t* capacity) {
    return siminput::guarded(
        [&] { return siminput::writeName(siminput::familyParameterName(*family, *j), name, *capacity); });
}

SIMINPUT_EXPORT int32_t FitCount(void) {
    return siminput::guarded([] { return siminput::kFitPairCount; });
}

SIMINPUT_EXPORT int32_t FitInfo(const int32_t* index, int32_t* family, int32_t* method, int32_t* minimum,
                                int32_t* estimated, int32_t* flags) {
    return siminput::guarded([&] {
        // The range is checked before kFitPairs is indexed: a negative index, or one at or past
        // kFitPairCount, returns -1 with no output written.
        if (*index < 0 || *index >= siminput::kFitPairCount) return -1;
        const siminput::FitPair& pair = siminput::kFitPairs[*index];
        *family = pair.family;
        *method = pair.method;
        *minimum = pair.minimumSize;
        *estimated = pair.estimated;
        *flags = pair.flags;
        return pair.family;
    });
}

SIMINPUT_EXPORT int32_t FitName(const int32_t* family, const int32_t* method, char* name, const int32_t* capacity) {
    return siminput::guarded([&] {
        // The pair is found by its (family, method) codes rather than by position; when none
        // matches, writeName gets a null name, as in FamilyName.
        const siminput::FitPair* pair = siminput::fitPair(*family, *method);
        return siminput::writeName(pair == nullptr ? nullptr : siminput::fitExportName(*pair), name, *capacity);
    });
}

SIMINPUT_EXPORT int32_t MethodName(const int32_t* method, char* name, const int32_t* capacity) {
    return siminput::guarded(
        [&] { return siminput::writeName(siminput::registryMethodName(*method), name, *capacity); });
}
