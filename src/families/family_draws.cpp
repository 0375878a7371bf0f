// Variates of the fitted laws: each family's own generator of the engine
// folder, moved by the law's location and scale, filled as the stream fills
// are (a block of uniforms at a time where the generator allows it).
#include "families/family_draws.h"

#include <cmath>

#include "engine/streams.h"
#include "engine/variates.h"
#include "families/discrete_families.h"
#include "families/family_laws.h"
#include "siminput.h"

namespace siminput {

namespace {

// A generator's variates as location + scale * variate.
template <class Generator>
struct Moved {
    Generator generator;
    double location;
    double scale;

    void fill(MersenneTwister& engine, double* out, int32_t count) const {
        fillFrom(engine, count, out, generator);
        for (int32_t i = 0; i < count; ++i) out[i] = location + scale * out[i];
    }
};

template <class Generator>
Moved<Generator> moved(const Generator& generator, double location, double scale = 1.0) {
    return {generator, location, scale};
}

}  // namespace

void drawLaw(MersenneTwister& engine, int32_t family, const double* p, int32_t count, double* out) {
    switch (family) {
        case SIMINPUT_FAMILY_EXPONENTIAL:
            fillFrom(engine, count, out, moved(Exponential(1.0 / p[1]), p[0]));
            break;
        case SIMINPUT_FAMILY_UNIFORM:
            fillFrom(engine, count, out, Uniform(p[0], p[1]));
            break;
        case SIMINPUT_FAMILY_NORMAL:
            fillFrom(engine, count, out, Normal(p[0], std::sqrt(p[1])));
            break;
        case SIMINPUT_FAMILY_GAMMA:
            fillFrom(engine, count, out, moved(Gamma(p[1], p[2]), p[0]));
            break;
        case SIMINPUT_FAMILY_WEIBULL:
            fillFrom(engine, count, out, moved(Weibull(p[1], p[2]), p[0]));
            break;
        case SIMINPUT_FAMILY_TRIANGULAR:
            fillFrom(engine, count, out, Triangular(p[0], p[1], (p[2] - p[0]) / (p[1] - p[0])));
            break;
        case SIMINPUT_FAMILY_BETA:
            fillFrom(engine, count, out, moved(Beta(p[2], p[3]), p[0], p[1]));
            break;
        case SIMINPUT_FAMILY_JOHNSON_SB:
            fillFrom(engine, count, out, JohnsonSB(p[0], p[1], p[2], p[3]));
            break;
        case SIMINPUT_FAMILY_LOGNORMAL:
            fillFrom(engine, count, out, moved(Lognormal(p[0], p[1]), p[2]));
            break;
        case SIMINPUT_FAMILY_JOHNSON_SU:
            fillFrom(engine, count, out, JohnsonSU(p[0], p[1], p[2], p[3]));
            break;
        case SIMINPUT_FAMILY_SEV:
            // location + scale ln E over unit exponentials E, the variates of
            // the exponential law with location 0 and rate 1.
            fillFrom(engine, count, out, Exponential(1.0));
            for (int32_t i = 0; i < count; ++i) out[i] = p[0] + p[1] * std::log(out[i]);
            break;
        case SIMINPUT_FAMILY_POISSON:
        case SIMINPUT_FAMILY_GEOMETRIC:
        case SIMINPUT_FAMILY_NEG_BINOMIAL:
        case SIMINPUT_FAMILY_BINOMIAL:
            drawCounts(engine, family, p, count, out);
            break;
        default:
            break;
    }
}

int32_t drawDist(int32_t stream, int32_t family, const double* p, int32_t count, double* out) {
    MersenneTwister* engine = findStream(stream);
    if (engine == nullptr || count < 0 || !usableParameters(familyLaw(family), p)) return -1;
    drawLaw(*engine, family, p, count, out);
    return count;
}

MersenneTwister substreamEngine(uint32_t seed, int32_t r) {
    MersenneTwister engine(seed);
    substreamJumps(engine, r);
    return engine;
}

}  // namespace siminput
