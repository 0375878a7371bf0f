// Continuous variates: inversion where the inverse is closed, the four-part
// mixture of Marsaglia and Bray (1964) for the normal, and a two-uniform
// rejection method for the gamma, on which the beta and Pearson generators
// are built.  Each export draws one variate from the shared engine; its fill
// draws `count` of them from a stream with the same generator.
#include <algorithm>
#include <cmath>

#include "core/boundary.h"
#include "engine/engine.h"
#include "engine/streams.h"
#include "engine/variates.h"
#include "NumericLimits.h"
#include "siminput.h"

namespace siminput {

double Exponential::value(double u) const { return negativeMean * std::log(u); }

double Erlang::operator()(MersenneTwister& engine) const {
    double product = 1;
    for (int32_t i = 1; i <= stages; ++i) product = product * ranMT(engine);
    return negativeMean * std::log(product);
}

double Weibull::value(double u) const { return std::pow(-std::log(u), exponent) / rate; }

double LogLogistic::value(double u) const { return beta * std::pow(u / (1 - u), exponent); }

double Triangular::value(double u) const {
    double y;
    if (u < modeFraction) {
        y = std::sqrt(u * modeFraction);
    } else {
        y = 1 - std::sqrt((1 - u) * (1 - modeFraction));
    }
    return a + range * y;
}

double Pareto::value(double u) const { return s * std::pow(u, negativeC); }

double Hyperexponential::operator()(MersenneTwister& engine) const {
    if (ranMT(engine) < p) return first(engine);
    return second(engine);
}

namespace {

// The standard normal of the four-part mixture.  The selector splits at the
// cumulative weights of the parts: a sum of three uniforms, a triangular
// part, a residual on (-3, 3) and the tail beyond 3.
double standardNormal(MersenneTwister& engine) {
    double u1 = ranMT(engine);
    if (u1 <= 0.8638) {
        const Uniform symmetric(-1, 1);
        double v1 = symmetric(engine);
        double v2 = symmetric(engine);
        return ((2.3153508 * u1 - 1) + v1) + v2;
    }
    if (u1 <= 0.9745) {
        double u2 = ranMT(engine);
        return 1.5 * ((u2 - 1) + 9.0334237 * (u1 - 0.8638));
    }
    if (u1 > 0.9973002) {
        double t;
        for (;;) {
            double ua = ranMT(engine);
            double ub = ranMT(engine);
            t = 4.5 - std::log(ub);
            if (ua * ua * t < 4.5) break;
        }
        double z = std::sqrt(2 * t);
        return u1 < 0.9986501 ? -z : z;
    }
    // The residual density on (-3, 3), scaled to a maximum of 1.
    const Uniform residual(-3, 3);
    for (;;) {
        double x = residual(engine);
        double e = ranMT(engine);
        double a = std::fabs(x);
        double D = 6.6313339 * (3 - a) * (3 - a);
        double S = 0;
        if (a < 1.5) S = 6.0432809 * (1.5 - a);
        if (a < 1) S = (S + 13.2626678 * (3 - a * a)) - D;
        double g = (49.0024445 * std::exp(-(a * a) / 2) - S) - D;
        if (e < g) return x;
    }
}

// The gamma method accepts at least every other attempt wherever its
// arithmetic holds, so this many failures in a row (probability below
// 2^-1000) mean that rounding has broken it: for shapes above about 1e11 the
// logarithms of the uniforms start to vanish beside h and G, and from about
// 1e16 on every attempt repeats the one before.
constexpr int kGammaAttempts = 1000;

GammaConstants gammaConstants(double alpha) {
    GammaConstants k{};
    double r = 1 / alpha;
    if (alpha <= 0.4) {
        k.s = r;
        k.d = 0;
        k.A = alpha + alpha;
        k.h = 0;
    } else {
        if (alpha <= 4) {
            k.s = r * (1 + (alpha - 0.4) / 3.6);
        } else {
            k.s = std::pow(r, 0.5);
        }
        k.d = alpha - 1 / k.s;
        k.A = alpha + 1 / k.s;
        k.h = k.d * (std::log(k.d) - 1) / 2;
    }
    k.G = k.A * (std::log(k.A) - 1) / 2;
    k.finite = std::isfinite(k.s) && std::isfinite(k.d) && std::isfinite(k.A) && std::isfinite(k.h) &&
               std::isfinite(k.G);
    return k;
}

// Samples are drawn with one shape many times over, and BetaMT and PeVIMT
// alternate two: the constants of the last two shapes are kept (per thread),
// which changes no bit of any variate.
const GammaConstants& constantsFor(double alpha) {
    struct Slot {
        double shape = kNaN;
        GammaConstants constants{};
    };
    static thread_local Slot slots[2];
    static thread_local int older = 0;
    for (int i = 0; i < 2; ++i) {
        if (slots[i].shape == alpha) {
            older = 1 - i;
            return slots[i].constants;
        }
    }
    Slot& fresh = slots[older];
    fresh.constants = gammaConstants(alpha);
    fresh.shape = alpha;
    older = 1 - older;
    return fresh.constants;
}

}  // namespace

double Normal::operator()(MersenneTwister& engine) const { return mu + sigma * standardNormal(engine); }

Gamma::Gamma(double alpha, double beta) : constants{}, beta(beta), nonPositiveShape(alpha <= 0) {
    if (!nonPositiveShape) constants = constantsFor(alpha);
}

inline bool Gamma::attempt(double logU1, double logU2, double& w) const {
    const GammaConstants& k = constants;
    double p = k.h + logU1;
    double q = k.G + logU2;
    double T = k.s * (k.d * q - k.A * p);
    w = std::exp(k.s * (q - p));
    return T >= w;
}

double Gamma::operator()(MersenneTwister& engine) const {
    if (nonPositiveShape) return beta;
    // A NaN or infinite shape, or one so near 0 or the largest double that a
    // constant overflows, leaves an acceptance test that can never hold.
    if (!constants.finite) return kNaN;
    for (int tries = 0; tries < kGammaAttempts; ++tries) {
        double logU1 = std::log(ranMT(engine));
        double logU2 = std::log(ranMT(engine));
        double w;
        if (attempt(logU1, logU2, w)) return w * beta;
    }
    return kNaN;
}

namespace {

// The attempts a batch evaluates at most: the uniforms of half a block.
constexpr int kBatchAttempts = MersenneTwister::kWords / 4;

// The fill of a rejection method with two uniforms an attempt.  Every
// variate takes the attempts from where the one before it ended to the one
// that finishes it; the attempts on the uniforms left in the block (about
// `perVariate` for each variate still to fill) are evaluated first, without
// a branch between them, by `finish(u, attempts, variates, ends)`, which
// returns how many variates they finish, each with the attempt it ends
// after.  Only the uniforms up to the last variate taken are drawn; a
// variate they do not finish is left to the generator, `draw()`, which
// draws on into the next block.
template <class Finish, class Draw>
void fillByAttempts(MersenneTwister& engine, double* out, int32_t count, int perVariate, const Finish& finish,
                    const Draw& draw) {
    double u[2 * kBatchAttempts], variates[kBatchAttempts];
    int ends[kBatchAttempts];
    int32_t written = 0;
    while (written < count) {
        const int most = static_cast<int>(std::min<int64_t>(kBatchAttempts, int64_t(count - written) * perVariate + 4));
        const int attempts = engine.pendingUniforms(u, 2 * most) / 2;
        const int finished = finish(u, attempts, variates, ends);
        const int taken = static_cast<int>(std::min<int64_t>(finished, count - written));
        if (taken == 0) {
            out[written++] = draw();
            continue;
        }
        std::copy(variates, variates + taken, out + written);
        written += taken;
        engine.skipUniforms(2 * ends[taken - 1]);
    }
}

}  // namespace

void Gamma::fill(MersenneTwister& engine, double* out, int32_t count) const {
    auto draw = [&] { return (*this)(engine); };
    if (nonPositiveShape || !constants.finite) {
        for (int32_t i = 0; i < count; ++i) out[i] = draw();
        return;
    }
    auto finish = [this](const double* u, int attempts, double* variates, int* ends) {
        int finished = 0;
        for (int j = 0; j < attempts; ++j) {
            double w;
            const bool accepted = attempt(std::log(u[2 * j]), std::log(u[2 * j + 1]), w);
            variates[finished] = w * beta;
            ends[finished] = j + 1;
            finished += accepted;
        }
        return finished;
    };
    fillByAttempts(engine, out, count, 2, finish, draw);
}

double Beta::operator()(MersenneTwister& engine) const {
    double u = x(engine);
    double v = y(engine);
    // Shapes near 1e-3 and below can send both gamma variates below the
    // smallest double.  Near 0 each one's distribution function grows as
    // x^alpha, so the larger of the two is the first with probability
    // alpha1 / (alpha1 + alpha2), and the variate is then 1 within that
    // underflow, otherwise 0: one more uniform tells which.
    if (u + v == 0.0) return ranMT(engine) * (alpha1 + alpha2) < alpha1 ? 1.0 : 0.0;
    return fromGammas(u, v);
}

// The logarithms of the uniforms are taken together; the first gamma variate
// then takes attempts until one accepts for its shape, and the second for
// its own.  A pair of variates that both underflow, which draws one more
// uniform, is left to the generator.
void Beta::fill(MersenneTwister& engine, double* out, int32_t count) const {
    auto draw = [&] { return (*this)(engine); };
    if (x.nonPositiveShape || y.nonPositiveShape || !x.constants.finite || !y.constants.finite) {
        for (int32_t i = 0; i < count; ++i) out[i] = draw();
        return;
    }
    auto finish = [this](const double* u, int attempts, double* variates, int* ends) {
        double logs[2 * kBatchAttempts];
        for (int i = 0; i < 2 * attempts; ++i) logs[i] = std::log(u[i]);
        int finished = 0;
        bool haveFirst = false;
        double first = 0;
        for (int j = 0; j < attempts; ++j) {
            double w;
            if (!(haveFirst ? y : x).attempt(logs[2 * j], logs[2 * j + 1], w)) continue;
            if (!haveFirst) {
                first = w * x.beta;
                haveFirst = true;
                continue;
            }
            const double second = w * y.beta;
            if (first + second == 0.0) break;
            variates[finished] = fromGammas(first, second);
            ends[finished] = j + 1;
            ++finished;
            haveFirst = false;
        }
        return finished;
    };
    fillByAttempts(engine, out, count, 3, finish, draw);
}

double PearsonVI::operator()(MersenneTwister& engine) const {
    double u = x(engine);
    double v = y(engine);
    return u / v;
}

double PearsonV::operator()(MersenneTwister& engine) const {
    if (positiveScale) return 1 / inverse(engine);
    return 0;
}

double Lognormal::operator()(MersenneTwister& engine) const { return std::exp(normal(engine)); }

double JohnsonSB::operator()(MersenneTwister& engine) const {
    double z = normal(engine);
    return xi + lambda * (1 / (1 + std::exp(-z)));
}

double JohnsonSU::operator()(MersenneTwister& engine) const {
    double w = std::exp(normal(engine));
    return xi + lambda * ((w - 1 / w) / 2);
}

double expoMT(double mean) { return Exponential(mean)(sharedEngine); }
double normMT(double mu, double sigma) { return Normal(mu, sigma)(sharedEngine); }
double gammMT(double alpha, double beta) { return Gamma(alpha, beta)(sharedEngine); }
double betaMT(double alpha1, double alpha2) { return Beta(alpha1, alpha2)(sharedEngine); }
double erlaMT(double mean, int32_t stages) { return Erlang(mean, stages)(sharedEngine); }
double weibMT(double alpha, double rate) { return Weibull(alpha, rate)(sharedEngine); }
double logNMT(double mu, double sigma) { return Lognormal(mu, sigma)(sharedEngine); }
double logLMT(double alpha, double beta) { return LogLogistic(alpha, beta)(sharedEngine); }
double triaMT(double a, double b, double modeFraction) { return Triangular(a, b, modeFraction)(sharedEngine); }
double pareMT(double s, double c) { return Pareto(s, c)(sharedEngine); }
double peVIMT(double alpha1, double alpha2, double beta) { return PearsonVI(alpha1, alpha2, beta)(sharedEngine); }
double peaVMT(double alpha, double beta) { return PearsonV(alpha, beta)(sharedEngine); }
double johBMT(double mu, double sigma, double xi, double lambda) {
    return JohnsonSB(mu, sigma, xi, lambda)(sharedEngine);
}
double johUMT(double mu, double sigma, double xi, double lambda) {
    return JohnsonSU(mu, sigma, xi, lambda)(sharedEngine);
}
double hiexMT(double p, double mean1, double mean2) { return Hyperexponential(p, mean1, mean2)(sharedEngine); }

}  // namespace siminput

