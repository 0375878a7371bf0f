// What the estimation tests share: the built shared library, loaded with
// dlopen and searched by name as a host program does (so the exports are
// called exactly as hosts see them), and owned copies of literal samples.
#ifndef SIMINPUT_TESTS_ESTIMATION_SUPPORT_H
#define SIMINPUT_TESTS_ESTIMATION_SUPPORT_H

#include <dlfcn.h>

#include <cstdint>
#include <vector>

#include "OwnedArray.h"

namespace siminput {
namespace testing {

inline OwnedArray<double> owned(const std::vector<double>& values) {
    OwnedArray<double> a(static_cast<int32_t>(values.size()));
    for (int32_t i = 0; i < a.size(); ++i) a[i] = values[i];
    return a;
}

inline void* libraryHandle() {
    static void* handle = dlopen(SIMINPUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The export `name` as a pointer to Signature, or null when the library or the
// name is missing.
template <class Signature>
Signature* exported(const char* name) {
    void* handle = libraryHandle();
    return handle == nullptr ? nullptr : reinterpret_cast<Signature*>(dlsym(handle, name));
}

}  // namespace testing
}  // namespace siminput

#endif
