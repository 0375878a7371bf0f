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

// Builds the siminput command line with CLI11, parses it, and hands control to one run function
// per subcommand. Each subcommand's options are bound straight into an options struct or string
// declared just before it, so after parse() those objects hold the values given and the dispatch
// below passes them on. The fit subcommand fills two structs, because its --discrete and --trials
// options go into DiscreteFitOptions. Parse errors, InputError and other exceptions are each
// mapped to an exit status; otherwise the run function's return value is the status.
int main(int argc, char** argv) {
    CLI::App app{"siminput: model the inputs of a simulation study with libsiminput"};
    // CLI11 takes 1 here as exactly one subcommand, so a bare 'siminput' or two subcommands end in
    // a ParseError and the refused status, and the dispatch below finds at most one parsed
    // subcommand.
    app.require_subcommand(1);
    app.footer("Exit status: 0 done; 1 a failure while working (a plot that cannot be written, a location "
               "that does not settle); 2 refused input or command line.");

    FitOptions fitOptions;
    CLI::App* fit = app.add_subcommand(
        "fit", "Fit every distribution of the library to a sample, rank the fits and recommend one");
    fit->add_option("FILE", fitOptions.file,
                    "Numbers separated by spaces, commas, semicolons, tabs or line breaks; '-' reads standard "
                    "input; without FILE the shipped sample in data/ is fitted. Lines starting with '#' are "
                    "skipped; a first line without numbers is a header naming the columns. 5 to 5000 values.");
    fit->add_option("--column", fitOptions.column,
                    "The column of a table to fit: its name in the header line, or its number from 1. A file of "
                    "several columns is refused without it.")
        ->type_name("NAME|K");
    // IsMember refuses any other key at parse time, so the fit command never receives an unknown
    // ranking.
    fit->add_option("--rank", fitOptions.rank, "Ranking: aic (default), bic, ks, ad or cvm")
        ->check(CLI::IsMember({"aic", "bic", "ks", "ad", "cvm"}));
    fit->add_option("--location", fitOptions.location,
                    "The location of the families that have one (exponential, gamma, Weibull, lognormal shift): "
                    "auto (default) fits it, and also fixes it at 0 when every value is positive; free only "
                    "fits it; a number fixes it there (below every value)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // CLI11 treats an empty return as valid and any other string as the error it
                // reports. value is only scratch for parseFiniteNumber; the lambda leaves text
                // unchanged, so 'auto', 'free' or the number goes on as typed.
                double value = 0.0;
                if (text == "auto" || text == "free" || parseFiniteNumber(text, value)) return "";
                return "--location takes auto, free or a finite number, not '" + text + "'";
            },
            "auto|free|VALUE"))
        ->type_name("auto|free|VALUE");
    // Kept as a pointer so that --csv can exclude it: giving both flags is a parse error rather
    // than a silent choice between formats.
    CLI::Option* json = fit->add_flag("--json", fitOptions.json, "Write one JSON document instead of the table");
    fit->add_flag("--csv", fitOptions.csv, "Write CSV rows instead of the table")->excludes(json);
    fit->add_option("--plot", fitOptions.plot,
                    "Also write an SVG picture: histogram with the densities of the three best fits, their "
                    "P-P plot and their Q-Q plot")
        ->type_name("FILE.svg");
    fit->add_option("--save", fitOptions.save,
                    "Also save the recommended law (or the row --save-row picks) as a law file, for "
                    "'siminput sample --law FILE'")
        ->type_name("FILE.json");
    // Range only bounds the number; it cannot know how many rows the report will have.
    fit->add_option("--save-row", fitOptions.saveRow,
                    "With --save: the row of the report to save, as printed (default: the recommended law)")
        ->check(CLI::Range(0, 1000000))
        ->type_name("K");
    // --discrete and --trials fill their own struct but are registered on the fit subcommand, so
    // 'siminput fit --discrete' parses the same options as a continuous fit and only the dispatch
    // below tells the two apart.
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
        "Output: one row per law, best first by the rank key, with the fits that reached it (a fit heading to "
        "a limit of its family stands for that law: 'beta ML → gamma'); its parameters, named and in the order "
        "of the library's family interface (the normal takes the variance, the Weibull a rate), with their "
        "bootstrap standard errors and 95% intervals; the log-likelihood, AIC and BIC; the Kolmogorov-Smirnov "
        "D, Anderson-Darling A2 and Cramer-von Mises W2 with their bootstrap p-values (the parameters "
        "re-estimated on every replicate); and the library's recommendation with its reason. Fits that stand "
        "for no law (failed, or with an unbounded likelihood) follow the ranked rows. The parameters as "
        "printed are what 'siminput sample FAMILY --NAME VALUE ...' takes ('siminput sample FAMILY --help' "
        "lists them); --save writes one law to a file that 'siminput sample --law FILE' draws from.");

    SampleOptions sampleOptions;
    CLI::App* sample = app.add_subcommand(
        "sample", "Draw variates of a family, named and parametrised as 'siminput fit' prints it, or of a saved law");
    sample->add_flag("--list", sampleOptions.list, "List the families and their parameters");
    sample->add_option("-n", sampleOptions.count, "Number of variates (default 10)")->type_name("N");
    sample->add_option("--law", sampleOptions.law, "Draw the law that 'siminput fit --save' wrote")
        ->type_name("FILE.json");
    sample->add_option("--seed", sampleOptions.seed,
                       "Seed of the stream (default 123: the numbers of the library's shared engine as loaded)")
        ->type_name("S");
    sample->add_option("--substream", sampleOptions.substream, "Substream of the seed (default 0)")->type_name("K");
    // As a prefix command, 'sample' stops parsing at the first argument CLI11 does not know and
    // keeps it and everything after it in remaining(). That is how a family name and its --PARAM
    // VALUE pairs, registered nowhere here, reach runSampleCommand, together with any -n or --seed
    // written after the family.
    sample->prefix_command();
    sample->footer(
        "Usage: siminput sample FAMILY --PARAM VALUE ... [-n N] [--seed S] [--substream K], for example\n"
        "  siminput sample gamma --location 0.07 --shape 2.5 --scale 0.8 -n 5\n"
        "  siminput sample gamma --help          (the family's parameters, their meaning and defaults)\n"
        "  siminput sample --law law.json -n 1000 --seed 7 --substream 2\n"
        "  siminput sample empirical FILE -n 100\n"
        "  siminput sample nhpp --rates FILE --cycle 24 --horizon 168 [--start S]\n"
        "The families of the library take their parameters as 'siminput fit' prints them (a location or shift "
        "may be left out: 0) and are drawn by its DrawDist; their older spellings (exponential --mean, normal "
        "--sd, gamma --shape --scale, beta --shape1 --shape2, triangular --mode-fraction, ...) draw as before. "
        "Every sample runs on the library's stream StreamNew(seed, substream): without --seed and --substream "
        "the numbers are those a host gets from the same calls after loading the library.");

    ArrivalsOptions arrivalsOptions;
    CLI::App* arrivals = app.add_subcommand(
        "arrivals", "Estimate an arrival rate that varies over a cycle (a day, a week) from event times");
    // FILE, --cycle and --bins are all required, so CLI11 refuses the command before
    // runArrivalsCommand runs if any is missing.
    arrivals->add_option("FILE", arrivalsOptions.file, "Event times from the start of the first cycle ('-': stdin)")
        ->required();
    arrivals->add_option("--cycle", arrivalsOptions.cycle, "Length of the cycle, in the times' unit")->required();
    arrivals->add_option("--bins", arrivalsOptions.bins, "Equal bins of the cycle")->required();
    arrivals->add_option("--plot", arrivalsOptions.plot, "Also write the rate with its band as SVG")
        ->type_name("FILE.svg");
    arrivals->add_flag("--json", arrivalsOptions.json, "Write one JSON document instead of the table");

    // schedule and locate take only a file, so each binds to a plain string rather than to an
    // options struct.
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
        // app.exit prints the help or the error and returns CLI11's status. Only a zero, as for
        // --help, becomes kExitDone; every other parse failure becomes kExitRefused, whatever
        // CLI11's own code was.
        int status = app.exit(e);
        return status == 0 ? kExitDone : kExitRefused;
    }

    try {
        // The discrete test must come first. fit->parsed() is true in both cases, so testing fit
        // alone first would run the continuous fit and ignore --discrete.
        if (fit->parsed() && discreteOptions.discrete) return runDiscreteFitCommand(fitOptions, discreteOptions.trials);
        if (fit->parsed()) return runFitCommand(fitOptions);
        if (arrivals->parsed()) return runArrivalsCommand(arrivalsOptions);
        if (sample->parsed()) return runSampleCommand(sampleOptions, sample->remaining());
        if (schedule->parsed()) return runScheduleCommand(scheduleFile);
        if (locate->parsed()) return runLocateCommand(locateFile);
    } catch (const InputError& e) {
        std::cerr << "siminput: " << e.what() << "\n";
        return kExitRefused;
    } catch (const std::exception& e) {
        std::cerr << "siminput: " << e.what() << "\n";
        return kExitFailure;
    }
    // Reached only when none of the parsed() checks above matched.
    return kExitDone;
}
