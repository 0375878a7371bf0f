// Test helpers: the reference uniform stream, formed from the outputs of the
// standard library's MT19937 (an independent implementation of the engine),
// and measures of how far a draw moves the shared engine.
#ifndef SIMINPUT_TESTS_ENGINE_STREAM_HELPERS_H
#define SIMINPUT_TESTS_ENGINE_STREAM_HELPERS_H

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/engine.h"

namespace siminput::testing {

// The first `count` uniforms of the stream after seeding with 123.
inline std::vector<double> referenceUniforms(int count) {
    std::mt19937 reference(123);
    std::vector<double> out(count);
    for (double& u : out) {
        uint64_t u1 = reference();
        uint64_t u2 = reference();
        u = static_cast<double>((u1 >> 11) + (u2 << 21)) * 0x1p-53;
    }
    return out;
}

inline const std::vector<double>& reference() {
    static const std::vector<double> stream = referenceUniforms(20000);
    return stream;
}

// Re-seeds and moves the shared engine to position `start` of the stream.
inline void seekStream(int start) {
    iniciaMT();
    for (int i = 0; i < start; ++i) ranMT();
}

// The number of uniforms `draw` consumes when it starts at position `start`:
// the next uniform after it tells where the stream stands.  -1 when the
// stream has moved beyond the reference.
inline int uniformsConsumed(int start, const std::function<void()>& draw) {
    seekStream(start);
    draw();
    double next = ranMT();
    const std::vector<double>& stream = reference();
    for (size_t m = start; m < stream.size(); ++m) {
        if (stream[m] == next) return static_cast<int>(m) - start;
    }
    return -1;
}

// The first stream position at or after `from` whose uniform satisfies `accept`.
inline int findPosition(const std::function<bool(double)>& accept, int from = 0) {
    const std::vector<double>& stream = reference();
    for (size_t m = from; m < stream.size(); ++m) {
        if (accept(stream[m])) return static_cast<int>(m);
    }
    return -1;
}

// Sample mean and variance of `count` draws, with their standard errors
// (the variance's from the sample fourth central moment).
struct Moments {
    double mean, variance, meanError, varianceError;
};

inline Moments sampleMoments(int count, const std::function<double()>& draw) {
    std::vector<double> x(count);
    double sum = 0;
    for (double& v : x) {
        v = draw();
        sum += v;
    }
    double mean = sum / count;
    double m2 = 0, m4 = 0;
    for (double v : x) {
        double d = (v - mean) * (v - mean);
        m2 += d;
        m4 += d * d;
    }
    m2 /= count;
    m4 /= count;
    return {mean, m2 * count / (count - 1), std::sqrt(m2 / count), std::sqrt((m4 - m2 * m2) / count)};
}

}  // namespace siminput::testing

#endif
