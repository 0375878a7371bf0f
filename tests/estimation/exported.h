// The built shared library, loaded with dlopen and searched by name as a host
// program does, so the tests call the exports exactly as hosts see them.
#ifndef SIMINPUT_TESTS_ESTIMATION_EXPORTED_H
#define SIMINPUT_TESTS_ESTIMATION_EXPORTED_H

#include <dlfcn.h>

namespace siminput {
namespace testing {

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
