// The families that `siminput sample` offers.  The registry's families take
// the parameters of their vector by the names the fits print and are drawn
// by DrawDist; their older spellings (an exponential by its mean, a normal
// by its standard deviation, ...) and the families with a generator of
// their own are drawn by that generator's fill.  Every draw runs on
// StreamNew(seed, substream): with the default seed 123 and substream 0 the
// numbers are those of the shared engine freshly loaded, so of the same
// calls a host makes after loading the library.
#include "generators.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "command.h"
#include "input.h"
#include "law_file.h"
#include "siminput.h"

namespace siminput::tool {

namespace {

// Used whenever no -n is given, in drawFamily, drawEmpirical and drawLaw. It is turned into text
// and passed through parseCount like a user's value, so the same range check applies.
constexpr int64_t kDefaultCount = 10;
// streamOf uses this seed when --seed is empty. With substream 0 it gives the shared engine's
// numbers described at the head of the file.
constexpr int32_t kDefaultSeed = 123;
// Values drawn per call of a fill; a stream gives the same values however a
// count is cut into calls, and a long sample needs no memory of its size.
constexpr int32_t kChunk = 65536;
// Largest Poisson mean whose table start e^-mean stays a normal double.
constexpr double kMaxPoissonMean = 700.0;

// Prints a double with 17 significant digits, enough for the text to read back as the same double,
// so 0.1 prints as 0.10000000000000001. The 40-byte buffer holds the longest such form, sign and
// exponent included.
std::string realText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Lengths are compared first, so std::equal never reads past the end of b. Each char goes through
// unsigned char because std::tolower on a negative char value is undefined. This is used only for
// the case-blind parameter match in drawFamily.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ------------------------------------------------------------------ streams

// A stream of the library, freed when it goes out of scope.
class Stream {
public:
    // StreamNew takes its arguments by address, so the parameter copies are passed by pointer. A
    // handle below 1 is treated as failure and thrown, so every Stream object that exists holds a
    // handle its destructor may free.
    Stream(int32_t seed, int32_t substream) : handle_(StreamNew(&seed, &substream)) {
        if (handle_ < 1) throw std::runtime_error("no stream could be made");
    }
    ~Stream() { StreamFree(&handle_); }
    // Copying is deleted so that two objects never call StreamFree on the same handle.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // Returns a pointer because DrawDist and every fill routine take the stream handle by address.
    const int32_t* handle() const { return &handle_; }

private:
    int32_t handle_;
};

// Draws `count` values on the stream and writes them, one a line.
using Drawer = std::function<void(const int32_t* stream, int32_t count, std::ostream& out)>;

// Adapts a fill that writes doubles into a Drawer. It sizes a buffer of exactly count cells and
// lets the fill write all of them. It then prints each value with realText, one per line, and
// passes the count by address as the library expects.
Drawer reals(std::function<void(const int32_t* stream, const int32_t* count, double* out)> fill) {
    return [fill](const int32_t* stream, int32_t count, std::ostream& out) {
        std::vector<double> values(std::size_t(count), 0.0);
        fill(stream, &count, values.data());
        for (double value : values) out << realText(value) << '\n';
    };
}

// Same as reals, for fills that produce 32-bit integers; these print as plain decimal integers,
// without realText formatting.
Drawer wholes(std::function<void(const int32_t* stream, const int32_t* count, int32_t* out)> fill) {
    return [fill](const int32_t* stream, int32_t count, std::ostream& out) {
        std::vector<int32_t> values(std::size_t(count), 0);
        fill(stream, &count, values.data());
        for (int32_t value : values) out << value << '\n';
    };
}

// Calls the drawer with at most kChunk values at a time, so 150000 values are drawn in calls of
// 65536, 65536 and 18928. A count of 0 makes no call and prints nothing.
void drawInChunks(const Drawer& draw, const int32_t* stream, int64_t count, std::ostream& out) {
    for (int64_t done = 0; done < count; done += kChunk) draw(stream, int32_t(std::min<int64_t>(kChunk, count - done)), out);
}

// A whole number in [lowest, 2^31 - 1] for `what`.
int32_t parseWhole(const std::string& text, const std::string& what, double lowest, const std::string& range) {
    // Rejects fractions, values below lowest and values above 2^31 - 1. A NaN fails the first test
    // because it never equals its own floor, and infinity fails the upper bound. Only after these
    // tests is the int32_t cast in range.
    const double value = parseOption(text, what);
    if (value != std::floor(value) || value < lowest || value > 2147483647.0) {
        throw InputError(what + " must be a whole number " + range);
    }
    return int32_t(value);
}

// The stream of the --seed and --substream texts (empty: 123 and 0).
std::unique_ptr<Stream> streamOf(const std::string& seedText, const std::string& substreamText) {
    // The seed may be any 32-bit value, negatives included, while the substream starts at 0. The
    // two range texts are what the error message prints.
    const int32_t seed = seedText.empty()
                             ? kDefaultSeed
                             : parseWhole(seedText, "--seed", -2147483648.0, "in the 32-bit range");
    const int32_t substream =
        substreamText.empty() ? 0 : parseWhole(substreamText, "--substream", 0.0, "from 0 to 2147483647");
    // The caller owns the stream, and it is freed when the returned pointer goes out of scope,
    // after the last draw.
    return std::make_unique<Stream>(seed, substream);
}

// -------------------------------------------------------------- parameters

// How an older generator's parameter is checked; the registry's parameters
// are Real, their values checked together by DrawDist.
enum class ParameterKind { Real, Positive, Probability, Count, PositiveCount };

// One option of a spelling: its name after "--", the text shown in help and in "needs" errors, and
// the kind that checkValue tests.
struct GeneratorParameter {
    // The option text without its dashes, and the key into drawFamily's map of given values.
    std::string name;
    std::string meaning;
    ParameterKind kind = ParameterKind::Real;
    bool optional = false;  // 0 when not given (a location)
};

// One way of naming a family's parameters on the command line.
struct Spelling {
    // Order matters: drawFamily builds the value vector in this order, and prepare reads the
    // values by index.
    std::vector<GeneratorParameter> parameters;
    std::string routine;  // what draws: "DrawDist", "GammMT", ...
    bool older = false;   // an older spelling of a registry family
    // The drawer for the values, in the order of `parameters`, each checked
    // by its kind; throws InputError for values the generator cannot take.
    std::function<Drawer(const std::vector<double>&)> prepare;
};

struct SampleFamily {
    std::string word;   // as listed: "gamma", "johnson-sb", "log-logistic"
    std::string title;  // in messages: "gamma", "Johnson SB"
    // Null for the families of ownGeneratorFamilies. writeFamilyHelp and takesOf test it to choose
    // between registry text and the older kinds.
    const RegistryFamily* registry = nullptr;
    std::vector<Spelling> spellings;  // the registry's first, where there is one
};

// What the registry's parameters mean, and what they take, for the help;
// a name the table does not know is shown as it is.
struct Meaning {
    // Both fields are null when meaningOf finds no entry.
    const char* meaning;
    const char* takes;
};

// Looks up the pair of family code and exact parameter name. An unknown pair gives two null
// pointers, which registrySpelling replaces by the name itself and takesOf replaces by an empty
// text.
Meaning meaningOf(int32_t family, const std::string& name) {
    // Built once, on the first call, as a function-local static. Keys are exact names, so a
    // registry name spelled differently gets no entry.
    static const std::map<std::pair<int32_t, std::string>, Meaning> table{
        {{SIMINPUT_FAMILY_EXPONENTIAL, "location"}, {"location, the lower end of the support", "any"}},
        {{SIMINPUT_FAMILY_EXPONENTIAL, "rate"}, {"rate, the reciprocal of the mean above the location", "positive"}},
        {{SIMINPUT_FAMILY_UNIFORM, "lower"}, {"lower end", "below the upper end"}},
        {{SIMINPUT_FAMILY_UNIFORM, "upper"}, {"upper end", "above the lower end"}},
        {{SIMINPUT_FAMILY_NORMAL, "mean"}, {"mean", "any"}},
        {{SIMINPUT_FAMILY_NORMAL, "variance"}, {"variance, the square of the standard deviation", "positive"}},
        {{SIMINPUT_FAMILY_GAMMA, "location"}, {"location, the lower end of the support", "any"}},
        {{SIMINPUT_FAMILY_GAMMA, "shape"}, {"shape", "positive"}},
        {{SIMINPUT_FAMILY_GAMMA, "scale"}, {"scale", "positive"}},
        {{SIMINPUT_FAMILY_WEIBULL, "location"}, {"location, the lower end of the support", "any"}},
        {{SIMINPUT_FAMILY_WEIBULL, "shape"}, {"shape", "positive"}},
        {{SIMINPUT_FAMILY_WEIBULL, "rate"}, {"rate, the reciprocal of the scale", "positive"}},
        {{SIMINPUT_FAMILY_TRIANGULAR, "minimum"}, {"minimum", "below the maximum"}},
        {{SIMINPUT_FAMILY_TRIANGULAR, "maximum"}, {"maximum", "above the minimum"}},
        {{SIMINPUT_FAMILY_TRIANGULAR, "mode"}, {"mode, the most likely value", "from the minimum to the maximum"}},
        {{SIMINPUT_FAMILY_BETA, "minimum"}, {"lower end", "any"}},
        {{SIMINPUT_FAMILY_BETA, "range"}, {"width of the support", "positive"}},
        {{SIMINPUT_FAMILY_BETA, "alpha"}, {"first shape", "positive"}},
        {{SIMINPUT_FAMILY_BETA, "beta"}, {"second shape", "positive"}},
        {{SIMINPUT_FAMILY_JOHNSON_SB, "mu"}, {"mean of the normal variable", "any"}},
        {{SIMINPUT_FAMILY_JOHNSON_SB, "sigma"}, {"standard deviation of the normal variable", "positive"}},
        {{SIMINPUT_FAMILY_JOHNSON_SB, "shift"}, {"lower end", "any"}},
        {{SIMINPUT_FAMILY_JOHNSON_SB, "range"}, {"width of the support", "positive"}},
        {{SIMINPUT_FAMILY_LOGNORMAL, "mu"}, {"mean of the logarithm", "any"}},
        {{SIMINPUT_FAMILY_LOGNORMAL, "sigma"}, {"standard deviation of the logarithm", "positive"}},
        {{SIMINPUT_FAMILY_LOGNORMAL, "shift"}, {"shift, the lower end of the support", "any"}},
        {{SIMINPUT_FAMILY_JOHNSON_SU, "mu"}, {"mean of the normal variable", "any"}},
        {{SIMINPUT_FAMILY_JOHNSON_SU, "sigma"}, {"standard deviation of the normal variable", "positive"}},
        {{SIMINPUT_FAMILY_JOHNSON_SU, "shift"}, {"location", "any"}},
        {{SIMINPUT_FAMILY_JOHNSON_SU, "scale"}, {"scale", "positive"}},
        {{SIMINPUT_FAMILY_POISSON, "lambda"}, {"mean", "not negative"}},
        {{SIMINPUT_FAMILY_GEOMETRIC, "p"}, {"success probability (the count is of failures before the first success)",
                                            "above 0, at most 1"}},
        {{SIMINPUT_FAMILY_NEG_BINOMIAL, "r"}, {"successes awaited (need not be whole)", "positive"}},
        {{SIMINPUT_FAMILY_NEG_BINOMIAL, "p"}, {"success probability (the count is of failures)", "above 0, at most 1"}},
        {{SIMINPUT_FAMILY_BINOMIAL, "N"}, {"number of trials", "a whole number"}},
        {{SIMINPUT_FAMILY_BINOMIAL, "p"}, {"success probability", "from 0 to 1"}},
        {{SIMINPUT_FAMILY_SEV, "location"}, {"location, the mode", "any"}},
        {{SIMINPUT_FAMILY_SEV, "scale"}, {"scale", "positive"}},
    };
    auto found = table.find({family, name});
    if (found == table.end()) return {nullptr, nullptr};
    return found->second;
}

// "location 0, shape -2, scale 1".
std::string namedValues(const std::vector<std::string>& names, const std::vector<double>& values) {
    // Pairs names with values up to the shorter of the two lists, using numberText for each value.
    // Names location, shape, scale with values 0, -2, 1 give "location 0, shape -2, scale 1".
    std::string text;
    for (std::size_t j = 0; j < names.size() && j < values.size(); ++j) {
        text += (j ? ", " : "") + names[j] + " " + numberText(values[j]);
    }
    return text;
}

// The drawer of a registry family's law, or the refusal of its values.
Drawer lawDrawer(const RegistryFamily& family, const std::vector<double>& values, const std::string& word) {
    // lawIsDrawable checks the whole vector at once, which is why the registry's parameters are
    // all of kind Real and checkValue lets them through. The refusal lists every value, so the
    // user sees the whole combination that was turned down.
    if (!lawIsDrawable(family.code, values)) {
        throw InputError("the library cannot draw from " + family.name + " with " +
                         namedValues(family.parameters, values) + " (siminput sample " + word +
                         " --help says what each parameter takes)");
    }
    // The code, the counts flag and the values are copied into the closure, so the drawer does not
    // depend on the family or on the caller's vector staying alive.
    const int32_t code = family.code;
    const bool counts = family.counts;
    return [code, counts, values](const int32_t* stream, int32_t count, std::ostream& out) {
        std::vector<double> drawn(std::size_t(count), 0.0);
        // DrawDist writes doubles for every family, counting families included.
        DrawDist(stream, &code, values.data(), &count, drawn.data());
        for (double value : drawn) {
            if (counts) {
                // A counting family's draws arrive as doubles holding whole numbers; converting to
                // int64_t prints them without a decimal point, so 3.0 prints as 3.
                out << int64_t(value) << '\n';
            } else {
                out << realText(value) << '\n';
            }
        }
    };
}

// Builds the first spelling of a registry family: one Real parameter per registry name, in
// registry order. Help text comes from meaningOf, or is the bare name. Only the parameter whose
// index equals family.location is marked optional.
Spelling registrySpelling(const RegistryFamily& family) {
    Spelling spelling;
    spelling.routine = "DrawDist";
    for (std::size_t j = 0; j < family.parameters.size(); ++j) {
        const std::string& name = family.parameters[j];
        const Meaning meaning = meaningOf(family.code, name);
        spelling.parameters.push_back(
            {name, meaning.meaning ? meaning.meaning : name, ParameterKind::Real, int32_t(j) == family.location});
    }
    const std::string word = commandName(family);
    // The lambda keeps a reference to the registry family and a copy of its command word. The word
    // goes into lawDrawer's refusal message to point at that family's help.
    spelling.prepare = [&family, word](const std::vector<double>& values) { return lawDrawer(family, values, word); };
    return spelling;
}

// Shared parameter descriptions, reused by several older and own-generator spellings below.
const GeneratorParameter kShape{"shape", "shape", ParameterKind::Positive};
const GeneratorParameter kScale{"scale", "scale", ParameterKind::Positive};
const GeneratorParameter kProbability{"p", "success probability", ParameterKind::Probability};

using Values = std::vector<double>;

// The older spellings of registry families, drawn as before by their own
// generators (the same numbers for the same command lines).
std::vector<Spelling> olderSpellings(int32_t family) {
    // Each case returns a single older spelling as a one-element vector. The prepare lambdas
    // capture v with [=], which copies the vector into the closure, so v[0] and v[1] stay valid
    // however long the drawer lives. drawFamily checks each value by kind before prepare runs.
    switch (family) {
        case SIMINPUT_FAMILY_EXPONENTIAL:
            // The exponential taken by its mean alone: one Positive value passed to ExpoMTFill.
            return {{{{"mean", "mean", ParameterKind::Positive}}, "ExpoMT", true, [](const Values& v) {
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             ExpoMTFill(s, n, out, &v[0]);
                         });
                     }}};
        case SIMINPUT_FAMILY_NORMAL:
            // The normal's older form takes a standard deviation where the registry form takes a
            // variance. Because the two name sets differ, both forms appear in help and in the
            // listing.
            return {{{{"mean", "mean", ParameterKind::Real}, {"sd", "standard deviation", ParameterKind::Positive}},
                     "NormMT",
                     true,
                     [](const Values& v) {
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             NormMTFill(s, n, out, &v[0], &v[1]);
                         });
                     }}};
        case SIMINPUT_FAMILY_GAMMA:
            // Gamma's older names, shape and scale, lie within the registry's, so
            // coveredByRegistry folds this spelling into one help line. It is still chosen when
            // exactly --shape and --scale are given, so such a command line keeps drawing by
            // GammMT.
            return {{{kShape, kScale}, "GammMT", true, [](const Values& v) {
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             GammMTFill(s, n, out, &v[0], &v[1]);
                         });
                     }}};
        case SIMINPUT_FAMILY_WEIBULL:
            return {{{kShape, {"rate", "rate, the reciprocal of the scale", ParameterKind::Positive}},
                     "WeibMT",
                     true,
                     [](const Values& v) {
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             WeibMTFill(s, n, out, &v[0], &v[1]);
                         });
                     }}};
        case SIMINPUT_FAMILY_LOGNORMAL:
            return {{{{"mu", "mean of the logarithm", ParameterKind::Real},
                      {"sigma", "standard deviation of the logarithm", ParameterKind::Positive}},
                     "LogNMT",
                     true,
                     [](const Values& v) {
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             LogNMTFill(s, n, out, &v[0], &v[1]);
                         });
                     }}};
        case SIMINPUT_FAMILY_TRIANGULAR:
            return {{{{"min", "minimum", ParameterKind::Real},
                      {"max", "maximum", ParameterKind::Real},
                      {"mode-fraction", "position of the mode as a fraction of max - min", ParameterKind::Probability}},
                     "TriaMT",
                     true,
                     [](const Values& v) {
                         // checkValue sees one value at a time and cannot check this order. The
                         // negated comparison refuses unordered pairs as well as min at or above
                         // max.
                         if (!(v[0] < v[1])) throw InputError("--min must be below --max");
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             TriaMTFill(s, n, out, &v[0], &v[1], &v[2]);
                         });
                     }}};
        case SIMINPUT_FAMILY_BETA:
            // Draws on (0, 1) only, with no minimum or range as in the registry beta; the routine
            // text shown in help says so.
            return {{{{"shape1", "first shape", ParameterKind::Positive},
                      {"shape2", "second shape", ParameterKind::Positive}},
                     "BetaMT on (0, 1)",
                     true,
                     [](const Values& v) {
                         return reals([=](const int32_t* s, const int32_t* n, double* out) {
                             BetaMTFill(s, n, out, &v[0], &v[1]);
                         });
                     }}};
        case SIMINPUT_FAMILY_BINOMIAL:
            // The probability comes first, then the trials, unlike the registry's N and p. The
            // trials are of kind Count, so 0 is accepted.
            return {{{kProbability, {"trials", "number of trials", ParameterKind::Count}},
                     "BinoMT",
                     true,
                     [](const Values& v) {
                         // checkValue has already proved the trials whole and within 2^31 - 1, so
                         // this cast keeps the value exactly.
                         const int32_t trials = int32_t(v[1]);
                         return wholes([=](const int32_t* s, const int32_t* n, int32_t* out) {
                             BinoMTFill(s, n, out, &v[0], &trials);
                         });
                     }}};
        case SIMINPUT_FAMILY_NEG_BINOMIAL:
            return {{{{"successes", "number of successes", ParameterKind::PositiveCount}, kProbability},
                     "BineMT",
                     true,
                     [](const Values& v) {
                         // PositiveCount has proved the successes whole and at least 1 before this
                         // cast.
                         const int32_t successes = int32_t(v[0]);
                         return wholes([=](const int32_t* s, const int32_t* n, int32_t* out) {
                             BineMTFill(s, n, out, &successes, &v[1]);
                         });
                     }}};
        case SIMINPUT_FAMILY_POISSON:
            return {{{{"mean", "mean", ParameterKind::Positive}}, "SetPois, PoiAMT", true, [](const Values& v) {
                         // The Positive kind has already ruled out 0 and negative means; this caps
                         // the mean from above.
                         if (v[0] > kMaxPoissonMean) {
                             throw InputError("--mean must not exceed " + realText(kMaxPoissonMean));
                         }
                         // The alias tables cover the values 0 ... size - 1
                         // (cells 1 ... size); larger values come from the
                         // tail search.
                         struct Tables {
                             double mean = 0.0, total = 0.0, last = 0.0;
                             int32_t size = 0;
                             std::vector<double> Q, prob;
                             std::vector<int32_t> alias, small, large;
                         };
                         // The tables are held by shared_ptr, so every copy of the drawer that
                         // std::function makes shares one set, built once here rather than once
                         // per chunk.
                         auto t = std::make_shared<Tables>();
                         t->mean = v[0];
                         // The table size is the mean plus six standard deviations plus 10,
                         // rounded up. A mean of 4 gives ceil(4 + 12 + 10) = 26, so 27 cells are
                         // allocated and values 0 to 25 come from the tables.
                         t->size = int32_t(std::ceil(v[0] + 6.0 * std::sqrt(v[0]) + 10.0));
                         const std::size_t cells = std::size_t(t->size) + 1;
                         t->Q.assign(cells, 0.0);
                         t->prob.assign(cells, 0.0);
                         t->alias.assign(cells, 0);
                         t->small.assign(cells, 0);
                         t->large.assign(cells, 0);
                         // SetPois fills the tables and total and last once, before any draw.
                         // Every later PoiAMTFill call reads them all.
                         SetPois(&t->mean, &t->size, t->Q.data(), t->alias.data(), &t->total, &t->last,
                                 t->prob.data(), t->small.data(), t->large.data());
                         return wholes([t](const int32_t* s, const int32_t* n, int32_t* out) {
                             PoiAMTFill(s, n, out, &t->mean, t->alias.data(), t->Q.data(), &t->size, &t->total,
                                        &t->last);
                         });
                     }}};
        // Families with no older spelling get an empty list, so their SampleFamily holds only the
        // registry spelling.
        default:
            return {};
    }
}

