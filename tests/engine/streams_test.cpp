// Seeds, streams and jumps: SeedMT and new streams against an independent
// MT19937, jumps of small J against drawing J outputs one by one from
// positions across a block, the substream jumps by composition, state save
// and load, and the handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/jump_polynomials.h"
#include "engine/jump_table.h"
#include "engine/stream_helpers.h"
#include "engine/streams.h"
#include "siminput.h"

namespace siminput {
namespace {

using testing::reference;

// The uniforms of an independent MT19937 seeded with `seed`.
std::vector<double> independentUniforms(uint32_t seed, int count) {
    std::mt19937 independent(seed);
    std::vector<double> out(count);
    for (double& u : out) {
        uint64_t u1 = independent();
        uint64_t u2 = independent();
        u = uniformFromPair(u1, u2);
    }
    return out;
}

std::vector<double> fillFrom(int32_t stream, int32_t count) {
    std::vector<double> out(count);
    EXPECT_EQ(RanMTFill(&stream, &count, out.data()), count);
    return out;
}

// Engines agree when their blocks and read positions do: every later output
// is then the same.
void expectSameState(const MersenneTwister& a, const MersenneTwister& b, const std::string& what) {
    ASSERT_EQ(a.position(), b.position()) << what;
    for (int i = 0; i < MersenneTwister::kWords; ++i) ASSERT_EQ(a.block()[i], b.block()[i]) << what << ", word " << i;
}

TEST(SeedMT, ReseedsTheSharedEngineWithTheSeedsBitPattern) {
    const int32_t seeds[] = {123, 0, 1, 4357, -1, INT32_MIN};
    for (int32_t seed : seeds) {
        ASSERT_TRUE(SeedMT(&seed));
        const std::vector<double> expected = independentUniforms(static_cast<uint32_t>(seed), 700);
        for (int i = 0; i < 700; ++i) ASSERT_EQ(RanMT(), expected[i]) << "seed " << seed << ", uniform " << i;
    }
    // SeedMT(123) is IniciaMT, also in mid-stream.
    const int32_t fixed = 123;
    for (int i = 0; i < 77; ++i) RanMT();
    ASSERT_TRUE(SeedMT(&fixed));
    EXPECT_EQ(RanMT(), 0.7129553215802807);
}

TEST(StreamNew, SubstreamZeroIsTheSeededStream) {
    const int32_t seeds[] = {123, 0, 4357, -1};
    const int32_t zero = 0;
    for (int32_t seed : seeds) {
        const int32_t stream = StreamNew(&seed, &zero);
        ASSERT_GE(stream, 1);
        EXPECT_EQ(fillFrom(stream, 1000), independentUniforms(static_cast<uint32_t>(seed), 1000)) << seed;
        EXPECT_TRUE(StreamFree(&stream));
    }
    // StreamNew(123, 0) is the shared engine's stream from load.
    const int32_t seed = 123;
    const int32_t stream = StreamNew(&seed, &zero);
    const std::vector<double> drawn = fillFrom(stream, 5000);
    EXPECT_EQ(drawn, std::vector<double>(reference().begin(), reference().begin() + 5000));
    StreamFree(&stream);
}

// The positions, in outputs drawn after seeding, that the jumps start from:
// before the first block, its first words, around the word 397 ahead, the
// last words of a block and the first of the next, odd and even.
const int kStartingOutputs[] = {0, 1, 2, 227, 396, 397, 622, 623, 624, 625, 1000, 1247};

TEST(Jump, SmallJumpsEqualDrawingOneByOne) {
    for (const testing::SmallJump& small : testing::kSmallJumps) {
        const Jump jump{small.polynomial, small.outputs, static_cast<int32_t>(small.outputs % MersenneTwister::kWords)};
        for (int start : kStartingOutputs) {
            MersenneTwister jumped(4357);
            for (int i = 0; i < start; ++i) jumped();
            MersenneTwister drawn = jumped;
            jumped.jump(jump);
            for (uint64_t i = 0; i < small.outputs; ++i) drawn();
            const std::string what = "J = " + std::to_string(small.outputs) + " from " + std::to_string(start);
            expectSameState(jumped, drawn, what);
            for (int i = 0; i < 2 * MersenneTwister::kWords; ++i) ASSERT_EQ(jumped(), drawn()) << what;
        }
    }
}

// A state loaded with any words (not ones the recurrence made) still jumps
// as drawing goes.
TEST(Jump, FromALoadedBlockOfAnyWords) {
    std::mt19937 words(99);
    std::vector<uint32_t> block(MersenneTwister::kWords);
    for (uint32_t& w : block) w = words();
    for (int position : {0, 1, 311, 623, 624}) {
        MersenneTwister jumped(1);
        ASSERT_TRUE(jumped.setState(block.data(), position));
        MersenneTwister drawn = jumped;
        const testing::SmallJump& small = testing::kSmallJumps[6];  // 10^6
        jumped.jump(Jump{small.polynomial, small.outputs, static_cast<int32_t>(small.outputs % 624)});
        for (uint64_t i = 0; i < small.outputs; ++i) drawn();
        expectSameState(jumped, drawn, "position " + std::to_string(position));
    }
}

// Substream jump i is t^(2^(128 + i)): applying entry i twice equals
// applying entry i + 1 once, for every entry, from positions across a block.
TEST(Jump, TwoSubstreamJumpsEqualTheJumpOfTwiceTheLength) {
    for (int i = 0; i + 1 < jump_table::kSubstreamJumps; ++i) {
        const int start = kStartingOutputs[i % 12];
        MersenneTwister twice(123);
        for (int k = 0; k < start; ++k) twice();
        MersenneTwister once = twice;
        const Jump single{jump_table::kSubstream[i], UINT64_MAX, jump_table::kSubstreamRemainder[i]};
        twice.jump(single);
        twice.jump(single);
        once.jump(Jump{jump_table::kSubstream[i + 1], UINT64_MAX, jump_table::kSubstreamRemainder[i + 1]});
        expectSameState(twice, once, "entry " + std::to_string(i) + " from " + std::to_string(start));
    }
}

TEST(StreamNew, SubstreamsAreMadeDirectlyAndApart) {
    const int32_t seed = 2024, zero = 0, one = 1, five = 5, large = 1 << 30;
    // Substream 5 made directly, and substream 0 jumped one at a time.
    const int32_t direct = StreamNew(&seed, &five);
    const int32_t stepped = StreamNew(&seed, &zero);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(StreamJump(&stepped, &one));
    EXPECT_EQ(fillFrom(direct, 2000), fillFrom(stepped, 2000));
    // A jump count of 5 at once, from the middle of a block.
    const int32_t again = StreamNew(&seed, &zero);
    fillFrom(again, 2000);
    ASSERT_TRUE(StreamJump(&again, &five));
    EXPECT_EQ(fillFrom(again, 2000), fillFrom(direct, 2000));
    // Neighbouring substreams and a far one differ from the start.
    const int32_t next = StreamNew(&seed, &one), far = StreamNew(&seed, &large);
    const int32_t first = StreamNew(&seed, &zero);
    const std::vector<double> a = fillFrom(first, 100), b = fillFrom(next, 100), c = fillFrom(far, 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_NE(a[i], b[i]);
        EXPECT_NE(a[i], c[i]);
    }
    for (int32_t s : {direct, stepped, again, next, far, first}) EXPECT_TRUE(StreamFree(&s));
}

TEST(StreamJump, ZeroJumpsChangeNothingAndNegativeOnesAreRefused) {
    const int32_t seed = 5, zero = 0, minusOne = -1;
    const int32_t a = StreamNew(&seed, &zero), b = StreamNew(&seed, &zero);
    fillFrom(a, 10);
    fillFrom(b, 10);
    EXPECT_TRUE(StreamJump(&a, &zero));
    EXPECT_FALSE(StreamJump(&a, &minusOne));
    EXPECT_EQ(fillFrom(a, 1000), fillFrom(b, 1000));
    StreamFree(&a);
    StreamFree(&b);
}

TEST(StreamSaveLoad, RoundTripInMidBlockResumesBitForBit) {
    const int32_t seed = 77, zero = 0, three = 3;
    const int32_t stream = StreamNew(&seed, &three);
    fillFrom(stream, 1001);
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS + 1, -5);
    ASSERT_EQ(StreamSave(&stream, state.data()), SIMINPUT_STREAM_STATE_WORDS);
    // The jumps land 3 * 2^128 mod 624 = 144 outputs into a block; 2002 more.
    EXPECT_EQ(state[SIMINPUT_STREAM_STATE_WORDS - 1], (144 + 2002) % 624);
    EXPECT_EQ(state[SIMINPUT_STREAM_STATE_WORDS], -5) << "one cell too many written";
    const std::vector<double> continued = fillFrom(stream, 3000);
    // Back to the checkpoint, on the same stream and on another one.
    ASSERT_TRUE(StreamLoad(&stream, state.data()));
    EXPECT_EQ(fillFrom(stream, 3000), continued);
    const int32_t other = StreamNew(&seed, &zero);
    ASSERT_TRUE(StreamLoad(&other, state.data()));
    EXPECT_EQ(fillFrom(other, 3000), continued);
    // A fresh stream's state (position 624, the seeded words) too.
    const int32_t fresh = StreamNew(&seed, &zero);
    ASSERT_EQ(StreamSave(&fresh, state.data()), SIMINPUT_STREAM_STATE_WORDS);
    EXPECT_EQ(state[SIMINPUT_STREAM_STATE_WORDS - 1], 624);
    ASSERT_TRUE(StreamLoad(&stream, state.data()));
    EXPECT_EQ(fillFrom(stream, 700), independentUniforms(77, 700));
    for (int32_t s : {stream, other, fresh}) StreamFree(&s);
}

TEST(StreamSaveLoad, StatesNoEngineHoldsAreRefusedWithTheStreamUnchanged) {
    const int32_t seed = 8, zero = 0;
    const int32_t stream = StreamNew(&seed, &zero), twin = StreamNew(&seed, &zero);
    fillFrom(stream, 100);
    fillFrom(twin, 100);
    std::vector<int32_t> valid(SIMINPUT_STREAM_STATE_WORDS);
    ASSERT_EQ(StreamSave(&stream, valid.data()), SIMINPUT_STREAM_STATE_WORDS);
    std::vector<std::pair<const char*, std::vector<int32_t>>> refused;
    for (int32_t position : {-1, 625, INT32_MAX, INT32_MIN}) {
        std::vector<int32_t> s = valid;
        s[SIMINPUT_STREAM_STATE_WORDS - 1] = position;
        refused.push_back({"position out of range", s});
    }
    std::vector<int32_t> zeros(SIMINPUT_STREAM_STATE_WORDS, 0);
    refused.push_back({"all words zero", zeros});
    // Only the lower 31 bits of the first word, which no step reads.
    zeros[0] = 0x7fffffff;
    refused.push_back({"zero to the bits the recurrence reads", zeros});
    for (const auto& [what, cells] : refused) {
        EXPECT_FALSE(StreamLoad(&stream, cells.data())) << what;
    }
    EXPECT_EQ(fillFrom(stream, 1000), fillFrom(twin, 1000));
    // The upper bit of the first word alone is a live state.
    std::vector<int32_t> single(SIMINPUT_STREAM_STATE_WORDS, 0);
    single[0] = INT32_MIN;
    EXPECT_TRUE(StreamLoad(&stream, single.data()));
    for (int32_t s : {stream, twin}) StreamFree(&s);
}

TEST(StreamHandles, NumberedFromOneNeverReusedAndFreedOnce) {
    const int32_t seed = 1, zero = 0, minusOne = -1;
    const int32_t a = StreamNew(&seed, &zero);
    const int32_t b = StreamNew(&seed, &zero);
    ASSERT_GE(a, 1);
    EXPECT_GT(b, a);
    EXPECT_EQ(StreamNew(&seed, &minusOne), 0);
    EXPECT_TRUE(StreamFree(&a));
    EXPECT_FALSE(StreamFree(&a)) << "freeing twice";
    const int32_t c = StreamNew(&seed, &zero);
    EXPECT_GT(c, b) << "a freed handle is not given out again";
    // A stale handle stays invalid for every use.
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS, 0);
    const int32_t one = 1;
    EXPECT_FALSE(StreamJump(&a, &one));
    EXPECT_EQ(StreamSave(&a, state.data()), -1);
    EXPECT_FALSE(StreamLoad(&a, state.data()));
    EXPECT_EQ(findStream(a), nullptr);
    // Handles never made, and 0, which is the shared engine and cannot be freed.
    for (int32_t h : {0, -1, INT32_MIN, c + 1000, 1 << 20, INT32_MAX}) EXPECT_FALSE(StreamFree(&h)) << h;
    EXPECT_EQ(findStream(0), &sharedEngine);
    for (int32_t h : {b, c}) EXPECT_TRUE(StreamFree(&h));
}

// Stream 0 is the shared engine for jumps, saves and loads too.
TEST(StreamHandles, ZeroIsTheSharedEngine) {
    const int32_t shared = 0, one = 1, seed = 123;
    iniciaMT();
    ASSERT_TRUE(StreamJump(&shared, &one));
    const int32_t substream = StreamNew(&seed, &one);
    EXPECT_EQ(RanMT(), fillFrom(substream, 1)[0]);
    std::vector<int32_t> state(SIMINPUT_STREAM_STATE_WORDS);
    ASSERT_EQ(StreamSave(&shared, state.data()), SIMINPUT_STREAM_STATE_WORDS);
    const double next = RanMT();
    ASSERT_TRUE(StreamLoad(&shared, state.data()));
    EXPECT_EQ(RanMT(), next);
    StreamFree(&substream);
}

}  // namespace
}  // namespace siminput
