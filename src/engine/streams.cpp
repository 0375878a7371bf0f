// The table of streams and the exports that make, seed, jump, save and load
// them.  The table is a directory of chunks of atomic engine pointers: a
// handle's chunk and slot are found without a lock, and chunks are never
// released, so a stale handle reads a null slot instead of freed memory.
#include "engine/streams.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "core/boundary.h"
#include "engine/jump_table.h"
#include "siminput.h"

namespace siminput {

// Ties the saved-state size to the public header's constant, so a change in the engine's word
// count stops the build instead of letting callers pass arrays one cell short.
static_assert(kStreamStateWords == SIMINPUT_STREAM_STATE_WORDS, "the header's state size");

namespace {

constexpr int kChunkBits = 16;
constexpr int32_t kChunkSize = 1 << kChunkBits;
// With 16 bits per chunk, 2^15 chunks of 65536 slots cover every non-negative handle; handle 70000
// lands in chunk 70000 >> 16 = 1, slot 70000 & 65535 = 4464.
constexpr int kChunks = 1 << (31 - kChunkBits);  // handles 0 ... 2^31 - 1

using Slot = std::atomic<MersenneTwister*>;

// Zero-initialised: every chunk absent until a handle in it is made.
std::atomic<Slot*> chunks[kChunks];

std::mutex tableMutex;
// Starts at 1 because handle 0 names the shared engine.
int32_t nextHandle = 1;  // under tableMutex; 0 once every handle is given out

// The acquire load pairs with the release store in streamNew, so a reader that sees the chunk also
// sees its zeroed slots; the handle must be non-negative.
Slot* chunkOf(int32_t handle) { return chunks[handle >> kChunkBits].load(std::memory_order_acquire); }

}  // namespace

void seedMT(uint32_t seed) { sharedEngine.reseed(seed); }

MersenneTwister* findStream(int32_t handle) {
    if (handle == 0) return &sharedEngine;
    if (handle < 0) return nullptr;
    Slot* chunk = chunkOf(handle);
    if (chunk == nullptr) return nullptr;
    // Pairs with the release store of the engine, so a found engine is seen fully built and
    // jumped.
    return chunk[handle & (kChunkSize - 1)].load(std::memory_order_acquire);
}

void substreamJumps(MersenneTwister& engine, int32_t jumps) {
    for (int i = 0; i < jump_table::kSubstreamJumps; ++i) {
        // Bit i of jumps applies table entry i; jumps = 5 (binary 101) applies entries 0 and 2,
        // that is 1 + 4 jumps, and bits at or above kSubstreamJumps are ignored.
        if ((jumps >> i & 1) == 0) continue;
        engine.jump(Jump{jump_table::kSubstream[i], UINT64_MAX, jump_table::kSubstreamRemainder[i]});
    }
}

int32_t streamNew(uint32_t seed, int32_t substream) {
    if (substream < 0) return 0;
    // Built and jumped before the lock is taken, so the costly jumps never hold it; the unique_ptr
    // deletes the engine on any early return.
    std::unique_ptr<MersenneTwister> engine(new (std::nothrow) MersenneTwister(seed));
    if (engine == nullptr) return 0;
    substreamJumps(*engine, substream);

    std::lock_guard<std::mutex> lock(tableMutex);
    if (nextHandle == 0) return 0;
    const int32_t handle = nextHandle;
    Slot* chunk = chunkOf(handle);
    if (chunk == nullptr) {
        // The trailing () value-initialises the slots, so every slot starts null.
        chunk = new (std::nothrow) Slot[kChunkSize]();
        if (chunk == nullptr) return 0;
        chunks[handle >> kChunkBits].store(chunk, std::memory_order_release);
    }
    chunk[handle & (kChunkSize - 1)].store(engine.release(), std::memory_order_release);
    // After INT32_MAX the counter becomes 0 and every later call returns 0.
    nextHandle = handle == INT32_MAX ? 0 : handle + 1;
    return handle;
}

bool streamFree(int32_t handle) {
    if (handle <= 0) return false;
    std::lock_guard<std::mutex> lock(tableMutex);
    Slot* chunk = chunkOf(handle);
    if (chunk == nullptr) return false;
    // Emptying the slot under the lock means a second free of the same handle finds null, deletes
    // nothing and returns false.
    MersenneTwister* engine = chunk[handle & (kChunkSize - 1)].exchange(nullptr, std::memory_order_acq_rel);
    delete engine;
    return engine != nullptr;
}

bool streamJump(int32_t handle, int32_t jumps) {
    MersenneTwister* engine = findStream(handle);
    if (engine == nullptr || jumps < 0) return false;
    substreamJumps(*engine, jumps);
    return true;
}

int32_t streamSave(int32_t handle, int32_t* state) {
    const MersenneTwister* engine = findStream(handle);
    if (engine == nullptr) return -1;
    // The caller's array needs kStreamStateWords cells; the words go in as raw bit patterns, then
    // the position.
    std::memcpy(state, engine->block(), MersenneTwister::kWords * sizeof(uint32_t));
    state[MersenneTwister::kWords] = engine->position();
    return kStreamStateWords;
}

bool streamLoad(int32_t handle, const int32_t* state) {
    MersenneTwister* engine = findStream(handle);
    if (engine == nullptr) return false;
    uint32_t words[MersenneTwister::kWords];
    std::memcpy(words, state, sizeof words);
    // setState decides whether the words and position form a state the engine can hold.
    return engine->setState(words, state[MersenneTwister::kWords]);
}

int32_t ranMTFill(int32_t stream, int32_t count, double* out) {
    MersenneTwister* engine = findStream(stream);
    if (engine == nullptr || count < 0) return -1;
    engine->uniforms(out, count);
    return count;
}

}  // namespace siminput

using siminput::guarded;

SIMINPUT_EXPORT bool SeedMT(const int32_t* seed) {
    return guarded([&] {
        // The cast keeps the bit pattern, so a seed of -1 becomes 4294967295.
        siminput::seedMT(static_cast<uint32_t>(*seed));
        return true;
    });
}

SIMINPUT_EXPORT int32_t StreamNew(const int32_t* seed, const int32_t* substream) {
    return guarded([&] { return siminput::streamNew(static_cast<uint32_t>(*seed), *substream); });
}

SIMINPUT_EXPORT bool StreamFree(const int32_t* stream) {
    return guarded([&] { return siminput::streamFree(*stream); });
}

SIMINPUT_EXPORT bool StreamJump(const int32_t* stream, const int32_t* jumps) {
    return guarded([&] { return siminput::streamJump(*stream, *jumps); });
}

SIMINPUT_EXPORT int32_t StreamSave(const int32_t* stream, int32_t* state) {
    return guarded([&] { return siminput::streamSave(*stream, state); });
}

SIMINPUT_EXPORT bool StreamLoad(const int32_t* stream, const int32_t* state) {
    return guarded([&] { return siminput::streamLoad(*stream, state); });
}
