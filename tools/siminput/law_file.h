// The library's families as the tool names them (from the registry
// exports), and the saved law: a JSON file that holds one fitted law with
// how it was fitted, written by `siminput fit --save` and drawn from by
// `siminput sample --law`.
//
//   {"format": "siminput law", "version": 1,
//    "family": "gamma", "family_code": 4,
//    "parameters": {"location": 0.0727, "shape": 2.47, "scale": 0.841},
//    "fit": {"method": "ML", "method_code": 1, "code": 12,
//            "fits": ["gamma ML", "beta ML → gamma"], "location_given": false},
//    "sample_size": 200,
//    "bootstrap": {"replicates": 199, "seed": 1, "parameter_sets": [[...], ...]}}
//
// Keys are written in this order; doubles in the shortest text that reads
// back to the same bits.  "fit" is left out for a law that no fit made,
// "sample_size" when it is not known, "bootstrap" when none ran.  A file may
// give "family", "family_code" or both (then they must agree).
#ifndef SIMINPUT_TOOL_LAW_FILE_H
#define SIMINPUT_TOOL_LAW_FILE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace siminput::tool {

// ---------------------------------------------------------------- families

// One family of the library's registry (FamilyInfo, FamilyName,
// FamilyParameterName).
struct RegistryFamily {
    int32_t code = 0;                     // SIMINPUT_FAMILY_*
    std::string name;                     // "Johnson SB"
    std::vector<std::string> parameters;  // the cells of its vector, in order
    bool counts = false;                  // a count family (SIMINPUT_KIND_COUNTS)
    int32_t location = -1;                // the cell of its location, -1 for none
};

// Text an export writes NUL-terminated into a buffer it is given with its
// capacity (a registry name, a verdict, the recommendation); empty where it
// writes none.
std::string libraryText(const std::function<int32_t(char*, const int32_t*)>& write);

// Every family of the registry, in its order.
const std::vector<RegistryFamily>& registryFamilies();

// A family name as the command line may type it: lower case, with spaces,
// underscores and hyphens left out ("Johnson SB", "johnson-sb" and
// "JOHNSON_SB" all give "johnsonsb").
std::string nameKey(const std::string& name);

// The family of that name (compared by nameKey) or code; null for none.
const RegistryFamily* findFamily(const std::string& name);
const RegistryFamily* findFamily(int32_t code);

// The family's name as a command-line word: lower case, spaces as hyphens
// ("johnson-sb", "smallest-extreme-value").
std::string commandName(const RegistryFamily& family);

// MethodName of a method code; empty for a code the registry does not hold.
std::string methodName(int32_t method);

// True when DrawDist takes the family's parameters (asked with a count of 0
// on the shared engine, so nothing is drawn).
bool lawIsDrawable(int32_t family, const std::vector<double>& parameters);

// ---------------------------------------------------------------- the file

struct LawRecord {
    int32_t family = 0;                   // SIMINPUT_FAMILY_*
    std::vector<double> parameters;       // the family's cells, in vector order
    int32_t method = 0;                   // SIMINPUT_METHOD_* of the fit; 0: no fit recorded
    int32_t code = 0;                     // that fit's result code
    std::vector<std::string> fits;        // the fits that stand for the law
    bool locationGiven = false;           // the location was the caller's
    int32_t sampleSize = 0;               // values fitted; 0: not recorded
    int32_t replicates = 0;               // bootstrap replicates; 0: no bootstrap (and no seed or sets)
    int32_t seed = 0;                     // the bootstrap's seed
    std::vector<std::vector<double>> parameterSets;  // its successful refits (at most replicates), in vector order

    bool operator==(const LawRecord& other) const;
};

// Writes the record.  Throws std::invalid_argument for a record that no law
// file can hold (an unknown family or method, the wrong number of
// parameters, a value that is not finite, more parameter sets than
// replicates), std::runtime_error for a path that cannot be written.
void writeLawFile(const std::string& path, const LawRecord& law);

// The record of a law file.  Throws InputError, naming the file, for a file
// that cannot be read, text that is not JSON, another format or version, an
// unknown family (or a name and code that disagree), a parameter missing or
// not the family's, a value that is not a finite number, parameters the
// library cannot draw from, and a "fit" or "bootstrap" entry of the wrong
// shape.
LawRecord readLawFile(const std::string& path);

}  // namespace siminput::tool

#endif
