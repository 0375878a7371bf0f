// The NaN test every fit applies to the values it has written.
#ifndef SIMINPUT_CORE_NAN_TEST_H
#define SIMINPUT_CORE_NAN_TEST_H

#include <cmath>
#include <cstdint>

namespace siminput {

// True if any of v[0 .. n-1] is NaN (infinities are not); false for n <= 0.
inline bool HasNaN(const int32_t& n, const double* v) {
    for (int32_t i = 0; i < n; ++i) {
        if (std::isnan(v[i])) return true;
    }
    return false;
}

}  // namespace siminput

#endif