// The families with a generator of their own and no family in the registry.
std::vector<SampleFamily> ownGeneratorFamilies() {
    // Makes a family with one spelling and no registry pointer, using its word as its title too.
    auto family = [](const std::string& word, Spelling spelling) {
        SampleFamily f;
        f.word = word;
        f.title = word;
        f.spellings.push_back(std::move(spelling));
        return f;
    };
    // These families come after the registry families in sampleFamilies, and their spellings are
    // not marked older, so none is ever treated as covered.
    return {
        family("erlang", {{{"mean", "mean of one stage", ParameterKind::Positive},
                           {"stages", "number of stages", ParameterKind::PositiveCount}},
                          "ErlaMT",
                          false,
                          [](const Values& v) {
                              // checkValue has proved the stages whole and at least 1 before this
                              // cast.
                              const int32_t stages = int32_t(v[1]);
                              return reals([=](const int32_t* s, const int32_t* n, double* out) {
                                  ErlaMTFill(s, n, out, &v[0], &stages);
                              });
                          }}),
        family("log-logistic", {{kShape, {"scale", "scale, the median", ParameterKind::Positive}},
                                "LogLMT",
                                false,
                                [](const Values& v) {
                                    return reals([=](const int32_t* s, const int32_t* n, double* out) {
                                        LogLMTFill(s, n, out, &v[0], &v[1]);
                                    });
                                }}),
        family("pareto", {{{"min", "minimum (scale)", ParameterKind::Positive},
                           {"exponent", "reciprocal of the Pareto shape", ParameterKind::Positive}},
                          "PareMT",
                          false,
                          [](const Values& v) {
                              return reals([=](const int32_t* s, const int32_t* n, double* out) {
                                  PareMTFill(s, n, out, &v[0], &v[1]);
                              });
                          }}),
        family("pearson6", {{{"shape1", "first shape", ParameterKind::Positive},
                             {"shape2", "second shape", ParameterKind::Positive},
                             kScale},
                            "PeVIMT",
                            false,
                            [](const Values& v) {
                                return reals([=](const int32_t* s, const int32_t* n, double* out) {
                                    PeVIMTFill(s, n, out, &v[0], &v[1], &v[2]);
                                });
                            }}),
        family("pearson5", {{kShape, kScale}, "PeaVMT", false, [](const Values& v) {
                                return reals([=](const int32_t* s, const int32_t* n, double* out) {
                                    PeaVMTFill(s, n, out, &v[0], &v[1]);
                                });
                            }}),
        family("hyperexponential", {{{"p", "probability of the first branch", ParameterKind::Probability},
                                     {"mean1", "mean of the first branch", ParameterKind::Positive},
                                     {"mean2", "mean of the second branch", ParameterKind::Positive}},
                                    "HiexMT",
                                    false,
                                    [](const Values& v) {
                                        return reals([=](const int32_t* s, const int32_t* n, double* out) {
                                            HiexMTFill(s, n, out, &v[0], &v[1], &v[2]);
                                        });
                                    }}),
        family("bernoulli", {{kProbability}, "BernMT", false, [](const Values& v) {
                                 // Bernoulli draws are integers, so wholes prints them without
                                 // realText.
                                 return wholes([=](const int32_t* s, const int32_t* n, int32_t* out) {
                                     BernMTFill(s, n, out, &v[0]);
                                 });
                             }}),
    };
}

