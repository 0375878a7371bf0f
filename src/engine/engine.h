// The shared random engine: one 32-bit Mersenne Twister (Matsumoto and
// Nishimura 1998, MT19937 with its standard parameters and single-seed
// initialisation) for the whole process, and the uniform variates formed from
// it.  Every generator of the library draws its uniforms through `ranMT`.
#ifndef SIMINPUT_ENGINE_ENGINE_H
#define SIMINPUT_ENGINE_ENGINE_H

#include <cstdint>

namespace siminput {

// The seed the engine receives at load time and from IniciaMT.
constexpr uint32_t kEngineSeed = 123;

class MersenneTwister {
public:
    static constexpr int kWords = 624;

    constexpr explicit MersenneTwister(uint32_t seed) : words_{}, outputs_{}, next_(kWords) { reseed(seed); }

    // Restarts the stream: the next output regenerates the whole state first.
    constexpr void reseed(uint32_t seed) {
        words_[0] = seed;
        for (int i = 1; i < kWords; ++i) {
            uint32_t w = words_[i - 1];
            words_[i] = 1812433253u * (w ^ (w >> 30)) + static_cast<uint32_t>(i);
        }
        next_ = kWords;
    }

    // The next tempered 32-bit output.
    uint32_t operator()() {
        if (next_ >= kWords) regenerate();
        return outputs_[next_++];
    }

    // Two consecutive outputs, with one test for the end of the block.
    void nextPair(uint64_t& first, uint64_t& second) {
        if (next_ > kWords - 2) {
            first = (*this)();
            second = (*this)();
            return;
        }
        first = outputs_[next_];
        second = outputs_[next_ + 1];
        next_ += 2;
    }

private:
    // Renews the 624 state words and tempers them all into the outputs.
    void regenerate();

    uint32_t words_[kWords];
    uint32_t outputs_[kWords];
    int next_;
};

// The one engine of the process, seeded with 123 before any export can run
// (its constructor is evaluated at compile time, so it is ready even for
// other static initialisers).
extern MersenneTwister sharedEngine;

// Re-seeds the shared engine with 123.
void iniciaMT();

// A uniform on [0, 1) from two engine outputs: the 21 high bits of the first
// and all 32 bits of the second (the high part) make a 53-bit integer k, and
// the result is k * 2^-53, exact.
inline double ranMT() {
    uint64_t u1, u2;
    sharedEngine.nextPair(u1, u2);
    uint64_t k = (u1 >> 11) + (u2 << 21);
    return static_cast<double>(k) * 0x1p-53;
}

// a + (b - a) * U, one uniform whatever the order of the bounds.
inline double unifMT(double a, double b) {
    double d = b - a;
    double u = ranMT();
    return a + d * u;
}

}  // namespace siminput

#endif
