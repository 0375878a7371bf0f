// The built shared library as a host sees it: loaded once with dlopen, its
// exports looked up by name and called through the pointers, every argument
// by address.
#ifndef SIMINPUT_TESTS_SUPPORT_LIBRARY_H
#define SIMINPUT_TESTS_SUPPORT_LIBRARY_H

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace siminput {
namespace testlib {

// The library's handle, null when it did not load.
inline void* libraryHandle() {
    static void* handle = dlopen(SIMINPUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The export `name` as a pointer to Signature, or null when the library or
// the name is missing.
template <class Signature>
Signature* exported(const char* name) {
    void* handle = libraryHandle();
    return handle == nullptr ? nullptr : reinterpret_cast<Signature*>(dlsym(handle, name));
}

// A test of exports: it stops at once when the library did not load.
class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(libraryHandle(), nullptr) << dlerror(); }
};

}  // namespace testlib
}  // namespace siminput

#endif
