// SVG rendering of the fit report: three panels side by side (histogram with
// fitted densities; P-P plot and Q-Q plot against the diagonal) and a legend
// beneath.
// Curves are clipped to their panel, so a density that rises without bound at
// an end point cannot spill over the picture.
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "stats.h"

namespace siminput::tool {

namespace {

// Builds SVG documents as strings for the fit report. renderPlot draws up to three fit rows as
// densities over a density-scaled histogram of the sorted sample, as P-P curves and as Q-Q curves.
// renderCountPlot draws the observed share of each count as bars, with each fit's probabilities as
// a line. Panel maps data values to page coordinates, axes and clipPath draw a panel's frame and
// its clipping rectangle, and curve emits one fit's polylines under that clip in the colour and
// dash of the fit's position. Text is written through escapeXml.
constexpr double kWidth = 1300.0;
constexpr double kHeight = 500.0;
constexpr int kCurvePoints = 300;
// Colour and dash are indexed by the fit's position (0 for the first), so there are entries for
// three fits. An empty dash means a solid line.
const char* const kColours[] = {"#d62728", "#1f77b4", "#2ca02c"};
const char* const kDashes[] = {"", "8 4", "2 3"};

// A panel: its box on the page and the data ranges it shows.
struct Panel {
    double left, top, width, height;
    double xLo, xHi, yLo, yHi;
    // Linear map onto the box: with left 80, width 470, xLo 0 and xHi 10, the value 5 lands at 80
    // + 0.5·470 = 315.
    double x(double value) const { return left + (value - xLo) / (xHi - xLo) * width; }
    // Flipped because SVG's y grows downward: with top 50, height 330, yLo 0 and yHi 1, the value
    // 0.25 lands at 380 - 82.5 = 297.5, and yLo lands on the bottom edge.
    double y(double value) const { return top + height - (value - yLo) / (yHi - yLo) * height; }
};

std::string num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string tickLabel(double value) { return formatNumber(value, 4); }

// Ticks are placed with the panel's own mapping, so they fall on the frame only if they lie within
// its range.
void axes(std::ostringstream& svg, const Panel& p, const std::vector<double>& xTicks,
          const std::vector<double>& yTicks, const std::string& xLabel, const std::string& yLabel) {
    svg << "<g class=\"axes\" font-size=\"12\" fill=\"#333\">\n";
    svg << "<rect x=\"" << num(p.left) << "\" y=\"" << num(p.top) << "\" width=\"" << num(p.width)
        << "\" height=\"" << num(p.height) << "\" fill=\"none\" stroke=\"#444\"/>\n";
    for (double t : xTicks) {
        double x = p.x(t);
        svg << "<line x1=\"" << num(x) << "\" y1=\"" << num(p.top + p.height) << "\" x2=\"" << num(x)
            << "\" y2=\"" << num(p.top + p.height + 5) << "\" stroke=\"#444\"/>\n";
        svg << "<text x=\"" << num(x) << "\" y=\"" << num(p.top + p.height + 19)
            << "\" text-anchor=\"middle\">" << escapeXml(tickLabel(t)) << "</text>\n";
    }
    for (double t : yTicks) {
        double y = p.y(t);
        svg << "<line x1=\"" << num(p.left - 5) << "\" y1=\"" << num(y) << "\" x2=\"" << num(p.left)
            << "\" y2=\"" << num(y) << "\" stroke=\"#444\"/>\n";
        svg << "<text x=\"" << num(p.left - 8) << "\" y=\"" << num(y + 4) << "\" text-anchor=\"end\">"
            << escapeXml(tickLabel(t)) << "</text>\n";
    }
    svg << "<text x=\"" << num(p.left + p.width / 2) << "\" y=\"" << num(p.top + p.height + 40)
        << "\" text-anchor=\"middle\" font-size=\"13\">" << escapeXml(xLabel) << "</text>\n";
    svg << "<text transform=\"translate(" << num(p.left - 52) << "," << num(p.top + p.height / 2)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">" << escapeXml(yLabel) << "</text>\n";
    svg << "</g>\n";
}

// url(#id) looks a clip path up by its id, so each panel uses its own id within one document.
void clipPath(std::ostringstream& svg, const std::string& id, const Panel& p) {
    svg << "<clipPath id=\"" << id << "\"><rect x=\"" << num(p.left) << "\" y=\"" << num(p.top) << "\" width=\""
        << num(p.width) << "\" height=\"" << num(p.height) << "\"/></clipPath>\n";
}

// A polyline through the points, broken where a coordinate is not finite;
// values far above the panel are held just above it, and abscissae far
// beside it just beside it (the clip path hides them).
void curve(std::ostringstream& svg, const Panel& p, const std::vector<double>& xs, const std::vector<double>& ys,
           int index, const std::string& clipId, const std::string& cls) {
    // ceiling lies one panel height above the top; for example yLo 0 and yHi 2 give 4. A density
    // rising without bound leaves the panel as a steep line instead of becoming coordinates far
    // off the page. Values below the panel are not held.
    const double ceiling = p.yHi + (p.yHi - p.yLo);
    std::vector<std::string> segments;
    std::string current;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // A NaN or infinite coordinate ends the current segment, so the line is broken there
        // rather than joined across the gap.
        if (!std::isfinite(ys[i]) || !std::isfinite(xs[i])) {
            if (!current.empty()) segments.push_back(current);
            current.clear();
            continue;
        }
        double value = std::min(ys[i], ceiling);
        // Abscissae are clamped to one panel width on either side. This matters only in the Q-Q
        // panel, where the fitted quantiles are the x values.
        double abscissa = std::clamp(xs[i], p.xLo - (p.xHi - p.xLo), p.xHi + (p.xHi - p.xLo));
        current += num(p.x(abscissa)) + "," + num(p.y(value)) + " ";
    }
    if (!current.empty()) segments.push_back(current);
    for (const std::string& points : segments) {
        svg << "<polyline class=\"" << cls << "\" clip-path=\"url(#" << clipId << ")\" fill=\"none\" stroke=\""
            << kColours[index] << "\" stroke-width=\"2.2\"";
        if (*kDashes[index] != '\0') svg << " stroke-dasharray=\"" << kDashes[index] << "\"";
        svg << " points=\"" << points << "\"/>\n";
    }
}

}  // namespace

