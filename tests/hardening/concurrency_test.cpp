// Two threads call the same export at once, each on its own inputs, many
// times over, and every answer must equal bit for bit the one a lone caller
// gets.  This covers every export that draws nothing from the shared engine:
// the estimators and fits with nested root searches (gamma and beta shapes,
// the Johnson SU start) are among them.  A last case runs the whole table on
// both threads in opposite orders, so different exports overlap as well.
// Under ThreadSanitizer (make tsan) any shared write is reported as a race.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "siminput.h"

namespace siminput::hardening {
namespace {

using Answer = std::vector<double>;

// Two different callers' data.  `skewed` is a right-skewed positive sample,
// `unit` lies inside (0, 1); both ascending, of different sizes.
struct Inputs {
    // Ascending sample that the log-likelihood cases, the loglikCase helper and most
    // location-taking fits read; variant 0 holds 40 values and variant 1 holds 33, so the two
    // callers' answers differ in length as well as in value.
    std::vector<double> skewed;
    std::vector<double> unit;
    // These scalars differ between the two variants (0.3, 2.5, 1.5, 0.7 against 1.7, 0.8, 3.0,
    // 0.2), so any answer that mixes them up across threads shows as a bit mismatch.
    double x, a, b, c;  // scalar arguments of the distribution functions
};

// Builds a smooth right-skewed sample: each value is the exponential quantile at a midpoint
// probability, raised to `power`, scaled and shifted. For n = 40, location 2, scale 3, power 1.2,
// the first value is 2 + 3·(0.01258)^1.2 ≈ 2.016.
std::vector<double> skewedSample(int32_t n, double location, double scale, double power) {
    std::vector<double> values(n);
    for (int32_t i = 0; i < n; ++i) {
        // Midpoint probabilities run from 0.5/n to (n − 0.5)/n, so u never reaches 1 and log1p(-u)
        // stays finite.
        const double u = (i + 0.5) / n;
        // The sine term adds a wobble of at most 1e-3·scale/n, about 7.5e-5 for variant 0, so the
        // values are not an exact quantile grid; at i = 0 it is zero.
        values[i] = location + scale * std::pow(-std::log1p(-u), power) + 1e-3 * std::sin(7.0 * i) * scale / n;
    }
    // Sorting keeps the ascending order the callers rely on whatever the wobble does to
    // neighbouring values.
    std::sort(values.begin(), values.end());
    return values;
}

// Midpoint probabilities raised to `power`, scaled by a factor between 0.97 and 0.99 and lifted by
// 0.005, so every value lies in [0.005, 0.995) and strictly inside (0, 1).
std::vector<double> unitSample(int32_t n, double power) {
    std::vector<double> values(n);
    for (int32_t i = 0; i < n; ++i) values[i] = std::pow((i + 0.5) / n, power) * (0.98 + 0.01 * std::cos(3.0 * i)) + 0.005;
    // The cosine factor can swap close neighbours, so the sample is sorted afterwards to keep it
    // ascending.
    std::sort(values.begin(), values.end());
    return values;
}

// Returns one of two fixed input sets; `variant` must be 0 or 1, and nothing checks the bounds.
const Inputs& inputs(int variant) {
    // A function-local static is built once, on the first call, and C++ runs that initialization
    // only once even when both threads arrive together; after that the threads only read it, so
    // the inputs cannot be a source of shared writes.
    static const Inputs kInputs[2] = {
        {skewedSample(40, 2.0, 3.0, 1.2), unitSample(40, 1.5), 0.3, 2.5, 1.5, 0.7},
        {skewedSample(33, -1.0, 0.5, 0.8), unitSample(35, 0.7), 1.7, 0.8, 3.0, 0.2},
    };
    // The reference stays valid for the life of the program, so the lambdas can read the vectors'
    // data pointers without copying.
    return kInputs[variant];
}

// One export's call on a variant's inputs: its result and every output cell.
struct Case {
    // The gtest parameter name as well, so it must be unique and use only letters, digits and
    // underscores.
    std::string name;
    // Each call packs the export's return value and every output it writes into one vector of
    // doubles, so a single bitwise compare covers them all.
    std::function<Answer(const Inputs&)> call;
    // How many times each thread repeats the call in the parameterised test; the mixed test
    // ignores it and runs each case twice per thread.
    int repetitions;
};

// Repetition count for exports that return quickly: each thread calls them a thousand times.
constexpr int kCheap = 1000;
// The iterative fits cost far more per call, so each thread calls them only twenty times.
constexpr int kFit = 20;

// gtest calls this to print a Case parameter, so failure messages show the export's name instead
// of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fits that take (n, sample, out, out[, out[, out]]).
template <class Fit>
Case fitCase(std::string name, Fit fit, bool unitSample) {
    // The fit's arity is chosen at compile time. The answer always has five cells: the return code
    // and four output cells, with unused cells left at 0.0 so they still compare equal.
    return {std::move(name),
            [fit, unitSample](const Inputs& in) {
                // Fits over a bounded support take the unit sample; the rest take the skewed one.
                const std::vector<double>& x = unitSample ? in.unit : in.skewed;
                const int32_t n = static_cast<int32_t>(x.size());
                // Zero-filled before the call, so a fit that writes only two or three cells still
                // gives a repeatable fourth and fifth cell.
                double out[4] = {0.0, 0.0, 0.0, 0.0};
                double code;
                // Tried in order: two outputs, then three; the last branch assumes four outputs
                // without checking, so a fit of any other shape fails to compile there.
                if constexpr (std::is_invocable_v<Fit, const int32_t*, const double*, double*, double*>) {
                    code = fit(&n, x.data(), &out[0], &out[1]);
                } else if constexpr (std::is_invocable_v<Fit, const int32_t*, const double*, double*, double*,
                                                         double*>) {
                    code = fit(&n, x.data(), &out[0], &out[1], &out[2]);
                } else {
                    code = fit(&n, x.data(), &out[0], &out[1], &out[2], &out[3]);
                }
                return Answer{code, out[0], out[1], out[2], out[3]};
            },
            kFit};
}

// Wraps a log-likelihood on the skewed sample. The argument order is picked by arity: four
// arguments take (a, b), five take (x, a, b), six take (c, a, x, b).
template <class LogLik>
Case loglikCase(std::string name, LogLik loglik) {
    return {std::move(name),
            [loglik](const Inputs& in) {
                // The size and data always come from the skewed sample, whichever arity matches.
                const int32_t n = static_cast<int32_t>(in.skewed.size());
                const double* x = in.skewed.data();
                if constexpr (std::is_invocable_v<LogLik, const int32_t*, const double*, const double*,
                                                  const double*>) {
                    return Answer{loglik(&n, x, &in.a, &in.b)};
                } else if constexpr (std::is_invocable_v<LogLik, const int32_t*, const double*, const double*,
                                                         const double*, const double*>) {
                    return Answer{loglik(&n, x, &in.x, &in.a, &in.b)};
                } else {
                    return Answer{loglik(&n, x, &in.c, &in.a, &in.x, &in.b)};
                }
            },
            kCheap};
}

// The skewed sample as whole counts (its values' floors, 0 below 0), the
// sample of the count families.
std::vector<double> countsOf(const Inputs& in) {
    // Turns the skewed sample into whole counts for the discrete families; for example 2.016
    // becomes 2. Variant 1 starts near −1, so its lowest values all become 0.
    std::vector<double> counts;
    for (double v : in.skewed) counts.push_back(v > 0.0 ? std::floor(v) : 0.0);
    return counts;
}

// Parameters of the fourteen families in their fits' order, from a variant's
// scalars.
struct FamilyParameters {
    // One of the SIMINPUT_FAMILY_ constants, passed by address to the family-interface exports.
    int32_t family;
    // Between one and four parameters, passed as a raw pointer, so the length must match what the
    // family reads.
    std::vector<double> p;
};

// Every parameter comes from the variant's scalars, so the two threads evaluate different laws.
// For variant 0 the exponential gets {0.3 − 3.0, 2.5} = {−2.7, 2.5}, and the geometric gets 1/(1 +
// 2.5) ≈ 0.2857, which lies in (0, 1) for any positive a.
std::vector<FamilyParameters> familyParameters(const Inputs& in) {
    return {{SIMINPUT_FAMILY_EXPONENTIAL, {in.x - 3.0, in.a}},
            {SIMINPUT_FAMILY_UNIFORM, {-in.a, in.b}},
            {SIMINPUT_FAMILY_NORMAL, {in.x, in.b}},
            {SIMINPUT_FAMILY_GAMMA, {-in.c, in.a, in.b}},
            {SIMINPUT_FAMILY_WEIBULL, {-in.c, in.a, in.b}},
            {SIMINPUT_FAMILY_TRIANGULAR, {0.0, in.b + 1.0, in.c}},
            {SIMINPUT_FAMILY_BETA, {-in.c, 2.0 + in.x, in.a, in.b}},
            {SIMINPUT_FAMILY_JOHNSON_SB, {in.c, in.b, -1.0, 3.0 + in.a}},
            {SIMINPUT_FAMILY_LOGNORMAL, {in.c, in.a, -in.x}},
            {SIMINPUT_FAMILY_JOHNSON_SU, {in.c, in.b, in.x, in.a}},
            {SIMINPUT_FAMILY_POISSON, {in.a}},
            {SIMINPUT_FAMILY_GEOMETRIC, {1.0 / (1.0 + in.a)}},
            {SIMINPUT_FAMILY_NEG_BINOMIAL, {in.b, in.c}},
            {SIMINPUT_FAMILY_BINOMIAL, {40.0, in.c}},
            {SIMINPUT_FAMILY_SEV, {in.x, in.a}}};
}

// A distribution function, density or quantile of every family at several
// points (probabilities for the quantile).
template <class Function>
Case familyLawCase(std::string name, Function function, bool probabilities) {
    // Evaluates `function` for every family at every fourth index of the skewed sample: 10 points
    // per family for variant 0 (40 values) and 9 for variant 1 (33 values). That makes 150 and 135
    // results per call, which is why the repetitions are cut to a tenth.
    return {std::move(name),
            [function, probabilities](const Inputs& in) {
                Answer answer;
                // The loop follows the order familyParameters returns, so the answer's layout
                // depends on that order.
                for (const FamilyParameters& law : familyParameters(in)) {
                    for (std::size_t i = 0; i < in.skewed.size(); i += 4) {
                        // For the quantile the point is the midpoint probability (i + 0.5)/size,
                        // always inside (0, 1); otherwise it is the sample value shifted down by
                        // 2, which also reaches values below the lower end of several supports.
                        const double x = probabilities ? (i + 0.5) / in.skewed.size() : in.skewed[i] - 2.0;
                        answer.push_back(function(&law.family, law.p.data(), &x));
                    }
                }
                return answer;
            },
            kCheap / 10};
}

// Builds a fresh table on every call; both the test instantiation and the mixed test call it. No
// lambda captures state, and each reads only its Inputs, so a case's answer depends on the variant
// alone.
std::vector<Case> cases() {
    std::vector<Case> table = {
        // Distribution and density functions.
        {"BetaAc", [](const Inputs& in) { return Answer{BetaAc(&in.c, &in.a, &in.b)}; }, kCheap},
        {"ChiAc", [](const Inputs& in) { return Answer{ChiAc(&in.x, &in.a)}; }, kCheap},
        {"GammaAc", [](const Inputs& in) { return Answer{GammaAc(&in.x, &in.a, &in.b)}; }, kCheap},
        {"JohUAc", [](const Inputs& in) { return Answer{JohUAc(&in.x, &in.c, &in.b)}; }, kCheap},
        {"TriAc", [](const Inputs& in) { return Answer{TriAc(&in.c, &in.x, &in.b, &in.a)}; }, kCheap},
        {"WeibullAc", [](const Inputs& in) { return Answer{WeibullAc(&in.x, &in.a, &in.b)}; }, kCheap},
        {"DensityGam", [](const Inputs& in) { return Answer{DensityGam(&in.x, &in.a, &in.b)}; }, kCheap},
        // Goodness of fit.
        {"KolSmir",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // Reads the unit sample; the second argument is passed as null.
             return Answer{KolSmir(&n, nullptr, in.unit.data())};
         },
         kCheap},
        {"Kolm",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // The statistic passed is a quarter of c: 0.175 for variant 0 and 0.05 for variant 1.
             const double d = in.c / 4.0;
             return Answer{Kolm(&d, &n)};
         },
         kCheap},
        {"AndDarAc",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // Takes only a size and a scalar and reads no sample.
             return Answer{AndDarAc(&n, &in.a)};
         },
         kCheap},
        {"CM",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // The unit-sample size, not the skewed one, goes with the unit data here.
             return Answer{CM(&n, in.unit.data())};
         },
         kCheap},
        // Log-likelihoods.
        {"LLBet",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // The unit sample lies in (0, 1) and the shapes come from a and b.
             return Answer{LLBet(&n, in.unit.data(), &in.a, &in.b)};
         },
         kCheap},
        {"LLExp",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // Subtracting c, which is positive in both variants (0.7 and 0.2), puts the location
             // strictly below the smallest value. For variant 0 it is about 2.016 − 0.7 = 1.316.
             // The same construction recurs in the later location and shift arguments.
             const double location = in.skewed[0] - in.c;
             return Answer{LLExp(&n, in.skewed.data(), &location, &in.a)};
         },
         kCheap},
        loglikCase("LLGam", LLGam),
        loglikCase("LLNor", LLNor),
        {"LLTri",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // The end points 0 and 1 enclose the unit sample, whose values all lie in [0.005,
             // 0.995).
             const double lo = 0.0, hi = 1.0;
             return Answer{LLTri(&n, in.unit.data(), &lo, &hi, &in.c)};
         },
         kCheap},
        {"LLUni",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // The lower end is −c (−0.7 or −0.2), so it also lies below every unit-sample value.
             const double lo = -in.c, hi = 1.0;
             return Answer{LLUni(&n, in.unit.data(), &lo, &hi)};
         },
         kCheap},
        loglikCase("LLWei", LLWei),
        {"LogVJoB",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             const double xi = 0.0, lambda = 1.0;
             // The same fixed 0 and 1 as the other unit-sample cases, with c and b as the
             // remaining two arguments.
             return Answer{LogVJoB(&n, in.unit.data(), &in.c, &in.b, &xi, &lambda)};
         },
         kCheap},
        loglikCase("LogVJoU", LogVJoU),
        {"LogVLN",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // As in LLExp, the third scalar sits c below the smallest value.
             const double xi = in.skewed[0] - in.c;
             return Answer{LogVLN(&n, in.skewed.data(), &in.x, &in.a, &xi)};
         },
         kCheap},
        // Estimators.
        {"FitParExpo",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             double scale = 0.0;
             // c goes in directly as the third argument, not a derived location; the bool result
             // is stored as 0.0 or 1.0.
             const bool ok = FitParExpo(&n, in.skewed.data(), &in.c, &scale);
             return Answer{double(ok), scale};
         },
         kCheap},
        {"FitParGamma",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double shift = in.skewed[0] - in.c;
             // The tolerance and try limit are fixed, so both threads run the same iteration
             // budget and their answers depend only on the data.
             const double tol = 1e-12;
             const int32_t tries = 60;
             double shape = 0.0, scale = 0.0;
             const bool ok = FitParGamma(&n, in.skewed.data(), &shift, &shape, &scale, &tol, &tries);
             return Answer{double(ok), shape, scale};
         },
         kCheap},
        {"FitParLogN",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double shift = in.skewed[0] - in.c;
             double mu = 0.0, sigma = 0.0;
             const bool ok = FitParLogN(&n, in.skewed.data(), &shift, &mu, &sigma);
             return Answer{double(ok), mu, sigma};
         },
         kCheap},
        {"FitParJohB",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             const double xi = 0.0, lambda = 1.0;
             double mu = 0.0, sigma = 0.0;
             const bool ok = FitParJohB(&n, in.unit.data(), &xi, &lambda, &mu, &sigma);
             return Answer{double(ok), mu, sigma};
         },
         kCheap},
        {"MeanStDevMM",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // All four outputs are zeroed first, so any output the call leaves alone still
             // compares equal across runs.
             double mean = 0.0, sd = 0.0, max = 0.0, min = 0.0;
             const int32_t code = MeanStDevMM(&n, in.skewed.data(), &mean, &sd, &max, &min);
             return Answer{double(code), mean, sd, max, min};
         },
         kCheap},
        {"EstTriangular",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             // Fixed ends 0 and 1 around the unit sample; only the third point is estimated.
             const double a = 0.0, b = 1.0;
             double c = 0.0;
             const bool ok = EstTriangular(&n, in.unit.data(), &a, &b, &c);
             return Answer{double(ok), c};
         },
         kCheap},
        {"EstWeibull",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double shift = in.skewed[0] - in.c;
             // The tolerance and iteration cap are constants, so repeated runs take the same path.
             const double tol = 1e-10;
             const int32_t maxit = 500;
             double shape = 0.0, scale = 0.0;
             const bool ok = EstWeibull(&n, in.skewed.data(), &shift, &shape, &scale, &tol, &maxit);
             return Answer{double(ok), shape, scale};
         },
         kCheap},
        {"MaxCooke",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // Returns one value computed from the sample alone.
             return Answer{MaxCooke(&n, in.skewed.data())};
         },
         kCheap},
        {"ShiftCooke",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // Reads the same sample as MaxCooke, so the two cases together cover both ways of
             // reading it.
             return Answer{ShiftCooke(&n, in.skewed.data())};
         },
         kCheap},
        // Fits with a location or end points given by the caller.
        {"FitExpCML",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double location = in.skewed[0] - in.c;
             double rate = 0.0;
             // The return value is converted to double and stored ahead of the rate.
             return Answer{double(FitExpCML(&n, in.skewed.data(), &location, &rate)), rate};
         },
         kFit},
        {"FitGamCML",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double location = in.skewed[0] - in.c;
             // The shape is set to 1.0 before the call, not 0.0; the same value goes in on every
             // run, so the answer repeats whether the export reads it or only writes it.
             double shape = 1.0, scale = 0.0;
             return Answer{double(FitGamCML(&n, in.skewed.data(), &location, &shape, &scale)), shape, scale};
         },
         kFit},
        {"FitWeiCML",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double location = in.skewed[0] - in.c;
             // Both outputs start at zero so the answer is fixed even if the fit leaves them
             // untouched.
             double shape = 0.0, rate = 0.0;
             return Answer{double(FitWeiCML(&n, in.skewed.data(), &location, &shape, &rate)), shape, rate};
         },
         kFit},
        {"FitLNCML",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const double shift = in.skewed[0] - in.c;
             double mu = 0.0, sigma = 0.0;
             // The shift uses the same c-below-minimum rule as the other location fits.
             return Answer{double(FitLNCML(&n, in.skewed.data(), &shift, &mu, &sigma)), mu, sigma};
         },
         kFit},
        {"FitTriCML",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             const double lo = 0.0, hi = 1.0;
             double mode = 0.0;
             // With both ends fixed at 0 and 1, only the mode is fitted.
             return Answer{double(FitTriCML(&n, in.unit.data(), &lo, &hi, &mode)), mode};
         },
         kFit},
        {"FitBetCML",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             const double m = 0.0, range = 1.0;
             double alpha = 0.0, beta = 0.0;
             // The lower end 0 and range 1 cover the unit sample.
             return Answer{double(FitBetCML(&n, in.unit.data(), &m, &range, &alpha, &beta)), alpha, beta};
         },
         kFit},
        {"FitParBeta",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.unit.size());
             const double m = 0.0, range = 1.0, tol = 1e-10;
             // The tolerance and try count are constants, so the result depends only on the data.
             const int32_t tries = 100;
             double alpha = 0.0, beta = 0.0;
             const bool ok = FitParBeta(&n, in.unit.data(), &m, &range, &alpha, &beta, &tol, &tries);
             return Answer{double(ok), alpha, beta};
         },
         kFit},
        // Fits of every parameter.
        fitCase("FitExpML", FitExpML, false),
        fitCase("FitExpCvM", FitExpCvM, false),
        fitCase("FitUniCvM", FitUniCvM, true),
        fitCase("FitNorCvM", FitNorCvM, false),
        fitCase("FitGamML", FitGamML, false),
        fitCase("FitGamCvM", FitGamCvM, false),
        fitCase("FitWeiML", FitWeiML, false),
        fitCase("FitWeiCvM", FitWeiCvM, false),
        fitCase("FitTriML", FitTriML, true),
        fitCase("FitTriCvM", FitTriCvM, true),
        fitCase("FitBetML", FitBetML, true),
        fitCase("FitBetCvM", FitBetCvM, true),
        fitCase("FitJBML", FitJBML, true),
        fitCase("FitJBCvM", FitJBCvM, true),
        fitCase("FitLNCvM1", FitLNCvM1, false),
        fitCase("FitLNCvM", FitLNCvM, false),
        fitCase("FitLNML", FitLNML, false),
        fitCase("FitJUCvM", FitJUCvM, false),
        fitCase("FitJUML", FitJUML, false),
        // What a result code means: each input reads a code table the other
        // does not (conjugate gradients, L-BFGS-B).
        {"FitCodeKind",
         [](const Inputs& in) {
             // Variant 0 (x = 0.3) asks about the Johnson SU maximum-likelihood fit and variant 1
             // (x = 1.7) about the lognormal Cramér–von Mises fit, so the two threads query
             // different families and methods at once.
             const int32_t family = in.x < 1.0 ? SIMINPUT_FAMILY_JOHNSON_SU : SIMINPUT_FAMILY_LOGNORMAL;
             const int32_t method = in.x < 1.0 ? SIMINPUT_METHOD_ML : SIMINPUT_METHOD_CVM;
             Answer answer;
             // Eleven codes, each giving a kind and a detail, so each call yields 22 cells.
             for (int32_t code : {1999, 0, -1, -2, -5, -6, -7, -11, -16, -1004, SIMINPUT_RAISED_ERROR}) {
                 // Reset to −1 before each query, so a call that leaves the detail unwritten still
                 // gives a fixed value rather than the last code's detail.
                 int32_t detail = -1;
                 answer.push_back(FitCodeKind(&family, &method, &code, &detail));
                 answer.push_back(detail);
             }
             return answer;
         },
         kCheap},
        // The registry: each input reads other families, fits and names.
        {"Registry",
         [](const Inputs& in) {
             // Variant 0 reads registry indices 0 to 7 and variant 1 reads 7 to 14; index 7 is
             // read by both threads.
             const int32_t first = in.x < 1.0 ? 0 : 7;
             // Matches the 32-byte text buffer, so no name call is told it may write past it.
             const int32_t capacity = 32;
             Answer answer{double(FamilyCount()), double(FitCount())};
             // Records the length and then each character as a double. A negative length adds only
             // the length, because the loop then does not run.
             const auto name = [&](int32_t length, const char* text) {
                 answer.push_back(length);
                 for (int32_t k = 0; k < length; ++k) answer.push_back(text[k]);
             };
             for (int32_t index = first; index < first + 8; ++index) {
                 // Zeroed before each index, so outputs that a failing call leaves unwritten still
                 // compare equal.
                 int32_t family = 0, cells = 0, kind = 0, location = 0, method = 0, minimum = 0, estimated = 0,
                         flags = 0;
                 char text[32];
                 answer.push_back(FamilyInfo(&index, &family, &cells, &kind, &location));
                 answer.insert(answer.end(), {double(cells), double(kind), double(location)});
                 name(FamilyName(&family, text, &capacity), text);
                 // The index of the family's last parameter, cells − 1; a family reporting zero
                 // cells would pass −1.
                 const int32_t last = cells - 1;
                 name(FamilyParameterName(&family, &last, text, &capacity), text);
                 // Fit indices step by three, so variant 0 asks for 0 to 21 and variant 1 for 21
                 // to 42.
                 const int32_t fit = 3 * index;
                 answer.push_back(FitInfo(&fit, &family, &method, &minimum, &estimated, &flags));
                 answer.insert(answer.end(), {double(method), double(minimum), double(estimated), double(flags)});
                 name(FitName(&family, &method, text, &capacity), text);
                 name(MethodName(&method, text, &capacity), text);
             }
             return answer;
         },
         kCheap},
        // The report: each caller makes its own, with a small bootstrap on
        // one thread and the fits on two, reads every row, fit and word,
        // and frees it while the other caller reads its own.
        {"Report",
         [](const Inputs& in) {
             // Only `none` and the null pointer are passed as the last two arguments, and the
             // location is passed as 0.0.
             const int32_t n = static_cast<int32_t>(in.skewed.size()), none = 0;
             const int32_t options[SIMINPUT_REPORT_OPTIONS] = {SIMINPUT_RANK_AIC, 9, 3, 1, SIMINPUT_LOCATION_AUTO,
                                                               SIMINPUT_KIND_CONTINUOUS, SIMINPUT_ROUNDING_FIND, 0};
             const double location = 0.0;
             // Each caller gets its own handle, and every read below goes through it until
             // ReportFree.
             int32_t handle = ReportNew(&n, in.skewed.data(), options, &location, &none, nullptr);
             int32_t sample[SIMINPUT_SAMPLE_COUNTS];
             double facts[SIMINPUT_SAMPLE_VALUES];
             // The row count returned here drives the loop below; a count of zero or less reads no
             // rows.
             const int32_t rows = ReportSample(&handle, sample, facts);
             Answer answer(facts, facts + SIMINPUT_SAMPLE_VALUES);
             char text[4096];
             const int32_t capacity = sizeof text;
             for (int32_t r = 0; r < rows; ++r) {
                 int32_t counts[SIMINPUT_ROW_COUNTS];
                 double values[SIMINPUT_ROW_VALUES];
                 answer.push_back(ReportRow(&handle, &r, counts, values));
                 answer.insert(answer.end(), counts, counts + SIMINPUT_ROW_COUNTS);
                 answer.insert(answer.end(), values, values + SIMINPUT_ROW_VALUES);
                 // The row's own fit count bounds this inner loop, so the number of fits read
                 // depends on what the report produced.
                 for (int32_t k = 0; k < counts[SIMINPUT_ROW_FITS]; ++k) {
                     int32_t fitCounts[SIMINPUT_ROWFIT_COUNTS];
                     double fitValues[SIMINPUT_ROWFIT_VALUES];
                     answer.push_back(ReportRowFit(&handle, &r, &k, fitCounts, fitValues));
                     answer.insert(answer.end(), fitValues, fitValues + SIMINPUT_ROWFIT_VALUES);
                     answer.push_back(ReportFitVerdict(&handle, &r, &k, text, &capacity));
                 }
                 // A zero-filled vector, so cells the call does not write are still repeatable.
                 // Its room is counts[SIMINPUT_ROW_REPLICATES], and the whole vector goes into the
                 // answer.
                 std::vector<double> sets(4 * std::size_t(counts[SIMINPUT_ROW_REPLICATES]) + 4);
                 const int32_t room = counts[SIMINPUT_ROW_REPLICATES];
                 answer.push_back(ReportParameterSets(&handle, &r, &room, sets.data()));
                 answer.insert(answer.end(), sets.begin(), sets.end());
             }
             int32_t chosen = 0, rejected = 0;
             double distance = 0.0;
             answer.push_back(ReportRecommendation(&handle, &chosen, &rejected, &distance));
             answer.insert(answer.end(), {double(chosen), double(rejected), distance});
             const int32_t length = ReportRecommendationText(&handle, text, &capacity);
             // Clamping at zero keeps the insert range from running backwards when the call
             // returns a negative length.
             answer.insert(answer.end(), text, text + std::max(length, 0));
             // Freeing is part of the answer, so a free that fails under contention shows as a
             // mismatch.
             answer.push_back(ReportFree(&handle));
             return answer;
         },
         2},
        // Maximum spacing, the smallest extreme value and the edge of a fit.
        fitCase("FitGamMSP", FitGamMSP, false),
        fitCase("FitWeiMSP", FitWeiMSP, false),
        fitCase("FitLNMSP", FitLNMSP, false),
        fitCase("FitBetMSP", FitBetMSP, true),
        fitCase("FitSevML", FitSevML, false),
        {"FitLimit",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             const int32_t family = SIMINPUT_FAMILY_BETA, method = SIMINPUT_METHOD_ML;
             double params[4] = {0.0, 0.0, 0.0, 0.0}, limit[3] = {0.0, 0.0, 0.0};
             // The beta fit runs on the skewed sample, and its return code is not kept; its four
             // parameters feed FitLimit and are recorded afterwards.
             FitBetML(&n, in.skewed.data(), &params[0], &params[1], &params[2], &params[3]);
             const int32_t code = FitLimit(&family, &method, &n, in.skewed.data(), params, limit);
             return Answer{double(code), limit[0], limit[1], limit[2], params[0], params[1], params[2], params[3]};
         },
         kFit},
        // Poisson tables (built without a draw).
        {"SetPois",
         [](const Inputs& in) {
             // Four times a: 10 for variant 0 and 3.2 for variant 1.
             const double lambda = in.a * 4.0;
             const int32_t n = 30;
             // Every table has n + 1 cells, and the answer reads only cells 1 to n, so cell 0
             // never affects the comparison.
             std::vector<double> Q(n + 1, 0.0), prob(n + 1, 0.0);
             std::vector<int32_t> alias(n + 1, 0), small(n + 1, 0), large(n + 1, 0);
             double total = 0.0, last = 0.0;
             const bool ok = SetPois(&lambda, &n, Q.data(), alias.data(), &total, &last, prob.data(), small.data(),
                                     large.data());
             Answer answer{double(ok), total, last};
             for (int32_t i = 1; i <= n; ++i) answer.insert(answer.end(), {Q[i], double(alias[i]), prob[i]});
             return answer;
         },
         kCheap},
        // Sequencing and location.
        {"sortdll",
         [](const Inputs& in) {
             // The reversed unit sample with every third value mirrored to 1 − v, so the input is
             // neither ascending nor descending and the sort has real work to do.
             std::vector<double> values(in.unit.rbegin(), in.unit.rend());
             for (std::size_t i = 0; i < values.size(); i += 3) values[i] = 1.0 - values[i];
             std::vector<int32_t> perm(values.size());
             // The index array starts as the identity, so the sorted result shows where each value
             // came from.
             for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int32_t>(i);
             // Both ends are inclusive: 0 to size − 1 covers every value.
             const int32_t lo = 0, hi = static_cast<int32_t>(values.size()) - 1;
             sortdll(values.data(), &lo, &hi, perm.data());
             Answer answer(values);
             for (int32_t p : perm) answer.push_back(p);
             return answer;
         },
         kCheap},
        {"CoCr",
         [](const Inputs& in) {
             // Only the first 12 values of each sample are passed; the output starts at −1, so any
             // cell left unwritten is visible and repeatable.
             const int32_t n = 12;
             std::vector<int32_t> seq(n, -1);
             CoCr(&n, in.skewed.data(), in.unit.data(), seq.data());
             return Answer(seq.begin(), seq.end());
         },
         kCheap},
        {"CoSoHo",
         [](const Inputs& in) {
             const int32_t n = 12;
             std::vector<int32_t> seq(n);
             for (int32_t i = 0; i < n; ++i) seq[i] = i;
             // The third array starts at unit + 12, and with at least 35 unit values it still has
             // 23 left, more than the 12 read.
             CoSoHo(&n, in.unit.data(), in.skewed.data(), in.unit.data() + n, seq.data());
             return Answer(seq.begin(), seq.end());
         },
         kCheap},
        {"atrad",
         [](const Inputs& in) {
             // A quarter of the skewed sample's length, rounded down: 10 for variant 0 and 8 for
             // variant 1. The unit array at unit + n still has enough values left.
             const int32_t n = static_cast<int32_t>(in.skewed.size()) / 4;
             std::vector<int32_t> sequence(n + 1, -1);
             atrad(&n, in.skewed.data(), in.unit.data(), in.unit.data() + n, sequence.data());
             // Cell 0 of the n + 1 cells is left out of the answer; only cells 1 to n are
             // compared.
             return Answer(sequence.begin() + 1, sequence.end());
         },
         kCheap},
        {"EstSec",
         [](const Inputs& in) {
             const int32_t n = 10;
             std::vector<int32_t> sequence(n);
             // Because 7 and 10 have no common factor, (7p + 3) mod 10 is a permutation of 0 to 9:
             // 3, 0, 7, 4, 1, 8, 5, 2, 9, 6.
             for (int32_t p = 0; p < n; ++p) sequence[p] = (p * 7 + 3) % n;
             std::vector<double> lateness(n), tardiness(n), completion(n);
             double stats[7] = {0, 0, 0, 0, 0, 0, 0};
             // The second argument is null, and the seven scalar outputs land in consecutive cells
             // of stats.
             EstSec(&n, nullptr, sequence.data(), in.skewed.data(), lateness.data(), &stats[0], tardiness.data(),
                    &stats[1], &stats[2], &stats[3], in.unit.data(), completion.data(), &stats[4], &stats[5],
                    &stats[6]);
             Answer answer(stats, stats + 7);
             for (int32_t p = 0; p < n; ++p) answer.insert(answer.end(), {lateness[p], tardiness[p], completion[p]});
             return answer;
         },
         kCheap},
        {"costoloc",
         [](const Inputs& in) {
             const int32_t n = 20;
             std::vector<double> distances(n + 1), costs(n + 1);
             // The two unit-sample arrays start at offsets 0 and 5, so each caller's unit sample
             // must hold at least 25 values; both have 35 or more.
             const double total = costoloc(&n, in.skewed.data(), in.unit.data(), in.unit.data() + 5,
                                           distances.data(), costs.data(), &in.a, &in.x);
             Answer answer{total};
             answer.insert(answer.end(), distances.begin(), distances.end());
             answer.insert(answer.end(), costs.begin(), costs.end());
             return answer;
         },
         kCheap},
        {"Weisfeld",
         [](const Inputs& in) {
             const int32_t n = 20, steps = 50;
             double x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
             // Runs a fixed 50 steps over 20 points, reading the unit sample from offsets 0 and 5.
             const bool ok = Weisfeld(&n, &steps, &x, &y, in.skewed.data(), in.unit.data(), in.unit.data() + 5,
                                      &dx, &dy);
             return Answer{double(ok), x, y, dx, dy};
         },
         kCheap},
        // Counts, the empirical law and arrival rates: counts and event times
        // made from the skewed sample.
        {"DiscreteFitsAndTests",
         [](const Inputs& in) {
             std::vector<int32_t> x;
             for (std::size_t i = 0; i < in.skewed.size(); ++i)
                 x.push_back(static_cast<int32_t>(std::fabs(in.skewed[i]) * 4.0) + static_cast<int32_t>(i % 3));
             const int32_t n = static_cast<int32_t>(x.size()), trials = 80, value = 3;
             double params[2] = {0.0, 0.0}, statistic = 0.0, pvalue = 0.0;
             int32_t degrees = 0;
             // params is reused: each one-parameter fit overwrites cell 0, and its value is
             // recorded straight after.
             Answer answer{double(FitPoisson(&n, x.data(), &params[0])), params[0]};
             answer.push_back(FitGeometric(&n, x.data(), &params[0]));
             answer.push_back(params[0]);
             answer.push_back(FitBinomial(&n, x.data(), &trials, &params[0]));
             answer.push_back(params[0]);
             // The negative binomial fit writes both cells, and those values feed the pmf, the
             // log-likelihood and the chi-square test below, so this call must come before them.
             answer.push_back(FitNegBinomial(&n, x.data(), &params[0], &params[1]));
             const int32_t family = SIMINPUT_FAMILY_NEG_BINOMIAL;
             answer.insert(answer.end(), {params[0], params[1], PmfDiscrete(&family, params, &value),
                                          LLDiscrete(&family, params, &n, x.data())});
             answer.push_back(ChiSquareGof(&family, params, &n, x.data(), &statistic, &degrees, &pvalue));
             answer.insert(answer.end(), {statistic, double(degrees), pvalue});
             return answer;
         },
         kFit},
        {"EmpiricalCdf",
         [](const Inputs& in) {
             const int32_t n = static_cast<int32_t>(in.skewed.size());
             // The empirical distribution is evaluated at two of the variant's scalars.
             return Answer{EmpiricalCdf(&in.x, &n, in.skewed.data()), EmpiricalCdf(&in.a, &n, in.skewed.data())};
         },
         kCheap},
        {"NhppRateAndTest",
         [](const Inputs& in) {
             std::vector<double> times;
             double t = 0.0;
             // Event times are running sums of |v| + 0.01, so every gap is at least 0.01 and the
             // times strictly increase even where v is 0.
             for (double v : in.skewed) times.push_back(t += std::fabs(v) + 0.01);
             const int32_t n = static_cast<int32_t>(times.size()), bins = 4;
             // Ten times a: a cycle of 25 for variant 0 and 8 for variant 1, cut into 4 bins.
             const double cycle = 10.0 * in.a;
             std::vector<double> rates(bins), lower(bins), upper(bins), results(SIMINPUT_NHPP_TEST_CELLS);
             Answer answer{double(NhppRate(&n, times.data(), &cycle, &bins, rates.data(), lower.data(), upper.data())),
                           double(NhppTest(&n, times.data(), &cycle, &bins, results.data()))};
             // All four output vectors are appended in a fixed order: rates, lower, upper, then
             // the test cells.
             for (const auto* cells : {&rates, &lower, &upper, &results})
                 answer.insert(answer.end(), cells->begin(), cells->end());
             return answer;
         },
         kFit},
        // The family interface.
        {"FitDist",
         [](const Inputs& in) {
             Answer answer;
             // Each triple is family, method and sample index (0 skewed, 1 unit, 2 counts), so
             // eleven fits give 55 cells.
             const int32_t pairs[][3] = {{SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 0},
                                         {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CVM, 0},
                                         {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_ML, 0},
                                         {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, 0},
                                         {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_ML, 1},
                                         {SIMINPUT_FAMILY_JOHNSON_SB, SIMINPUT_METHOD_CVM, 1},
                                         {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_SPACING, 0},
                                         {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML, 0},
                                         {SIMINPUT_FAMILY_POISSON, SIMINPUT_METHOD_ML, 2},
                                         {SIMINPUT_FAMILY_NEG_BINOMIAL, SIMINPUT_METHOD_ML, 2},
                                         {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_ML, 2}};
             const std::vector<double> counts = countsOf(in);
             const std::vector<double>* samples[] = {&in.skewed, &in.unit, &counts};
             // Each fit starts from a zeroed parameter array, so cells a family does not use stay
             // 0.0.
             for (const auto& pair : pairs) {
                 const std::vector<double>& x = *samples[pair[2]];
                 const int32_t n = static_cast<int32_t>(x.size());
                 double p[4] = {0.0, 0.0, 0.0, 0.0};
                 answer.push_back(FitDist(&pair[0], &pair[1], &n, x.data(), p));
                 answer.insert(answer.end(), p, p + 4);
             }
             return answer;
         },
         kFit},
        familyLawCase("CdfDist", CdfDist, false),
        familyLawCase("SurvivalDist", SurvivalDist, false),
        familyLawCase("PdfDist", PdfDist, false),
        familyLawCase("LogPdfDist", LogPdfDist, false),
        familyLawCase("QuantileDist", QuantileDist, true),
        {"GofStats",
         [](const Inputs& in) {
             Answer answer;
             const std::vector<double> counts = countsOf(in);
             for (const FamilyParameters& law : familyParameters(in)) {
                 // Beta laws take the unit sample; every family whose constant is at or above
                 // SIMINPUT_FAMILY_POISSON takes the counts; the rest take the skewed sample.
                 const std::vector<double>* sample = law.family == SIMINPUT_FAMILY_BETA ? &in.unit : &in.skewed;
                 if (law.family >= SIMINPUT_FAMILY_POISSON) sample = &counts;
                 const std::vector<double>& x = *sample;
                 const int32_t n = static_cast<int32_t>(x.size());
                 double stats[3] = {0.0, 0.0, 0.0};
                 answer.push_back(GofStats(&law.family, law.p.data(), &n, x.data(), stats));
                 answer.insert(answer.end(), stats, stats + 3);
             }
             return answer;
         },
         kCheap / 10},
        // Each thread on a stream of its own.
        {"DrawDist",
         [](const Inputs& in) {
             // Seeds of 300 and 1700 give each thread its own stream; the stream is made and freed
             // within the call, so repeated calls start from the same state.
             const int32_t seed = static_cast<int32_t>(1000 * in.x), substream = 2, count = 50;
             int32_t stream = StreamNew(&seed, &substream);
             Answer answer;
             // Every family draws 50 values in turn from the same stream, so the order of
             // familyParameters fixes which draws each family gets.
             for (const FamilyParameters& law : familyParameters(in)) {
                 std::vector<double> out(count);
                 answer.push_back(DrawDist(&stream, &law.family, law.p.data(), &count, out.data()));
                 answer.insert(answer.end(), out.begin(), out.end());
             }
             StreamFree(&stream);
             return answer;
         },
         kCheap / 10},
        {"GofBootstrap",
         [](const Inputs& in) {
             const int32_t method = SIMINPUT_METHOD_ML;
             const int32_t n = static_cast<int32_t>(in.skewed.size()), replicates = 12, threads = 2;
             // Seeds of 250 and 80; each bootstrap also runs on two threads of its own, so this
             // case overlaps four threads in all.
             const int32_t seed = static_cast<int32_t>(100 * in.a);
             const std::vector<double> counts = countsOf(in);
             Answer answer;
             for (const int32_t family : {SIMINPUT_FAMILY_GAMMA, SIMINPUT_FAMILY_POISSON}) {
                 // The counts have as many values as the skewed sample, so the same n serves both
                 // families.
                 const std::vector<double>& x = family == SIMINPUT_FAMILY_POISSON ? counts : in.skewed;
                 double p[4] = {0.0, 0.0, 0.0, 0.0};
                 // The fit's return code is not kept; its parameters are the ones the bootstrap
                 // resamples from.
                 FitDist(&family, &method, &n, x.data(), p);
                 double pvalues[3] = {0, 0, 0}, se[4] = {0, 0, 0, 0}, lower[4] = {0, 0, 0, 0}, upper[4] = {0, 0, 0, 0};
                 const int32_t code = GofBootstrap(&family, &method, &n, x.data(), p, &replicates, &seed, &threads,
                                                   pvalues, se, lower, upper);
                 answer.push_back(double(code));
                 answer.insert(answer.end(), pvalues, pvalues + 3);
                 // Only the first three cells of each four-cell interval array are recorded.
                 for (const double* a : {se, lower, upper}) answer.insert(answer.end(), a, a + 3);
             }
             return answer;
         },
         kFit / 4},
    };
    return table;
}

