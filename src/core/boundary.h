// The export boundary.  A host written in C, Pascal or Python cannot catch a
// C++ exception, so every export runs its body through `guarded`, which turns
// anything thrown below it (the numeric headers' error report, bad_alloc, ...)
// into the export's documented failure value.  Owned arrays on the way out are
// released by their destructors before the handler runs.
#ifndef SIMINPUT_CORE_BOUNDARY_H
#define SIMINPUT_CORE_BOUNDARY_H

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#define SIMINPUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace siminput {

// The integer result of an export whose body raised an error.
constexpr int32_t kRaisedError = -10000;

template <class R>
R failureValue() {
    if constexpr (std::is_same_v<R, double>) {
        return std::numeric_limits<double>::quiet_NaN();
    } else if constexpr (std::is_same_v<R, bool>) {
        return false;
    } else {
        static_assert(std::is_same_v<R, int32_t>, "exports return double, bool, int32_t or nothing");
        return kRaisedError;
    }
}

template <class Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
    using R = decltype(body());
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        if constexpr (!std::is_void_v<R>) return failureValue<R>();
    }
}

}  // namespace siminput

#endif
