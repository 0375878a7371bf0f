// The binary64 limits that the solvers and fits name.
#ifndef SIMINPUT_LIB_NUMERICLIMITS_H
#define SIMINPUT_LIB_NUMERICLIMITS_H

#include <limits>

namespace siminput {

constexpr double kMachineEpsilon = 2.220446049250313e-16;  // 2^-52
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLowest = std::numeric_limits<double>::lowest();  // -1.7976931348623157e308
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace siminput

#endif