using siminput::fillMT;
using siminput::guarded;

SIMINPUT_EXPORT double ExpoMT(const double* m) {
    return guarded([&] { return siminput::expoMT(*m); });
}

SIMINPUT_EXPORT int32_t ExpoMTFill(const int32_t* stream, const int32_t* count, double* out, const double* m) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Exponential(*m)); });
}

SIMINPUT_EXPORT double NormMT(const double* mu, const double* sigma) {
    return guarded([&] { return siminput::normMT(*mu, *sigma); });
}

SIMINPUT_EXPORT int32_t NormMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                   const double* sigma) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Normal(*mu, *sigma)); });
}

SIMINPUT_EXPORT double GammMT(const double* alpha, const double* beta) {
    return guarded([&] { return siminput::gammMT(*alpha, *beta); });
}

SIMINPUT_EXPORT int32_t GammMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                   const double* beta) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Gamma(*alpha, *beta)); });
}

SIMINPUT_EXPORT double BetaMT(const double* alpha1, const double* alpha2) {
    return guarded([&] { return siminput::betaMT(*alpha1, *alpha2); });
}

SIMINPUT_EXPORT int32_t BetaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha1,
                                   const double* alpha2) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Beta(*alpha1, *alpha2)); });
}

SIMINPUT_EXPORT double ErlaMT(const double* m, const int32_t* k) {
    return guarded([&] { return siminput::erlaMT(*m, *k); });
}

