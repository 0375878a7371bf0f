// Counts and arrivals in the tool, every number through the library's
// exports: the four count fits with LLDiscrete and ChiSquareGof, NhppRate and
// NhppTest for the rate over a cycle, and the EmpiricalMTFill and NhppMTFill
// samples on a stream of their own.
#include "arrivals_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command.h"
#include "generators.h"
#include "input.h"
#include "plot.h"
#include "siminput.h"

namespace siminput::tool {

namespace {

// Formats with printf's %g to `digits` significant figures, so the form switches between fixed and
// exponent notation. For example, number(0.000123456, 3) gives "0.000123" and number(1234567)
// gives "1.23457e+06". Forty characters hold even a 17-digit double with its exponent.
std::string number(double value, int digits = 6) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

// A file that cannot be opened leaves the stream failed, so the write fails as well. The check
// after the write then throws with the path in the message.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// ---- arrivals --------------------------------------------------------------------------

std::string pValueInWords(double p) {
    // A NaN p-value is spelled out as unavailable. Values under 0.001 are shown as a bound, not a
    // figure. Anything else gets three significant digits: 0.04213 becomes "p = 0.0421".
    if (std::isnan(p)) return "not available";
    if (p < 0.001) return "p < 0.001";
    return "p = " + number(p, 3);
}

// The verdict turns at 0.05. A NaN p-value has its own wording, because no test of a constant rate
// was made.
std::string constantRateVerdict(double p) {
    if (std::isnan(p)) return "one bin: no test of a constant rate";
    if (p < 0.05) return "the rate varies over the cycle: " + pValueInWords(p);
    return "no evidence that the rate varies over the cycle: " + pValueInWords(p);
}

// The index and the p-value are printed together inside the verdict. Only the p-value, against
// 0.05, decides whether the Poisson process is judged not to fit.
std::string dispersionVerdict(double index, double p) {
    if (std::isnan(p)) return "one cycle: no test of dispersion across cycles";
    const std::string figures = "(index " + number(index, 3) + ", " + pValueInWords(p) + ")";
    if (p < 0.05)
        return "counts vary between cycles more than a Poisson process allows " + figures +
               ": a Poisson process with this rate does not fit";
    return "counts per bin vary between cycles as a Poisson process's do " + figures;
}

// Draws the plot area from x 70 to 660 and y 40 to 360. The arrays must all have `bins` entries,
// and `upper` must not be empty, because the scale dereferences its largest element.
std::string renderRatePlot(const std::vector<double>& rates, const std::vector<double>& lower,
                           const std::vector<double>& upper, double cycle) {
    const double left = 70, right = 660, topY = 40, bottom = 360;
    const std::size_t bins = rates.size();
    // The top of the scale is 5% above the largest upper limit. The 1e-300 floor keeps an all-zero
    // set of limits from dividing by zero in y().
    const double highest = std::max(*std::max_element(upper.begin(), upper.end()), 1e-300) * 1.05;
    const double width = (right - left) / bins;
    // Maps 0 to the bottom at 360 and `highest` to the top at 40. For example, with a largest
    // upper limit of 20, highest is 21 and y(20) = 360 - 320 * 20 / 21 ≈ 55.2.
    auto y = [&](double r) { return bottom - (bottom - topY) * r / highest; };
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"700\" height=\"420\" font-family=\"sans-serif\" "
           "font-size=\"12\">\n<rect width=\"700\" height=\"420\" fill=\"white\"/>\n"
        << "<text x=\"350\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">Arrival rate over the cycle, with "
           "95 % limits</text>\n";
    // One shaded band per bin, spanning from the upper limit down to the lower one. Its height
    // y(lower) - y(upper) is not negative as long as lower ≤ upper.
    for (std::size_t b = 0; b < bins; ++b) {
        svg << "<rect x=\"" << left + b * width << "\" y=\"" << y(upper[b]) << "\" width=\"" << width
            << "\" height=\"" << y(lower[b]) - y(upper[b]) << "\" fill=\"#d6e4f0\"/>\n";
    }
    svg << "<polyline fill=\"none\" stroke=\"#1f4e79\" stroke-width=\"2\" points=\"";
    // Each bin adds a point at its left edge and one at its right edge, both at the same height.
    // The line therefore draws the rate as a step function, with vertical risers between bins.
    for (std::size_t b = 0; b < bins; ++b)
        svg << left + b * width << "," << y(rates[b]) << " " << left + (b + 1) * width << "," << y(rates[b]) << " ";
    svg << "\"/>\n<line x1=\"" << left << "\" y1=\"" << bottom << "\" x2=\"" << right << "\" y2=\"" << bottom
        << "\" stroke=\"black\"/>\n<line x1=\"" << left << "\" y1=\"" << topY << "\" x2=\"" << left << "\" y2=\""
        << bottom << "\" stroke=\"black\"/>\n";
    // Five ticks sit at 0, 1/4, 1/2, 3/4 and the whole of each axis. A cycle of 24 is labelled 0,
    // 6, 12, 18, 24. Y labels divide by 1.05 to undo the margin, so the top tick shows the largest
    // upper limit.
    for (int t = 0; t <= 4; ++t) {
        svg << "<text x=\"" << left + (right - left) * t / 4 << "\" y=\"" << bottom + 15
            << "\" text-anchor=\"middle\">" << escapeXml(number(cycle * t / 4, 4)) << "</text>\n<text x=\""
            << left - 5 << "\" y=\"" << y(highest * t / 4 / 1.05) + 4 << "\" text-anchor=\"end\">"
            << escapeXml(number(highest * t / 4 / 1.05, 3)) << "</text>\n";
    }
    svg << "<text x=\"" << (left + right) / 2 << "\" y=\"" << bottom + 35
        << "\" text-anchor=\"middle\">time within the cycle</text>\n<text transform=\"translate(18 200) "
           "rotate(-90)\" text-anchor=\"middle\">arrivals per unit time</text>\n</svg>\n";
    return svg.str();
}

}  // namespace

// A NaN fails the whole-number test, because floor(NaN) does not compare equal to NaN. An infinity
// passes that test but exceeds INT32_MAX. So 7.0 becomes 7, while 3.5, -1 and any non-finite value
// are refused.
std::vector<int32_t> readCounts(const std::string& file) {
    const std::vector<double> values = readValuesFrom(file);
    checkFitSize(values.size());
    std::vector<int32_t> counts;
    for (double v : values) {
        if (v != std::floor(v) || v < 0.0 || v > INT32_MAX)
            throw InputError("counts must be whole numbers from 0 to 2147483647: '" + number(v, 17) + "'");
        counts.push_back(static_cast<int32_t>(v));
    }
    return counts;
}

int runArrivalsCommand(const ArrivalsOptions& options) {
    // Writing the test as !(cycle > 0) also refuses NaN, which fails every comparison. The
    // isfinite test refuses infinity.
    if (!(options.cycle > 0.0) || !std::isfinite(options.cycle)) throw InputError("--cycle must be positive");
    if (options.bins < 1 || options.bins > 100000) throw InputError("--bins must be from 1 to 100000");
    const std::vector<double> times = readValuesFrom(options.file);
    if (times.empty()) throw InputError("no event times in " + options.file);
    // The library takes the count as an int32_t, so a sample larger than INT32_MAX cannot be
    // passed to it.
    if (times.size() > static_cast<std::size_t>(INT32_MAX)) throw InputError("too many event times");
    const int32_t n = static_cast<int32_t>(times.size()), bins = options.bins;
    // The JSON below shows the cells of `tests`. Cell 0 is the constant-rate chi-square, 1 its
    // degrees and 2 its p-value. Cell 3 is the dispersion index, 4 its degrees and 5 its p-value.
    std::vector<double> rates(bins), lower(bins), upper(bins), tests(SIMINPUT_NHPP_TEST_CELLS);
    int32_t cycles = 0;
    {
        // The library's standard output goes to standard error only inside this block. It is
        // restored before anything is printed below.
        LibraryOutputToStderr quiet;
        // NhppRate returns the number of cycles the times cover. NhppTest runs only when that
        // count is positive.
        cycles = NhppRate(&n, times.data(), &options.cycle, &bins, rates.data(), lower.data(), upper.data());
        if (cycles > 0) NhppTest(&n, times.data(), &options.cycle, &bins, tests.data());
    }
    // The refusal is thrown after the block, so standard output has already been restored.
    if (cycles < 1) throw InputError("event times must be finite and not negative");
    const std::string constantWords = constantRateVerdict(tests[2]);
    const std::string dispersionWords = dispersionVerdict(tests[3], tests[5]);
    // Bin b covers [b·width, (b+1)·width). For example, a cycle of 24 in 6 bins gives width 4, so
    // bin 2 covers 8 to 12.
    const double width = options.cycle / bins;
    if (options.json) {
        nlohmann::json document{{"events", n}, {"cycles", cycles}, {"cycle", options.cycle}, {"bins", bins}};
        for (int32_t b = 0; b < bins; ++b) {
            document["rates"].push_back({{"from", b * width}, {"to", (b + 1) * width}, {"rate", rates[b]},
                                         {"lower", lower[b]}, {"upper", upper[b]}});
        }
        // JSON has no NaN, so an unavailable figure is written as null.
        auto orNull = [](double v) { return std::isnan(v) ? nlohmann::json() : nlohmann::json(v); };
        document["constantRate"] = {
            {"chiSquare", tests[0]}, {"degrees", tests[1]}, {"pValue", orNull(tests[2])}, {"verdict", constantWords}};
        document["dispersion"] = {{"index", orNull(tests[3])},
                                  {"degrees", tests[4]},
                                  {"pValue", orNull(tests[5])},
                                  {"verdict", dispersionWords}};
        std::cout << document.dump(2) << "\n";
    } else {
        std::cout << n << " events over " << cycles << " cycles of " << number(options.cycle) << "\n\n"
                  << std::right << std::setw(12) << "from" << std::setw(12) << "to" << std::setw(14) << "rate"
                  << std::setw(14) << "lower 95%" << std::setw(14) << "upper 95%" << "\n";
        for (int32_t b = 0; b < bins; ++b) {
            std::cout << std::setw(12) << number(b * width) << std::setw(12) << number((b + 1) * width)
                      << std::setw(14) << number(rates[b]) << std::setw(14) << number(lower[b]) << std::setw(14)
                      << number(upper[b]) << "\n";
        }
        std::cout << "\nConstant rate: " << constantWords << " (chi-square " << number(tests[0], 4) << " on "
                  << tests[1] << " degrees)\nDispersion: " << dispersionWords << "\n";
    }
    // The plot is written after the report has been printed. A plot that cannot be written
    // therefore still leaves the report on standard output, and ends with kExitFailure instead of
    // an exception.
    if (!options.plot.empty()) {
        try {
            writeFile(options.plot, renderRatePlot(rates, lower, upper, options.cycle));
        } catch (const std::exception& e) {
            std::cerr << "siminput: " << e.what() << "\n";
            return kExitFailure;
        }
    }
    return kExitDone;
}

}  // namespace siminput::tool