// Built once on first use: every registry family in registry order, each with its registry
// spelling first and any older spellings after, then the own-generator families. findSampleFamily
// and listGenerators walk this order, so a name matching two entries resolves to the earlier one.
const std::vector<SampleFamily>& sampleFamilies() {
    static const std::vector<SampleFamily> families = [] {
        std::vector<SampleFamily> all;
        for (const RegistryFamily& registry : registryFamilies()) {
            SampleFamily family;
            family.word = commandName(registry);
            family.title = registry.name;
            // Kept so that help text and takesOf can reach the registry's code and parameter
            // names.
            family.registry = &registry;
            family.spellings.push_back(registrySpelling(registry));
            for (Spelling& older : olderSpellings(registry.code)) family.spellings.push_back(std::move(older));
            all.push_back(std::move(family));
        }
        for (SampleFamily& own : ownGeneratorFamilies()) all.push_back(std::move(own));
        return all;
    }();
    return families;
}

// Names as a sorted set, so spellings are compared by membership and not by order.
std::set<std::string> namesOf(const Spelling& spelling) {
    std::set<std::string> names;
    for (const GeneratorParameter& parameter : spelling.parameters) names.insert(parameter.name);
    return names;
}

// An older spelling whose names all belong to the registry's (the gamma's
// shape and scale, with the location 0) needs no line of its own.
bool coveredByRegistry(const SampleFamily& family, const Spelling& spelling) {
    // Registry and own-generator spellings are never covered; only older ones can be folded away.
    if (!spelling.older) return false;
    const std::set<std::string> registry = namesOf(family.spellings.front()), names = namesOf(spelling);
    // std::includes needs both ranges sorted, which std::set provides. Gamma's {scale, shape} lies
    // within {location, scale, shape}, so it is covered. The normal's {mean, sd} is not within
    // {mean, variance}, so it is not.
    return std::includes(registry.begin(), registry.end(), names.begin(), names.end());
}