SIMINPUT_EXPORT int32_t ErlaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* m,
                                   const int32_t* k) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Erlang(*m, *k)); });
}

SIMINPUT_EXPORT double WeibMT(const double* alpha, const double* rate) {
    return guarded([&] { return siminput::weibMT(*alpha, *rate); });
}

SIMINPUT_EXPORT int32_t WeibMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                   const double* rate) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Weibull(*alpha, *rate)); });
}

SIMINPUT_EXPORT double LogNMT(const double* mu, const double* sigma) {
    return guarded([&] { return siminput::logNMT(*mu, *sigma); });
}

SIMINPUT_EXPORT int32_t LogNMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                   const double* sigma) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Lognormal(*mu, *sigma)); });
}

SIMINPUT_EXPORT double LogLMT(const double* alpha, const double* beta) {
    return guarded([&] { return siminput::logLMT(*alpha, *beta); });
}

SIMINPUT_EXPORT int32_t LogLMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                   const double* beta) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::LogLogistic(*alpha, *beta)); });
}

SIMINPUT_EXPORT double TriaMT(const double* a, const double* b, const double* c) {
    return guarded([&] { return siminput::triaMT(*a, *b, *c); });
}

SIMINPUT_EXPORT int32_t TriaMTFill(const int32_t* stream, const int32_t* count, double* out, const double* a,
                                   const double* b, const double* c) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Triangular(*a, *b, *c)); });
}

