// Every minimum-distance fit ends at the minimum of its Cramer-von Mises sum:
// on samples of its own family and of a neighbouring one, n = 10 ... 5000, the
// sum at the fitted parameters is within 1 % of the smallest value that an
// independent minimisation of the same constrained sum found
// (scripts/cvm_fits_reference.py, tests/fitting/cvm_fit_minimum_reference.h),
// and the fitted parameters lie inside the fit's domain.  Two kinds of case
// are held to less, each named below.  The sanitizer build runs the samples
// of ten values only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "distributions/family_functions.h"
#include "fitting/cvm_fit_minimum_reference.h"
#include "normal.h"
#include "siminput.h"

namespace siminput {
namespace {

using cvmreference::Family;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// ---------------------------------------------------------------------------
// The sample rule of the script: a splitmix64 stream, uniforms on (0, 1) from
// its top 52 bits, normals by Box and Muller, and per family the same
// operations in the same order.

class Stream {
public:
    explicit Stream(uint64_t seed) : state(seed) {}

    double uniform() { return (static_cast<double>(next() >> 12) + 0.5) * 0x1p-52; }

    double normal() {
        const double u1 = uniform();
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    uint64_t next() {
        state += 0x9E3779B97F4A7C15u;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    uint64_t state;
};

double gamma2(Stream& s) {
    const double g = -std::log(s.uniform());
    return g - std::log(s.uniform());
}

double gamma35(Stream& s) {
    const double g = gamma2(s) - std::log(s.uniform());
    const double z = s.normal();
    return g + 0.5 * (z * z);
}

double draw(Family family, Stream& s) {
    switch (family) {
        case Family::Exponential:
            return 2.0 - 2.0 * std::log(s.uniform());
        case Family::Uniform:
            return 1.0 + 3.0 * s.uniform();
        case Family::Normal:
            return 10.0 + 2.0 * s.normal();
        case Family::Logistic: {
            const double u = s.uniform();
            return 10.0 + 1.1 * std::log(u / (1.0 - u));
        }
        case Family::Gamma: {
            const double g = gamma2(s);
            const double z = s.normal();
            return 3.0 + 1.5 * (g + 0.5 * (z * z));
        }
        case Family::Weibull:
            return 1.0 + 2.0 * std::pow(-std::log(s.uniform()), 1.0 / 1.8);
        case Family::Triangular: {
            const double u = s.uniform();
            if (u < 2.0 / 6.0) return 2.0 + std::sqrt(u * 12.0);
            return 8.0 - std::sqrt((1.0 - u) * 24.0);
        }
        case Family::Beta: {
            const double g = gamma2(s);
            const double h = gamma35(s);
            return 1.0 + 3.0 * (g / (g + h));
        }
        case Family::JohnsonSb: {
            const double e = 0.3 + 0.8 * s.normal();
            return 2.0 + 7.0 / (1.0 + std::exp(-e));
        }
        case Family::Lognormal:
            return 5.0 + std::exp(1.0 + 0.5 * s.normal());
        case Family::JohnsonSu:
            return 10.0 + 2.0 * std::sinh(0.5 + 0.8 * s.normal());
    }
    return 0.0;
}

// The sample, stored or drawn by the rule; a drawn sample must add up to the
// script's sum (a different C library could round a value differently).
std::vector<double> sampleValues(const cvmreference::Sample& sample) {
    if (sample.values != nullptr) return std::vector<double>(sample.values, sample.values + sample.n);
    Stream stream(sample.seed);
    std::vector<double> x(static_cast<size_t>(sample.n));
    for (double& v : x) v = draw(sample.family, stream);
    std::sort(x.begin(), x.end());
    double sum = 0.0;
    for (double v : x) sum += v;
    EXPECT_NEAR(sum, sample.sum, 1e-12 * std::fabs(sample.sum)) << "the sample rule drew another sample";
    return x;
}

// ---------------------------------------------------------------------------
// The fits, each through its export, and the sum at its outputs.

struct Outcome {
    int32_t code;
    double sum;       // at the outputs; NaN when they lie outside the domain
    std::string at;   // the outputs, for the failure message
};

// sum ((i + 0.5)/n - F(x_i))^2.
template <class F>
double cvmSum(const std::vector<double>& x, F cdf) {
    const double n = static_cast<double>(x.size());
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double d = (static_cast<double>(i) + 0.5) / n - cdf(x[i]);
        s += d * d;
    }
    return s;
}

std::string describe(std::initializer_list<double> values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return "(" + text + ")";
}

constexpr double kNaNSum = std::numeric_limits<double>::quiet_NaN();

Outcome fitAndSum(const std::string& fit, const std::vector<double>& x) {
    const int32_t n = static_cast<int32_t>(x.size());
    const double first = x.front();
    const double last = x.back();
    double p[4] = {0.0, 0.0, 0.0, 0.0};
    if (fit == "FitExpCvM") {
        const int32_t code = ::FitExpCvM(&n, x.data(), &p[0], &p[1]);
        const double m = p[0], rate = p[1];
        const bool inside = m < first && rate >= 0.0;
        return {code, inside ? cvmSum(x, [&](double v) { return 1.0 - std::exp(-rate * (v - m)); }) : kNaNSum,
                describe({m, rate})};
    }
    if (fit == "FitUniCvM") {
        const int32_t code = ::FitUniCvM(&n, x.data(), &p[0], &p[1]);
        const double a = p[0], b = p[1];
        const bool inside = a < first && b > last;
        return {code, inside ? cvmSum(x, [&](double v) { return (v - a) / (b - a); }) : kNaNSum, describe({a, b})};
    }
    if (fit == "FitNorCvM") {
        const int32_t code = ::FitNorCvM(&n, x.data(), &p[0], &p[1]);
        const double mu = p[0], sigma = std::sqrt(p[1]);
        return {code, p[1] > 0.0 ? cvmSum(x, [&](double v) { return NorAc(v, mu, sigma); }) : kNaNSum,
                describe({p[0], p[1]})};
    }
    if (fit == "FitGamCvM") {
        const int32_t code = ::FitGamCvM(&n, x.data(), &p[0], &p[1], &p[2]);
        const double m = p[0], shape = p[1], scale = p[2];
        const bool inside = m < first && shape > 0.0 && scale > 0.0;
        return {code, inside ? cvmSum(x, [&](double v) { return gammaAc(v - m, shape, scale); }) : kNaNSum,
                describe({m, shape, scale})};
    }
    if (fit == "FitWeiCvM") {
        const int32_t code = ::FitWeiCvM(&n, x.data(), &p[0], &p[1], &p[2]);
        const double m = p[0], shape = p[1], rate = p[2];
        const bool inside = m < first && shape > 0.0 && rate > 0.0;
        return {code,
                inside ? cvmSum(x, [&](double v) { return 1.0 - std::exp(-std::pow(rate * (v - m), shape)); })
                       : kNaNSum,
                describe({m, shape, rate})};
    }
    if (fit == "FitTriCvM") {
        const int32_t code = ::FitTriCvM(&n, x.data(), &p[0], &p[1], &p[2]);
        const double a = p[0], b = p[1], c = p[2];
        const bool inside = a < first && b > last && c >= first && c <= last;
        return {code, inside ? cvmSum(x, [&](double v) { return triAc(v, a, b, c); }) : kNaNSum,
                describe({a, b, c})};
    }
    if (fit == "FitBetCvM") {
        const int32_t code = ::FitBetCvM(&n, x.data(), &p[0], &p[1], &p[2], &p[3]);
        const double m = p[0], M = p[1], alpha = p[2], beta = p[3];
        const bool inside = m < first && m + M >= last && alpha > 0.0 && beta > 0.0;
        return {code, inside ? cvmSum(x, [&](double v) { return betaAc((v - m) / M, alpha, beta); }) : kNaNSum,
                describe({m, M, alpha, beta})};
    }
    if (fit == "FitJBCvM") {
        const int32_t code = ::FitJBCvM(&n, x.data(), &p[0], &p[1], &p[2], &p[3]);
        const double mu = p[0], sigma = p[1], L = p[2], U = p[2] + p[3];
        const bool inside = L < first && U > last && sigma > 0.0;
        return {code,
                inside ? cvmSum(x, [&](double v) { return NorAc((std::log((v - L) / (U - v)) - mu) / sigma, 0.0, 1.0); })
                       : kNaNSum,
                describe({mu, sigma, L, U})};
    }
    if (fit == "FitLNCvM" || fit == "FitLNCvM1") {
        const int32_t code = fit == "FitLNCvM" ? ::FitLNCvM(&n, x.data(), &p[0], &p[1], &p[2])
                                               : ::FitLNCvM1(&n, x.data(), &p[0], &p[1], &p[2]);
        const double mu = p[0], sigma = p[1], shift = p[2];
        const bool inside = shift <= first && sigma > 0.0;
        return {code,
                inside ? cvmSum(x, [&](double v) { return NorAc((std::log(v - shift) - mu) / sigma, 0.0, 1.0); })
                       : kNaNSum,
                describe({mu, sigma, shift})};
    }
    if (fit == "FitJUCvM") {
        const int32_t code = ::FitJUCvM(&n, x.data(), &p[0], &p[1], &p[2], &p[3]);
        const double mu = p[0], sigma = p[1], shift = p[2], scale = p[3];
        const bool inside = scale > 0.0 && sigma > 0.0;
        return {code,
                inside ? cvmSum(x, [&](double v) { return NorAc((std::asinh((v - shift) / scale) - mu) / sigma, 0.0, 1.0); })
                       : kNaNSum,
                describe({mu, sigma, shift, scale})};
    }
    ADD_FAILURE() << "no fit named " << fit;
    return {0, kNaNSum, ""};
}

// ---------------------------------------------------------------------------

constexpr double kMinimumRatio = 1.01;
// Where the smallest sum lies toward infinity, in a limit of the family that
// no finite parameters reach (a gamma or beta tending to the normal or the
// gamma, a Johnson SB end point leaving the sample far behind; 12 of the 176
// cases, all with n <= 30), the sum still falls slowly where the solver's
// stopping rule ends the fit: such fits end up to 21 % above the infimum.
constexpr double kLimitRatio = 1.25;
// A fit that stops at its iteration limit says so (-4): the Johnson SU fit
// does on three logistic samples of 10 and 30 values, up to 1.8 % above the
// minimum.
constexpr double kIterationLimitRatio = 1.02;

double allowedRatio(const cvmreference::Case& c, int32_t code) {
    if (c.limit) return kLimitRatio;
    if (code == -4) return kIterationLimitRatio;
    return kMinimumRatio;
}

class CvMFitMinimum : public ::testing::TestWithParam<int32_t> {};

TEST_P(CvMFitMinimum, EndsWithinOnePercentOfTheSmallestSum) {
    const cvmreference::Case& c = cvmreference::kCases[GetParam()];
    const std::vector<double> x = sampleValues(cvmreference::kSamples[c.sample]);
    const Outcome end = fitAndSum(c.fit, x);
    const double ratio = end.sum / c.minimum;
    RecordProperty("code", end.code);
    RecordProperty("ratio", std::to_string(ratio));
    // A fit below the reference found a smaller sum than the independent
    // search: recorded, not a fault of the fit.
    if (ratio < 1.0 - 1e-9) RecordProperty("below_reference", std::to_string(ratio));
    if (c.limit) RecordProperty("limit", "toward infinity");
    EXPECT_LE(ratio, allowedRatio(c, end.code)) << c.fit << " ends at " << end.at << " with result " << end.code << ", sum "
                           << end.sum << "; the smallest sum found is " << c.minimum << " at ("
                           << c.point[0] << ", " << c.point[1] << ", " << c.point[2] << ", " << c.point[3] << ")";
}

std::vector<int32_t> caseIndices() {
    std::vector<int32_t> indices;
    const int32_t count = static_cast<int32_t>(sizeof cvmreference::kCases / sizeof cvmreference::kCases[0]);
    for (int32_t k = 0; k < count; ++k) {
        if (!kSanitized || cvmreference::kSamples[cvmreference::kCases[k].sample].n <= 10) indices.push_back(k);
    }
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Table, CvMFitMinimum, ::testing::ValuesIn(caseIndices()),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             const cvmreference::Case& c = cvmreference::kCases[info.param];
                             const cvmreference::Sample& s = cvmreference::kSamples[c.sample];
                             return std::string(c.fit) + "_" +
                                    cvmreference::kFamilyNames[static_cast<int>(s.family)] + "_n" +
                                    std::to_string(s.n) + "_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace siminput