// "--shape --scale [--location]": the required parameters, then the optional ones.
std::string optionsText(const Spelling& spelling) {
    std::string text;
    // Two passes over the same list: the first prints the required options, the second the
    // optional ones in brackets. A location listed first among the parameters therefore still ends
    // up last.
    for (bool optional : {false, true}) {
        for (const GeneratorParameter& parameter : spelling.parameters) {
            if (parameter.optional != optional) continue;
            if (!text.empty()) text += " ";
            text += optional ? "[--" + parameter.name + "]" : "--" + parameter.name;
        }
    }
    return text;
}

// Joins the spellings the user can tell apart with ", or "; a covered older spelling is left out,
// since its names already appear in the registry form. drawFamily's error messages use this text.
std::string takesText(const SampleFamily& family) {
    std::string text;
    for (const Spelling& spelling : family.spellings) {
        if (coveredByRegistry(family, spelling)) continue;
        text += (text.empty() ? "" : ", or ") + optionsText(spelling);
    }
    return text;
}

const SampleFamily* findSampleFamily(const std::string& name) {
    // nameKey is applied to both sides, so the word and the title match the same way. The first
    // family in sampleFamilies order that matches is returned, or null when none does.
    const std::string key = nameKey(name);
    for (const SampleFamily& family : sampleFamilies()) {
        if (nameKey(family.word) == key || nameKey(family.title) == key) return &family;
    }
    return nullptr;
}

