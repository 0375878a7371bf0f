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

std::string number(double value, int digits = 6) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// ---- fit --discrete ------------------------------------------------------------------

struct CountFit {
    std::string name;
    int32_t family;
    int32_t code;
    std::vector<double> params;  // the law's parameter vector
    std::string parameterText;
    double logLikelihood, aic, chiSquare, pValue;
    int32_t degrees, cells;
    // The parametric bootstrap of the chi-square statistic: replicates that
    // refitted, and the share of them at least as large (1 + k)/(1 + S).
    int32_t bootRequested = 0, bootReplicates = 0;
    double bootPValue = NAN;
};

CountFit fitOne(const std::string& name, int32_t family, const std::vector<int32_t>& x, int32_t trials) {
    const int32_t n = static_cast<int32_t>(x.size());
    CountFit fit{name, family, -1, {}, "", NAN, NAN, NAN, NAN, 0, 0, 0, 0, NAN};
    double a = NAN, b = NAN;
    switch (family) {
        case SIMINPUT_FAMILY_POISSON:
            fit.code = FitPoisson(&n, x.data(), &a);
            fit.params = {a};
            fit.parameterText = "lambda=" + number(a);
            break;
        case SIMINPUT_FAMILY_GEOMETRIC:
            fit.code = FitGeometric(&n, x.data(), &a);
            fit.params = {a};
            fit.parameterText = "p=" + number(a);
            break;
        case SIMINPUT_FAMILY_NEG_BINOMIAL:
            fit.code = FitNegBinomial(&n, x.data(), &a, &b);
            fit.params = {a, b};
            fit.parameterText = fit.code == -4 ? "no finite r (variance <= mean: the Poisson limit)"
                                               : "r=" + number(a) + " p=" + number(b);
            break;
        default:
            fit.code = FitBinomial(&n, x.data(), &trials, &b);
            fit.params = {static_cast<double>(trials), b};
            fit.parameterText = "N=" + std::to_string(trials) + " p=" + number(b);
    }
    if (fit.code < 0) return fit;
    const int32_t estimated = family == SIMINPUT_FAMILY_NEG_BINOMIAL ? 2 : 1;
    fit.logLikelihood = LLDiscrete(&family, fit.params.data(), &n, x.data());
    fit.aic = 2.0 * estimated - 2.0 * fit.logLikelihood;
    fit.cells = ChiSquareGof(&family, fit.params.data(), &n, x.data(), &fit.chiSquare, &fit.degrees, &fit.pValue);
    return fit;
}

// The bootstrap p-value of a fit's chi-square statistic through the
// library's bootstrap (the counts as doubles, refits by the same law, the
// binomial keeping its N), on every core.
void bootstrapOne(CountFit& fit, const std::vector<int32_t>& x, int32_t replicates, int32_t seed) {
    if (fit.code < 0 || fit.cells < 0 || replicates < 1) return;
    const std::vector<double> sample(x.begin(), x.end());
    const int32_t n = static_cast<int32_t>(sample.size()), method = SIMINPUT_METHOD_ML, threads = 0;
    double pValues[3], se[SIMINPUT_MAX_PARAMS], lower[SIMINPUT_MAX_PARAMS], upper[SIMINPUT_MAX_PARAMS];
    fit.bootRequested = replicates;
    const int32_t done = GofBootstrap(&fit.family, &method, &n, sample.data(), fit.params.data(), &replicates, &seed,
                                      &threads, pValues, se, lower, upper);
    fit.bootReplicates = std::max(done, 0);
    if (done > 0) fit.bootPValue = pValues[0];
}

