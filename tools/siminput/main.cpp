// siminput: fit, rank and plot distributions for a sample, draw variates,
// sequence jobs and locate a facility, all through libsiminput's exports.
// Exit status: 0 done, 1 a failure while working (a plot that cannot be
// written, a missing export), 2 refused input or command line.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fits.h"
#include "generators.h"
#include "input.h"
#include "operations.h"
#include "plot.h"
#include "report.h"

namespace {

using namespace siminput::tool;

constexpr int kExitFailure = 1;
constexpr int kExitRefused = 2;
const char* const kShippedSample = "service_times.txt";

// While the library works, its standard output (where its numeric routines
// report errors) goes to standard error, so that a report or a JSON document
// on standard output stays intact.
class LibraryOutputToStderr {
public:
    LibraryOutputToStderr() {
        std::fflush(stdout);
        std::cout.flush();
        saved_ = dup(STDOUT_FILENO);
        if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~LibraryOutputToStderr() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }
    LibraryOutputToStderr(const LibraryOutputToStderr&) = delete;
    LibraryOutputToStderr& operator=(const LibraryOutputToStderr&) = delete;

private:
    int saved_ = -1;
};

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The shipped sample: data/ beside the build directory of the executable,
// or under the working directory.
std::string findShippedSample() {
    std::vector<std::string> candidates;
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        exe[length] = '\0';
        std::string dir = directoryOf(exe);
        candidates.push_back(dir + "/../data/" + kShippedSample);
        candidates.push_back(dir + "/data/" + kShippedSample);
    }
    candidates.push_back(std::string("data/") + kShippedSample);
    for (const std::string& candidate : candidates) {
        std::ifstream probe(candidate);
        if (!probe) continue;
        std::error_code error;
        std::filesystem::path found = std::filesystem::weakly_canonical(candidate, error);
        if (error) return candidate;
        std::filesystem::path relative = std::filesystem::relative(found, error);
        if (!error && !relative.empty() && *relative.begin() != "..") return relative.string();
        return found.string();
    }
    throw InputError(std::string("the shipped sample data/") + kShippedSample +
                     " was not found; give a FILE (or - for standard input)");
}

// The first comment line of the shipped file says what the sample is.
std::string describeShippedSample(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            std::size_t start = line.find_first_not_of("# ");
            return start == std::string::npos ? path : line.substr(start);
        }
    }
    return path;
}

// Runs read(stream) on standard input for "-", else on the named file.
template <class Read>
auto readFrom(const std::string& file, Read read) {
    if (file == "-") return read(std::cin);
    std::ifstream in(file);
    if (!in) throw InputError("cannot read '" + file + "'");
    return read(in);
}

std::vector<double> readSampleFrom(const std::string& file) {
    return readFrom(file, [](std::istream& in) { return readValues(in); });
}

std::vector<std::vector<double>> readRecordsFrom(const std::string& file, std::size_t fields,
                                                 const std::string& names) {
    return readFrom(file, [&](std::istream& in) { return readRecords(in, fields, names); });
}

struct FitOptions {
    std::string file;
    std::string rank = "aic";
    bool json = false;
    bool csv = false;
    std::string plot;
};