// ------------------------------------------------------------------- help

void writeStreamOptions(std::ostream& out, bool count) {
    // The count line is left out for nhpp, where the horizon decides how many values come out.
    out << "Options:\n";
    if (count) out << "  -n N            number of variates (default 10)\n";
    out << "  --seed S        seed of the stream (default 123: the numbers of the library's shared engine as\n"
           "                  loaded, the same as a host's calls after loading it)\n"
           "  --substream K   substream of the seed, 0 ... 2^31 - 1 (default 0)\n";
}

// What a parameter of a spelling takes, for the help; empty for any number.
std::string takesOf(const SampleFamily& family, const Spelling& spelling, const GeneratorParameter& parameter) {
    // Registry parameters take their text from meaningOf, with "any" and unknown names shown as
    // nothing. Older and own-generator parameters are described by their kind, and Real gives an
    // empty text.
    if (!spelling.older && family.registry != nullptr) {
        const Meaning meaning = meaningOf(family.registry->code, parameter.name);
        return meaning.takes == nullptr || std::string(meaning.takes) == "any" ? "" : meaning.takes;
    }
    switch (parameter.kind) {
        case ParameterKind::Positive: return "positive";
        case ParameterKind::Probability: return "from 0 to 1";
        case ParameterKind::Count: return "a whole number, 0 or more";
        case ParameterKind::PositiveCount: return "a whole number, 1 or more";
        case ParameterKind::Real: break;
    }
    return "";
}

void writeParameterLines(const SampleFamily& family, const Spelling& spelling, std::ostream& out) {
    for (const GeneratorParameter& parameter : spelling.parameters) {
        std::string line = "  --" + parameter.name;
        // Pads the name column to 16 characters, falling back to a single space when the name is
        // longer. "  --shape" is 9 characters and gets 7 spaces; "  --mode-fraction" is 17 and
        // gets 1.
        line += std::string(line.size() < 16 ? 16 - line.size() : 1, ' ') + parameter.meaning;
        const std::string takes = takesOf(family, spelling, parameter);
        if (!takes.empty()) line += "; " + takes;
        // Only optional parameters have a default, and drawFamily supplies 0 for them.
        if (parameter.optional) line += " (default 0)";
        out << line << "\n";
    }
}

void writeFamilyHelp(const SampleFamily& family, std::ostream& out) {
    // The front spelling is the registry one when the family has a registry entry, otherwise the
    // own generator's only spelling.
    const Spelling& main = family.spellings.front();
    out << "Usage: siminput sample " << family.word << " " << optionsText(main)
        << " [-n N] [--seed S] [--substream K]\n\n";
    if (family.registry != nullptr) {
        std::string names;
        for (const std::string& name : family.registry->parameters) names += (names.empty() ? "" : ", ") + name;
        out << family.title << " (" << names << "), named as siminput fit prints them, drawn by the library's "
            << "DrawDist:\n";
    } else {
        out << family.title << ", drawn by the library's " << main.routine << ":\n";
    }
    writeParameterLines(family, main, out);
    for (const Spelling& older : family.spellings) {
        if (!older.older) continue;
        // A covered spelling gets one line, because its parameters already have lines above.
        if (coveredByRegistry(family, older)) {
            out << "Also taken as before: " << optionsText(older) << " alone, drawn by " << older.routine
                << " (the same numbers).\n";
            continue;
        }
        out << "Also taken as before: " << optionsText(older) << ", drawn by " << older.routine << ":\n";
        writeParameterLines(family, older, out);
    }
    out << "\n";
    writeStreamOptions(out, true);
}

