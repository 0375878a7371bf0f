// Counts: maximum likelihood for the Poisson, geometric, binomial (closed
// forms) and negative binomial (the profile equation in r, solved for ln r
// by Brent's method), and the chi-square test of a fitted law with cells
// pooled from the tails (Cochran 1954: every expected count at least 5).
// The negative binomial has a finite maximum exactly when the variance with
// divisor n exceeds the mean (Anscombe 1950; Levin and Reeds 1977).
#include "arrivals/discrete_laws.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "RootFinder.h"
#include "core/sample.h"
#include "fungammabeta.h"

namespace siminput {

namespace {

constexpr double kMinExpected = 5.0;
// Gaps between successive distinct counts up to this are summed term by
// term; longer ones by a difference of digamma values.
constexpr int64_t kDirectSumGap = 64;
// The root search in ln r: the outward steps stop at these ends.
constexpr double kLogShapeLimit = 700.0;
constexpr double kLogShapeTolerance = 1e-14;
// Shapes beyond which ln Gamma(k + r) - ln Gamma(r) is formed as k ln r.
constexpr double kLargeShape = 1e15;

double xLogY(double x, double y) { return x == 0.0 ? 0.0 : x * std::log(y); }
double xLog1mY(double x, double y) { return x == 0.0 ? 0.0 : x * std::log1p(-y); }

// The counts accepted by every fit: 1 ... 5000 of them, none negative.
bool countsUsable(int32_t n, const int32_t* x) {
    if (n < 1 || n > kMaxSampleSize) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (x[i] < 0) return false;
    }
    return true;
}

double meanOf(int32_t n, const int32_t* x) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += static_cast<double>(x[i]);
    return sum / n;
}

// Whether the variance with divisor n exceeds the mean, in exact integer
// arithmetic: n sum x^2 - (sum x)^2 > n sum x.
bool overDispersed(int32_t n, const int32_t* x) {
    __int128 sum = 0;
    __int128 squares = 0;
    for (int32_t i = 0; i < n; ++i) {
        sum += x[i];
        squares += static_cast<__int128>(x[i]) * x[i];
    }
    return n * squares - sum * sum > n * sum;
}

// sum over j = from ... to - 1 of 1 / (r + j), which is psi(r + to) - psi(r + from).
double harmonicStep(double r, int64_t from, int64_t to) {
    if (to - from > kDirectSumGap) return digamma(r + static_cast<double>(to)) - digamma(r + static_cast<double>(from));
    double sum = 0.0;
    for (int64_t j = from; j < to; ++j) sum += 1.0 / (r + static_cast<double>(j));
    return sum;
}

// ln(r (r + 1) ... (r + k - 1)) = ln Gamma(k + r) - ln Gamma(r); for r so
// large that both logarithms round alike, k ln r plus the first correction.
double logRisingFactorial(double r, double k) {
    if (k == 0.0) return 0.0;
    if (r > kLargeShape) return k * std::log(r) + 0.5 * k * (k - 1.0) / r;
    return gammln(k + r) - gammln(r);
}

}  // namespace

int32_t discreteParameterCount(int32_t family) {
    switch (family) {
        case kFamilyPoisson:
        case kFamilyGeometric:
            return 1;
        case kFamilyNegBinomial:
        case kFamilyBinomial:
            return 2;
        default:
            return 0;
    }
}

int32_t discreteEstimatedCount(int32_t family) { return family == kFamilyNegBinomial ? 2 : 1; }

bool discreteParamsValid(int32_t family, const double* params) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    switch (family) {
        case kFamilyPoisson:
            return params[0] >= 0.0 && params[0] < kInf;
        case kFamilyGeometric:
            return params[0] > 0.0 && params[0] <= 1.0;
        case kFamilyNegBinomial:
            return params[0] > 0.0 && params[0] < kInf && params[1] > 0.0 && params[1] <= 1.0;
        case kFamilyBinomial:
            return params[0] >= 1.0 && params[0] <= static_cast<double>(INT32_MAX) &&
                   params[0] == std::floor(params[0]) && params[1] >= 0.0 && params[1] <= 1.0;
        default:
            return false;
    }
}

double discreteLogPmf(int32_t family, const double* params, int32_t x) {
    return discreteLogPmfAt(family, params, static_cast<double>(x));
}

