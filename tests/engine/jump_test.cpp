// The fast jump against the plain one (Horner's rule over the same
// polynomial): the same block and read position, word for word, and the
// same outputs after, over a table of states, read positions and jumps;
// and jumps of fewer outputs than the polynomial's degree against drawing
// them one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/jump_polynomials.h"
#include "engine/jump_table.h"

namespace siminput {
namespace {

constexpr int kWords = MersenneTwister::kWords;

void expectSameState(const MersenneTwister& a, const MersenneTwister& b, const std::string& what) {
    ASSERT_EQ(a.position(), b.position()) << what;
    for (int i = 0; i < kWords; ++i) ASSERT_EQ(a.block()[i], b.block()[i]) << what << ", word " << i;
}

// A jump with its polynomial held here.
struct NamedJump {
    std::string name;
    std::vector<uint64_t> polynomial;
    uint64_t outputs;
    int32_t remainder;

    Jump jump() const { return Jump{polynomial.data(), outputs, remainder}; }
};

// t^J itself for J below the degree of P.
NamedJump monomial(uint64_t outputs) {
    std::vector<uint64_t> q(jump_table::kWords, 0);
    q[outputs / 64] = uint64_t{1} << (outputs % 64);
    return {"t^" + std::to_string(outputs), q, outputs, static_cast<int32_t>(outputs % kWords)};
}

NamedJump tabled(const std::string& name, const uint64_t* polynomial, uint64_t outputs, int32_t remainder) {
    return {name, std::vector<uint64_t>(polynomial, polynomial + jump_table::kWords), outputs, remainder};
}

// Any polynomial of degree below that of P moves a state linearly, whatever
// J it stands for: coefficients drawn at random (every pattern of the runs
// the fast method reads), or all 1.
NamedJump dense(const std::string& name, uint32_t seed, int32_t remainder) {
    std::vector<uint64_t> q(jump_table::kWords, ~uint64_t{0});
    if (seed != 0) {
        std::mt19937_64 bits(seed);
        for (uint64_t& word : q) word = bits();
    }
    q.back() &= (uint64_t{1} << (jump_table::kDegree % 64)) - 1;
    return {name, q, UINT64_MAX, remainder};
}

std::vector<NamedJump> jumps() {
    std::vector<NamedJump> out;
    for (uint64_t outputs : {uint64_t{1}, uint64_t{2}, uint64_t{623}, uint64_t{624}, uint64_t{625}, uint64_t{1024},
                             uint64_t{16384}, uint64_t{19936}}) {
        out.push_back(monomial(outputs));
    }
    const testing::SmallJump& million = testing::kSmallJumps[6];
    out.push_back(tabled("10^6", million.polynomial, million.outputs, static_cast<int32_t>(million.outputs % kWords)));
    for (int i : {0, 17, jump_table::kSubstreamJumps - 1}) {
        out.push_back(tabled("2^" + std::to_string(jump_table::kSubstreamExponent + i), jump_table::kSubstream[i],
                             UINT64_MAX, jump_table::kSubstreamRemainder[i]));
    }
    out.push_back(dense("random coefficients, seed 5", 5, 0));
    out.push_back(dense("random coefficients, seed 6", 6, 311));
    out.push_back(dense("every coefficient 1", 0, 623));
    return out;
}

// Seeded engines after drawing 0 (the seeded words, before the first block),
// 1, 37, 623 and 624 outputs, and blocks of any words loaded at read
// positions 0, 1, 37, 623 and 624.
std::vector<std::pair<std::string, MersenneTwister>> states() {
    std::vector<std::pair<std::string, MersenneTwister>> out;
    for (int drawn : {0, 1, 37, 623, 624}) {
        MersenneTwister engine(4357);
        for (int i = 0; i < drawn; ++i) engine();
        out.emplace_back("seed 4357 after " + std::to_string(drawn) + " outputs", engine);
    }
    std::mt19937 words(99);
    std::vector<uint32_t> block(kWords);
    for (uint32_t& w : block) w = words();
    for (int position : {0, 1, 37, 623, 624}) {
        MersenneTwister engine(1);
        EXPECT_TRUE(engine.setState(block.data(), position));
        out.emplace_back("loaded block at position " + std::to_string(position), engine);
    }
    return out;
}

TEST(FastJump, SameStateAndOutputsAsHornersRule) {
    const std::vector<NamedJump> table = jumps();
    for (const auto& [stateName, start] : states()) {
        for (const NamedJump& named : table) {
            const std::string what = stateName + ", jump " + named.name;
            MersenneTwister fast = start;
            MersenneTwister plain = start;
            fast.jump(named.jump());
            plain.jumpByHorner(named.jump());
            expectSameState(fast, plain, what);
            for (int i = 0; i < 2 * kWords; ++i) ASSERT_EQ(fast(), plain()) << what << ", output " << i;
        }
    }
}

// Below the degree of P the polynomial is t^J itself, so the outputs can
// be drawn one by one instead.
TEST(FastJump, MonomialJumpsEqualDrawingOneByOne) {
    for (const auto& [stateName, start] : states()) {
        for (const NamedJump& named : jumps()) {
            if (named.outputs >= static_cast<uint64_t>(jump_table::kDegree)) continue;
            const std::string what = stateName + ", jump " + named.name;
            MersenneTwister jumped = start;
            MersenneTwister drawn = start;
            jumped.jump(named.jump());
            for (uint64_t i = 0; i < named.outputs; ++i) drawn();
            expectSameState(jumped, drawn, what);
        }
    }
}

}  // namespace
}  // namespace siminput
