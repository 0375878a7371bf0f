// The generators that `siminput sample` offers.  Each draws from the
// library's shared engine after IniciaMT, so the numbers are those a host
// gets from the same calls after loading the library.
#include "generators.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>

#include "arrivals_command.h"
#include "command.h"
#include "input.h"
#include "siminput.h"

namespace siminput::tool {

namespace {

std::string realText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Largest Poisson mean whose table start e^-mean stays a normal double.
constexpr double kMaxPoissonMean = 700.0;

const GeneratorParameter kShape{"shape", "shape", ParameterKind::Positive};
const GeneratorParameter kScale{"scale", "scale", ParameterKind::Positive};

const std::vector<Generator>& generatorTable() {
    using Values = std::vector<double>;
    using Draw = std::function<std::string()>;
    static const std::vector<Generator> table{
        {"uniform", "UnifMT",
         {{"lower", "lower end", ParameterKind::Real}, {"upper", "upper end", ParameterKind::Real}},
         [](const Values& v) -> Draw { return [=] { return realText(UnifMT(&v[0], &v[1])); }; }},
        {"exponential", "ExpoMT", {{"mean", "mean", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(ExpoMT(&v[0])); }; }},
        {"normal", "NormMT",
         {{"mean", "mean", ParameterKind::Real}, {"sd", "standard deviation", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(NormMT(&v[0], &v[1])); }; }},
        {"gamma", "GammMT", {kShape, kScale},
         [](const Values& v) -> Draw { return [=] { return realText(GammMT(&v[0], &v[1])); }; }},
        {"beta", "BetaMT",
         {{"shape1", "first shape", ParameterKind::Positive}, {"shape2", "second shape", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(BetaMT(&v[0], &v[1])); }; }},
        {"erlang", "ErlaMT",
         {{"mean", "mean of one stage", ParameterKind::Positive},
          {"stages", "number of stages", ParameterKind::PositiveCount}},
         [](const Values& v) -> Draw {
             int32_t stages = int32_t(v[1]);
             return [=] { return realText(ErlaMT(&v[0], &stages)); };
         }},
        {"weibull", "WeibMT",
         {kShape, {"rate", "rate, the reciprocal of the scale", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(WeibMT(&v[0], &v[1])); }; }},
        {"lognormal", "LogNMT",
         {{"mu", "mean of the logarithm", ParameterKind::Real},
          {"sigma", "standard deviation of the logarithm", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(LogNMT(&v[0], &v[1])); }; }},
        {"loglogistic", "LogLMT", {kShape, kScale},
         [](const Values& v) -> Draw { return [=] { return realText(LogLMT(&v[0], &v[1])); }; }},
        {"triangular", "TriaMT",
         {{"min", "minimum", ParameterKind::Real},
          {"max", "maximum", ParameterKind::Real},
          {"mode-fraction", "position of the mode as a fraction of max - min", ParameterKind::Probability}},
         [](const Values& v) -> Draw { return [=] { return realText(TriaMT(&v[0], &v[1], &v[2])); }; }},
        {"pareto", "PareMT",
         {{"min", "minimum (scale)", ParameterKind::Positive},
          {"exponent", "reciprocal of the Pareto shape", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(PareMT(&v[0], &v[1])); }; }},
        {"pearson6", "PeVIMT",
         {{"shape1", "first shape", ParameterKind::Positive},
          {"shape2", "second shape", ParameterKind::Positive},
          kScale},
         [](const Values& v) -> Draw { return [=] { return realText(PeVIMT(&v[0], &v[1], &v[2])); }; }},
        {"pearson5", "PeaVMT", {kShape, kScale},
         [](const Values& v) -> Draw { return [=] { return realText(PeaVMT(&v[0], &v[1])); }; }},
        {"johnson-sb", "JohBMT",
         {{"mu", "mean of the normal variable", ParameterKind::Real},
          {"sigma", "standard deviation of the normal variable", ParameterKind::Positive},
          {"shift", "lower end", ParameterKind::Real},
          {"range", "width of the support", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(JohBMT(&v[0], &v[1], &v[2], &v[3])); }; }},
        {"johnson-su", "JohUMT",
         {{"mu", "mean of the normal variable", ParameterKind::Real},
          {"sigma", "standard deviation of the normal variable", ParameterKind::Positive},
          {"shift", "location", ParameterKind::Real},
          {"scale", "scale", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(JohUMT(&v[0], &v[1], &v[2], &v[3])); }; }},
        {"hyperexponential", "HiexMT",
         {{"p", "probability of the first branch", ParameterKind::Probability},
          {"mean1", "mean of the first branch", ParameterKind::Positive},
          {"mean2", "mean of the second branch", ParameterKind::Positive}},
         [](const Values& v) -> Draw { return [=] { return realText(HiexMT(&v[0], &v[1], &v[2])); }; }},
        {"bernoulli", "BernMT", {{"p", "success probability", ParameterKind::Probability}},
         [](const Values& v) -> Draw { return [=] { return std::to_string(BernMT(&v[0])); }; }},
        {"binomial", "BinoMT",
         {{"p", "success probability", ParameterKind::Probability},
          {"trials", "number of trials", ParameterKind::Count}},
         [](const Values& v) -> Draw {
             int32_t trials = int32_t(v[1]);
             return [=] { return std::to_string(BinoMT(&v[0], &trials)); };
         }},
        {"negative-binomial", "BineMT",
         {{"successes", "number of successes", ParameterKind::PositiveCount},
          {"p", "success probability", ParameterKind::Probability}},
         [](const Values& v) -> Draw {
             int32_t successes = int32_t(v[0]);
             return [=] { return std::to_string(BineMT(&successes, &v[1])); };
         }},
        {"poisson", "SetPois, PoiAMT", {{"mean", "mean", ParameterKind::Positive}},
         [](const Values& v) -> Draw {
             // The alias table covers the values 0 ... size - 1; larger values
             // come from the tail search.
             struct Tables {
                 double mean;
                 int32_t size;
                 std::vector<double> Q, prob;
                 std::vector<int32_t> alias, small, large;
                 double total = 0.0, last = 0.0;
             };
             auto t = std::make_shared<Tables>();
             t->mean = v[0];
             t->size = int32_t(std::ceil(v[0] + 6.0 * std::sqrt(v[0]) + 10.0));
             std::size_t cells = std::size_t(t->size) + 1;
             t->Q.assign(cells, 0.0);
             t->prob.assign(cells, 0.0);
             t->alias.assign(cells, 0);
             t->small.assign(cells, 0);
             t->large.assign(cells, 0);
             SetPois(&t->mean, &t->size, t->Q.data(), t->alias.data(), &t->total, &t->last, t->prob.data(),
                     t->small.data(), t->large.data());
             return [t] {
                 return std::to_string(
                     PoiAMT(&t->mean, t->alias.data(), t->Q.data(), &t->size, &t->total, &t->last));
             };
         }},
    };
    return table;
}

const Generator& findGenerator(const std::string& family) {
    for (const Generator& generator : generatorTable()) {
        if (generator.family == family) return generator;
    }
    throw InputError("unknown family '" + family + "' (siminput sample --list shows the families)");
}

double checkedValue(const GeneratorParameter& parameter, const std::string& text) {
    const std::string what = "--" + parameter.name;
    double value = parseOption(text, what);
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
            double lowest = parameter.kind == ParameterKind::Count ? 0.0 : 1.0;
            if (value != std::floor(value) || value < lowest || value > 2147483647.0) {
                throw InputError(what + " must be a whole number of at least " + realText(lowest));
            }
            break;
        }
    }
    return value;
}

}  // namespace

