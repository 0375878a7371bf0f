// `siminput sample`: variates of every family of the library's registry,
// named and parametrised as `siminput fit` prints them and drawn by the
// family interface (DrawDist), of the families that keep a generator of their
// own (Erlang, log-logistic, Pareto, ...), of the empirical law of a file,
// of arrivals with a periodic rate, and of a law saved by `fit --save`.
// Every draw runs on a stream of its own, StreamNew(seed, substream).
#ifndef SIMINPUT_TOOL_GENERATORS_H
#define SIMINPUT_TOOL_GENERATORS_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace siminput::tool {

// The options of `sample` that the command line gives before a FAMILY (after
// it they come among the family's arguments); empty where not given.
struct SampleOptions {
    bool list = false;
    std::string count;      // -n: the number of variates, 10 when empty
    std::string law;        // --law FILE: draw the saved law
    std::string seed;       // --seed: 123 when empty, the shared engine's seed at load
    std::string substream;  // --substream: 0 when empty
};

// Writes the families with their parameters, one family a line (and a line
// for each older spelling of its parameters).
void listGenerators(std::ostream& out);

// Reads a count argument (-n): a whole number in [0, 10^8].
int64_t parseCount(const std::string& text);

// The sample: arguments[0] is the FAMILY and the rest its "--NAME VALUE"
// pairs (and -n, --seed, --substream, --help), or with options.law no
// FAMILY.  Writes the variates to out, one a line (counts as whole numbers),
// or the family's help for --help.  Throws InputError for a refused request:
// an unknown family or parameter, a parameter missing or given twice, values
// the family's generator cannot take, a bad seed, substream or count, a bad
// law file.
void drawSample(const SampleOptions& options, const std::vector<std::string>& arguments, std::ostream& out);

// The sample command: the list of families with options.list, else
// drawSample on standard output.  Returns the exit status; throws InputError
// for a refused request.
int runSampleCommand(const SampleOptions& options, const std::vector<std::string>& arguments);

}  // namespace siminput::tool

#endif
