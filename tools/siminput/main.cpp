// siminput: fit, rank and plot distributions for a sample, draw variates,
// sequence jobs and locate a facility, all through libsiminput's exports.
// This file registers the subcommands and their options; each subcommand's
// work lives with its module.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "arrivals_command.h"
#include "command.h"
#include "fit_command.h"
#include "generators.h"
#include "input.h"
#include "operations.h"

using namespace siminput::tool;

int main(int argc, char** argv) {
    CLI::App app{"siminput: model the inputs of a simulation study with libsiminput"};
    app.require_subcommand(1);
    app.footer("Exit status: 0 done; 1 a failure while working (a plot that cannot be written, a location "
               "that does not settle); 2 refused input or command line.");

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
                    "Also write an SVG picture: histogram with the densities of the three best fits, their "
                    "P-P plot and their Q-Q plot")
        ->type_name("FILE.svg");
    DiscreteFitOptions discreteOptions;
    fit->add_flag("--discrete", discreteOptions.discrete,
                  "Fit the count laws (Poisson, geometric, negative binomial, binomial) to whole counts instead");
    fit->add_option("--trials", discreteOptions.trials,
                    "With --discrete: the binomial's N (default: the largest count)");
    fit->add_option("--boot", fitOptions.boot,
                    "Parametric bootstrap replicates for the p-values and the parameters' standard errors and "
                    "intervals (default 999); 0 prints the approximate p-values of a fully specified law instead. "
                    "With --discrete: the replicates of the chi-square statistic's p-value (0: none)")
        ->check(CLI::Range(0, 100000))
        ->type_name("B");
    fit->add_option("--seed", fitOptions.seed, "Seed of the bootstrap's streams (default 1)")->type_name("SEED");
    fit->add_flag("--wide", fitOptions.wide, "Show every column in one row per fit (wider than 100 columns)");
    fit->footer(
        "Output: for each fit the parameters (in the library's parametrisation: the normal takes the variance, "
        "the Weibull a rate) with their bootstrap standard errors and 95% intervals, the result code, the "
        "log-likelihood, AIC, the Kolmogorov-Smirnov D, Anderson-Darling A2 and Cramer-von Mises W2 with their "
        "bootstrap p-values (the parameters re-estimated on every replicate). A likelihood or spacing (MSP) fit "
        "heading to a limit of its family is marked '→ LAW' and ranked as that law with its own parameters; one "
        "whose likelihood is unbounded (a shape below 1 on the smallest value) is marked and not ranked.");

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
        "  siminput sample empirical FILE -n 100 [--seed K]\n"
        "  siminput sample nhpp --rates FILE --cycle 24 --horizon 168 [--start S] [--seed K]\n"
        "The engine is re-seeded first, so the numbers are those a host gets from the same calls.");

    ArrivalsOptions arrivalsOptions;
    CLI::App* arrivals = app.add_subcommand(
        "arrivals", "Estimate an arrival rate that varies over a cycle (a day, a week) from event times");
    arrivals->add_option("FILE", arrivalsOptions.file, "Event times from the start of the first cycle ('-': stdin)")
        ->required();
    arrivals->add_option("--cycle", arrivalsOptions.cycle, "Length of the cycle, in the times' unit")->required();
    arrivals->add_option("--bins", arrivalsOptions.bins, "Equal bins of the cycle")->required();
    arrivals->add_option("--plot", arrivalsOptions.plot, "Also write the rate with its band as SVG")
        ->type_name("FILE.svg");
    arrivals->add_flag("--json", arrivalsOptions.json, "Write one JSON document instead of the table");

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
        return status == 0 ? kExitDone : kExitRefused;
    }

    try {
        if (fit->parsed() && discreteOptions.discrete) {
            discreteOptions.boot = fitOptions.boot;
            discreteOptions.seed = fitOptions.seed;
            return runDiscreteFitCommand(fitOptions.file, discreteOptions, fitOptions.json, fitOptions.plot);
        }
        if (fit->parsed()) return runFitCommand(fitOptions);
        if (arrivals->parsed()) return runArrivalsCommand(arrivalsOptions);
        if (sample->parsed()) return runSampleCommand(list, sample->remaining(), countText);
        if (schedule->parsed()) return runScheduleCommand(scheduleFile);
        if (locate->parsed()) return runLocateCommand(locateFile);
    } catch (const InputError& e) {
        std::cerr << "siminput: " << e.what() << "\n";
        return kExitRefused;
    } catch (const std::exception& e) {
        std::cerr << "siminput: " << e.what() << "\n";
        return kExitFailure;
    }
    return kExitDone;
}
