// `siminput sample`: the library's generators by family name, with their
// parameters named as the generators take them.
#ifndef SIMINPUT_TOOL_GENERATORS_H
#define SIMINPUT_TOOL_GENERATORS_H

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace siminput::tool {

enum class ParameterKind { Real, Positive, Probability, Count, PositiveCount };

struct GeneratorParameter {
    std::string name;
    std::string meaning;
    ParameterKind kind;
};

struct Generator {
    std::string family;
    std::string routine;
    std::vector<GeneratorParameter> parameters;
    // Returns the drawing function for the checked parameter values; each
    // call of it draws one variate and returns it as text.
    std::function<std::string()> (*prepare)(const std::vector<double>& values);
};

// Writes the families with their parameters, one family a line.
void listGenerators(std::ostream& out);

// Parses "--NAME VALUE" pairs (and "-n N") for the family, re-seeds the
// library's engine and writes `count` variates, one a line.  Throws
// InputError for an unknown family or parameter, a missing or repeated one,
// or a value outside the parameter's range.
void drawSample(const std::string& family, const std::vector<std::string>& arguments, int64_t count,
                std::ostream& out);

// Reads a count argument (-n): a whole number in [0, 10^8].
int64_t parseCount(const std::string& text);

// The sample command: the list of families with `list`, else arguments[0]
// is the family and the rest its "--NAME VALUE" pairs, countText the value
// of -n.  Returns the exit status; throws InputError for a refused request.
int runSampleCommand(bool list, const std::vector<std::string>& arguments, const std::string& countText);

}  // namespace siminput::tool

#endif
