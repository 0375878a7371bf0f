// Variates of a fitted law from the family's own generator, on the engine
// they are handed: the shared engine, a caller's stream, or the substream of
// one bootstrap replicate.
#ifndef SIMINPUT_FAMILIES_FAMILY_DRAWS_H
#define SIMINPUT_FAMILIES_FAMILY_DRAWS_H

#include <cstdint>

#include "engine/engine.h"

namespace siminput {

// out[0 ... count - 1]: `count` successive variates of the law of a known
// family with usable parameters p (the fits' parametrisation), each the
// family's generator moved by its location and scale:
//   exponential  location + ExpoMT(1 / rate)
//   uniform      UnifMT(lower, upper)
//   normal       NormMT(mean, sqrt(variance))
//   gamma        location + GammMT(shape, scale)
//   Weibull      location + WeibMT(shape, rate)
//   triangular   TriaMT(minimum, maximum, (mode - minimum) / (maximum - minimum))
//   beta         minimum + range * BetaMT(alpha, beta)
//   Johnson SB   JohBMT(mu, sigma, shift, range)
//   lognormal    shift + LogNMT(mu, sigma)
//   Johnson SU   JohUMT(mu, sigma, shift, scale)
//   smallest extreme value  location + scale ln E, E the exponential's
//                variate with location 0 and rate 1
// and the count families' generators of drawCounts (discrete_families.h).
void drawLaw(MersenneTwister& engine, int32_t family, const double* p, int32_t count, double* out);

// The same on the engine of a stream handle (0: the shared engine): count,
// or -1 with nothing drawn or written for a stream that is not live, an
// unknown family, unusable parameters or a negative count.
int32_t drawDist(int32_t stream, int32_t family, const double* p, int32_t count, double* out);

// The engine of substream r of a seed: the stream of the seed advanced by r
// jumps of 2^128 outputs, made directly.
MersenneTwister substreamEngine(uint32_t seed, int32_t r);

}  // namespace siminput

#endif
