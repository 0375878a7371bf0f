// `siminput fit`: read a sample (or the shipped one), run every fit, rank
// them, write the report and, on request, the picture.
#ifndef SIMINPUT_TOOL_FIT_COMMAND_H
#define SIMINPUT_TOOL_FIT_COMMAND_H

#include <cstdint>
#include <string>

namespace siminput::tool {

struct FitOptions {
    std::string file;  // empty: the shipped sample; "-": standard input
    std::string rank = "aic";
    bool json = false;
    bool csv = false;
    std::string plot;  // the SVG file to write, empty for none
    int boot = 999;    // bootstrap replicates; 0: the approximate p-values
    int seed = 1;
    bool wide = false;
    std::string column;             // the column of a table to fit: a header name or a number from 1
    std::string location = "auto";  // "auto", "free" or a number: the location of the location-given fits
    std::string save;               // the law file to write, empty for none
    int saveRow = 0;                // the row of the report to save, as printed (1, 2, ...); 0: the recommended law
};

// Returns the exit status: kExitFailure when the plot cannot be written.
// Throws InputError for refused input.
int runFitCommand(const FitOptions& options);

// `fit --discrete`: the same report over whole counts, the binomial taking
// `trials` (0: the largest count).
int runDiscreteFitCommand(const FitOptions& options, int32_t trials);

}  // namespace siminput::tool

#endif