int runFit(const FitOptions& options) {
    RankKey key;
    if (!parseRankKey(options.rank, key)) throw InputError("--rank takes aic, ks, ad or cvm");
    std::string source;
    std::vector<double> values;
    if (options.file.empty()) {
        std::string path = findShippedSample();
        std::cerr << "No FILE given: fitting the shipped sample " << path << "\n";
        source = path + ", the shipped sample: " + describeShippedSample(path);
        values = readSampleFrom(path);
    } else {
        source = options.file == "-" ? "standard input" : options.file;
        values = readSampleFrom(options.file);
    }
    checkFitSize(values.size());

    const bool progress = isatty(STDERR_FILENO) != 0;
    std::vector<FitOutcome> outcomes;
    {
        LibraryOutputToStderr redirect;
        if (!sortSample(values)) throw std::runtime_error("sortdll is not in this build of the library");
        outcomes = runAllFits(values, [&](std::size_t i, std::size_t count, const Fit& fit) {
            if (!progress) return;
            std::fprintf(stderr, "\r\033[Kfitting %zu/%zu: %s %s (%s)...", i + 1, count, fit.family->name.c_str(),
                         fit.method.c_str(), fit.routine.c_str());
            std::fflush(stderr);
        });
        if (progress) std::fprintf(stderr, "\r\033[K");
    }

    SampleSummary summary = summarise(source, values);
    Ranking ranking = rankFits(outcomes, key);
    if (options.json) {
        writeJson(std::cout, summary, ranking, key);
    } else if (options.csv) {
        writeCsv(std::cout, ranking);
    } else {
        writeTable(std::cout, summary, ranking, key);
    }

    if (!options.plot.empty()) {
        const std::size_t shown = std::min<std::size_t>(3, ranking.ranked);
        std::vector<const FitOutcome*> best(ranking.order.begin(), ranking.order.begin() + std::ptrdiff_t(shown));
        std::string svg;
        {
            LibraryOutputToStderr redirect;
            svg = renderPlot(values, best, "siminput fit: " + std::to_string(values.size()) +
                                               " values, best fits by " + rankKeyTitle(key));
        }
        std::ofstream out(options.plot);
        out << svg;
        out.close();
        if (!out) {
            std::cerr << "siminput: cannot write the plot to '" << options.plot << "'\n";
            return kExitFailure;
        }
        std::cerr << "Plot written to " << options.plot << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"siminput: model the inputs of a simulation study with libsiminput"};
    app.require_subcommand(1);
    app.footer("Exit status: 0 done; 1 a failure while working (a plot that cannot be written, an export "
               "missing from the library); 2 refused input or command line.");

    FitOptions fitOptions;
    CLI::App* fit = app.add_subcommand(
        "fit", "Fit every distribution of the library to a sample, rank the fits and recommend one");
    fit->add_option("FILE", fitOptions.file,
                    "Numbers separated by spaces, commas, semicolons or line breaks; '-' reads standard input; "
                    "without FILE the shipped sample in data/ is fitted. Lines starting with '#' and a first "
                    "line without numbers (a header) are skipped. 5 to 5000 values.");
    fit->add_option("--rank", fitOptions.rank, "Ranking: aic (default), ks, ad or cvm")
        ->check(CLI::IsMember({"aic", "ks", "ad", "cvm"}));
    CLI::Option* json = fit->add_flag("--json", fitOptions.json, "Write one JSON document instead of the table");
    fit->add_flag("--csv", fitOptions.csv, "Write CSV rows instead of the table")->excludes(json);
    fit->add_option("--plot", fitOptions.plot,
                    "Also write an SVG picture: histogram with the densities of the three best fits, and their "
                    "P-P plot")
        ->type_name("FILE.svg");
    fit->footer(
        "Output: for each fit the parameters (in the library's parametrisation: the normal takes the variance, "
        "the Weibull a rate), the result code, the log-likelihood, AIC, the Kolmogorov-Smirnov statistic with "
        "its p-value, Anderson-Darling A2 with its p-value and the Cramer-von Mises W2.");

    std::string family;
    std::string countText = "10";
    bool list = false;
    CLI::App* sample = app.add_subcommand(
        "sample", "Draw variates from a generator of the library, from the freshly seeded engine");
    sample->add_flag("--list", list, "List the families and their parameters");
    sample->add_option("-n", countText, "Number of variates (default 10)")->type_name("N");
    sample->prefix_command();
    sample->footer(
        "Usage: siminput sample FAMILY --PARAM VALUE ... [-n N], for example\n"
        "  siminput sample gamma --shape 2.5 --scale 1 -n 5\n"
        "The engine is re-seeded first, so the numbers are those a host gets from the same calls.");

    std::string scheduleFile;
    CLI::App* schedule = app.add_subcommand(
        "schedule", "Sequence jobs on one machine: critical ratio, weighted-tardiness rule, interchange search");
    schedule->add_option("FILE", scheduleFile, "One job a line: processing time, due date, weight ('-': stdin)")
        ->required();

    std::string locateFile;
    CLI::App* locate =
        app.add_subcommand("locate", "Find the location that minimises the weighted distance to points");
    locate->add_option("FILE", locateFile, "One point a line: x, y, weight ('-': stdin)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? 0 : kExitRefused;
    }

    try {
        if (fit->parsed()) return runFit(fitOptions);
        if (sample->parsed()) {
            if (list) {
                listGenerators(std::cout);
                return 0;
            }
            std::vector<std::string> rest = sample->remaining();
            if (rest.empty()) throw InputError("sample needs a FAMILY (siminput sample --list shows them)");
            // The generators use no routine that reports on standard output,
            // so the variates stream straight out, however many there are.
            std::vector<std::string> arguments(rest.begin() + 1, rest.end());
            drawSample(rest.front(), arguments, parseCount(countText), std::cout);
            return 0;
        }
        if (schedule->parsed()) {
            auto jobs = readRecordsFrom(scheduleFile, 3, "processing time, due date, weight");
            std::ostringstream out;
            {
                LibraryOutputToStderr redirect;
                writeSchedules(jobs, out);
            }
            std::cout << out.str();
            return 0;
        }
        if (locate->parsed()) {
            auto points = readRecordsFrom(locateFile, 3, "x, y, weight");
            std::ostringstream out;
            bool converged;
            {
                LibraryOutputToStderr redirect;
                converged = writeLocation(points, out);
            }
            std::cout << out.str();
            return converged ? 0 : kExitFailure;
        }
    } catch (const InputError& e) {
        std::cerr << "siminput: " << e.what() << "\n";
        return kExitRefused;
    } catch (const std::exception& e) {
        std::cerr << "siminput: " << e.what() << "\n";
        return kExitFailure;
    }
    return 0;
}
