// The fit command; see fit_command.h.  Progress goes to standard error when
// it is a terminal.
#include "fit_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "command.h"
#include "edge_checks.h"
#include "fits.h"
#include "input.h"
#include "plot.h"
#include "report.h"
#include "shipped_sample.h"

namespace siminput::tool {

int runFitCommand(const FitOptions& options) {
    RankKey key;
    if (!parseRankKey(options.rank, key)) throw InputError("--rank takes aic, ks, ad or cvm");
    std::string source;
    std::vector<double> values;
    if (options.file.empty()) {
        std::string path = findShippedSample();
        std::cerr << "No FILE given: fitting the shipped sample " << path << "\n";
        source = path + ", the shipped sample: " + describeShippedSample(path);
        values = readValuesFrom(path);
    } else {
        source = options.file == "-" ? "standard input" : options.file;
        values = readValuesFrom(options.file);
    }
    checkFitSize(values.size());
    sortSample(values);
    checkSampleEdges(values, std::cerr);

    const bool progress = isatty(STDERR_FILENO) != 0;
    std::vector<FitOutcome> outcomes;
    {
        LibraryOutputToStderr redirect;
        sortSample(values);
        outcomes = runAllFits(values, [&](std::size_t i, std::size_t count, const Fit& fit) {
            if (!progress) return;
            std::fprintf(stderr, "\r\033[Kfitting %zu/%zu: %s %s (%s)...", i + 1, count, fit.family->name.c_str(),
                         fit.method.c_str(), fit.routine.c_str());
            std::fflush(stderr);
        });
        if (progress) std::fprintf(stderr, "\r\033[K");
    }

    Ranking ranking = rankFits(outcomes, key);
    if (options.boot > 0) {
        LibraryOutputToStderr redirect;
        for (std::size_t r = 0; r < ranking.ranked; ++r) {
            FitOutcome& outcome = outcomes[std::size_t(ranking.order[r] - outcomes.data())];
            if (progress) {
                const int width = 30;
                const int filled = int(double(width) * double(r) / double(ranking.ranked));
                std::fprintf(stderr, "\r\033[Kbootstrap [%s%s] %zu/%zu: %s %s", std::string(std::size_t(filled), '#').c_str(),
                             std::string(std::size_t(width - filled), '.').c_str(), r + 1, ranking.ranked,
                             outcome.fit->family->name.c_str(), outcome.fit->method.c_str());
                std::fflush(stderr);
            }
            // Rows that stand for the same law with the same parameters (a
            // fit and the fits heading to it) share one bootstrap: it would
            // draw and refit the same replicates.
            const FitOutcome* same = nullptr;
            for (std::size_t q = 0; q < r && same == nullptr; ++q) {
                if (sameLaw(*ranking.order[q], outcome)) same = ranking.order[q];
            }
            if (same != nullptr) {
                outcome.bootstrap = same->bootstrap;
            } else {
                runBootstrap(outcome, values, options.boot, options.seed);
            }
        }
        if (progress) std::fprintf(stderr, "\r\033[K");
    }

    SampleSummary summary = summarise(source, values);
    summary.bootstrap = options.boot;
    summary.seed = options.seed;
    if (options.json) {
        writeJson(std::cout, summary, ranking, key);
    } else if (options.csv) {
        writeCsv(std::cout, ranking);
    } else {
        writeTable(std::cout, summary, ranking, key, options.wide);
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
    return kExitDone;
}

}  // namespace siminput::tool
