// The calls whose results the baseline table holds: every fit, estimator,
// distribution and density function, goodness-of-fit and log-likelihood
// export of the built library, called as a host calls it, over a fixed table
// of samples and argument points.  The recorder and the test share this list,
// so a recorded entry and the call that checks it are the same code.
#ifndef SIMINPUT_TESTS_REGRESSION_BASELINE_PROBES_H
#define SIMINPUT_TESTS_REGRESSION_BASELINE_PROBES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "regression/baseline_record.h"
#include "siminput.h"
#include "support/library.h"

namespace siminput {
namespace baseline {

// ---- Samples ---------------------------------------------------------------
// The samples are stored in the table; this rule made them.  A 64-bit linear
// congruential generator (Knuth's MMIX constants) gives the uniforms, and
// explicit transforms give each family: inverse distribution functions,
// Box-Muller normals, sums of exponentials, order statistics of uniforms.

class Uniforms {
public:
    // Multiplying the seed by an odd constant and adding 1 is a one-to-one map on 64-bit values,
    // so distinct seeds always start distinct streams; seed 0 starts at state 1.
    explicit Uniforms(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // A uniform in the open interval (0, 1): the top 53 bits of the state,
    // centred in their cell.
    double next() {
        // Unsigned arithmetic wraps modulo 2^64, and the generator relies on that wrap. The
        // increment is odd and the multiplier minus 1 is divisible by 4, so the state visits every
        // 64-bit value before repeating.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // Shifting by 11 keeps 53 bits, an integer from 0 to 2^53 - 1; adding 0.5 and scaling by
        // 2^-53 maps it into [2^-54, 1 - 2^-54]. The result is never 0 or 1, so the logarithms
        // taken by the callers below stay finite.
        return (static_cast<double>(state_ >> 11) + 0.5) * 0x1p-53;
    }
    // Because next() is strictly inside (0, 1), the result is always finite and strictly positive:
    // a unit-mean exponential.
    double exponential() { return -std::log(next()); }
    // The two draws are taken in separate statements so their order is fixed. In a single
    // expression the order of the two next() calls would be unspecified. Only the cosine half of
    // the pair is used, so each normal consumes two uniforms.
    double normal() {
        const double r = std::sqrt(-2.0 * std::log(next()));
        return r * std::cos(6.283185307179586 * next());
    }
    // The k-th smallest of m uniforms: beta(k, m + 1 - k).
    double orderStatistic(int k, int m) {
        // Each value consumes m uniforms, and the caller must keep 1 <= k <= m. For example,
        // orderStatistic(2, 6) sorts six draws and returns the second smallest.
        std::vector<double> u(static_cast<size_t>(m));
        for (double& v : u) v = next();
        std::sort(u.begin(), u.end());
        return u[static_cast<size_t>(k - 1)];
    }

private:
    // The state is the whole generator: the seed alone fixes every later value.
    uint64_t state_;
};

// The name becomes the prefix of each sample name. The draw maps the shared uniform stream to one
// value of the family.
struct SampleShape {
    const char* name;
    std::function<double(Uniforms&)> draw;
};

// generateSamples numbers the seeds by position in this list and then by size. Inserting or
// reordering a shape therefore changes the seeds, and so the draws, of every shape after it.
inline std::vector<SampleShape> sampleShapes() {
    return {
        {"exponential", [](Uniforms& u) { return 2.0 + 3.0 * u.exponential(); }},
        {"uniform", [](Uniforms& u) { return 5.0 + 4.0 * u.next(); }},
        {"normal", [](Uniforms& u) { return 10.0 + 2.0 * u.normal(); }},
        {"gamma2", [](Uniforms& u) { return 1.0 + 1.5 * (u.exponential() + u.exponential()); }},
        // Shape 1/2: piled up against the location, long right tail.
        {"gamma-half",
         [](Uniforms& u) {
             // The square of a standard normal is chi-square with one degree of freedom, which is
             // a gamma with shape 1/2 and scale 2; the value is then shifted to start at 3.
             const double z = u.normal();
             return 3.0 + z * z;
         }},
        {"weibull", [](Uniforms& u) { return 0.5 + 2.0 * std::pow(u.exponential(), 1.0 / 1.8); }},
        {"triangular",
         [](Uniforms& u) {
             // minimum 1, maximum 7, mode 2.5
             const double p = u.next();
             // The cut is the distribution function at the mode: (2.5 - 1) / (7 - 1) = 0.25.
             const double cut = 1.5 / 6.0;
             // This is the inverse distribution function with one branch on each side of the mode.
             // At p = 0.25 the left branch gives 1 + sqrt(2.25) = 2.5 and the right branch gives 7
             // - sqrt(20.25) = 2.5, so the branches meet at the mode.
             return p < cut ? 1.0 + std::sqrt(p * 6.0 * 1.5) : 7.0 - std::sqrt((1.0 - p) * 6.0 * 4.5);
         }},
        {"beta25", [](Uniforms& u) { return 2.0 + 3.0 * u.orderStatistic(2, 6); }},
        // Left-skewed, bounded.
        {"beta52", [](Uniforms& u) { return 2.0 + 3.0 * u.orderStatistic(5, 6); }},
        {"johnson-sb", [](Uniforms& u) { return 1.0 + 4.0 / (1.0 + std::exp(-(0.3 + 0.7 * u.normal()))); }},
        {"lognormal", [](Uniforms& u) { return 1.0 + std::exp(0.5 + 0.8 * u.normal()); }},
        {"johnson-su", [](Uniforms& u) { return 3.0 + 2.0 * std::sinh(-0.5 + 0.6 * u.normal()); }},
        // Left-skewed, unbounded below: a reflected lognormal.
        {"reflected-lognormal", [](Uniforms& u) { return 20.0 - std::exp(0.5 + 0.6 * u.normal()); }},
        // Long-tailed: Pareto with tail index 1.5 (infinite variance).
        {"pareto", [](Uniforms& u) { return std::pow(u.next(), -1.0 / 1.5); }},
        // Ties: a gamma sample rounded to halves.
        {"gamma2-halves",
         [](Uniforms& u) { return std::round(2.0 * (1.0 + 1.5 * (u.exponential() + u.exponential()))) / 2.0; }},
    };
}

// Every shape is drawn at each of these three sizes, in this order, and the order feeds the seed
// numbering in generateSamples.
constexpr int32_t kSampleSizes[] = {7, 50, 400};
// This equals the largest size. The tests "n < kLargeSample" below use it to keep the largest
// samples out of the sanitizer run and out of the Johnson SU fits.
constexpr int32_t kLargeSample = 400;

// The samples whose fits the sanitizer build checks too (it runs the fits
// tens to hundreds of times slower): the degenerate ones and small ones of
// several families.
inline bool inSanitizerRun(const std::string& sampleName) {
    // Names must match exactly: shape name, a hyphen and the size, or one of the two degenerate
    // names that generateSamples appends.
    for (const char* name : {"exponential-7", "exponential-50", "uniform-7", "normal-50", "gamma2-7", "gamma-half-50",
                             "beta25-7", "lognormal-7", "gamma2-halves-7", "constant-7", "pair"}) {
        if (sampleName == name) return true;
    }
    return false;
}

// x holds the sample in ascending order. The probes keep raw pointers into this vector, so a
// Sample must outlive every probe built from it.
struct Sample {
    std::string name;
    std::vector<double> x;
};

// Every shape at every size, sorted ascending, then two degenerate samples.
inline std::vector<Sample> generateSamples() {
    // The seed is incremented before each use, so the first sample gets seed 1 and each
    // shape-and-size pair gets its own generator. Two sizes of one shape therefore share no draws.
    std::vector<Sample> samples;
    uint64_t seed = 0;
    for (const SampleShape& shape : sampleShapes()) {
        for (int32_t n : kSampleSizes) {
            Uniforms u(++seed);
            Sample s{std::string(shape.name) + "-" + std::to_string(n), {}};
            for (int32_t i = 0; i < n; ++i) s.x.push_back(shape.draw(u));
            // Sorting is needed here because summarise takes front and back as the minimum and
            // maximum, and cvmStatistic pairs the i-th value with the i-th plotting position.
            std::sort(s.x.begin(), s.x.end());
            samples.push_back(std::move(s));
        }
    }
    // The constant sample has range 0. Every padding derived from it is 0 as well, which drives
    // the degenerate branches below.
    samples.push_back({"constant-7", std::vector<double>(7, 4.25)});
    // Two points, the smallest sample: summarise gives mean 2, range 2, pad 0.1 and standard
    // deviation sqrt(2).
    samples.push_back({"pair", {1.0, 3.0}});
    return samples;
}

// ---- Probes ----------------------------------------------------------------

enum class Group { DistributionFunctions, GoodnessOfFit, LogLikelihoods, Estimators, Fits };

// What one call gave: its result code (kNoCode for a double result; 0 or 1
// for a bool) and the values it returned or wrote, in a fixed order.
struct Outcome {
    // This stays kNoCode unless the call returns an int32 code or a bool, so double results and
    // coded results can be told apart.
    int32_t code = kNoCode;
    std::vector<double> values;
};

// The label, together with the export name, identifies the call and its arguments. The run closure
// holds copies of all its arguments, so it can be called later and more than once.
struct Probe {
    Group group;
    std::string exportName;
    std::string label;
    bool sanitized;  // checked in the sanitizer build too
    std::function<Outcome()> run;
    // The fitted sample, for the CvM statistic of the fits whose parameters
    // may change; null for the other calls.
    const std::vector<double>* sample = nullptr;
};

// The export `name` as a pointer to Signature; a missing name ends the run.
template <class Signature>
Signature* exportNamed(const char* name) {
    // The symbol is looked up in the built library by its export name and cast to the declared
    // signature.
    Signature* symbol = testlib::exported<Signature>(name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "the library does not export %s\n", name);
        // Aborting here means a probe is never built around a null function pointer.
        std::abort();
    }
    return symbol;
}

// The value written into every output cell before a call, so that "nothing
// written" is recorded as well.
constexpr double kUnwritten = -0x1.5555p+99;

// The format with each % replaced by the next value, printed so that it reads
// back to the same double.
inline std::string formatted(const char* format, std::initializer_list<double> values) {
    // Each value consumes the next % in the format, and the text after the last consumed % is
    // appended unchanged. The format must hold at least as many % marks as there are values.
    std::string out;
    const char* f = format;
    char piece[64];
    for (double v : values) {
        const char* mark = std::strchr(f, '%');
        out.append(f, static_cast<size_t>(mark - f));
        // Printing with 17 significant digits reads back to the same double. For example,
        // formatted("x=% a=%", {0.5, 2.0}) gives "x=0.5 a=2".
        std::snprintf(piece, sizeof piece, "%.17g", v);
        out += piece;
        f = mark + 1;
    }
    return out + f;
}

// These three helpers fix the code for each kind of result: none for a double, the returned int32
// for coded exports, and 1 or 0 for bool exports.
inline Outcome value(double v) { return Outcome{kNoCode, {v}}; }
inline Outcome coded(int32_t code, std::initializer_list<double> values) { return Outcome{code, values}; }
inline Outcome flagged(bool ok, std::initializer_list<double> values) { return Outcome{ok ? 1 : 0, values}; }

// Plain summaries of a sample, in a fixed order of arithmetic, from which the
// probes take parameters near the sample.
struct Summary {
    // pad is 5% of the range. The probes use it to place parameters just outside, or just inside,
    // the sample ends.
    double lo, hi, range, pad, mean, sd;
};

// The precondition is a non-empty sample sorted ascending. lo and hi are simply the first and last
// elements.
inline Summary summarise(const std::vector<double>& x) {
    Summary s{};
    s.lo = x.front();
    s.hi = x.back();
    s.range = s.hi - s.lo;
    s.pad = 0.05 * s.range;
    double sum = 0.0;
    for (double v : x) sum += v;
    s.mean = sum / static_cast<double>(x.size());
    double squares = 0.0;
    for (double v : x) squares += (v - s.mean) * (v - s.mean);
    // The divisor is n - 1, and a single value gives 0 rather than 0/0. For the constant sample,
    // squares is 0 and sd is 0.
    s.sd = x.size() > 1 ? std::sqrt(squares / static_cast<double>(x.size() - 1)) : 0.0;
    return s;
}

// A sample with the summaries and the label prefix its calls use.
struct SampleCalls {
    // x points into the Sample's own vector, not into a copy. Closures that copy a SampleCalls
    // still read the caller's Sample, which must outlive them.
    explicit SampleCalls(const Sample& s)
        : name(s.name),
          m(summarise(s.x)),
          n(static_cast<int32_t>(s.x.size())),
          x(s.x.data()),
          sanitized(inSanitizerRun(s.name)) {}
    // The label is the sample name, a space, and the formatted arguments, for example "pair
    // loc=0.90000000000000002 rate=...".
    std::string label(const char* format, std::initializer_list<double> args) const {
        return name + " " + formatted(format, args);
    }
    std::string name;
    Summary m;
    int32_t n;
    const double* x;
    bool sanitized;
};

// The Cramer-von Mises statistic W^2 = 1/(12n) + sum (F(x_(i)) - (2i-1)/(2n))^2
// of a CvM fit's parameters at its sample, F from the library's distribution
// functions.  One formula for the recorded and the current parameters.
inline double cvmStatistic(const std::string& exportName, const std::vector<double>& x, const std::vector<double>& p) {
    // The library functions take every argument by pointer, which is why the constants zero and
    // one are named variables.
    auto* johUAc = exportNamed<decltype(JohUAc)>("JohUAc");
    auto* gammaAc = exportNamed<decltype(GammaAc)>("GammaAc");
    auto* triAc = exportNamed<decltype(TriAc)>("TriAc");
    auto* betaAc = exportNamed<decltype(BetaAc)>("BetaAc");
    const double zero = 0.0, one = 1.0;
    const double n = static_cast<double>(x.size());
    // The loop index i is zero-based, so (2i + 1)/(2n) is the usual (2j - 1)/(2n) with j = i + 1.
    // For n = 2 the sum starts at 1/24 and the targets are 1/4 and 3/4.
    double sum = 1.0 / (12.0 * n);
    for (size_t i = 0; i < x.size(); ++i) {
        double F;
        if (exportName == "FitNorCvM") {  // mean, variance
            // Phi(z) as the Johnson SU function at sinh z, on the upper half
            // only, where its asinh neither cancels nor overflows.
            const double z = (x[i] - p[0]) / std::sqrt(p[1]);
            const double t = std::sinh(std::fabs(z));
            const double upper = johUAc(&t, &zero, &one);
            // The function is evaluated at |z| and reflected with Phi(-z) = 1 - Phi(z) for
            // negative z.
            F = z < 0.0 ? 1.0 - upper : upper;
        } else if (exportName == "FitGamCvM") {  // location, shape, scale
            // The location is subtracted here because GammaAc takes only the shape and the scale.
            const double y = x[i] - p[0];
            F = gammaAc(&y, &p[1], &p[2]);
        } else if (exportName == "FitTriCvM") {  // minimum, maximum, mode
            F = triAc(&x[i], &p[0], &p[1], &p[2]);
        } else {  // FitBetCvM: minimum, range, alpha, beta
            // The value is mapped to the unit interval by the minimum and the range, because
            // BetaAc takes only the two shapes.
            const double y = (x[i] - p[0]) / p[1];
            F = betaAc(&y, &p[2], &p[3]);
        }
        const double d = F - (2.0 * static_cast<double>(i) + 1.0) / (2.0 * n);
        sum += d * d;
    }
    return sum;
}

// The CvM fits whose gradients are being replaced: their parameters and codes
// may change, their CvM statistic may only fall.
inline bool isMendedCvMFit(const std::string& exportName) {
    // Only these four export names select the CvM-statistic comparison. The other CvM fits are not
    // included.
    return exportName == "FitNorCvM" || exportName == "FitGamCvM" || exportName == "FitTriCvM" ||
           exportName == "FitBetCvM";
}

class ProbeList {
public:
    // The probe list is built in a fixed order: the parameter-only groups once, then each
    // per-sample group across all samples before the next group starts.
    explicit ProbeList(const std::vector<Sample>& samples) : samples_(samples) {
        distributionFunctions();
        goodnessOfFit();
        for (const Sample& s : samples_) logLikelihoods(s);
        for (const Sample& s : samples_) estimators(s);
        for (const Sample& s : samples_) fits(s);
    }
    const std::vector<Probe>& probes() const { return probes_; }

private:
    // sanitized defaults to true, so only calls that pass false leave the sanitizer run. sample
    // stays null except for the fits.
    void add(Group group, const char* exportName, std::string label, std::function<Outcome()> run,
             bool sanitized = true, const std::vector<double>* sample = nullptr) {
        probes_.push_back({group, exportName, std::move(label), sanitized, std::move(run), sample});
    }

