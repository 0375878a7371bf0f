// The random-variate generators.  Each is written once, as a small object
// made from its parameters and called with the engine it draws from:
// Gamma(2.5, 1)(engine).  Each draws its uniforms through `ranMT`, in a fixed
// number and order, so that the streams are reproducible bit for bit.  The
// per-value functions below (named as their exports) hand a generator the
// shared engine; a fill hands the same generator a caller's stream.
#ifndef SIMINPUT_ENGINE_VARIATES_H
#define SIMINPUT_ENGINE_VARIATES_H

#include <cstdint>

#include "engine/engine.h"

namespace siminput {

// ---- Continuous variates ----------------------------------------------------

// (-m) ln U: exponential with mean m.
struct Exponential {
    explicit Exponential(double mean) : negativeMean(-mean) {}
    double value(double u) const;
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    double negativeMean;
};

// The product of k uniforms, its logarithm taken once: Erlang with k stages
// of mean m.
struct Erlang {
    Erlang(double mean, int32_t stages) : negativeMean(-mean), stages(stages) {}
    double operator()(MersenneTwister& engine) const;
    double negativeMean;
    int32_t stages;
};

// (-ln U)^(1/alpha) / rate.
struct Weibull {
    Weibull(double alpha, double rate) : exponent(1 / alpha), rate(rate) {}
    double value(double u) const;
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    double exponent, rate;
};

// beta (U / (1 - U))^(1/alpha).
struct LogLogistic {
    LogLogistic(double alpha, double beta) : beta(beta), exponent(1 / alpha) {}
    double value(double u) const;
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    double beta, exponent;
};

// Inversion on (a, b) with the mode at the fraction c of the range.
struct Triangular {
    Triangular(double a, double b, double modeFraction) : a(a), range(b - a), modeFraction(modeFraction) {}
    double value(double u) const;
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    double a, range, modeFraction;
};

// s U^(-c).
struct Pareto {
    Pareto(double s, double c) : s(s), negativeC(-c) {}
    double value(double u) const;
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    double s, negativeC;
};

// One uniform picks the branch, the exponential takes the next.
struct Hyperexponential {
    Hyperexponential(double p, double mean1, double mean2) : p(p), first(mean1), second(mean2) {}
    double operator()(MersenneTwister& engine) const;
    double p;
    Exponential first, second;
};

// mu + sigma z, z from the four-part mixture of Marsaglia and Bray.
struct Normal {
    Normal(double mu, double sigma) : mu(mu), sigma(sigma) {}
    double operator()(MersenneTwister& engine) const;
    double mu, sigma;
};

struct Lognormal {
    Lognormal(double mu, double sigma) : normal(mu, sigma) {}
    double operator()(MersenneTwister& engine) const;
    Normal normal;
};

struct JohnsonSB {
    JohnsonSB(double mu, double sigma, double xi, double lambda) : normal(mu, sigma), xi(xi), lambda(lambda) {}
    double operator()(MersenneTwister& engine) const;
    Normal normal;
    double xi, lambda;
};

struct JohnsonSU {
    JohnsonSU(double mu, double sigma, double xi, double lambda) : normal(mu, sigma), xi(xi), lambda(lambda) {}
    double operator()(MersenneTwister& engine) const;
    Normal normal;
    double xi, lambda;
};

// The constants of the gamma rejection method for one shape.
struct GammaConstants {
    double s, d, A, h, G;
    bool finite;
};

// The gamma with shape alpha and scale beta by the two-uniform rejection
// method; the scale itself, drawing nothing, for alpha <= 0.
struct Gamma {
    Gamma(double alpha, double beta);
    double operator()(MersenneTwister& engine) const;
    // One attempt on two uniforms, given their logarithms: whether it
    // accepts, with its variate before scaling in w.
    bool attempt(double logU1, double logU2, double& w) const;
    // The attempts on the uniforms left in a block are evaluated together:
    // whether one accepts depends on its own two uniforms alone.
    void fill(MersenneTwister& engine, double* out, int32_t count) const;
    GammaConstants constants;
    double beta;
    bool nonPositiveShape;
};

struct Beta {
    Beta(double alpha1, double alpha2) : x(alpha1, 1), y(alpha2, 1), alpha1(alpha1), alpha2(alpha2) {}
    double operator()(MersenneTwister& engine) const;
    // Both gamma variates' attempts on the uniforms left in a block are
    // evaluated together; the variates then take them in turn.
    void fill(MersenneTwister& engine, double* out, int32_t count) const;
    double fromGammas(double u, double v) const { return u / (u + v); }
    Gamma x, y;
    double alpha1, alpha2;
};

struct PearsonVI {
    PearsonVI(double alpha1, double alpha2, double beta) : x(alpha1, beta), y(alpha2, 1) {}
    double operator()(MersenneTwister& engine) const;
    Gamma x, y;
};

// 1 / Gamma(alpha, 1 / beta); 0, drawing nothing, for beta <= 0.
struct PearsonV {
    PearsonV(double alpha, double beta) : inverse(alpha, 1 / beta), positiveScale(beta > 0) {}
    double operator()(MersenneTwister& engine) const;
    Gamma inverse;
    bool positiveScale;
};

// ---- Discrete variates --------------------------------------------------------

struct Bernoulli {
    explicit Bernoulli(double p) : p(p) {}
    int32_t operator()(MersenneTwister& engine) const;
    double p;
};

// The sum of n Bernoulli trials (0, drawing nothing, for n <= 0).
struct Binomial {
    Binomial(double p, int32_t n) : trial(p), n(n) {}
    int32_t operator()(MersenneTwister& engine) const;
    Bernoulli trial;
    int32_t n;
};

// Failures before the k-th success: a Poisson variate whose mean is a gamma
// variate with shape k and scale (1 - p) / p.
struct NegativeBinomial {
    NegativeBinomial(int32_t k, double p) : mean(static_cast<double>(k), (1 - p) / p) {}
    int32_t operator()(MersenneTwister& engine) const;
    Gamma mean;
};

// A draw from the Poisson alias tables SetPois builds (cells 1 ... n).
struct PoissonAlias {
    PoissonAlias(double lambda, const int32_t* alias, const double* Q, int32_t n, double total, double last)
        : lambda(lambda), alias(alias), Q(Q), n(n), total(total), last(last) {}
    int32_t operator()(MersenneTwister& engine) const;
    double lambda;
    const int32_t* alias;
    const double* Q;
    int32_t n;
    double total, last;
};

// A draw from a caller's alias table, cells 0 ... n - 1.
struct AliasTable {
    AliasTable(const double* values, const int32_t* alias, const double* Q, int32_t n)
        : values(values), alias(alias), Q(Q), n(n) {}
    double operator()(MersenneTwister& engine) const;
    const double* values;
    const int32_t* alias;
    const double* Q;
    int32_t n;
};

// A Poisson variate with mean lambda by a method whose expected time stays
// bounded as lambda grows (multiplication of uniforms below 10, Hoermann's
// transformed rejection PTRS from 10 on); INT32_MAX for counts beyond the
// 32-bit range, 0 for lambda <= 0.
int32_t poissonVariate(MersenneTwister& engine, double lambda);

// The Walker alias tables of a Poisson distribution with mean lambda, in cells
// 1 ... n of the caller's arrays (small and large are work stacks).
void setPois(double lambda, int32_t n, double* Q, int32_t* alias, double& total, double& last, double* prob,
             int32_t* small, int32_t* large);

// ---- The generators on the shared engine ----------------------------------------

double expoMT(double mean);
double normMT(double mu, double sigma);
double gammMT(double alpha, double beta);
double betaMT(double alpha1, double alpha2);
double erlaMT(double mean, int32_t stages);
double weibMT(double alpha, double rate);
double logNMT(double mu, double sigma);
double logLMT(double alpha, double beta);
double triaMT(double a, double b, double modeFraction);
double pareMT(double s, double c);
double peVIMT(double alpha1, double alpha2, double beta);
double peaVMT(double alpha, double beta);
double johBMT(double mu, double sigma, double xi, double lambda);
double johUMT(double mu, double sigma, double xi, double lambda);
double hiexMT(double p, double mean1, double mean2);

int32_t bernMT(double p);
int32_t binoMT(double p, int32_t n);
int32_t bineMT(int32_t k, double p);
int32_t poiAMT(double lambda, const int32_t* alias, const double* Q, int32_t n, double total, double last);
double aliaMT(const double* values, const int32_t* alias, const double* Q, int32_t n);

}  // namespace siminput

#endif