// Compares bit patterns rather than values, so a NaN matches the same NaN and −0.0 differs from
// 0.0. The size test comes first so memcmp never reads past the shorter vector.
bool sameBits(const Answer& a, const Answer& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Runs `work(thread)` on two threads released together; returns when both end.
void onTwoThreads(const std::function<void(int)>& work) {
    // Shared by both threads: each adds one on arrival.
    std::atomic<int> ready{0};
    auto body = [&](int thread) {
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        work(thread);
    };
    // The lambda captures by reference, and both joins happen before this function returns, so the
    // counter and `work` outlive both threads.
    std::thread first(body, 0), second(body, 1);
    first.join();
    second.join();
}

class ConcurrencyTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConcurrencyTest, TwoThreadsGetTheSerialAnswers) {
    const Case& c = GetParam();
    // The reference answers come from a lone caller on the main thread, before any second thread
    // exists.
    const Answer serial[2] = {c.call(inputs(0)), c.call(inputs(1))};
    // If the two inputs gave the same bits, a thread that got the other caller's answer would pass
    // unnoticed, so the test stops here.
    ASSERT_FALSE(sameBits(serial[0], serial[1])) << "the two inputs must give different answers";
    // One counter per thread; atomic increments keep the counts exact while both threads run.
    std::atomic<int> mismatches[2] = {0, 0};
    onTwoThreads([&](int thread) {
        for (int i = 0; i < c.repetitions; ++i) {
            // Every repetition compares a fresh answer against that thread's own serial answer.
            if (!sameBits(c.call(inputs(thread)), serial[thread])) mismatches[thread].fetch_add(1);
        }
    });
    EXPECT_EQ(mismatches[0].load(), 0) << c.name << " on the first input";
    EXPECT_EQ(mismatches[1].load(), 0) << c.name << " on the second input";
}

