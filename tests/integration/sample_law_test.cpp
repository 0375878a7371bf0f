// `siminput sample` and the law file: the tool draws every family of the
// registry by the names the fits print, and a saved law, with exactly the
// numbers of StreamNew(seed, substream) and DrawDist called here directly
// (compared to the bit); the families with generators of their own follow
// --seed and --substream too; a law file round-trips to the bit and a bad
// one is refused with a message; `fit` reads one column of a table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "siminput.h"
#include "siminput/input.h"
#include "siminput/law_file.h"

namespace {

using siminput::tool::InputError;
using siminput::tool::LawRecord;

// One tool run: the exit status (-1 when it did not exit normally), stdout and stderr.
struct Outcome {
    int status;
    std::string out, err;
};

// Like the arrivals fixture, except that write returns the full path, because readLawFile is also
// called here in the test process, outside dir_.
class SampleTool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/siminput-sample-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(path(name)) << content;
        return path(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The tool is found beside the library; its output is sent to files in dir_ and read back.
    Outcome run(const std::string& arguments) {
        const std::string library = SIMINPUT_LIBRARY_PATH;
        const std::string tool = library.substr(0, library.find_last_of('/')) + "/siminput";
        const int raw =
            std::system(("cd '" + dir_ + "' && '" + tool + "' " + arguments + " > out.txt 2> err.txt").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out.txt"), read("err.txt")};
    }

    std::string dir_;
};

// Splits text at newlines; a final newline adds no empty last line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The tool's lines against the values drawn here: a count as its whole
// number ("3", never "3.0"), a real read back to the same bits.
void expectSameValues(const std::string& out, const std::vector<double>& expected, bool counts,
                      const std::string& what) {
    // There must be one printed line per expected value.
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), expected.size()) << what << "\n" << out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (counts) {
            // A count must print as its whole number, so to_string of the value as a long long
            // must equal the line exactly.
            EXPECT_EQ(lines[i], std::to_string(static_cast<long long>(expected[i]))) << what << " value " << i;
        } else {
            // A real is parsed back and its bytes compared, so -0 against 0, or any lost last
            // digit, fails; the tool must therefore print enough digits to round-trip.
            const double value = std::strtod(lines[i].c_str(), nullptr);
            EXPECT_EQ(std::memcmp(&value, &expected[i], sizeof value), 0)
                << what << " value " << i << ": " << lines[i] << " against " << expected[i];
        }
    }
}

// The reference draws: a fresh stream from (seed, substream), DrawDist writing count values and
// returning how many it drew, which must equal count, and the stream freed afterwards.
std::vector<double> drawDist(int32_t family, const std::vector<double>& parameters, int32_t count, int32_t seed,
                             int32_t substream) {
    int32_t stream = StreamNew(&seed, &substream);
    std::vector<double> values(static_cast<std::size_t>(count));
    EXPECT_EQ(DrawDist(&stream, &family, parameters.data(), &count, values.data()), count);
    StreamFree(&stream);
    return values;
}

// The same pattern for families drawn with their own fill functions; draw receives the stream, the
// count and the output array.
std::vector<double> fill(int32_t seed, int32_t substream, int32_t count,
                         const std::function<void(const int32_t*, const int32_t*, double*)>& draw) {
    int32_t stream = StreamNew(&seed, &substream);
    std::vector<double> values(static_cast<std::size_t>(count));
    draw(&stream, &count, values.data());
    StreamFree(&stream);
    return values;
}

// FamilyParameterName writes into a 64-byte buffer and returns the name's length, or a negative
// value for no name, which becomes an empty string; the string is built from the length, so no
// terminator is needed.
std::string parameterName(int32_t family, int32_t j) {
    char name[64];
    const int32_t capacity = sizeof name;
    const int32_t length = FamilyParameterName(&family, &j, name, &capacity);
    return length < 0 ? std::string() : std::string(name, static_cast<std::size_t>(length));
}