    // ---- Distribution and density functions --------------------------------
    void distributionFunctions() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const Group g = Group::DistributionFunctions;

        // The shape pairs include invalid ones (zero, negative, NaN), and the points include
        // values outside [0, 1] and NaN, so the error returns are recorded too.
        auto* betaAc = exportNamed<decltype(BetaAc)>("BetaAc");
        const std::pair<double, double> betaShapes[] = {{0.5, 0.5},  {1.0, 1.0},  {2.0, 5.0}, {5.0, 2.0},  {0.1, 0.2},
                                                        {0.01, 3.0}, {30.0, 0.7}, {150, 200}, {1e3, 1e3},  {3e3, 50.0},
                                                        {2.5, 1e4},  {4e4, 6e4},  {0.0, 1.0}, {-1.0, 2.0}, {1.0, nan}};
        const double betaPoints[] = {-0.5, 0.0, 1e-300, 1e-12,  1e-4,      0.01, 0.1, 0.3, 0.5,
                                     0.7,  0.9, 0.99,   0.9999, 1 - 1e-12, 1.0,  2.0, nan};
        for (const auto& [a, b] : betaShapes) {
            std::vector<double> points(std::begin(betaPoints), std::end(betaPoints));
            // Around the mean, where the large shapes put all their mass.
            if (a > 0.0 && b > 0.0) {
                const double mean = a / (a + b);
                const double sd = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1.0)));
                for (double t : {-6.0, -3.0, -1.0, -0.25, 0.0, 0.25, 1.0, 3.0, 6.0}) {
                    const double x = mean + t * sd;
                    if (x > 0.0 && x < 1.0) points.push_back(x);
                }
            }
            for (double x : points)
                add(g, "BetaAc", formatted("x=% a=% b=%", {x, a, b}), [=] { return value(betaAc(&x, &a, &b)); });
        }

        auto* gammaAc = exportNamed<decltype(GammaAc)>("GammaAc");
        auto* densityGam = exportNamed<decltype(DensityGam)>("DensityGam");
        auto* chiAc = exportNamed<decltype(ChiAc)>("ChiAc");
        const double gammaShapes[] = {1e-3, 0.05, 0.5, 1.0, 2.5, 10.0, 80.0, 500.0, 5e3, 1e5};
        for (double k : gammaShapes) {
            std::vector<double> points = {-1.0, 0.0, 1e-300, 1e-10, 1e-3};
            for (double t : {-6.0, -4.0, -2.0, -1.0, -0.3, 0.0, 0.3, 1.0, 2.0, 4.0, 8.0, 20.0}) {
                // For scale 1 the gamma has mean k and standard deviation sqrt(k), so the points
                // are offsets in standard deviations. Only positive ones are kept: for k = 0.001,
                // t = -0.3 already gives a negative point.
                const double x = k + t * std::sqrt(k);
                if (x > 0.0) points.push_back(x);
            }
            points.push_back(inf);
            for (double theta : {1.0, 0.3}) {
                for (double unit : points) {
                    // Scaling the unit points by theta keeps them at the same place in the
                    // distribution for each scale; inf stays inf.
                    const double x = unit * theta;
                    const std::string args = formatted("x=% k=% theta=%", {x, k, theta});
                    add(g, "GammaAc", args, [=] { return value(gammaAc(&x, &k, &theta)); });
                    add(g, "DensityGam", args, [=] { return value(densityGam(&x, &k, &theta)); });
                }
            }
            // The chi-square with 2k degrees of freedom at twice the points.
            for (double unit : points) {
                // A chi-square with 2k degrees of freedom is a gamma with shape k and scale 2, so
                // each ChiAc probe matches the GammaAc point at (unit, k, 1).
                const double x = 2.0 * unit;
                const double dof = 2.0 * k;
                add(g, "ChiAc", formatted("x=% k=%", {x, dof}), [=] { return value(chiAc(&x, &dof)); });
            }
        }
        // These are invalid or non-finite parameter combinations. Here ChiAc gets k itself as its
        // degrees of freedom, not 2k.
        for (const auto& [x, k, theta] :
             {std::tuple{1.0, 0.0, 1.0}, std::tuple{1.0, -2.0, 1.0}, std::tuple{1.0, 2.0, 0.0},
              std::tuple{1.0, 2.0, -1.0}, std::tuple{nan, 2.0, 1.0}, std::tuple{1.0, nan, 1.0},
              std::tuple{1.0, 2.0, nan}, std::tuple{1.0, inf, 1.0}}) {
            const std::string args = formatted("x=% k=% theta=%", {x, k, theta});
            add(g, "GammaAc", args, [=] { return value(gammaAc(&x, &k, &theta)); });
            add(g, "DensityGam", args, [=] { return value(densityGam(&x, &k, &theta)); });
            add(g, "ChiAc", formatted("x=% k=%", {x, k}), [=] { return value(chiAc(&x, &k)); });
        }

        auto* johUAc = exportNamed<decltype(JohUAc)>("JohUAc");
        for (const auto& [m, s] : {std::pair{0.0, 1.0}, std::pair{0.5, 0.3}, std::pair{-1.0, 2.0}, std::pair{0.0, 0.0},
                                   std::pair{1.0, -1.0}, std::pair{nan, 1.0}}) {
            // The points run out to +/-1e300 to record the far tails, and the parameter pairs
            // include a zero scale, a negative scale and NaN.
            for (double x : {-1e300, -1e6, -50.0, -3.0, -1.0, -0.2, 0.0, 0.2, 1.0, 3.0, 50.0, 1e6, 1e300, nan}) {
                add(g, "JohUAc", formatted("x=% m=% s=%", {x, m, s}), [=] { return value(johUAc(&x, &m, &s)); });
            }
        }

        auto* triAc = exportNamed<decltype(TriAc)>("TriAc");
        for (const auto& [a, b, c] : {std::tuple{0.0, 1.0, 0.3}, std::tuple{1.0, 7.0, 2.5}, std::tuple{0.0, 1.0, 0.0},
                                      std::tuple{0.0, 1.0, 1.0}, std::tuple{2.0, 2.0, 2.0}, std::tuple{0.0, 4.0, 5.0},
                                      std::tuple{-3.0, -1.0, -2.9}}) {
            const double w = b - a;
            for (double t : {-0.5, 0.0, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.999, 1.0, 1.5}) {
                // When b <= a the range is replaced by 1, so degenerate triangles such as (2, 2,
                // 2) are still probed at 2 + t.
                const double x = a + t * (w > 0.0 ? w : 1.0);
                add(g, "TriAc", formatted("x=% a=% b=% c=%", {x, a, b, c}),
                    [=] { return value(triAc(&x, &a, &b, &c)); });
            }
            const double c2 = c;
            // One more probe sits exactly at the mode, where the two branches meet. For (1, 7,
            // 2.5) the grid of t values never reaches the mode on its own.
            add(g, "TriAc", formatted("x=% a=% b=% c=%", {c2, a, b, c}), [=] { return value(triAc(&c2, &a, &b, &c)); });
        }
        {
            const double x = nan, a = 0.0, b = 1.0, c = 0.5;
            add(g, "TriAc", formatted("x=% a=% b=% c=%", {x, a, b, c}), [=] { return value(triAc(&x, &a, &b, &c)); });
        }

        auto* weibullAc = exportNamed<decltype(WeibullAc)>("WeibullAc");
        // The pairs include a zero rate, a zero shape and NaN in each parameter. The points
        // include 1e-300 and inf.
        for (const auto& [k, rate] :
             {std::pair{1.0, 1.0}, std::pair{0.5, 2.0}, std::pair{2.0, 0.5}, std::pair{3.5, 1.0}, std::pair{0.2, 10.0},
              std::pair{10.0, 0.1}, std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{nan, 1.0},
              std::pair{1.0, nan}}) {
            for (double x :
                 {-1.0, 0.0, 1e-300, 1e-20, 1e-12, 1e-6, 1e-3, 0.01, 0.3, 1.0, 2.5, 7.0, 30.0, 800.0, inf, nan}) {
                add(g, "WeibullAc", formatted("x=% k=% rate=%", {x, k, rate}),
                    [=] { return value(weibullAc(&x, &k, &rate)); });
            }
        }
    }

    // ---- Goodness of fit ----------------------------------------------------
    void goodnessOfFit() {
        const Group g = Group::GoodnessOfFit;
        const double nan = std::numeric_limits<double>::quiet_NaN();

        auto* kolm = exportNamed<decltype(Kolm)>("Kolm");
        // n = 0 and n = 1 record the edge returns. Only n below kLargeSample (400 and 1000
        // excluded) run under the sanitizer.
        for (int32_t n : {0, 1, 2, 3, 7, 10, 50, 100, 400, 1000}) {
            for (double d : {-0.1, 0.0, 0.01, 0.03, 0.05, 0.08, 0.1, 0.15, 0.2, 0.3, 0.5, 0.75, 1.0, 1.5, nan}) {
                add(
                    g, "Kolm", formatted("d=% n=%", {d, static_cast<double>(n)}), [=] { return value(kolm(&d, &n)); },
                    n < kLargeSample);
            }
        }

        auto* andDarAc = exportNamed<decltype(AndDarAc)>("AndDarAc");
        for (int32_t n : {0, 1, 2, 5, 10, 50, 400}) {
            for (double z : {-1.0, 0.0, 0.01, 0.1, 0.3, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 6.0, 10.0, 30.0, nan}) {
                add(g, "AndDarAc", formatted("n=% z=%", {static_cast<double>(n), z}),
                    [=] { return value(andDarAc(&n, &z)); });
            }
        }

        auto* kolSmir = exportNamed<decltype(KolSmir)>("KolSmir");
        auto* cm = exportNamed<decltype(CM)>("CM");
        for (const Sample& s : samples_) {
            // Distribution-function values from the sample by plain arithmetic:
            // a uniform over the padded range, and its square.
            const Summary m = summarise(s.x);
            std::vector<double> F, F2;
            for (double v : s.x) {
                // The values are strictly inside (0, 1) and ascending, because the sample is
                // sorted. With pad = 5% the ends map to 0.05/1.1 and 1.05/1.1. The constant sample
                // has range 0 and gets 0.5 throughout.
                const double u = m.range > 0.0 ? (v - m.lo + m.pad) / (m.range + 2.0 * m.pad) : 0.5;
                F.push_back(u);
                F2.push_back(u * u);
            }
            const int32_t n = static_cast<int32_t>(s.x.size());
            // F and F2 are copied into each closure, so data() points at the closure's own vector
            // whenever the probe runs.
            add(g, "KolSmir", s.name + " uniform", [=] { return value(kolSmir(&n, nullptr, F.data())); });
            add(g, "KolSmir", s.name + " square", [=] { return value(kolSmir(&n, nullptr, F2.data())); });
            add(g, "CM", s.name + " uniform", [=] { return value(cm(&n, F.data())); });
            add(g, "CM", s.name + " square", [=] { return value(cm(&n, F2.data())); });
        }
    }

    // ---- Log-likelihoods ------------------------------------------------------
    void logLikelihoods(const Sample& s) {
        const Group g = Group::LogLikelihoods;
        const SampleCalls sample(s);
        const Summary& m = sample.m;

        auto* llExp = exportNamed<decltype(LLExp)>("LLExp");
        for (double loc : {m.lo - m.pad, m.lo, m.lo + m.pad}) {
            // The rate is one over the mean distance from lo - pad. For the constant sample, mean
            // - lo and pad are both 0, so the rate is infinite and all three locations coincide.
            const double rate = 1.0 / (m.mean - m.lo + m.pad);
            add(g, "LLExp", sample.label("loc=% rate=%", {loc, rate}),
                [=] { return value(llExp(&sample.n, sample.x, &loc, &rate)); });
        }
        auto* llGam = exportNamed<decltype(LLGam)>("LLGam");
        {
            // theta is chosen so that loc + k * theta equals the sample mean.
            const double loc = m.lo - m.pad, k = 1.7, theta = (m.mean - loc) / 1.7;
            add(g, "LLGam", sample.label("loc=% k=% theta=%", {loc, k, theta}),
                [=] { return value(llGam(&sample.n, sample.x, &loc, &k, &theta)); });
        }
        auto* llNor = exportNamed<decltype(LLNor)>("LLNor");
        {
            const double mu = m.mean, v = m.sd * m.sd;
            add(g, "LLNor", sample.label("mu=% v=%", {mu, v}),
                [=] { return value(llNor(&sample.n, sample.x, &mu, &v)); });
        }
        auto* llTri = exportNamed<decltype(LLTri)>("LLTri");
        for (double c : {m.mean, m.lo}) {
            // The endpoints bracket the sample by pad on each side, and the mode is tried at the
            // mean and at the sample minimum.
            const double a = m.lo - m.pad, b = m.hi + m.pad;
            add(g, "LLTri", sample.label("a=% b=% c=%", {a, b, c}),
                [=] { return value(llTri(&sample.n, sample.x, &a, &b, &c)); });
        }
        auto* llUni = exportNamed<decltype(LLUni)>("LLUni");
        // The first pair puts the endpoints exactly on the extreme observations; the second adds
        // the padding.
        for (const auto& [a, b] : {std::pair{m.lo, m.hi}, std::pair{m.lo - m.pad, m.hi + m.pad}}) {
            add(g, "LLUni", sample.label("a=% b=%", {a, b}), [=] { return value(llUni(&sample.n, sample.x, &a, &b)); });
        }
        auto* llWei = exportNamed<decltype(LLWei)>("LLWei");
        {
            // The rate is 1 / sd, which is infinite for the constant sample.
            const double loc = m.lo - m.pad, k = 1.3, rate = 1.0 / m.sd;
            add(g, "LLWei", sample.label("loc=% k=% rate=%", {loc, k, rate}),
                [=] { return value(llWei(&sample.n, sample.x, &loc, &k, &rate)); });
        }
        auto* llBet = exportNamed<decltype(LLBet)>("LLBet");
        {
            std::vector<double> y;
            // This is the same padded map as in goodnessOfFit. For the constant sample the divisor
            // is 0 and every y is 0/0.
            for (double v : s.x) y.push_back((v - m.lo + m.pad) / (m.range + 2.0 * m.pad));
            const double a = 1.5, b = 2.5;
            add(g, "LLBet", sample.label("rescaled a=% b=%", {a, b}),
                [=] { return value(llBet(&sample.n, y.data(), &a, &b)); });
        }
        auto* logVJoB = exportNamed<decltype(LogVJoB)>("LogVJoB");
        {
            const double mu = 0.2, sigma = 0.9, xi = m.lo - m.pad, lambda = m.range + 2.0 * m.pad;
            add(g, "LogVJoB", sample.label("m=% s=% xi=% lambda=%", {mu, sigma, xi, lambda}),
                [=] { return value(logVJoB(&sample.n, sample.x, &mu, &sigma, &xi, &lambda)); });
        }
        auto* logVJoU = exportNamed<decltype(LogVJoU)>("LogVJoU");
        // The same magnitude is used with both signs of lambda, so the sign handling is recorded.
        for (double lambda : {m.sd, -m.sd}) {
            const double mu = -0.3, sigma = 1.2, xi = m.mean;
            add(g, "LogVJoU", sample.label("m=% s=% xi=% lambda=%", {mu, sigma, xi, lambda}),
                [=] { return value(logVJoU(&sample.n, sample.x, &mu, &sigma, &xi, &lambda)); });
        }
        auto* logVLN = exportNamed<decltype(LogVLN)>("LogVLN");
        {
            const double mu = 0.4, sigma = 0.8, xi = m.lo - m.pad;
            add(g, "LogVLN", sample.label("m=% s=% xi=%", {mu, sigma, xi}),
                [=] { return value(logVLN(&sample.n, sample.x, &mu, &sigma, &xi)); });
        }
    }

    // ---- Estimators -------------------------------------------------------------
    void estimators(const Sample& s) {
        const Group g = Group::Estimators;
        const SampleCalls sample(s);
        const Summary& m = sample.m;

        auto* fitParExpo = exportNamed<decltype(FitParExpo)>("FitParExpo");
        for (double shift : {m.lo - m.pad, m.lo}) {
            add(g, "FitParExpo", sample.label("shift=%", {shift}), [=] {
                // Each output starts at kUnwritten, so an output the call leaves alone is recorded
                // as that value rather than as stack garbage.
                double scale = kUnwritten;
                const bool ok = fitParExpo(&sample.n, sample.x, &shift, &scale);
                return flagged(ok, {scale});
            });
        }
        auto* fitParGamma = exportNamed<decltype(FitParGamma)>("FitParGamma");
        for (double shift : {m.lo - m.pad, m.lo}) {
            add(g, "FitParGamma", sample.label("shift=%", {shift}), [=] {
                double shape = kUnwritten, scale = kUnwritten;
                const double tol = 1e-10;
                const int32_t tries = 50;
                // The tolerance and the iteration limit go by pointer, like every other argument,
                // so they need addresses.
                const bool ok = fitParGamma(&sample.n, sample.x, &shift, &shape, &scale, &tol, &tries);
                return flagged(ok, {shape, scale});
            });
        }
        auto* fitParLogN = exportNamed<decltype(FitParLogN)>("FitParLogN");
        {
            const double shift = m.lo - m.pad;
            add(g, "FitParLogN", sample.label("shift=%", {shift}), [=] {
                double mu = kUnwritten, sigma = kUnwritten;
                const bool ok = fitParLogN(&sample.n, sample.x, &shift, &mu, &sigma);
                return flagged(ok, {mu, sigma});
            });
        }
        auto* fitParJohB = exportNamed<decltype(FitParJohB)>("FitParJohB");
        {
            const double xi = m.lo - m.pad, lambda = m.range + 2.0 * m.pad;
            add(g, "FitParJohB", sample.label("xi=% lambda=%", {xi, lambda}), [=] {
                double mu = kUnwritten, sigma = kUnwritten;
                const bool ok = fitParJohB(&sample.n, sample.x, &xi, &lambda, &mu, &sigma);
                return flagged(ok, {mu, sigma});
            });
        }
        auto* meanStDevMM = exportNamed<decltype(MeanStDevMM)>("MeanStDevMM");
        add(g, "MeanStDevMM", s.name, [=] {
            double mean = kUnwritten, sd = kUnwritten, max = kUnwritten, min = kUnwritten;
            const int32_t code = meanStDevMM(&sample.n, sample.x, &mean, &sd, &max, &min);
            return coded(code, {mean, sd, max, min});
        });
        auto* estTriangular = exportNamed<decltype(EstTriangular)>("EstTriangular");
        // The second bracket starts a quarter of the range above the minimum, which leaves
        // observations below the lower end.
        for (const auto& [a, b] : {std::pair{m.lo - m.pad, m.hi + m.pad}, std::pair{m.lo + 0.25 * m.range, m.hi}}) {
            add(g, "EstTriangular", sample.label("a=% b=%", {a, b}), [=] {
                double c = kUnwritten;
                const bool ok = estTriangular(&sample.n, sample.x, &a, &b, &c);
                return flagged(ok, {c});
            });
        }
        auto* estWeibull = exportNamed<decltype(EstWeibull)>("EstWeibull");
        {
            const double shift = m.lo - m.pad;
            add(g, "EstWeibull", sample.label("shift=%", {shift}), [=] {
                double shape = kUnwritten, scale = kUnwritten;
                const double tol = 1e-8;
                const int32_t maxit = 500;
                const bool ok = estWeibull(&sample.n, sample.x, &shift, &shape, &scale, &tol, &maxit);
                return flagged(ok, {shape, scale});
            });
        }
        auto* maxCooke = exportNamed<decltype(MaxCooke)>("MaxCooke");
        auto* shiftCooke = exportNamed<decltype(ShiftCooke)>("ShiftCooke");
        add(g, "MaxCooke", s.name, [=] { return value(maxCooke(&sample.n, sample.x)); });
        add(g, "ShiftCooke", s.name, [=] { return value(shiftCooke(&sample.n, sample.x)); });
    }

    // ---- Fits ---------------------------------------------------------------------
    template <class Signature, class... Out>
    void fitOutputs(const Sample& s, const char* name) {
        // n and x are taken from the Sample itself, and the closure copies n. call takes n by
        // const reference, so &n points at the closure's copy.
        const int32_t n = static_cast<int32_t>(s.x.size());
        const double* x = s.x.data();
        auto* fit = exportNamed<Signature>(name);
        add(
            Group::Fits, name, s.name,
            [=] {
                // Only the number of Out types matters; each output is one double cell, filled
                // with kUnwritten before the call.
                double out[sizeof...(Out)];
                std::fill(std::begin(out), std::end(out), kUnwritten);
                const int32_t code = call(fit, n, x, out, std::index_sequence_for<Out...>{});
                Outcome o{code, {}};
                o.values.assign(std::begin(out), std::end(out));
                return o;
            },
            inSanitizerRun(s.name), &s.x);
    }
    template <class Fn, size_t... I>
    static int32_t call(Fn* fit, const int32_t& n, const double* x, double* out, std::index_sequence<I...>) {
        // The pack expansion passes one pointer per cell. With three Outs this is fit(&n, x,
        // &out[0], &out[1], &out[2]).
        return fit(&n, x, &out[I]...);
    }

    void fits(const Sample& s) {
        const Group g = Group::Fits;
        const SampleCalls sample(s);
        const Summary& m = sample.m;

        // The fits whose outputs are all written cells.
        fitOutputs<decltype(FitExpML), double, double>(s, "FitExpML");
        fitOutputs<decltype(FitExpCvM), double, double>(s, "FitExpCvM");
        fitOutputs<decltype(FitUniCvM), double, double>(s, "FitUniCvM");
        fitOutputs<decltype(FitNorCvM), double, double>(s, "FitNorCvM");
        fitOutputs<decltype(FitGamML), double, double, double>(s, "FitGamML");
        fitOutputs<decltype(FitGamCvM), double, double, double>(s, "FitGamCvM");
        fitOutputs<decltype(FitWeiML), double, double, double>(s, "FitWeiML");
        fitOutputs<decltype(FitWeiCvM), double, double, double>(s, "FitWeiCvM");
        fitOutputs<decltype(FitTriML), double, double, double>(s, "FitTriML");
        fitOutputs<decltype(FitTriCvM), double, double, double>(s, "FitTriCvM");
        fitOutputs<decltype(FitBetML), double, double, double, double>(s, "FitBetML");
        fitOutputs<decltype(FitBetCvM), double, double, double, double>(s, "FitBetCvM");
        fitOutputs<decltype(FitJBML), double, double, double, double>(s, "FitJBML");
        fitOutputs<decltype(FitJBCvM), double, double, double, double>(s, "FitJBCvM");
        fitOutputs<decltype(FitLNML), double, double, double>(s, "FitLNML");
        fitOutputs<decltype(FitLNCvM), double, double, double>(s, "FitLNCvM");
        fitOutputs<decltype(FitLNCvM1), double, double, double>(s, "FitLNCvM1");
        // The Johnson SU fits try every element as the shift for their start,
        // a cost that grows as n^2: the large samples of their own and
        // neighbouring families only.
        if (sample.n < kLargeSample || s.name == "johnson-su-400" || s.name == "lognormal-400" ||
            s.name == "normal-400") {
            fitOutputs<decltype(FitJUML), double, double, double, double>(s, "FitJUML");
            fitOutputs<decltype(FitJUCvM), double, double, double, double>(s, "FitJUCvM");
        }

        // The fits with the location or the end points given.
        auto* fitExpCML = exportNamed<decltype(FitExpCML)>("FitExpCML");
        // The locations are below, at and above the minimum; the last leaves the smallest
        // observations below the location.
        for (double loc : {m.lo - m.pad, m.lo, m.lo + m.pad}) {
            add(
                g, "FitExpCML", sample.label("location=%", {loc}),
                [=] {
                    double rate = kUnwritten;
                    return coded(fitExpCML(&sample.n, sample.x, &loc, &rate), {rate});
                },
                sample.sanitized);
        }
        auto* fitGamCML = exportNamed<decltype(FitGamCML)>("FitGamCML");
        for (double loc : {m.lo - m.pad, m.lo}) {
            add(
                g, "FitGamCML", sample.label("location=%", {loc}),
                [=] {
                    // shape enters as 1.0 instead of kUnwritten, so if the call leaves it alone,
                    // 1.0 is what gets recorded.
                    double shape = 1.0, scale = kUnwritten;
                    return coded(fitGamCML(&sample.n, sample.x, &loc, &shape, &scale), {shape, scale});
                },
                sample.sanitized);
        }
        auto* fitWeiCML = exportNamed<decltype(FitWeiCML)>("FitWeiCML");
        // The second location sits half the range below the minimum, far from the data.
        for (double loc : {m.lo - m.pad, m.lo - 0.5 * m.range}) {
            add(
                g, "FitWeiCML", sample.label("location=%", {loc}),
                [=] {
                    double shape = kUnwritten, rate = kUnwritten;
                    return coded(fitWeiCML(&sample.n, sample.x, &loc, &shape, &rate), {shape, rate});
                },
                sample.sanitized);
        }
        auto* fitTriCML = exportNamed<decltype(FitTriCML)>("FitTriCML");
        // The second pair lifts the minimum pad above the smallest observation.
        for (const auto& [a, b] : {std::pair{m.lo - m.pad, m.hi + m.pad}, std::pair{m.lo + m.pad, m.hi + m.pad}}) {
            add(
                g, "FitTriCML", sample.label("minimum=% maximum=%", {a, b}),
                [=] {
                    double mode = kUnwritten;
                    return coded(fitTriCML(&sample.n, sample.x, &a, &b, &mode), {mode});
                },
                sample.sanitized);
        }
        auto* fitBetCML = exportNamed<decltype(FitBetCML)>("FitBetCML");
        auto* fitParBeta = exportNamed<decltype(FitParBeta)>("FitParBeta");
        // Over the padded range the shapes are found; from the first element no
        // sign change is, after every try (2000 in FitBetCML, so once only).
        for (const auto& [lower, range] : {std::pair{m.lo - m.pad, m.range + 2.0 * m.pad}, std::pair{m.lo, m.range}}) {
            // The second pair, starting exactly at the smallest element, runs only for beta25-7;
            // for every other sample it is skipped.
            if (lower == m.lo && s.name != "beta25-7") continue;
            add(
                g, "FitBetCML", sample.label("m=% M=%", {lower, range}),
                [=] {
                    double alpha = kUnwritten, beta = kUnwritten;
                    return coded(fitBetCML(&sample.n, sample.x, &lower, &range, &alpha, &beta), {alpha, beta});
                },
                sample.sanitized);
        }
        // The constant sample, with range 0, gets 30 tries instead of 2000. The unpadded pair
        // always gets 30.
        const int32_t allTries = m.range > 0.0 ? 2000 : 30;
        for (const auto& [lower, range, tries] :
             {std::tuple{m.lo - m.pad, m.range + 2.0 * m.pad, allTries}, std::tuple{m.lo, m.range, int32_t{30}}}) {
            add(
                g, "FitParBeta", sample.label("m=% M=% tries=%", {lower, range, static_cast<double>(tries)}),
                [=] {
                    double alpha = kUnwritten, beta = kUnwritten;
                    const double tol = 1e-10;
                    return flagged(fitParBeta(&sample.n, sample.x, &lower, &range, &alpha, &beta, &tol, &tries),
                                   {alpha, beta});
                },
                sample.sanitized);
        }
    }

    // Only a reference is held: the caller's vector must outlive this list and every probe it
    // built.
    const std::vector<Sample>& samples_;
    // The order of probes_ is the order of the add calls, fixed by the constructor.
    std::vector<Probe> probes_;
};

}  // namespace baseline
}  // namespace siminput

#endif