// The name generator turns each Case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Exports, ConcurrencyTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The whole table on both threads, one forwards and one backwards, so that
// every pair of exports overlaps somewhere (the estimators and fits with
// nested root searches among them).
TEST(ConcurrencyMixed, DifferentExportsOverlap) {
    // A single table built once serves both threads.
    const std::vector<Case> table = cases();
    std::vector<Answer> serial[2];
    for (int variant = 0; variant < 2; ++variant) {
        // Serial answers for both variants come first, in table order, so serial[v][i] matches
        // table[i].
        for (const Case& c : table) serial[variant].push_back(c.call(inputs(variant)));
    }
    // Each thread writes only its own list, and the lists are read only after both joins, so plain
    // vectors suffice.
    std::vector<std::string> wrong[2];
    onTwoThreads([&](int thread) {
        const std::size_t count = table.size();
        for (int round = 0; round < 2; ++round) {
            for (std::size_t k = 0; k < count; ++k) {
                // Thread 0 walks the table forwards and thread 1 backwards; each covers every
                // entry twice.
                const std::size_t i = thread == 0 ? k : count - 1 - k;
                if (!sameBits(table[i].call(inputs(thread)), serial[thread][i])) wrong[thread].push_back(table[i].name);
            }
        }
    });
    EXPECT_TRUE(wrong[0].empty()) << ::testing::PrintToString(wrong[0]);
    EXPECT_TRUE(wrong[1].empty()) << ::testing::PrintToString(wrong[1]);
}