SIMINPUT_EXPORT double PareMT(const double* s, const double* c) {
    return guarded([&] { return siminput::pareMT(*s, *c); });
}

SIMINPUT_EXPORT int32_t PareMTFill(const int32_t* stream, const int32_t* count, double* out, const double* s,
                                   const double* c) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Pareto(*s, *c)); });
}

SIMINPUT_EXPORT double PeVIMT(const double* alpha1, const double* alpha2, const double* beta) {
    return guarded([&] { return siminput::peVIMT(*alpha1, *alpha2, *beta); });
}

SIMINPUT_EXPORT int32_t PeVIMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha1,
                                   const double* alpha2, const double* beta) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::PearsonVI(*alpha1, *alpha2, *beta)); });
}

SIMINPUT_EXPORT double PeaVMT(const double* alpha, const double* beta) {
    return guarded([&] { return siminput::peaVMT(*alpha, *beta); });
}

SIMINPUT_EXPORT int32_t PeaVMTFill(const int32_t* stream, const int32_t* count, double* out, const double* alpha,
                                   const double* beta) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::PearsonV(*alpha, *beta)); });
}

SIMINPUT_EXPORT double JohBMT(const double* mu, const double* sigma, const double* xi, const double* lambda) {
    return guarded([&] { return siminput::johBMT(*mu, *sigma, *xi, *lambda); });
}

SIMINPUT_EXPORT int32_t JohBMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                   const double* sigma, const double* xi, const double* lambda) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::JohnsonSB(*mu, *sigma, *xi, *lambda)); });
}

SIMINPUT_EXPORT double JohUMT(const double* mu, const double* sigma, const double* xi, const double* lambda) {
    return guarded([&] { return siminput::johUMT(*mu, *sigma, *xi, *lambda); });
}

SIMINPUT_EXPORT int32_t JohUMTFill(const int32_t* stream, const int32_t* count, double* out, const double* mu,
                                   const double* sigma, const double* xi, const double* lambda) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::JohnsonSU(*mu, *sigma, *xi, *lambda)); });
}

SIMINPUT_EXPORT double HiexMT(const double* p, const double* m1, const double* m2) {
    return guarded([&] { return siminput::hiexMT(*p, *m1, *m2); });
}

SIMINPUT_EXPORT int32_t HiexMTFill(const int32_t* stream, const int32_t* count, double* out, const double* p,
                                   const double* m1, const double* m2) {
    return guarded([&] { return fillMT(*stream, *count, out, siminput::Hyperexponential(*p, *m1, *m2)); });
}
