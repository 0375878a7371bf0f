// The picture of a fit report: a self-contained SVG with the histogram of the
// sample under the densities of the best fits, and their P-P plot.
#ifndef SIMINPUT_TOOL_PLOT_H
#define SIMINPUT_TOOL_PLOT_H

#include <string>
#include <vector>

#include "fits.h"

namespace siminput::tool {

// The SVG document for the ascending sample and up to three fits, best first.
// Throws std::runtime_error when the sample's range overflows a double.
std::string renderPlot(const std::vector<double>& sorted, const std::vector<const FitOutcome*>& fits,
                       const std::string& title);

// Text with the five XML special characters escaped.
std::string escapeXml(const std::string& text);

}  // namespace siminput::tool

#endif