// ---- Streams -------------------------------------------------------------------
// Each thread makes its own stream, fills from it (the gamma and beta fills
// with shapes of their own, which the per-thread gamma constants must keep
// apart), jumps it, saves its state and frees it, over and over: every round
// must give the answer of a lone caller.  Handles made and freed on both
// threads at once never collide.

Answer streamRound(int variant) {
    // Seeds and substreams differ between the variants (17 and 29, substreams 0 and 1), so the two
    // threads' streams start from different states.
    const int32_t seed = variant == 0 ? 17 : 29, substream = variant, count = 2000, one = 1;
    const double shape = variant == 0 ? 2.5 : 0.3, scale = 1.5, a = 0.7 + variant, b = 3, mu = variant, sigma = 2;
    const int32_t stream = StreamNew(&seed, &substream);
    // Only whether the handle is valid is recorded, not its number, since concurrent allocation
    // can hand the two threads different handle numbers from one round to the next.
    Answer answer{double(stream >= 1)};
    std::vector<double> out(count);
    // Records a fill's returned count and then the whole buffer. The buffer is reused, so cells a
    // fill does not reach keep the previous fill's values, which still repeat from run to run.
    auto keep = [&](int32_t written) {
        answer.push_back(written);
        answer.insert(answer.end(), out.begin(), out.end());
    };
    // The order of the fills matters: each continues the same stream where the last one stopped.
    keep(GammMTFill(&stream, &count, out.data(), &shape, &scale));
    keep(BetaMTFill(&stream, &count, out.data(), &a, &b));
    keep(NormMTFill(&stream, &count, out.data(), &mu, &sigma));
    // The jump sits between the normal and uniform fills, so a lost jump changes the uniform draws
    // and the saved state.
    answer.push_back(StreamJump(&stream, &one));
    keep(RanMTFill(&stream, &count, out.data()));
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS);
    // The saved state words are compared in full, so any shared write that disturbed the stream
    // shows here.
    answer.push_back(StreamSave(&stream, state.data()));
    answer.insert(answer.end(), state.begin(), state.end());
    answer.push_back(StreamFree(&stream));
    return answer;
}

