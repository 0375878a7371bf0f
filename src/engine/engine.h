// The random engine: the 32-bit Mersenne Twister (Matsumoto and Nishimura
// 1998, MT19937 with its standard parameters and single-seed initialisation),
// the shared engine of the process, and the uniform variates formed from an
// engine.  Every generator of the library draws its uniforms through `ranMT`
// from the engine it is handed: the shared one or a caller's stream.
#ifndef SIMINPUT_ENGINE_ENGINE_H
#define SIMINPUT_ENGINE_ENGINE_H

#include <cstdint>

namespace siminput {

// The seed the shared engine receives at load time and from IniciaMT.
constexpr uint32_t kEngineSeed = 123;

// A jump of J outputs: t^J modulo the characteristic polynomial of the
// recurrence (bit i % 64 of word i / 64 holds the coefficient of t^i), with J
// itself (any value from 2^64 on stands for itself as UINT64_MAX) and
// J mod 624, which fixes where in its block the jump lands.
struct Jump {
    const uint64_t* polynomial;
    uint64_t outputs;
    int32_t remainder;
};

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

    // `count` uniforms of `ranMT` into out[0 ... count - 1], a block at a time.
    void uniforms(double* out, int64_t count);

    // The uniforms that the outputs left in the block make, at most `most`,
    // read without drawing them, and how many; then `skipUniforms` draws
    // those a fill has used.  A generator that cannot finish a variate on
    // them draws on across the end of the block as usual.
    int pendingUniforms(double* out, int most) const;
    void skipUniforms(int count) { next_ += 2 * count; }

    // Advances the engine as if `jump.outputs` outputs were drawn one by one:
    // the block of words and the read position end as drawing leaves them.
    void jump(const Jump& jump);

    // The same jump, to the same state, by the plain method that the fast
    // one is checked and measured against.
    void jumpByHorner(const Jump& jump);

    // The state: the block of words the outputs come from (or, before the
    // first output, the seeded words) and the read position 0 ... 624.
    const uint32_t* block() const { return words_; }
    int position() const { return next_; }

    // Sets the state; false, changing nothing, for a position outside
    // 0 ... 624 or words from which the recurrence only produces zeros.
    bool setState(const uint32_t* words, int position);

private:
    // (q(t) / t^d)W modulo the characteristic polynomial: the window of 624
    // words from `from` moved by q / t^d, q as in the jump tables with a word
    // of room above (q is overwritten), written to `to`.
    typedef void (*ApplyPolynomial)(const uint32_t* from, uint64_t* q, int d, uint32_t* to);
    void jumpBy(const Jump& jump, ApplyPolynomial apply);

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
inline double uniformFromPair(uint64_t first, uint64_t second) {
    uint64_t k = (first >> 11) + (second << 21);
    return static_cast<double>(k) * 0x1p-53;
}

inline double ranMT(MersenneTwister& engine) {
    uint64_t u1, u2;
    engine.nextPair(u1, u2);
    return uniformFromPair(u1, u2);
}

inline double ranMT() { return ranMT(sharedEngine); }

// a + (b - a) * U, one uniform whatever the order of the bounds.
struct Uniform {
    Uniform(double a, double b) : a(a), d(b - a) {}
    double value(double u) const { return a + d * u; }
    double operator()(MersenneTwister& engine) const { return value(ranMT(engine)); }
    double a, d;
};

inline double unifMT(double a, double b) { return Uniform(a, b)(sharedEngine); }

}  // namespace siminput

#endif
