// The fit command; see fit_command.h.  The library's report does the work:
// this reads the sample, asks for the report, renders it and, on request,
// saves a law and draws the picture.  Progress goes to standard error when
// it is a terminal.
#include "fit_command.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "arrivals_command.h"
#include "command.h"
#include "edge_checks.h"
#include "fits.h"
#include "input.h"
#include "law_file.h"
#include "plot.h"
#include "report.h"
#include "shipped_sample.h"
#include "stats.h"

namespace siminput::tool {

namespace {

// The location mode of --location: "auto", "free" or a number.
void parseLocation(const std::string& text, ReportRequest& request) {
    // Any text other than "auto" or "free" is parsed as a number. The error message for a bad
    // number names --location.
    if (text == "auto") {
        request.location = SIMINPUT_LOCATION_AUTO;
    } else if (text == "free") {
        request.location = SIMINPUT_LOCATION_FREE;
    } else {
        request.location = SIMINPUT_LOCATION_GIVEN;
        request.givenLocation = parseOption(text, "--location");
    }
}

// The law of a row as the law file holds it.
LawRecord lawOf(const RowView& row, const ReportView& report) {
    LawRecord law;
    law.family = row.family;
    law.parameters = row.parameters;
    law.method = row.method;
    law.code = row.code;
    for (const FitView& fit : row.fits) law.fits.push_back(fit.label());
    // A row's location counts as given only when the row was fitted by the CML method.
    law.locationGiven = row.method == SIMINPUT_METHOD_CML;
    law.sampleSize = report.sample.n;
    // The replicates' parameter sets are stored in blocks of SIMINPUT_MAX_PARAMS. Only the first
    // `count` values of each block are copied, so replicate r reads from index
    // r·SIMINPUT_MAX_PARAMS onward.
    if (row.replicates > 0) {
        law.replicates = row.replicates;
        law.seed = report.seed;
        const std::size_t count = row.parameters.size();
        for (int32_t r = 0; r < row.replicates; ++r) {
            const double* set = row.parameterSets.data() + std::size_t(r) * SIMINPUT_MAX_PARAMS;
            law.parameterSets.emplace_back(set, set + count);
        }
    }
    return law;
}

// The row --save writes: the ranked row of that number, or the
// recommended one.
const RowView& rowToSave(const ReportView& report, int saveRow) {
    // A positive --save-row is matched against the printed rank. If no row has that rank, the
    // error reports how many rows are ranked.
    if (saveRow > 0) {
        for (const RowView& row : report.rows) {
            if (row.rank == saveRow) return row;
        }
        throw InputError("--save-row " + std::to_string(saveRow) + ": the report ranks only " +
                         std::to_string(std::count_if(report.rows.begin(), report.rows.end(),
                                                      [](const RowView& row) { return row.ranked(); })) +
                         " laws");
    }
    const RowView* chosen = report.recommendedRow();
    if (chosen == nullptr) {
        throw InputError("--save: the report recommends no law (see its recommendation); pick a row with --save-row K");
    }
    // When every law is rejected, the best-ranked law is still saved, with a warning on standard
    // error.
    if (report.reason == SIMINPUT_RECOMMEND_ALL_REJECTED) {
        std::cerr << "siminput: every law is rejected; saving the best-ranked one, " << chosen->label() << "\n";
    }
    return *chosen;
}

// The sample must pass several refusals before the library runs: the rank key, location, counts,
// trials, size, edge checks and the location bound.
int runReportCommand(const FitOptions& options, int32_t kind, int32_t trials) {
    ReportRequest request;
    if (!parseRankKey(options.rank, request.rankKey)) throw InputError("--rank takes aic, bic, ks, ad or cvm");
    parseLocation(options.location, request);
    request.replicates = options.boot;
    request.seed = options.seed;
    request.kind = kind;
    request.trials = trials;

    std::string source;
    std::vector<double> values;
    // Counts are read as whole numbers and widened to doubles for the report.
    if (kind == SIMINPUT_KIND_COUNTS) {
        if (options.file.empty()) throw InputError("fit --discrete needs a FILE of counts");
        source = options.file == "-" ? "standard input" : options.file;
        const std::vector<int32_t> counts = readCounts(options.file);
        values.assign(counts.begin(), counts.end());
        const int32_t largest = *std::max_element(counts.begin(), counts.end());
        // A --trials of 0 means the largest count, so only a positive value below that count is
        // refused. For example, counts up to 12 with --trials 10 are refused.
        if (trials > 0 && trials < largest) {
            throw InputError("--trials is below the largest count " + std::to_string(largest));
        }
    } else if (options.file.empty()) {
        std::string path = findShippedSample();
        std::cerr << "No FILE given: fitting the shipped sample " << path << "\n";
        source = path + ", the shipped sample: " + describeShippedSample(path);
        values = readColumnFrom(path, options.column);
    } else {
        source = options.file == "-" ? "standard input" : options.file;
        values = readColumnFrom(options.file, options.column);
    }
    // The size is checked first. Sorting must come before the edge checks and before the location
    // test, both of which rely on front() being the smallest value.
    checkFitSize(values.size());
    sortSample(values);
    if (kind == SIMINPUT_KIND_CONTINUOUS) checkSampleEdges(values, std::cerr);
    // The given location must be strictly below the smallest value. Writing the test as !(a < b)
    // also refuses a NaN location.
    if (request.location == SIMINPUT_LOCATION_GIVEN && !(request.givenLocation < values.front())) {
        throw InputError("--location " + options.location + " is not below the smallest value " +
                         formatNumber(values.front(), 17));
    }

    // Progress is shown only when standard error is a terminal. "\r\033[K" returns to the start of
    // the line and erases it once the report is ready.
    const bool progress = isatty(STDERR_FILENO) != 0;
    ReportView report;
    {
        LibraryOutputToStderr redirect;
        if (progress) std::fprintf(stderr, "fitting and bootstrapping %zu values...", values.size());
        report = makeReport(values, request);
        if (progress) std::fprintf(stderr, "\r\033[K");
    }
    // The source is set after makeReport, which does not fill it in.
    report.sample.source = source;
    // The row to save is chosen before anything is written, so that a row
    // that does not exist is refused without a report on the way.
    const RowView* saved = options.save.empty() ? nullptr : &rowToSave(report, options.saveRow);
    if (options.json) {
        writeJson(std::cout, report);
    } else if (options.csv) {
        writeCsv(std::cout, report);
    } else {
        writeTable(std::cout, report, options.wide);
    }

    if (saved != nullptr) {
        writeLawFile(options.save, lawOf(*saved, report));
        std::cerr << "Law written to " << options.save << "\n";
    }
    if (!options.plot.empty()) {
        // Keeps at most the first three ranked rows, in report order.
        std::vector<const RowView*> best;
        for (const RowView& row : report.rows) {
            if (row.ranked() && best.size() < 3) best.push_back(&row);
        }
        std::string svg;
        {
            // Rendering runs under the same redirection as the fit.
            LibraryOutputToStderr redirect;
            if (kind == SIMINPUT_KIND_COUNTS) {
                svg = renderCountPlot(values, best);
            } else {
                svg = renderPlot(values, best,
                                 "siminput fit: " + std::to_string(values.size()) + " values, best laws by " +
                                     rankKeyTitle(request.rankKey));
            }
        }
        // The stream is closed before its state is checked, so a failure while flushing is also
        // caught. By this point the report and any law file have already been written.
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

}  // namespace

// A continuous fit never takes a number of trials, so it passes 0.
int runFitCommand(const FitOptions& options) { return runReportCommand(options, SIMINPUT_KIND_CONTINUOUS, 0); }

int runDiscreteFitCommand(const FitOptions& options, int32_t trials) {
    return runReportCommand(options, SIMINPUT_KIND_COUNTS, trials);
}

}  // namespace siminput::tool