// ------------------------------------------------------------ the families

// Every family of the registry, by the parameter names the registry gives
// (so by the names the fits print), under a spelling of its name as a user
// may type it: the numbers are DrawDist's on the same stream.
TEST_F(SampleTool, EveryRegistryFamilyDrawsAsDrawDist) {
    struct Case {
        int32_t family;
        std::string typed;  // the family as typed on the command line
        std::vector<double> parameters;
        int32_t seed, substream;
    };
    // Each parameter vector follows the registry's order for its family; the typed names vary in
    // case, use dashes or underscores, and the last one is quoted so the shell passes a name with
    // spaces as one argument.
    const std::vector<Case> cases{
        {SIMINPUT_FAMILY_EXPONENTIAL, "exponential", {0.25, 2.5}, 123, 0},
        {SIMINPUT_FAMILY_UNIFORM, "Uniform", {-1.0, 3.0}, 5, 1},
        {SIMINPUT_FAMILY_NORMAL, "normal", {10.0, 4.0}, 7, 3},
        {SIMINPUT_FAMILY_GAMMA, "gamma", {0.0727, 2.47, 0.841}, 1, 0},
        {SIMINPUT_FAMILY_WEIBULL, "WEIBULL", {1.5, 0.8, 0.5}, 11, 2},
        {SIMINPUT_FAMILY_TRIANGULAR, "triangular", {1.0, 4.0, 1.5}, 3, 9},
        {SIMINPUT_FAMILY_BETA, "beta", {2.0, 3.0, 0.7, 1.4}, 17, 0},
        {SIMINPUT_FAMILY_JOHNSON_SB, "Johnson_SB", {0.3, 1.2, 5.0, 10.0}, 19, 4},
        {SIMINPUT_FAMILY_LOGNORMAL, "lognormal", {0.5, 0.4, -1.0}, 23, 1},
        {SIMINPUT_FAMILY_JOHNSON_SU, "johnson-su", {-0.2, 1.1, 3.0, 2.0}, 29, 5},
        {SIMINPUT_FAMILY_POISSON, "poisson", {14.5}, 31, 0},
        {SIMINPUT_FAMILY_GEOMETRIC, "geometric", {0.3}, 37, 6},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, "negative_binomial", {2.5, 0.4}, 41, 2},
        {SIMINPUT_FAMILY_BINOMIAL, "Binomial", {20.0, 0.35}, 43, 0},
        {SIMINPUT_FAMILY_SEV, "'smallest extreme value'", {4.0, 1.5}, 47, 7},
    };
    // One case per registry family, so adding a family without a case here fails this assertion.
    ASSERT_EQ(static_cast<std::size_t>(FamilyCount()), cases.size());
    for (const Case& c : cases) {
        int32_t family = c.family, cells = 0, kind = -1, location = -1, index = 0;
        // Finds the registry entry whose FamilyInfo result is this family code, to read its cell
        // count (the number of parameters) and its kind.
        for (; index < FamilyCount(); ++index) {
            int32_t code = 0;
            if (FamilyInfo(&index, &code, &cells, &kind, &location) == c.family) break;
        }
        ASSERT_EQ(static_cast<std::size_t>(cells), c.parameters.size()) << c.typed;
        std::ostringstream arguments;
        // Seventeen significant digits make each parameter reach the tool with the same bits as
        // the vector given to DrawDist.
        arguments.precision(17);
        arguments << "sample " << c.typed << " -n 40 --seed " << c.seed << " --substream " << c.substream;
        // Flags are built from the registry's parameter names in registry order, so the tool must
        // accept exactly the names the fits print.
        for (int32_t j = 0; j < cells; ++j) arguments << " --" << parameterName(family, j) << " " << c.parameters[j];
        const Outcome r = run(arguments.str());
        ASSERT_EQ(r.status, 0) << arguments.str() << ": " << r.err;
        // Values are compared as whole numbers only when the family's kind is counts.
        expectSameValues(r.out, drawDist(c.family, c.parameters, 40, c.seed, c.substream),
                         kind == SIMINPUT_KIND_COUNTS, arguments.str());
    }
}