// -------------------------------------------------------------- arguments

// The -n, --seed and --substream of a family's arguments, merged with those
// given before the FAMILY.
struct StreamArguments {
    // Kept as text, so that an empty string marks a value not given; each value is parsed where it
    // is used.
    std::string count, seed, substream;
};

// Stores an option's value; an option given before and after the FAMILY is
// given twice.
void setOnce(std::string& slot, const std::string& option, const std::string& value) {
    // drawSample fills these slots from the options given before FAMILY, so the same option after
    // FAMILY finds its slot filled and is refused.
    if (!slot.empty()) throw InputError(option + " is given twice");
    slot = value;
}

bool streamArgument(const std::string& argument, const std::string& value, StreamArguments& stream) {
    // Both -n and --n name the count. Its value is parsed at once only so that a bad count is
    // reported early, and it is stored as text. Seed and substream are stored unparsed, and
    // streamOf checks them later.
    if (argument == "-n" || argument == "--n") {
        parseCount(value);
        setOnce(stream.count, "-n", value);
    } else if (argument == "--seed") {
        setOnce(stream.seed, "--seed", value);
    } else if (argument == "--substream") {
        setOnce(stream.substream, "--substream", value);
    } else {
        // False tells the caller the argument is neither the count nor a stream option.
        return false;
    }
    return true;
}

// Prints the nhpp arrival times, one per line, with the same 17-digit form as the drawers.
void writeValues(const std::vector<double>& values, std::ostream& out) {
    for (double value : values) out << realText(value) << '\n';
}

// Throws InputError for a value outside what an older generator's parameter takes.
void checkValue(const GeneratorParameter& parameter, double value) {
    // Checks one value at a time; relations between values, such as triangular min below max, are
    // left to prepare. The tests are written as negated ranges so that a NaN fails Positive and
    // Probability.
    const std::string what = "--" + parameter.name;
    switch (parameter.kind) {
        case ParameterKind::Real: break;
        case ParameterKind::Positive:
            if (!(value > 0.0)) throw InputError(what + " must be positive");
            break;
        case ParameterKind::Probability:
            if (!(value >= 0.0 && value <= 1.0)) throw InputError(what + " must lie between 0 and 1");
            break;
        case ParameterKind::Count:
        case ParameterKind::PositiveCount: {
            // Count allows 0 and PositiveCount starts at 1. Both stop at 2^31 - 1, so the later
            // int32_t casts in prepare hold.
            const double lowest = parameter.kind == ParameterKind::Count ? 0.0 : 1.0;
            if (value != std::floor(value) || value < lowest || value > 2147483647.0) {
                throw InputError(what + " must be a whole number of at least " + realText(lowest));
            }
            break;
        }
    }
}

// A family of the table: its "--NAME VALUE" pairs (and -n, --seed,
// --substream, --help) read, a spelling chosen, the values checked.
void drawFamily(const SampleFamily& family, const std::vector<std::string>& arguments, StreamArguments stream,
                std::ostream& out) {
    // Collects the names of all spellings without repeats, so an option is recognised whichever
    // spelling it belongs to. The spelling itself is chosen only after every option has been read.
    std::vector<std::string> names;  // every parameter name of every spelling
    for (const Spelling& spelling : family.spellings) {
        for (const GeneratorParameter& parameter : spelling.parameters) {
            if (std::find(names.begin(), names.end(), parameter.name) == names.end()) names.push_back(parameter.name);
        }
    }
    // A parameter named exactly, else the one name equal ignoring case
    // (never -n or --n, the count, unless the family has a parameter n).
    auto parameterOf = [&](const std::string& argument) -> const std::string* {
        // An exact match wins. Then -n and --n are held back for the count: binomial's "N" matches
        // "--N" exactly, but "--n" returns null here and is read as the count.
        for (const std::string& name : names) {
            if (argument == "--" + name) return &name;
        }
        if (argument == "-n" || argument == "--n") return nullptr;
        const std::string* match = nullptr;
        for (const std::string& name : names) {
            if (sameIgnoringCase(argument, "--" + name)) {
                // Two names equal ignoring case make the argument ambiguous. Null then sends it on
                // to the stream options, or to an error.
                if (match != nullptr) return nullptr;
                match = &name;
            }
        }
        return match;
    };

    std::map<std::string, double> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help stops parsing at once and draws nothing, even when the arguments before it were
        // complete.
        if (argument == "--help" || argument == "-h") {
            writeFamilyHelp(family, out);
            return;
        }
        // Every other argument is an option followed by its value, so a last argument with nothing
        // after it is an error. The value is taken even if it starts with '-', so negative numbers
        // pass.
        if (i + 1 >= arguments.size()) throw InputError("'" + argument + "' needs a value");
        const std::string& text = arguments[++i];
        const std::string* name = parameterOf(argument);
        if (name == nullptr) {
            // An argument that is no parameter may still be -n, --seed or --substream given after
            // FAMILY. Otherwise the error lists what the family takes.
            if (streamArgument(argument, text, stream)) continue;
            throw InputError("'" + argument + "' is not a parameter of " + family.title + " (it takes " +
                             takesText(family) + ")");
        }
        // The repeat check runs on the resolved name, so "--shape" and "--SHAPE" count as the same
        // option given twice.
        if (given.count(*name)) throw InputError("--" + *name + " is given twice");
        given[*name] = parseOption(text, "--" + *name);
    }

    // The spelling: an older one given in full is drawn as before; else the
    // first whose names hold every name given.
    std::set<std::string> givenNames;
    // std::map iterates in key order, so the set gets the same sorted names for the includes test
    // below.
    for (const auto& entry : given) givenNames.insert(entry.first);
    const Spelling* chosen = nullptr;
    // First pass: an older spelling whose names are exactly the given ones. A normal given --mean
    // and --sd picks NormMT. A gamma given --shape and --scale picks GammMT, although the registry
    // spelling would also hold those names.
    for (const Spelling& spelling : family.spellings) {
        if (chosen == nullptr && spelling.older && namesOf(spelling) == givenNames) chosen = &spelling;
    }
    // Second pass, only if the first found nothing: the first spelling, registry first, whose
    // names include all those given. A gamma given --shape, --scale and --location, or --shape
    // alone, falls to the registry spelling. With nothing given, the first spelling is chosen and
    // the missing values are reported below.
    for (const Spelling& spelling : family.spellings) {
        const std::set<std::string> names = namesOf(spelling);
        if (chosen == nullptr && std::includes(names.begin(), names.end(), givenNames.begin(), givenNames.end())) {
            chosen = &spelling;
        }
    }
    // No spelling holds every name given; a normal given both --sd and --variance ends here.
    if (chosen == nullptr) {
        std::string mixed;
        for (const std::string& name : givenNames) mixed += (mixed.empty() ? "--" : " --") + name;
        throw InputError(mixed + " do not go together: " + family.title + " takes " + takesText(family));
    }

    std::vector<double> values;
    for (const GeneratorParameter& parameter : chosen->parameters) {
        auto found = given.find(parameter.name);
        // Optional parameters, such as a location, become 0; any other missing one is an error
        // naming its meaning.
        if (found == given.end() && !parameter.optional) {
            throw InputError(family.title + " needs --" + parameter.name + " (" + parameter.meaning + ")");
        }
        values.push_back(found == given.end() ? 0.0 : found->second);
    }
    // Kind checks run before prepare, which relies on them for its casts and its Poisson table
    // size.
    for (std::size_t j = 0; j < values.size(); ++j) checkValue(chosen->parameters[j], values[j]);
    const int64_t count = parseCount(stream.count.empty() ? std::to_string(kDefaultCount) : stream.count);
    // prepare may throw as well, for relations between values or when lawIsDrawable refuses a
    // registry law, and it does so before any stream is made.
    const Drawer draw = chosen->prepare(values);
    // The stream is made last, so bad arguments never cost a stream; seed and substream are parsed
    // here.
    const std::unique_ptr<Stream> engine = streamOf(stream.seed, stream.substream);
    drawInChunks(draw, engine->handle(), count, out);
}