std::string renderCountPlot(const std::vector<int32_t>& x, const std::vector<const CountFit*>& fits) {
    const int32_t top = *std::max_element(x.begin(), x.end());
    const int32_t shown = std::min(top, 60);
    std::vector<double> observed(shown + 1, 0.0);
    for (int32_t v : x) {
        if (v <= shown) observed[v] += 1.0 / x.size();
    }
    double highest = *std::max_element(observed.begin(), observed.end());
    std::vector<std::vector<double>> fitted;
    for (const CountFit* f : fits) {
        std::vector<double> p(shown + 1);
        for (int32_t k = 0; k <= shown; ++k) p[k] = PmfDiscrete(&f->family, f->params.data(), &k);
        highest = std::max(highest, *std::max_element(p.begin(), p.end()));
        fitted.push_back(p);
    }
    const double left = 60, right = 640, topY = 40, bottom = 360;
    const double step = (right - left) / (shown + 1);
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
        if (shown <= 30 || k % 5 == 0)
            svg << "<text x=\"" << left + (k + 0.5) * step << "\" y=\"" << bottom + 15
                << "\" text-anchor=\"middle\">" << k << "</text>\n";
    }
    const char* colours[3] = {"#c0392b", "#27ae60", "#8e44ad"};
    for (std::size_t f = 0; f < fits.size(); ++f) {
        svg << "<polyline fill=\"none\" stroke=\"" << colours[f] << "\" stroke-width=\"1.5\" points=\"";
        for (int32_t k = 0; k <= shown; ++k) svg << left + (k + 0.5) * step << "," << y(fitted[f][k]) << " ";
        svg << "\"/>\n<text x=\"" << right - 150 << "\" y=\"" << topY + 15 * f << "\" fill=\"" << colours[f] << "\">"
            << escapeXml(fits[f]->name + " " + fits[f]->parameterText) << "</text>\n";
    }
    svg << "<text x=\"" << (left + right) / 2 << "\" y=\"" << bottom + 35
        << "\" text-anchor=\"middle\">count (bars: observed share)</text>\n</svg>\n";
    return svg.str();
}

// A p-value in a table cell: "-" when there is none.
std::string shortPValue(double p) {
    if (std::isnan(p)) return "-";
    if (p < 0.001) return "<0.001";
    return number(p, 3);
}

// ---- arrivals --------------------------------------------------------------------------

std::string pValueInWords(double p) {
    if (std::isnan(p)) return "not available";
    if (p < 0.001) return "p < 0.001";
    return "p = " + number(p, 3);
}

std::string constantRateVerdict(double p) {
    if (std::isnan(p)) return "one bin: no test of a constant rate";
    if (p < 0.05) return "the rate varies over the cycle: " + pValueInWords(p);
    return "no evidence that the rate varies over the cycle: " + pValueInWords(p);
}

std::string dispersionVerdict(double index, double p) {
    if (std::isnan(p)) return "one cycle: no test of dispersion across cycles";
    const std::string figures = "(index " + number(index, 3) + ", " + pValueInWords(p) + ")";
    if (p < 0.05)
        return "counts vary between cycles more than a Poisson process allows " + figures +
               ": a Poisson process with this rate does not fit";
    return "counts per bin vary between cycles as a Poisson process's do " + figures;
}

