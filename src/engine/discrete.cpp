// Discrete variates: Bernoulli and binomial by direct comparison, the
// negative binomial as a gamma mixture of Poisson variates, and Walker alias
// tables (Walker 1977) for the Poisson and for any table a caller builds.
// Poisson means too large for sequential search are drawn by Hoermann's
// transformed rejection with squeeze, PTRS (Hoermann 1993).  Each export
// draws one variate from the shared engine; its fill draws `count` of them
// from a stream with the same generator.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/boundary.h"
#include "engine/engine.h"
#include "engine/streams.h"
#include "engine/variates.h"
#include "NumericLimits.h"
#include "siminput.h"

namespace siminput {

int32_t Bernoulli::operator()(MersenneTwister& engine) const { return ranMT(engine) < p ? 1 : 0; }

int32_t Binomial::operator()(MersenneTwister& engine) const {
    int32_t successes = 0;
    for (int32_t i = 0; i < n; ++i) successes += trial(engine);
    return successes;
}

namespace {

// From this mean on, a Poisson count exceeds 2^31 - 1 with a probability that
// differs from 1 by less than e^-1000: the result is INT32_MAX outright.
constexpr double kSaturatingMean = 8589934592.0;  // 2^33

// Below this mean the multiplication method is cheaper than PTRS, whose
// constants hold from 10 on.
constexpr double kTransformedRejectionMean = 10;

int32_t clampCount(double k) {
    if (k >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(k);
}

// Multiplies uniforms until the product falls to e^-lambda; about lambda + 1
// uniforms.
int32_t poissonByMultiplication(MersenneTwister& engine, double lambda) {
    double limit = std::exp(-lambda);
    int32_t k = 0;
    double product = ranMT(engine);
    while (product > limit) {
        ++k;
        product = product * ranMT(engine);
    }
    return k;
}

// PTRS: a transformed rejection from a hat over the inverse of the
// distribution function, with a squeeze that accepts most draws at once.
int32_t poissonByTransformedRejection(MersenneTwister& engine, double lambda) {
    double slam = std::sqrt(lambda);
    double loglam = std::log(lambda);
    double b = 0.931 + 2.53 * slam;
    double a = -0.059 + 0.02483 * b;
    double invalpha = 1.1239 + 1.1328 / (b - 3.4);
    double vr = 0.9277 - 3.6224 / (b - 2);
    for (;;) {
        double u = ranMT(engine) - 0.5;
        double v = ranMT(engine);
        double us = 0.5 - std::fabs(u);
        double k = std::floor((2 * a / us + b) * u + lambda + 0.43);
        if (us >= 0.07 && v <= vr) return clampCount(k);
        if (!(k >= 0) || (us < 0.013 && v > us)) continue;
        double lhs = std::log(v) + std::log(invalpha) - std::log(a / (us * us) + b);
        double rhs = -lambda + k * loglam - std::lgamma(k + 1);
        if (lhs <= rhs) return clampCount(k);
    }
}

// The sequential Poisson search shared by BineMT and the tail of PoiAMT: from
// the term t of count k and the running sum c, add terms until c reaches u.
// Past the mode the terms only shrink, so once c stops growing there (or a
// term is 0, or negative as in tables not built for this mean) the sum can
// never reach u: the draw is finished as a fresh Poisson variate with the
// same mean.
int32_t poissonSearch(MersenneTwister& engine, double lambda, double u, int64_t k, double t, double c) {
    while (u > c) {
        if (k >= INT32_MAX) return INT32_MAX;
        ++k;
        t = (t * lambda) / static_cast<double>(k);
        double grown = c + t;
        if (grown == c && (t <= 0 || static_cast<double>(k) >= lambda)) return poissonVariate(engine, lambda);
        c = grown;
    }
    return static_cast<int32_t>(k);
}

}  // namespace

int32_t poissonVariate(MersenneTwister& engine, double lambda) {
    if (lambda >= kSaturatingMean) return INT32_MAX;
    if (lambda >= kTransformedRejectionMean) return poissonByTransformedRejection(engine, lambda);
    return poissonByMultiplication(engine, lambda);
}

int32_t NegativeBinomial::operator()(MersenneTwister& engine) const {
    double lambda = mean(engine);
    double e = std::exp(-lambda);
    // Once e^-lambda is no longer a normal double the inversion would need
    // about lambda steps, or never reach the uniform.
    if (e < DBL_MIN) return poissonVariate(engine, lambda);
    double u = ranMT(engine);
    return poissonSearch(engine, lambda, u, 0, e, e);
}

void setPois(double lambda, int32_t n, double* Q, int32_t* alias, double& total, double& last, double* prob,
             int32_t* small, int32_t* large) {
    // Tables without cells: nothing to write into the arrays.
    if (n < 1) {
        total = 0;
        last = 0;
        return;
    }
    double t = std::exp(-lambda);
    prob[1] = t;
    total = t;
    for (int32_t i = 1; i <= n - 1; ++i) {
        t = (t * lambda) / i;
        prob[i + 1] = t;
        total = total + t;
    }
    last = prob[n];

    // The stacks live in cells 1 ... n; a count of 0 is an empty stack.
    int32_t smallCount = 0;
    int32_t largeCount = 0;
    for (int32_t k = 1; k <= n; ++k) {
        Q[k] = n * prob[k];
        if (Q[k] < total) {
            small[++smallCount] = k;
        } else {
            large[++largeCount] = k;
        }
    }
    while (smallCount > 0) {
        int32_t s = small[smallCount];
        if (largeCount == 0) {
            // Rounding has left a cell a hair below capacity with no full cell
            // to pair it with: it is finished as a full cell.
            Q[s] = total;
            alias[s] = s;
            --smallCount;
            continue;
        }
        int32_t l = large[largeCount];
        alias[s] = l;
        Q[l] = (Q[l] + Q[s]) - total;
        --smallCount;
        if (Q[l] < total) {
            --largeCount;
            small[++smallCount] = l;
        }
    }
}

int32_t PoissonAlias::operator()(MersenneTwister& engine) const {
    double u = ranMT(engine);
    if (n < 1) return poissonVariate(engine, lambda);
    if (u >= total) {
        int32_t k = n;
        double t = (last * lambda) / k;
        double c = total + t;
        return poissonSearch(engine, lambda, u, k, t, c);
    }
    double x = (n * u) / total;
    double i = std::floor(x);
    // Thresholds or a total not written by setPois (or rounding in x) must
    // not lead outside cells 1 ... n.
    int32_t cell = 1;
    if (i >= n) {
        cell = n;
    } else if (i > 0) {
        cell = static_cast<int32_t>(i) + 1;
    }
    double f = (x - i) * total;
    if (Q[cell] >= f) return cell - 1;
    int32_t other = alias[cell];
    if (other < 1 || other > n) return cell - 1;
    return other - 1;
}

double AliasTable::operator()(MersenneTwister& engine) const {
    double u = ranMT(engine);
    if (n < 1) return kNaN;
    double x = n * u;
    double i = std::floor(x);
    int32_t cell = 0;
    if (i >= n) {
        cell = n - 1;
    } else if (i > 0) {
        cell = static_cast<int32_t>(i);
    }
    double f = x - i;
    if (Q[cell] >= f) return values[cell];
    int32_t other = alias[cell];
    if (other < 0 || other >= n) return values[cell];
    return values[other];
}

int32_t bernMT(double p) { return Bernoulli(p)(sharedEngine); }
int32_t binoMT(double p, int32_t n) { return Binomial(p, n)(sharedEngine); }
int32_t bineMT(int32_t k, double p) { return NegativeBinomial(k, p)(sharedEngine); }
int32_t poiAMT(double lambda, const int32_t* alias, const double* Q, int32_t n, double total, double last) {
    return PoissonAlias(lambda, alias, Q, n, total, last)(sharedEngine);
}
double aliaMT(const double* values, const int32_t* alias, const double* Q, int32_t n) {
    return AliasTable(values, alias, Q, n)(sharedEngine);
}

}  // namespace siminput

using siminput::fillMT;
using siminput::guarded;

SIMINPUT_EXPORT int32_t BernMT(const double* p) {
    return guarded([&] { return siminput::bernMT(*p); });
}

SIMINPUT_EXPORT int32_t BernMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const double* p) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Bernoulli(*p)); });
}