// A location or shift left out is 0; without --seed and --substream the
// stream is StreamNew(123, 0), the shared engine as loaded.
TEST_F(SampleTool, LocationDefaultsToZeroAndTheSeedTo123) {
    struct Case {
        std::string arguments;
        int32_t family;
        std::vector<double> parameters;
    };
    // The expected vectors are in registry order, with 0 put in the omitted slot: first for
    // exponential, gamma and Weibull, last (the shift) for lognormal; the flags' order on the
    // command line does not matter, as the gamma case shows.
    const std::vector<Case> cases{
        {"exponential --rate 2", SIMINPUT_FAMILY_EXPONENTIAL, {0.0, 2.0}},
        {"gamma --scale 2 --shape 0.5 --location 1", SIMINPUT_FAMILY_GAMMA, {1.0, 0.5, 2.0}},
        {"weibull --shape 2 --rate 0.1", SIMINPUT_FAMILY_WEIBULL, {0.0, 2.0, 0.1}},
        {"lognormal --mu 1 --sigma 0.5", SIMINPUT_FAMILY_LOGNORMAL, {1.0, 0.5, 0.0}},
    };
    for (const Case& c : cases) {
        const Outcome r = run("sample " + c.arguments + " -n 12");
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.err;
        // No --seed or --substream, so the reference stream is (123, 0).
        expectSameValues(r.out, drawDist(c.family, c.parameters, 12, 123, 0), false, c.arguments);
    }
}

// The families with generators of their own, and the older spellings of
// registry families, draw with their fills on StreamNew(seed, substream).
TEST_F(SampleTool, OwnGeneratorsFollowSeedAndSubstream) {
    const double mean = 1.5, p = 0.3, shape = 2.0, scale = 3.0, sd = 2.0, m1 = 1.0, m2 = 4.0;
    const int32_t stages = 3;
    struct Case {
        std::string arguments;
        int32_t seed, substream;
        bool counts;
        std::function<void(const int32_t*, const int32_t*, double*)> draw;
    };
    // Wraps a fill that writes int32_t values so it fits the double interface, copying each count
    // into a double.
    auto counted = [](std::function<void(const int32_t*, const int32_t*, int32_t*)> draw) {
        return [draw](const int32_t* stream, const int32_t* count, double* out) {
            std::vector<int32_t> values(static_cast<std::size_t>(*count));
            draw(stream, count, values.data());
            for (int32_t i = 0; i < *count; ++i) out[i] = values[static_cast<std::size_t>(i)];
        };
    };
    // The lambdas capture the constants above by reference; they are all called inside this test,
    // while those constants still exist.
    const std::vector<Case> cases{
        {"erlang --mean 1.5 --stages 3", 8, 5, false,
         [&](const int32_t* s, const int32_t* n, double* out) { ErlaMTFill(s, n, out, &mean, &stages); }},
        {"log-logistic --shape 2 --scale 3", 9, 1, false,
         [&](const int32_t* s, const int32_t* n, double* out) { LogLMTFill(s, n, out, &shape, &scale); }},
        {"hyperexponential --p 0.3 --mean1 1 --mean2 4", 10, 0, false,
         [&](const int32_t* s, const int32_t* n, double* out) { HiexMTFill(s, n, out, &p, &m1, &m2); }},
        {"bernoulli --p 0.3", 12, 3, true,
         counted([&](const int32_t* s, const int32_t* n, int32_t* out) { BernMTFill(s, n, out, &p); })},
        // Older spellings: a mean, a standard deviation, the shapes on (0, 1).
        {"exponential --mean 1.5", 13, 2, false,
         [&](const int32_t* s, const int32_t* n, double* out) { ExpoMTFill(s, n, out, &mean); }},
        {"normal --mean 1.5 --sd 2", 14, 0, false,
         [&](const int32_t* s, const int32_t* n, double* out) { NormMTFill(s, n, out, &mean, &sd); }},
        {"beta --shape1 2 --shape2 3", 15, 4, false,
         [&](const int32_t* s, const int32_t* n, double* out) { BetaMTFill(s, n, out, &shape, &scale); }},
    };
    for (const Case& c : cases) {
        const std::string arguments = "sample " + c.arguments + " -n 25 --seed " + std::to_string(c.seed) +
                                      " --substream " + std::to_string(c.substream);
        const Outcome r = run(arguments);
        ASSERT_EQ(r.status, 0) << arguments << ": " << r.err;
        // Only the bernoulli case prints counts.
        expectSameValues(r.out, fill(c.seed, c.substream, 25, c.draw), c.counts, arguments);
    }
    // The empirical law of a file, on a substream.
    write("values.txt", "4 1 9 2.5\n");
    // The empirical law of the file's values, sorted ascending, on the stream (3, 2).
    const Outcome empirical = run("sample empirical values.txt -n 6 --seed 3 --substream 2");
    ASSERT_EQ(empirical.status, 0) << empirical.err;
    const double sorted[4] = {1.0, 2.5, 4.0, 9.0};
    const int32_t n = 4;
    expectSameValues(empirical.out, fill(3, 2, 6, [&](const int32_t* s, const int32_t* count, double* out) {
                         EmpiricalMTFill(s, count, out, &n, sorted);
                     }),
                     false, "empirical");
}

