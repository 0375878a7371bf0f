// The shared MT19937 engine and the exports that touch it directly.  The block
// regeneration runs without branches, four words at a time where the
// recurrence allows it, and tempers the whole block at once, so that an output
// is a single load; the outputs are those of the reference generator.
#include "engine/engine.h"

#include <cstring>

#include "core/boundary.h"
#include "siminput.h"

namespace siminput {

MersenneTwister sharedEngine(kEngineSeed);

namespace {

constexpr int kShift = 397;                // the recurrence's middle word
constexpr int kLower = MersenneTwister::kWords - kShift;  // 227 words read ahead

// One step of the recurrence, for a word or for four lanes of words:
// the upper bit of `current` and the lower 31 of `following`, twisted and
// combined with the word `kShift` ahead.
template <class W>
inline W twist(W current, W following, W ahead) {
    W y = (current & 0x80000000u) | (following & 0x7fffffffu);
    return ahead ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}

// The tempering of one output, for a word or four lanes of words.
template <class W>
inline W temper(W y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

typedef uint32_t Lanes __attribute__((vector_size(16)));

inline Lanes loadLanes(const uint32_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeLanes(uint32_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void MersenneTwister::regenerate() {
    uint32_t* w = words_;
    // Words 0 ... 226 read words 397 ... 623, not yet renewed.  Four lanes read
    // all their inputs before any of them is written.
    int i = 0;
    for (; i + 4 <= kLower; i += 4) {
        storeLanes(w + i, twist(loadLanes(w + i), loadLanes(w + i + 1), loadLanes(w + i + kShift)));
    }
    for (; i < kLower; ++i) w[i] = twist(w[i], w[i + 1], w[i + kShift]);
    // Words 227 ... 622 read words renewed 227 places earlier, so four lanes at
    // a time never read a word that the same step writes.
    for (; i + 4 < kWords; i += 4) {
        storeLanes(w + i, twist(loadLanes(w + i), loadLanes(w + i + 1), loadLanes(w + i - kLower)));
    }
    for (; i < kWords - 1; ++i) w[i] = twist(w[i], w[i + 1], w[i - kLower]);
    w[kWords - 1] = twist(w[kWords - 1], w[0], w[kShift - 1]);
    static_assert(kWords % 4 == 0, "the outputs are tempered four at a time");
    for (int j = 0; j < kWords; j += 4) storeLanes(outputs_ + j, temper(loadLanes(w + j)));
    next_ = 0;
}

void iniciaMT() { sharedEngine.reseed(kEngineSeed); }

}  // namespace siminput

SIMINPUT_EXPORT bool IniciaMT() {
    return siminput::guarded([] {
        siminput::iniciaMT();
        return true;
    });
}

SIMINPUT_EXPORT double RanMT() {
    return siminput::guarded([] { return siminput::ranMT(); });
}

SIMINPUT_EXPORT double UnifMT(const double* a, const double* b) {
    return siminput::guarded([&] { return siminput::unifMT(*a, *b); });
}
