// `siminput fit`: read a sample (or the shipped one), run every fit, rank
// them, write the report and, on request, the picture.
#ifndef SIMINPUT_TOOL_FIT_COMMAND_H
#define SIMINPUT_TOOL_FIT_COMMAND_H

#include <string>

namespace siminput::tool {

struct FitOptions {
    std::string file;  // empty: the shipped sample; "-": standard input
    std::string rank = "aic";
    bool json = false;
    bool csv = false;
    std::string plot;  // the SVG file to write, empty for none
};

// Returns the exit status: kExitFailure when the plot cannot be written.
// Throws InputError for refused input.
int runFitCommand(const FitOptions& options);

}  // namespace siminput::tool

#endif