TEST(ConcurrencyStreams, TwoThreadsOnTwoStreamsGetTheirSerialAnswers) {
    const Answer serial[2] = {streamRound(0), streamRound(1)};
    ASSERT_FALSE(sameBits(serial[0], serial[1]));
    std::atomic<int> mismatches[2] = {0, 0};
    onTwoThreads([&](int thread) {
        // Eight full rounds per thread, each making, filling, jumping, saving and freeing its own
        // stream.
        for (int round = 0; round < 8; ++round) {
            if (!sameBits(streamRound(thread), serial[thread])) mismatches[thread].fetch_add(1);
        }
    });
    EXPECT_EQ(mismatches[0].load(), 0);
    EXPECT_EQ(mismatches[1].load(), 0);
}

TEST(ConcurrencyStreams, HandlesMadeAndFreedOnTwoThreadsNeverCollide) {
    std::vector<int32_t> made[2];
    std::atomic<int> wrong{0};
    onTwoThreads([&](int thread) {
        // The seeds differ by thread, and both use substream 0.
        const int32_t seed = 123 + thread, zero = 0, one = 1;
        for (int i = 0; i < 300; ++i) {
            const int32_t stream = StreamNew(&seed, &zero);
            double u = 0;
            // A handle below 1, or a one-value fill that does not report one value written, counts
            // as wrong.
            if (stream < 1 || RanMTFill(&stream, &one, &u) != 1) wrong.fetch_add(1);
            // Every handle is recorded, freed ones included.
            made[thread].push_back(stream);
            // Even-numbered handles are freed at once and odd ones kept, so frees and new
            // allocations interleave while live handles pile up.
            if (i % 2 == 0 && !StreamFree(&stream)) wrong.fetch_add(1);
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    std::vector<int32_t> all = made[0];
    all.insert(all.end(), made[1].begin(), made[1].end());
    // Sorting all 600 recorded handles puts any duplicate next to its twin. Since freed handles
    // are included, the check requires that no number is handed out twice during the test, even
    // after it is freed.
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "a handle was given out twice";
    for (int thread = 0; thread < 2; ++thread) {
        // The odd-numbered handles are freed here on the main thread, and each free must succeed.
        for (std::size_t i = 1; i < made[thread].size(); i += 2) EXPECT_TRUE(StreamFree(&made[thread][i]));
    }
}

// ---- Arrivals on streams ------------------------------------------------------------
// The empirical and arrival fills, each thread on a stream of its own, give a
// lone caller's answer every round.

Answer arrivalRound(int variant) {
    // Seeds of 41 and 43 on substream 0, with a five-value sample for the empirical fill and three
    // rate bins for the arrival fill.
    const int32_t seed = variant == 0 ? 41 : 43, zero = 0, count = 3000, n = 5, bins = 3;
    const double sample[5] = {0.5, 1.0 + variant, 2.5, 4.0, 9.0};
    // The middle bin's rate is zero, and variant 1 also moves the start time to 0.25 and raises
    // the last rate to 6.
    const double rates[3] = {2.0, 0.0, 5.0 + variant}, cycle = 6.0, start = 0.25 * variant, horizon = 600.0;
    const int32_t stream = StreamNew(&seed, &zero);
    std::vector<double> out(count);
    // The returned count and then all 3000 output cells are recorded.
    Answer answer{double(EmpiricalMTFill(&stream, &count, out.data(), &n, sample))};
    answer.insert(answer.end(), out.begin(), out.end());
    // Passed by non-const pointer; as a local reset to the full buffer size, it starts at 3000 in
    // every round.
    int32_t capacity = count;
    // The arrival fill reuses the buffer, so cells past its returned count keep the empirical
    // fill's values, which still repeat across rounds.
    answer.push_back(NhppMTFill(&stream, &bins, rates, &cycle, &start, &horizon, &capacity, out.data()));
    answer.insert(answer.end(), out.begin(), out.end());
    StreamFree(&stream);
    return answer;
}

TEST(ConcurrencyArrivals, TwoThreadsOnTwoStreamsGetTheirSerialAnswers) {
    const Answer serial[2] = {arrivalRound(0), arrivalRound(1)};
    ASSERT_FALSE(sameBits(serial[0], serial[1]));
    std::atomic<int> mismatches[2] = {0, 0};
    onTwoThreads([&](int thread) {
        // Eight rounds per thread, each on a fresh stream that is freed at the end of the round.
        for (int round = 0; round < 8; ++round) {
            if (!sameBits(arrivalRound(thread), serial[thread])) mismatches[thread].fetch_add(1);
        }
    });
    EXPECT_EQ(mismatches[0].load(), 0);
    EXPECT_EQ(mismatches[1].load(), 0);
}

}  // namespace
}  // namespace siminput::hardening
