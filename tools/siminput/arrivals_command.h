// Counts and arrivals in the tool: the counts that `siminput fit --discrete`
// reads (the library's report fits them, as it does any sample) and
// `siminput arrivals` (the rate over a cycle with its limits and tests).
#ifndef SIMINPUT_TOOL_ARRIVALS_COMMAND_H
#define SIMINPUT_TOOL_ARRIVALS_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

namespace siminput::tool {

struct DiscreteFitOptions {
    bool discrete = false;
    int32_t trials = 0;  // the binomial's N; 0: the largest count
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


// `arrivals`: returns the exit status.
int runArrivalsCommand(const ArrivalsOptions& options);


}  // namespace siminput::tool

#endif
