// The MT19937 engine, the shared engine and the exports that draw uniforms
// from it or from a stream.  The block regeneration runs without branches,
// four words at a time where the recurrence allows it, and tempers the whole
// block at once, so that an output is a single load; the outputs are those of
// the reference generator.  A jump applies t^J modulo the characteristic
// polynomial of the recurrence to the state (Haramoto, Matsumoto, Nishimura,
// Panneton and L'Ecuyer 2008) by the sliding-window method, one addition of a
// precomputed window per run of up to seven coefficients; Horner's rule, one
// addition per coefficient 1, is kept as the plain reference.
#include "engine/engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/boundary.h"
#include "engine/jump_table.h"
#include "engine/streams.h"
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

void temperBlock(const uint32_t* words, uint32_t* outputs) {
    static_assert(MersenneTwister::kWords % 4 == 0, "the outputs are tempered four at a time");
    for (int j = 0; j < MersenneTwister::kWords; j += 4) storeLanes(outputs + j, temper(loadLanes(words + j)));
}

// The recurrence in its incremental form: 624 consecutive words
// x[n] ... x[n + 623], from words[start].  A step appends x[n + 624] and
// moves on by one, so the window moves on by one output; the words move back
// to the front when they reach the end of the room.  A step reads the upper
// bit of x[n] but not its lower 31, which only the output x[n] itself shows.
struct Window {
    static constexpr int kWords = MersenneTwister::kWords;
    static constexpr int kRoom = 8 * kWords;
    uint32_t words[kRoom];
    int start;

    void step() {
        if (start + kWords == kRoom) {
            std::memmove(words, words + start, kWords * sizeof(uint32_t));
            start = 0;
        }
        words[start + kWords] = twist(words[start], words[start + 1], words[start + kShift]);
        ++start;
    }

    // Adds (over GF(2)) a window held in order from its first word.
    void add(const uint32_t* other) { addWindow(words + start, other, words + start); }

    // Adds (over GF(2)) windows held in order from their first words.
    static void addWindow(const uint32_t* a, const uint32_t* b, uint32_t* sum) {
        for (int i = 0; i < kWords; i += 4) storeLanes(sum + i, loadLanes(a + i) ^ loadLanes(b + i));
    }
};

// q / t modulo the characteristic polynomial P (which has P(0) = 1).
void divideByT(uint64_t* q) {
    if (q[0] & 1) {
        for (int k = 0; k < jump_table::kWords; ++k) q[k] ^= jump_table::kCharacteristic[k];
    }
    for (int k = 0; k + 1 < jump_table::kWords; ++k) q[k] = (q[k] >> 1) | (q[k + 1] << 63);
    q[jump_table::kWords - 1] >>= 1;
}

// q / t^r modulo P, r = 1 ... 64, as r divisions by t at once: the multiple
// uP of P, u of degree below r, that clears the r lowest coefficients of q,
// added term by term (P has 135 terms), and the sum shifted down by r.  q
// holds one word more than a polynomial of degree below that of P, for the
// sum.
void divideByPowerOfT(uint64_t* q, int r) {
    using jump_table::kCharacteristic;
    uint64_t u = 0;
    uint64_t low = q[0];
    for (int k = 0; k < r; ++k) {
        if (low >> k & 1) {
            u |= uint64_t{1} << k;
            low ^= kCharacteristic[0] << k;
        }
    }
    for (int i = 0; i < jump_table::kWords; ++i) {
        for (uint64_t terms = kCharacteristic[i]; terms != 0; terms &= terms - 1) {
            const int b = __builtin_ctzll(terms);
            q[i] ^= u << b;
            if (b != 0) q[i + 1] ^= u >> (64 - b);
        }
    }
    if (r == 64) {
        std::memmove(q, q + 1, jump_table::kWords * sizeof(uint64_t));
    } else {
        for (int k = 0; k < jump_table::kWords; ++k) q[k] = (q[k] >> r) | (q[k + 1] << (64 - r));
    }
    q[jump_table::kWords] = 0;
}

inline bool coefficient(const uint64_t* q, int i) { return (q[i >> 6] >> (i & 63) & 1) != 0; }

// The degree of q, -1 for q = 0.
int degree(const uint64_t* q) {
    int top = jump_table::kWords * 64 - 1;
    while (top >= 0 && !coefficient(q, top)) --top;
    return top;
}

// (q(t) / t^d)W by Horner's rule, after d divisions by t: for each
// coefficient from the top, a step and, where it is 1, W added.
void applyByHorner(const uint32_t* from, uint64_t* q, int d, uint32_t* to) {
    for (int i = 0; i < d; ++i) divideByT(q);
    Window sum{};
    for (int i = degree(q); i >= 0; --i) {
        sum.step();
        if (coefficient(q, i)) sum.add(from);
    }
    std::memcpy(to, sum.words + sum.start, MersenneTwister::kWords * sizeof(uint32_t));
}

// (q(t) / t^d)W by the sliding-window method.  Horner's rule over a run of
// coefficients from a 1 at i down to a 1 at j <= i takes i - j + 1 steps and
// adds g(t)W, g the odd polynomial the run spells from its lowest coefficient
// up; the table holds g(t)W for every odd g of degree below kRun.  Zeros
// between runs take a step each.  The table costs 2^(kRun - 1) - 1 additions,
// and a polynomial of degree 19936 with random coefficients about
// 19937 / (kRun + 1) more, against about 9968 for Horner's rule.  Of the
// widths measured (4 to 9), seven and eight gave the fastest jumps, about a
// third of the time of Horner's rule; seven needs half the table (160 KB).
constexpr int kRun = 7;

