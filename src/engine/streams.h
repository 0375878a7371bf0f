// Streams: engines of the callers' own beside the shared one, named by
// handles.  Handle 0 is the shared engine; a stream made by `streamNew` gets
// the next handle from 1 on, and no handle is ever given out twice, so a
// freed one stays invalid.  Making and freeing take a lock; finding the
// engine of a handle, which every fill does, takes none.
#ifndef SIMINPUT_ENGINE_STREAMS_H
#define SIMINPUT_ENGINE_STREAMS_H

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/engine.h"

namespace siminput {

// Cells of a saved state: the 624 words of the block, then the position.
constexpr int kStreamStateWords = MersenneTwister::kWords + 1;

// Re-seeds the shared engine with the 32-bit pattern of `seed`.
void seedMT(uint32_t seed);

// The engine of a handle: the shared engine for 0, null for a handle that is
// not live (never made, freed, negative).
MersenneTwister* findStream(int32_t handle);

// A stream seeded with `seed` and advanced by `substream` jumps of 2^128
// outputs; its handle, or 0 (nothing made) for a negative substream or when
// no stream can be made.
int32_t streamNew(uint32_t seed, int32_t substream);

// Frees a live stream; false for any other handle (0 included).
bool streamFree(int32_t handle);

// Advances an engine by `jumps` jumps of 2^128 outputs, each power of two of
// them by one polynomial of the table.
void substreamJumps(MersenneTwister& engine, int32_t jumps);

// Advances a live stream (or the shared engine) by `jumps` jumps; false, with
// nothing changed, for a handle that is not live or jumps < 0.
bool streamJump(int32_t handle, int32_t jumps);

// The state of a stream as kStreamStateWords cells (each word's 32-bit
// pattern, then the position): the count written, or -1 (nothing written)
// for a handle that is not live.
int32_t streamSave(int32_t handle, int32_t* state);

// Sets a stream's state from cells that streamSave wrote; false, with the
// stream unchanged, for a handle that is not live or cells no engine holds.
bool streamLoad(int32_t handle, const int32_t* state);

// A generator may offer a fill of its own that gives the values of its
// successive draws by a faster road (a batch of attempts at once), and a
// generator of one uniform its transform of that uniform, `value(u)`.
template <class Generator, class T, class = void>
struct HasFill : std::false_type {};
template <class Generator, class T>
struct HasFill<Generator, T,
               std::void_t<decltype(std::declval<const Generator&>().fill(std::declval<MersenneTwister&>(),
                                                                         std::declval<T*>(), int32_t()))>>
    : std::true_type {};

template <class Generator, class = void>
struct OfOneUniform : std::false_type {};
template <class Generator>
struct OfOneUniform<Generator, std::void_t<decltype(std::declval<const Generator&>().value(0.5))>>
    : std::true_type {};

// out[0 ... count - 1] from `count` successive draws of `generator` on
// `engine`.
template <class T, class Generator>
void fillFrom(MersenneTwister& engine, int32_t count, T* out, const Generator& generator) {
    if constexpr (HasFill<Generator, T>::value) {
        generator.fill(engine, out, count);
    } else if constexpr (OfOneUniform<Generator>::value && std::is_same_v<T, double>) {
        engine.uniforms(out, count);
        for (int32_t i = 0; i < count; ++i) out[i] = generator.value(out[i]);
    } else {
        for (int32_t i = 0; i < count; ++i) out[i] = generator(engine);
    }
}

// The same on the engine of `stream`; count, or -1 with nothing drawn or
// written for a stream that is not live or a negative count.
template <class T, class Generator>
int32_t fillMT(int32_t stream, int32_t count, T* out, const Generator& generator) {
    MersenneTwister* engine = findStream(stream);
    if (engine == nullptr || count < 0) return -1;
    fillFrom(*engine, count, out, generator);
    return count;
}

// RanMT's fill, a block of engine outputs at a time.
int32_t ranMTFill(int32_t stream, int32_t count, double* out);

}  // namespace siminput

#endif