// A FILE and "--NAME VALUE" pairs of the empirical and arrival samples.
struct FileArguments {
    std::string file;
    std::map<std::string, std::string> named;
    bool help = false;
};

FileArguments parseFileArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& names,
                                 StreamArguments& stream) {
    FileArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Help is only noted and parsing continues, so later bad arguments still throw before
            // any help is printed.
            parsed.help = true;
            continue;
        }
        // A bare word, or a lone "-", is the FILE, and only one is allowed. Option values are
        // consumed by ++i below, so a negative number after an option is never taken for the FILE.
        if (argument.rfind("-", 0) != 0 || argument == "-") {
            if (!parsed.file.empty()) throw InputError("more than one FILE: '" + argument + "'");
            parsed.file = argument;
            continue;
        }
        // names lists the options allowed here. drawEmpirical passes none, so it accepts only the
        // stream options.
        const bool known = std::find(names.begin(), names.end(), argument) != names.end();
        const bool streamOption = argument == "-n" || argument == "--n" || argument == "--seed" ||
                                  argument == "--substream";
        if (!known && !streamOption) throw InputError("'" + argument + "' is not an option here");
        if (i + 1 >= arguments.size()) throw InputError("'" + argument + "' needs a value");
        const std::string& value = arguments[++i];
        // Stream options go to the shared slots, where a repeat of a value given before FAMILY is
        // refused.
        if (streamOption) {
            streamArgument(argument, value, stream);
            continue;
        }
        if (parsed.named.count(argument)) throw InputError(argument + " is given twice");
        parsed.named[argument] = value;
    }
    return parsed;
}

// `sample empirical FILE`: the empirical law of the file's values.
void drawEmpirical(const std::vector<std::string>& arguments, StreamArguments stream, std::ostream& out) {
    const FileArguments parsed = parseFileArguments(arguments, {}, stream);
    if (parsed.help) {
        out << "Usage: siminput sample empirical FILE [-n N] [--seed S] [--substream K]\n\n"
               "The empirical law of the values of FILE ('-': standard input), drawn by the library's\n"
               "EmpiricalMTFill: linear between the sorted values.\n\n";
        writeStreamOptions(out, true);
        return;
    }
    if (parsed.file.empty()) throw InputError("sample empirical needs a FILE of values");
    // The FILE text, including the '-' the help offers for standard input, goes straight to
    // readValuesFrom.
    std::vector<double> values = readValuesFrom(parsed.file);
    if (values.empty()) throw InputError("no values in " + parsed.file);
    // The value count is passed to EmpiricalMTFill as an int32_t, so larger files are refused.
    if (values.size() > std::size_t(INT32_MAX)) throw InputError("too many values in " + parsed.file);
    // Sorted here because the help describes a law linear between the sorted values, and
    // EmpiricalMTFill receives this sorted array.
    std::sort(values.begin(), values.end());
    const int64_t count = parseCount(stream.count.empty() ? std::to_string(kDefaultCount) : stream.count);
    const std::unique_ptr<Stream> engine = streamOf(stream.seed, stream.substream);
    const int32_t n = int32_t(values.size());
    // The lambda captures values and n by reference; both live until drawInChunks returns.
    drawInChunks(reals([&](const int32_t* s, const int32_t* cells, double* drawn) {
                     EmpiricalMTFill(s, cells, drawn, &n, values.data());
                 }),
                 engine->handle(), count, out);
}