// Each refusal must exit with 2, print exactly the given one-line message to stderr and print
// nothing to stdout.
TEST_F(SampleTool, RefusalsNameTheFamilyAndItsParameters) {
    struct Case {
        std::string arguments, message;
    };
    const std::vector<Case> cases{
        {"sample gamma --location 0 --shape -2 --scale 1",
         "siminput: the library cannot draw from gamma with location 0, shape -2, scale 1 (siminput sample gamma "
         "--help says what each parameter takes)\n"},
        {"sample triangular --minimum 1 --maximum 4 --mode 5",
         "siminput: the library cannot draw from triangular with minimum 1, maximum 4, mode 5 (siminput sample "
         "triangular --help says what each parameter takes)\n"},
        {"sample normal --mean 1 --variance 2 --sd 3",
         "siminput: --mean --sd --variance do not go together: normal takes --mean --variance, or --mean --sd\n"},
        {"sample exponential --rate 2 --shape 1",
         "siminput: '--shape' is not a parameter of exponential (it takes --rate [--location], or --mean)\n"},
        {"sample binomial --N 10", "siminput: binomial needs --p (success probability)\n"},
        {"sample gamma --shape 1 --scale 1 --substream -1",
         "siminput: --substream must be a whole number from 0 to 2147483647\n"},
        {"sample gamma --shape 1 --scale 1 --seed 2.5", "siminput: --seed must be a whole number in the 32-bit range\n"},
        {"sample --seed 4 gamma --shape 1 --scale 1 --seed 5", "siminput: --seed is given twice\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.err, c.message) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
    }
    // Each family's help names its parameters, their meaning and defaults.
    const Outcome help = run("sample Gamma --help");
    ASSERT_EQ(help.status, 0) << help.err;
    for (const char* text : {"--location", "(default 0)", "--shape", "--scale", "--seed S", "--substream K"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    }
}

// ------------------------------------------------------------ the law file

LawRecord gammaLaw() {
    LawRecord law;
    law.family = SIMINPUT_FAMILY_GAMMA;
    // Values whose shortest decimal text needs all 17 digits, one just below
    // a power of two; in the parameter sets a subnormal, -0 and 1e300.
    law.parameters = {0.1 + 0.2, 2.4700000000000002, std::nextafter(1.0, 0.0)};
    law.method = SIMINPUT_METHOD_ML;
    // The fit's record fields (code, fit labels, sample size, bootstrap) must all come back
    // unchanged from the file.
    law.code = 12;
    // The second label carries non-ASCII bytes that must survive the file byte for byte.
    law.fits = {"gamma ML", "beta ML \xE2\x86\x92 gamma"};
    law.sampleSize = 200;
    law.replicates = 199;
    // A negative bootstrap seed must round-trip too.
    law.seed = -7;
    // Each parameter set holds three numbers, as many as the family has parameters.
    law.parameterSets = {{5e-324, 2.5, 0.8}, {-0.0, 1e300, 3.0000000000000004}};
    return law;
}

// Four records that each leave out different parts: a full fit with a bootstrap, counts with no
// sets, a located fit with no bootstrap, and a bare law.
TEST_F(SampleTool, LawFilesRoundTripToTheBit) {
    LawRecord counts;
    counts.family = SIMINPUT_FAMILY_BINOMIAL;
    counts.parameters = {20.0, 0.35};
    counts.method = SIMINPUT_METHOD_ML;
    counts.code = 1;
    counts.fits = {"binomial ML"};
    counts.sampleSize = 50;
    counts.replicates = 5;  // a bootstrap without a successful refit
    counts.seed = 3;
    LawRecord located = gammaLaw();
    located.family = SIMINPUT_FAMILY_LOGNORMAL;
    located.method = SIMINPUT_METHOD_CML;
    located.locationGiven = true;
    located.replicates = 0;
    located.seed = 0;
    located.parameterSets.clear();
    LawRecord handWritten;  // no fit, no sample size, no bootstrap
    handWritten.family = SIMINPUT_FAMILY_SEV;
    handWritten.parameters = {-3.25, 0.125};
    // Each record is written and read back, and LawRecord's operator== must find no difference.
    for (const LawRecord& law : {gammaLaw(), counts, located, handWritten}) {
        siminput::tool::writeLawFile(path("law.json"), law);
        const LawRecord back = siminput::tool::readLawFile(path("law.json"));
        EXPECT_TRUE(back == law) << read("law.json");
    }

    // The text: keys in their order, parameters by the registry's names.
    siminput::tool::writeLawFile(path("law.json"), gammaLaw());
    // ordered_json keeps the keys in the order of the text, which is what is being checked here.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(read("law.json"));
    std::vector<std::string> keys;
    for (auto item = document.begin(); item != document.end(); ++item) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "family", "family_code", "parameters", "fit",
                                              "sample_size", "bootstrap"}));
    EXPECT_EQ(document["family"], "gamma");
    EXPECT_EQ(document["fit"]["method"], "ML");
    std::vector<std::string> names;
    for (auto item = document["parameters"].begin(); item != document["parameters"].end(); ++item) {
        names.push_back(item.key());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"location", "shape", "scale"}));
    // The bootstrap block appears because this record has 199 replicates.
    EXPECT_EQ(document.find("bootstrap") != document.end(), true);
    siminput::tool::writeLawFile(path("plain.json"), handWritten);
    // A record with no fit and no bootstrap writes neither key.
    EXPECT_EQ(read("plain.json").find("\"fit\""), std::string::npos);
    EXPECT_EQ(read("plain.json").find("\"bootstrap\""), std::string::npos);

    // A path that cannot be opened raises runtime_error; an infinite parameter, which JSON cannot
    // hold, raises invalid_argument.
    EXPECT_THROW(siminput::tool::writeLawFile(path("no-such-dir/law.json"), gammaLaw()), std::runtime_error);
    LawRecord unwritable = gammaLaw();
    unwritable.parameters[1] = std::numeric_limits<double>::infinity();
    EXPECT_THROW(siminput::tool::writeLawFile(path("law.json"), unwritable), std::invalid_argument);
    unwritable = gammaLaw();
    // A record with a single replicate is refused when written as well.
    unwritable.replicates = 1;
    EXPECT_THROW(siminput::tool::writeLawFile(path("law.json"), unwritable), std::invalid_argument);
}

