// Counts and arrivals in the tool: `siminput fit --discrete` (the four count
// laws ranked by AIC with their chi-square tests and the statistic's
// parametric bootstrap p-values), `siminput arrivals` (the
// rate over a cycle with its limits and tests) and the samples of the
// empirical law and of arrivals with a periodic rate.
#ifndef SIMINPUT_TOOL_ARRIVALS_COMMAND_H
#define SIMINPUT_TOOL_ARRIVALS_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

namespace siminput::tool {

struct DiscreteFitOptions {
    bool discrete = false;
    int32_t trials = 0;  // the binomial's N; 0: the largest count
    int32_t boot = 999;  // bootstrap replicates of the chi-square p-value; 0: none
    int32_t seed = 1;
};

struct ArrivalsOptions {
    std::string file;  // event times, '-' for standard input
    double cycle = 0.0;
    int32_t bins = 0;
    std::string plot;  // SVG file, empty for none
    bool json = false;
};

// Whole counts from the file; refuses a value that is not a whole number in
// 0 ... 2^31 - 1, and fewer than 5 or more than 5000 values.
std::vector<int32_t> readCounts(const std::string& file);

// `fit --discrete`: file, JSON on request, the picture of observed against
// fitted probabilities on request.  Returns the exit status.
int runDiscreteFitCommand(const std::string& file, const DiscreteFitOptions& options, bool json,
                          const std::string& plot);

// `arrivals`: returns the exit status.
int runArrivalsCommand(const ArrivalsOptions& options);

// `sample nhpp --rates FILE --cycle C --horizon H [--start S] [--seed K]` and
// `sample empirical FILE [-n N] [--seed K]`: true when `family` is one of
// them (and the sample was written), false for any other family.
bool runArrivalSample(const std::string& family, const std::vector<std::string>& arguments,
                      const std::string& countText);

}  // namespace siminput::tool

#endif
