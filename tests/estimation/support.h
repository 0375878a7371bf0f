// What the estimation tests share: the built shared library, loaded with
// dlopen and searched by name as a host program does (so the exports are
// called exactly as hosts see them), and owned copies of literal samples.
#ifndef SIMINPUT_TESTS_ESTIMATION_SUPPORT_H
#define SIMINPUT_TESTS_ESTIMATION_SUPPORT_H

#include <cstdint>
#include <vector>

#include "../support/library.h"
#include "OwnedArray.h"

namespace siminput {
namespace testing {

inline OwnedArray<double> owned(const std::vector<double>& values) {
    OwnedArray<double> a(static_cast<int32_t>(values.size()));
    for (int32_t i = 0; i < a.size(); ++i) a[i] = values[i];
    return a;
}

using testlib::exported;

}  // namespace testing
}  // namespace siminput

#endif