std::string renderRatePlot(const std::vector<double>& rates, const std::vector<double>& lower,
                           const std::vector<double>& upper, double cycle) {
    const double left = 70, right = 660, topY = 40, bottom = 360;
    const std::size_t bins = rates.size();
    const double highest = std::max(*std::max_element(upper.begin(), upper.end()), 1e-300) * 1.05;
    const double width = (right - left) / bins;
    auto y = [&](double r) { return bottom - (bottom - topY) * r / highest; };
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"700\" height=\"420\" font-family=\"sans-serif\" "
           "font-size=\"12\">\n<rect width=\"700\" height=\"420\" fill=\"white\"/>\n"
        << "<text x=\"350\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">Arrival rate over the cycle, with "
           "95 % limits</text>\n";
    for (std::size_t b = 0; b < bins; ++b) {
        svg << "<rect x=\"" << left + b * width << "\" y=\"" << y(upper[b]) << "\" width=\"" << width
            << "\" height=\"" << y(lower[b]) - y(upper[b]) << "\" fill=\"#d6e4f0\"/>\n";
    }
    svg << "<polyline fill=\"none\" stroke=\"#1f4e79\" stroke-width=\"2\" points=\"";
    for (std::size_t b = 0; b < bins; ++b)
        svg << left + b * width << "," << y(rates[b]) << " " << left + (b + 1) * width << "," << y(rates[b]) << " ";
    svg << "\"/>\n<line x1=\"" << left << "\" y1=\"" << bottom << "\" x2=\"" << right << "\" y2=\"" << bottom
        << "\" stroke=\"black\"/>\n<line x1=\"" << left << "\" y1=\"" << topY << "\" x2=\"" << left << "\" y2=\""
        << bottom << "\" stroke=\"black\"/>\n";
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

// ---- samples ---------------------------------------------------------------------------

// "--NAME VALUE" pairs of a sample request; a leading bare word is the file.
struct SampleArguments {
    std::string file;
    std::map<std::string, std::string> named;
};

SampleArguments parseSampleArguments(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& names) {
    SampleArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("-", 0) != 0 || argument == "-") {
            if (!parsed.file.empty()) throw InputError("more than one FILE: '" + argument + "'");
            parsed.file = argument;
            continue;
        }
        if (std::find(names.begin(), names.end(), argument) == names.end())
            throw InputError("'" + argument + "' is not an option here");
        if (i + 1 >= arguments.size()) throw InputError("'" + argument + "' needs a value");
        if (parsed.named.count(argument)) throw InputError(argument + " is given twice");
        parsed.named[argument] = arguments[++i];
    }
    return parsed;
}

int32_t streamFor(const SampleArguments& parsed) {
    const auto seedText = parsed.named.find("--seed");
    const double seed = seedText == parsed.named.end() ? 123.0 : parseOption(seedText->second, "--seed");
    if (seed != std::floor(seed) || seed < INT32_MIN || seed > INT32_MAX)
        throw InputError("--seed must be a whole number in the 32-bit range");
    const int32_t seedCell = static_cast<int32_t>(seed), zero = 0;
    const int32_t stream = StreamNew(&seedCell, &zero);
    if (stream < 1) throw std::runtime_error("no stream could be made");
    return stream;
}

void writeValues(const std::vector<double>& values) {
    for (double v : values) std::cout << number(v, 17) << "\n";
}

}  // namespace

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