SIMINPUT_EXPORT int32_t BinoMT(const double* p, const int32_t* n) {
    return guarded([&] { return siminput::binoMT(*p, *n); });
}

SIMINPUT_EXPORT int32_t BinoMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const double* p,
                                   const int32_t* n) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Binomial(*p, *n)); });
}

SIMINPUT_EXPORT int32_t BineMT(const int32_t* k, const double* p) {
    return guarded([&] { return siminput::bineMT(*k, *p); });
}

SIMINPUT_EXPORT int32_t BineMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const int32_t* k,
                                   const double* p) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::NegativeBinomial(*k, *p)); });
}

SIMINPUT_EXPORT bool SetPois(const double* lambda, const int32_t* n, double* Q, int32_t* alias, double* total,
                             double* last, double* prob, int32_t* small, int32_t* large) {
    return guarded([&] {
        siminput::setPois(*lambda, *n, Q, alias, *total, *last, prob, small, large);
        return true;
    });
}

SIMINPUT_EXPORT int32_t PoiAMT(const double* lambda, const int32_t* alias, const double* Q, const int32_t* n,
                               const double* total, const double* last) {
    return guarded([&] { return siminput::poiAMT(*lambda, alias, Q, *n, *total, *last); });
}

SIMINPUT_EXPORT int32_t PoiAMTFill(const int32_t* stream, const int32_t* count, int32_t* out, const double* lambda,
                                   const int32_t* alias, const double* Q, const int32_t* n, const double* total,
                                   const double* last) {
    return guarded([&] {
        return fillMT(*stream, *count, out, siminput::PoissonAlias(*lambda, alias, Q, *n, *total, *last));
    });
}

SIMINPUT_EXPORT double AliaMT(const double* values, const int32_t* alias, const double* Q, const int32_t* n) {
    return guarded([&] { return siminput::aliaMT(values, alias, Q, *n); });
}

SIMINPUT_EXPORT int32_t AliaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* values,
                                   const int32_t* alias, const double* Q, const int32_t* n) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::AliasTable(values, alias, Q, *n)); });
}