// Replaces &, <, >, " and ' by their entities and leaves all other bytes, UTF-8 sequences
// included, as they are.
std::string escapeXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// sorted must be non-empty and ascending, because front() and back() are read as its minimum and
// maximum. Only the first three entries of fits are drawn, in the order given.
std::string renderPlot(const std::vector<double>& sorted, const std::vector<const RowView*>& fits,
                       const std::string& title) {
    std::ostringstream svg;
    const std::size_t shown = std::min<std::size_t>(fits.size(), 3);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
        << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << num(kWidth / 2) << "\" y=\"26\" text-anchor=\"middle\" font-size=\"16\">"
        << escapeXml(title) << "</text>\n";

    // Histogram panel.
    const double lo = sorted.front();
    const double hi = sorted.back();
    std::vector<double> xTicks = niceTicks(lo, hi, 7);
    // niceTicks returns no ticks when the range overflows; the runtime_error becomes the failure
    // status in main.
    if (xTicks.empty()) throw std::runtime_error("cannot plot: the range of the sample exceeds the largest double");
    // yHi 1.0 is provisional; it is replaced by the last y tick once the heights and densities are
    // known.
    Panel h{80, 50, 470, 330, xTicks.front(), xTicks.back(), 0.0, 1.0};
    const int bins = histogramBins(sorted);
    const double binLo = lo;
    // A sample of equal values gets a bin range of width 1, so binWidth is not zero.
    const double binHi = hi > lo ? hi : lo + 1.0;
    const double binWidth = (binHi - binLo) / bins;
    std::vector<int> counts = histogramCounts(sorted, binLo, binHi, bins);
    double histMax = 0.0;
    std::vector<double> heights;
    for (int c : counts) {
        // Counts are scaled to densities, count / (n · width), so that the bars enclose unit area
        // and compare with the fitted densities: 20 of 100 values in a bin of width 0.5 give 0.4.
        heights.push_back(double(c) / (double(sorted.size()) * binWidth));
        histMax = std::max(histMax, heights.back());
    }
    std::vector<double> xs(kCurvePoints);
    std::vector<std::vector<double>> densities(shown, std::vector<double>(kCurvePoints));
    double curveMax = 0.0;
    for (int i = 0; i < kCurvePoints; ++i) {
        xs[i] = h.xLo + (h.xHi - h.xLo) * double(i) / double(kCurvePoints - 1);
        for (std::size_t f = 0; f < shown; ++f) {
            densities[f][i] = density(fits[f]->family, xs[i], fits[f]->parameters.data());
            if (std::isfinite(densities[f][i])) curveMax = std::max(curveMax, densities[f][i]);
        }
    }
    // The scale covers the tallest bar and the fitted peaks, but never more than twice the tallest
    // bar, so a density spike cannot flatten the histogram. histMax 0.4 with curveMax 5 gives 0.8;
    // with curveMax 0.3 it gives 0.4.
    double yTop = std::max(histMax, std::min(curveMax, 2.0 * histMax));
    if (!(yTop > 0.0)) yTop = 1.0;
    // Adds 5% headroom before rounding to tick values; the last tick becomes the panel's top.
    std::vector<double> yTicks = niceTicks(0.0, yTop * 1.05, 6);
    h.yHi = yTicks.back();
    clipPath(svg, "histogram-clip", h);

    svg << "<g class=\"histogram\" fill=\"#c7d7e8\" stroke=\"#5b7da3\" stroke-width=\"0.8\">\n";
    // Bars use the data's own bin edges, not the tick range, so the first bar starts at the
    // smallest value.
    for (int b = 0; b < bins; ++b) {
        double x0 = h.x(binLo + b * binWidth);
        double x1 = h.x(binLo + (b + 1) * binWidth);
        double y0 = h.y(heights[b]);
        svg << "<rect x=\"" << num(x0) << "\" y=\"" << num(y0) << "\" width=\"" << num(x1 - x0) << "\" height=\""
            << num(h.y(0.0) - y0) << "\"/>\n";
    }
    svg << "</g>\n";
    for (std::size_t f = 0; f < shown; ++f) curve(svg, h, xs, densities[f], int(f), "histogram-clip", "density");
    axes(svg, h, xTicks, yTicks, "value", "density");

    // P-P panel.
    Panel pp{660, 50, 270, 330, 0.0, 1.0, 0.0, 1.0};
    clipPath(svg, "pp-clip", pp);
    const std::vector<double> unitTicks{0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
    svg << "<line class=\"diagonal\" x1=\"" << num(pp.x(0)) << "\" y1=\"" << num(pp.y(0)) << "\" x2=\""
        << num(pp.x(1)) << "\" y2=\"" << num(pp.y(1)) << "\" stroke=\"#999\" stroke-dasharray=\"4 4\"/>\n";
    std::vector<double> empirical(sorted.size());
    // Plotting positions (i + 0.5) / n, for n = 4 they are 0.125, 0.375, 0.625 and 0.875; the Q-Q
    // panel reuses them as probabilities.
    for (std::size_t i = 0; i < sorted.size(); ++i) empirical[i] = (double(i) + 0.5) / double(sorted.size());
    for (std::size_t f = 0; f < shown; ++f) {
        std::vector<double> fitted(sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // Each fit's CDF at the ordered data is plotted against the empirical position; a
            // close fit stays near the dashed diagonal.
            fitted[i] = cdf(fits[f]->family, sorted[i], fits[f]->parameters.data());
        }
        curve(svg, pp, empirical, fitted, int(f), "pp-clip", "pp");
    }
    axes(svg, pp, unitTicks, unitTicks, "empirical probability", "fitted probability");

    // Q-Q panel: the fitted quantiles at the plotting positions against the
    // ordered data, over the range of the data.
    std::vector<double> qqTicks = niceTicks(sorted.front(), sorted.back(), 6);
    // A sample without spread gives fewer than two ticks; a range of ±1 around its value keeps the
    // Q-Q mapping from dividing by zero.
    if (qqTicks.size() < 2) qqTicks = {sorted.front() - 1.0, sorted.front() + 1.0};
    Panel qq{1000, 50, 270, 330, qqTicks.front(), qqTicks.back(), qqTicks.front(), qqTicks.back()};
    clipPath(svg, "qq-clip", qq);
    svg << "<line class=\"diagonal\" x1=\"" << num(qq.x(qq.xLo)) << "\" y1=\"" << num(qq.y(qq.yLo)) << "\" x2=\""
        << num(qq.x(qq.xHi)) << "\" y2=\"" << num(qq.y(qq.yHi)) << "\" stroke=\"#999\" stroke-dasharray=\"4 4\"/>\n";
    for (std::size_t f = 0; f < shown; ++f) {
        std::vector<double> fitted(sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            fitted[i] = quantile(fits[f]->family, empirical[i], fits[f]->parameters.data());
        }
        // The fitted quantiles go on x and the data on y, matching the axis titles below.
        curve(svg, qq, fitted, sorted, int(f), "qq-clip", "qq");
    }
    axes(svg, qq, qqTicks, qqTicks, "fitted quantile", "data");

    // Legend beneath the panels.
    double x = 80;
    // The data swatch takes 190 pixels and each fit 215, so the fit entries start at x 270, 485
    // and 700.
    const double y = 462;
    svg << "<g class=\"legend\" font-size=\"13\" fill=\"#222\">\n";
    svg << "<rect x=\"" << num(x) << "\" y=\"" << num(y - 10) << "\" width=\"22\" height=\"12\" fill=\"#c7d7e8\" "
        << "stroke=\"#5b7da3\"/>\n";
    svg << "<text x=\"" << num(x + 30) << "\" y=\"" << num(y) << "\">data (" << sorted.size() << " values)</text>\n";
    x += 190;
    for (std::size_t f = 0; f < shown; ++f) {
        svg << "<line x1=\"" << num(x) << "\" y1=\"" << num(y - 4) << "\" x2=\"" << num(x + 30) << "\" y2=\""
            << num(y - 4) << "\" stroke=\"" << kColours[f] << "\" stroke-width=\"2.2\"";
        if (*kDashes[f] != '\0') svg << " stroke-dasharray=\"" << kDashes[f] << "\"";
        svg << "/>\n";
        svg << "<text x=\"" << num(x + 38) << "\" y=\"" << num(y) << "\">" << f + 1 << ". "
            << escapeXml(fits[f]->label()) << "</text>\n";
        x += 215;
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

// x must hold non-negative whole counts, because a value is used as an index, and fits at most
// three rows, one per entry of colours. Bars run from 0 to the largest count, capped at 60.
std::string renderCountPlot(const std::vector<double>& x, const std::vector<const RowView*>& fits) {
    const int32_t top = int32_t(*std::max_element(x.begin(), x.end()));
    const int32_t shown = std::min(top, 60);
    std::vector<double> observed(shown + 1, 0.0);
    for (double v : x) {
        // Values above the cap fall in no bar, so the bars then sum to less than 1.
        if (v <= shown) observed[std::size_t(v)] += 1.0 / double(x.size());
    }
    double highest = *std::max_element(observed.begin(), observed.end());
    std::vector<std::vector<double>> fitted;
    for (const RowView* f : fits) {
        std::vector<double> p(shown + 1);
        for (int32_t k = 0; k <= shown; ++k) p[k] = PmfDiscrete(&f->family, f->parameters.data(), &k);
        highest = std::max(highest, *std::max_element(p.begin(), p.end()));
        fitted.push_back(p);
    }
    const double left = 60, right = 640, topY = 40, bottom = 360;
    // Each count gets an equal slot, and each bar uses the middle 80% of its slot: with shown = 9
    // the 580-pixel axis gives slots of 58 pixels.
    const double step = (right - left) / (shown + 1);
    // The highest observed or fitted probability is drawn at 1/1.05 of the plot height, leaving 5%
    // headroom.
    auto y = [&](double p) { return bottom - (bottom - topY) * p / (highest * 1.05); };
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"680\" height=\"420\" font-family=\"sans-serif\" "
           "font-size=\"12\">\n<rect width=\"680\" height=\"420\" fill=\"white\"/>\n"
        << "<text x=\"340\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">Observed and fitted probabilities"
        << "</text>\n<line x1=\"" << left << "\" y1=\"" << bottom << "\" x2=\"" << right << "\" y2=\"" << bottom
        << "\" stroke=\"black\"/>\n";
    for (int32_t k = 0; k <= shown; ++k) {
        svg << "<rect x=\"" << left + k * step + step * 0.1 << "\" y=\"" << y(observed[k]) << "\" width=\""
            << step * 0.8 << "\" height=\"" << bottom - y(observed[k]) << "\" fill=\"#c8d8ea\"/>\n";
        // Above 30 counts, only every fifth label is written so that the labels do not overlap.
        if (shown <= 30 || k % 5 == 0)
            svg << "<text x=\"" << left + (k + 0.5) * step << "\" y=\"" << bottom + 15
                << "\" text-anchor=\"middle\">" << k << "</text>\n";
    }
    const char* colours[3] = {"#c0392b", "#27ae60", "#8e44ad"};
    for (std::size_t f = 0; f < fits.size(); ++f) {
        svg << "<polyline fill=\"none\" stroke=\"" << colours[f] << "\" stroke-width=\"1.5\" points=\"";
        for (int32_t k = 0; k <= shown; ++k) svg << left + (k + 0.5) * step << "," << y(fitted[f][k]) << " ";
        svg << "\"/>\n<text x=\"" << right - 150 << "\" y=\"" << topY + 15 * f << "\" fill=\"" << colours[f] << "\">"
            << escapeXml(fits[f]->label()) << "</text>\n";
    }
    svg << "<text x=\"" << (left + right) / 2 << "\" y=\"" << bottom + 35
        << "\" text-anchor=\"middle\">count (bars: observed share)</text>\n</svg>\n";
    return svg.str();
}

}  // namespace siminput::tool