void applyBySlidingWindow(const uint32_t* from, uint64_t* q, int d, uint32_t* to) {
    constexpr int kWords = MersenneTwister::kWords;
    for (; d > 0; d -= 64) divideByPowerOfT(q, std::min(d, 64));

    // t^k W is the window k words on, so g(t)W is the sum of the windows at
    // the coefficients 1 of g: entry (g - 1) / 2 is entry (g - t^k - 1) / 2,
    // t^k the leading term of g, plus the window k words on.
    std::vector<uint32_t> table((size_t{1} << (kRun - 1)) * kWords);
    uint32_t run[kWords + kRun - 1];
    std::memcpy(run, from, kWords * sizeof(uint32_t));
    for (int k = 0; k + 1 < kRun; ++k) run[kWords + k] = twist(run[k], run[k + 1], run[k + kShift]);
    std::memcpy(table.data(), from, kWords * sizeof(uint32_t));
    for (int g = 3; g < 1 << kRun; g += 2) {
        const int lead = 31 - __builtin_clz(static_cast<unsigned>(g));
        const uint32_t* rest = table.data() + static_cast<size_t>((g - (1 << lead) - 1) / 2) * kWords;
        Window::addWindow(rest, run + lead, table.data() + static_cast<size_t>((g - 1) / 2) * kWords);
    }

    Window sum{};
    int i = degree(q);
    while (i >= 0) {
        if (!coefficient(q, i)) {
            sum.step();
            --i;
            continue;
        }
        int lowest = std::max(i - kRun + 1, 0);
        while (!coefficient(q, lowest)) ++lowest;
        int g = 0;
        for (int k = i; k >= lowest; --k) {
            sum.step();
            g = 2 * g + (coefficient(q, k) ? 1 : 0);
        }
        sum.add(table.data() + static_cast<size_t>((g - 1) / 2) * kWords);
        i = lowest - 1;
    }
    std::memcpy(to, sum.words + sum.start, kWords * sizeof(uint32_t));
}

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
    temperBlock(w, outputs_);
    next_ = 0;
}

int MersenneTwister::pendingUniforms(double* out, int most) const {
    const int count = std::min(most, (kWords - next_) / 2);
    const uint32_t* pair = outputs_ + next_;
    for (int i = 0; i < count; ++i) out[i] = uniformFromPair(pair[2 * i], pair[2 * i + 1]);
    return count;
}

void MersenneTwister::uniforms(double* out, int64_t count) {
    while (count > 0) {
        const int read = pendingUniforms(out, static_cast<int>(std::min<int64_t>(count, kWords)));
        if (read == 0) {
            // A pair across the end of the block (after a jump or a load to
            // an odd position), or the block used up.
            *out++ = ranMT(*this);
            --count;
            continue;
        }
        skipUniforms(read);
        out += read;
        count -= read;
    }
}

bool MersenneTwister::setState(const uint32_t* words, int position) {
    if (position < 0 || position > kWords) return false;
    // The recurrence reads the upper bit of the first word and all the others:
    // if they are all zero, so is every later word.
    bool live = (words[0] & 0x80000000u) != 0;
    for (int i = 1; i < kWords && !live; ++i) live = words[i] != 0;
    if (!live) return false;
    std::memcpy(words_, words, sizeof words_);
    temperBlock(words_, outputs_);
    next_ = position;
    return true;
}

// Drawing J outputs from block start m and position p ends at the block that
// holds output m + p + J - 1, with that output last read: the landing
// position is 1 ... 624, and the block starts at m + p + J - landing.  The
// jump computes that block directly, as the window of words from there.
//
// The polynomial acts on windows of the incremental recurrence, and gives
// t^D(W) = W advanced by D only for a window W that the recurrence itself
// produced: on the lower 31 bits of a window's first word, which no step
// reads, P(t) need not vanish.  A step of any window gives such a window, so
// the jump starts from the window one past the next output, x[m + p + 1]
// onwards, which the block extends to, and applies t^(J - landing - 1).
void MersenneTwister::jump(const Jump& jump) { jumpBy(jump, applyBySlidingWindow); }

void MersenneTwister::jumpByHorner(const Jump& jump) { jumpBy(jump, applyByHorner); }

void MersenneTwister::jumpBy(const Jump& jump, ApplyPolynomial apply) {
    if (jump.outputs == 0) return;
    if (next_ == kWords) regenerate();
    if (jump.outputs <= static_cast<uint64_t>(kWords - next_)) {
        next_ += static_cast<int>(jump.outputs);
        return;
    }
    const int landing = (next_ + jump.remainder + kWords - 1) % kWords + 1;

    // The block, and the next_ + 1 words of the recurrence that follow it.
    uint32_t extended[2 * kWords];
    std::memcpy(extended, words_, sizeof words_);
    for (int k = 0; k <= next_; ++k) extended[k + kWords] = twist(extended[k], extended[k + 1], extended[k + kShift]);
    const uint32_t* from = extended + next_ + 1;

    uint64_t q[jump_table::kWords + 1] = {};
    std::memcpy(q, jump.polynomial, jump_table::kWords * sizeof(uint64_t));
    uint32_t words[kWords];
    apply(from, q, landing + 1, words);
    std::memcpy(words_, words, sizeof words_);
    temperBlock(words_, outputs_);
    next_ = landing;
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

SIMINPUT_EXPORT int32_t RanMTFill(const int32_t* stream, const int32_t* count, double* out) {
    return siminput::guarded([&] { return siminput::ranMTFill(*stream, *count, out); });
}

SIMINPUT_EXPORT int32_t UnifMTFill(const int32_t* stream, const int32_t* count, double* out, const double* a,
                                   const double* b) {
    return siminput::guarded([&] { return siminput::fillMT(*stream, *count, out, siminput::Uniform(*a, *b)); });
}