void listGenerators(std::ostream& out) {
    for (const Generator& generator : generatorTable()) {
        out << generator.family;
        for (const GeneratorParameter& parameter : generator.parameters) out << " --" << parameter.name;
        out << "   (" << generator.routine << "; ";
        for (std::size_t i = 0; i < generator.parameters.size(); ++i) {
            if (i > 0) out << ", ";
            out << generator.parameters[i].name << ": " << generator.parameters[i].meaning;
        }
        out << ")\n";
    }
}

int64_t parseCount(const std::string& text) {
    double value = parseOption(text, "-n");
    if (value != std::floor(value) || value < 0.0 || value > 1e8) {
        throw InputError("-n must be a whole number between 0 and 100000000");
    }
    return int64_t(value);
}

void drawSample(const std::string& family, const std::vector<std::string>& arguments, int64_t count,
                std::ostream& out) {
    const Generator& generator = findGenerator(family);
    std::map<std::string, double> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i + 1 >= arguments.size()) throw InputError("'" + argument + "' needs a value");
        const std::string& text = arguments[++i];
        if (argument == "-n" || argument == "--n") {
            count = parseCount(text);
            continue;
        }
        const GeneratorParameter* match = nullptr;
        for (const GeneratorParameter& parameter : generator.parameters) {
            if (argument == "--" + parameter.name) match = &parameter;
        }
        if (match == nullptr) {
            std::string names;
            for (const GeneratorParameter& parameter : generator.parameters) names += " --" + parameter.name;
            throw InputError("'" + argument + "' is not a parameter of " + family + " (it takes" + names + ")");
        }
        if (given.count(match->name)) throw InputError("--" + match->name + " is given twice");
        given[match->name] = checkedValue(*match, text);
    }
    std::vector<double> values;
    for (const GeneratorParameter& parameter : generator.parameters) {
        auto found = given.find(parameter.name);
        if (found == given.end()) {
            throw InputError(family + " needs --" + parameter.name + " (" + parameter.meaning + ")");
        }
        values.push_back(found->second);
    }
    if (family == "triangular" && !(values[0] < values[1])) throw InputError("--min must be below --max");
    if (family == "poisson" && values[0] > kMaxPoissonMean) {
        throw InputError("--mean must not exceed " + realText(kMaxPoissonMean));
    }
    IniciaMT();
    std::function<std::string()> draw = generator.prepare(values);
    for (int64_t i = 0; i < count; ++i) out << draw() << "\n";
}

int runSampleCommand(bool list, const std::vector<std::string>& arguments, const std::string& countText) {
    if (list) {
        listGenerators(std::cout);
        return kExitDone;
    }
    if (arguments.empty()) throw InputError("sample needs a FAMILY (siminput sample --list shows them)");
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (runArrivalSample(arguments.front(), rest, countText)) return kExitDone;
    // The generators use no routine that reports on standard output, so the
    // variates stream straight out, however many there are.
    drawSample(arguments.front(), rest, parseCount(countText), std::cout);
    return kExitDone;
}

}  // namespace siminput::tool
