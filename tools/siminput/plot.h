// The picture of a fit report: a self-contained SVG with the histogram of the
// sample under the densities of the best fits, and their P-P plot.
#ifndef SIMINPUT_TOOL_PLOT_H
#define SIMINPUT_TOOL_PLOT_H

#include <string>
#include <vector>

#include "fits.h"

namespace siminput::tool {

// The SVG document for the ascending sample and up to three laws, best first.
// Throws std::runtime_error when the sample's range overflows a double.
std::string renderPlot(const std::vector<double>& sorted, const std::vector<const RowView*>& fits,
                       const std::string& title);

// The SVG of counts: the observed share of each count as bars, the fitted
// probabilities of up to three count laws as lines.
std::string renderCountPlot(const std::vector<double>& counts, const std::vector<const RowView*>& fits);

// Text with the five XML special characters escaped.
std::string escapeXml(const std::string& text);

}  // namespace siminput::tool

#endif