TEST_F(SampleTool, SampleDrawsTheSavedLaw) {
    struct Case {
        LawRecord law;
        std::string options;
        int32_t seed, substream;
        bool counts;
    };
    LawRecord binomial;
    binomial.family = SIMINPUT_FAMILY_BINOMIAL;
    binomial.parameters = {12.0, 0.4};
    LawRecord johnson;
    johnson.family = SIMINPUT_FAMILY_JOHNSON_SU;
    johnson.parameters = {-0.2, 1.1, 3.0, 2.0};
    // With no --seed the seed is 123, and with no --substream the substream is 0; a substream of
    // 1000000 is accepted.
    const std::vector<Case> cases{
        {gammaLaw(), "--seed 5 --substream 3", 5, 3, false},
        {binomial, "--substream 1000000", 123, 1000000, true},
        {johnson, "", 123, 0, false},
    };
    for (const Case& c : cases) {
        siminput::tool::writeLawFile(path("law.json"), c.law);
        // The law file fixes the family and parameters, so only the count and the stream come from
        // the command line.
        const Outcome r = run("sample --law law.json -n 30 " + c.options);
        ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
        expectSameValues(r.out, drawDist(c.law.family, c.law.parameters, 30, c.seed, c.substream), c.counts,
                         "law " + std::to_string(c.law.family) + " " + c.options);
    }
}