int runDiscreteFitCommand(const std::string& file, const DiscreteFitOptions& options, bool json,
                          const std::string& plot) {
    if (file.empty()) throw InputError("fit --discrete needs a FILE of counts");
    const std::vector<int32_t> x = readCounts(file);
    const int32_t largest = *std::max_element(x.begin(), x.end());
    const int32_t trials = options.trials > 0 ? options.trials : std::max(largest, 1);
    if (trials < largest) throw InputError("--trials is below the largest count " + std::to_string(largest));
    std::vector<CountFit> fits;
    {
        LibraryOutputToStderr quiet;
        fits = {fitOne("Poisson", SIMINPUT_FAMILY_POISSON, x, trials),
                fitOne("geometric", SIMINPUT_FAMILY_GEOMETRIC, x, trials),
                fitOne("negative binomial", SIMINPUT_FAMILY_NEG_BINOMIAL, x, trials),
                fitOne("binomial", SIMINPUT_FAMILY_BINOMIAL, x, trials)};
        for (CountFit& fit : fits) bootstrapOne(fit, x, options.boot, options.seed);
    }
    std::stable_sort(fits.begin(), fits.end(), [](const CountFit& a, const CountFit& b) {
        if ((a.code >= 0) != (b.code >= 0)) return a.code >= 0;
        return a.aic < b.aic;
    });
    if (json) {
        nlohmann::json document;
        document["n"] = x.size();
        document["binomialTrials"] = trials;
        document["bootstrap"] = {{"replicates", options.boot}, {"seed", options.seed}};
        for (const CountFit& f : fits) {
            nlohmann::json row{{"family", f.name}, {"code", f.code}, {"parameters", f.params}};
            if (f.code >= 0) {
                row["logLikelihood"] = f.logLikelihood;
                row["aic"] = f.aic;
                row["chiSquare"] = f.chiSquare;
                row["degrees"] = f.degrees;
                row["cells"] = f.cells;
                row["pValue"] = std::isnan(f.pValue) ? nlohmann::json() : nlohmann::json(f.pValue);
                row["bootstrap"] = {
                    {"replicatesRequested", f.bootRequested},
                    {"replicates", f.bootReplicates},
                    {"pValue", std::isnan(f.bootPValue) ? nlohmann::json() : nlohmann::json(f.bootPValue)}};
            }
            document["fits"].push_back(row);
        }
        std::cout << document.dump(2) << "\n";
    } else {
        // Within 100 columns.
        std::cout << "Counts: " << x.size() << " values, largest " << largest << "\n\n"
                  << std::left << std::setw(18) << "law" << std::setw(28) << "parameters" << std::right
                  << std::setw(11) << "logL" << std::setw(11) << "AIC" << std::setw(9) << "chi2" << std::setw(4)
                  << "df" << std::setw(9) << "p" << std::setw(9) << "boot p" << "\n";
        for (const CountFit& f : fits) {
            std::cout << std::left << std::setw(18) << f.name << std::setw(28) << f.parameterText << std::right;
            if (f.code < 0) {
                std::cout << "  (no fit, code " << f.code << ")\n";
                continue;
            }
            std::cout << std::setw(11) << number(f.logLikelihood) << std::setw(11) << number(f.aic) << std::setw(9)
                      << number(f.chiSquare, 4) << std::setw(4) << f.degrees << std::setw(9) << shortPValue(f.pValue)
                      << std::setw(9) << shortPValue(f.bootPValue) << "\n";
        }
        std::cout << "\nRanked by AIC.  Chi-square cells are pooled from the tails until each expects at least 5 "
                     "counts; p is the chi-square upper tail with a degree taken off for each estimated "
                     "parameter; ";
        if (options.boot > 0) {
            std::cout << "boot p is the parametric bootstrap's (" << options.boot << " replicates, seed "
                      << options.seed << "): samples drawn from the fitted law, refitted, the statistic "
                         "recomputed with its cells pooled afresh.\n";
        } else {
            std::cout << "no bootstrap (--boot 0).\n";
        }
        std::cout << "The binomial takes N = " << trials
                  << (options.trials > 0 ? " (given)" : " (the largest count)") << ".\n";
    }
    if (!plot.empty()) {
        std::vector<const CountFit*> best;
        for (const CountFit& f : fits) {
            if (f.code >= 0 && best.size() < 3) best.push_back(&f);
        }
        try {
            writeFile(plot, renderCountPlot(x, best));
        } catch (const std::exception& e) {
            std::cerr << "siminput: " << e.what() << "\n";
            return kExitFailure;
        }
    }
    return kExitDone;
}