// `sample nhpp`: the arrival times of a Poisson process whose rate repeats
// over a cycle.
void drawArrivals(const std::vector<std::string>& arguments, StreamArguments stream, std::ostream& out) {
    const FileArguments parsed =
        parseFileArguments(arguments, {"--rates", "--cycle", "--horizon", "--start"}, stream);
    if (parsed.help) {
        out << "Usage: siminput sample nhpp --rates FILE --cycle C --horizon H [--start S] [--seed S]\n"
               "                             [--substream K]\n\n"
               "The arrival times on [start, start + horizon) of a Poisson process whose rate is the b-th\n"
               "value of FILE on the b-th of equal bins of every cycle, drawn by the library's NhppMTFill.\n\n";
        writeStreamOptions(out, false);
        return;
    }
    if (!parsed.file.empty()) throw InputError("sample nhpp takes its rates with --rates FILE");
    // -n is refused here, since the horizon sets the number of arrivals.
    if (!stream.count.empty()) throw InputError("sample nhpp takes no -n: the horizon decides how many arrive");
    for (const char* required : {"--rates", "--cycle", "--horizon"}) {
        if (!parsed.named.count(required)) throw InputError(std::string("sample nhpp needs ") + required);
    }
    const std::vector<double> rates = readValuesFrom(parsed.named.at("--rates"));
    if (rates.empty()) throw InputError("no rates in " + parsed.named.at("--rates"));
    const double cycle = parseOption(parsed.named.at("--cycle"), "--cycle");
    const double horizon = parseOption(parsed.named.at("--horizon"), "--horizon");
    const double start = parsed.named.count("--start") ? parseOption(parsed.named.at("--start"), "--start") : 0.0;
    const std::unique_ptr<Stream> engine = streamOf(stream.seed, stream.substream);
    // The number of rate bins is the number of values read from the rates file.
    const int32_t bins = int32_t(rates.size());
    // The stream's state is saved before the first call, so that a second call can start from the
    // same point.
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS);
    StreamSave(engine->handle(), state.data());
    int32_t capacity = 0;
    std::vector<double> times;
    // The first call passes capacity 0 and an empty buffer.
    int32_t count = NhppMTFill(engine->handle(), &bins, rates.data(), &cycle, &start, &horizon, &capacity, times.data());
    if (count == -2) {
        // The count needed came back in capacity: the same arrivals again.
        times.resize(std::size_t(capacity));
        // Reloading the saved state makes the second call draw the same arrivals as the first, now
        // into a buffer of the reported size.
        StreamLoad(engine->handle(), state.data());
        count = NhppMTFill(engine->handle(), &bins, rates.data(), &cycle, &start, &horizon, &capacity, times.data());
    }
    // Any other negative result is a refusal of the arguments, summed up in one message.
    if (count < 0) {
        throw InputError("the rates must be finite and not negative, the cycle positive, the horizon not "
                         "negative, and fewer than 2^31 arrivals expected");
    }
    // Trims the buffer to the count actually written.
    times.resize(std::size_t(count));
    writeValues(times, out);
}

// `sample --law FILE`: the law a fit saved.
void drawLaw(const std::string& path, const std::vector<std::string>& arguments, const StreamArguments& stream,
             std::ostream& out) {
    // --law takes neither FAMILY nor parameters, and the first extra argument is quoted in the
    // error.
    if (!arguments.empty()) {
        throw InputError("sample --law draws the saved law and takes no FAMILY or parameters: '" + arguments.front() +
                         "'");
    }
    // The family and parameters come from the saved file. lawDrawer still checks them with
    // lawIsDrawable and throws if the library cannot draw them.
    const LawRecord law = readLawFile(path);
    const RegistryFamily* family = findFamily(law.family);
    const int64_t count = parseCount(stream.count.empty() ? std::to_string(kDefaultCount) : stream.count);
    const Drawer draw = lawDrawer(*family, law.parameters, commandName(*family));
    const std::unique_ptr<Stream> engine = streamOf(stream.seed, stream.substream);
    drawInChunks(draw, engine->handle(), count, out);
}

}  // namespace

// Prints one line per spelling, with older ones prefixed by "or" and covered ones left out. It
// then adds the two file-driven entries, which are not in sampleFamilies.
void listGenerators(std::ostream& out) {
    for (const SampleFamily& family : sampleFamilies()) {
        for (const Spelling& spelling : family.spellings) {
            if (coveredByRegistry(family, spelling)) continue;
            out << (spelling.older ? "  or " : "") << family.word << " " << optionsText(spelling) << "   ("
                << spelling.routine << "; ";
            for (std::size_t i = 0; i < spelling.parameters.size(); ++i) {
                const GeneratorParameter& parameter = spelling.parameters[i];
                out << (i > 0 ? ", " : "") << parameter.name << ": " << parameter.meaning
                    << (parameter.optional ? " (0 by default)" : "");
            }
            out << ")\n";
        }
    }
    out << "empirical FILE   (EmpiricalMTFill; the empirical law of the values of FILE)\n"
           "nhpp --rates FILE --cycle --horizon [--start]   (NhppMTFill; arrivals at a rate that repeats over a "
           "cycle)\n";
}

// Accepts whole numbers from 0 to 1e8; 0 prints nothing. A fraction or NaN fails the floor test.
int64_t parseCount(const std::string& text) {
    double value = parseOption(text, "-n");
    if (value != std::floor(value) || value < 0.0 || value > 1e8) {
        throw InputError("-n must be a whole number between 0 and 100000000");
    }
    return int64_t(value);
}

void drawSample(const SampleOptions& options, const std::vector<std::string>& arguments, std::ostream& out) {
    // The options given before FAMILY fill the slots, so the same option after FAMILY counts as
    // given twice.
    StreamArguments stream{options.count, options.seed, options.substream};
    // Checks a count given before FAMILY before anything else, so a bad count is reported even for
    // --law.
    if (!stream.count.empty()) parseCount(stream.count);
    if (!options.law.empty()) {
        drawLaw(options.law, arguments, stream, out);
        return;
    }
    if (arguments.empty()) throw InputError("sample needs a FAMILY (siminput sample --list shows them)");
    const std::string& name = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // empirical and nhpp take a FILE and are not in sampleFamilies, so they are matched through
    // nameKey before the table is searched.
    if (nameKey(name) == "empirical") {
        drawEmpirical(rest, stream, out);
        return;
    }
    if (nameKey(name) == "nhpp") {
        drawArrivals(rest, stream, out);
        return;
    }
    const SampleFamily* family = findSampleFamily(name);
    if (family == nullptr) {
        throw InputError("unknown family '" + name + "' (siminput sample --list shows the families)");
    }
    drawFamily(*family, rest, stream, out);
}

int runSampleCommand(const SampleOptions& options, const std::vector<std::string>& arguments) {
    // --list prints the table and returns without reading any other argument.
    if (options.list) {
        listGenerators(std::cout);
        return kExitDone;
    }
    // The generators use no routine that reports on standard output, so the
    // variates stream straight out, however many there are.
    drawSample(options, arguments, std::cout);
    // Success returns kExitDone; errors leave drawSample as exceptions.
    return kExitDone;
}

}  // namespace siminput::tool