TEST_F(SampleTool, BadLawFilesAreRefused) {
    // A valid format and version shared by most cases, which add the rest of the object.
    const std::string head = R"({"format": "siminput law", "version": 1, )";
    struct Case {
        std::string content, message;  // message: what the refusal says after the file's name
    };
    // The cases include lookups by family_code alone, with no family name, and show that the short
    // spelling sev is not a family name in a law file.
    const std::vector<Case> cases{
        {"{\"format\": ", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"format": "other", "version": 1, "family": "gamma"})", "its \"format\" is not \"siminput law\""},
        {R"({"format": "siminput law", "version": 2, "family": "gamma"})",
         "version 2: this siminput reads version 1"},
        {head + R"("family": "zeta", "parameters": {}})", "unknown family 'zeta'"},
        {head + R"("family": "gamma", "family_code": 5, "parameters": {}})",
         "\"family\" is gamma but \"family_code\" 5 is Weibull"},
        {head + R"("family_code": 99, "parameters": {}})", "unknown family code 99"},
        {head + R"("family": "gamma", "parameters": {"location": 0, "shape": 2}})",
         "the parameter 'scale' of gamma is missing"},
        {head + R"("family": "gamma", "parameters": {"location": 0, "shape": 2, "scale": 1, "rate": 3}})",
         "'rate' is not a parameter of gamma (location, shape, scale)"},
        {head + R"("family": "gamma", "parameters": {"location": null, "shape": 2, "scale": 1}})",
         "the parameter 'location' must be a number"},
        {head + R"("family": "normal", "parameters": {"mean": 1e999, "variance": 2}})",
         "a number beyond the range of a double"},
        {head + R"("family": "gamma", "parameters": {"location": 0, "shape": -2, "scale": 1}})",
         "the library cannot draw from gamma with location 0, shape -2, scale 1"},
        {head + R"("family": "sev", "parameters": {"location": 0, "scale": 1}})", "unknown family 'sev'"},
        {head + R"("family_code": 15, "parameters": {"location": 0, "scale": 1},
                   "bootstrap": {"replicates": 9, "seed": 1, "parameter_sets": [[1, 2], [1]]}})",
         "parameter set 2 must be a list of 2 numbers"},
        {head + R"("family_code": 15, "parameters": {"location": 0, "scale": 1}, "fit": {"method_code": 77}})",
         "unknown method code 77"},
    };
    // All cases reuse bad.json, so each write replaces the one before.
    for (const Case& c : cases) {
        const std::string file = write("bad.json", c.content);
        const Outcome r = run("sample --law bad.json");
        EXPECT_EQ(r.status, 2) << c.content;
        // rfind with a position of 0 tests only whether stderr starts with the file's name and the
        // message; more text may follow.
        EXPECT_EQ(r.err.rfind("siminput: law file 'bad.json': " + c.message, 0), 0u) << r.err;
        // Exactly one newline: the refusal must fit on a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << c.content;
        // The same file read in process must raise InputError with the same message.
        try {
            siminput::tool::readLawFile(file);
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A file that does not exist has its own message, without the per-file prefix.
    const Outcome missing = run("sample --law none.json");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "siminput: cannot read the law file 'none.json'\n");
    // A family name written with a space is accepted, with its parameters under mu, sigma, shift
    // and range.
    write("law.json", head + R"("family": "Johnson SB", "parameters": {"mu": 0, "sigma": 1, "shift": 0, "range": 1}})");
    EXPECT_EQ(run("sample --law law.json -n 2").status, 0);
    // A --law file together with a family on the command line is refused.
    EXPECT_EQ(run("sample --law law.json gamma --shape 2").status, 2);
}