int runArrivalsCommand(const ArrivalsOptions& options) {
    if (!(options.cycle > 0.0) || !std::isfinite(options.cycle)) throw InputError("--cycle must be positive");
    if (options.bins < 1 || options.bins > 100000) throw InputError("--bins must be from 1 to 100000");
    const std::vector<double> times = readValuesFrom(options.file);
    if (times.empty()) throw InputError("no event times in " + options.file);
    if (times.size() > static_cast<std::size_t>(INT32_MAX)) throw InputError("too many event times");
    const int32_t n = static_cast<int32_t>(times.size()), bins = options.bins;
    std::vector<double> rates(bins), lower(bins), upper(bins), tests(SIMINPUT_NHPP_TEST_CELLS);
    int32_t cycles = 0;
    {
        LibraryOutputToStderr quiet;
        cycles = NhppRate(&n, times.data(), &options.cycle, &bins, rates.data(), lower.data(), upper.data());
        if (cycles > 0) NhppTest(&n, times.data(), &options.cycle, &bins, tests.data());
    }
    if (cycles < 1) throw InputError("event times must be finite and not negative");
    const std::string constantWords = constantRateVerdict(tests[2]);
    const std::string dispersionWords = dispersionVerdict(tests[3], tests[5]);
    const double width = options.cycle / bins;
    if (options.json) {
        nlohmann::json document{{"events", n}, {"cycles", cycles}, {"cycle", options.cycle}, {"bins", bins}};
        for (int32_t b = 0; b < bins; ++b) {
            document["rates"].push_back({{"from", b * width}, {"to", (b + 1) * width}, {"rate", rates[b]},
                                         {"lower", lower[b]}, {"upper", upper[b]}});
        }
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

bool runArrivalSample(const std::string& family, const std::vector<std::string>& arguments,
                      const std::string& countText) {
    if (family == "empirical") {
        const SampleArguments parsed = parseSampleArguments(arguments, {"-n", "--n", "--seed"});
        if (parsed.file.empty()) throw InputError("sample empirical needs a FILE of values");
        std::vector<double> values = readValuesFrom(parsed.file);
        if (values.empty()) throw InputError("no values in " + parsed.file);
        std::sort(values.begin(), values.end());
        auto countArg = parsed.named.find("-n");
        if (countArg == parsed.named.end()) countArg = parsed.named.find("--n");
        const int64_t count = parseCount(countArg == parsed.named.end() ? countText : countArg->second);
        int32_t stream = streamFor(parsed);
        const int32_t n = static_cast<int32_t>(values.size()), cells = static_cast<int32_t>(count);
        std::vector<double> out(count);
        EmpiricalMTFill(&stream, &cells, out.data(), &n, values.data());
        StreamFree(&stream);
        writeValues(out);
        return true;
    }
    if (family == "nhpp") {
        const SampleArguments parsed =
            parseSampleArguments(arguments, {"--rates", "--cycle", "--horizon", "--start", "--seed"});
        if (!parsed.file.empty()) throw InputError("sample nhpp takes its rates with --rates FILE");
        for (const char* required : {"--rates", "--cycle", "--horizon"}) {
            if (!parsed.named.count(required)) throw InputError(std::string("sample nhpp needs ") + required);
        }
        const std::vector<double> rates = readValuesFrom(parsed.named.at("--rates"));
        if (rates.empty()) throw InputError("no rates in " + parsed.named.at("--rates"));
        const double cycle = parseOption(parsed.named.at("--cycle"), "--cycle");
        const double horizon = parseOption(parsed.named.at("--horizon"), "--horizon");
        const double start = parsed.named.count("--start") ? parseOption(parsed.named.at("--start"), "--start") : 0.0;
        int32_t stream = streamFor(parsed);
        const int32_t bins = static_cast<int32_t>(rates.size());
        std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS);
        StreamSave(&stream, state.data());
        int32_t capacity = 0;
        std::vector<double> out;
        int32_t count = NhppMTFill(&stream, &bins, rates.data(), &cycle, &start, &horizon, &capacity, out.data());
        if (count == -2) {
            // The count needed came back in capacity: the same arrivals again.
            out.resize(capacity);
            StreamLoad(&stream, state.data());
            count = NhppMTFill(&stream, &bins, rates.data(), &cycle, &start, &horizon, &capacity, out.data());
        }
        StreamFree(&stream);
        if (count < 0)
            throw InputError("the rates must be finite and not negative, the cycle positive, the horizon not "
                             "negative, and fewer than 2^31 arrivals expected");
        out.resize(count);
        writeValues(out);
        return true;
    }
    return false;
}

}  // namespace siminput::tool
