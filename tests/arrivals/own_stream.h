// A stream of the test's own, made from a seed through the exports and freed
// when the test ends.
#ifndef SIMINPUT_TESTS_ARRIVALS_OWN_STREAM_H
#define SIMINPUT_TESTS_ARRIVALS_OWN_STREAM_H

#include <cstdint>

#include "siminput.h"

namespace siminput {

class OwnStream {
public:
    explicit OwnStream(int32_t seed) {
        const int32_t zero = 0;
        handle_ = StreamNew(&seed, &zero);
    }
    ~OwnStream() { StreamFree(&handle_); }
    OwnStream(const OwnStream&) = delete;
    OwnStream& operator=(const OwnStream&) = delete;
    const int32_t* handle() const { return &handle_; }

private:
    int32_t handle_;
};

}  // namespace siminput

#endif