// ------------------------------------------------------------ fit's input

TEST(FitInput, OneColumnOfATable) {
    struct Case {
        std::string text, column;
        std::vector<double> values;
        std::string message;  // empty: accepted
    };
    // The header and fields are separated by a comma and a space.
    const std::string table = "time, size\n1.5, 10\n2.5, 20\n3.5, 30\n";
    const std::string numbered = "1 10 7\n2 20 7\n3 30 7\n4 40 7\n5 50 7\n";
    // Column names match regardless of case and column numbers start at 1; a file without a header
    // can only be picked by number; and numbers on lines of different lengths, or under a one-name
    // header, form a single sample.
    const std::vector<Case> cases{
        {table, "", {}, "the file has 2 columns (time, size): pick one with --column NAME or --column K"},
        {table, "size", {10, 20, 30}, ""},
        {table, "TIME", {1.5, 2.5, 3.5}, ""},
        {table, "2", {10, 20, 30}, ""},
        {"\"time\"\t\"size\"\n1\t2\n", "size", {2}, ""},
        {table, "weight", {}, "--column weight: no column of that name (the file has time, size)"},
        {table, "3", {}, "--column 3: the file has 2 columns, numbered from 1"},
        {"a;b\n1;2\n3\n", "a", {}, "line 3: 1 field, but the header names 2 columns (a, b)"},
        {numbered, "", {}, "the file has 3 columns and no header line naming them: pick one with --column K (1 to 3)"},
        {numbered, "2", {10, 20, 30, 40, 50}, ""},
        {numbered, "size", {}, "--column size: the file has no header line naming its columns; pick one by its "
                                "number, 1 to 3"},
        {"1 2\n3 4 5\n", "1", {}, "line 2: 3 fields where line 1 has 2: --column needs the same columns on every line"},
        {"time, size\n1.5, 10\nx, 4\n", "time", {}, "line 3: 'x' is not a finite number"},
        // Numbers written across a few lines, or under a one-name header,
        // are one sample, read as before.
        {"8 3 1\n6 2 4\n", "", {8, 3, 1, 6, 2, 4}, ""},
        {"minutes\n3.1, 2.4, 5.0\n1.7;4.4\n", "", {3.1, 2.4, 5.0, 1.7, 4.4}, ""},
        {"minutes\n3.1\n2.4\n", "minutes", {3.1, 2.4}, ""},
    };
    // An accepted case must raise nothing (the message stays empty); values are compared only for
    // accepted cases.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::string message;
        std::vector<double> values;
        try {
            values = siminput::tool::readColumn(in, c.column);
        } catch (const InputError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.text << " --column " << c.column;
        if (c.message.empty()) {
            EXPECT_EQ(values, c.values) << c.text << " --column " << c.column;
        }
    }
}

}  // namespace