double discreteLogPmfAt(int32_t family, const double* params, double k) {
    constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
    if (k < 0.0) return kMinusInf;
    switch (family) {
        case kFamilyPoisson: {
            const double lambda = params[0];
            if (lambda == 0.0) return k == 0.0 ? 0.0 : kMinusInf;
            return k * std::log(lambda) - lambda - gammln(k + 1.0);
        }
        case kFamilyGeometric:
            if (params[0] == 1.0) return k == 0.0 ? 0.0 : kMinusInf;
            return std::log(params[0]) + xLog1mY(k, params[0]);
        case kFamilyNegBinomial: {
            const double r = params[0];
            const double p = params[1];
            if (p == 1.0) return k == 0.0 ? 0.0 : kMinusInf;
            return logRisingFactorial(r, k) - gammln(k + 1.0) + r * std::log(p) + xLog1mY(k, p);
        }
        case kFamilyBinomial: {
            const double trials = params[0];
            const double p = params[1];
            if (k > trials) return kMinusInf;
            const double logTerms = xLogY(k, p) + xLog1mY(trials - k, p);
            if (logTerms == kMinusInf) return kMinusInf;
            return gammln(trials + 1.0) - gammln(k + 1.0) - gammln(trials - k + 1.0) + logTerms;
        }
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

int32_t fitPoisson(int32_t n, const int32_t* x, double& lambda) {
    if (!countsUsable(n, x)) return -1;
    lambda = meanOf(n, x);
    return 1;
}

int32_t fitGeometric(int32_t n, const int32_t* x, double& p) {
    if (!countsUsable(n, x)) return -1;
    p = 1.0 / (1.0 + meanOf(n, x));
    return 1;
}

int32_t fitBinomial(int32_t n, const int32_t* x, int32_t trials, double& p) {
    if (trials < 1 || !countsUsable(n, x)) return -1;
    for (int32_t i = 0; i < n; ++i) {
        if (x[i] > trials) return -1;
    }
    p = meanOf(n, x) / trials;
    return 1;
}

double negBinomialProfileScore(int32_t n, const int32_t* sortedX, double mean, double r) {
    double total = 0.0;
    double harmonic = 0.0;  // psi(r + value) - psi(r) at the current value
    int64_t value = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (sortedX[i] != value) {
            harmonic += harmonicStep(r, value, sortedX[i]);
            value = sortedX[i];
        }
        total += harmonic;
    }
    return total - n * std::log1p(mean / r);
}

int32_t fitNegBinomial(int32_t n, const int32_t* x, double& r, double& p) {
    if (!countsUsable(n, x)) return -1;
    if (!overDispersed(n, x)) return -4;
    std::vector<int32_t> sorted(x, x + n);
    std::sort(sorted.begin(), sorted.end());
    const double mean = meanOf(n, x);
    auto score = [&](double logShape) {
        return negBinomialProfileScore(n, sorted.data(), mean, std::exp(logShape));
    };
    // The score is positive as r -> 0 and negative for large r: step out from
    // ln r = 0 by doubling steps until the sign changes.
    double lower = 0.0;
    double upper = 0.0;
    const bool rising = score(0.0) > 0.0;
    for (double step = 1.0;; step *= 2.0) {
        if (step > kLogShapeLimit) return -2;
        if (rising) {
            lower = upper;
            upper = step;
            if (score(upper) <= 0.0) break;
        } else {
            upper = lower;
            lower = -step;
            if (score(lower) >= 0.0) break;
        }
    }
    int32_t passes = 0;
    const double logShape = FindRoot(score, lower, upper, kLogShapeTolerance, passes);
    if (passes < 0) return passes == kRootPassLimitReached ? -4 : -2;
    r = std::exp(logShape);
    p = r / (r + mean);
    return passes;
}

bool chiSquareGof(int32_t family, const double* params, int32_t n, const int32_t* x, ChiSquareResult& result) {
    if (n < 1 || n > kMaxSampleSize || discreteParameterCount(family) == 0 || !discreteParamsValid(family, params))
        return false;
    int32_t top = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (x[i] < 0 || x[i] > kMaxChiSquareValue || discreteLogPmf(family, params, x[i]) == -INFINITY) return false;
        top = std::max(top, x[i]);
    }
    // Cells 0 ... top, the last one holding the upper tail.
    std::vector<double> expected(top + 1), observed(top + 1, 0.0);
    double below = 0.0;
    for (int32_t k = 0; k < top; ++k) {
        expected[k] = n * std::exp(discreteLogPmf(family, params, k));
        below += expected[k];
    }
    expected[top] = std::max(n - below, 0.0);
    for (int32_t i = 0; i < n; ++i) observed[x[i]] += 1.0;
    const int32_t mode = static_cast<int32_t>(std::max_element(expected.begin(), expected.end()) - expected.begin());

    // Groups as (expected, observed), built from each tail towards the mode;
    // what is left short of 5 next to the mode joins the mode's group.
    struct Group {
        double expected, observed;
    };
    std::vector<Group> left, right;
    Group open{0.0, 0.0};
    for (int32_t k = 0; k < mode; ++k) {
        open.expected += expected[k];
        open.observed += observed[k];
        if (open.expected >= kMinExpected) {
            left.push_back(open);
            open = {0.0, 0.0};
        }
    }
    Group middle{expected[mode] + open.expected, observed[mode] + open.observed};
    open = {0.0, 0.0};
    for (int32_t k = top; k > mode; --k) {
        open.expected += expected[k];
        open.observed += observed[k];
        if (open.expected >= kMinExpected) {
            right.push_back(open);
            open = {0.0, 0.0};
        }
    }
    middle.expected += open.expected;
    middle.observed += open.observed;
    std::vector<Group> groups(left.begin(), left.end());
    groups.push_back(middle);
    groups.insert(groups.end(), right.rbegin(), right.rend());
    // A mode group still short (a small sample) joins its smaller neighbour.
    auto short_ = std::find_if(groups.begin(), groups.end(), [](const Group& g) { return g.expected < kMinExpected; });
    while (short_ != groups.end() && groups.size() > 1) {
        const bool hasLeft = short_ != groups.begin();
        const bool hasRight = short_ + 1 != groups.end();
        auto neighbour = hasLeft && (!hasRight || (short_ - 1)->expected <= (short_ + 1)->expected) ? short_ - 1
                                                                                                     : short_ + 1;
        neighbour->expected += short_->expected;
        neighbour->observed += short_->observed;
        groups.erase(short_);
        short_ = std::find_if(groups.begin(), groups.end(), [](const Group& g) { return g.expected < kMinExpected; });
    }
    double statistic = 0.0;
    for (const Group& g : groups) {
        const double d = g.observed - g.expected;
        statistic += d * d / g.expected;
    }
    result.statistic = statistic;
    result.cells = static_cast<int32_t>(groups.size());
    result.degrees = result.cells - 1 - discreteEstimatedCount(family);
    result.pValue = result.degrees >= 1 ? 1.0 - gammp(0.5 * result.degrees, 0.5 * statistic)
                                        : std::numeric_limits<double>::quiet_NaN();
    return true;
}

}  // namespace siminput
