// The four count families (Poisson, geometric, negative binomial, binomial)
// in the interface over every family: their laws over real x, their
// maximum-likelihood fits over a sample of doubles holding whole counts,
// their chi-square statistic and their generators on an engine.
#ifndef SIMINPUT_FAMILIES_DISCRETE_FAMILIES_H
#define SIMINPUT_FAMILIES_DISCRETE_FAMILIES_H

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "families/family_laws.h"

namespace siminput {

// F(x) = P(X <= x) and S(x) = P(X > x), each from its own side of the
// incomplete gamma or beta function; the mass at a whole x, 0 elsewhere.
extern const FamilyLaw kPoissonLaw;
extern const FamilyLaw kGeometricLaw;
extern const FamilyLaw kNegBinomialLaw;
extern const FamilyLaw kBinomialLaw;

// Whether a family code names one of the four count families.
bool isCountFamily(int32_t family);

// The n values as counts: true when every one is a whole number in
// 0 ... 2^31 - 1 (no NaN).
bool wholeCounts(int32_t n, const double* x, std::vector<int32_t>& counts);

// The smallest whole k with cdf(k) >= u for u <= 1/2, with survival(k) <=
// 1 - u above (u in (0, 1)); +inf when no double reaches it.
double countQuantile(const FamilyLaw& law, const double* p, double u);

// The chi-square statistic of chiSquareGof in stats[0], its degrees of
// freedom in stats[1], NaN in stats[2]; false for values that are not
// counts, n outside 1 ... 5000, or a count chiSquareGof refuses.
bool countGofStats(const FamilyLaw& law, const double* p, int32_t n, const double* x, double* stats);

// The fits of the pair table (the convention of FitPair::fit): n read first
// (n < 1 or n > 5000: -1, nothing read or written), then the values, -1 for
// one that is not a count.  The binomial reads its number of trials N from
// params[0] (0: the largest count, at least 1; otherwise a whole number
// 1 ... 2^31 - 1) and writes (N, p).
int32_t poissonFit(const int32_t* n, const double* x, double* params);
int32_t geometricFit(const int32_t* n, const double* x, double* params);
int32_t negBinomialFit(const int32_t* n, const double* x, double* params);
int32_t binomialFit(const int32_t* n, const double* x, double* params);

// count values of the law, as doubles:
//   Poisson            the engine's Poisson variate (multiplication of
//                      uniforms below a mean of 10, transformed rejection
//                      from 10 on)
//   geometric          floor(ln(1 - U) / ln(1 - p)), one uniform
//   negative binomial  BineMT's gamma mixture of Poisson variates with a real
//                      shape r: a Poisson variate whose mean is a gamma
//                      variate of shape r and scale (1 - p) / p
//   binomial           BinoMT(p, N): N uniforms
void drawCounts(MersenneTwister& engine, int32_t family, const double* p, int32_t count, double* out);

}  // namespace siminput

#endif
